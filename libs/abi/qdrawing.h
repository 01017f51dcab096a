// Types that cross the boundary of the drawing library (libqdrawing.so).
#pragma once

#include "DeverirAbi.h"

// The profiling context's requests to the program: the user pointer given at registration, the
// message (0: obtain defaults), the request kind and a record the caller owns (qdrawing.tbl).
typedef void (*TQDPContextCallback)(void* user, int32_t message, uint64_t wParam, int64_t lParam);

// The colour record of a defaults request (kinds 0 and 2: text; 4: bars; 5: the spotlighted bar).
struct TQDPColorRecord {
  int32_t Red;
  int32_t Green;
  int32_t Blue;
  int32_t Reserved;
  double Alpha;
};
static_assert(sizeof(TQDPColorRecord) == 24 && __builtin_offsetof(TQDPColorRecord, Alpha) == 16,
              "the colour record's layout is fixed");

// The font record of a defaults request (kinds 1 and 3); Name is valid only until the callback
// returns.
struct TQDPFontRecord {
  const char* Name;
  int32_t Size;
  uint8_t Bold;
  uint8_t Italic;
};
static_assert(__builtin_offsetof(TQDPFontRecord, Size) == 8 && __builtin_offsetof(TQDPFontRecord, Bold) == 12 &&
                __builtin_offsetof(TQDPFontRecord, Italic) == 13,
              "the font record's layout is fixed");
