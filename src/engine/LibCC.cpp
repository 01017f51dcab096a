/*
 * Sets the names and table from which the shared include builds this binding.
 */
#include "engine/LibCC.h"

#define DEVERIR_BINDING_NAMESPACE LibCC
#define DEVERIR_BINDING_TABLE "cc.tbl"
#define DEVERIR_BINDING_NAME LibCC
#define DEVERIR_BINDING_LIBRARY "libcc.so", "cc", Entries, "LibCC function cannot be linked"
#include "engine/LibraryBinding.inc"
