/*
 * Shows a tree of data nodes as a stack of row widgets in a scroll area, with multiple selection,
 * moving, deleting and undo. The nodes own their children, and DrawFromDataNode turns the tree
 * into rows, either completely or from one top-level node on. Selection is kept as row indexes,
 * which a rebuild can make stale, so editing code clears it, redraws, and then selects rows again.
 * An edit finishes with NotifyNestedListChanged, which records the undo step and tells listeners.
 * InitRootNode or ReplaceRootNode must have created a root before anything is drawn.
 */
#include "widgets/NestedList.h"

#include "core/ColorRoutines.h"
#include "core/DeverirTheme.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

// ---- Data nodes ----

int TNestedListDataNode::CurrentLevel() const { return FParentNode ? FParentNode->CurrentLevel() + 1 : 0; }

// Climbs to the node without a parent; a node outside any tree is its own root.
TNestedListDataNode* TNestedListDataNode::RootNode()
{
  TNestedListDataNode* node = this;
  while (node->FParentNode)
    node = node->FParentNode;
  return node;
}

TNestedListDataNode* TNestedListDataNode::AddChildNode(std::unique_ptr<TNestedListDataNode> childNode)
{
  return InsertChildNodeAtIndex(std::move(childNode), ChildNodesCount());
}

// Takes ownership, and returns the plain pointer so that the caller can go on using the node. The
// other ways of adding a child here end in this method, so parent pointers and indexes are set in
// one place.
TNestedListDataNode* TNestedListDataNode::InsertChildNodeAtIndex(std::unique_ptr<TNestedListDataNode> childNode,
                                                                 int index)
{
  TNestedListDataNode* child = childNode.get();
  // An index out of range is pulled to the nearest end: -1 inserts first, and a too large one
  // appends.
  index = std::clamp(index, 0, ChildNodesCount());
  child->FParentNode = this;
  FChildNodes.insert(FChildNodes.begin() + index, std::move(childNode));
  // Siblings before the index keep their places, so numbering starts at the new child.
  Renumber(index);
  return child;
}

// Hands the node with its whole subtree to the caller, who destroys it by dropping the result. A
// node that is not a direct child gives nullptr. The taken node keeps its old parent pointer and
// index until it is inserted again.
std::unique_ptr<TNestedListDataNode> TNestedListDataNode::RemoveChildNode(TNestedListDataNode* childNode)
{
  const auto found =
    std::find_if(FChildNodes.begin(), FChildNodes.end(),
                 [&](const std::unique_ptr<TNestedListDataNode>& child) { return child.get() == childNode; });
  if (found == FChildNodes.end())
    return nullptr;
  // The index is worked out before the erase, which invalidates the iterator.
  const int index = int(found - FChildNodes.begin());
  std::unique_ptr<TNestedListDataNode> taken = std::move(*found);
  FChildNodes.erase(found);
  Renumber(index);
  return taken;
}

// Destroys the whole subtrees. Rows that show these nodes hold dangling DataNode pointers until
// the list is redrawn.
void TNestedListDataNode::RemoveAllChildNodes() { FChildNodes.clear(); }

// Appends depth first, a node before its children, which is the order of the tree from top to
// bottom. The node it is called on is not included.
void TNestedListDataNode::ObtainAllChildNodes(QList<TNestedListDataNode*>& nodeList) const
{
  for (const std::unique_ptr<TNestedListDataNode>& child : FChildNodes) {
    nodeList.append(child.get());
    child->ObtainAllChildNodes(nodeList);
  }
}

// An index out of range gives nullptr; the moving code relies on this to notice the first and the
// last sibling.
TNestedListDataNode* TNestedListDataNode::GetChildNodeAtIndex(int index) const
{
  return index >= 0 && index < ChildNodesCount() ? FChildNodes[size_t(index)].get() : nullptr;
}

// Finds the top-level node of this branch, which is the node itself when it sits directly under
// the root. The root has none and gives nullptr.
TNestedListDataNode* TNestedListDataNode::ObtainParentNodeUnderRoot()
{
  if (!FParentNode)
    return nullptr;
  TNestedListDataNode* node = this;
  while (node->FParentNode->FParentNode)
    node = node->FParentNode;
  return node;
}

// Looks at ancestors only, so a node is not under itself.
bool TNestedListDataNode::IsUnderNode(const TNestedListDataNode* node) const
{
  for (const TNestedListDataNode* parent = FParentNode; parent; parent = parent->FParentNode)
    if (parent == node)
      return true;
  return false;
}

// Puts the children in front of this node, in their order. With the node at index 2 and children A
// and B, A lands at 2, B at 3 and the node itself ends up at 4. The root has no parent to give
// them to and keeps its children.
void TNestedListDataNode::ShiftChildNodesToParent()
{
  if (!FParentNode)
    return;
  std::vector<std::unique_ptr<TNestedListDataNode>> children = std::move(FChildNodes);
  FChildNodes.clear();
  int index = FNodeIndex;
  for (std::unique_ptr<TNestedListDataNode>& child : children)
    FParentNode->InsertChildNodeAtIndex(std::move(child), index++);
}

