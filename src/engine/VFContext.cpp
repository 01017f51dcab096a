/*
 * Ties context and diagram objects to library handles and routes the library's messages back to
 * them. A context puts its address in a set of live contexts and registers the same address as the
 * callback's user pointer. The callback looks the address up before casting it, so a message for a
 * destroyed context is dropped. Adding or removing a control or diagram changes both the library's
 * side and the object's back pointer.
 */
#include "engine/VFContext.h"

#include "engine/LibVF.h"
#include "engine/VFControl.h"

#include <mutex>
#include <set>

namespace {

std::mutex LiveContextsLock;
std::set<const void*> LiveContexts;

} // namespace

TVFContext::TVFContext(QObject* owner) : QObject(owner), FVFContextHandle(LibVF::vf_contextCreate()) { Register(); }

TVFContext::TVFContext(QObject* owner, TDeverirHandle wrapped)
    : QObject(owner), FVFContextHandle(wrapped), FOwnsHandle(false)
{
  Register();
}

void TVFContext::Register()
{
  {
    std::lock_guard lock(LiveContextsLock);
    LiveContexts.insert(static_cast<const void*>(this));
  }
  // Called after the insert, so a message sent during registration finds the context, and outside
  // the lock, because the callback takes the same non-recursive mutex through IsLive.
  LibVF::vf_contextRegisterCallback(FVFContextHandle, static_cast<void*>(this), VFContextCallback);
}

TVFContext::~TVFContext()
{
  {
    std::lock_guard lock(LiveContextsLock);
    LiveContexts.erase(static_cast<const void*>(this));
  }
  // The address is already out of the live set, so messages sent while the handle is freed are
  // dropped.
  if (FOwnsHandle && FVFContextHandle != 0)
    LibVF::vf_contextFree(FVFContextHandle);
}

bool TVFContext::IsLive(const void* user)
{
  std::lock_guard lock(LiveContextsLock);
  return LiveContexts.count(user) > 0;
}

void TVFContext::AddControl(TVFControl* control)
{
  LibVF::vf_contextAddControl(FVFContextHandle, control->VFControlHandle());
  control->SetVFContext(this);
}

void TVFContext::RemoveControl(TVFControl* control)
{
  LibVF::vf_contextRemoveControl(FVFContextHandle, control->VFControlHandle());
  control->SetVFContext(nullptr);
}

void TVFContext::AddDiagram(TVFDiagram* diagram)
{
  LibVF::vf_contextAddDiagram(FVFContextHandle, diagram->VFDiagramHandle);
  diagram->VFContext = this;
}

void TVFContext::RemoveDiagram(TVFDiagram* diagram)
{
  LibVF::vf_contextRemoveDiagram(FVFContextHandle, diagram->VFDiagramHandle);
  diagram->VFContext = nullptr;
}

void TVFContext::setActiveDiagram(TVFControl* control, TVFDiagram* diagram)
{
  LibVF::vf_contextSetActiveDiagram(FVFContextHandle, control->VFControlHandle(), diagram->VFDiagramHandle);
}

void TVFContext::HandleCallback(int32_t message, uint64_t, int64_t)
{
  if (message == vfMessageNotifyActiveDiagramChanged && OnActiveDiagramChange)
    OnActiveDiagramChange();
}

TVFDiagram::TVFDiagram(TVFContext* context, TDeverirHandle handle) : VFDiagramHandle(handle), VFContext(context)
{
  if (context)
    context->AddDiagram(this);
}

TVFDiagram::~TVFDiagram()
{
  // RemoveDiagram clears VFContext, so a diagram removed earlier is not removed twice.
  if (VFContext)
    VFContext->RemoveDiagram(this);
}

void VFContextCallback(void* user, int32_t message, uint64_t wParam, int64_t lParam)
{
  if (!user || !TVFContext::IsLive(user))
    return;
  // An exception must not cross the library's frames.
  try {
    static_cast<TVFContext*>(user)->HandleCallback(message, wParam, lParam);
  } catch (...) {
  }
}
