/*
 * Paints a rounded, bordered box inside the widget's padding; the setters store their value and
 * schedule a repaint, so the next paintEvent works from the current colour and padding.
 */
#include "ai/AIChatInputPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Halved where the path is built, since addRoundedRect takes radii: 10 gives corners of radius 5.
constexpr qreal CornerDiameter = 10;

} // namespace

TAIAssistantChatInputPanel::TAIAssistantChatInputPanel(QWidget* parent) : QWidget(parent)
{
  setAutoFillBackground(true);
}

void TAIAssistantChatInputPanel::SetBorderColor(const QColor& color)
{
  FBorderColor = color;
  update();
}

void TAIAssistantChatInputPanel::SetBorderPadding(const QMargins& padding)
{
  FBorderPadding = padding;
  update();
}

QRect TAIAssistantChatInputPanel::FrameRect() const { return rect().marginsRemoved(FBorderPadding); }

void TAIAssistantChatInputPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel pen on pixel centres; on whole coordinates the
  // antialiased line would blur across two pixels.
  const QRectF frame = QRectF(FrameRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(frame, CornerDiameter / 2, CornerDiameter / 2);
  painter.fillPath(path, palette().color(QPalette::Window));
  painter.setPen(QPen(FBorderColor, 1));
  painter.drawPath(path);
}
