// The view library's global requests, answered on whatever thread the library asks from.
#pragma once

#include "vf.h"

void VFRequestCallback(const char* name, void* data);
// Registers VFRequestCallback with the view library once it is loaded.
void RegisterVFCallback();
