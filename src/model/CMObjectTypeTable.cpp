/*
 * One array of atomic pointers maps type numbers to wrapper classes; a lookup by handle first asks
 * the core library for the number.
 */
#include "model/CMObjectTypeTable.h"

#include "engine/CCDeverir.h"

#include <array>
#include <atomic>

namespace {

// One slot per value of the core library's enumeration, so a lookup is one load.
std::array<std::atomic<const TCMBaseClass*>, CMObjectTypeCount> Rows{};

// Must precede each cast to size_t, which would turn -1 into a huge index.
bool InRange(int32_t objectType) { return objectType >= 0 && objectType < CMObjectTypeCount; }

} // namespace

void RegisterCMObjectTypeRows(std::span<const TCMObjectTypeRow> rows)
{
  for (const TCMObjectTypeRow& row : rows)
    if (InRange(int32_t(row.ObjectType)))
      Rows[std::size_t(row.ObjectType)].store(row.Class, std::memory_order_release);
}

void UnregisterCMObjectTypeRows(std::span<const TCMObjectTypeRow> rows)
{
  for (const TCMObjectTypeRow& row : rows) {
    if (!InRange(int32_t(row.ObjectType)))
      continue;
    // A failed exchange overwrites this copy: if class B has replaced A, withdrawing A's row
    // leaves B in place.
    const TCMBaseClass* expected = row.Class;
    Rows[std::size_t(row.ObjectType)].compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }
}

const TCMBaseClass* ObtainClassForObjectType(int32_t objectType)
{
  // Pairs with the release store, so whoever sees the pointer also sees what was written before
  // it.
  return InRange(objectType) ? Rows[std::size_t(objectType)].load(std::memory_order_acquire) : nullptr;
}

const TCMBaseClass* ObtainClassForHandle(TDeverirHandle handle)
{
  return handle != 0 ? ObtainClassForObjectType(TCCDeverir::getObjectType(handle)) : nullptr;
}
