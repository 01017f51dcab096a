/*
 * Binds libstat.so without first-use loading, so LoadLibStat must succeed before an entry is
 * called.
 */
#include "engine/LibStat.h"

#define DEVERIR_BINDING_NAMESPACE LibStat
#define DEVERIR_BINDING_TABLE "stat.tbl"
#define DEVERIR_BINDING_NAME LibStat
#define DEVERIR_BINDING_LIBRARY "libstat.so", "stat", Entries, "Libstat function cannot be linked"
#include "engine/LibraryBinding.inc"
