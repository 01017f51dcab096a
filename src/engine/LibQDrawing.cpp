/*
 * Binds libqdrawing.so at once or on first use; a missing entry's name replaces %1 in the error
 * box.
 */
#include "engine/LibQDrawing.h"

#define DEVERIR_BINDING_NAMESPACE LibQDrawing
#define DEVERIR_BINDING_TABLE "qdrawing.tbl"
#define DEVERIR_BINDING_NAME LibQDrawing
#define DEVERIR_BINDING_FIRST_USE
#define DEVERIR_BINDING_LIBRARY "libqdrawing.so", "qdrawing", Entries, "QDrawing function %1 cannot be linked"
#include "engine/LibraryBinding.inc"
