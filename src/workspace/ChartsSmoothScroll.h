// Smooth wheel scrolling: instead of jumping by whole lines, a control glides towards the
// position the wheel asks for and eases out as it gets there; further notches during the glide
// move the goal on. TChartsSmoothScroll animates any control through five closures that read and
// write its scroll position; TChartsVTreeSmoothScroll supplies them for a scroll area (trees,
// lists, the page and chart strips of the dashboard designer).
//
// The owner creates the object after the control exists and frees it before the control goes.
// Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QScrollBar;
class QTimer;
class QWheelEvent;

using TScrollPositionGetter = std::function<int()>;
using TScrollPositionSetter = std::function<void(int position)>;
using TScrollIncrementGetter = std::function<int(const QWheelEvent& message)>;

class TChartsSmoothScroll : public QObject {
  Q_OBJECT
public:
  // The wheel events of AControl are taken over (watched is the widget that receives them: the
  // viewport of a scroll area).
  TChartsSmoothScroll(QObject* AControl, TScrollPositionGetter AGetPos, TScrollPositionSetter ASetPos,
                      TScrollPositionGetter AGetMinLimit, TScrollPositionGetter AGetMaxLimit,
                      TScrollIncrementGetter AGetIncrement);
  ~TChartsSmoothScroll() override;

  bool IsAnimating() const;
  double Target() const { return FTarget; }
  double Current() const { return FCurrent; }

  // One wheel message; always consumed.
  void WheelMessage(const QWheelEvent& message);
  // One step of the animation, dt seconds after the last (a late step counts as 16 ms).
  void AnimationStep(double dt);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void BeginSmoothScroll(const QWheelEvent& /*message*/) {}
  virtual void EndSmoothScroll() {}

private:
  void Tick();
  double Clamped(double target) const;

  QPointer<QObject> FTargetControl;
  QTimer* FAnimTimer = nullptr;
  TScrollPositionGetter FGetPosition;
  TScrollPositionSetter FSetPosition;
  TScrollPositionGetter FGetMinLimit;
  TScrollPositionGetter FGetMaxLimit;
  TScrollIncrementGetter FGetIncrement;
  QElapsedTimer FClock;
  qint64 FLastTick = 0;
  double FCurrent = 0;
  double FTarget = 0;
};

// A scroll area scrolls along its vertical bar when that has room, else along its horizontal
// one. One notch moves the system's wheel lines times the bar's single step, or a whole page with
// Ctrl held.
class TChartsVTreeSmoothScroll : public TChartsSmoothScroll {
  Q_OBJECT
public:
  explicit TChartsVTreeSmoothScroll(QAbstractScrollArea* AVTree);

protected:
  void BeginSmoothScroll(const QWheelEvent& message) override;

private:
  QScrollBar* Bar() const;
  int Increment(const QWheelEvent& message) const;

  QPointer<QAbstractScrollArea> FTargetVTree;
  bool FIsScrollingVertically = false;
  bool FIsScrollingHorizontally = false;
};
