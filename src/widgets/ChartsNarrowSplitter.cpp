/*
 * Paints the splitter handle beside a target pane so that it merges with that pane and its scroll
 * bar. A timer in the splitter polls which scroll bars show and repaints the handles when that
 * changes; the handle's paint event then works out its strip and colour from the polled states and
 * the target's position. ReplaceSplitter puts such a splitter in the place of an existing one.
 */
#include "widgets/ChartsNarrowSplitter.h"

#include "theme/ThemePalette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

constexpr int PollInterval = 200;

int Scale(const QWidget* widget, int value) { return int(std::lround(value * widget->logicalDpiX() / 96.0)); }

} // namespace

TChartsNarrowSplitter::TChartsNarrowSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
  FPollTimer.setInterval(PollInterval);
  connect(&FPollTimer, &QTimer::timeout, this, &TChartsNarrowSplitter::PollScrollBarStates);
  FPollTimer.start();
}

QSplitterHandle* TChartsNarrowSplitter::createHandle() { return new TChartsNarrowSplitterHandle(orientation(), this); }

bool TChartsNarrowSplitter::TargetBeforeHandle() const
{
  const int at = TargetControl ? indexOf(TargetControl) : -1;
  // The last pane has no handle after it, so the answer is false there, as it is for a target that
  // is not a pane of this splitter.
  return at >= 0 && at < count() - 1;
}

void TChartsNarrowSplitter::PollScrollBarStates()
{
  if (!TargetControl)
    return;
  bool vertical = false;
  bool horizontal = false;
  // The procedure goes before the target's own scroll bars. With no procedure and a target that is
  // no scroll area, both states stay false.
  if (ObtainScrollBarStatesProc) {
    ObtainScrollBarStatesProc(this, vertical, horizontal);
  } else if (auto* area = qobject_cast<QAbstractScrollArea*>(TargetControl.data())) {
    vertical = area->verticalScrollBar()->isVisible();
    horizontal = area->horizontalScrollBar()->isVisible();
  }
  // A vertical handle (panes side by side) runs along the vertical scroll bar.
  const bool main = orientation() == Qt::Horizontal ? vertical : horizontal;
  const bool cross = orientation() == Qt::Horizontal ? horizontal : vertical;
  if (main == FLastMainScroll && cross == FLastCrossScroll)
    return;
  FLastMainScroll = main;
  FLastCrossScroll = cross;
  for (int i = 0; i < count(); ++i)
    handle(i)->update();
}

void TChartsNarrowSplitter::ReplaceSplitter(QSplitter*& source, QWidget* target,
                                            TChartsNarrowSplitterObtainScrollBarStatesProc proc)
{
  if (!source)
    return;
  auto* narrow = new TChartsNarrowSplitter(source->orientation(), source->parentWidget());
  narrow->TargetControl = target;
  narrow->ObtainScrollBarStatesProc = std::move(proc);
  narrow->setObjectName(source->objectName());
  narrow->setHandleWidth(source->handleWidth());
  narrow->setChildrenCollapsible(source->childrenCollapsible());
  narrow->setOpaqueResize(source->opaqueResize());
  narrow->setVisible(!source->isHidden());
  // Sizes and place are read before the layout and the panes change hands, since both steps can
  // alter them.
  const QList<int> sizes = source->sizes();
  const QRect bounds = source->geometry();
  if (QLayout* layout = source->parentWidget() ? source->parentWidget()->layout() : nullptr)
    delete layout->replaceWidget(source, narrow); // the layout item that held the old splitter
  // Adding a pane to the new splitter takes it out of the old one, so the next pane moves up to
  // index 0 and the order is kept. The old splitter must be empty before its deletion, or it would
  // delete the panes with it.
  while (source->count() > 0)
    narrow->addWidget(source->widget(0));
  narrow->setSizes(sizes);
  narrow->setGeometry(bounds);
  delete source;
  source = narrow;
  // Polling at once gives the first painting the right states instead of those of the next timer
  // tick.
  narrow->PollScrollBarStates();
}

// --- The handle ------------------------------------------------------------------------------

TChartsNarrowSplitterHandle::TChartsNarrowSplitterHandle(Qt::Orientation orientation, TChartsNarrowSplitter* parent)
    : QSplitterHandle(orientation, parent)
{}

// The handle next to the target: right after it, or right before it when it is the last pane.
bool TChartsNarrowSplitterHandle::BesideTarget() const
{
  TChartsNarrowSplitter* owner = Owner();
  const int at = owner->TargetControl ? owner->indexOf(owner->TargetControl) : -1;
  if (at < 0)
    return false;
  const int mine = owner->indexOf(const_cast<TChartsNarrowSplitterHandle*>(this));
  // Qt gives the handle in front of pane i the index i. With three panes, target 1 blends with
  // handle 2, and target 2, the last, also with handle 2.
  return owner->TargetBeforeHandle() ? mine == at + 1 : mine == at;
}

// Needs a live target, which paintEvent checks first. A scroll bar sits at the far edge of its
// pane and touches the handle only when the target comes before it; otherwise the target's own
// background is the neighbour.
QColor TChartsNarrowSplitterHandle::StripColor() const
{
  TChartsNarrowSplitter* owner = Owner();
  if (owner->MainScrollVisible() && owner->TargetBeforeHandle())
    return ThemeQColor(TThemeColor::Form);
  return owner->TargetControl->palette().color(owner->TargetControl->backgroundRole());
}

QRect TChartsNarrowSplitterHandle::StripRect() const
{
  TChartsNarrowSplitter* owner = Owner();
  QRect strip = rect();
  const int line = Scale(this, 1);
  const bool before = owner->TargetBeforeHandle();
  if (orientation() == Qt::Horizontal) {
    if (before)
      strip.setRight(strip.right() - line);
    else
      strip.setLeft(strip.left() + line);
    // The light theme's scroll bar leaves the strip one pixel more than the dark theme's.
    const bool dark = IsDarkTheme();
    // With a handle 300 pixels high and a scroll bar extent of 17, the bottom moves from 299 to
    // 282 in the dark theme and to 283 in the light one.
    if (owner->CrossScrollVisible())
      strip.setBottom(strip.bottom() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                      (dark ? 0 : 1));
  } else {
    if (before)
      strip.setBottom(strip.bottom() - line);
    else
      strip.setTop(strip.top() + line);
    if (owner->CrossScrollVisible())
      strip.setRight(strip.right() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
  }
  return strip;
}

void TChartsNarrowSplitterHandle::paintEvent(QPaintEvent* event)
{
  if (!Owner()->TargetControl || !BesideTarget()) {
    QSplitterHandle::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // The window colour goes down first over the whole handle; it stays visible as the line and
  // beside the other scroll bar, where the strip does not reach.
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.fillRect(StripRect(), StripColor());
}
