// The facade's members of a notification center: made on a context and freed, observers added
// and removed, posts, and the wait for removed observers' calls to end. The center's handle
// goes first; the members are static, since a center is made from the context handle, not on a
// facade.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirNotificationsFamily : protected TCCDeverirFamily {
public:
  static TDeverirHandle notificationCenterCreate(TDeverirHandle context, TCCNotificationCallback callback);
  static void notificationCenterFree(TDeverirHandle center);
  static int32_t notificationCenterAddObserver(TDeverirHandle center, void* observer, void* target,
                                               const char* methodName, const char* notificationName,
                                               TDeverirHandle subject, void* userInfo);
  static void notificationCenterPost(TDeverirHandle center, const char* notificationName, TDeverirHandle subject,
                                     void* userInfo);
  static void notificationCenterRemoveAllObserver(TDeverirHandle center, void* observer);
  static void notificationCenterRemoveAllObserverForName(TDeverirHandle center, void* observer,
                                                         const char* notificationName);
  static void notificationCenterRemoveAllObserverForNameAndSubject(TDeverirHandle center, void* observer,
                                                                   const char* notificationName,
                                                                   TDeverirHandle subject);
  static void notificationCenterRemoveAllObserverWithTarget(TDeverirHandle center, void* target);
  static void notificationCenterRemoveObserver(TDeverirHandle center, int32_t observerId);
  static uint8_t notificationCenterWaitRemovedCalls(TDeverirHandle center, int32_t timeoutMs);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
