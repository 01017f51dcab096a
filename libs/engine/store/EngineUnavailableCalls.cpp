/*
 * Collects names in one mutex-guarded set, from which a reader gets its own sorted copy.
 */
#include "store/EngineUnavailableCalls.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace Engine {

namespace {

struct TUnavailableCalls {
  std::mutex Lock;
  // The views point at the caller's text without copying it, and a name noted twice is held once.
  std::unordered_set<std::string_view> Entries;
};

TUnavailableCalls& Calls()
{
  static TUnavailableCalls calls;
  return calls;
}

} // namespace

void NoteUnavailableCall(const char* entry) noexcept
{
  try {
    TUnavailableCalls& calls = Calls();
    std::lock_guard lock(calls.Lock);
    calls.Entries.insert(entry);
  } catch (...) {
    // A record that cannot grow loses the note; the entry still answers "not available".
  }
}

std::vector<std::string> UnavailableCallsNoted()
{
  TUnavailableCalls& calls = Calls();
  std::vector<std::string> names;
  {
    std::lock_guard lock(calls.Lock);
    // Strings are built under the lock; sorting needs no lock, as it works on the copy.
    names.assign(calls.Entries.begin(), calls.Entries.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ForgetUnavailableCalls()
{
  TUnavailableCalls& calls = Calls();
  std::lock_guard lock(calls.Lock);
  calls.Entries.clear();
}

} // namespace Engine
