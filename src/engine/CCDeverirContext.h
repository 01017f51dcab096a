// The facade's members that make and release the engine context, load and release the
// database clients, register the program's callbacks and run a block on the context, and build
// pointer vectors. They take no facade: start-up calls them before one exists and after it has
// gone, so they are the family's static members.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirContextFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Context).
#include "CCDeverirContextForwarders.inc"

  // The HTTP client that carries the cloud client's requests.
  static void registerCloudHttpTransport(TCCCloudHttpTransport transport);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
