// The items of a list of choices: each a text with the value the form stores.
#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

using TMiscItems = std::vector<std::pair<QString, int64_t>>;

} // namespace Engine
