// The jumps of the start page's lists (recent, favourite, continue, start-up): objects of the
// types 544 to 548 with the properties the program reads, and the description of the form a jump
// opens again (jumpObtainFormLocalizedDescription).
#pragma once

#include "PropertyNumbers.h"
#include <cstdint>

namespace Engine {

namespace JumpProp {
#define DEVERIR_PROPERTY_TABLE "properties/jumps/Jump.tbl"
#include "PropertyConstants.inc"
} // namespace JumpProp

// Registers the five jump types once; later calls do nothing. Thread-safe.
void RegisterJumpTypes();

} // namespace Engine
