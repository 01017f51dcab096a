// The columns of the form view's navigation grid and their chooser.
#include "dataeditor/ColumnsPopupEditForm.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditFrame.h"

#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

// Runs the chooser of the navigation grid's columns and applies what is ticked in it. A click
// lists the columns from FColPropsFormView in a popup, whose callbacks show or hide columns by
// name. The single path and the all-columns path both end in NavigationColumnsShownOrHidden, which
// refits the widths, saves the settings and refreshes the form and the grid. Setting the default
// goes through the same two paths.
TColumnsPopupEditForm* TDataEditFrame::NavigationColumnsPopup() const { return FNavigationColumnsPopup; }

void TDataEditFrame::NavigationColumnsButtonClick()
{
  SetupFormView();
  // A second click on the button closes the chooser it opened.
  if (FNavigationColumnsPopup && FNavigationColumnsPopup->isVisible()) {
    FNavigationColumnsPopup->close();
    return;
  }
  FNavigationColumnsPopup = new TColumnsPopupEditForm(this);
  FNavigationColumnsPopup->OnFieldPickerCheckChanged = [this](const QString& name, bool checked) {
    ShowHideFormViewGridColumn(name, checked);
  };
  FNavigationColumnsPopup->OnFieldPickerCheckAllChanged = [this](bool checked) {
    ShowHideAllFormViewGridColumn(checked);
  };
  QList<QPair<QString, bool>> fields;
  // The index order is made on a copy, so FColPropsFormView keeps its own sorting.
  TColProps ordered = FColPropsFormView;
  ordered.SetSorted(false);
  ordered.SortByIndex();
  for (const TColProps::TEntry& entry : ordered.Entries())
    fields.append({entry.Name, entry.Prop.Visible});
  FNavigationColumnsPopup->PrepareShow(fields);
  const QWidget* panel = FNavigationColumnsButton->parentWidget();
  const QPoint corner = panel->mapToGlobal(QPoint(0, FNavigationColumnsButton->height()));
  FNavigationColumnsPopup->Popup(corner.x(), corner.y());
}

void TDataEditFrame::NavigationColumnsShownOrHidden()
{
  // The widths are refitted first, so that the save and the rebuild follow the new set of visible
  // columns.
  NavigationColumnsSizeToFill();
  SaveNavigationColumnsSettings(FNavigationColumns);
  if (FViewMode == vmForm)
    FFormView->Rebuild();
  if (FNavigationGrid)
    FNavigationGrid->viewport()->update();
  NotifyColumnsCheckedChange();
}

void TDataEditFrame::ShowHideFormViewGridColumn(const QString& columnName, bool show)
{
  if (columnName.isEmpty() || ColumnNamed(FNavigationGrid, columnName) < 0)
    return;
  ApplyFormViewColumnVisibility(columnName, show);
  NavigationColumnsShownOrHidden();
}

void TDataEditFrame::ShowHideAllFormViewGridColumn(bool show)
{
  if (!FDataset || !FNavigationGrid || !FNavigationGrid->model())
    return;
  for (int column = 0; column < FNavigationGrid->model()->columnCount(); ++column)
    ApplyFormViewColumnVisibility(FDataset->FieldInfos().at(column).FieldName, show);
  // Called once after the loop: the refit and the save happen a single time, however many columns
  // changed.
  NavigationColumnsShownOrHidden();
}

void TDataEditFrame::SetupNavigationColumnsDefault()
{
  FColPropsFormView.SetSorted(false);
  const auto sortByName = qScopeGuard([this] { FColPropsFormView.SetSorted(true); });
  FColPropsFormView.SortByIndex();
  // The name is taken while the entries stand in index order and before all columns are hidden.
  const QString first = FColPropsFormView.IsEmpty() ? QString() : FColPropsFormView.At(0).Name;
  ShowHideAllFormViewGridColumn(false);
  if (!first.isEmpty())
    ShowHideFormViewGridColumn(first, true);
}

// Each visible column gets its calculated width plus an equal share of the room left beside the
// scroll bar and a small margin. With 373 pixels to fill and columns of 100 and 123, 150 remain
// and each gains 75. The division drops any remainder; with no room left, the calculated widths
// stand.
void TDataEditFrame::NavigationColumnsSizeToFill()
{
  SetupFormView();
  const int arrow = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FNavigationGrid);
  int spare = FNavigationGrid->width() - arrow - ScaleValue(this, 10);
  int visible = 0;
  for (int i = 0; i < FColPropsFormView.Count(); ++i) {
    TColProp& prop = FColPropsFormView.At(i).Prop;
    if (!prop.Visible)
      continue;
    const int column = ColumnNamed(FNavigationGrid, FColPropsFormView.At(i).Name);
    prop.Width = FNavigationGrid->CalcColWidth(column);
    spare -= prop.Width;
    ++visible;
  }
  if (spare > 0 && visible > 0)
    for (int i = 0; i < FColPropsFormView.Count(); ++i)
      if (FColPropsFormView.At(i).Prop.Visible)
        FColPropsFormView.At(i).Prop.Width += spare / visible;
  if (FViewMode == vmForm)
    RestoreColProps(FNavigationGrid, &FColPropsFormView, true, false);
}
