/*
 * Defines the dv entries, loadable at once or on first use; %1 becomes the missing entry's name.
 */
#include "engine/LibDV.h"

#define DEVERIR_BINDING_NAMESPACE LibDV
#define DEVERIR_BINDING_TABLE "dv.tbl"
#define DEVERIR_BINDING_NAME LibDV
#define DEVERIR_BINDING_FIRST_USE
#define DEVERIR_BINDING_LIBRARY "libdv.so", "dv", Entries, "DV function %1 cannot linked"
#include "engine/LibraryBinding.inc"
