// The engine context of an application and the services that hang off it.
#pragma once

#include "DeverirAbi.h"
#include "cc.h"

namespace Engine {

TDeverirHandle ContextCreate(int32_t appCode);
void ContextRelease(TDeverirHandle context);
// The context object of a context handle; nil for a handle that is not a live context.
TDeverirHandle ContextObject(TDeverirHandle context);

// A notification center delivers through callback; nil when context is not a live context.
TDeverirHandle NotificationCenterCreate(TDeverirHandle context, TCCNotificationCallback callback);
void NotificationCenterFree(TDeverirHandle center);

} // namespace Engine
