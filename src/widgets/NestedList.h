// The nested list of the filter, sort and projection builders: a tree of data nodes shown as a
// flat column of row panels. It knows nothing of filters or sorts: a builder derives its node,
// row and list classes and fills in the rows of a node. The list keeps the tree, rebuilds rows
// from the changed top-level node down, stacks and scrolls them, selects by mouse and keyboard,
// moves and deletes the selected nodes and carries the selection across rebuilds. A builder that
// gives its nodes as a value also has its edits taken back (Ctrl+Z) and made again (Ctrl+Y).
//
// Main thread only.
#pragma once

#include "theme/ThemedControls.h"

#include <QList>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TNestedList;

// A node of the list's tree. A node owns its children; NodeIndex is always its place among its
// parent's children.
class TNestedListDataNode {
public:
  TNestedListDataNode() = default;
  TNestedListDataNode(const TNestedListDataNode&) = delete;
  TNestedListDataNode& operator=(const TNestedListDataNode&) = delete;
  virtual ~TNestedListDataNode() = default;

  TNestedListDataNode* ParentNode() const { return FParentNode; }
  int NodeIndex() const { return FNodeIndex; }
  // 0 for the root, one more than the parent's otherwise.
  int CurrentLevel() const;
  int ChildNodesCount() const { return int(FChildNodes.size()); }
  TNestedListDataNode* RootNode();
  bool IsRootNode() const { return !FParentNode; }
  // Kept for the builders; the list does not look at it.
  bool Expanded = false;

  TNestedListDataNode* AddChildNode(std::unique_ptr<TNestedListDataNode> childNode);
  // Index is clamped to the children's range.
  TNestedListDataNode* InsertChildNodeAtIndex(std::unique_ptr<TNestedListDataNode> childNode, int index);
  // Takes the child out; it keeps its ParentNode until it is placed again. Nil for a node that
  // is not a child of this one.
  std::unique_ptr<TNestedListDataNode> RemoveChildNode(TNestedListDataNode* childNode);
  void RemoveAllChildNodes();
  // Every descendant, depth first, each node before its children.
  void ObtainAllChildNodes(QList<TNestedListDataNode*>& nodeList) const;
  // Nil outside 0 .. count - 1.
  TNestedListDataNode* GetChildNodeAtIndex(int index) const;
  // Nil for the root; the node itself when its parent is the root; else its ancestor there.
  TNestedListDataNode* ObtainParentNodeUnderRoot();
  // Whether node is a proper ancestor of this one.
  bool IsUnderNode(const TNestedListDataNode* node) const;
  // The children move, in order, into the parent ahead of this node, which stays where it is.
  void ShiftChildNodesToParent();

private:
  void Renumber(int from);

  TNestedListDataNode* FParentNode = nullptr;
  int FNodeIndex = 0;
  std::vector<std::unique_ptr<TNestedListDataNode>> FChildNodes;
};

// A node that can carry a warning its row shows as an icon with the message as hint.
class TNestedListWarningStatusDataNode : public TNestedListDataNode {
public:
  bool HasWarning = false;
  QString WarningMessage;
};

// A row named independently of its place, so that a selection survives a rebuild.
struct STNestedListUIRowInfo {
  TNestedListDataNode* DataNode = nullptr;
  int RowTypeValue = -1;
  bool operator==(const STNestedListUIRowInfo&) const = default;
};

struct STNestedListSelection {
  QList<STNestedListUIRowInfo> SelectedRowInfos;
  STNestedListUIRowInfo AnchorRowInfo;
  STNestedListUIRowInfo MouseDownRowInfo;

  bool ContainsRowInfo(const STNestedListUIRowInfo& info) const { return SelectedRowInfos.contains(info); }
  void AddRowInfo(const STNestedListUIRowInfo& info);
};

// Deletes every entry of one data node from rowInfos.
void RemoveRowInfosOfDataNode(QList<STNestedListUIRowInfo>& rowInfos, const TNestedListDataNode* dataNode);

// One display row. A builder's row lays out its controls from its node in UpdateUIControls and
// sets its own height there.
class TNestedListRow : public TPanel {
  Q_OBJECT
public:
  explicit TNestedListRow(TNestedList* nestedList);

  TNestedList* NestedList() const { return FNestedList; }
  TNestedListDataNode* DataNode = nullptr;
  // The row's place among the list's display rows; -1 until the list places it.
  int RowIndex = -1;
  // Which part of its node the row shows (a builder's choice: opening bracket, condition, …).
  int RowTypeValue = 0;
  bool Selected = false;

