// The columns of the object lists, by which every wrapper gives its text for a detail view and
// compares itself with another for sorting. The members of each object kind come with the lists
// that show them; any value of the core library's numbering passes through unchanged.
#pragma once

#include <cstdint>

enum TLvMainColumn : int32_t {
  loNone = 0, // no column: the default order
  loName = 1,
  // BI workspaces.
  loChartsGroup = 37,
  loChartsUpdateTime = 574,
  loChartsCreateTime = 575,
  loChartsFileSize = 576,
  loChartsModifiedUser = 577,
  loChartsCreatedUser = 578,
};
