// The core library's projection objects: a projection list (type Projections) holds projections
// (type Projection), each naming a field and whether it takes part; the list says whether its
// fields are the ones passed on (include) or the ones left out (exclude), and for MongoDB whether
// "_id" is left out. The wrappers are made for one task over a handle: set the handle, open
// access, read or write, close access.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"

enum TCMProjectionType : int32_t { ProjectionTypeInclude = 0, ProjectionTypeExclude = 1 };

class TCMProjection : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Projection.tbl"
#include "PropertyEnumerators.inc"
  };
};

class TCMProjections : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/filters/Projections.tbl"
#include "model/PropertyMembers.inc"

  uint32_t ProjectionsCount() { return readListCount(pnProjections); }
  TDeverirHandle GetProjection(int32_t index) { return readObject(pnProjections, index); }
  TDeverirHandle insertProjection(int32_t index)
  {
    return insertNewObject(pnProjections, TCMObjectType::Projection, index);
  }
  void removeAllProjection() { removeAllObjects(pnProjections, true); }
};
