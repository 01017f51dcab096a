#include "engine/LibEE.h"
#include "EntryTableChecks.h"

using namespace Qt::StringLiterals;

namespace LibEE {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "ee.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "ee.tbl"
#undef DEVERIR_ENTRY
};

constexpr auto CheckRows = std::to_array<DeverirAbiChecks::TRow>({
#define DEVERIR_ENTRY DEVERIR_CHECK_ROW
#undef DEVERIR_OWN_ENTRY
#define DEVERIR_OWN_ENTRY DEVERIR_CHECK_OWN_ROW
#include "ee.tbl"
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_ENTRY
});
static_assert(DeverirAbiChecks::HasNoDuplicateOrdinal(CheckRows), "an ordinal of libee.so is bound twice");
static_assert(DeverirAbiChecks::OrdinalsAreKnownOrOwn(CheckRows),
              "an ordinal of libee.so is not the library's own, or one of ours collides with it");

QString FailureText(const char*) { return u"LibEE function cannot be linked"_s; }

TLibraryBinding Binding("libee.so", "ee", Entries, FailureText);

} // namespace
} // namespace LibEE

void LoadLibEE() { LibEE::Binding.Load(); }

void UnloadLibEE() { LibEE::Binding.Unload(); }

TLibraryLoadState LibEELoadState() { return LibEE::Binding.State(); }
