// A scrolling list that shows a tree of data nodes as lines and makes row widgets only for the
// lines in or near the visible band, reusing them as the user scrolls or the tree changes, so a
// tree of any size costs a screenful of widgets. It keeps the tree, a row info per (node, kind of
// line) that lives across rebuilds with its measurements, the stacking of lines, scrolling, the
// selection by mouse and keys and the focus state. A subclass says which lines a node has, how
// tall a line is and what its row shows.
//
// Main thread only.
#pragma once

#include "theme/ThemedControls.h"
#include "widgets/NestedList.h"

#include <QList>
#include <QRect>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class TVirtualNestedList;

// A node of the tree: the builders' node, with its neighbours.
class TVirtualNestedListDataNode : public TNestedListDataNode {
public:
  // Nil for the root and at either end.
  TNestedListDataNode* PreviousSiblingNode() const;
  TNestedListDataNode* NextSiblingNode() const;
};

// The model of one line.
class TVirtualNestedListRowInfo {
public:
  explicit TVirtualNestedListRowInfo(TVirtualNestedList* nestedList) : NestedList(nestedList) {}
  virtual ~TVirtualNestedListRowInfo() = default;

  TVirtualNestedList* const NestedList;
  // Nil once the node was removed while the line was still listed.
  TNestedListDataNode* DataNode = nullptr;
  // In content coordinates; the list sets the top, the subclass the size.
  QRect DisplayRect;
  bool Selected = false;
  int RowType = -1;
  // The place in the line sequence; -1 while not listed.
  int RowIndex = -1;
  bool Displaying = false;
  // Its node is gone; freed at the next rebuild.
  bool MarkDeleted = false;

  virtual bool IsDataRow() const { return true; }
  virtual bool CanDeleteRow() const { return true; }
  // Sets the width and height of DisplayRect.
  virtual void CalculateDisplayRect() {}
};

// A row widget showing one row info while its line is near the visible band.
class TVirtualNestedListRow : public TPanel {
  Q_OBJECT
public:
  explicit TVirtualNestedListRow(TVirtualNestedList* nestedList);

  TVirtualNestedList* NestedList() const { return FNestedList; }
  TVirtualNestedListRowInfo* RowInfo = nullptr;
  // The place among the shown rows; -1 while cached.
  int DisplayRowIndex = -1;

  // Called each time the row is put on display.
  virtual void SetUpFont() {}
  // Lays the row out and fills it from its row info.
  virtual void UpdateRowUI() {}
  // Colours for the selection and the focus.
  virtual void UpdateRowBackground() {}
  // The row goes back to the cache.
  virtual void Reset() {}

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  TVirtualNestedList* FNestedList;
};

// The selection carried across a rebuild.
struct STVirtualNestedListSelection {
  QList<TVirtualNestedListRowInfo*> SelectedRowInfos;
  TVirtualNestedListRowInfo* MouseDownRowInfo = nullptr;
  int MouseDownRowIndex = -1;
  TVirtualNestedListRowInfo* AnchorRowInfo = nullptr;
};

class TVirtualNestedList : public TScrollBox {
  Q_OBJECT
public:
  explicit TVirtualNestedList(QWidget* parent = nullptr);
  ~TVirtualNestedList() override;

  QWidget* ParentFrame = nullptr;
  bool ReadOnly = false;

  TNestedListDataNode* RootNode() const { return FRootNode.get(); }
  // Replaces the tree and hands back the one before; the caller reloads the rows.
  std::unique_ptr<TNestedListDataNode> SetRootNode(std::unique_ptr<TNestedListDataNode> rootNode);
  const QList<TVirtualNestedListRowInfo*>& RowInfos() const { return FRowInfos; }
  const QList<TVirtualNestedListRow*>& DisplayRows() const { return FDisplayRows; }
  // Every row widget made so far (shown and cached).
  int RowWidgetCount() const { return int(FDisplayRows.size() + FCachedRows.size()); }
  const QList<int>& SelectedRowIndexes() const { return FSelectedRowIndexes; }
  int AnchorRowIndex() const { return FAnchorRowIndex; }
  int MouseDownRowIndex() const { return FMouseDownRowIndex; }
  TNestedListDataNode* SelectedDataNode() const { return FSelectedDataNode; }
  int ContentHeight() const { return FContentHeight; }
  int ContentWidth() const { return FContentWidth; }
  bool Active() const { return FActive; }
  bool DarkTheme() const { return FDarkTheme; }
  QColor BackgroundColor() const { return FBackgroundColor; }
  QColor FontColor() const { return FFontColor; }
  bool NestedListChanged = false;

