#include "engine/VFControl.h"

#include "core/MainThread.h"
#include "engine/LibVF.h"
#include "engine/VFContext.h"

#include <mutex>
#include <set>

namespace {

std::mutex LiveControlsLock;
std::set<const void*> LiveControls;

const void* UserOf(const TVFControl* control) { return static_cast<const void*>(control); }

} // namespace

TVFControl::TVFControl(TVFContext* context) : FVFContext(context) {}

TVFControl::~TVFControl()
{
  std::lock_guard lock(LiveControlsLock);
  LiveControls.erase(UserOf(this));
}

// Qt draws in logical pixels whatever the screen's density, so the library's factor starts at
// 1.0 and Qt's own scaling takes care of density changes.
void TVFControl::InitializeControl()
{
  FVFControlHandle = CreateControlHandle();
  {
    std::lock_guard lock(LiveControlsLock);
    LiveControls.insert(UserOf(this));
  }
  LibVF::vf_controlRegisterCallback(FVFControlHandle, const_cast<void*>(UserOf(this)), VFControlCallback);
  if (FVFContext)
    FVFContext->AddControl(this);
  LibVF::vf_controlSetScalingFactor(FVFControlHandle, 1.0);
}

void TVFControl::FinalizeControl()
{
  {
    std::lock_guard lock(LiveControlsLock);
    LiveControls.erase(UserOf(this));
  }
  if (FVFContext)
    FVFContext->RemoveControl(this);
  FreeControlHandle();
  FVFControlHandle = 0;
}

double TVFControl::ScalingFactor() const { return LibVF::vf_controlGetScalingFactor(FVFControlHandle); }

void TVFControl::ActivateUseCase(int32_t useCase) { LibVF::vf_controlActivateUseCase(FVFControlHandle, useCase); }

void TVFControl::DeactivateUseCase(int32_t useCase) { LibVF::vf_controlDeactivateUseCase(FVFControlHandle, useCase); }

void TVFControl::ResetUseCases() { LibVF::vf_controlResetUseCases(FVFControlHandle); }

QCursor TVFControl::VFCursorToCursor(int32_t cursor) { return QCursor(static_cast<Qt::CursorShape>(cursor)); }

void TVFControl::HandleCallback(int32_t, uint64_t, int64_t) {}

bool TVFControl::IsLive(const void* user)
{
  std::lock_guard lock(LiveControlsLock);
  return LiveControls.count(user) > 0;
}

void VFControlCallback(void* user, int32_t message, uint64_t wParam, int64_t lParam)
{
  if (!user)
    return;
  // Controls are destroyed on the main thread. A call from a worker (a workspace freed there
  // repaints the views of its diagrams) holds the live set while the control takes its message,
  // so that the control cannot be finalised in the middle of it.
  std::unique_lock lock(LiveControlsLock, std::defer_lock);
  if (!IsMainThread())
    lock.lock();
  if (lock.owns_lock() ? LiveControls.count(user) == 0 : !TVFControl::IsLive(user))
    return;
  // An exception must not cross the library's frames.
  try {
    static_cast<TVFControl*>(user)->HandleCallback(message, wParam, lParam);
  } catch (...) {
  }
}
