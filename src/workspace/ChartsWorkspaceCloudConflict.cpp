/*
 * Leads a conflict report from the core library to the reopening of a workspace. Resolve refreshes
 * the object's properties on a worker and queues ShowBox for the main thread, where ObjectToReopen
 * turns the checked radio into a handle. ReopenWhenIdle emits ReopenRequested at once, or parks
 * the handle in FReopenObject until CriticalWorkEnded emits it.
 */
#include "workspace/ChartsWorkspaceCloudConflict.h"

#include "cloud/ResolveConflictDialogForm.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "forms/BaseForm.h"
#include "model/CMBase.h"
#include "model/CMObject.h"

#include <QRadioButton>

#include <utility>

TChartsWorkspaceCloudConflict::TChartsWorkspaceCloudConflict(TBaseForm* window,
                                                             std::function<TDeverirHandle()> contextObject)
    : QObject(window), FWindow(window), FContextObject(std::move(contextObject))
{
  connect(&TCriticalWorkers::Instance(), &TCriticalWorkers::Ended, this,
          &TChartsWorkspaceCloudConflict::CriticalWorkEnded);
}

void TChartsWorkspaceCloudConflict::Resolve(TDeverirHandle object)
{
  // A report that was on its way while the window went on to another workspace is not its own.
  if (!object || object != FContextObject() || !DeverirThreadCenter)
    return;
  // Read here and captured by value, so the worker need not touch the window to address its queued
  // step.
  const uint32_t formID = FWindow->FormID();
  DeverirThreadCenter->StartThread([this, formID, object] {
    // The box reads the object's cached properties: they are read again, the wrapper made if none was.
    if (auto* wrapper = dynamic_cast<TCMObject*>(ObtainCMBase(object, true))) {
      const TCMReadAccess access(*wrapper);
      wrapper->fetchProperties();
    }
    DeverirThreadCenter->QueueForForm(formID, [this, object] { ShowBox(object); });
  });
}

void TChartsWorkspaceCloudConflict::ShowBox(TDeverirHandle object)
{
  TResolveConflictDialogForm box(FWindow);
  box.PrepareShow(object);
  if (box.exec() != QDialog::Accepted)
    return;
  // A handle of 0 means that nothing is to be opened anew, and the window stays as it is.
  if (const TDeverirHandle reopen = ObjectToReopen(box, object))
    ReopenWhenIdle(reopen);
}

TDeverirHandle TChartsWorkspaceCloudConflict::ObjectToReopen(const TResolveConflictDialogForm& box,
                                                             TDeverirHandle object)
{
  if (box.rbKeepServer->isChecked())
    return object;
  if (box.rbKeepBoth->isChecked())
    return box.NewObjectHandle();
  return 0;
}

void TChartsWorkspaceCloudConflict::ReopenWhenIdle(TDeverirHandle object)
{
  if (IsCriticalThreadOpen(FWindow)) {
    // One handle can wait: a later choice replaces an earlier one.
    FReopenObject = object;
    return;
  }
  emit ReopenRequested(object);
}

void TChartsWorkspaceCloudConflict::CriticalWorkEnded(const QObject* owner)
{
  // The signal comes from a shared instance, so the ends of other windows' workers arrive here
  // too.
  if (owner != FWindow || !FReopenObject)
    return;
  // The member is cleared before the signal goes out, so a worker ending while the slots run
  // cannot request the same opening twice.
  emit ReopenRequested(std::exchange(FReopenObject, 0));
}
