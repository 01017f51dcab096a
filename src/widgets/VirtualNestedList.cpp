/*
 * Shows a tree of data nodes as a vertical stack of rows of differing height, with widgets only
 * for the rows near the viewport. RebuildRowInfos gathers one row info per line, stacks their
 * rectangles and sets the scroll ranges; UpdateDisplayRows then binds recycled widgets to the
 * infos inside the visible band. Row infos are cached by node and row type, so they survive a
 * rebuild, and the selection is carried across it by pointer while the row indexes change. When
 * nodes go, their row infos must be dropped first, then the nodes, and then the lines are rebuilt
 * and the widgets placed again.
 */
#include "widgets/VirtualNestedList.h"

#include "theme/ThemePalette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- Nodes ----

TNestedListDataNode* TVirtualNestedListDataNode::PreviousSiblingNode() const
{
  // The root has no parent and so no sibling. A first child asks for index -1, so
  // GetChildNodeAtIndex has to cope with indexes outside its range.
  return ParentNode() ? ParentNode()->GetChildNodeAtIndex(NodeIndex() - 1) : nullptr;
}

TNestedListDataNode* TVirtualNestedListDataNode::NextSiblingNode() const
{
  return ParentNode() ? ParentNode()->GetChildNodeAtIndex(NodeIndex() + 1) : nullptr;
}

// ---- Rows ----

TVirtualNestedListRow::TVirtualNestedListRow(TVirtualNestedList* nestedList) : TPanel(nullptr), FNestedList(nestedList)
{
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
}

void TVirtualNestedListRow::paintEvent(QPaintEvent* event)
{
  // The selection colour goes over the panel's own background, and child widgets are painted after
  // their parent, so they stay visible on top of it.
  TPanel::paintEvent(event);
  if (!RowInfo || !RowInfo->Selected)
    return;
  const bool active = FNestedList && FNestedList->Active();
  const TDeverirTheme theme = !FNestedList || FNestedList->DarkTheme() ? themeDark : themeWindows;
  QPainter painter(this);
  painter.fillRect(
    rect(), ThemeQColor(active ? TThemeColor::NestedListSelection : TThemeColor::NestedListSelectionInactive, theme));
}

void TVirtualNestedListRow::mousePressEvent(QMouseEvent* event)
{
  // The press may scroll the list and bind this widget to another row info, so RowInfo is handed
  // over by value and not read again afterwards.
  if (FNestedList && RowInfo)
    FNestedList->HandleRowMouseDown(RowInfo, event->button(), event->modifiers());
  // Accepting the event keeps Qt from passing it on to the viewport and the list behind the row.
  event->accept();
}

// The press of a double click selects nothing.
void TVirtualNestedListRow::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// ---- The list ----

namespace {

// Both distances are unscaled and go through ScaleValue: the space above the first and below the
// last line, and how far beyond the viewport rows still get a widget.
constexpr int LinePadding = 10;
constexpr int BandMargin = 100;

} // namespace

TVirtualNestedList::TVirtualNestedList(QWidget* parent) : TScrollBox(parent)
{
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setWidgetResizable(false);
  verticalScrollBar()->setTracking(true);
  FBackgroundColor = palette().color(QPalette::Base);
  FFontColor = palette().color(QPalette::Text);
  viewport()->setAutoFillBackground(true);
}

TVirtualNestedList::~TVirtualNestedList()
{
  // Rows point at row infos: they go first.
  qDeleteAll(FDisplayRows);
  qDeleteAll(FCachedRows);
  // These are plain pointers. The row infos belong to FDataNodeToRowInfosMap and
  // FMarkDeletedRowInfos and are freed with those members.
  FRowInfos.clear();
}

// Takes over the new tree and hands the old one back to the caller. Row infos point into the old
// tree, so they are freed before the swap. No lines are built here: ReloadRows has to follow for
// the new tree to show.
std::unique_ptr<TNestedListDataNode> TVirtualNestedList::SetRootNode(std::unique_ptr<TNestedListDataNode> rootNode)
{
  RecycleDisplayRows();
  ClearRowInfos();
  FSelectedRowIndexes.clear();
  FAnchorRowIndex = FMouseDownRowIndex = -1;
  FSelectedDataNode = nullptr;
  std::swap(FRootNode, rootNode);
  return rootNode;
}

