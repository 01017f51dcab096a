#include "engine/LibQParser.h"

#define DEVERIR_BINDING_NAMESPACE LibQParser
#define DEVERIR_BINDING_TABLE "qparser.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libqparser.so", "qparser", LibQParser::Entries, "Cannot get function address of %1",
                        TLibrarySearch::ProgramFolder, false);

} // namespace

void LoadQParser() { Binding.Load(); }

void UnloadQParser() { Binding.Unload(); }

TLibraryLoadState QParserLoadState() { return Binding.State(); }