  // Rebuilds the lines from the tree and shows them; call after every change of the tree or of
  // what is expanded.
  void ReloadRows();
  // Up, Down, Home, End: as a left click on the line they lead to, Ctrl left out. Answers
  // whether the key was used.
  bool HandleKeyDown(QKeyEvent* event);
  virtual void ApplyTheme();
  void FocusNestedList();

  virtual void HandleRowMouseDown(TVirtualNestedListRowInfo* rowInfo, Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers);
  void SelectRow(TVirtualNestedListRowInfo* rowInfo);
  void SelectRows(const QList<TVirtualNestedListRowInfo*>& rowInfos);
  bool ScrollIntoView(const TVirtualNestedListRowInfo* rowInfo);
  // Shows the rows of the lines near the band, optionally scrolled to position first.
  void UpdateDisplayRows(bool scrollTo, int position);
  void RefreshDisplayRows() { UpdateDisplayRows(false, 0); }
  // After one line's size changed: measures it again and moves the lines below.
  void RecalculateRowsFrom(TVirtualNestedListRowInfo* rowInfo);
  void RecalculateAllRows();
  void UpdateContentSize();
  // Lays out the line's row again and moves the rows below it.
  void UpdateRowDisplay(TVirtualNestedListRowInfo* rowInfo);
  void UpdateRowsBackground();
  TVirtualNestedListRowInfo* ObtainRowInfo(const TNestedListDataNode* dataNode, int rowType) const;
  TVirtualNestedListRow* ObtainDisplayRow(const TVirtualNestedListRowInfo* rowInfo) const;
  // The first shown row whose bottom lies below the point (viewport coordinates).
  TVirtualNestedListRow* ObtainDisplayRowAt(const QPoint& point) const;
  // freeAll false parks the row infos of listed lines until the next rebuild.
  void RemoveRowInfosOfNode(const TNestedListDataNode* dataNode, bool freeAll);
  void RemoveRowInfosOfSubtree(TNestedListDataNode* dataNode);
  void RemoveRowInfosOfDescendants(TNestedListDataNode* dataNode);
  void ClearRowInfos();
  // The root is never deleted.
  bool DeleteRowInfo(TVirtualNestedListRowInfo* rowInfo);
  bool DeleteSelectedRows();
  // Takes the selection out (nothing selected afterwards) so that it can be restored after a
  // rebuild.
  STVirtualNestedListSelection ObtainSelectedRowInfos();
  void RestoreSelectedRowInfos(const STVirtualNestedListSelection& selection);

signals:
  void SelectionChange();

protected:
  virtual TVirtualNestedListRow* CreateRow() = 0;
  virtual std::unique_ptr<TVirtualNestedListRowInfo> CreateRowInfo(TNestedListDataNode* dataNode, int rowType);
  // Appends the lines of the tree in display order (AppendLine).
  virtual void AddLines() = 0;
  // The line of the node of that kind, with the row info it had before when there was one.
  void AppendLine(TNestedListDataNode* dataNode, int rowType);
  virtual void AfterDisplayRowsUpdated() {}
  // A child of the parent was deleted; the rows are rebuilt next.
  virtual void AfterChildNodeRemoved(TNestedListDataNode*) {}

  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void RebuildRowInfos();
  void RecycleDisplayRows();
  void DeleteNodes(const QList<TNestedListDataNode*>& nodes);
  int ScrollPosition() const;

  std::unique_ptr<TNestedListDataNode> FRootNode;
  std::unordered_map<const TNestedListDataNode*, std::map<int, std::unique_ptr<TVirtualNestedListRowInfo>>>
    FDataNodeToRowInfosMap;
  QList<TVirtualNestedListRowInfo*> FRowInfos;
  std::vector<std::unique_ptr<TVirtualNestedListRowInfo>> FMarkDeletedRowInfos;
  QList<TVirtualNestedListRow*> FDisplayRows;
  QList<TVirtualNestedListRow*> FCachedRows;
  QList<int> FSelectedRowIndexes;
  int FAnchorRowIndex = -1;
  int FMouseDownRowIndex = -1;
  TNestedListDataNode* FSelectedDataNode = nullptr;
  int FContentHeight = 0;
  int FContentWidth = 0;
  bool FActive = false;
  bool FDarkTheme = false;
  bool FInUpdate = false;
  QColor FBackgroundColor;
  QColor FFontColor;
};
