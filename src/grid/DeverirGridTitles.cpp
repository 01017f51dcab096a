// The data grid's title row and its column widths: the header's settings, the widths that fit a
// column, and the pick lists of its editors.
#include "grid/DeverirGrid.h"

#include "dataset/KestrField.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

void TDeverirGrid::SetupTitleRow()
{
  FHeader = new TDeverirGridHeader(TitleHost, FGlyphs, this);
  setHorizontalHeader(FHeader);
  connect(FHeader, &TDeverirGridHeader::SortingPopupClick, this, &TDeverirGrid::SortingPopupClick);
  // A double-click on a border fits the column by the grid's rule rather than by every row.
  disconnect(FHeader, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(FHeader, &QHeaderView::sectionHandleDoubleClicked, this, &TDeverirGrid::FitColumnWidths);
  // A title dragged sideways moves its column, never in among the frozen ones.
  FHeader->setSectionsMovable(true);
  connect(FHeader, &QHeaderView::sectionMoved, this, [this](int, int, int to) {
    if (FHeader->UserMoving() && to < FFixedCols)
      FHeader->moveSection(to, FFixedCols);
  });
  // A title pressed without Shift is where Shift+arrows select columns from.
  connect(FHeader, &QHeaderView::sectionPressed, this, [this](int column) {
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
      FColumnAnchor = column;
  });
  // By default a title shows its caption and the type of its column.
  TitleHost.ObtainCustomHeaderFieldType = [this](int column) {
    return FModel ? FModel->headerData(column, Qt::Horizontal).toString().section(u'\n', 1) : QString();
  };
  TitleHost.FieldTypeCategory = [this](int column) {
    return FDataset ? int(FDataset->GetFieldTypeCategory(column)) : int(FieldTypeCategoryOthers);
  };
  FHeader->SetHeaderInfos(TGridHeaderInfo::FieldTypeString);
  connect(FHeader, &QHeaderView::sectionResized, this, &TDeverirGrid::UpdateHeaderCustomControls);
  connect(FHeader, &QHeaderView::sectionMoved, this, &TDeverirGrid::UpdateHeaderCustomControls);
  connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &TDeverirGrid::UpdateHeaderCustomControls);
}

void TDeverirGrid::SetupTitlePopup(QHeaderView* header, bool frozen)
{
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  header->viewport()->installEventFilter(this);
  connect(header, &QWidget::customContextMenuRequested, this, [this, header, frozen](const QPoint& pos) {
    const int column = header->logicalIndexAt(pos);
    FPopupFreezedCol = frozen && column >= 0 && IsFrozenColumn(column) ? column : -1;
    if (column >= 0)
      TitleMenuPress(column, FMenuModifiers);
    if (FHeaderPopupMenu && column >= 0)
      FHeaderPopupMenu->popup(header->viewport()->mapToGlobal(pos));
  });
}

void TDeverirGrid::TitleMenuPress(int column, Qt::KeyboardModifiers modifiers)
{
  QItemSelectionModel* selection = selectionModel();
  const int rows = FModel ? FModel->rowCount() : 0;
  if (!selection || rows == 0)
    return;
  // The columns selected stay, a cell range or rows go. With Ctrl the title's column joins them or
  // leaves; without, a column not selected becomes the only one; with Shift the columns from the
  // anchor's to it join too.
  QList<int> columns;
  for (const QModelIndex& index : selection->selectedColumns())
    columns.append(index.column());
  if (modifiers.testFlag(Qt::ControlModifier)) {
    if (!columns.removeOne(column))
      columns.append(column);
  } else if (!columns.contains(column)) {
    columns = {column};
  }
  const QHeaderView* header = horizontalHeader();
  if (modifiers.testFlag(Qt::ShiftModifier) && FColumnAnchor >= 0 && FColumnAnchor < FModel->columnCount()) {
    const auto [first, last] = std::minmax(header->visualIndex(FColumnAnchor), header->visualIndex(column));
    for (int position = first; position <= last; ++position)
      if (const int shown = header->logicalIndex(position); !isColumnHidden(shown) && !columns.contains(shown))
        columns.append(shown);
  } else {
    FColumnAnchor = column;
  }
  QItemSelection chosen;
  for (const int shown : columns)
    chosen.select(FModel->index(0, shown), FModel->index(rows - 1, shown));
  // The commands of the title's menu act on its column: it becomes current, or the first column
  // right of the frozen ones for a frozen title.
  const int target = IsFrozenColumn(column) && FirstScrollableColumn() >= 0 ? FirstScrollableColumn() : column;
  selection->setCurrentIndex(FModel->index(std::max(0, currentIndex().row()), target), QItemSelectionModel::NoUpdate);
  selection->select(chosen, QItemSelectionModel::ClearAndSelect);
}

