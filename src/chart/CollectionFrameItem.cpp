#include "chart/CollectionFrameItem.h"

#include "chart/CollectionFrame.h"
#include "theme/ThemePalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

struct TItemPalette {
  TColor Fill;
  TColor Text;
  TColor Border;
};

// The chip colours of the style: at rest, for errors, for objects not in use.
TItemPalette ItemPalette(const TDeverirCollectionItem& item)
{
  switch (item.FStyle) {
  case cfMetric:
    if (item.FIsError)
      return {RGB(250, 59, 50), clWhite, RGB(160, 20, 15)};
    if (item.FIsUnused)
      return {ThemeColor(RGB(36, 70, 96), RGB(190, 226, 246)), ThemeColor(clDarkText, RGB(40, 90, 130)),
              RGB(5, 108, 163)};
    return {RGB(56, 173, 237), clWhite, RGB(5, 108, 163)};
  case cfSort:
    return {item.IsSelected() ? ThemeColor(RGB(25, 68, 96), RGB(214, 237, 255))
                              : ThemeColor(clDarkPanel, RGB(245, 250, 255)),
            RGB(27, 131, 251), RGB(27, 131, 251)};
  case cfDefault:
    break;
  }
  return {ThemeColor(RGB(29, 67, 100), RGB(206, 232, 247)), ThemeColor(clDarkText, clBlack), RGB(116, 189, 229)};
}

} // namespace

TDeverirCollectionItem::TDeverirCollectionItem(TDeverirCollectionFrame* frame, TDeverirCollectionFrameStyle style)
    : QWidget(nullptr), FStyle(style), FFrame(frame)
{
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

void TDeverirCollectionItem::SetCaption(const QString& caption)
{
  if (FCaption == caption)
    return;
  FCaption = caption;
  update();
}

void TDeverirCollectionItem::SetSelected(bool selected)
{
  if (FIsSelected == selected)
    return;
  FIsSelected = selected;
  update();
}

int TDeverirCollectionItem::MeasuredWidth(int minWidth, int maxWidth) const
{
  QFont labelFont = font();
  labelFont.setBold(FLabelBold);
  const int wanted = QFontMetrics(labelFont).horizontalAdvance(FCaption) + FLeftPadding + FRightPadding;
  return std::clamp(wanted, minWidth, std::max(minWidth, maxWidth));
}

void TDeverirCollectionItem::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const TItemPalette colours = ItemPalette(*this);
  const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
  const bool marked = FIsSelected || FIsEntered;
  switch (FStyle) {
  case cfMetric: {
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(FIsSelected ? QPen(ColorRefToQColor(colours.Border), 2) : Qt::NoPen);
    painter.setBrush(ColorRefToQColor(colours.Fill));
    painter.drawRoundedRect(bounds, radius, radius);
    break;
  }
  case cfSort: {
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(QPen(ColorRefToQColor(colours.Border), 1));
    painter.setBrush(ColorRefToQColor(colours.Fill));
    painter.drawRoundedRect(bounds, radius, radius);
    break;
  }
  case cfDefault:
    if (marked)
      painter.fillRect(rect(), ColorRefToQColor(colours.Fill));
    break;
  }
  QFont labelFont = font();
  labelFont.setBold(FLabelBold);
  painter.setFont(labelFont);
  painter.setPen(ColorRefToQColor(colours.Text));
  const QRect textRect = rect().adjusted(FLeftPadding, 0, -FRightPadding, 0);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(FCaption, Qt::ElideRight, textRect.width()));
}

void TDeverirCollectionItem::mousePressEvent(QMouseEvent* event)
{
  if (FFrame)
    FFrame->CollectionItemMouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
  // A press on a chip is no press beside the chips.
  event->accept();
}

void TDeverirCollectionItem::mouseMoveEvent(QMouseEvent* event)
{
  if (FFrame && event->buttons() != Qt::NoButton)
    FFrame->CollectionItemMouseMove(this, event->position().toPoint(), event->buttons(), event->modifiers());
  QWidget::mouseMoveEvent(event);
}

void TDeverirCollectionItem::keyPressEvent(QKeyEvent* event)
{
  if (FFrame)
    FFrame->CollectionItemKeyDown(this, event->key(), event->modifiers());
  event->accept();
}

void TDeverirCollectionItem::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (FFrame && event->button() == Qt::LeftButton)
    FFrame->CollectionItemDblClick(this);
}

void TDeverirCollectionItem::enterEvent(QEnterEvent* event)
{
  FIsEntered = true;
  update();
  QWidget::enterEvent(event);
}

void TDeverirCollectionItem::leaveEvent(QEvent* event)
{
  FIsEntered = false;
  update();
  QWidget::leaveEvent(event);
}

TDeverirCollectionPlaceholder::TDeverirCollectionPlaceholder(QWidget* parent, TDeverirCollectionFrameStyle style)
    : QWidget(parent), FStyle(style)
{}

void TDeverirCollectionPlaceholder::SetCaption(const QString& caption)
{
  FCaption = caption;
  update();
}

void TDeverirCollectionPlaceholder::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = ColorRefToQColor(DrawColor);
  int captionLeft = ScaleValue(this, 5);
  if (FStyle == cfMetric) {
    // A dotted rounded frame with a plus sign before the caption.
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const int plus = ScaleValue(this, 8);
    const QPoint centre(ScaleValue(this, 15), height() / 2);
    painter.setPen(QPen(colour, 1.5));
    painter.drawLine(centre - QPoint(plus / 2, 0), centre + QPoint(plus / 2, 0));
    painter.drawLine(centre - QPoint(0, plus / 2), centre + QPoint(0, plus / 2));
    captionLeft = ScaleValue(this, 30);
  }
  painter.setPen(colour);
  painter.drawText(rect().adjusted(captionLeft, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FCaption);
}

void TDeverirCollectionPlaceholder::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TDeverirCollectionPlaceholder::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && OnClick)
    OnClick();
  QWidget::mouseReleaseEvent(event);
}
