// The one loader of every sibling-library binding. A binding is a table of entries, each
// stored into its procedure variable when the library loads; the load never raises: a failure
// shows the program's error box and is recorded in the load state, which callers test for
// lsLoaded before they rely on the library.
//
// A library the first window does not need loads on first use instead (LoadOnFirstUse): until
// then each procedure variable holds a first-use entry of the same signature that loads the
// library and calls on, and asking the load state loads it too. Where that load fails, the error
// box shows once, on the main thread, and every entry answers the zero of its type.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <type_traits>

enum TLibraryLoadState : uint8_t {
  lsNotLoaded = 0,
  lsLibraryMissing = 1,
  lsEntryMissing = 2,
  lsLoaded = 3,
};

// One entry of a table: bound by ordinal when Ordinal is not 0, else by Name. FirstUse is the
// entry's first-use stand-in, nil for an entry with a variable argument list, which cannot be
// passed on (such a library always loads at once).
struct TLibraryEntry {
  const char* Name;
  uint16_t Ordinal;
  void** Slot;
  void (*FirstUse)();
};

// Where a library is looked for: the sibling libraries only in the program's own folder, the
// system's libraries (libcurl, unixODBC) by the system's search. A system library stays mapped
// after its binding unloads it: it may keep tables of its own until the process ends (unixODBC
// keeps its configuration), which unmapping would leak on every unload; a later load finds it.
enum class TLibrarySearch { ProgramFolder, System };

class TLibraryBinding {
public:
  // ordinalPrefix names the exports of ordinal entries: "<prefix>_ordinal_<n>". failureText is
  // the text of the error box when an entry is missing, "%1" standing for the entry's name.
  // unloadResetsState is false only for the one binding whose state survives its unload.
  constexpr TLibraryBinding(const char* fileName, const char* ordinalPrefix, std::span<const TLibraryEntry> entries,
                            const char* failureText, TLibrarySearch search = TLibrarySearch::ProgramFolder,
                            bool unloadResetsState = true)
      : FFileName(fileName), FOrdinalPrefix(ordinalPrefix), FEntries(entries), FFailureText(failureText),
        FSearch(search), FUnloadResetsState(unloadResetsState)
  {}
  TLibraryBinding(const TLibraryBinding&) = delete;
  TLibraryBinding& operator=(const TLibraryBinding&) = delete;

  void Load();
  // Defers the load to the first call of an entry or the first question for the state;
  // afterLoad, when given, runs once the library has loaded, before the use that loaded it goes
  // on. An earlier load is freed first.
  void LoadOnFirstUse(void (*afterLoad)() = nullptr);
  void Unload();
  // The load state; a load deferred to first use happens now.
  TLibraryLoadState State();
  const char* FileName() const { return FFileName; }

  // The first-use entries' way in: loads the deferred library that binds slot, once; true when
  // the library is loaded and the slot holds its entry.
  [[nodiscard]] static bool LoadForEntry(void** slot);

private:
  // Opens and binds; the error text of a failure, empty on success.
  QString OpenAndBind();
  void Bind();
  void* GetProc(const TLibraryEntry& entry);
  bool LoadDeferred();
  bool Binds(void** slot) const;

  const char* FFileName;
  const char* FOrdinalPrefix;
  std::span<const TLibraryEntry> FEntries;
  const char* FFailureText;
  TLibrarySearch FSearch;
  bool FUnloadResetsState;
  void* FHandle = nullptr;
  std::atomic<TLibraryLoadState> FState = lsNotLoaded;
  // Set while the load waits for its first use; the lock orders that load between threads.
  std::atomic<bool> FDeferred = false;
  std::mutex FDeferredLock;
  void (*FAfterLoad)() = nullptr;
};

// The first-use stand-in of the entry whose procedure variable is Slot.
template <auto Slot, typename TFunction = std::remove_pointer_t<decltype(Slot)>>
struct TFirstUseEntry {
  static constexpr void (*Function)() = nullptr;
};

template <auto Slot, typename TResult, typename... TArgs>
struct TFirstUseEntry<Slot, TResult (*)(TArgs...)> {
  static TResult Call(TArgs... args)
  {
    if (!TLibraryBinding::LoadForEntry(reinterpret_cast<void**>(Slot)))
      return TResult();
    return (*Slot)(args...);
  }
  static constexpr TResult (*Function)(TArgs...) = &Call;
};

// Table rows (libs/abi/*.tbl) expand into procedure variables and loader entries; the binding's
// header declares the variables, and its source defines them with LibraryBinding.inc:
//   #define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
// A binding binds every kind of row alike; only the table checks tell rows of our own ordinals
// apart. The rows' FACADE column (the facade's forwarders) is the build's, so the macros pass it by.
#define DEVERIR_OWN_ENTRY DEVERIR_ENTRY
#define DEVERIR_UNAVAILABLE_ENTRY DEVERIR_ENTRY
#define DEVERIR_OWN_UNAVAILABLE_ENTRY DEVERIR_OWN_ENTRY
#define DEVERIR_DECLARE_ENTRY(ordinal, name, ret, params, ...) extern ret(*name) params;
#define DEVERIR_DEFINE_ENTRY(ordinal, name, ret, params, ...) ret(*name) params = nullptr;
#define DEVERIR_ENTRY_SLOT(ordinal, name, ret, params, ...)                                                            \
  TLibraryEntry{#name, ordinal, reinterpret_cast<void**>(&name),                                                       \
                reinterpret_cast<void (*)()>(TFirstUseEntry<&name>::Function)},
// Rows for the compile-time checks of an ordinal table (libs/abi/EntryTableChecks.h).
#define DEVERIR_CHECK_ROW(ordinal, name, ret, params, ...) DeverirAbiChecks::TRow{ordinal, false},
#define DEVERIR_CHECK_OWN_ROW(ordinal, name, ret, params, ...) DeverirAbiChecks::TRow{ordinal, true},
