#include "engine/LibQDrawing.h"

#define DEVERIR_BINDING_NAMESPACE LibQDrawing
#define DEVERIR_BINDING_TABLE "qdrawing.tbl"
#include "engine/LibraryBinding.inc"

namespace LibQDrawing {
namespace {

TLibraryBinding Binding("libqdrawing.so", "qdrawing", LibQDrawing::Entries, "QDrawing function %1 cannot be linked");

} // namespace
} // namespace LibQDrawing

void LoadLibQDrawing() { LibQDrawing::Binding.Load(); }

void LoadLibQDrawingOnFirstUse() { LibQDrawing::Binding.LoadOnFirstUse(); }

void UnloadLibQDrawing() { LibQDrawing::Binding.Unload(); }

TLibraryLoadState LibQDrawingLoadState() { return LibQDrawing::Binding.State(); }