  virtual bool CanDeleteRow() const { return true; }
  virtual void UpdateUIControls() = 0;
  // Builders recolour for Selected here.
  virtual void UpdateUIBackground() {}

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  QPointer<TNestedList> FNestedList;
};

// A row with the warning icon of its node.
class TNestedListWarningStatusRow : public TNestedListRow {
  Q_OBJECT
public:
  explicit TNestedListWarningStatusRow(TNestedList* nestedList);
  // Shown with its message as the tip while the row's node has a warning.
  TLabel* WarningImage() const { return FWarningImage; }

protected:
  // The pointer over the row shows its delete icon (where the row may be deleted) and its hot
  // background.
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // Hidden until a builder shows it for a node with a warning.
  TLabel* FWarningImage;
  // Made by the builder's row; shown while the pointer is over a row that may be deleted.
  TLabel* FDeleteImage = nullptr;
  bool FHot = false;
};

// The label builders put into rows: its font is its own, not its row's.
class TNestedListHighDPILabel : public TLabel {
  Q_OBJECT
public:
  explicit TNestedListHighDPILabel(QWidget* parent = nullptr);
};

// A check box that a row can tell to leave the next toggle out (the click after a double
// click whose change the row made itself).
class TNestedListCheckBox : public TCheckBox {
  Q_OBJECT
public:
  explicit TNestedListCheckBox(QWidget* parent = nullptr);
  bool StopToggleOnce = false;

protected:
  void nextCheckState() override;
};

class TNestedList : public TScrollBox {
  Q_OBJECT
public:
  explicit TNestedList(QWidget* parent = nullptr);
  ~TNestedList() override;
  // A list of few rows asks no more than their height as its least, not its scroll bar's: an
  // empty or short list leaves the room below it to its neighbours.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The frame that hosts the list, for rows that need it.
  QWidget* ParentFrame = nullptr;
  bool ReadOnly = false;

  TNestedListDataNode* RootNode() const { return FRootNode.get(); }
  // A builder reloading its object replaces the tree: the selection is cleared, call
  // DrawFromDataNode(nullptr) after filling the new root.
  void ReplaceRootNode();
  bool IsEmpty() const { return GetIsEmpty(); }
  bool Active() const { return FActive; }
  // The theme the list took its colours in (at its making, ApplyTheme and each switch of theme).
  bool DarkTheme() const { return FDarkTheme; }
  QColor BackgroundColor() const { return FBackgroundColor; }
  QColor FontColor() const { return FFontColor; }
  QColor DisableColor() const { return FDisableColor; }
  int ContentHeight() const { return FContentHeight; }
  QWidget* ContentPanel() const { return FContentPanel; }
  const QList<TNestedListRow*>& DisplayRows() const { return FDisplayRows; }
  const QList<int>& SelectedRowIndexes() const { return FSelectedRowIndexes; }
  int AnchorRowIndex() const { return FAnchorRowIndex; }
  int MouseDownRowIndex() const { return FMouseDownRowIndex; }
  void SetAllowMultiSelect(bool value) { FAllowMultiSelect = value; }
  // Set by every move or delete and by builders' edits until they clear it.
  bool IsNestedListChanged() const { return FNestedListChanged; }
  void ClearNestedListChanged() { FNestedListChanged = false; }

  // Rebuilds the rows: all of them for nil or the root, else those from the top-level node that
  // holds dataNode down (its top-level node must already have rows). The selection is not
  // adjusted: clear it first (ClearSelection) or restore it afterwards.
  virtual void DrawFromDataNode(TNestedListDataNode* dataNode);
  void ClearSelection();
  void SelectRow(TNestedListRow* row);
  void SelectRows(const QList<TNestedListRow*>& rows);
  void SelectAllRows();
  void UpdateRowsSelectedState();
  STNestedListSelection SaveSelection() const;
  void RestoreSelection(const STNestedListSelection& selection);
  // The row under a point of the content panel; only its height counts.
  TNestedListRow* RowAtPoint(const QPoint& point) const;
  void NotifyNestedListChanged();
  void FocusNestedList();
  void UpdateContentHeight();
  void UpdateRowWidths();

