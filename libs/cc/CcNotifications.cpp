// The notification center of an engine context.
#include "cc_exports.h"

#include "engine/EngineNotifications.h"

namespace {

// Passes the program's notification calls to the engine's center, which is created for a context
// and named by its handle afterwards. Names arrive as C strings and go through NameOf, because
// building a std::string from null is undefined; null therefore becomes an empty name.
std::string NameOf(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

CC_EXPORT_notificationCenterCreate { return Engine::NotificationCenterCreate(context, callback); }
CC_EXPORT_notificationCenterFree { Engine::NotificationCenterFree(center); }

// The braces fill the observer record by position, so their order must match its fields. The
// returned id is what removeObserver takes.
CC_EXPORT_notificationCenterAddObserver
{
  return Engine::NotificationAddObserver(
    center, {observer, target, NameOf(methodName), NameOf(notificationName), subject, userInfo});
}

CC_EXPORT_notificationCenterRemoveObserver { Engine::NotificationRemoveObserver(center, observerId); }
CC_EXPORT_notificationCenterRemoveAllObserver { Engine::NotificationRemoveAllObserver(center, observer); }

CC_EXPORT_notificationCenterRemoveAllObserverForName
{
  Engine::NotificationRemoveAllObserver(center, observer, NameOf(notificationName));
}

CC_EXPORT_notificationCenterRemoveAllObserverForNameAndSubject
{
  Engine::NotificationRemoveAllObserver(center, observer, NameOf(notificationName), subject);
}

CC_EXPORT_notificationCenterRemoveAllObserverWithTarget { Engine::NotificationRemoveAllWithTarget(center, target); }

CC_EXPORT_notificationCenterPost { Engine::NotificationPost(center, NameOf(notificationName), subject, userInfo); }

CC_EXPORT_notificationCenterWaitRemovedCalls { return Engine::NotificationWaitRemovedCalls(center, timeoutMs) ? 1 : 0; }
