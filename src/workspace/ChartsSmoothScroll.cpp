/*
 * Turns wheel notches on a control into a timed glide of its scroll position. The event filter
 * hands wheel events to WheelMessage, which sets a clamped FTarget and starts the timer; each Tick
 * measures the elapsed time, and AnimationStep moves FCurrent towards the target, writes it and
 * stops the timer on arrival. The scroll-area subclass supplies the closures and picks its bar in
 * BeginSmoothScroll, which therefore has to run before limits, position or increment are read.
 */
#include "workspace/ChartsSmoothScroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int AnimationInterval = 12; // ms
constexpr double LateStep = 0.1;      // s
constexpr double LateStepAs = 0.016;  // s
// Rate of the exponential approach, per second: a 12 ms step covers 1 - exp(-20 * 0.012), about
// 21% of the remaining distance.
constexpr double Easing = 20;
constexpr double CloseEnough = 2;

} // namespace

TChartsSmoothScroll::TChartsSmoothScroll(QObject* AControl, TScrollPositionGetter AGetPos,
                                         TScrollPositionSetter ASetPos, TScrollPositionGetter AGetMinLimit,
                                         TScrollPositionGetter AGetMaxLimit, TScrollIncrementGetter AGetIncrement)
    : FTargetControl(AControl), FGetPosition(std::move(AGetPos)), FSetPosition(std::move(ASetPos)),
      FGetMinLimit(std::move(AGetMinLimit)), FGetMaxLimit(std::move(AGetMaxLimit)),
      FGetIncrement(std::move(AGetIncrement))
{
  FClock.start();
  FAnimTimer = new QTimer(this);
  FAnimTimer->setInterval(AnimationInterval);
  // A precise timer keeps the 12 ms steps regular while a glide runs.
  FAnimTimer->setTimerType(Qt::PreciseTimer);
  connect(FAnimTimer, &QTimer::timeout, this, [this] { Tick(); });
  if (FTargetControl)
    FTargetControl->installEventFilter(this);
}

TChartsSmoothScroll::~TChartsSmoothScroll()
{
  if (FTargetControl)
    FTargetControl->removeEventFilter(this);
  FAnimTimer->stop();
}

bool TChartsSmoothScroll::IsAnimating() const { return FAnimTimer->isActive(); }

bool TChartsSmoothScroll::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FTargetControl && event->type() == QEvent::Wheel) {
    WheelMessage(*static_cast<QWheelEvent*>(event));
    event->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// The target stays within the limits; when they cross, the minimum wins.
double TChartsSmoothScroll::Clamped(double target) const
{
  const double min = FGetMinLimit();
  const double max = FGetMaxLimit();
  if (target >= max)
    target = max;
  if (target < min)
    target = min;
  return target;
}

void TChartsSmoothScroll::WheelMessage(const QWheelEvent& message)
{
  const bool animating = IsAnimating();
  if (!animating)
    BeginSmoothScroll(message);
  // Two zero limits mean there is nothing to scroll; the subclass reports them too while Bar() is
  // null.
  if (FGetMinLimit() == 0 && FGetMaxLimit() == 0) {
    if (!animating)
      EndSmoothScroll();
    return;
  }
  // Positive away from the user; a fraction for high-resolution wheels.
  const QPoint delta = message.angleDelta();
  const double steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
  if (animating) {
    // Counts from the old target, not from the position reached so far, so quick notches add up in
    // full.
    FTarget = Clamped(FTarget - steps * FGetIncrement(message));
    return;
  }
  FCurrent = FGetPosition();
  FTarget = Clamped(FCurrent - steps * FGetIncrement(message));
  if (FTarget == FCurrent) {
    EndSmoothScroll();
    return;
  }
  // Without this the first step would include the idle time since the last glide.
  FLastTick = FClock.nsecsElapsed();
  FAnimTimer->start();
}

void TChartsSmoothScroll::Tick()
{
  const qint64 now = FClock.nsecsElapsed();
  const double dt = double(now - FLastTick) / 1e9;
  FLastTick = now;
  AnimationStep(dt);
}

void TChartsSmoothScroll::AnimationStep(double dt)
{
  // Taken in full, a 0.2 s stall would cover 98% of the way and look like a jump; as 16 ms it
  // covers about 27%.
  if (dt > LateStep)
    dt = LateStepAs;
  FCurrent += (FTarget - FCurrent) * (1 - std::exp(-Easing * dt));
  // The exponential approach never quite arrives, so the last stretch is snapped. EndSmoothScroll
  // runs before the final position is written, so an override has to leave the setter working.
  if (std::abs(FTarget - FCurrent) < CloseEnough) {
    FCurrent = FTarget;
    FAnimTimer->stop();
    EndSmoothScroll();
  }
  // Halves round to even.
  FSetPosition(int(std::nearbyint(FCurrent)));
}

// The closures capture this before FTargetVTree is constructed; that works because the base
// constructor only stores them.
TChartsVTreeSmoothScroll::TChartsVTreeSmoothScroll(QAbstractScrollArea* AVTree)
    : TChartsSmoothScroll(
        AVTree ? AVTree->viewport() : nullptr, [this] { return Bar() ? Bar()->value() : 0; },
        [this](int position) {
          if (QScrollBar* bar = Bar())
            bar->setValue(position);
        },
        [this] { return Bar() ? Bar()->minimum() : 0; }, [this] { return Bar() ? Bar()->maximum() : 0; },
        [this](const QWheelEvent& message) { return Increment(message); }),
      FTargetVTree(AVTree)
{}

QScrollBar* TChartsVTreeSmoothScroll::Bar() const
{
  if (!FTargetVTree)
    return nullptr;
  if (FIsScrollingVertically)
    return FTargetVTree->verticalScrollBar();
  if (FIsScrollingHorizontally)
    return FTargetVTree->horizontalScrollBar();
  return nullptr;
}

void TChartsVTreeSmoothScroll::BeginSmoothScroll(const QWheelEvent&)
{
  // Chosen once per glide, so the axis cannot change midway. With no room on either bar both flags
  // are false and Bar() gives null.
  const auto counts = [](const QScrollBar* bar) { return bar && bar->maximum() > bar->minimum(); };
  FIsScrollingVertically = FTargetVTree && counts(FTargetVTree->verticalScrollBar());
  FIsScrollingHorizontally = FTargetVTree && !FIsScrollingVertically && counts(FTargetVTree->horizontalScrollBar());
}

int TChartsVTreeSmoothScroll::Increment(const QWheelEvent& message) const
{
  const QScrollBar* bar = Bar();
  if (!bar)
    return 0;
  if (message.modifiers() & Qt::ControlModifier)
    return FIsScrollingVertically ? FTargetVTree->viewport()->height() : FTargetVTree->viewport()->width();
  return QApplication::wheelScrollLines() * bar->singleStep();
}
