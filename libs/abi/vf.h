// Types that cross the boundary of the view library (libvf.so).
#pragma once

#include "DeverirAbi.h"

// The library's global requests ("vfAssertIsMainThread", "vfCreatePrinterControl",
// "vfLocalizeString"), answered through data.
typedef void (*TVFRequestCallback)(const char* name, void* data);