void TDeverirGrid::IndicatorMenuPress(int row, Qt::KeyboardModifiers modifiers)
{
  QItemSelectionModel* selection = selectionModel();
  if (!selection || !FModel || row < 0 || row >= FModel->rowCount())
    return;
  // The commands of the row's menu act on its record: it becomes current and selected, with the
  // rows selected already when it is one of them; Ctrl adds it to them or takes it out.
  const QModelIndex record = FModel->index(row, std::max(0, currentIndex().column()));
  const QItemSelection whole(FModel->index(row, 0), FModel->index(row, FModel->columnCount() - 1));
  if (modifiers.testFlag(Qt::ControlModifier))
    selection->select(whole, (selection->isRowSelected(row) ? QItemSelectionModel::Deselect
                                                           : QItemSelectionModel::Select) |
                               QItemSelectionModel::Rows);
  else if (!selection->isRowSelected(row))
    selection->select(whole, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selection->setCurrentIndex(record, QItemSelectionModel::NoUpdate);
}

void TDeverirGrid::SetupPopupMenus()
{
  // A right click on a title selects its column and pops the header menu up, naming the frozen
  // column it was on (see SetupFrozenView); on a row's indicator it selects the row and pops the
  // indicator menu up.
  SetupTitlePopup(FHeader, false);
  verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(verticalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const int row = verticalHeader()->logicalIndexAt(pos);
    if (row >= 0)
      IndicatorMenuPress(row, FMenuModifiers);
    if (FIndicatorPopupMenu && row >= 0)
      FIndicatorPopupMenu->popup(verticalHeader()->viewport()->mapToGlobal(pos));
  });
}

void TDeverirGrid::UpdateHeaderCustomControls()
{
  if (!FModel || !TitleHost.ObtainCustomHeaderControl)
    return;
  const QRect band = FHeader->CustomControlBand();
  auto* frozenHeader = FFrozen ? qobject_cast<TDeverirGridHeader*>(FFrozen->horizontalHeader()) : nullptr;
  const int frozenWidth = FFixedCols > 0 && frozenHeader && FFrozen->isVisible() ? FFrozen->width() : 0;
  for (int column = 0; column < FModel->columnCount(); ++column) {
    QWidget* control = TitleHost.ObtainCustomHeaderControl(column);
    if (!control)
      continue;
    const bool frozen = IsFrozenColumn(column) && frozenHeader && FFrozen->isVisible();
    const QHeaderView* header = frozen ? static_cast<QHeaderView*>(frozenHeader) : FHeader;
    const int left = header->sectionViewportPosition(column);
    const int size = header->sectionSize(column);
    const bool onScreen = frozen || (left + size > frozenWidth && left < viewport()->width());
    const bool show = !band.isEmpty() && !isColumnHidden(column) && onScreen;
    if (control->parentWidget() != header->viewport())
      control->setParent(header->viewport());
    if (show)
      control->setGeometry(left, band.top(), size, band.height());
    control->setVisible(show);
  }
}

