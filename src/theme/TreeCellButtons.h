// Two small buttons at the right end of a tree row, drawn over the cell after its text:
// - the custom button, a 16-pixel picture whose presence, picture, place, hint, cursor and click
//   the host supplies through the On... routines (a per-row action or marker: open a preview,
//   star an item, flag one that needs attention);
// - the filter button ("Show") on a node some of whose children are hidden; a left press on it
//   shows them all again.
// Attach it to a tree after the tree has its delegate: it wraps that delegate so that the text
// ends before the buttons. By default only the row under the mouse (the hot node) shows its
// custom button. Main thread only.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;
class QStyleOptionViewItem;
class QTreeView;

class TTreeCellButtons : public QObject {
  Q_OBJECT
public:
  enum THitFlag { hiNone = 0, hiOnCustomButton = 1, hiOnFilterButton = 2 };
  Q_DECLARE_FLAGS(THitFlags, THitFlag)

  // Where a cell's text ends and where its buttons stand (viewport coordinates); an X of -1
  // marks a button that the cell does not show.
  struct TCellLayout {
    QRect Content;
    int CustomX = -1;
    int CustomY = 0;
    int FilterX = -1;
    int FilterY = 0;
  };

  explicit TTreeCellButtons(QTreeView* tree);

  // Whether the node has a custom button; without it no row has one.
  std::function<bool(const QModelIndex& node)> OnCustomButtonShow;
  // May move the button from its default place (x, y); contentRect's right edge is already that x.
  std::function<void(const QModelIndex& node, const QRect& contentRect, int& x, int& y)> OnCustomButtonAdjustPosition;
  // The picture; a null pixmap leaves the button's place empty. hot: the mouse is on the hot
  // node's button; down: a custom button is held down.
  std::function<QPixmap(const QModelIndex& node, bool hot, bool down)> OnCustomButtonObtainIcon;
  // The button's tooltip; empty for none.
  std::function<QString(const QModelIndex& node)> OnCustomButtonObtainHint;
  // May replace the cursor while the mouse is on a custom button.
  std::function<void(Qt::CursorShape& cursor)> OnCustomButtonGetCursor;

  // The columns (as decimal text) whose cells may show the custom button; unset: every column.
  // A tree with one column and no header counts as having no columns, written "-1".
  std::optional<QStringList> CustomButtonColumn;
  bool OnlyHotNodeShowCustomButton = true;
  bool ShowFilterButton = false;
  // While set the tree shows no tooltips at all.
  bool Filtering = false;

  QModelIndex HotNode() const { return FHotNode; }
  bool HotCustomButtonHit() const { return FHotCustomButtonHit; }
  // The node whose custom button is held down; invalid when none (or once the node is gone).
  QModelIndex CustomButtonHitNode() const { return FCustomButtonHitNode; }
  // Some child of the node is hidden.
  bool HasInvisibleChildren(const QModelIndex& node) const;

  TCellLayout Layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  THitFlags HitTest(const QPoint& viewportPos) const;
  // Draws the buttons of a cell laid out by Layout.
  void PaintButtons(QPainter* painter, const QModelIndex& index, const TCellLayout& layout) const;

signals:
  // A left press on a custom button, before the tree's own handling of the press.
  void CustomButtonClick(const QModelIndex& node);
  // After a left press on a filter button has shown the node's hidden children.
  void FilterButtonClick(const QModelIndex& node);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QModelIndex NodeAt(const QPoint& viewportPos) const;
  bool ShowsCustomButton(const QModelIndex& node) const;
  bool ColumnMayShowButton(int column) const;
  int RightEdge() const;
  // Where the node's custom button stands: by default its size and gap left of the right edge, at
  // the given top, then wherever the host moves it (the content ending just before it).
  QPoint CustomButtonPlace(const QModelIndex& node, QRect content, int right, int y) const;
  void UpdateNode(const QModelIndex& node);
  void MouseMoved(const QPoint& pos);
  void MouseLeft();
  void MousePressed(const QPoint& pos, Qt::MouseButton button);
  void MouseReleased();
  bool ShowTooltip(const QPoint& pos);
  void ShowDescendants(const QModelIndex& node);

  QPointer<QTreeView> FTree;
  // The tree's viewport, whose events the buttons follow; kept apart from the tree because it
  // still sends events while the tree is being destroyed.
  QPointer<QWidget> FViewport;
  QPersistentModelIndex FHotNode;
  bool FHotCustomButtonHit = false;
  QPersistentModelIndex FCustomButtonHitNode;
  bool FCursorSet = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TTreeCellButtons::THitFlags)