void TNestedListDataNode::Renumber(int from)
{
  for (size_t i = size_t(std::max(from, 0)); i < FChildNodes.size(); ++i)
    FChildNodes[i]->FNodeIndex = int(i);
}

void STNestedListSelection::AddRowInfo(const STNestedListUIRowInfo& info)
{
  if (!ContainsRowInfo(info))
    SelectedRowInfos.append(info);
}

// Compares the node alone and not the row type, so all entries of a node with several rows go at
// once.
void RemoveRowInfosOfDataNode(QList<STNestedListUIRowInfo>& rowInfos, const TNestedListDataNode* dataNode)
{
  rowInfos.removeIf([dataNode](const STNestedListUIRowInfo& info) { return info.DataNode == dataNode; });
}

// ---- Rows ----

namespace {

// The selection over a row, in the list's theme (the dark one for a row without list).
QColor NestedListSelectionColor(const TNestedListRow& row)
{
  const TNestedList* list = row.NestedList();
  const bool active = list && list->Active();
  const TDeverirTheme theme = !list || list->DarkTheme() ? themeDark : themeWindows;
  return ThemeQColor(active ? TThemeColor::NestedListSelection : TThemeColor::NestedListSelectionInactive, theme);
}

} // namespace

// A row starts without a parent; DrawFromDataNode places it in the content panel.
TNestedListRow::TNestedListRow(TNestedList* nestedList) : TPanel(nullptr), FNestedList(nestedList)
{
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
}

// The selection colour goes over the row's own background but under its child widgets, which Qt
// paints after their parent.
void TNestedListRow::paintEvent(QPaintEvent* event)
{
  TPanel::paintEvent(event);
  if (!Selected)
    return;
  QPainter painter(this);
  painter.fillRect(rect(), NestedListSelectionColor(*this));
}

// Accepting the event keeps it from travelling on to the list's own mousePressEvent. The row has
// to outlive the call even if a selection handler rebuilds the list, which is why DrawFromDataNode
// delays deletion.
void TNestedListRow::mousePressEvent(QMouseEvent* event)
{
  if (FNestedList)
    FNestedList->HandleRowMouseDown(this, event->button(), event->modifiers());
  event->accept();
}

// The press of a double click selects nothing.
void TNestedListRow::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

TNestedListWarningStatusRow::TNestedListWarningStatusRow(TNestedList* nestedList)
    : TNestedListRow(nestedList), FWarningImage(new TLabel(this))
{
  FWarningImage->setObjectName(QStringLiteral("WarningImage"));
  // Without the image collection the label simply has no picture. It stays hidden until other code
  // shows it.
  if (ImageCollection16x16)
    FWarningImage->setPixmap(ImageCollection16x16->Icon(ImageIndex16x16::OV_Error, IsDarkTheme())
                               .pixmap(ScaleValue(this, 16), ScaleValue(this, 16)));
  FWarningImage->adjustSize();
  FWarningImage->hide();
}

// The delete image shows only while the pointer is over a row that can be deleted. It is used
// without a check, so it must exist by then.
void TNestedListWarningStatusRow::enterEvent(QEnterEvent* event)
{
  TNestedListRow::enterEvent(event);
  FHot = true;
  FDeleteImage->setVisible(CanDeleteRow());
  UpdateUIBackground();
}

void TNestedListWarningStatusRow::leaveEvent(QEvent* event)
{
  TNestedListRow::leaveEvent(event);
  FHot = false;
  FDeleteImage->hide();
  UpdateUIBackground();
}

TNestedListHighDPILabel::TNestedListHighDPILabel(QWidget* parent) : TLabel(parent)
{
  // Setting the font makes it the label's own: it no longer follows the row's font.
  setFont(font());
}

TNestedListCheckBox::TNestedListCheckBox(QWidget* parent) : TCheckBox(parent) {}

// Qt calls this when a click is about to change the box. StopToggleOnce swallows a single change
// and resets itself, so the next click works again.
void TNestedListCheckBox::nextCheckState()
{
  if (StopToggleOnce) {
    StopToggleOnce = false;
    return;
  }
  TCheckBox::nextCheckState();
}

// ---- The list ----

TNestedList::TNestedList(QWidget* parent) : TScrollBox(parent), FContentPanel(new QWidget)
{
  setFrameShape(QFrame::NoFrame);
  // The list sizes the content panel itself in LayoutContent, so the scroll area must not stretch
  // it.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  FContentPanel->setObjectName(QStringLiteral("NestedListContent"));
  FContentPanel->setAutoFillBackground(true);
  setWidget(FContentPanel);
  TakeThemeColors();
}

