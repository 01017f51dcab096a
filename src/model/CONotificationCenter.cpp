#include "model/CONotificationCenter.h"

#include "engine/LibCC.h"

TCONotificationCenter* CONotificationCenter = nullptr;

namespace {

// Delivers a notification to the handler its registration names. Nothing registers yet, so
// there is nothing to deliver; handlers arrive with the object model's observers.
void NotificationCenterCallback(void* observer, void* methodObject, const char* methodName,
                                const char* notificationName, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo)
{
}

} // namespace

TCONotificationCenter::TCONotificationCenter(TDeverirHandle CCDeverirHandle)
  : FCCHandle(LibCC::notificationCenterCreate(CCDeverirHandle, NotificationCenterCallback))
{
}

TCONotificationCenter::~TCONotificationCenter()
{
  LibCC::notificationCenterFree(FCCHandle);
}
