#include "engine/LibQB.h"
#include "EntryTableChecks.h"

using namespace Qt::StringLiterals;

namespace LibQB {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "qb.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "qb.tbl"
#undef DEVERIR_ENTRY
};

constexpr auto CheckRows = std::to_array<DeverirAbiChecks::TRow>({
#define DEVERIR_ENTRY DEVERIR_CHECK_ROW
#undef DEVERIR_OWN_ENTRY
#define DEVERIR_OWN_ENTRY DEVERIR_CHECK_OWN_ROW
#include "qb.tbl"
#undef DEVERIR_OWN_ENTRY
#undef DEVERIR_ENTRY
});
static_assert(DeverirAbiChecks::HasNoDuplicateOrdinal(CheckRows), "an ordinal of libqb.so is bound twice");
static_assert(DeverirAbiChecks::OrdinalsAreKnownOrOwn(CheckRows),
              "an ordinal of libqb.so is not the library's own, or one of ours collides with it");

QString FailureText(const char*) { return u"LibQB function cannot be linked"_s; }

TLibraryBinding Binding("libqb.so", "qb", Entries, FailureText);

} // namespace
} // namespace LibQB

void LoadLibQB() { LibQB::Binding.Load(); }

void UnloadLibQB() { LibQB::Binding.Unload(); }

TLibraryLoadState LibQBLoadState() { return LibQB::Binding.State(); }
