// The sort order of a list column, shared by every list that sorts by a clicked column.
#pragma once

#include <cstdint>

enum TSortOrder : uint8_t { sortOrderNone = 0, sortOrderAscending = 1, sortOrderDescending = 2 };
