/*
 * Binds libqparser.so; the closing false keeps the load state through an unload, and the search is
 * spelled out only to reach that argument.
 */
#include "engine/LibQParser.h"

#define DEVERIR_BINDING_NAMESPACE LibQParser
#define DEVERIR_BINDING_TABLE "qparser.tbl"
#define DEVERIR_BINDING_NAME QParser
#define DEVERIR_BINDING_FIRST_USE
#define DEVERIR_BINDING_LIBRARY                                                                                        \
  "libqparser.so", "qparser", Entries, "Cannot get function address of %1", TLibrarySearch::ProgramFolder, false
#include "engine/LibraryBinding.inc"
