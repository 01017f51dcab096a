// Replaces one procedure variable of a library binding (LibStat::statSendEvent, …) with a
// test's own function until the object ends, so that a test sees exactly what the program
// hands the library. End it before the library is unloaded.
#pragma once

template <typename TEntry>
class TScopedEntry {
public:
  TScopedEntry(TEntry& slot, TEntry replacement) : FSlot(slot), FSaved(slot) { slot = replacement; }
  ~TScopedEntry() { FSlot = FSaved; }
  TScopedEntry(const TScopedEntry&) = delete;
  TScopedEntry& operator=(const TScopedEntry&) = delete;

private:
  TEntry& FSlot;
  TEntry FSaved;
};
