/*
 * Runs closures on the main thread, now or later. Two functions run the step at once on that
 * thread and otherwise give it to the thread center; the other two return first and leave the step
 * to the event loop, held by a child object of the owner.
 */
#include "forms/MainThreadSteps.h"

#include "core/DeverirThreadCenter.h"
#include "core/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

// A step posted below the priority of the window's repaint requests; a child of the step's owner,
// so that an owner gone before the event takes the step with it.
class TAfterPaintsStep : public QObject {
public:
  TAfterPaintsStep(QObject* owner, std::function<void()> step) : QObject(owner), FStep(std::move(step)) {}

  bool event(QEvent* event) override
  {
    if (event->type() != Type())
      return QObject::event(event);
    // The step lives in a local from here, because it may delete the owner, and this object with
    // it, while it runs.
    const std::function<void()> step = std::move(FStep);
    deleteLater();
    step();
    return true;
  }

  static QEvent::Type Type()
  {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
  }

private:
  std::function<void()> FStep;
};

} // namespace

void QueueStepInMainThread(std::function<void()> step)
{
  if (IsMainThread())
    step();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Queue(std::move(step));
}

void SynchronizeStepInMainThread(const std::function<void()>& step)
{
  if (IsMainThread())
    step();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(step);
}

void QueueStepAfterPendingPaints(QObject* owner, std::function<void()> step)
{
  auto* posted = new TAfterPaintsStep(owner, std::move(step));
  // Qt::LowEventPriority is -1, so the event goes out at -2.
  QCoreApplication::postEvent(posted, new QEvent(TAfterPaintsStep::Type()), Qt::LowEventPriority - 1);
}

void QueueStepOnNextTurn(QObject* owner, std::function<void()> step)
{
  auto* timer = new QTimer(owner);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, owner, [timer, step = std::move(step)] {
    // A single-shot timer stops but stays; without this it would remain a child until the owner
    // goes.
    timer->deleteLater();
    step();
  });
  timer->start(0);
}
