#include "core/FormWorkerMarks.h"

#include "core/DeverirThreadCenter.h"
#include "core/MainThread.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

namespace {

// Touched on the main thread only. Plain references: a form destroyed while marked stays
// listed until it is unmarked.
QList<const QObject*>& CriticalForms()
{
  static QList<const QObject*> forms;
  return forms;
}

QHash<const QObject*, int>& WorkerCounts()
{
  static QHash<const QObject*, int> counts;
  return counts;
}

bool IsForm(const QObject* owner) { return qobject_cast<const QWidget*>(owner) != nullptr; }

void OnMainThread(const std::function<void()>& step)
{
  if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(step);
  else if (IsMainThread())
    step();
}

} // namespace

void BeginCriticalThreadOpen(QObject* AOwner)
{
  if (!IsForm(AOwner))
    return;
  OnMainThread([AOwner] {
    if (!CriticalForms().contains(AOwner))
      CriticalForms().append(AOwner);
  });
  BeginThreadOpen(AOwner);
}

// A worker may end after its form is gone: the owner is only a key here, never dereferenced,
// and one that was never marked finds nothing to unmark.
void EndCriticalThreadOpen(QObject* AOwner)
{
  OnMainThread([AOwner] {
    if (CriticalForms().removeOne(AOwner))
      emit TCriticalWorkers::Instance().Ended(AOwner);
  });
  EndThreadOpen(AOwner);
}

TCriticalWorkers& TCriticalWorkers::Instance()
{
  static TCriticalWorkers instance;
  return instance;
}

bool IsCriticalThreadOpen(QObject* AOwner) { return IsForm(AOwner) && CriticalForms().contains(AOwner); }

void BeginThreadOpen(QObject* AOwner)
{
  if (IsForm(AOwner))
    OnMainThread([AOwner] { ++WorkerCounts()[AOwner]; });
}

void EndThreadOpen(QObject* AOwner)
{
  OnMainThread([AOwner] {
    const auto it = WorkerCounts().find(AOwner);
    if (it == WorkerCounts().end())
      return;
    if (--it.value() == 0)
      WorkerCounts().erase(it);
  });
}

int ThreadOpenCount(QObject* AOwner) { return WorkerCounts().value(AOwner, 0); }
