// The list view of the themed control set: a table of rows over a model. While dark it paints its
// column header itself (flat cells, hover and press colours, sort carets, separators); a disabled
// dark list keeps its background and shows its rows in the palette's disabled text colour. A
// cell's editor the user typed in keeps the typed text when the row's data is told changed under
// it (a list read again while a caption is renamed), so that nothing typed is lost.
#pragma once

#include <QHeaderView>
#include <QTableView>

class TListView;

// The header of a TListView; paints itself from the theme colours while dark.
class TListViewHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit TListViewHeader(TListView* view);

  // The section pressed with the left button, -1 when none.
  int ClickedColumn() const { return FClickedColumn; }
  // The section under the mouse, -1 when none.
  int HotColumn() const;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TListView* FView;
  int FClickedColumn = -1;
};

class TListView : public QTableView {
  Q_OBJECT
public:
  explicit TListView(QWidget* parent = nullptr);
};
