// The keys under which the core library serves the filter builder's lists of choices, shared by
// the program, which asks for them, and the engine, which answers.
#pragma once

#include <cstdint>

// The criteria; its parameters (STMiscFilterCriteriaParams) ask with the second flag for the
// dynamic date-time and custom expression criteria too.
inline constexpr int32_t MiscFilterCriteria_General = 14;
// The kinds, units and featured presets of dynamic date-time ranges.
inline constexpr int32_t MiscFilterDynamicDateTime_General = 18;
inline constexpr int32_t MiscFilterDynamicDateTimeUnit_General = 19;
inline constexpr int32_t MiscFilterFeaturedDynamicDateTime_General = 20;
// A collection's filter: the BSON types a field can be tested for, and how a value is read.
inline constexpr int32_t MiscFilterFieldType_MONGODB = 179;
inline constexpr int32_t MiscFilterValueType_MONGODB = 180;
