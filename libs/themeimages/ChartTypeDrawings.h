// The pictures of the chart types, one drawing of its own for each, drawn from SVG text in the
// colours of the theme like the other drawings: the chart designer's type strip, the object
// lists' large pictures, an empty chart's picture and the object list's small ones show the same
// figure.
// Threads: any thread (plain data).
#pragma once

#include <string_view>

namespace ThemeImages {

// The SVG text of a chart type's picture for a table key that names a chart type
// ("CHARTTYPE_TREEMAP", "CHARTS_TREEMAP_64", "OV_Charts_TreeMap", "CHARTS_CHART_TREEMAP_NOITEM");
// null for any other key. The
// text holds the colour marks {line}, {body} and {accent}.
const char* ChartTypeSvg(std::string_view key);

} // namespace ThemeImages
