// The lists of choices (TCMMiscInfo numbers) that are the same for every object: enumerations of
// the settings, options and filters that the forms fill their choice controls from, each choice a
// text with the value the form stores. Lists of a client that this machine does not have (Oracle,
// SQL Server, MongoDB, Redis, Snowflake, Dameng, ciphered SQLite) are not served.
//
// Threads: any thread.
#pragma once

#include "store/EngineMiscItems.h"

#include <optional>

namespace Engine {

// Nothing for a number that has no fixed list.
std::optional<TMiscItems> FixedValueList(int32_t number);

} // namespace Engine
