/*
 * Paints a translucent panel from two pictures: the parent's look beneath it, and a tinted copy of
 * that with untinted holes. Changes to alpha and to the plain lists mark the cache stale, and the
 * next paintEvent rebuilds it, background first, then the composition that reads it. Mouse events
 * are tested against the same controls and rectangles and, where the mouse mode lets them pass,
 * are sent on to the widget below. With alpha 255 both paths are bypassed and QFrame does the
 * work.
 */
#include "theme/OverlayPanel.h"

#include "theme/ThemePalette.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Visible itself and through every parent up to the window.
bool IsVisibleToRoot(const QWidget* control)
{
  for (; control; control = control->parentWidget())
    if (control->isHidden())
      return false;
  return true;
}

// The deepest widget at the parent's point among the siblings stacked below the overlay.
QWidget* WidgetBeneath(const QWidget* overlay, const QPoint& parentPos)
{
  const QWidget* parent = overlay->parentWidget();
  if (!parent)
    return nullptr;
  const QObjectList& siblings = parent->children();
  const qsizetype self = siblings.indexOf(const_cast<QWidget*>(overlay));
  // Qt keeps children in stacking order, the topmost last, so walking down from the overlay's own
  // index meets the nearest sibling below it first.
  for (qsizetype i = self - 1; i >= 0; --i) {
    auto* sibling = qobject_cast<QWidget*>(siblings[i]);
    if (!sibling || sibling->isHidden() || !sibling->geometry().contains(parentPos))
      continue;
    const QPoint local = sibling->mapFromParent(parentPos);
    QWidget* child = sibling->childAt(local);
    return child ? child : sibling;
  }
  return const_cast<QWidget*>(parent);
}

} // namespace

TOverlayPanel::TOverlayPanel(QWidget* parent) : QFrame(parent)
{
  setFrameShape(QFrame::NoFrame);
  SetColor(ColorRefToQColor(clBtnShadow));
}

QColor TOverlayPanel::Color() const { return palette().color(QPalette::Window); }

void TOverlayPanel::SetColor(const QColor& color)
{
  QPalette colours = palette();
  colours.setColor(QPalette::Window, color);
  setPalette(colours);
}

void TOverlayPanel::SetAlpha(int value)
{
  value = std::clamp(value, 0, 255);
  if (value == FAlpha)
    return;
  FAlpha = value;
  // Opaque, the panel fills itself like any panel; translucent, the cache covers every pixel.
  setAutoFillBackground(IsOpaque());
  FIsUpdateNeeded = true;
}

void TOverlayPanel::AddPlainControl(QWidget* control)
{
  if (!control)
    return;
  FPlainControls.append(control);
  FIsUpdateNeeded = true;
}

void TOverlayPanel::RemovePlainControl(QWidget* control)
{
  const qsizetype at = FPlainControls.indexOf(control);
  if (at < 0)
    return;
  FPlainControls.removeAt(at);
  FIsUpdateNeeded = true;
}

void TOverlayPanel::ClearPlainControls()
{
  FPlainControls.clear();
  FIsUpdateNeeded = true;
}

void TOverlayPanel::AddPlainRect(const QRect& rect)
{
  FPlainRects.append(rect);
  FIsUpdateNeeded = true;
}

void TOverlayPanel::RemovePlainRect(const QRect& rect)
{
  // removeOne takes out a single match, so a rectangle added twice stays plain until it is removed
  // twice.
  if (FPlainRects.removeOne(rect))
    FIsUpdateNeeded = true;
}

void TOverlayPanel::ClearPlainRects()
{
  FPlainRects.clear();
  FIsUpdateNeeded = true;
}

void TOverlayPanel::Invalidate()
{
  if (!IsOpaque()) {
    // The controls beneath repaint with the parent's capture, so their hover shows through.
    if (QWidget* parent = parentWidget())
      parent->update(geometry());
    FIsUpdateNeeded = true;
  }
  update();
}

