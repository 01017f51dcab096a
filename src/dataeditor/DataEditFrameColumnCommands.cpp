// The frame's commands on the main grid's columns and rows: freezing, fitting widths to the
// content, a width or the row height typed by hand, and the row height the grid takes by default.
#include "dataeditor/DataEditFrame.h"

#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"
#include "theme/ThemePalette.h"

#include <QFontMetrics>
#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>

namespace {

// The row height of the grid at 100 % before the screen's scale.
constexpr int DefaultGridRowHeight = 22;

} // namespace

QList<int> TDataEditFrame::TargetColumns() const
{
  const QItemSelectionModel* selection = FGrid->selectionModel();
  const int columns = FGrid->model() ? FGrid->model()->columnCount() : 0;
  QList<int> targets;
  if (!selection || columns == 0)
    return targets;
  if (const QModelIndexList whole = selection->selectedColumns(); !whole.isEmpty()) {
    for (const QModelIndex& column : whole)
      targets.append(column.column());
  } else if (!selection->selectedRows().isEmpty()) {
    for (int column = 0; column < columns; ++column)
      targets.append(column);
  } else if (selection->hasSelection()) {
    // A cell range: every column from its left to its right edge.
    int left = columns;
    int right = -1;
    for (const QItemSelectionRange& range : selection->selection()) {
      left = std::min(left, range.left());
      right = std::max(right, range.right());
    }
    for (int column = left; column <= right; ++column)
      targets.append(column);
  } else if (FGrid->currentIndex().isValid()) {
    targets.append(FGrid->currentIndex().column());
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

void TDataEditFrame::SizeColumnToFit()
{
  for (const int column : TargetColumns())
    if (!FGrid->isColumnHidden(column))
      if (const int width = FGrid->CalcColWidth(column); width > 0)
        FGrid->setColumnWidth(column, width);
}

void TDataEditFrame::SizeAllColumnsToFit(bool shrinkColumnsWidth)
{
  const int columns = FGrid->model() ? FGrid->model()->columnCount() : 0;
  for (int column = columns - 1; column >= 0; --column) {
    if (FGrid->isColumnHidden(column))
      continue;
    const int width = FGrid->CalcColWidth(column);
    if (shrinkColumnsWidth ? width > 0 : width >= FGrid->columnWidth(column))
      FGrid->setColumnWidth(column, width);
  }
}

void TDataEditFrame::SetColumnWidth()
{
  const int popupColumn = FGrid->PopupFreezedCol();
  const int shown = popupColumn >= 0 ? popupColumn : FGrid->currentIndex().column();
  QString text = shown >= 0 ? QString::number(FGrid->columnWidth(shown)) : QString();
  if (WInputQuery(QStringLiteral("Set Column Width"), QStringLiteral("Enter Column Width"), text) != mrOk)
    return;
  // The width goes in as typed: the zoom is not applied to it.
  const int width = text.trimmed().toInt();
  if (width <= 0)
    return;
  for (const int column : TargetColumns())
    FGrid->setColumnWidth(column, width);
}

void TDataEditFrame::SetRowHeight()
{
  QString text = QString::number(FGrid->RowHeight());
  if (WInputQuery(QStringLiteral("Set Row Height"), QStringLiteral("Enter Row Height"), text) != mrOk)
    return;
  bool isNumber = false;
  const int height = text.trimmed().toInt(&isNumber);
  // A height below one row of pixels would hide the rows: it is taken like a text that is no number.
  if (isNumber && height > 0)
    FGrid->SetRowHeight(height);
}

void TDataEditFrame::FreezeSelectedColumn() { FGrid->FreezeSelectedCol(); }

void TDataEditFrame::UnFreezeColumns() { FGrid->UnFreezeCol(); }

int TDataEditFrame::GetDefaultRowHeight() const
{
  const int text = QFontMetrics(FGrid->font()).height();
  const int zoomed = int(std::ceil(ScaleValue(FGrid, DefaultGridRowHeight) * FGrid->ZoomRatio()));
  const int least = text + ScaleValue(FGrid, 4);
  return zoomed < least ? least : zoomed;
}
