/*
 * Draws and wires the containers a collection frame is built from. Each handles its own input and
 * reports through optional std::function members, which are tested before the call, so a host sets
 * just the ones it needs. A press on blank space calls the callback first and then goes on to the
 * Qt base class. Keys on the scroll box go to the host instead of the base class when it has set a
 * handler.
 */
#include "chart/CollectionFrameView.h"

#include "theme/ThemePalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

TDeverirCollectionView::TDeverirCollectionView(QWidget* parent)
    : QWidget(parent), BorderColor(clWindow), ErrorColor(clWindow)
{
  BindThemeColor(this, QPalette::Window, TThemeColor::ShelfView);
}

void TDeverirCollectionView::paintEvent(QPaintEvent*)
{
  // An error shows a border even when ShowBorder is off, and its colour wins over BorderColor.
  if (!ShowBorder && !IsError)
    return;
  QPainter painter(this);
  painter.setPen(
    QPen(ColorRefToQColor(IsError ? ErrorColor : BorderColor), 1, UseDottedBorder ? Qt::DotLine : Qt::SolidLine));
  // A one-pixel pen draws a rectangle one pixel beyond its width and height, so without the -1 the
  // right and bottom edges would be cut off.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDeverirCollectionView::mousePressEvent(QMouseEvent* event)
{
  if (OnBlankAreaMouseDown)
    OnBlankAreaMouseDown(this);
  QWidget::mousePressEvent(event);
}

TDeverirCollectionScrollBox::TDeverirCollectionScrollBox(QWidget* parent) : QScrollArea(parent)
{
  setFrameShape(QFrame::NoFrame);
  // The content widget keeps the size it is given, so it can grow past the viewport and be
  // scrolled.
  setWidgetResizable(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  setWidget(content);
  viewport()->setAutoFillBackground(false);
}

QScrollBar* TDeverirCollectionScrollBox::AlongBar() const
{
  return Orientation == cfHorizontal ? horizontalScrollBar() : verticalScrollBar();
}

int TDeverirCollectionScrollBox::ScrollPosition() const { return AlongBar()->value(); }

void TDeverirCollectionScrollBox::SetScrollPosition(int position) { AlongBar()->setValue(position); }

void TDeverirCollectionScrollBox::keyPressEvent(QKeyEvent* event)
{
  // The scroll box's own keys are the frame's; its arrows do not scroll it.
  if (OnKeyDown)
    OnKeyDown(event->key(), event->modifiers());
  else
    QScrollArea::keyPressEvent(event);
}

void TDeverirCollectionScrollBox::mousePressEvent(QMouseEvent* event)
{
  if (OnBlankAreaMouseDown)
    OnBlankAreaMouseDown(this);
  QScrollArea::mousePressEvent(event);
}

void TDeverirCollectionScrollBox::wheelEvent(QWheelEvent* event)
{
  // A row has no vertical bar: the wheel moves it sideways, one step a notch.
  if (Orientation != cfHorizontal) {
    QScrollArea::wheelEvent(event);
    return;
  }
  const QPoint delta = event->angleDelta();
  // A wheel notch is 120 units: a delta of -240 gives -2 notches and raises the value by two
  // single steps.
  const int notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - notches * horizontalScrollBar()->singleStep());
  event->accept();
}

void TDeverirCollectionScrollBox::scrollContentsBy(int dx, int dy)
{
  // The base class moves the content first, so OnScroll sees the new position.
  QScrollArea::scrollContentsBy(dx, dy);
  if (OnScroll)
    OnScroll();
}

TDeverirCollectionActionButton::TDeverirCollectionActionButton(QWidget* parent) : QToolButton(parent)
{
  setAutoRaise(true);
}
