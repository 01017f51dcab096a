// The program's tree view: a QTreeView with the additions its trees rely on.
// - A message over an empty tree: EmptyListMessage while the tree has no rows at all,
//   NoNodeVisibleMessage while every top-level row is hidden (by a filter, say); drawn in the
//   tree's font with the message font's name, colour and size where set, left-aligned over several
//   lines or centred on one.
// - GetChildItems: asked for a row's children when a press on its expand button is about to open
//   a row that has children but none loaded yet, so the host can add them first.
// - AllowFocus: false keeps the focus where it is when the tree is clicked.
// - The expand buttons of first-level rows hidden (all of them, or the one of a single first-level
//   row); painting and the press on the button follow the same rule.
// - A locked check box gets the host's overlay picture drawn over it.
// - TopSpace: an empty band above the first row, in the tree's colour, that scrolls with the rows.
// The search-text highlight is TTextHighlightDelegate's and the row buttons TTreeCellButtons'.
// Main thread only.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QTreeView>

#include <functional>

class TDeverirTreeView : public QTreeView {
  Q_OBJECT
public:
  explicit TDeverirTreeView(QWidget* parent = nullptr);

  QString EmptyListMessage() const { return FEmptyListMessage; }
  void SetEmptyListMessage(const QString& message);
  QString NoNodeVisibleMessage() const { return FNoNodeVisibleMessage; }
  void SetNoNodeVisibleMessage(const QString& message);
  bool EmptyMessageAlignCenter() const { return FEmptyMessageAlignCenter; }
  void SetEmptyMessageAlignCenter(bool center);
  // Unset (empty name, invalid colour, size 0): the tree's own.
  void SetEmptyMessageFontName(const QString& name);
  void SetEmptyMessageFontColor(const QColor& color);
  void SetEmptyMessageFontSize(int pointSize);
  // The message the tree shows now; empty for none.
  QString ShownEmptyMessage() const;

  std::function<void(const QModelIndex& node)> GetChildItems;

  bool AllowFocus() const { return FAllowFocus; }
  void SetAllowFocus(bool allow);

  bool HideExpandButtonForFirstLevelNode = false;
  bool HideExpandButtonForFirstLevelNodeWithoutSiblings = false;
  // Whether the node shows an expand button by these rules (and the tree's own).
  bool ShowsExpandButton(const QModelIndex& node) const;

  // The band is kept as room above the start of the vertical scroll range (the scroll bar runs
  // from -TopSpace), so every row stays reachable and hit tests, visual rectangles and scrolling
  // count it. A band needs per-pixel scrolling over rows of their own heights: setting one
  // switches the tree to both.
  int TopSpace() const { return FTopSpace; }
  void SetTopSpace(int pixels);
  QModelIndex indexAt(const QPoint& point) const override;

  // Whether a cell's check box is locked; the picture drawn over a locked one.
  std::function<bool(const QModelIndex& cell)> IsCheckLocked;
  QPixmap CheckOverlay;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
  // The row whose expand button lies under the viewport point; invalid when none does.
  QModelIndex ExpandButtonAt(const QPoint& pos) const;
  void PaintEmptyMessage(const QString& message);
  // The height of the laid-out rows, walked one by one: only asked while they fit the viewport.
  int FittingRowsHeight() const;
  // Puts the band back before the start of the vertical scroll range whenever Qt resets it.
  void KeepTopSpaceInRange();

  QString FEmptyListMessage;
  QString FNoNodeVisibleMessage;
  bool FEmptyMessageAlignCenter = false;
  QString FEmptyMessageFontName;
  QColor FEmptyMessageFontColor;
  int FEmptyMessageFontSize = 0;
  int FTopSpace = 0;
  bool FExtendingRange = false;
  bool FAllowFocus = true;
  Qt::FocusPolicy FFocusPolicy = Qt::StrongFocus;
};
