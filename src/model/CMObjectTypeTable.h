// The object-type table: which wrapper class stands for which of the core library's object
// types. It is how a handle met anywhere (a child list, a notification, a form service) becomes
// a wrapper of the right class; a type without a row gets no wrapper, and every routine that
// consults the table answers nil for it.
//
// Each family of wrapper classes brings its own rows and registers them from its step of the
// module initialization list (nothing registers itself from a static constructor), so adding a
// class never means editing a central list. The rows are registered before any worker thread
// starts and withdrawn after the last one ended; a lookup takes no lock and allocates nothing,
// and may run on any thread.
#pragma once

#include "model/CMBase.h"
#include "model/CMObjectType.h"

#include "DeverirAbi.h"

#include <cstdint>
#include <span>

struct TCMObjectTypeRow {
  TCMObjectType ObjectType;
  const TCMBaseClass* Class;
};

// Several types may share a class. A row for a type that already has one replaces it; a type
// outside the core library's range is ignored.
void RegisterCMObjectTypeRows(std::span<const TCMObjectTypeRow> rows);
// Withdraws the rows that still stand as given (a row replaced since is left alone).
void UnregisterCMObjectTypeRows(std::span<const TCMObjectTypeRow> rows);

// The class of the type's row; nil for a type without one, negative and out-of-range values
// included.
const TCMBaseClass* ObtainClassForObjectType(int32_t objectType);
// Nil for a nil handle; otherwise the class of the handle's current object type, asked of the
// core library on every call (a handle may come to name another kind of object).
const TCMBaseClass* ObtainClassForHandle(TDeverirHandle handle);