// Tall enough for its rows, up to the scroll area's own limit of 24 lines: the scroll area alone
// would keep the content's first size as its hint.
QSize TNestedList::sizeHint() const
{
  const QSize area = TScrollBox::sizeHint();
  const int rows = std::min(FContentHeight + frameWidth() * 2, fontMetrics().height() * 24);
  return {area.width(), std::max(area.height(), rows)};
}

// Squeezed, the list keeps about one row in view and scrolls to the others.
QSize TNestedList::minimumSizeHint() const
{
  const QSize least = TScrollBox::minimumSizeHint();
  // Two text lines stand for about one row. The smallest of the three values wins, so a short list
  // does not demand more than its own size hint.
  const int row = fontMetrics().height() * 2 + frameWidth() * 2;
  return {least.width(), std::min({least.height(), sizeHint().height(), row})};
}

TNestedList::~TNestedList()
{
  // Replaced rows have no parent, so nothing else deletes them. The displayed rows are children of
  // the content panel and go with it.
  qDeleteAll(FAutoFreeRows);
  FAutoFreeRows.clear();
  FDisplayRows.clear();
}

void TNestedList::InitRootNode() { FRootNode = CreateRootNode(); }

// The old tree is gone after the assignment while the rows still point into it, so a full redraw
// has to follow.
void TNestedList::ReplaceRootNode()
{
  FRootNode = CreateRootNode();
  ClearSelection();
}

// Forgets the indexes but leaves the Selected flags of the rows alone; a redraw or
// UpdateRowsSelectedState brings those in line.
void TNestedList::ClearSelection()
{
  FSelectedRowIndexes.clear();
  FAnchorRowIndex = -1;
  FMouseDownRowIndex = -1;
  emit SelectionChange();
}

// Adds a row at the end while the list is being rebuilt. DataNode and RowTypeValue together
// identify the row across rebuilds, which SaveSelection depends on. Position, RowIndex and parent
// follow later in DrawFromDataNode.
TNestedListRow* TNestedList::AppendRow(TNestedListRow* row, TNestedListDataNode* dataNode, int rowTypeValue)
{
  row->DataNode = dataNode;
  row->RowTypeValue = rowTypeValue;
  QPalette colors = row->palette();
  colors.setColor(QPalette::Window, FBackgroundColor);
  colors.setColor(QPalette::WindowText, FFontColor);
  row->setPalette(colors);
  row->setFont(font());
  FDisplayRows.append(row);
  return row;
}

int TNestedList::ObtainTopPadding() { return ScaleValue(this, 10); }

int TNestedList::ObtainBottomPadding() { return ScaleValue(this, 10); }

// With nullptr or the root, all rows are rebuilt. With another node, rows are replaced from its
// top-level ancestor on and those above are kept, so the change must not touch anything further
// up. The node must still be in the tree.
void TNestedList::DrawFromDataNode(TNestedListDataNode* dataNode)
{
  // These are the rows replaced by the previous rebuild, whose events are over by now.
  qDeleteAll(FAutoFreeRows);
  FAutoFreeRows.clear();
  setUpdatesEnabled(false);

  TNestedListDataNode* startNode =
    dataNode && dataNode != FRootNode.get() ? dataNode->ObtainParentNodeUnderRoot() : nullptr;
  int startRow = 0;
  if (startNode) {
    const auto found = std::find_if(FDisplayRows.begin(), FDisplayRows.end(),
                                    [&](const TNestedListRow* row) { return row->DataNode == startNode; });
    startRow = found == FDisplayRows.end() ? 0 : int(found - FDisplayRows.begin());
  }
  // Rows replaced now stay alive, hidden, until the next rebuild: the rebuild may run inside an
  // event of one of them.
  for (int i = int(FDisplayRows.size()) - 1; i >= startRow; --i) {
    // Taking rows from the end leaves the remaining indexes valid.
    TNestedListRow* row = FDisplayRows.takeAt(i);
    row->hide();
    row->setParent(nullptr);
    FAutoFreeRows.append(row);
  }
  for (int i = startNode ? startNode->NodeIndex() : 0; i < FRootNode->ChildNodesCount(); ++i)
    AddRowsForNode(FRootNode->GetChildNodeAtIndex(i));
  AddPlaceholderRows();

  int y = ObtainTopPadding();
  for (int i = 0; i < FDisplayRows.size(); ++i) {
    TNestedListRow* row = FDisplayRows[i];
    // Kept rows are marked again too. The indexes refer to the new order, so callers that reorder
    // or remove rows clear the selection first.
    row->Selected = FSelectedRowIndexes.contains(i);
    if (i >= startRow) {
      row->setParent(FContentPanel);
      row->RowIndex = i;
      // The row gets its width before UpdateUIControls, which can then lay out its controls for
      // it. The height is read again afterwards, so one set in that call counts for the rows
      // below.
      row->setGeometry(0, y, FContentPanel->width(), row->height());
      row->UpdateUIControls();
      row->move(0, y);
      row->show();
    }
    row->UpdateUIBackground();
    row->update();
    y += row->height();
  }
  FContentHeight = y + ObtainBottomPadding();
  LayoutContent();
  setUpdatesEnabled(true);
  viewport()->update();
}

