// Making a wrapper for a handle from the object-type table (CMObjectTypeTable.h). The wrapper
// registry (CMBase.h) creates its wrappers here; code that needs a wrapper for one task only
// calls it itself and frees the result.
#pragma once

#include "model/CMBase.h"

// A new wrapper of the class of the type's row, without a handle and unregistered, owned by the
// caller; nil for a type without a row. For a wrapper needed before its handle is known, or
// only for what its class answers.
TCMBase* CreateCMBaseForObjectType(TCMObjectType objectType);
// A new, unregistered wrapper of the class that the handle's object type calls for, with its
// handle set and empty caches, owned by the caller; nil for a nil handle or an object type
// without a wrapper class.
TCMBase* CreateCMBaseForHandle(TDeverirHandle handle);
