#include "theme/ThemedButton.h"

#include "theme/ThemePalette.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

TButton::TButton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }

TButton::TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { setAttribute(Qt::WA_Hover); }

// The default button of a dialog shows the focused frame even while another control has the focus.
TColor TButton::FrameColor() const
{
  if (!isEnabled())
    return FColorDisabledBorder;
  if (hasFocus() || isDefault())
    return FColorFocusedBorder;
  return FColorBorder;
}

TColor TButton::FaceColor() const
{
  if (!isEnabled())
    return FColorBG;
  if (isDown())
    return FColorBGClick;
  if (underMouse())
    return FColorBGHover;
  return FColorBG;
}

void TButton::PaintCaption(QPainter& painter, const QRect& area)
{
  painter.setPen(ColorRefToQColor(isEnabled() ? FColorText : FColorDisabledText));
  painter.setFont(font());
  // Centred horizontally from the top of the area, wrapped at word boundaries.
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

void TButton::paintEvent(QPaintEvent* event)
{
  if (!FDarkTheme) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QRect face = rect();
  const TColor frame = FrameColor();
  painter.fillRect(face, ColorRefToQColor(frame));
  face.adjust(1, 1, -1, -1);
  painter.fillRect(face, ColorRefToQColor(FaceColor()));
  const int arrowWidth = menu() ? ScaleValue(this, 15) : 0;
  QRect caption =
    face.adjusted(ScaleValue(this, 4), ScaleValue(this, 3), -ScaleValue(this, 4) - arrowWidth, -ScaleValue(this, 3));
  if (!icon().isNull()) {
    const QSize size = iconSize();
    const QRect iconArea(caption.left(), caption.top() + (caption.height() - size.height()) / 2, size.width(),
                         size.height());
    icon().paint(&painter, iconArea, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    caption.setLeft(iconArea.right() + ScaleValue(this, 4));
  }
  PaintCaption(painter, caption);
  if (hasFocus() && isDefault()) {
    const int inset = ScaleValue(this, 2);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(inset, inset, -inset - arrowWidth, -inset);
    focus.backgroundColor = ColorRefToQColor(FColorBG);
    painter.setPen(QPen(ColorRefToQColor(FColorBorder), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(focus.rect.adjusted(0, 0, -1, -1));
  }
  if (menu()) {
    const int separator = rect().right() - arrowWidth;
    painter.setPen(ColorRefToQColor(frame));
    painter.drawLine(separator, rect().top() + 3, separator, rect().bottom() - 3);
    const int v = ScaleValue(this, 4);
    const QPoint origin(separator + (arrowWidth - 2 * v + 1) / 2, (height() - v) / 2);
    const QPoint triangle[] = {origin, origin + QPoint(v - 1, v - 1), origin + QPoint(2 * v - 2, 0)};
    const QColor arrow = ColorRefToQColor(isEnabled() ? FColorText : FColorDisabledText);
    painter.setPen(arrow);
    painter.setBrush(arrow);
    painter.drawPolygon(triangle, 3);
  }
}

void TButton::changeEvent(QEvent* event)
{
  QPushButton::changeEvent(event);
  if (FDarkTheme && event->type() == QEvent::EnabledChange)
    repaint();
}
