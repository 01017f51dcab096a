/*
 * Shows a filterable list of check boxes in a popup and reports ticks to its host through
 * callbacks. PrepareShow fills the item model, which the tree shows directly; a changed box then
 * raises itemChanged, and that handler calls the host. FFilling silences the handler while the
 * code itself fills the list or ticks everything, so those changes do not arrive one by one.
 * Double-clicks, CheckItem and the menu's commands for highlighted rows go through SetChecked and
 * are reported like a user's click.
 */
#include "dataeditor/ColumnsPopupEditForm.h"

#include "forms/VTFilterFrame.h"
#include "core/DeverirTheme.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TColumnsPopupEditForm::TColumnsPopupEditForm(QWidget* owner)
    : TPopupEditCanResizeForm(owner), laValuePicker(new QLabel(this)), vtValuePicker(new TVTFilterFrame(this)),
      FItems(new QStandardItemModel(this)), PopupValuePicker(new QMenu(this))
{
  setObjectName(QStringLiteral("ColumnsPopupEditForm"));
  laValuePicker->setObjectName(QStringLiteral("laValuePicker"));
  laValuePicker->setContentsMargins(ScaleValue(this, 10), 0, 0, ScaleValue(this, 10));
  laValuePicker->setFixedHeight(ScaleValue(this, 24));
  // Hidden from the start; a host that wants a caption reaches the label through ValuePickerLabel.
  laValuePicker->hide();
  AddEditor(laValuePicker);
  vtValuePicker->beTextFilter->setPlaceholderText(tr("Search"));
  QTreeView* tree = vtValuePicker->VTree;
  tree->setModel(FItems);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setIndentation(ScaleValue(this, 8));
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // An empty filter shows every row. Otherwise the row's text is upper-cased to match the filter
  // text, which has to arrive in upper case.
  vtValuePicker->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& upper) {
    return upper.isEmpty() || node.data().toString().toUpper().contains(upper) ? tvfVisible : tvfNotVisible;
  };
  vtValuePicker->SetAlwaysShowTextFilter(true);
  AddEditor(vtValuePicker);
  // The callback may be unset, so it is tested before the call; the same holds for the other two
  // callbacks.
  connect(FItems, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (!FFilling && OnFieldPickerCheckChanged)
      OnFieldPickerCheckChanged(item->text(), item->checkState() == Qt::Checked);
  });
  connect(tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    if (QStandardItem* item = FItems->itemFromIndex(index)) {
      // Ticking comes before closing, so the host hears of the column while the popup is still
      // open. A column already ticked just closes the popup.
      SetChecked(item, true);
      close();
    }
  });
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
    // The menu depends on the highlighted rows, so it is rebuilt for each opening.
    PrepareMenu();
    PopupValuePicker->popup(tree->viewport()->mapToGlobal(pos));
  });
  PanelBottom()->hide();
  resize(ScaleValue(this, 200), ScaleValue(this, 240));
  setMinimumSize(ScaleValue(this, 100), ScaleValue(this, 120));
  // Called from the constructor, this runs the version of this class even if a derived class
  // overrides it.
  ApplyTheme();
}

void TColumnsPopupEditForm::PrepareShow(const QList<QPair<QString, bool>>& fields)
{
  FFilling = true;
  FItems->clear();
  for (const auto& [name, visible] : fields) {
    auto* item = new QStandardItem(name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    FItems->appendRow(item);
  }
  FFilling = false;
  // Comes last, when the model holds all the new rows, so that the filter text is handled against
  // the full list.
  vtValuePicker->beTextFilterChange();
}

void TColumnsPopupEditForm::SetChecked(QStandardItem* item, bool checked)
{
  // Setting the state reports the change through itemChanged; an unchanged box reports nothing.
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TColumnsPopupEditForm::CheckItem(const QString& fieldName)
{
  for (int row = 0; row < FItems->rowCount(); ++row)
    if (FItems->item(row)->text().compare(fieldName, Qt::CaseInsensitive) == 0) {
      SetChecked(FItems->item(row), true);
      return;
    }
}

QList<QStandardItem*> TColumnsPopupEditForm::HighlightedItems() const
{
  QList<QStandardItem*> items;
  // The tree's model is FItems itself, so its indexes convert straight to items; a proxy model in
  // between would need mapping first.
  for (const QModelIndex& index : vtValuePicker->VTree->selectionModel()->selectedRows())
    items.append(FItems->itemFromIndex(index));
  return items;
}

// The boxes change silently and the host gets one call for the whole list, so it must apply the
// state to all columns itself. The loop covers the model's rows, highlighted or not.
void TColumnsPopupEditForm::CheckAll(bool checked)
{
  FFilling = true;
  for (int row = 0; row < FItems->rowCount(); ++row)
    FItems->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  FFilling = false;
  if (OnFieldPickerCheckAllChanged)
    OnFieldPickerCheckAllChanged(checked);
}

void TColumnsPopupEditForm::PrepareMenu()
{
  // Deletes the actions the menu owns from the last opening, and their connections with them.
  PopupValuePicker->clear();
  const QList<QStandardItem*> highlighted = HighlightedItems();
  const qsizetype count = highlighted.size();
  if (count > 0) {
    // Reads the highlighted rows again when the command is triggered instead of keeping item
    // pointers, which PrepareShow would leave dangling. The connections copy this lambda because
    // the local one is gone by then.
    const auto tick = [this](bool checked) {
      for (QStandardItem* item : HighlightedItems())
        SetChecked(item, checked);
    };
    // One highlighted row gives "Select Item", three give "Select 3 Items".
    PopupValuePicker
      ->addAction(count < 2 ? QStringLiteral("Select Item") : QStringLiteral("Select %1 Items").arg(count))
      ->setObjectName(QStringLiteral("SelectItems"));
    connect(PopupValuePicker->actions().last(), &QAction::triggered, this, [tick] { tick(true); });
    PopupValuePicker
      ->addAction(count < 2 ? QStringLiteral("Unselect Item") : QStringLiteral("Unselect %1 Items").arg(count))
      ->setObjectName(QStringLiteral("UnselectItems"));
    connect(PopupValuePicker->actions().last(), &QAction::triggered, this, [tick] { tick(false); });
    PopupValuePicker->addSeparator();
  }
  QAction* all = PopupValuePicker->addAction(QStringLiteral("Select All"));
  all->setObjectName(QStringLiteral("SelectAll"));
  connect(all, &QAction::triggered, this, [this] { CheckAll(true); });
  QAction* none = PopupValuePicker->addAction(QStringLiteral("Unselect All"));
  none->setObjectName(QStringLiteral("UnselectAll"));
  connect(none, &QAction::triggered, this, [this] { CheckAll(false); });
  // Called once the menu is complete, so the host can add to it or change what is there.
  if (OnFieldPickerMenuPopup)
    OnFieldPickerMenuPopup(PopupValuePicker);
}

void TColumnsPopupEditForm::ApplyTheme()
{
  TPopupEditCanResizeForm::ApplyTheme();
  if (IsDarkTheme()) {
    // Starts from the palette the base class has just set and replaces only the window colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::Window));
    setPalette(palette);
  }
}
