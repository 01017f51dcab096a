// The frame's column layouts and the column widths in the settings store.
#include "dataeditor/DataEditFrame.h"

#include "dataeditor/DataEditColumnList.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "model/CMDbObjects.h"
#include "model/CMTableColumns.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QSplitter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Moves column widths, positions and visibility between the grids and two stores. TColProps,
// looked up by column name, sits in between: SaveColProps copies a grid into it and
// RestoreColProps applies it to a grid. SaveColumns and RestoreColumns keep widths in the registry
// with the zoom taken out, while the settings methods exchange name, position and visibility with
// a stored column list. The main grid and the form view's navigation grid have separate layouts.
// Restoring needs the dataset and the grid's model in place, because entries are matched to
// columns through the field names.
QString ColumnsGroupKey(const QString& regKey) { return regKey + QStringLiteral("\\Columns"); }

// The screen's scale against 96 dpi: 144 dpi gives 1.5.
double FrameScale(const QWidget* widget) { return widget->logicalDpiX() / 96.0; }

// A plain copy of one stored column, usable after the read access to the list has ended.
struct TStoredColumn {
  QString Name;
  int Index = -1;
  bool Visible = true;
};

// Keeps the stored order, which LoadNavigationColumnsSettings relies on when it matches entries by
// position.
QList<TStoredColumn> ReadColumnList(TDeverirHandle tableColumns)
{
  QList<TStoredColumn> stored;
  TCMColumns list;
  list.setCCHandle(tableColumns);
  const TCMReadAccess access(list);
  const uint32_t count = list.ColumnsCount();
  for (uint32_t i = 0; i < count; ++i) {
    TCMColumn column;
    column.setCCHandle(list.GetColumn(int32_t(i)));
    const TCMReadAccess columnAccess(column);
    stored.append({column.ColumnName(), column.Index(), column.Visible()});
  }
  return stored;
}

// Replaces the whole list: the old columns are removed first, so saving again leaves no
// duplicates. Widths are not written here, only name, position and visibility.
void WriteColumnList(TDeverirHandle tableColumns, const TColProps& props)
{
  TCMColumns list;
  list.setCCHandle(tableColumns);
  const TCMReadWriteAccess access(list);
  list.removeAllColumn();
  for (const TColProps::TEntry& entry : props.Entries()) {
    TCMColumn column;
    column.setCCHandle(list.insertColumn(-1));
    const TCMReadWriteAccess columnAccess(column);
    column.SetColumnName(entry.Name);
    column.SetIndex(entry.Prop.ColIndex);
    column.SetVisible(entry.Prop.Visible);
  }
}

// The widest a column gets by default, before the screen's scale: the content of most columns
// fits, and one long text does not push the others out of sight.
constexpr int DefaultMaxColumnWidth = 150;

} // namespace

int TDataEditFrame::DefaultMaxColWidth() const { return ScaleValue(this, DefaultMaxColumnWidth); }

// With a limit of 150, content of 90 gives 90, content of 400 gives 150, and a date column of 180
// keeps 180. A content width of 0 or less gives the limit itself.
int TDataEditFrame::DefaultColWidth(TDeverirGrid* grid, int column) const
{
  const int content = grid->CalcColWidth(column);
  if (content <= 0)
    return DefaultMaxColWidth();
  // A date or time has a length of its own, never a long text's: it shows whole.
  const TCCDataset* dataset = grid->Dataset();
  if (dataset && column < dataset->FieldCount() &&
      dataset->GetFieldTypeCategory(column) == FieldTypeCategoryDateTime)
    return content;
  return std::min(content, DefaultMaxColWidth());
}

// Narrower than IsRowIdColumn: the object shown must also be a table. With no object the cast
// gives null and the column is not hidden.
bool TDataEditFrame::IsHiddenRowIdColumn(const QString& name) const
{
  const TCCConnType kind = CCConnType();
  return (kind == ccORA || kind == ccSQLITE) && name.toUpper() == QStringLiteral("ROWID") &&
         dynamic_cast<const TCMTable*>(FCMBase) != nullptr;
}

