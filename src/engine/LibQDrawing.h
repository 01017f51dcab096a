// The drawing library of the data-profiling diagrams, bound by name.
#pragma once

#include "engine/LibraryLoader.h"
#include "DeverirAbi.h"

namespace LibQDrawing {
#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "qdrawing.tbl"
#undef DEVERIR_ENTRY
} // namespace LibQDrawing

void LoadLibQDrawing();
void UnloadLibQDrawing();
TLibraryLoadState LibQDrawingLoadState();
