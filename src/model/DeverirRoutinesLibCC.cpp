/*
 * Runs library calls for worker threads and forms: lists are fetched on the calling thread and
 * passed to a completion on the main thread, form services are closed on a thread of their own,
 * and the state of criteria lists is collected into one struct.
 */
#include "model/DeverirRoutinesLibCC.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"

namespace {

// Hands the fetched items to the completion on the main thread, waiting until it has run.
bool CompleteInMainThread(bool ret, const TStringItems& tmpStrings, uint32_t formID,
                          const TMiscListCompletion& completionBlockInMainThread)
{
  // The lambda can capture by reference because Synchronize returns only after it has run.
  DeverirThreadCenter->Synchronize([&] {
    // Tested on the main thread just before the call, so a form that closed during the fetch gets
    // no completion; the result is still returned.
    if (IsFormIDAlive(formID) && completionBlockInMainThread)
      completionBlockInMainThread(ret, tmpStrings);
  });
  return ret;
}

} // namespace

bool ObtainMiscListForThread(TDeverirHandle hCMBase, TCMMiscInfo miscEnum, const void* miscParams, bool refresh,
                             bool muteError, uint32_t formID, const TMiscListCompletion& completionBlockInMainThread)
{
  TStringItems tmpStrings;
  const bool ret = CCDeverir->obtainMiscList(hCMBase, miscEnum, miscParams, refresh, muteError, &tmpStrings);
  return CompleteInMainThread(ret, tmpStrings, formID, completionBlockInMainThread);
}

bool ObtainMiscListForEnumGroupForThread(TDeverirHandle hCMBase, TCMMiscInfoGroup miscEnumGroup, const void* miscParams,
                                         bool refresh, bool muteError, uint32_t formID,
                                         const TMiscListCompletion& completionBlockInMainThread)
{
  TStringItems tmpStrings;
  const bool ret =
    CCDeverir->obtainMiscListForEnumGroup(hCMBase, miscEnumGroup, miscParams, refresh, muteError, &tmpStrings);
  return CompleteInMainThread(ret, tmpStrings, formID, completionBlockInMainThread);
}

void CloseDeleteFormServiceAsync(TDeverirHandle hFormService)
{
  if (hFormService == 0)
    return;
  // The handle is captured by value because the caller returns without waiting. One thread does
  // both steps, so closing ends before deletion begins.
  DeverirThreadCenter->StartThread([ACMFormService = hFormService] {
    CCDeverir->closeFormService(ACMFormService);
    CCDeverir->deleteFormService(ACMFormService);
  });
}

TCriteriaListsStatus ObtainCriteriaListsStatus(TDeverirHandle hCMFormService, TDeverirHandle owner,
                                               const std::array<TDeverirHandle, 3>& lists,
                                               const std::array<bool, 3>& flags)
{
  TCriteriaListsStatus status;
  // A list whose flag is false is not queried and keeps the struct's initial values.
  for (size_t i = 0; i < lists.size(); ++i)
    if (flags[i]) {
      status.Valid[i] = CCDeverir->chartsWorkspaceFormObtainIsValid(hCMFormService, lists[i]);
      status.Pending[i] = CCDeverir->chartsWorkspaceFormHasSQLCriteriaPendingChanges(hCMFormService, owner, lists[i]);
    }
  return status;
}
