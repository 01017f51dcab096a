/*
 * Issues identities from a rising counter and keeps the live ones in one set, each step under the
 * same lock.
 */
#include "core/FormIdentities.h"

#include <mutex>
#include <unordered_set>

namespace {

struct TLiveFormIDs {
  std::mutex Lock;
  uint32_t Last = 0;
  std::unordered_set<uint32_t> Alive;
};

TLiveFormIDs& LiveFormIDs()
{
  static TLiveFormIDs ids;
  return ids;
}

} // namespace

uint32_t RegisterNewFormID()
{
  TLiveFormIDs& ids = LiveFormIDs();
  const std::lock_guard lock(ids.Lock);
  // Raised before use, so the first identity handed out is 1, not 0.
  ids.Alive.insert(++ids.Last);
  return ids.Last;
}

void RemoveFormID(uint32_t formID)
{
  TLiveFormIDs& ids = LiveFormIDs();
  const std::lock_guard lock(ids.Lock);
  ids.Alive.erase(formID);
}

bool IsFormIDAlive(uint32_t formID)
{
  TLiveFormIDs& ids = LiveFormIDs();
  const std::lock_guard lock(ids.Lock);
  return ids.Alive.contains(formID);
}