// Stacks the existing rows again after a row has changed its height, without rebuilding any.
void TNestedList::UpdateContentHeight()
{
  int y = ObtainTopPadding();
  for (TNestedListRow* row : FDisplayRows) {
    row->move(0, y);
    y += row->height();
  }
  FContentHeight = y + ObtainBottomPadding();
  LayoutContent();
}

// Decides whether the scroll bar shows and gives the content panel its size. It runs after a
// rebuild, after a change of row heights and on each resize of the list.
void TNestedList::LayoutContent()
{
  const bool scrolls = viewport()->height() < FContentHeight || height() < FContentHeight;
  setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The width comes from the list and the bar's size hint: a list 300 wide without a frame and
  // with a bar of 17 leaves 283 for the rows.
  const int width = this->width() - frameWidth() * 2 - (scrolls ? verticalScrollBar()->sizeHint().width() : 0);
  // The list's size hint follows its rows' height, so a layout can give it room for them.
  if (FContentPanel->height() != FContentHeight)
    updateGeometry();
  // The panel is resized first because UpdateRowWidths reads its width.
  if (FContentPanel->width() != width) {
    FContentPanel->resize(width, FContentHeight);
    UpdateRowWidths();
  }
  // Also covers a change of height alone, for which the block above is skipped.
  FContentPanel->resize(width, FContentHeight);
}

void TNestedList::UpdateRowWidths()
{
  for (TNestedListRow* row : FDisplayRows)
    row->resize(FContentPanel->width(), row->height());
}

void TNestedList::resizeEvent(QResizeEvent* event)
{
  TScrollBox::resizeEvent(event);
  LayoutContent();
}

// The active flag chooses between the two selection colours, so the rows are repainted whenever
// focus comes or goes.
void TNestedList::focusInEvent(QFocusEvent* event)
{
  TScrollBox::focusInEvent(event);
  FActive = true;
  UpdateRowsSelectedState();
}

void TNestedList::focusOutEvent(QFocusEvent* event)
{
  TScrollBox::focusOutEvent(event);
  FActive = false;
  UpdateRowsSelectedState();
}

// Reached by presses beside the rows, which accept their own. Clicking the empty area still
// focuses the list.
void TNestedList::mousePressEvent(QMouseEvent* event)
{
  FocusNestedList();
  TScrollBox::mousePressEvent(event);
}

void TNestedList::FocusNestedList()
{
  if (!hasFocus() && isEnabled() && isVisible())
    setFocus(Qt::MouseFocusReason);
}

// Applies a press to the selection, for the mouse and for the navigation keys alike. Ctrl toggles
// the row, Shift selects from the anchor to the row, and both together add that range to the
// present selection. Without multiple selection the modifiers are ignored.
void TNestedList::HandleRowMouseDown(TNestedListRow* row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
  FocusNestedList();
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (!FAllowMultiSelect || (!shift && !ctrl)) {
    // The left button reduces the selection to this row; another button does so only when the row
    // is not selected yet.
    if (button == Qt::LeftButton || !row->Selected) {
      SelectRow(row);
    } else {
      // A context menu on a selected row acts on the whole selection.
      FAnchorRowIndex = row->RowIndex;
      FMouseDownRowIndex = row->RowIndex;
    }
    return;
  }
  QList<TNestedListRow*> rows;
  const auto add = [&rows](TNestedListRow* r) {
    if (!rows.contains(r))
      rows.append(r);
  };
  if (ctrl)
    for (const int index : std::as_const(FSelectedRowIndexes))
      add(FDisplayRows[index]);
  if (shift) {
    if (FAnchorRowIndex < 0) {
      add(row);
    } else {
      // The row may lie above the anchor: with anchor 5 and row 2 the range is 2 to 5.
      const int first = std::min(FAnchorRowIndex, row->RowIndex);
      const int last = std::max(FAnchorRowIndex, row->RowIndex);
      for (int i = first; i <= last && i < FDisplayRows.size(); ++i)
        add(FDisplayRows[i]);
    }
  } else if (rows.contains(row)) {
    rows.removeAll(row);
  } else {
    rows.append(row);
  }
  SelectRows(rows);
  // Shift alone keeps the anchor, so ranges can be corrected: with anchor 2, Shift on row 5
  // selects 2 to 5, and Shift on row 3 then selects 2 to 3. The mouse-down row below follows every
  // press, since the arrow keys step from it.
  if (FAnchorRowIndex < 0 || ctrl)
    FAnchorRowIndex = row->RowIndex;
  FMouseDownRowIndex = row->RowIndex;
}

