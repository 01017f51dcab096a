/*
 * Builds, fills and reads back the cell editor. createEditor chooses between a combo box and the
 * default editor, and the two data methods recognise that choice by casting the editor, so no
 * state is kept between the calls.
 */
#include "widgets/PickListDelegate.h"

#include <QComboBox>
#include <QLineEdit>

TPickListDelegate::TPickListDelegate(std::function<QStringList()> choices, QObject* parent)
    : QStyledItemDelegate(parent), FChoices(std::move(choices))
{
}

QWidget* TPickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
  const QStringList choices = FChoices();
  if (choices.isEmpty())
    return QStyledItemDelegate::createEditor(parent, option, index);
  auto* editor = new QComboBox(parent);
  editor->setEditable(true);
  // Without NoInsert, pressing Enter would add the typed text to the drop-down list itself; typed
  // text should reach only the model, through setModelData.
  editor->setInsertPolicy(QComboBox::NoInsert);
  editor->addItems(choices);
  return editor;
}

void TPickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    combo->setCurrentText(index.data(Qt::EditRole).toString());
  else
    QStyledItemDelegate::setEditorData(editor, index);
}

void TPickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    model->setData(index, combo->currentText().trimmed(), Qt::EditRole);
  else if (auto* line = qobject_cast<QLineEdit*>(editor))
    model->setData(index, line->text().trimmed(), Qt::EditRole);
  else
    QStyledItemDelegate::setModelData(editor, model, index);
}
