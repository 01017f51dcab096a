// The list view of the themed control set: a table of rows over a model. While dark it paints its
// column header itself (flat cells, hover and press colours, sort carets, separators), and a
// disabled dark list stays readable: its rows in ColorTextDisabled on its own background.
#pragma once

#include "core/ColorRoutines.h"

#include <QHeaderView>
#include <QTableView>

class TListView;

// The header of a TListView; paints from the view's colours while the view is dark.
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
  Q_PROPERTY(bool DarkTheme READ DarkTheme WRITE SetDarkTheme)
  Q_PROPERTY(quint32 ColorBG MEMBER FColorBG)
  Q_PROPERTY(quint32 ColorBGHover MEMBER FColorBGHover)
  Q_PROPERTY(quint32 ColorBGClick MEMBER FColorBGClick)
  Q_PROPERTY(quint32 ColorText MEMBER FColorText)
  Q_PROPERTY(quint32 ColorTextDisabled MEMBER FColorTextDisabled)
  Q_PROPERTY(quint32 ColorBorder MEMBER FColorBorder)
public:
  explicit TListView(QWidget* parent = nullptr);

  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value);
  TColor Color(const char* name) const;

protected:
  void changeEvent(QEvent* event) override;

private:
  // Disabled rows take ColorTextDisabled on the list's background while dark.
  void ApplyDisabledColors();

  bool FDarkTheme = false;
  TColor FColorBG = 0;
  TColor FColorBGHover = 0;
  TColor FColorBGClick = 0;
  TColor FColorText = 0;
  TColor FColorTextDisabled = 0x606060;
  TColor FColorBorder = 0;
};
