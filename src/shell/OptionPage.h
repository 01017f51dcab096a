// The options dialog's pages by their codes.
#pragma once

#include <cstdint>

// The pages by their codes; Restore Defaults resets the page of the code. Environment and AI
// have no defaults of their own.
enum class TOptionPage : uint8_t {
  General = 0,
  FileLocations = 9,
  Connectivity = 10,
  Environment = 11,
  Advanced = 13,
  Logging = 14,
  // Kept out of the tree in this program.
  Appearance = 1,
  Tabs = 2,
  CodeInsight = 3,
  Editor = 4,
  Records = 5,
  Format = 6,
  AI = 7,
  AutoRecovery = 8,
  Model = 12,
};