// The signal comes last, when the indexes, flags, anchor and mouse-down row already agree.
void TNestedList::SelectRow(TNestedListRow* row)
{
  FSelectedRowIndexes = {row->RowIndex};
  SelectionChanged();
  UpdateRowsSelectedState();
  ScrollRowIntoView(row);
  FAnchorRowIndex = row->RowIndex;
  FMouseDownRowIndex = row->RowIndex;
  emit SelectionChange();
}

// Walking the displayed rows stores the indexes in ascending order without duplicates and drops
// rows no longer shown. The anchor and mouse-down row are left to the caller.
void TNestedList::SelectRows(const QList<TNestedListRow*>& rows)
{
  FSelectedRowIndexes.clear();
  for (int i = 0; i < FDisplayRows.size(); ++i)
    if (rows.contains(FDisplayRows[i]))
      FSelectedRowIndexes.append(i);
  SelectionChanged();
  UpdateRowsSelectedState();
  emit SelectionChange();
}

void TNestedList::SelectAllRows() { SelectRows(FDisplayRows); }

void TNestedList::UpdateRowsSelectedState()
{
  for (int i = 0; i < FDisplayRows.size(); ++i) {
    TNestedListRow* row = FDisplayRows[i];
    row->Selected = FSelectedRowIndexes.contains(i);
    row->UpdateUIBackground();
    row->update();
  }
}

// Asks for the middle of the row with half its height as margin: a row at 100 with height 40 gives
// the point 120 and margin 20, so 100 to 140 comes into view.
void TNestedList::ScrollRowIntoView(const TNestedListRow* row)
{
  // A row taller than the view shows its top.
  ensureVisible(0, row->y() + row->height() / 2, 0, std::min(row->height(), viewport()->height()) / 2);
}

// Describes the selected rows by node and row type instead of index, so that it can be found again
// after a rebuild. An unset anchor or mouse-down row is stored as an empty entry.
STNestedListSelection TNestedList::SaveSelection() const
{
  STNestedListSelection selection;
  const auto infoOf = [this](int index) {
    return index >= 0 && index < FDisplayRows.size()
             ? STNestedListUIRowInfo{FDisplayRows[index]->DataNode, FDisplayRows[index]->RowTypeValue}
             : STNestedListUIRowInfo{};
  };
  for (const int index : FSelectedRowIndexes)
    selection.AddRowInfo(infoOf(index));
  selection.AnchorRowInfo = infoOf(FAnchorRowIndex);
  selection.MouseDownRowInfo = infoOf(FMouseDownRowIndex);
  return selection;
}

// Needs rows that are already rebuilt. Entries without a matching row are dropped, and the anchor
// and mouse-down row change only when theirs is found, so callers clear the old selection first.
void TNestedList::RestoreSelection(const STNestedListSelection& selection)
{
  QList<TNestedListRow*> rows;
  for (TNestedListRow* row : std::as_const(FDisplayRows)) {
    const STNestedListUIRowInfo info{row->DataNode, row->RowTypeValue};
    if (selection.ContainsRowInfo(info))
      rows.append(row);
    if (info == selection.AnchorRowInfo)
      FAnchorRowIndex = row->RowIndex;
    if (info == selection.MouseDownRowInfo)
      FMouseDownRowIndex = row->RowIndex;
  }
  SelectRows(rows);
}

// Takes a point in content panel coordinates and ignores its x. Rows are stacked from top to
// bottom, so the search stops at the first one that starts below the point.
TNestedListRow* TNestedList::RowAtPoint(const QPoint& point) const
{
  for (TNestedListRow* row : FDisplayRows) {
    if (row->y() > point.y())
      return nullptr;
    if (point.y() < row->y() + row->height())
      return row;
  }
  return nullptr;
}

// Must be called after the nodes have changed, because it captures them as the new current state
// and moves the previous one to the undo list. A new edit makes the redo states meaningless, so
// they go. Until KeepEditHistory has set a first state, nothing is recorded and only the signal is
// sent.
void TNestedList::NotifyNestedListChanged()
{
  FNestedListChanged = true;
  if (FEditState.has_value() && !FRestoringEdit) {
    FUndoStates.push_back(std::exchange(FEditState, CaptureNodes()));
    FRedoStates.clear();
  }
  emit NestedListChanged();
}

// Switches the history on, or starts it afresh: the present nodes become the state that undo
// cannot go behind.
void TNestedList::KeepEditHistory()
{
  FEditState = CaptureNodes();
  FUndoStates.clear();
  FRedoStates.clear();
}

