// The fixed ways in which forms ask the core library for lists of choices from a worker and
// get the answer on the main thread, and give a form service back without blocking the window
// that closes.
#pragma once

#include "engine/CCDeverir.h"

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

// Returns at once; a worker closes the form service and then deletes it. The form gives the
// handle up with this call. A nil handle starts nothing.
void CloseDeleteFormServiceAsync(TDeverirHandle hFormService);
