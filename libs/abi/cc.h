// Types that cross the boundary of the core library (libcc.so).
#pragma once

#include "DeverirAbi.h"

// Delivers one notification to a registration: both names are UTF-8. The observer, the target
// and the user information are the program's own pointers, handed back as they were registered.
typedef void (*TCCNotificationCallback)(void* observer, void* methodObject, const char* methodName,
                                        const char* notificationName, TDeverirHandle subject,
                                        void* ccUserInfo, void* uiUserInfo);
