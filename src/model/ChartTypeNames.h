// The chart types (the kinds of ChartKinds.tbl) as the program shows them: the 64-pixel image of
// the charts resource library and the display name.
#pragma once

#include "engine/CMChartsTypes.h"

#include <QString>

// The resource name of the type's 64-pixel image; the vertical bar image for an unknown code.
QString GetChartTypeImageName(TCMChartsChartType chartType);
// The localized display name of the type; empty for an unknown code.
QString ObtainChartTypeDisplayName(TCMChartsChartType chartType);
