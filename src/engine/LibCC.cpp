#include "engine/LibCC.h"
#include "EntryTableChecks.h"

using namespace Qt::StringLiterals;

namespace LibCC {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "cc.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "cc.tbl"
#undef DEVERIR_ENTRY
};

constexpr auto CheckRows = std::to_array<DeverirAbiChecks::TRow>({
#define DEVERIR_ENTRY DEVERIR_CHECK_ROW
#undef DEVERIR_OWN_ENTRY
#define DEVERIR_OWN_ENTRY DEVERIR_CHECK_OWN_ROW
#include "cc.tbl"
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_ENTRY
});
static_assert(DeverirAbiChecks::HasNoDuplicateOrdinal(CheckRows), "an ordinal of libcc.so is bound twice");
static_assert(DeverirAbiChecks::OrdinalsAreKnownOrOwn(CheckRows),
              "an ordinal of libcc.so is not the library's own, or one of ours collides with it");

QString FailureText(const char*) { return u"LibCC function cannot be linked"_s; }

TLibraryBinding Binding("libcc.so", "cc", Entries, FailureText);

} // namespace
} // namespace LibCC

void LoadLibCC() { LibCC::Binding.Load(); }

void UnloadLibCC() { LibCC::Binding.Unload(); }

TLibraryLoadState LibCCLoadState() { return LibCC::Binding.State(); }