  virtual void HandleRowMouseDown(TNestedListRow* row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // The hosting frame forwards its key presses here; answers whether the list used the key.
  virtual bool HandleKeyDown(QKeyEvent* event);
  virtual void MoveSelectedNodes(bool moveUp);
  // Whether MoveSelectedNodes would move anything.
  bool CanMoveSelectedNodes(bool moveUp) const;
  virtual void DeleteSelectedRows(bool deleteChildNodes);
  // Takes the colours of the style's theme and gives them to every row; the list calls it
  // itself when the program switches themes.
  virtual void ApplyTheme();
  // The user's edits since the builder started its history (KeepEditHistory): each change the
  // list announced is one step, taken back or made again as a change of its own.
  void UndoEdit();
  void RedoEdit();
  // Reads the nodes again through load (which starts a history afresh) while keeping the edits
  // before it: the nodes shown before the load become one more step, which an undo brings back.
  void ReloadAsEditStep(const std::function<void()>& load);

signals:
  void NestedListChanged();
  void SelectionChange();

protected:
  virtual std::unique_ptr<TNestedListDataNode> CreateRootNode() = 0;
  // Appends to DisplayRows the rows of one top-level node and its subtree (AppendRow).
  virtual void AddRowsForNode(TNestedListDataNode* dataNode) = 0;
  // Appends the rows shown when there is nothing else to show.
  virtual void AddPlaceholderRows() = 0;
  virtual int ObtainTopPadding();
  virtual int ObtainBottomPadding();
  virtual void SelectionChanged() {}
  void keyPressEvent(QKeyEvent* event) override;
  // Empties the list (announced when it held anything) and selects its placeholder row.
  void RemoveAllNodes();
  // Fills the menu shown over a row (nullptr: over no row); a list without one shows none.
  virtual void FillRowMenu(QMenu*, TNestedListRow*) {}
  void contextMenuEvent(QContextMenuEvent* event) override;
  virtual bool GetIsEmpty() const { return FRootNode->ChildNodesCount() == 0; }
  virtual bool CanPlaceNode(const TNestedListDataNode*) const { return true; }
  virtual void InsertNodeBefore(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target);
  virtual void InsertNodeAfter(std::unique_ptr<TNestedListDataNode> node, TNestedListDataNode* target);
  virtual void NodeDeleting(TNestedListDataNode*, TNestedListDataNode*, bool) {}
  // The builder's nodes as a value, and its nodes made again from such a value (rows drawn); a
  // builder that has them keeps the history of its edits.
  virtual std::any CaptureNodes() const { return {}; }
  virtual void RestoreNodes(const std::any& nodes) { (void)nodes; }
  // Starts the history afresh from the nodes as they are now: a builder calls it once it loaded
  // its object.
  void KeepEditHistory();

  // Gives a new row its node, type, list and colours and appends it to the display rows.
  TNestedListRow* AppendRow(TNestedListRow* row, TNestedListDataNode* dataNode, int rowTypeValue);
  // Creates the root; builders call it once from their constructor.
  void InitRootNode();

  // While the list keeps its edits, Ctrl+Z and Ctrl+Y are its own, not the window's.
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void LayoutContent();
  void ScrollRowIntoView(const TNestedListRow* row);
  // The selected nodes that move, in tree order, without those under a selected ancestor; none
  // when one of them may not be placed elsewhere.
  QList<TNestedListDataNode*> MovingNodes() const;
  void TakeThemeColors();
  void ApplyColors();
  // Takes the last state of from back as the nodes, the state left going to to.
  void StepEditHistory(std::vector<std::any>& from, std::vector<std::any>& to);

  QWidget* FContentPanel;
  QList<TNestedListRow*> FDisplayRows;
  QList<TNestedListRow*> FAutoFreeRows;
  std::unique_ptr<TNestedListDataNode> FRootNode;
  QList<int> FSelectedRowIndexes;
  int FAnchorRowIndex = -1;
  int FMouseDownRowIndex = -1;
  int FContentHeight = 0;
  bool FActive = false;
  bool FDarkTheme = false;
  bool FAllowMultiSelect = true;
  bool FNestedListChanged = false;
  // The nodes as the last change left them (empty while no history is kept), and the states
  // before each change and after each one taken back.
  std::any FEditState;
  std::vector<std::any> FUndoStates;
  std::vector<std::any> FRedoStates;
  bool FRestoringEdit = false;
  QColor FBackgroundColor;
  QColor FFontColor;
  QColor FDisableColor;
};
