// The frame's column list: which columns it lists, showing and hiding columns by name or index,
// and going to a column.
#include "dataeditor/DataEditColumnList.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditFrame.h"

#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"

#include <QHeaderView>
#include <QListWidget>

#include <algorithm>

// Fills the checkable column list and carries its choices over to the grid. The list asks a
// callback for its items and signals a click, a chosen name or a bulk check. Visibility changes
// run through ApplyGridColumnVisibility, which updates both the remembered layout and the grid.
// Saving follows, because SaveColumnsSettings reads the grid's state, and then listeners learn
// whether everything is checked. SetupColumnList has to run before the other list methods, which
// use FColumnList without a null check.
void TDataEditFrame::SetupColumnList()
{
  FColumnList = new TDataEditColumnList(this);
  FColumnList->setVisible(false);
  FColumnList->ListedColumns = [this](bool filtering) {
    QList<TDataEditColumnList::TItem> items;
    if (!FDataset || !FGrid->model())
      return items;
    const QHeaderView* header = FGrid->horizontalHeader();
    const int columns = std::min<int>(FGrid->model()->columnCount(), int(FDataset->FieldInfos().size()));
    // Walks the header by position, so the list follows the order on screen. If the third column
    // was dragged to the front, position 0 gives logical index 2 and its name comes first.
    for (int position = 0; position < columns; ++position) {
      const int column = header->logicalIndex(position);
      const QString name = FDataset->FieldInfos().at(column).FieldName;
      // A filter never lists the row identifier; the full list leaves it out of tables.
      if (filtering ? IsRowIdColumn(name) : IsHiddenRowIdColumn(name))
        continue;
      items.append({name, !FGrid->isColumnHidden(column)});
    }
    return items;
  };
  connect(FColumnList, &TDataEditColumnList::CheckClicked, this, &TDataEditFrame::ShowHideColumn);
  connect(FColumnList, &TDataEditColumnList::ColumnChosen, this, [this](const QString& name) { GoToColumn(name); });
  connect(FColumnList, &TDataEditColumnList::CheckItemsRequested, this, &TDataEditFrame::CheckColumnList);
}

// isHidden() reports only the list's own hidden state, so the answer stays true while the whole
// frame is off screen. ColumnsPanelWidth uses isVisible() instead.
bool TDataEditFrame::ShowColumnsChecklist() const { return !FColumnList->isHidden(); }

void TDataEditFrame::SetShowColumnsChecklist(bool show) { FColumnList->setVisible(show); }

bool TDataEditFrame::IsRowIdColumn(const QString& name) const
{
  const TCCConnType kind = CCConnType();
  return (kind == ccORA || kind == ccSQLITE) && name.toUpper() == QStringLiteral("ROWID");
}

// Must run after the grid's columns have been hidden or moved, since the callback takes order and
// check marks from the grid. Without a dataset the old items stay.
void TDataEditFrame::SetClColumns()
{
  if (!FDataset)
    return;
  FColumnList->SetItems(FColumnList->ListedColumns(false));
}

void TDataEditFrame::ApplyColumnVisibility(const QString& name, bool show)
{
  ApplyGridColumnVisibility(FGrid, ObtainCurrentColProps(), name, show);
}

// Changes one column in the grid and its entry in the given layout together. An unknown name or a
// missing dataset, model or layout changes nothing. It does not save, so callers can change
// several columns and save once.
void TDataEditFrame::ApplyGridColumnVisibility(TDeverirGrid* grid, TColProps* colProps, const QString& name, bool show)
{
  if (!FDataset || !grid || !grid->model() || !colProps)
    return;
  const int column = ColumnNamed(grid, name);
  if (column < 0)
    return;
  TColProp* prop = colProps->Find(name);
  const bool isNew = prop == nullptr;
  // A column the layout does not know yet gets an entry at the end. If it is being hidden, its
  // real position in the header replaces that index below.
  if (isNew)
    prop = &colProps->Add(name, TColProp{colProps->Count(), DefaultMaxColWidth(), true, -1});
  prop->Visible = show;
  if (!show) {
    if (isNew)
      prop->ColIndex = grid->horizontalHeader()->visualIndex(column);
    // Kept, so that the column comes back as wide as it went.
    prop->Width = grid->columnWidth(column);
  }
  // A frozen column is let go while it changes, the number of frozen columns kept.
  const int frozen = grid->FixedCols();
  // With two frozen columns, changing column 1 sets the count to 0 and back to 2 afterwards;
  // changing column 3 leaves the freeze alone.
  if (column < frozen)
    grid->SetFixedCols(0);
  grid->setColumnHidden(column, !show);
  if (show)
    grid->setColumnWidth(column, isNew ? DefaultColWidth(grid, column) : prop->Width);
  if (column < frozen)
    grid->SetFixedCols(frozen);
  grid->UpdateHeaderCustomControls();
}

