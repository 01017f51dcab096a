// Types that cross the boundary of the view library (libvf.so).
#pragma once

#include "DeverirAbi.h"

// The library's global requests ("vfAssertIsMainThread", "vfCreatePrinterControl",
// "vfLocalizeString"), answered through data.
typedef void (*TVFRequestCallback)(const char* name, void* data);

// The data of the "vfLocalizeString" request: the UTF-8 source text, then the buffer the
// translation is written into (at most VF_LOCALIZE_BUFFER_CAPACITY - 1 bytes and a NUL).
#define VF_LOCALIZE_BUFFER_CAPACITY 4096
typedef struct TVFLocalizeRequest {
  const char* source;
  char buffer[VF_LOCALIZE_BUFFER_CAPACITY];
} TVFLocalizeRequest;
