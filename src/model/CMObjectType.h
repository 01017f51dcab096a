// The core library's object types, by the numbers it gives them; only those the program names.
#pragma once

#include <cstdint>

enum class TCMObjectType : int32_t { AIAssistantConfig = 15 };