int TVirtualNestedList::ScrollPosition() const
{
  return verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : 0;
}

std::unique_ptr<TVirtualNestedListRowInfo> TVirtualNestedList::CreateRowInfo(TNestedListDataNode*, int)
{
  return std::make_unique<TVirtualNestedListRowInfo>(this);
}

// Adds one line, reusing the row info already made for this node and row type; that reuse is what
// lets a selected row be found again after a rebuild. A pair should come once per rebuild, since a
// second call would list the same info twice.
void TVirtualNestedList::AppendLine(TNestedListDataNode* dataNode, int rowType)
{
  std::unique_ptr<TVirtualNestedListRowInfo>& slot = FDataNodeToRowInfosMap[dataNode][rowType];
  if (!slot) {
    slot = CreateRowInfo(dataNode, rowType);
    slot->DataNode = dataNode;
    slot->RowType = rowType;
  }
  FRowInfos.append(slot.get());
}

void TVirtualNestedList::RebuildRowInfos()
{
  if (!FRootNode)
    return;
  // The selection is held as indexes into the old FRowInfos, so it has to be turned into pointers
  // before that list is emptied.
  const STVirtualNestedListSelection selection = ObtainSelectedRowInfos();
  // The rows may show parked row infos: they go back to the cache before those are freed.
  RecycleDisplayRows();
  for (TVirtualNestedListRowInfo* info : std::as_const(FRowInfos)) {
    // An info that AddLines does not list again stays in the cache with index -1 and not
    // displaying. The reset runs before parked infos are freed, because FRowInfos may still hold
    // them.
    info->RowIndex = -1;
    info->Selected = false;
    info->Displaying = false;
  }
  FRowInfos.clear();
  FMarkDeletedRowInfos.clear();
  AddLines();
  int top = ScaleValue(this, LinePadding);
  for (int i = 0; i < FRowInfos.size(); ++i) {
    TVirtualNestedListRowInfo* info = FRowInfos[i];
    info->CalculateDisplayRect();
    info->DisplayRect.moveTop(top);
    // QRect's bottom is the last pixel inside, hence the + 1. With padding 10 and heights 20 and
    // 30, the rows start at 10 and 30, and a third would start at 60.
    top = info->DisplayRect.bottom() + 1;
    info->Selected = false;
    info->RowIndex = i;
    info->Displaying = true;
  }
  UpdateContentSize();
  RestoreSelectedRowInfos(selection);
}

// RebuildRowInfos takes the widgets off the rows, so they have to be placed again afterwards.
void TVirtualNestedList::ReloadRows()
{
  RebuildRowInfos();
  RefreshDisplayRows();
}

// ---- Geometry ----

void TVirtualNestedList::RecalculateAllRows()
{
  // Measures and stacks the present lines again; unlike RebuildRowInfos it leaves the row infos,
  // their indexes and the selection alone.
  int top = ScaleValue(this, LinePadding);
  for (TVirtualNestedListRowInfo* info : std::as_const(FRowInfos)) {
    info->CalculateDisplayRect();
    info->DisplayRect.moveTop(top);
    top = info->DisplayRect.bottom() + 1;
  }
  UpdateContentSize();
}

// For a row whose own size changed: it is measured again with its top kept, and the rows below are
// only shifted. If it grows from 20 to 50, they all move down by 30. A row not in the list has
// index -1 and is skipped.
void TVirtualNestedList::RecalculateRowsFrom(TVirtualNestedListRowInfo* rowInfo)
{
  if (!rowInfo || rowInfo->RowIndex < 0)
    return;
  const int top = rowInfo->DisplayRect.top();
  rowInfo->CalculateDisplayRect();
  rowInfo->DisplayRect.moveTop(top);
  for (int i = rowInfo->RowIndex + 1; i < FRowInfos.size(); ++i)
    FRowInfos[i]->DisplayRect.moveTop(FRowInfos[i - 1]->DisplayRect.bottom() + 1);
  UpdateContentSize();
}