QSize TDeverirGrid::minimumSizeHint() const
{
  QSize size = QTableView::minimumSizeHint();
  if (!FHeader->HeaderInfos().testFlag(TGridHeaderInfo::CustomControl))
    return size;
  const int rows = 2 * verticalHeader()->defaultSectionSize();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  size.setHeight(std::max(size.height(), horizontalHeader()->sizeHint().height() + rows + scrollBar + 2 * frameWidth()));
  // A column as wide as its hosted control beside the row numbers and the scroll bar, so that
  // the column widths, held to the scrolling area, can give the control its width.
  if (TitleHost.ObtainCustomHeaderControlMinWidth && FModel && FModel->columnCount() > 0) {
    const int control = TitleHost.ObtainCustomHeaderControlMinWidth(FHeader->logicalIndex(0));
    const int numbers = verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0;
    size.setWidth(std::max(size.width(), control + numbers + FrozenWidth() + scrollBar + 2 * frameWidth()));
  }
  return size;
}

void TDeverirGrid::ChangeTitleRows(const std::function<void(TDeverirGridHeader&)>& change)
{
  // The frozen columns' titles show what the grid's do.
  change(*FHeader);
  if (auto* frozen = FFrozen ? qobject_cast<TDeverirGridHeader*>(FFrozen->horizontalHeader()) : nullptr)
    change(*frozen);
  updateGeometry();
  updateGeometries();
  LayoutFrozenView();
  UpdateHeaderCustomControls();
}

void TDeverirGrid::SetHeaderInfos(TGridHeaderInfos infos)
{
  FHeaderInfosSet = true;
  ChangeTitleRows([infos](TDeverirGridHeader& header) { header.SetHeaderInfos(infos); });
}

void TDeverirGrid::SetHeaderCustomControlHeight(int height)
{
  ChangeTitleRows([height](TDeverirGridHeader& header) { header.SetHeaderCustomControlHeight(height); });
}

void TDeverirGrid::SetHeaderBoldTitle(bool bold)
{
  ChangeTitleRows([bold](TDeverirGridHeader& header) { header.SetHeaderBoldTitle(bold); });
}

void TDeverirGrid::SetSortingPopup(bool on)
{
  ChangeTitleRows([on](TDeverirGridHeader& header) { header.SetSortingPopup(on); });
}

