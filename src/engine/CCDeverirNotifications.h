// The facade's members of a notification center: made on a context and freed, observers added
// and removed, posts, and the wait for removed observers' calls to end. The center's handle
// goes first; the members are static, since a center is made from the context handle, not on a
// facade.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirNotificationsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Notifications).
#include "CCDeverirNotificationsForwarders.inc"

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