// Updates or adds an entry for each named column and leaves entries for other names alone, so a
// layout can hold more names than the grid shows. Columns without a name are skipped, as entries
// are found by name.
void TDataEditFrame::SaveColProps(TDeverirGrid* grid, TColProps* colProps)
{
  if (!FDataset || !colProps || !grid || !grid->model())
    return;
  const QHeaderView* header = grid->horizontalHeader();
  const int columns = std::min<int>(grid->model()->columnCount(), int(FDataset->FieldInfos().size()));
  for (int column = 0; column < columns; ++column) {
    const QString name = FDataset->FieldInfos().at(column).FieldName;
    if (name.isEmpty())
      continue;
    // A column that is new and already hidden keeps this default width, because its width is not
    // read from the grid below.
    TColProp* prop = colProps->Find(name);
    if (!prop)
      prop = &colProps->Add(name, TColProp{0, DefaultMaxColWidth(), true, -1});
    prop->ColIndex = header->visualIndex(column);
    // A hidden column keeps the width it had when it last showed.
    const bool visible = !grid->isColumnHidden(column);
    if (visible)
      prop->Width = grid->columnWidth(column);
    prop->Visible = visible;
  }
}

// Applies widths and visibility first and positions last. Columns without an entry get a default
// width, if widths are asked for, and are shown unless they are a table's row identifier.
void TDataEditFrame::RestoreColProps(TDeverirGrid* grid, TColProps* colProps, bool restoreWidth, bool restoreIndex)
{
  if (!FDataset || !colProps || !grid || !grid->model())
    return;
  // Clears the links to the columns of an earlier dataset. Entries whose name is not found now
  // stay at -1 and are passed over when sections are moved.
  for (int i = 0; i < colProps->Count(); ++i)
    colProps->At(i).Prop.Field = -1;
  const bool isTable = dynamic_cast<const TCMTable*>(FCMBase) != nullptr;
  const int columns = std::min<int>(grid->model()->columnCount(), int(FDataset->FieldInfos().size()));
  for (int column = 0; column < columns; ++column) {
    const QString name = FDataset->FieldInfos().at(column).FieldName;
    if (TColProp* prop = colProps->Find(name)) {
      if (restoreWidth)
        grid->setColumnWidth(column, prop->Width);
      // Queries keep whatever their columns show.
      if (isTable)
        grid->setColumnHidden(column, !prop->Visible);
      prop->Field = column;
    } else {
      if (restoreWidth)
        grid->setColumnWidth(column, DefaultColWidth(grid, column));
      grid->setColumnHidden(column, IsHiddenRowIdColumn(name));
    }
  }
  if (!restoreIndex)
    return;
  // The entries are reordered by position below, so sorting is switched off. The guard switches it
  // back on when the method ends.
  colProps->SetSorted(false);
  const auto sortByName = qScopeGuard([colProps] { colProps->SetSorted(true); });
  QHeaderView* header = grid->horizontalHeader();
  QList<TColProps::TColumnLook> looks;
  // Collects the columns in their order on screen, so that ReconcileWith gets the header's present
  // layout rather than the dataset's order.
  for (int position = 0; position < columns; ++position) {
    const int column = header->logicalIndex(position);
    looks.append(
      {FDataset->FieldInfos().at(column).FieldName, !grid->isColumnHidden(column), grid->columnWidth(column), column});
  }
  colProps->ReconcileWith(looks);
  // Each move shifts the sections in between, so the source position is asked for anew every time.
  // Moving C to 0 in A B C gives C A B, and A is now at 1. Positions outside the grid are skipped.
  for (const TColProps::TEntry& entry : colProps->Entries())
    if (entry.Prop.ColIndex >= 0 && entry.Prop.ColIndex < columns && entry.Prop.Field >= 0)
      header->moveSection(header->visualIndex(entry.Prop.Field), entry.Prop.ColIndex);
}

void TDataEditFrame::SaveCurrentColProps()
{
  if (FViewMode == vmGrid)
    SaveColProps(FGrid, ObtainCurrentColProps());
  else if (FViewMode == vmForm)
    SaveColProps(FNavigationGrid, &FColPropsFormView);
}

// The form view's navigation grid gets its widths back but not its column order. View modes other
// than grid and form are left alone.
void TDataEditFrame::RestoreCurrentColProps()
{
  if (FViewMode == vmGrid)
    RestoreColProps(FGrid, ObtainCurrentColProps(), true, true);
  else if (FViewMode == vmForm)
    RestoreColProps(FNavigationGrid, &FColPropsFormView, true, false);
}

void TDataEditFrame::SetDefaultColWidth()
{
  if (!FGrid->model())
    return;
  for (int column = 0; column < FGrid->model()->columnCount(); ++column)
    FGrid->setColumnWidth(column, DefaultColWidth(FGrid, column));
}