void TVirtualNestedList::UpdateContentSize()
{
  int width = 0;
  // The padding counts twice, above and below the lines. With padding 10, rows of 20 and 30 and a
  // viewport of 50, the height is 70 and the bar runs from 0 to 20.
  int height = 2 * ScaleValue(this, LinePadding);
  for (const TVirtualNestedListRowInfo* info : std::as_const(FRowInfos)) {
    width = std::max(width, info->DisplayRect.width());
    height += info->DisplayRect.height();
  }
  FContentHeight = height;
  QScrollBar* vertical = verticalScrollBar();
  // A smaller range can clamp the bar's value, and Qt then calls scrollContentsBy, so the
  // rectangles of the lines must be final before this point.
  vertical->setRange(0, std::max(0, height - viewport()->height()));
  vertical->setPageStep(viewport()->height());
  vertical->setSingleStep(ScaleValue(this, 20));
  // Never narrower than the viewport, so that each row, and with it the selection colour, fills
  // the whole width.
  FContentWidth = std::max(width, viewport()->width());
  horizontalScrollBar()->setRange(0, std::max(0, FContentWidth - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void TVirtualNestedList::resizeEvent(QResizeEvent* event)
{
  TScrollBox::resizeEvent(event);
  // The scroll ranges depend on the viewport's size, so they are worked out anew even when no line
  // changed.
  RecalculateAllRows();
  RefreshDisplayRows();
}

// ---- Showing rows ----

void TVirtualNestedList::RecycleDisplayRows()
{
  // Widgets are hidden and kept for reuse rather than deleted. With RowInfo null, a cached widget
  // neither paints a selection nor reacts to a press.
  for (TVirtualNestedListRow* row : std::as_const(FDisplayRows)) {
    row->hide();
    row->Reset();
    row->RowInfo = nullptr;
    row->DisplayRowIndex = -1;
    FCachedRows.append(row);
  }
  FDisplayRows.clear();
}

void TVirtualNestedList::UpdateDisplayRows(bool scrollTo, int position)
{
  // Setting the bar below leads back into scrollContentsBy; a nested call made while this one runs
  // returns here at once, so the rows are not recycled halfway through.
  if (FInUpdate)
    return;
  FInUpdate = true;
  viewport()->setUpdatesEnabled(false);
  if (scrollTo && verticalScrollBar()->maximum() > 0)
    verticalScrollBar()->setValue(position);
  const int p = ScrollPosition();
  const int x = horizontalScrollBar()->value();
  const int margin = ScaleValue(this, BandMargin);
  // At position 500 with a viewport of 300 and a margin of 100, rows between 400 and 900 get a
  // widget.
  const int bandTop = std::max(0, p - margin);
  const int bandBottom = p + viewport()->height() + margin;
  RecycleDisplayRows();
  // The lines are stacked in order: the first one that reaches the band is found by halving.
  const auto first = std::lower_bound(FRowInfos.cbegin(), FRowInfos.cend(), bandTop,
                                      [](const TVirtualNestedListRowInfo* info, int top) {
                                        // A row that ends exactly at the band's top still counts:
                                        // with the band at 400, a bottom of 399 gives 400 < 400,
                                        // which is false.
                                        return info->DisplayRect.bottom() + 1 < top;
                                      });
  for (auto it = first; it != FRowInfos.cend() && (*it)->DisplayRect.top() <= bandBottom; ++it) {
    TVirtualNestedListRowInfo* info = *it;
    TVirtualNestedListRow* row = FCachedRows.isEmpty() ? CreateRow() : FCachedRows.takeFirst();
    row->setParent(viewport());
    row->SetUpFont();
    row->RowInfo = info;
    // Rectangles are in content coordinates; taking off the scroll positions gives the place in
    // the viewport.
    row->setGeometry(info->DisplayRect.left() - x, info->DisplayRect.top() - p, FContentWidth,
                     info->DisplayRect.height());
    row->UpdateRowUI();
    // The position among the shown rows, not the line's RowIndex; UpdateRowDisplay starts its walk
    // from it.
    row->DisplayRowIndex = int(FDisplayRows.size());
    row->show();
    FDisplayRows.append(row);
  }
  // Runs with painting off and FInUpdate still set, so a call to UpdateDisplayRows from inside it
  // does nothing.
  AfterDisplayRowsUpdated();
  viewport()->setUpdatesEnabled(true);
  viewport()->update();
  FInUpdate = false;
}

// Follows a change in one row's height without recycling: that row is laid out and filled again,
// the shown rows below it only move, and those above stay put. The rectangles must already be up
// to date, as RecalculateRowsFrom leaves them.
void TVirtualNestedList::UpdateRowDisplay(TVirtualNestedListRowInfo* rowInfo)
{
  const TVirtualNestedListRow* shown = ObtainDisplayRow(rowInfo);
  if (!shown)
    return;
  const int p = ScrollPosition();
  const int x = horizontalScrollBar()->value();
  viewport()->setUpdatesEnabled(false);
  for (int i = shown->DisplayRowIndex; i < FDisplayRows.size(); ++i) {
    TVirtualNestedListRow* row = FDisplayRows[i];
    const QRect& rect = row->RowInfo->DisplayRect;
    if (row->RowInfo != rowInfo) {
      row->move(row->x(), rect.top() - p);
      continue;
    }
    row->setGeometry(rect.left() - x, rect.top() - p, FContentWidth, rect.height());
    row->UpdateRowUI();
  }
  viewport()->setUpdatesEnabled(true);
}

void TVirtualNestedList::UpdateRowsBackground()
{
  for (TVirtualNestedListRow* row : std::as_const(FDisplayRows)) {
    row->UpdateRowBackground();
    row->update();
  }
}

// Searches with find, so that asking adds no empty entry to the cache. The info found may belong
// to a line not listed at present; its RowIndex is then -1.
TVirtualNestedListRowInfo* TVirtualNestedList::ObtainRowInfo(const TNestedListDataNode* dataNode, int rowType) const
{
  const auto node = FDataNodeToRowInfosMap.find(dataNode);
  if (node == FDataNodeToRowInfosMap.end())
    return nullptr;
  const auto info = node->second.find(rowType);
  return info == node->second.end() ? nullptr : info->second.get();
}

TVirtualNestedListRow* TVirtualNestedList::ObtainDisplayRow(const TVirtualNestedListRowInfo* rowInfo) const
{
  if (!rowInfo)
    return nullptr;
  const auto found = std::find_if(FDisplayRows.cbegin(), FDisplayRows.cend(),
                                  [rowInfo](const TVirtualNestedListRow* row) { return row->RowInfo == rowInfo; });
  return found == FDisplayRows.cend() ? nullptr : *found;
}

TVirtualNestedListRow* TVirtualNestedList::ObtainDisplayRowAt(const QPoint& point) const
{
  // Shown rows run from top to bottom, so the first whose bottom reaches the point is the one.
  // Only y counts: a point above the first shown row gives that row, one below the last gives
  // nullptr.
  for (TVirtualNestedListRow* row : FDisplayRows)
    if (row->geometry().bottom() >= point.y())
      return row;
  return nullptr;
}

// ---- Scrolling ----

void TVirtualNestedList::scrollContentsBy(int, int)
{
  // The rows are placed from the bars' positions, not moved by the scroll area.
  RefreshDisplayRows();
  // The bar changes made by UpdateDisplayRows pass through here too, so wheel scrolling and
  // ScrollIntoView are also announced.
  emit Scrolled(this);
}

void TVirtualNestedList::wheelEvent(QWheelEvent* event)
{
  QScrollBar* bar = verticalScrollBar();
  if (bar->maximum() <= 0) {
    // With nothing to scroll, the event is left to the parent, so that an enclosing scroll area
    // can use it.
    event->ignore();
    return;
  }
  // At a pixel ratio of 1.5 and 3 wheel lines, a step is 45 * 3 = 135. The size of the delta plays
  // no part.
  const int step = int(std::floor(devicePixelRatioF() * 30)) * QApplication::wheelScrollLines();
  const int target = std::clamp(bar->value() + (event->angleDelta().y() > 0 ? -step : step), 0, bar->maximum());
  if (target != bar->value())
    UpdateDisplayRows(true, target);
  event->accept();
}

// Scrolls by the least amount that shows the row and returns true only if the position changed. A
// row taller than the viewport is aligned at its top. At position 500 with a viewport of 300, a
// row from 790 to 829 ends past 800, so the target is 830 - 300 = 530.
bool TVirtualNestedList::ScrollIntoView(const TVirtualNestedListRowInfo* rowInfo)
{
  QScrollBar* bar = verticalScrollBar();
  if (!rowInfo || bar->maximum() <= 0)
    return false;
  const QRect& rect = rowInfo->DisplayRect;
  const int client = viewport()->height();
  int target = bar->value();
  if (rect.top() < target || rect.height() > client)
    target = rect.top();
  else if (rect.bottom() + 1 > target + client)
    target = rect.bottom() + 1 - client;
  target = std::clamp(target, 0, bar->maximum());
  if (target == bar->value())
    return false;
  UpdateDisplayRows(true, target);
  return true;
}

// ---- Selection ----

void TVirtualNestedList::FocusNestedList()
{
  if (!hasFocus() && focusPolicy() != Qt::NoFocus)
    setFocus(Qt::MouseFocusReason);
}

void TVirtualNestedList::mousePressEvent(QMouseEvent* event)
{
  FocusNestedList();
  TScrollBox::mousePressEvent(event);
}

void TVirtualNestedList::focusInEvent(QFocusEvent* event)
{
  TScrollBox::focusInEvent(event);
  // The selection colour depends on the focus, so the shown rows are repainted on gaining and
  // losing it.
  FActive = true;
  UpdateRowsBackground();
}

void TVirtualNestedList::focusOutEvent(QFocusEvent* event)
{
  TScrollBox::focusOutEvent(event);
  FActive = false;
  UpdateRowsBackground();
}

// A plain press selects one row, Ctrl toggles a row, Shift selects from the anchor to the row, and
// both together add that range to the selection. HandleKeyDown comes through here as well, so keys
// and mouse follow the same rules.
void TVirtualNestedList::HandleRowMouseDown(TVirtualNestedListRowInfo* rowInfo, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers)
{
  if (!rowInfo || rowInfo->RowIndex < 0)
    return;
  FocusNestedList();
  ScrollIntoView(rowInfo);
  const int index = rowInfo->RowIndex;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (!shift && !ctrl) {
    FMouseDownRowIndex = FAnchorRowIndex = index;
    // A right click inside the selection keeps it.
    if (button == Qt::LeftButton || !rowInfo->Selected)
      SelectRow(rowInfo);
    return;
  }
  QList<TVirtualNestedListRowInfo*> chosen;
  // SelectRows stores one index per entry without checking, so duplicates have to be kept out
  // here.
  const auto add = [&chosen](TVirtualNestedListRowInfo* info) {
    if (!chosen.contains(info))
      chosen.append(info);
  };
  if (ctrl)
    for (const int selected : std::as_const(FSelectedRowIndexes))
      add(FRowInfos[selected]);
  if (shift && FAnchorRowIndex >= 0 && FAnchorRowIndex < FRowInfos.size()) {
    const int step = index >= FAnchorRowIndex ? 1 : -1;
    // Stops one step past the row, so both ends are included in either direction: from anchor 5 to
    // row 2 it visits 5, 4, 3 and 2.
    for (int i = FAnchorRowIndex; i != index + step; i += step)
      add(FRowInfos[i]);
  } else if (shift) {
    add(rowInfo);
  }
  if (ctrl && !shift) {
    if (chosen.contains(rowInfo))
      chosen.removeOne(rowInfo);
    else
      chosen.append(rowInfo);
  }
  // Shift alone leaves the anchor where it is, so that further Shift presses stretch or shrink the
  // range from the same row.
  if (FAnchorRowIndex < 0 || ctrl)
    FAnchorRowIndex = index;
  FMouseDownRowIndex = index;
  SelectRows(chosen);
}

void TVirtualNestedList::SelectRow(TVirtualNestedListRowInfo* rowInfo) { SelectRows({rowInfo}); }

// Replaces the selection. The infos must be listed at present and the old indexes must still fit
// FRowInfos, which is why a rebuild empties them first. Indexes are kept in the order given, not
// sorted, and FSelectedDataNode is set only for a single data row.
void TVirtualNestedList::SelectRows(const QList<TVirtualNestedListRowInfo*>& rowInfos)
{
  for (const int index : std::as_const(FSelectedRowIndexes))
    FRowInfos[index]->Selected = false;
  FSelectedRowIndexes.clear();
  for (TVirtualNestedListRowInfo* info : rowInfos) {
    info->Selected = true;
    FSelectedRowIndexes.append(info->RowIndex);
  }
  FSelectedDataNode = rowInfos.size() == 1 && rowInfos.first()->IsDataRow() ? rowInfos.first()->DataNode : nullptr;
  UpdateRowsBackground();
  emit SelectionChange();
}

// Moves from the row last pressed. Up and Down do nothing without such a row, while Home and End
// work even then. The four keys count as handled even when the row cannot move.
bool TVirtualNestedList::HandleKeyDown(QKeyEvent* event)
{
  const int count = int(FRowInfos.size());
  int target = -1;
  switch (event->key()) {
  case Qt::Key_Up:
    target = FMouseDownRowIndex > 0 ? FMouseDownRowIndex - 1 : -1;
    break;
  case Qt::Key_Down:
    target = FMouseDownRowIndex >= 0 && FMouseDownRowIndex < count - 1 ? FMouseDownRowIndex + 1 : -1;
    break;
  case Qt::Key_Home:
    target = count > 0 && FMouseDownRowIndex != 0 ? 0 : -1;
    break;
  case Qt::Key_End:
    target = count > 0 && FMouseDownRowIndex != count - 1 ? count - 1 : -1;
    break;
  default:
    return false;
  }
  // Ctrl is taken out because it would toggle the target row instead of moving to it; Shift stays
  // and extends the selection.
  if (target >= 0)
    HandleRowMouseDown(FRowInfos[target], Qt::LeftButton, event->modifiers() & ~Qt::ControlModifier);
  return true;
}

// Takes the selection away rather than just reading it: flags and indexes are cleared, and
// RestoreSelectedRowInfos puts them back. Infos marked deleted are left out, as the rebuild frees
// them, but the pressed row's index is kept as a number for the fallback.
STVirtualNestedListSelection TVirtualNestedList::ObtainSelectedRowInfos()
{
  STVirtualNestedListSelection selection;
  for (const int index : std::as_const(FSelectedRowIndexes))
    if (!FRowInfos[index]->MarkDeleted)
      selection.SelectedRowInfos.append(FRowInfos[index]);
  const auto alive = [this](int index) {
    return index >= 0 && index < FRowInfos.size() && !FRowInfos[index]->MarkDeleted ? FRowInfos[index] : nullptr;
  };
  selection.MouseDownRowIndex = FMouseDownRowIndex;
  selection.MouseDownRowInfo = alive(FMouseDownRowIndex);
  selection.AnchorRowInfo = alive(FAnchorRowIndex);
  for (const int index : std::as_const(FSelectedRowIndexes))
    FRowInfos[index]->Selected = false;
  FSelectedRowIndexes.clear();
  FAnchorRowIndex = FMouseDownRowIndex = -1;
  return selection;
}

void TVirtualNestedList::RestoreSelectedRowInfos(const STVirtualNestedListSelection& selection)
{
  // A row info of the snapshot may have been freed since: only those listed now count.
  const auto listed = [this](const TVirtualNestedListRowInfo* info) {
    return info && info->Displaying && info->RowIndex >= 0 && info->RowIndex < FRowInfos.size() &&
           FRowInfos[info->RowIndex] == info;
  };
  for (TVirtualNestedListRowInfo* info : selection.SelectedRowInfos)
    if (listed(info) && !info->Selected) {
      info->Selected = true;
      FSelectedRowIndexes.append(info->RowIndex);
    }
  if (listed(selection.MouseDownRowInfo))
    FMouseDownRowIndex = selection.MouseDownRowInfo->RowIndex;
  if (listed(selection.AnchorRowInfo))
    FAnchorRowIndex = selection.AnchorRowInfo->RowIndex;
  // When no selected row or no pressed row survived, the row now at the old position takes over,
  // or the last one. If row 4 of five was pressed and deleted, min(4, 3) picks row 3. With no
  // pressed row before, nothing is chosen.
  if ((FSelectedRowIndexes.isEmpty() || FMouseDownRowIndex < 0) && selection.MouseDownRowIndex >= 0 &&
      !FRowInfos.isEmpty()) {
    const int fallback = std::min(selection.MouseDownRowIndex, int(FRowInfos.size()) - 1);
    FRowInfos[fallback]->Selected = true;
    if (!FSelectedRowIndexes.contains(fallback))
      FSelectedRowIndexes.append(fallback);
    FMouseDownRowIndex = FAnchorRowIndex = fallback;
  }
  const TVirtualNestedListRowInfo* only =
    FSelectedRowIndexes.size() == 1 ? FRowInfos[FSelectedRowIndexes.first()] : nullptr;
  FSelectedDataNode = only && only->IsDataRow() ? only->DataNode : nullptr;
}

// ---- Removing ----

void TVirtualNestedList::RemoveRowInfosOfNode(const TNestedListDataNode* dataNode, bool freeAll)
{
  const auto node = FDataNodeToRowInfosMap.find(dataNode);
  if (node == FDataNodeToRowInfosMap.end())
    return;
  for (auto& [rowType, info] : node->second) {
    if (freeAll || !info->Displaying)
      continue;
    // The node may be gone before the rebuild, so the parked info lets go of it.
    info->DataNode = nullptr;
    info->MarkDeleted = true;
    FMarkDeletedRowInfos.push_back(std::move(info));
  }
  FDataNodeToRowInfosMap.erase(node);
}

void TVirtualNestedList::RemoveRowInfosOfDescendants(TNestedListDataNode* dataNode)
{
  if (!dataNode)
    return;
  QList<TNestedListDataNode*> nodes;
  dataNode->ObtainAllChildNodes(nodes);
  for (const TNestedListDataNode* node : std::as_const(nodes))
    RemoveRowInfosOfNode(node, false);
}

// Has to run while the node is still in the tree, since the descendants are found through it.
void TVirtualNestedList::RemoveRowInfosOfSubtree(TNestedListDataNode* dataNode)
{
  if (!dataNode)
    return;
  RemoveRowInfosOfNode(dataNode, false);
  RemoveRowInfosOfDescendants(dataNode);
}

void TVirtualNestedList::ClearRowInfos()
{
  // Shown rows must not keep a row info about to be freed.
  RecycleDisplayRows();
  FDataNodeToRowInfosMap.clear();
  FMarkDeletedRowInfos.clear();
  FRowInfos.clear();
}

// Works from the end of the list, so a node inside another listed one must stand after it. Each
// node needs a parent. The lines are rebuilt once, after all the removals.
void TVirtualNestedList::DeleteNodes(const QList<TNestedListDataNode*>& nodes)
{
  for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
    TNestedListDataNode* node = *it;
    TNestedListDataNode* parent = node->ParentNode();
    RemoveRowInfosOfSubtree(node);
    parent->RemoveChildNode(node);
    AfterChildNodeRemoved(parent);
  }
  RebuildRowInfos();
  RefreshDisplayRows();
  NestedListChanged = true;
}

bool TVirtualNestedList::DeleteRowInfo(TVirtualNestedListRowInfo* rowInfo)
{
  // A parked info has no node and the root has no parent; neither can be deleted.
  if (!rowInfo || !rowInfo->DataNode || !rowInfo->DataNode->ParentNode())
    return false;
  DeleteNodes({rowInfo->DataNode});
  return true;
}

bool TVirtualNestedList::DeleteSelectedRows()
{
  // Shallow nodes first, so that deleting from the end takes a node inside another one first.
  QList<TNestedListDataNode*> nodes;
  for (const int index : std::as_const(FSelectedRowIndexes)) {
    const TVirtualNestedListRowInfo* info = FRowInfos[index];
    TNestedListDataNode* node = info->DataNode;
    // Several selected rows may belong to one node, which is taken once.
    if (!info->CanDeleteRow() || !node || !node->ParentNode() || nodes.contains(node))
      continue;
    // Inserting before the first deeper node keeps the levels ascending: a node of level 2 goes
    // between those of 1 and 3, and DeleteNodes then removes 3, 2 and 1.
    const auto deeper = std::find_if(nodes.begin(), nodes.end(), [node](const TNestedListDataNode* gathered) {
      return gathered->CurrentLevel() > node->CurrentLevel();
    });
    nodes.insert(deeper, node);
  }
  if (nodes.isEmpty())
    return false;
  DeleteNodes(nodes);
  return true;
}

// ---- Theme ----

void TVirtualNestedList::ApplyTheme()
{
  // Both ways, so that a list re-themed after a switch follows it.
  FDarkTheme = AppTheme() == themeDark;
  FBackgroundColor = ThemeQColor(TThemeColor::Window);
  FFontColor = ThemeQColor(TThemeColor::Text);
  QPalette colors = viewport()->palette();
  // Both roles get the same colour, so the fill does not depend on which one the viewport uses.
  colors.setColor(QPalette::Window, FBackgroundColor);
  colors.setColor(QPalette::Base, FBackgroundColor);
  viewport()->setPalette(colors);
}
