#include "engine/LibStat.h"
#include "EntryTableChecks.h"

using namespace Qt::StringLiterals;

namespace LibStat {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "stat.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "stat.tbl"
#undef DEVERIR_ENTRY
};

constexpr auto CheckRows = std::to_array<DeverirAbiChecks::TRow>({
#define DEVERIR_ENTRY DEVERIR_CHECK_ROW
#undef DEVERIR_OWN_ENTRY
#define DEVERIR_OWN_ENTRY DEVERIR_CHECK_OWN_ROW
#include "stat.tbl"
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_ENTRY
});
static_assert(DeverirAbiChecks::HasNoDuplicateOrdinal(CheckRows), "an ordinal of libstat.so is bound twice");
static_assert(DeverirAbiChecks::OrdinalsAreKnownOrOwn(CheckRows),
              "an ordinal of libstat.so is not the library's own, or one of ours collides with it");

QString FailureText(const char*) { return u"Libstat function cannot be linked"_s; }

TLibraryBinding Binding("libstat.so", "stat", Entries, FailureText);

} // namespace
} // namespace LibStat

void LoadLibStat() { LibStat::Binding.Load(); }

void UnloadLibStat() { LibStat::Binding.Unload(); }

TLibraryLoadState LibStatLoadState() { return LibStat::Binding.State(); }
