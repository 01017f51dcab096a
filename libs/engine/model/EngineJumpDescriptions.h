// The jumps of the start page's lists (recent, favourite, continue, start-up): objects of the
// types 544 to 548 with the properties the program reads, and the description of the form a jump
// opens again (jumpObtainFormLocalizedDescription).
#pragma once

#include <cstdint>

namespace Engine {

namespace JumpProp {
inline constexpr int32_t Name = 1, ShouldSelectHolder = 2, HolderPath = 3, FormType = 4, SerializedObjectType = 5,
                         FormLevel = 7, JumpFollowUpInfo = 8;
} // namespace JumpProp

// Registers the five jump types once; later calls do nothing. Thread-safe.
void RegisterJumpTypes();

} // namespace Engine
