// The data grid's marker bars and row height: a bar along the bottom of the title of a column that
// is current, selected or edited, and one along the right edge of such a row's indicator; rows that
// all take the height the user gives one of them.
#include "grid/DeverirGrid.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

// Whether a range of the selection holds the column (horizontal) or the row.
bool SelectionHolds(const QItemSelectionModel* selection, Qt::Orientation orientation, int section)
{
  if (!selection)
    return false;
  for (const QItemSelectionRange& range : selection->selection()) {
    const bool holds = orientation == Qt::Horizontal ? range.left() <= section && section <= range.right()
                                                     : range.top() <= section && section <= range.bottom();
    if (holds)
      return true;
  }
  return false;
}

} // namespace

void TDeverirGrid::SetupMarkers()
{
  FHeader->MarkerColorOf = [this](int column) { return ColumnMarkerColor(column); };
  FIndicator->MarkerColorOf = [this](int row) { return RowMarkerColor(row); };
  connect(FDelegate, &TDeverirGridDelegate::EditorTextEdited, this, &TDeverirGrid::UpdateMarkers);
}

void TDeverirGrid::SetFixedHighlightOn(bool on)
{
  FFixedHighlightOn = on;
  UpdateMarkers();
}

void TDeverirGrid::UpdateMarkers()
{
  FHeader->viewport()->update();
  if (FFrozen)
    FFrozen->horizontalHeader()->viewport()->update();
  FIndicator->viewport()->update();
}

bool TDeverirGrid::IsLogicallyFocused() const
{
  const QWidget* focus = QApplication::focusWidget();
  return hasFocus() || (focus && isAncestorOf(focus)) || (OnObtainLogicallyFocused && OnObtainLogicallyFocused());
}

QColor TDeverirGrid::MarkerColor(TGridMarkerState state) const
{
  state.MultiSelect = selectionMode() != SingleSelection;
  state.EditorModified = EditorModified();
  state.Focused = IsLogicallyFocused();
  return GridMarkerColor(GridMarker(state), Color1(), palette().color(QPalette::Highlight), EditColor(),
                         DrawsDark(this));
}

QColor TDeverirGrid::ColumnMarkerColor(int column) const
{
  if (!FFixedHighlightOn || !FModel)
    return {};
  const QModelIndex current = currentIndex();
  const bool selectionField = OnObtainFieldIsSelection && OnObtainFieldIsSelection(column);
  TGridMarkerState state;
  state.Edited =
    FDataset && !selectionField &&
    (FDataset->ColumnIsChanged(column) || (current.isValid() && FDataset->RecordStatus(current.row()) == drsInsert));
  state.Current = current.isValid() && current.column() == column;
  state.Marked = state.Current || SelectionHolds(selectionModel(), Qt::Horizontal, column);
  return MarkerColor(state);
}

QColor TDeverirGrid::RowMarkerColor(int row) const
{
  if (!FFixedHighlightOn || !FModel)
    return {};
  const QModelIndex current = currentIndex();
  TGridMarkerState state;
  state.Edited = FDataset && FDataset->RecordStatus(row) != drsUnchange;
  state.Current = current.isValid() && current.row() == row;
  state.Marked = state.Current || SelectionHolds(selectionModel(), Qt::Vertical, row);
  return MarkerColor(state);
}

int TDeverirGrid::RowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TDeverirGrid::SetRowHeight(int height)
{
  if (height < 1)
    return;
  // Setting the default size sizes every row; the rows' own resize signals are ours then.
  FSettingRowHeight = true;
  verticalHeader()->setDefaultSectionSize(height);
  if (FFrozen)
    FFrozen->verticalHeader()->setDefaultSectionSize(height);
  FSettingRowHeight = false;
}

void TDeverirGrid::SetAllowRowResize(bool allow)
{
  FAllowRowResize = allow;
  verticalHeader()->setSectionResizeMode(allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}
