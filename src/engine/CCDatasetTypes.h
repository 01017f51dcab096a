// The core library's enumerations of a dataset as the facade passes them on.
#pragma once

// TCMDatasetValueType is the charts model's (model/CMChartsTypes.h); TCMDatasetFieldType and
// TCMFieldTypeCategory are shared with the engine (ChartsEnums.h).

#include "ChartsEnums.h"

#include <cstdint>

enum TCCDatasetRowStatusFlag : int32_t { drsUnchange = 0, drsInsert = 1, drsUpdate = 2, drsDelete = 3 };

// Spelled as the core library spells them: TVS is tab-separated, CVS comma-separated.
enum TCMDatasetCopyAsFormat : int32_t {
  DatasetCopyAsFormatTVS = 0,
  DatasetCopyAsFormatCVS = 1,
  DatasetCopyAsFormatJSON = 2,
};
