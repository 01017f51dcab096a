// The column chooser of the form view's navigation grid: a small resizable popup with a filter
// box above a list of check boxes, one per column in the layout's order. Ticking a box shows the
// column, unticking hides it; double-clicking ticks and closes. Its menu ticks or unticks the
// highlighted columns, or all of them at once.
#pragma once

#include "widgets/PopupEdit.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class TVTFilterFrame;

class TColumnsPopupEditForm : public TPopupEditCanResizeForm {
  Q_OBJECT
public:
  explicit TColumnsPopupEditForm(QWidget* owner);

  QLabel* ValuePickerLabel() const { return laValuePicker; }
  TVTFilterFrame* ValuePicker() const { return vtValuePicker; }
  QStandardItemModel* Items() const { return FItems; }
  QMenu* Menu() const { return PopupValuePicker; }

  // Lists the columns (name and whether it shows) in the order given.
  void PrepareShow(const QList<QPair<QString, bool>>& fields);
  // Ticks the first column of the name (letter case ignored), as the user would.
  void CheckItem(const QString& fieldName);
  // Builds the menu for the highlighted columns, as it is about to open.
  void PrepareMenu();
  void ApplyTheme() override;

  std::function<void(QMenu* menu)> OnFieldPickerMenuPopup;
  std::function<void(const QString& fieldName, bool checked)> OnFieldPickerCheckChanged;
  std::function<void(bool allChecked)> OnFieldPickerCheckAllChanged;

private:
  void SetChecked(QStandardItem* item, bool checked);
  void CheckAll(bool checked);
  QList<QStandardItem*> HighlightedItems() const;

  QLabel* laValuePicker;
  TVTFilterFrame* vtValuePicker;
  QStandardItemModel* FItems;
  QMenu* PopupValuePicker;
  bool FFilling = false;
};
