/*
 * Divides one tool button into a click area and an arrow area at the x given by ArrowAreaLeft().
 * The press records in FSelectingArrow where it began, and the release opens PopupMenu only when
 * both happened on the arrow; otherwise the base class finishes the click. Painting adds the arrow
 * on top of the base button.
 */
#include "workspace/PngDropDownSpeedButton.h"

#include "theme/ThemePalette.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

TPngDropDownSpeedButton::TPngDropDownSpeedButton(QWidget* owner) : QToolButton(owner) { setAutoRaise(true); }

// Lengths are given for 96 dpi: at 144 dpi, 4 becomes 6.
int TPngDropDownSpeedButton::Scale(int value) const { return int(std::lround(value * logicalDpiX() / 96.0)); }

void TPngDropDownSpeedButton::SetCaption(const QString& caption)
{
  setText(ShowDownArrow ? caption + u"    "_s : caption);
}

// At 96 dpi a button 100 wide has its arrow area from 84 on; paintEvent starts the arrow itself at
// 88.
int TPngDropDownSpeedButton::ArrowAreaLeft() const { return width() - 4 * Scale(4); }

void TPngDropDownSpeedButton::mousePressEvent(QMouseEvent* event)
{
  QToolButton::mousePressEvent(event);
  if (ShowDownArrow)
    FSelectingArrow = event->position().x() > ArrowAreaLeft();
}

void TPngDropDownSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
  const bool onArrow = FSelectingArrow && event->position().x() > ArrowAreaLeft();
  FSelectingArrow = false;
  if (!onArrow || !PopupMenu) {
    QToolButton::mouseReleaseEvent(event);
    return;
  }
  // The arrow opens the menu; the button itself is not clicked.
  setDown(false);
  event->accept();
  PopupMenu->popup(mapToGlobal(QPoint(0, height())));
}

void TPngDropDownSpeedButton::paintEvent(QPaintEvent* event)
{
  QToolButton::paintEvent(event);
  if (!ShowDownArrow)
    return;
  QPainter painter(this);
  const int s = Scale(4);
  const int x0 = width() - 2 * s - Scale(4);
  const int y0 = (height() - s) / 2;
  painter.setPen(palette().color(QPalette::ButtonText));
  // Two polylines one pixel apart make the stroke thicker.
  for (int shift : {0, 1}) {
    const QPoint points[] = {{x0, y0 + shift}, {x0 + s - 1, y0 + s - 1 + shift}, {x0 + 2 * s - 1, y0 - 1 + shift}};
    painter.drawPolyline(points, 3);
  }
  if (!autoRaise() || underMouse()) {
    painter.setPen(ThemeQColor(TThemeColor::DropDownArrowDivider));
    const int x = ArrowAreaLeft();
    painter.drawLine(x, Scale(2), x, height() - Scale(2));
  }
}
