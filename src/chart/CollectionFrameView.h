// The containers of a collection frame: the view (one shelf, and the base of the frame itself),
// the scroll box that holds a view's chips, and the action buttons at the end of a view.
//
// Main thread only.
#pragma once

#include "chart/CollectionFrameTypes.h"
#include "core/ColorRoutines.h"

#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <functional>

class TDeverirCollectionView : public QWidget {
  Q_OBJECT
public:
  explicit TDeverirCollectionView(QWidget* parent);

  TColor BorderColor;
  TColor ErrorColor;
  bool ShowBorder = false;
  bool IsError = false;
  bool UseDottedBorder = true;
  bool FCanShowDragCollectionItemBorderIndicator = false;
  // A press beside the chips.
  std::function<void(QWidget* sender)> OnBlankAreaMouseDown;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

// Holds a view's chips on its content widget. Chips flow in the frame's orientation: a horizontal
// view is one row that scrolls sideways, a vertical view one column that scrolls down.
class TDeverirCollectionScrollBox : public QScrollArea {
  Q_OBJECT
public:
  explicit TDeverirCollectionScrollBox(QWidget* parent);

  // The widget the chips, placeholder and action buttons are parented to.
  QWidget* Content() const { return widget(); }
  // The scroll position along the direction the chips overflow in.
  int ScrollPosition() const;
  void SetScrollPosition(int position);
  // The scroll bar along the view: the horizontal one of a row, the vertical one of a column.
  QScrollBar* AlongBar() const;

  int InvisiblePadding = 0;
  TDeverirCollectionFrameOrientation Orientation = cfHorizontal;
  std::function<void(QWidget* sender)> OnBlankAreaMouseDown;
  // Called after the scroll position changed; the frame activates chips that came into sight.
  std::function<void()> OnScroll;
  // A key while the scroll box itself has the focus.
  std::function<void(int key, Qt::KeyboardModifiers shift)> OnKeyDown;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
};

class TDeverirCollectionActionButton : public QToolButton {
  Q_OBJECT
public:
  explicit TDeverirCollectionActionButton(QWidget* parent);
};