// Writes one key per column under the Columns group. The side pane's heights go first because they
// do not depend on a dataset.
void TDataEditFrame::SaveColumns(const QString& regKey)
{
  TDeverirRegistryUpdate update(TRegRoot::CurrentUser);
  FSide->SaveHeights(regKey);
  if (!FDataset)
    return;
  // A ratio of 0 would make the division below fail, so it counts as 1.
  const double zoom = FGrid->ZoomRatio() > 0 ? FGrid->ZoomRatio() : 1.0;
  for (int column = 0; column < FDataset->FieldCount(); ++column) {
    const QString name = FDataset->FieldInfos().at(column).FieldName;
    // A hidden column keeps the width its layout remembers.
    int shown = FGrid->columnWidth(column);
    if (FGrid->isColumnHidden(column)) {
      const TColProp* prop = FColProps.Find(name);
      if (!prop)
        continue;
      shown = prop->Width;
    }
    TDeverirRegistry reg;
    if (!reg.OpenKey(ColumnsGroupKey(regKey) + u'\\' + ColumnSettingsKey(name), true))
      continue;
    // Stored as at 100 % zoom: 125 pixels at a zoom of 1.25 are saved as 100, and loading turns
    // them back into 125 with ceil.
    const int width = int(std::floor(shown / zoom));
    reg.WriteDword(QStringLiteral("Width"), uint32_t(width));
    reg.WriteDword(QStringLiteral("WidthMilliPt"), uint32_t(ColumnWidthToMilliPt(width, FrameScale(this))));
  }
  // The column list's width, while it shows (a hidden list has none to keep).
  TDeverirRegistry group;
  if (const int panel = ColumnsPanelWidth(); panel > 0 && group.OpenKey(ColumnsGroupKey(regKey), true)) {
    group.WriteDword(QStringLiteral("PanelColumnsWidth"), uint32_t(panel));
    group.WriteDword(QStringLiteral("PanelColumnsWidthMilliPt"), uint32_t(ColumnWidthToMilliPt(panel, FrameScale(this))));
  }
}

// A list hidden by itself or by a parent gives 0, which SaveColumns takes as nothing to store.
int TDataEditFrame::ColumnsPanelWidth() const { return FColumnList->isVisible() ? FColumnList->width() : 0; }

// Works only while the list sits directly in a splitter, and treats it as the second of two panes.
// With 1000 pixels in all and a width of 200 the panes become 800 and 200.
void TDataEditFrame::SetColumnsPanelWidth(int width)
{
  auto* splitter = qobject_cast<QSplitter*>(FColumnList->parentWidget());
  if (!splitter || width <= 0)
    return;
  const QList<int> sizes = splitter->sizes();
  const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
  FColumnList->resize(width, FColumnList->height());
  // A splitter not laid out yet, or narrower than the wanted width, would give the first pane
  // nothing or a negative size; then only the list's own resize applies.
  if (total > width)
    splitter->setSizes({total - width, width});
}

// The value in milli points wins over the one in pixels, since it is converted with the present
// screen's scale. With neither stored the width is 0 and the panel stays as it is.
void TDataEditFrame::RestoreColumnsPanelWidth(TDeverirRegistry& group)
{
  int width = int(group.ReadDword(QStringLiteral("PanelColumnsWidth")).value_or(0));
  if (const std::optional<uint32_t> milliPt = group.ReadDword(QStringLiteral("PanelColumnsWidthMilliPt")))
    width = MilliPtToColumnWidth(int(*milliPt), FrameScale(this));
  SetColumnsPanelWidth(width);
}

// Fills the list from the saved key names alone, so it needs no dataset. Every name comes in
// checked, because this store holds no visibility.
void TDataEditFrame::SetClColumnsFromRegistry(const QString& regKey)
{
  TDeverirRegistry group;
  if (!group.OpenKeyReadOnly(ColumnsGroupKey(regKey)))
    return;
  RestoreColumnsPanelWidth(group);
  QList<TDataEditColumnList::TItem> items;
  for (const QString& key : group.GetKeyNames())
    if (const QString name = ColumnNameOfSettingsKey(key); !IsHiddenRowIdColumn(name))
      items.append({name, true});
  FColumnList->SetItems(items);
}

void TDataEditFrame::RestoreColumns(const QString& regKey)
{
  RestoreColumnWidths(regKey);
  FSide->RestoreHeights(regKey);
}

