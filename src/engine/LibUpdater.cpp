#include "engine/LibUpdater.h"
#include "EntryTableChecks.h"

using namespace Qt::StringLiterals;

namespace LibUpdater {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "updater.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "updater.tbl"
#undef DEVERIR_ENTRY
};

constexpr auto CheckRows = std::to_array<DeverirAbiChecks::TRow>({
#define DEVERIR_ENTRY DEVERIR_CHECK_ROW
#undef DEVERIR_OWN_ENTRY
#define DEVERIR_OWN_ENTRY DEVERIR_CHECK_OWN_ROW
#include "updater.tbl"
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_ENTRY
});
static_assert(DeverirAbiChecks::HasNoDuplicateOrdinal(CheckRows), "an ordinal of libupdater.so is bound twice");
static_assert(DeverirAbiChecks::OrdinalsAreKnownOrOwn(CheckRows),
              "an ordinal of libupdater.so is not the library's own, or one of ours collides with it");

QString FailureText(const char*) { return u"libupdater function cannot be linked"_s; }

TLibraryBinding Binding("libupdater.so", "updater", Entries, FailureText);

} // namespace
} // namespace LibUpdater

void LoadLibUpdater() { LibUpdater::Binding.Load(); }

void UnloadLibUpdater() { LibUpdater::Binding.Unload(); }

TLibraryLoadState LibUpdaterLoadState() { return LibUpdater::Binding.State(); }
