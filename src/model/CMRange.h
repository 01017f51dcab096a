// A range of a text: where it starts and how long it is. A range has no name and is never
// registered: its user makes one wrapper, points it at each range handle in turn (a collection's
// sample-document placeholders, for one), opens access, reads or writes, and closes access.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

class TCMRange : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/files/Range.tbl"
#include "model/PropertyMembers.inc"

  int64_t FLocation_Cache = 0;
  int64_t FLength_Cache = 0;

  // The caller holds read access.
  void fetchProperties() override
  {
    FLocation_Cache = Location();
    FLength_Cache = Length();
  }
};
