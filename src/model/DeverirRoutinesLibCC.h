// The fixed ways in which forms ask the core library for lists of choices from a worker and
// get the answer on the main thread, and give a form service back without blocking the window
// that closes.
#pragma once

#include "engine/CCDeverir.h"

#include <array>
#include <cstdint>
#include <functional>

// Runs on the main thread with the core library's answer and the items; the items die when the
// routine returns, so the completion copies what it keeps.
using TMiscListCompletion = std::function<void(bool ret, const TStringItems& items)>;

// Meant for workers: the core library is asked on the calling thread, then the completion runs
// on the main thread while the worker waits, and only while the form formID is alive. On the
// main thread the whole routine runs there. The core library's answer either way; a nil
// completion only fetches.
bool ObtainMiscListForThread(TDeverirHandle hCMBase, TCMMiscInfo miscEnum, const void* miscParams, bool refresh,
                             bool muteError, uint32_t formID, const TMiscListCompletion& completionBlockInMainThread);
bool ObtainMiscListForEnumGroupForThread(TDeverirHandle hCMBase, TCMMiscInfoGroup miscEnumGroup, const void* miscParams,
                                         bool refresh, bool muteError, uint32_t formID,
                                         const TMiscListCompletion& completionBlockInMainThread);

// The state of a designer's three criteria lists (a chart's data filter, display filter and
// sort; a data source's filter, sort and projection) as the core library judges them: whether
// each is valid and whether it holds edits not yet applied. Only the flagged lists are asked
// about; the others count as valid and unchanged. Meant for workers.
struct TCriteriaListsStatus {
  std::array<bool, 3> Valid{true, true, true};
  std::array<bool, 3> Pending{};
};
TCriteriaListsStatus ObtainCriteriaListsStatus(TDeverirHandle hCMFormService, TDeverirHandle owner,
                                               const std::array<TDeverirHandle, 3>& lists,
                                               const std::array<bool, 3>& flags);

// Returns at once; a worker closes the form service and then deletes it. The form gives the
// handle up with this call. A nil handle starts nothing.
void CloseDeleteFormServiceAsync(TDeverirHandle hFormService);
