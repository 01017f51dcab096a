/*
 * Binds libee.so, at once or on first use with an after-load hook; ordinal 5 resolves as
 * "ee_ordinal_5".
 */
#include "engine/LibEE.h"

#define DEVERIR_BINDING_NAMESPACE LibEE
#define DEVERIR_BINDING_TABLE "ee.tbl"
#define DEVERIR_BINDING_NAME LibEE
#define DEVERIR_BINDING_FIRST_USE_AFTER_LOAD
#define DEVERIR_BINDING_LIBRARY "libee.so", "ee", Entries, "LibEE function cannot be linked"
#include "engine/LibraryBinding.inc"