// Makes a complete reload one undoable step. The load may call KeepEditHistory, which empties the
// lists, so the undo states are set aside first and put back with the state from before the load
// on top. If there is no current state before or after, the old steps are not put back.
void TNestedList::ReloadAsEditStep(const std::function<void()>& load)
{
  std::any before = FEditState;
  std::vector<std::any> undo = std::move(FUndoStates);
  load();
  if (!before.has_value() || !FEditState.has_value())
    return;
  undo.push_back(std::move(before));
  FUndoStates = std::move(undo);
  FRedoStates.clear();
}

void TNestedList::UndoEdit() { StepEditHistory(FUndoStates, FRedoStates); }

void TNestedList::RedoEdit() { StepEditHistory(FRedoStates, FUndoStates); }

// Serves undo and redo with the lists swapped. After states A, B and C, undo holds A and B; one
// undo moves C to the redo list, makes B current and leaves A.
void TNestedList::StepEditHistory(std::vector<std::any>& from, std::vector<std::any>& to)
{
  if (from.empty())
    return;
  to.push_back(std::exchange(FEditState, std::move(from.back())));
  from.pop_back();
  // The flag keeps NotifyNestedListChanged from recording the restored state as a new edit, while
  // listeners still get the signal.
  FRestoringEdit = true;
  RestoreNodes(FEditState);
  NotifyNestedListChanged();
  FRestoringEdit = false;
}

namespace {

bool IsEditHistoryKey(const QKeyEvent& key)
{
  // The keypad flag is ignored, but Shift or Alt besides Ctrl makes it a different key
  // combination.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  return modifiers == Qt::ControlModifier && (key.key() == Qt::Key_Z || key.key() == Qt::Key_Y);
}

} // namespace

