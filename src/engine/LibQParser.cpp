#include "engine/LibQParser.h"

#define DEVERIR_BINDING_NAMESPACE LibQParser
#define DEVERIR_BINDING_TABLE "qparser.tbl"
#include "engine/LibraryBinding.inc"

namespace LibQParser {
namespace {

TLibraryBinding Binding("libqparser.so", "qparser", LibQParser::Entries, "Cannot get function address of %1",
                        TLibrarySearch::ProgramFolder, false);

} // namespace
} // namespace LibQParser

void LoadQParser() { LibQParser::Binding.Load(); }

void LoadQParserOnFirstUse() { LibQParser::Binding.LoadOnFirstUse(); }

void UnloadQParser() { LibQParser::Binding.Unload(); }

TLibraryLoadState QParserLoadState() { return LibQParser::Binding.State(); }
