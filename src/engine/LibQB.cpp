/*
 * Binds libqb.so at once or on first use; ordinal 7 resolves as "qb_ordinal_7".
 */
#include "engine/LibQB.h"

#define DEVERIR_BINDING_NAMESPACE LibQB
#define DEVERIR_BINDING_TABLE "qb.tbl"
#define DEVERIR_BINDING_NAME LibQB
#define DEVERIR_BINDING_FIRST_USE
#define DEVERIR_BINDING_LIBRARY "libqb.so", "qb", Entries, "LibQB function cannot be linked"
#include "engine/LibraryBinding.inc"
