#include "engine/LibQDrawing.h"

#define DEVERIR_BINDING_NAMESPACE LibQDrawing
#define DEVERIR_BINDING_TABLE "qdrawing.tbl"
#include "engine/LibraryBinding.inc"

namespace {

TLibraryBinding Binding("libqdrawing.so", "qdrawing", LibQDrawing::Entries, "QDrawing function %1 cannot be linked");

} // namespace

void LoadLibQDrawing() { Binding.Load(); }

void UnloadLibQDrawing() { Binding.Unload(); }

TLibraryLoadState LibQDrawingLoadState() { return Binding.State(); }
