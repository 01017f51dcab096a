/*
 * Binds libupdater.so without first-use loading; its entries stay null until LoadLibUpdater binds
 * them.
 */
#include "engine/LibUpdater.h"

#define DEVERIR_BINDING_NAMESPACE LibUpdater
#define DEVERIR_BINDING_TABLE "updater.tbl"
#define DEVERIR_BINDING_NAME LibUpdater
#define DEVERIR_BINDING_LIBRARY "libupdater.so", "updater", Entries, "libupdater function cannot be linked"
#include "engine/LibraryBinding.inc"
