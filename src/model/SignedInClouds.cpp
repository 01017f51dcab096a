/*
 * Lists a context's clouds under the list's lock, then drops those the core library reports as
 * signed out or expired; a null context or an absent core library gives an empty list.
 */
#include "model/SignedInClouds.h"

#include "engine/CCDeverir.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"

QList<TSignedInCloud> SignedInClouds(TCMContext* context)
{
  QList<TSignedInCloud> clouds;
  if (!context || !CCDeverir)
    return clouds;
  {
    // The inner block ends this lock before the sign-in queries below run.
    const auto locked = context->CloudList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(handle, false))) {
        // A private cloud's name is read from the core library.
        const TCMReadAccess access(*cloud);
        clouds.append({handle, cloud->FCloudInstanceUUID_Cache, cloud->GetDisplayName(),
                       dynamic_cast<TCMPublicCloud*>(cloud) != nullptr});
      }
  }
  clouds.removeIf([](const TSignedInCloud& cloud) {
    return !CCDeverir->deverirSyncIsSignedIn(cloud.Uuid) || CCDeverir->deverirSyncIsExpired(cloud.Uuid);
  });
  return clouds;
}

bool HasActiveCloudSignIn(TCMContext* context) { return !SignedInClouds(context).isEmpty(); }
