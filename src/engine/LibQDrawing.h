// The drawing library of the data-profiling diagrams, bound by name.
#pragma once

#include "engine/LibraryLoader.h"
#include "qdrawing.h"

namespace LibQDrawing {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "qdrawing.tbl"
#undef DEVERIR_ENTRY
} // namespace LibQDrawing

void LoadLibQDrawing();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse).
void LoadLibQDrawingOnFirstUse();
void UnloadLibQDrawing();
TLibraryLoadState LibQDrawingLoadState();
