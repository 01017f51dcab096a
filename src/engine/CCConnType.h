// The core library's connection kinds, by the numbers it gives them. Code tests sets of them as
// bit masks (1 << kind).
#pragma once

#include <cstdint>

enum TCCConnType : int32_t {
  ccUnknown = 0,
  ccMYSQL = 1,
  ccPGSQL = 2,
  ccORA = 3,
  ccSQLITE = 4,
  ccMSSQL = 5,
  ccMARIADB = 6,
  ccODBC = 7,
  ccMONGODB = 8,
  ccConceptual = 9,
  ccLogical = 10,
  ccREDIS = 11,
  ccSNOWFLAKE = 12,
  ccDAMENG = 13,
};