void TDeverirGrid::FitColumnWidths(int column)
{
  QList<int> columns{column};
  const QItemSelectionModel* selection = selectionModel();
  if (selection && FModel && selection->isColumnSelected(column) &&
      selection->selectedRows().size() != FModel->rowCount()) {
    columns.clear();
    for (const QModelIndex& selected : selection->selectedColumns())
      if (!isColumnHidden(selected.column()))
        columns.append(selected.column());
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  for (const int each : columns)
    if (const int width = CalcColWidth(each); width >= 1)
      setColumnWidth(each, width);
}

int TDeverirGrid::TextWidth(const QString& text) const
{
  // Enough for the distinct values of many screens of columns; past it the measures start anew.
  constexpr qsizetype MeasuredWidthsBound = 8192;
  if (FMeasuredFont != font() || FMeasuredWidths.size() >= MeasuredWidthsBound) {
    FMeasuredWidths.clear();
    FMeasuredFont = font();
  }
  auto found = FMeasuredWidths.constFind(text);
  if (found == FMeasuredWidths.cend())
    found = FMeasuredWidths.insert(text, fontMetrics().horizontalAdvance(text));
  return *found;
}

int TDeverirGrid::CalcColWidth(int column) const
{
  if (!FDataset || !FModel || column < 0 || column >= FModel->columnCount())
    return 0;
  const TFieldInfo& info = FDataset->FieldInfos().at(column);
  const TKestrField* field = FDataset->Field(column);
  // The first screen of rows, whichever rows are shown.
  const int screenRows = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
  const int64_t rows = std::min<int64_t>(screenRows, FDataset->RecordCount());
  int data = 0;
  for (int64_t row = 0; row < rows; ++row) {
    if (!FDataset->CellExists(column, row))
      continue;
    const bool isNull = FDataset->CellIsNull(column, row);
    int width = 0;
    if (FDataset->ConnType() == ccSQLITE) {
      // SQLite's texts may be long: only small binary values are measured.
      if (!isNull && info.Kind == TFieldKind::Blob && FDataset->GetRecordInfoDataSize(column, row) < 500)
        width = TextWidth(FDataset->StringData(column, row));
    } else if (isNull || info.Kind == TFieldKind::Boolean) {
      width = 0;
    } else if (info.Kind == TFieldKind::Blob) {
      width = TextWidth(field ? field->DisplayText(row) : FDataset->DisplayText(column, row));
    } else if (info.Kind == TFieldKind::Memo) {
      width = ScaleValue(this, 200);
    } else {
      // What the cell shows, as the display formats write it (a document's date as a date, not
      // as its stored text).
      width = TextWidth(FModel->data(FModel->index(int(row), column), Qt::DisplayRole).toString());
    }
    data = std::max(data, width);
  }
  data += ScaleValue(this, 30);
  if (info.Kind != TFieldKind::Boolean)
    data = std::max(data, TextWidth(u"(Default)"_s) + ScaleValue(this, 20));

  const QFontMetrics titleMetrics = FHeader->fontMetrics();
  const QString caption = FModel->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0);
  // A bold caption is reckoned a fifth wider than the plain one.
  const int captionWidth = titleMetrics.horizontalAdvance(caption);
  const int title = (FHeader->HeaderBoldTitle() ? int(std::ceil(captionWidth * 1.2)) : captionWidth) +
                    FHeader->TitleLeadingWidth() + FHeader->TitleTrailingWidth(column, false);
  int type = 0;
  if (FHeader->HeaderInfos().testFlag(TGridHeaderInfo::FieldTypeString) && TitleHost.ObtainCustomHeaderFieldType) {
    type = titleMetrics.horizontalAdvance(TitleHost.ObtainCustomHeaderFieldType(column));
    if (FHeader->HeaderInfos().testFlag(TGridHeaderInfo::FieldTypeIcon))
      type += ScaleValue(this, 16) + ScaleValue(this, 3);
  }
  int header = std::max(title, type) + 2 * FHeader->TitleTextMargin() + ScaleValue(this, 10);
  if (FHeader->HeaderInfos().testFlag(TGridHeaderInfo::CustomControl) && TitleHost.ObtainCustomHeaderControlMinWidth)
    header = std::max(header, TitleHost.ObtainCustomHeaderControlMinWidth(column));

  // No wider than the scrolling area beside the frozen columns, less a vertical scroll bar; a grid
  // not shown yet has no width of its own to hold the column to.
  if (!isVisible())
    return std::max(data, header);
  const int frozen = FrozenWidth();
  const int area = width() - 2 * frameWidth() - verticalHeader()->width() - frozen -
                   style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return std::min(std::max(data, header), std::max(1, area));
}

bool TDeverirGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
  if (FDataset && index.isValid() && index.column() < FDataset->FieldCount()) {
    const TFieldKind kind = FDataset->FieldInfos().at(index.column()).Kind;
    if (kind == TFieldKind::Blob || kind == TFieldKind::Boolean)
      return false;
  }
  // A cell that takes no typing but carries a button (a document or an array) still opens its
  // editor when the user asks for it, read-only, so that the button can be reached.
  constexpr EditTriggers asked = DoubleClicked | SelectedClicked | EditKeyPressed;
  if (FModel && index.isValid() && (trigger & asked) && ColumnEditButton(index.column()) &&
      !FModel->flags(index).testFlag(Qt::ItemIsEditable)) {
    FModel->SetButtonOnlyCell(index);
    const bool opened = QTableView::edit(index, trigger, event);
    FModel->SetButtonOnlyCell(QModelIndex());
    return opened;
  }
  return QTableView::edit(index, trigger, event);
}

QStringList TDeverirGrid::ColumnPickList(int column) const
{
  const auto list = FPickLists.find(column);
  return list != FPickLists.end() ? list->second : QStringList();
}

void TDeverirGrid::SetColumnPickList(int column, const QStringList& items)
{
  if (items.isEmpty())
    FPickLists.erase(column);
  else
    FPickLists[column] = items;
}
