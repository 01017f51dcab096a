// The view library's global requests, answered on whatever thread the library asks from.
#pragma once

#include "vf.h"

// Translates the UTF-8 text at source into buffer (VF_LOCALIZE_BUFFER_CAPACITY bytes);
// unset, nothing is written.
using TVFLocalizeStringHook = void (*)(const char* source, char* buffer);
extern TVFLocalizeStringHook VFLocalizeStringHook;

void VFRequestCallback(const char* name, void* data);
// Registers VFRequestCallback with the view library once it is loaded.
void RegisterVFCallback();