// Returns the first column with this name, or -1. The search stops at the shorter of the model and
// the field list: with 5 model columns and 4 fields it looks at 0 to 3.
int TDataEditFrame::ColumnNamed(TDeverirGrid* grid, const QString& name, Qt::CaseSensitivity cs) const
{
  if (!FDataset || !grid || !grid->model())
    return -1;
  const int columns = std::min<int>(grid->model()->columnCount(), int(FDataset->FieldInfos().size()));
  for (int column = 0; column < columns; ++column)
    if (FDataset->FieldInfos().at(column).FieldName.compare(name, cs) == 0)
      return column;
  return -1;
}

void TDataEditFrame::ColumnsShownOrHidden()
{
  if (FViewMode == vmForm)
    FFormView->Rebuild();
  FGrid->viewport()->update();
  NotifyColumnsCheckedChange();
}

void TDataEditFrame::ShowHideColumn(const QString& columnName, bool show)
{
  if (columnName.isEmpty())
    return;
  ApplyColumnVisibility(columnName, show);
  SaveColumnsSettings(FCMTableColumns);
  ColumnsShownOrHidden();
}

void TDataEditFrame::ShowField(int column)
{
  if (!FDataset || column < 0 || column >= FDataset->FieldCount())
    return;
  const QString name = FDataset->FieldInfos().at(column).FieldName;
  ApplyColumnVisibility(name, true);
  FColumnList->SetItemChecked(name, true);
  SaveColumnsSettings(FCMTableColumns);
  NotifyColumnsCheckedChange();
}

void TDataEditFrame::HideField(int column)
{
  if (!FDataset || column < 0 || column >= FDataset->FieldCount())
    return;
  const QString name = FDataset->FieldInfos().at(column).FieldName;
  ApplyColumnVisibility(name, false);
  FColumnList->SetItemChecked(name, false);
  SaveColumnsSettings(FCMTableColumns);
  NotifyColumnsCheckedChange();
}

// The layout and the check marks change name by name, but the settings are written and the views
// refreshed once, after the last column.
void TDataEditFrame::CheckColumnList(bool highlightedOnly, bool check)
{
  const QStringList names = highlightedOnly ? FColumnList->HighlightedNames() : FColumnList->Names();
  for (const QString& name : names) {
    ApplyColumnVisibility(name, check);
    FColumnList->SetItemChecked(name, check);
  }
  SaveColumnsSettings(FCMTableColumns);
  ColumnsShownOrHidden();
}

void TDataEditFrame::SelectAllColumnList(bool highlightedOnly) { CheckColumnList(highlightedOnly, true); }

void TDataEditFrame::UnselectAllColumnList(bool highlightedOnly) { CheckColumnList(highlightedOnly, false); }

// Judges by the layout, not the grid. A hidden row identifier does not count as unchecked, and an
// empty layout gives true.
bool TDataEditFrame::IsColumnsAllChecked() const
{
  return std::none_of(FColProps.Entries().cbegin(), FColProps.Entries().cend(), [this](const TColProps::TEntry& entry) {
    return !entry.Prop.Visible && !IsRowIdColumn(entry.Name);
  });
}

void TDataEditFrame::NotifyColumnsCheckedChange()
{
  if (OnColumnsCheckedChange)
    OnColumnsCheckedChange(IsColumnsAllChecked());
}

void TDataEditFrame::GoToColumn(TDeverirGrid* grid, int column)
{
  if (!grid->model() || column < 0 || column >= grid->model()->columnCount())
    return;
  grid->clearSelection();
  // Without a current cell row() is -1, so the first row is taken.
  const int row = std::max(0, grid->currentIndex().row());
  const QModelIndex target = grid->model()->index(row, column);
  grid->setCurrentIndex(target);
  // In a grid without rows the target index is invalid and the current column does not match, so
  // nothing is scrolled.
  if (grid->currentIndex().column() == column)
    static_cast<QTableView*>(grid)->scrollTo(target);
  (FViewMode == vmForm ? static_cast<QWidget*>(FFormView) : static_cast<QWidget*>(grid))->setFocus();
}

void TDataEditFrame::GoToColumn(TDeverirGrid* grid, const QString& columnName)
{
  if (!columnName.isEmpty())
    GoToColumn(grid, ColumnNamed(grid, columnName));
}