// Rebuilds the main grid's layout from the stored widths. Without a dataset or a Columns group it
// returns before the present layout is cleared.
void TDataEditFrame::RestoreColumnWidths(const QString& regKey)
{
  if (!FDataset)
    return;
  TDeverirRegistry group;
  if (!group.OpenKeyReadOnly(ColumnsGroupKey(regKey)))
    return;
  const QStringList keys = group.GetKeyNames();
  RestoreColumnsPanelWidth(group);
  group.CloseKey();
  const double zoom = FGrid->ZoomRatio() > 0 ? FGrid->ZoomRatio() : 1.0;
  FColProps.Clear();
  for (const QString& key : keys) {
    TDeverirRegistry reg;
    if (!reg.OpenKeyReadOnly(ColumnsGroupKey(regKey) + u'\\' + key))
      continue;
    const QString name = ColumnNameOfSettingsKey(key);
    int width = int(reg.ReadDword(QStringLiteral("Width")).value_or(0));
    if (const std::optional<uint32_t> milliPt = reg.ReadDword(QStringLiteral("WidthMilliPt")))
      width = MilliPtToColumnWidth(int(*milliPt), FrameScale(this));
    // A missing or zero width would make the column vanish, so it gets the default.
    if (width <= 0)
      width = DefaultMaxColWidth();
    // The position is not known from this store and stays -1; the zoom in force now is applied to
    // the stored width.
    FColProps.Add(name, TColProp{-1, int(std::ceil(width * zoom)), !IsHiddenRowIdColumn(name), -1});
  }
  RestoreColProps(FGrid, &FColProps, true, false);
  // Reads the grid back, which fills in the positions left at -1 and adds columns that had no
  // stored key.
  SaveColProps(FGrid, &FColProps);
}

// Merges the stored list into the layout by name, then applies it to the main grid. Entries the
// list does not name keep their values.
void TDataEditFrame::LoadColumnsSettings(TDeverirHandle tableColumns, bool restoreWidth, bool restoreIndex)
{
  if (!tableColumns)
    return;
  // Kept even if the list turns out empty: later changes of visibility are saved to this handle.
  FCMTableColumns = tableColumns;
  const QList<TStoredColumn> stored = ReadColumnList(tableColumns);
  for (const TStoredColumn& column : stored) {
    TColProp* prop = FColProps.Find(column.Name);
    if (!prop)
      prop = &FColProps.Add(column.Name, TColProp{-1, DefaultMaxColWidth(), true, -1});
    if (restoreIndex)
      prop->ColIndex = column.Index;
    prop->Visible = column.Visible;
  }
  if (stored.isEmpty())
    return;
  RestoreColProps(FGrid, &FColProps, restoreWidth, restoreIndex);
  // Comes after the restore, because the list reads order and visibility from the grid.
  SetClColumns();
}

void TDataEditFrame::SaveColumnsSettings(TDeverirHandle tableColumns)
{
  if (!tableColumns)
    return;
  // A temporary layout with sorting off, filled from the grid, so that the list holds just the
  // present columns and none that FColProps remembers from elsewhere.
  TColProps inColumnOrder;
  inColumnOrder.SetSorted(false);
  SaveColProps(FGrid, &inColumnOrder);
  WriteColumnList(tableColumns, inColumnOrder);
}

// Like LoadColumnsSettings, but for the navigation grid's own layout. Stored positions go into the
// entries only; the restore at the end does not move the grid's columns.
void TDataEditFrame::LoadNavigationColumnsSettings(TDeverirHandle tableColumns, bool /*restoreWidth*/,
                                                   bool restoreIndex)
{
  if (!tableColumns)
    return;
  FNavigationColumns = tableColumns;
  const QList<TStoredColumn> stored = ReadColumnList(tableColumns);
  for (int i = 0; i < stored.size(); ++i) {
    const TStoredColumn& column = stored.at(i);
    TColProp* prop = FColPropsFormView.Find(column.Name);
    // A list saved for other columns still lends its positions, entry by entry.
    if (!prop && FColPropsFormView.Count() > i)
      prop = &FColPropsFormView.At(i).Prop;
    // No entry by name or by place: the new one takes the content's width if the grid has such a
    // column in any letter case, otherwise the default.
    if (!prop) {
      const int gridColumn = ColumnNamed(FNavigationGrid, column.Name, Qt::CaseInsensitive);
      const int width = gridColumn >= 0 ? FNavigationGrid->CalcColWidth(gridColumn) : DefaultMaxColWidth();
      prop = &FColPropsFormView.Add(column.Name, TColProp{-1, width, true, -1});
    }
    if (restoreIndex)
      prop->ColIndex = column.Index;
    prop->Visible = column.Visible;
  }
  if (!stored.isEmpty())
    RestoreColProps(FNavigationGrid, &FColPropsFormView, true, false);
}

// Refreshes the form view's layout from the grid first and then writes all of it, including
// entries for names the grid does not show now.
void TDataEditFrame::SaveNavigationColumnsSettings(TDeverirHandle tableColumns)
{
  if (!tableColumns)
    return;
  SaveColProps(FNavigationGrid, &FColPropsFormView);
  WriteColumnList(tableColumns, FColPropsFormView);
}