bool TNestedList::event(QEvent* event)
{
  // Accepting the override makes Qt deliver the keys to the list as a normal key press instead of
  // triggering a shortcut elsewhere in the window. Without a history they stay free for others.
  if (event->type() == QEvent::ShortcutOverride && FEditState.has_value() &&
      IsEditHistoryKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return TScrollBox::event(event);
}

// Returns true when the key was used; otherwise keyPressEvent passes it to the scroll area.
// Navigation goes through HandleRowMouseDown, so Shift extends the selection as it does with the
// mouse.
bool TNestedList::HandleKeyDown(QKeyEvent* event)
{
  // Ctrl is removed so that Ctrl with an arrow moves the selection and does not toggle the target
  // row.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::ControlModifier;
  TNestedListRow* target = nullptr;
  switch (event->key()) {
  case Qt::Key_Home:
    target = FDisplayRows.value(0);
    break;
  case Qt::Key_End:
    target = FDisplayRows.isEmpty() ? nullptr : FDisplayRows.last();
    break;
  case Qt::Key_Up:
    // Without a mouse-down row, or at the first row, there is no target. Downwards, value() gives
    // nullptr past the last row.
    if (FMouseDownRowIndex > 0)
      target = FDisplayRows.value(FMouseDownRowIndex - 1);
    break;
  case Qt::Key_Down:
    if (FMouseDownRowIndex >= 0)
      target = FDisplayRows.value(FMouseDownRowIndex + 1);
    break;
  case Qt::Key_Z:
  case Qt::Key_Y:
    if (!IsEditHistoryKey(*event) || !FEditState.has_value())
      return false;
    if (event->key() == Qt::Key_Z)
      UndoEdit();
    else
      RedoEdit();
    return true;
  case Qt::Key_A:
    // Alt is excluded because Windows reports AltGr as Ctrl with Alt.
    if ((event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier)) {
      SelectAllRows();
      return true;
    }
    return false;
  default:
    return false;
  }
  if (target)
    HandleRowMouseDown(target, Qt::LeftButton, modifiers);
  return target != nullptr;
}

// The target must have a parent, so it cannot be the root. A node that changes place has to be
// taken out first, so that the target's index is up to date.
void TNestedList::InsertNodeBefore(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target)
{
  target->ParentNode()->InsertChildNodeAtIndex(std::move(node), target->NodeIndex());
}

void TNestedList::InsertNodeAfter(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target)
{
  target->ParentNode()->InsertChildNodeAtIndex(std::move(node), target->NodeIndex() + 1);
}

QList<TNestedListDataNode*> TNestedList::MovingNodes() const
{
  if (FSelectedRowIndexes.isEmpty())
    return {};
  // The selected nodes in tree order, each once.
  QList<TNestedListDataNode*> treeOrder;
  FRootNode->ObtainAllChildNodes(treeOrder);
  QList<TNestedListDataNode*> nodes;
  for (TNestedListDataNode* node : std::as_const(treeOrder))
    if (std::any_of(FSelectedRowIndexes.begin(), FSelectedRowIndexes.end(),
                    [&](int index) { return FDisplayRows[index]->DataNode == node; }))
      nodes.append(node);
  // One node that may not be placed stops the whole move, so a selection is not torn apart.
  if (!std::all_of(nodes.begin(), nodes.end(), [this](auto* node) { return CanPlaceNode(node); }))
    return {};
  // A node moves with a selected ancestor.
  nodes.removeIf([&nodes](const TNestedListDataNode* node) {
    // The ancestor takes its subtree along; moving the descendant as well would pull it out of its
    // group.
    return std::any_of(nodes.begin(), nodes.end(),
                       [node](const TNestedListDataNode* other) { return node->IsUnderNode(other); });
  });
  return nodes;
}

namespace {

// Whether the node has a place to go among the moving nodes: past a sibling that stays, or out of
// its group.
bool NodeCanMove(const TNestedListDataNode* node, const QList<TNestedListDataNode*>& moving, bool moveUp)
{
  // The nodes come from below the root, so they have a parent. A missing sibling means the node is
  // at the edge of its group, which it can leave unless that group is the root.
  const TNestedListDataNode* parent = node->ParentNode();
  const TNestedListDataNode* sibling = parent->GetChildNodeAtIndex(node->NodeIndex() + (moveUp ? -1 : 1));
  return sibling ? !moving.contains(sibling) : !parent->IsRootNode();
}

} // namespace

bool TNestedList::CanMoveSelectedNodes(bool moveUp) const
{
  const QList<TNestedListDataNode*> nodes = MovingNodes();
  return std::any_of(nodes.begin(), nodes.end(),
                     [&](const TNestedListDataNode* node) { return NodeCanMove(node, nodes, moveUp); });
}

// Moves the selected nodes one place up or down, past a sibling or out of their group at its edge.
// The selection is saved by node, the tree changed, the rows rebuilt, and the selection found
// again.
void TNestedList::MoveSelectedNodes(bool moveUp)
{
  QList<TNestedListDataNode*> nodes = MovingNodes();
  if (nodes.isEmpty())
    return;
  const STNestedListSelection selection = SaveSelection();
  const auto moving = [&nodes](const TNestedListDataNode* node) { return node && nodes.contains(node); };

  const auto moveOne = [&](TNestedListDataNode* node) {
    TNestedListDataNode* parent = node->ParentNode();
    TNestedListDataNode* sibling = parent->GetChildNodeAtIndex(node->NodeIndex() + (moveUp ? -1 : 1));
    // A neighbour that is itself moving but could not go further blocks the node, so a selected
    // block at the edge keeps its order.
    if (sibling && !moving(sibling)) {
      std::unique_ptr<TNestedListDataNode> taken = parent->RemoveChildNode(node);
      if (moveUp)
        InsertNodeBefore(std::move(taken), sibling);
      else
        InsertNodeAfter(std::move(taken), sibling);
    } else if (!sibling && !parent->IsRootNode()) {
      // Out of its group, just before or after the group.
      TNestedListDataNode* grandParent = parent->ParentNode();
      // With the group at index 3, moving up inserts at 3, just before it, and moving down at 4,
      // just after it.
      const int index = parent->NodeIndex() + (moveUp ? 0 : 1);
      grandParent->InsertChildNodeAtIndex(parent->RemoveChildNode(node), index);
    }
  };
  // The leading node goes first to make room for the next. With A, B, C and a move up of B and C,
  // B passes A, then C passes A, giving B, C, A. The other way round, C would be blocked by B and
  // the two would be split.
  if (moveUp)
    std::for_each(nodes.begin(), nodes.end(), moveOne);
  else
    std::for_each(nodes.rbegin(), nodes.rend(), moveOne);

  // The old indexes must go before the redraw, which would mark whatever rows now stand at those
  // places.
  ClearSelection();
  DrawFromDataNode(nullptr);
  RestoreSelection(selection);
  if (!FSelectedRowIndexes.isEmpty()) {
    const auto [first, last] = std::minmax_element(FSelectedRowIndexes.begin(), FSelectedRowIndexes.end());
    // Scrolls to the edge of the selection that faces the direction of the move.
    ScrollRowIntoView(FDisplayRows[moveUp ? *first : *last]);
  }
  NotifyNestedListChanged();
}

// Deletes the nodes of the selected rows, with their children or, if deleteChildNodes is false,
// leaving the children in the node's place. Then it redraws, selects a row near the old one and
// records one edit.
void TNestedList::DeleteSelectedRows(bool deleteChildNodes)
{
  if (FSelectedRowIndexes.isEmpty())
    return;
  // Saved now because ClearSelection resets it.
  const int mouseDownIndex = FMouseDownRowIndex;
  QList<TNestedListDataNode*> nodes;
  for (const int index : std::as_const(FSelectedRowIndexes)) {
    const TNestedListRow* row = FDisplayRows[index];
    // Several rows can belong to one node, so it is collected once. The root stays out, since the
    // code below needs a parent.
    if (row->CanDeleteRow() && row->DataNode && !row->DataNode->IsRootNode() && !nodes.contains(row->DataNode))
      nodes.append(row->DataNode);
  }
  if (nodes.isEmpty())
    return;
  // Sorted by depth and then deleted from the back, the deepest nodes go first. So no pointer in
  // the list refers to a node already destroyed with its parent.
  std::stable_sort(nodes.begin(), nodes.end(), [](const TNestedListDataNode* a, const TNestedListDataNode* b) {
    return a->CurrentLevel() < b->CurrentLevel();
  });
  // Rows are rebuilt from the first top-level node the deletion touches, or from the one
  // before it when that node goes.
  TNestedListDataNode* first = nullptr;
  for (TNestedListDataNode* node : std::as_const(nodes)) {
    TNestedListDataNode* top = node->ObtainParentNodeUnderRoot();
    if (!first || top->NodeIndex() < first->NodeIndex())
      first = top;
  }
  // Chosen before the deletion, while the pointers are valid. The top-level node before the first
  // one touched is sure to survive; when there is none, the root stands for a full redraw.
  TNestedListDataNode* redrawPoint = first;
  if (nodes.contains(first))
    redrawPoint = first->NodeIndex() > 0 ? FRootNode->GetChildNodeAtIndex(first->NodeIndex() - 1) : FRootNode.get();

  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    TNestedListDataNode* parent = (*node)->ParentNode();
    // The children leave the node first, or they would be destroyed along with it.
    if (!deleteChildNodes)
      (*node)->ShiftChildNodesToParent();
    // Called while the node is still in its parent. The next line drops the returned pointer and
    // so destroys the node.
    NodeDeleting(parent, *node, deleteChildNodes);
    parent->RemoveChildNode(*node);
  }
  ClearSelection();
  DrawFromDataNode(redrawPoint);
  // The row now standing at the old place is selected: after deleting row 3 of five single rows,
  // that is the former row 4. If the list has become too short, the last row is taken.
  if (!FDisplayRows.isEmpty())
    SelectRow(mouseDownIndex >= 0 && mouseDownIndex < FDisplayRows.size() ? FDisplayRows[mouseDownIndex]
                                                                          : FDisplayRows.last());
  NotifyNestedListChanged();
}

