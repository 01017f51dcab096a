// The dashboard library: frees the texts it hands out.
#include "dv_exports.h"

#include <cstdlib>

DV_EXPORT_dv_freeString { std::free(text); }
