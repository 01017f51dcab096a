// The facade's members of a notification center: made on a context and freed, observers added
// and removed, posts, and the wait for removed observers' calls to end. The center's handle
// goes first; the members are static, since a center is made from the context handle, not on a
// facade.
#include "engine/CCDeverirNotifications.h"

#include "engine/LibCC.h"

// The context comes in as an argument and FCCHandle is not read, which is why this can be called
// without a facade object. The caller keeps the returned handle and passes it as center to every
// other member here.
TDeverirHandle TCCDeverirNotificationsFamily::notificationCenterCreate(TDeverirHandle context,
                                                                       TCCNotificationCallback callback)
{
  return LibCC::notificationCenterCreate(context, callback);
}

// The handle is passed by value, so the caller's copy still holds the old value afterwards and
// must not be given to the other members again.
void TCCDeverirNotificationsFamily::notificationCenterFree(TDeverirHandle center)
{
  LibCC::notificationCenterFree(center);
}

// Nothing is copied at this level: observer, target, userInfo and both names go on as the caller's
// own pointers. Keep the answer if this one registration is to be ended later by
// notificationCenterRemoveObserver, which goes by number.
int32_t TCCDeverirNotificationsFamily::notificationCenterAddObserver(TDeverirHandle center, void* observer,
                                                                     void* target, const char* methodName,
                                                                     const char* notificationName,
                                                                     TDeverirHandle subject, void* userInfo)
{
  return LibCC::notificationCenterAddObserver(center, observer, target, methodName, notificationName, subject,
                                              userInfo);
}

void TCCDeverirNotificationsFamily::notificationCenterPost(TDeverirHandle center, const char* notificationName,
                                                           TDeverirHandle subject, void* userInfo)
{
  LibCC::notificationCenterPost(center, notificationName, subject, userInfo);
}

// The widest removal by observer, with neither name nor subject to narrow it; the two members
// below narrow it by name, then by name and subject.
void TCCDeverirNotificationsFamily::notificationCenterRemoveAllObserver(TDeverirHandle center, void* observer)
{
  LibCC::notificationCenterRemoveAllObserver(center, observer);
}

void TCCDeverirNotificationsFamily::notificationCenterRemoveAllObserverForName(TDeverirHandle center, void* observer,
                                                                               const char* notificationName)
{
  LibCC::notificationCenterRemoveAllObserverForName(center, observer, notificationName);
}

void TCCDeverirNotificationsFamily::notificationCenterRemoveAllObserverForNameAndSubject(TDeverirHandle center,
                                                                                         void* observer,
                                                                                         const char* notificationName,
                                                                                         TDeverirHandle subject)
{
  LibCC::notificationCenterRemoveAllObserverForNameAndSubject(center, observer, notificationName, subject);
}

// Goes by the target pointer given to notificationCenterAddObserver, not by its observer pointer.
// Both are void*, so the compiler does not notice a mix-up.
void TCCDeverirNotificationsFamily::notificationCenterRemoveAllObserverWithTarget(TDeverirHandle center, void* target)
{
  LibCC::notificationCenterRemoveAllObserverWithTarget(center, target);
}

void TCCDeverirNotificationsFamily::notificationCenterRemoveObserver(TDeverirHandle center, int32_t observerId)
{
  LibCC::notificationCenterRemoveObserver(center, observerId);
}

// Belongs after a removal and before the removed observer's data is released, since a call may
// still be running then. The entry's answer is returned as it comes.
uint8_t TCCDeverirNotificationsFamily::notificationCenterWaitRemovedCalls(TDeverirHandle center, int32_t timeoutMs)
{
  return LibCC::notificationCenterWaitRemovedCalls(center, timeoutMs);
}
