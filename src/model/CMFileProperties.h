// The property numbers that saved queries and profiles, charts workspaces and snippets give their
// files alike: names, group, size, times, path and the cloud copy's bookkeeping. A kind derives
// from it and numbers its own properties from 21 on.
#pragma once

#include "PropertyNumbers.h"
#include <cstdint>

struct TCMFileProperties {
  enum TFileProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/files/FileProperties.tbl"
#include "PropertyEnumerators.inc"
  };
};
