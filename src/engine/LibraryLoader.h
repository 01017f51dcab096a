// The one loader of every sibling-library binding. A binding is a table of entries, each
// stored into its procedure variable when the library loads; the load never raises: a failure
// shows the program's error box and is recorded in the load state, which callers test for
// lsLoaded before they rely on the library.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

enum TLibraryLoadState : uint8_t {
  lsNotLoaded = 0,
  lsLibraryMissing = 1,
  lsEntryMissing = 2,
  lsLoaded = 3,
};

// One entry of a table: bound by ordinal when Ordinal is not 0, else by Name.
struct TLibraryEntry {
  const char* Name;
  uint16_t Ordinal;
  void** Slot;
};

// Where a library is looked for: the sibling libraries only in the program's own folder, the
// system's libraries (libcurl, unixODBC) by the system's search.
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
  void Unload();
  TLibraryLoadState State() const { return FState; }
  const char* FileName() const { return FFileName; }

private:
  void Bind();
  void* GetProc(const TLibraryEntry& entry);

  const char* FFileName;
  const char* FOrdinalPrefix;
  std::span<const TLibraryEntry> FEntries;
  const char* FFailureText;
  TLibrarySearch FSearch;
  bool FUnloadResetsState;
  void* FHandle = nullptr;
  TLibraryLoadState FState = lsNotLoaded;
};

// Table rows (libs/abi/*.tbl) expand into procedure variables and loader entries; the binding's
// header declares the variables, and its source defines them with LibraryBinding.inc:
//   #define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
// A binding binds every kind of row alike; only the table checks tell rows of our own ordinals
// apart.
#define DEVERIR_OWN_ENTRY DEVERIR_ENTRY
#define DEVERIR_UNAVAILABLE_ENTRY DEVERIR_ENTRY
#define DEVERIR_OWN_UNAVAILABLE_ENTRY DEVERIR_OWN_ENTRY
#define DEVERIR_DECLARE_ENTRY(ordinal, name, ret, params) extern ret(*name) params;
#define DEVERIR_DEFINE_ENTRY(ordinal, name, ret, params) ret(*name) params = nullptr;
#define DEVERIR_ENTRY_SLOT(ordinal, name, ret, params) TLibraryEntry{#name, ordinal, reinterpret_cast<void**>(&name)},
// Rows for the compile-time checks of an ordinal table (libs/abi/EntryTableChecks.h).
#define DEVERIR_CHECK_ROW(ordinal, name, ret, params) DeverirAbiChecks::TRow{ordinal, false},
#define DEVERIR_CHECK_OWN_ROW(ordinal, name, ret, params) DeverirAbiChecks::TRow{ordinal, true},
