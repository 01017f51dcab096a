// The facade's members over the core library's objects: where an object stands (its holder,
// parent, project, server, catalog, schema, cloud), its type and connection kind, and the reads and
// writes of its properties through an accessor (TCCDeverir::beginReadAccess and its kin). Only
// the members that make, remove or encipher objects pass the context and are called on the facade;
// the others are static.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirObjectsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Objects).
#include "CCDeverirObjectsForwarders.inc"

  void writeEncryptedString(TDeverirHandle accessor, int32_t property, const char* value, int64_t index);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
