/*
 * Answers questions about all cloud accounts by walking the context's cloud list under its lock
 * and looking up the wrapper of each handle. Handles without a registered cloud wrapper are
 * skipped, and the answers rest on the state each cloud cached at its last fetch.
 */
#include "model/CMContext.h"

#include "model/CMCloud.h"

namespace {

// The registered cloud wrapper of a handle of the cloud list; nil for any other.
TCMCloud* RegisteredCloud(TDeverirHandle handle) { return dynamic_cast<TCMCloud*>(ObtainCMBase(handle, false)); }

} // namespace

TCCHolderStatus TCMContext::GetStatus() { return ssOpened; }

void TCMContext::fetchProperties() { FLocalProjectHandle_Cache = LocalProject(); }

int32_t TCMContext::getCloudLoggedInCount()
{
  int32_t count = 0;
  // The lock object lives until the return, so the list stays locked for the whole walk.
  const auto locked = FCloudList.LockList();
  for (const TDeverirHandle handle : locked.Items())
    if (TCMCloud* cloud = RegisteredCloud(handle); cloud && cloud->GetStatus() == ssOpened)
      ++count;
  return count;
}

int32_t TCMContext::getCloudBadgeNumber()
{
  int32_t count = 0;
  const auto locked = FCloudList.LockList();
  for (const TDeverirHandle handle : locked.Items())
    if (TCMCloud* cloud = RegisteredCloud(handle); cloud && cloud->NeedsAttention())
      ++count;
  return count;
}

TDeverirHandle TCMContext::getCloudHandleDefault()
{
  TDeverirHandle firstOpened = 0;
  const auto locked = FCloudList.LockList();
  for (const TDeverirHandle handle : locked.Items()) {
    TCMCloud* cloud = RegisteredCloud(handle);
    if (!cloud)
      continue;
    // Attention wins over list order and sign-in state: with a signed-in cloud first and one
    // needing attention second, the second is returned.
    if (cloud->NeedsAttention())
      return handle;
    if (firstOpened == 0 && cloud->GetStatus() == ssOpened)
      firstOpened = handle;
  }
  // Stays 0 when no cloud is signed in or needs attention.
  return firstOpened;
}

void TCMContext::setPublicCloudStatus(TCCHolderStatus AStatus)
{
  const auto locked = FCloudList.LockList();
  // Changes the status alone; the cached counts and user texts stay until the cloud is fetched
  // again, which also sets the status anew.
  for (const TDeverirHandle handle : locked.Items())
    if (auto* cloud = dynamic_cast<TCMPublicCloud*>(ObtainCMBase(handle, false)))
      cloud->SetStatus(AStatus);
}
