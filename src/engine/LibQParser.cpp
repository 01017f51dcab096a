#include "engine/LibQParser.h"

using namespace Qt::StringLiterals;

namespace LibQParser {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "qparser.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "qparser.tbl"
#undef DEVERIR_ENTRY
};

QString FailureText(const char* name) { return u"Cannot get function address of "_s + QString::fromUtf8(name); }

TLibraryBinding Binding("libqparser.so", "qparser", Entries, FailureText, TLibrarySearch::ProgramFolder, false);

} // namespace
} // namespace LibQParser

void LoadQParser() { LibQParser::Binding.Load(); }

void UnloadQParser() { LibQParser::Binding.Unload(); }

TLibraryLoadState QParserLoadState() { return LibQParser::Binding.State(); }