void TOverlayPanel::CaptureBackground()
{
  // The render below paints the overlay too, as one of the parent's children; the flag makes that
  // nested paintEvent return at once instead of starting another capture.
  FIsCapturingParent = true;
  FBackground = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  // Without a parent this plain colour is the whole background.
  FBackground.fill(Color());
  if (QWidget* parent = parentWidget()) {
    // While capturing, the overlay paints nothing, so the parent's picture is what lies
    // beneath it.
    QPainter painter(&FBackground);
    parent->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  FIsCapturingParent = false;
}

void TOverlayPanel::ComposePaintCache()
{
  // A copy, because the untinted FBackground is still needed to fill the holes.
  FPaintCache = FBackground.copy();
  QPainter painter(&FPaintCache);
  QColor tint = Color();
  tint.setAlpha(FAlpha);
  // Blends over the copy: with alpha 127, a background channel of 200 under a tint channel of 0
  // comes out near 100.
  painter.fillRect(FPaintCache.rect(), tint);
  const int margin = ScaleValue(this, 8);
  for (const QPointer<QWidget>& control : FPlainControls) {
    if (!control || !IsVisibleToRoot(control))
      continue;
    // The control's rectangle in overlay coordinates, widened by the margin: with a margin of 8, a
    // 100 by 30 control at (50, 20) gets a 116 by 46 hole at (42, 12).
    const QRect hole = QRect(mapFromGlobal(control->mapToGlobal(QPoint(0, 0))), control->size())
                         .adjusted(-margin, -margin, margin, margin);
    painter.drawImage(hole.topLeft(), FBackground, hole);
  }
  for (const QRect& rect : FPlainRects)
    painter.drawImage(rect.topLeft(), FBackground, rect);
}

void TOverlayPanel::paintEvent(QPaintEvent* event)
{
  if (IsOpaque()) {
    QFrame::paintEvent(event);
    return;
  }
  if (FIsCapturingParent)
    return;
  // The cache starts as a null image, so the size test alone brings about the first build.
  if (FIsUpdateNeeded || FPaintCache.size() != size()) {
    CaptureBackground();
    ComposePaintCache();
    FIsUpdateNeeded = false;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FPaintCache);
}

bool TOverlayPanel::PassesThrough(const QPoint& globalPos) const
{
  auto inControls = [&] {
    // The bare control counts here, without the margin that ComposePaintCache leaves around it.
    for (const QPointer<QWidget>& control : FPlainControls)
      if (control && QRect(control->mapToGlobal(QPoint(0, 0)), control->size()).contains(globalPos))
        return true;
    return false;
  };
  auto inRects = [&] {
    for (const QRect& rect : FPlainRects)
      if (QRect(mapToGlobal(rect.topLeft()), rect.size()).contains(globalPos))
        return true;
    return false;
  };
  switch (MouseMode) {
  case omNone:
    return false;
  case omPlainControl:
    return inControls();
  case omPlainRect:
    return inRects();
  case omPlainAll:
    return inControls() || inRects();
  case omFull:
    return true;
  }
  return false;
}

bool TOverlayPanel::ForwardMouseEvent(QEvent* event)
{
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint global = mouse->globalPosition().toPoint();
  const bool passes = PassesThrough(global);
  // Repaints while input passes and once more on the first event that does not, so the end of a
  // hover beneath is captured too.
  if (passes || FIsPlainNCHit)
    Invalidate();
  FIsPlainNCHit = passes;
  if (!passes)
    return false;
  QWidget* target = WidgetBeneath(this, parentWidget() ? parentWidget()->mapFromGlobal(global) : global);
  if (!target)
    return false;
  QMouseEvent forwarded(mouse->type(), target->mapFromGlobal(mouse->globalPosition()), mouse->globalPosition(),
                        mouse->button(), mouse->buttons(), mouse->modifiers());
  QApplication::sendEvent(target, &forwarded);
  return true;
}

bool TOverlayPanel::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
    if (!IsOpaque() && ForwardMouseEvent(event))
      return true;
    break;
  case QEvent::Show:
  case QEvent::Move:
  case QEvent::Resize:
    // The picture depends on where the panel lies, so a move makes it stale even at the same size.
    FIsUpdateNeeded = !IsOpaque();
    break;
  default:
    break;
  }
  return QFrame::event(event);
}
