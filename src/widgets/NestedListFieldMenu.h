// What the sort and projection builders' rows share: their icons, and the field menu under a
// row's field name ("[Custom]" where custom names are allowed, then the fields, the current one
// ticked).
//
// Main thread only.
#pragma once

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"
#include "widgets/PopupEdit.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>

// The room between a row's parts, before the screen's scale.
constexpr int NestedListRowGap = 5;

// A row's clickable icon, hidden until the row lays it out.
inline TLabel* MakeNestedListRowIcon(QWidget* row, const QString& picture)
{
  auto* icon = new TLabel(row);
  BindThemePicture(icon, picture);
  icon->resize(icon->sizeHint());
  icon->hide();
  return icon;
}

// The value of the "[Custom]" entry of a field picker.
constexpr int CustomFieldNameValue = 99999999;

// Opens the one-line editor of a custom field name on current at the screen point once the
// chooser that asked for it has gone, over a row still there of a form still alive (formID 0:
// none to check); set receives the text the editor returns.
inline void OpenCustomFieldNameEditor(QWidget* row, const QPoint& below, uint32_t formID, const QString& current,
                                      const std::function<void(const QString& name)>& set)
{
  DeverirThreadCenter->Queue([self = QPointer<QWidget>(row), below, formID, current, set] {
    if (!self || (formID != 0 && !IsFormIDAlive(formID)))
      return;
    auto* editor = new TEditForm(self);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->Edit()->setText(current);
    editor->EditStringEvent = [self, set](TEditForm*, const QString& value) {
      if (self)
        set(value);
    };
    editor->Popup(below.x(), below.y());
  });
}

struct TNestedListFieldMenu {
  QStringList Fields;
  QString Current;
  bool AllowCustomFieldName = false;
  // The host form's identity, checked before the custom name editor opens; 0 for none.
  uint32_t ParentFormID = 0;
  std::function<void(int fieldIndex)> ChooseField;
  std::function<void(const QString& name)> SetCustomFieldName;

  // Runs the menu under the label. The custom name editor opens once the menu has gone, and only
  // over a row (and so a node) still there.
  void Exec(QWidget* row, QWidget* label) const
  {
    QMenu menu(row);
    const QPoint below = label->mapToGlobal(QPoint(0, label->height()));
    if (AllowCustomFieldName)
      menu.addAction(u'[' + QObject::tr("Custom") + u']', row,
                     [row, below, formID = ParentFormID, current = Current, set = SetCustomFieldName] {
                       OpenCustomFieldNameEditor(row, below, formID, current, set);
                     });
    for (int i = 0; i < Fields.size(); ++i) {
      QAction* action = menu.addAction(Fields[i], row, [choose = ChooseField, i] { choose(i); });
      action->setCheckable(true);
      action->setChecked(Fields[i] == Current);
    }
    menu.exec(below);
  }
};
