// The notification center of an engine context: registrations of (observer, target, handler
// name, notification name, subject), posting and removal.
//
// Threads: every function may be called from any thread, also from inside a delivery. A post
// delivers on the posting thread, with no engine lock held. A registration removed before its
// call starts is never called; calls already running on other threads are not interrupted:
// the remover asks WaitRemovedCalls until they have returned. That includes the calls of matching
// registrations that another thread (a handler, say) removed while they were running.
#pragma once

#include "cc_engine.h"

#include <string>

namespace Engine {

struct TNotificationRegistration {
  void* Observer = nullptr;
  void* Target = nullptr;
  std::string HandlerName;
  std::string NotificationName;
  // Nil registers for the name from any subject.
  TDeverirHandle Subject = 0;
  void* UserInfo = nullptr;
};

// The registration's id, above zero; 0 for a center that is not live.
int32_t NotificationAddObserver(TDeverirHandle center, TNotificationRegistration registration);
void NotificationRemoveAllObserver(TDeverirHandle center, void* observer);
void NotificationRemoveAllObserver(TDeverirHandle center, void* observer, const std::string& name);
void NotificationRemoveAllObserver(TDeverirHandle center, void* observer, const std::string& name,
                                   TDeverirHandle subject);
void NotificationRemoveAllWithTarget(TDeverirHandle center, void* target);
// Delivers to every registration for name whose subject is nil or subject.
void NotificationPost(TDeverirHandle center, const std::string& name, TDeverirHandle subject, void* userInfo);
// Posts to every live center of the context, one after the other: how the engine's own events
// reach the program.
void NotificationPostToContext(TDeverirHandle context, const std::string& name, TDeverirHandle subject, void* userInfo);
// Waits up to timeoutMs for the calls still running on other threads to registrations this
// thread removed; true once there are none.
bool NotificationWaitRemovedCalls(TDeverirHandle center, int32_t timeoutMs);

} // namespace Engine