void TNestedList::TakeThemeColors()
{
  FDarkTheme = IsDarkTheme();
  const TDeverirTheme theme = FDarkTheme ? themeDark : themeWindows;
  FBackgroundColor = ThemeQColor(TThemeColor::Window, theme);
  FFontColor = ThemeQColor(TThemeColor::Text, theme);
  FDisableColor = ThemeQColor(TThemeColor::NestedListDisabledText, theme);
  ApplyColors();
}

void TNestedList::ApplyTheme()
{
  TakeThemeColors();
  // Existing rows carry a palette of their own from AppendRow, so new list colours do not reach
  // them by themselves.
  for (TNestedListRow* row : std::as_const(FDisplayRows)) {
    QPalette colors = row->palette();
    colors.setColor(QPalette::Window, FBackgroundColor);
    colors.setColor(QPalette::WindowText, FFontColor);
    row->setPalette(colors);
    row->UpdateUIBackground();
    row->update();
  }
}

// A switch of theme re-colours the rows in place: the switch is still visiting every widget, so
// none may be made or deleted here.
void TNestedList::changeEvent(QEvent* event)
{
  TScrollBox::changeEvent(event);
  if (event->type() == QEvent::StyleChange)
    ApplyTheme();
}

// The viewport shows wherever the content panel does not cover it, so both get the same
// background.
void TNestedList::ApplyColors()
{
  for (QWidget* widget : {static_cast<QWidget*>(viewport()), FContentPanel}) {
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, FBackgroundColor);
    widget->setPalette(colors);
    widget->setAutoFillBackground(true);
  }
}

void TNestedList::RemoveAllNodes()
{
  // An empty tree is left alone, so no undo step is recorded for nothing.
  if (RootNode()->ChildNodesCount() == 0)
    return;
  RootNode()->RemoveAllChildNodes();
  ClearSelection();
  DrawFromDataNode(nullptr);
  // Needs at least one row although the tree is empty; it can only come from AddPlaceholderRows.
  SelectRow(DisplayRows().first());
  NotifyNestedListChanged();
}

void TNestedList::keyPressEvent(QKeyEvent* event)
{
  if (!HandleKeyDown(event))
    TScrollBox::keyPressEvent(event);
}

void TNestedList::contextMenuEvent(QContextMenuEvent* event)
{
  QMenu menu(this);
  // Mapping the global position into the content panel takes the scroll offset into account.
  // Beside the rows the result is nullptr, which FillRowMenu must accept.
  FillRowMenu(&menu, RowAtPoint(ContentPanel()->mapFromGlobal(event->globalPos())));
  if (!menu.isEmpty())
    menu.exec(event->globalPos());
}
