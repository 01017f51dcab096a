// The parser library, bound by name. Unlike the other bindings, its unload keeps the load state.
#pragma once

#include "engine/LibraryLoader.h"
#include "DeverirAbi.h"

namespace LibQParser {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "qparser.tbl"
#undef DEVERIR_ENTRY
} // namespace LibQParser

void LoadQParser();
// Loads the parser on first use instead (see TLibraryBinding::LoadOnFirstUse).
void LoadQParserOnFirstUse();
void UnloadQParser();
TLibraryLoadState QParserLoadState();
