// Objects as a whole, over the engine's object store.
#include "cc_exports.h"

#include "engine/EngineObjectStore.h"
#include "engine/EngineVectors.h"

using Engine::TAccessKind;

CC_EXPORT_beginReadAccess { return Engine::BeginAccess(object, TAccessKind::Read); }
CC_EXPORT_beginUnsafeAccess { return Engine::BeginAccess(object, TAccessKind::Unsafe); }

// The store neither deletes single objects on request nor knows which property names an
// object: both are not available.
CC_EXPORT_deleteObject { return 0; }
CC_EXPORT_renameObject { return 0; }

// The information rows of the object's type, appended in parallel; a type without any leaves
// the vectors as they came.
CC_EXPORT_obtainObjectInfo
{
  for (const Engine::TObjectInfoRow& row : Engine::ObjectInfoOf(object)) {
    Engine::StrVectorAppend(names, row.Name);
    Engine::IntVectorAppend(indexes, row.Property);
    Engine::IntVectorAppend(subObjectIdentifiers, row.SubObject);
    Engine::IntVectorAppend(valueKinds, row.ValueKind);
  }
}
