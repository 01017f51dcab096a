// Driving a filter condition's field picker as the user does: a press on the condition's field
// name opens it, a click on an entry's row picks it.
#pragma once

#include "forms/VTFilterFrame.h"
#include "widgets/PopupEdit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStringList>
#include <QTest>
#include <QTreeView>

// The field picker showing; nil for none.
inline TVirtualTreeForm* ShownFieldPicker()
{
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* picker = qobject_cast<TVirtualTreeForm*>(window); picker && picker->isVisible())
      return picker;
  return nullptr;
}

// The entries' texts of the picker, " (on)" after the selected one.
inline QStringList FieldPickerEntries(const TVirtualTreeForm& picker)
{
  QStringList entries;
  const QTreeView* tree = picker.FilterFrame()->VTree;
  for (int row = 0; row < picker.Items()->rowCount(); ++row) {
    const QModelIndex index = picker.Items()->index(row, 0);
    entries << index.data().toString() +
                 (tree->selectionModel()->isSelected(index) ? QStringLiteral(" (on)") : QString());
  }
  return entries;
}

// Presses the field name label; clicks the entry of that caption in the picker it opens and
// answers true, or closes the picker and answers false when it offers no such entry (or none
// opened). What it offered goes into offered when given.
inline bool PickField(QWidget* label, const QString& caption, QStringList* offered = nullptr)
{
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label, &press);
  TVirtualTreeForm* picker = ShownFieldPicker();
  if (!picker)
    return false;
  if (offered)
    *offered = FieldPickerEntries(*picker);
  QTreeView* tree = picker->FilterFrame()->VTree;
  const QModelIndexList found = picker->Items()->match(picker->Items()->index(0, 0), Qt::DisplayRole, caption, 1,
                                                       Qt::MatchExactly);
  if (found.isEmpty()) {
    picker->close();
    return false;
  }
  tree->scrollTo(found.first());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
  return true;
}
