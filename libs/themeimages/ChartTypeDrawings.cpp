#include "ChartTypeDrawings.h"

#include <array>
#include <cctype>
#include <string>

namespace ThemeImages {

namespace {

// Each picture is 32 units square: the axes in the line colour, the marks in the accent colour,
// second parts of a mark (a stacked segment, a bar under a line) in the body colour outlined.
struct TChartTypeDrawing {
  std::string_view Picture; // the type's picture word, as in CHARTTYPE_<word>
  const char* Svg;
};

constexpr std::array<TChartTypeDrawing, 23> Drawings{{
  // Three upright bars of different heights.
  {"BAR_VERTICAL", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="8" y="15" width="5" height="12" fill="{accent}"/>
<rect x="15" y="7" width="5" height="20" fill="{accent}"/>
<rect x="22" y="18" width="5" height="9" fill="{accent}"/>
</svg>)"},
  // Three upright bars, each of two parts.
  {"BAR_VERTICAL_STACKED", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="8" y="19" width="5" height="8" fill="{accent}"/>
<rect x="8.5" y="12.5" width="4" height="6" fill="{body}" stroke="{line}"/>
<rect x="15" y="15" width="5" height="12" fill="{accent}"/>
<rect x="15.5" y="5.5" width="4" height="9" fill="{body}" stroke="{line}"/>
<rect x="22" y="21" width="5" height="6" fill="{accent}"/>
<rect x="22.5" y="15.5" width="4" height="5" fill="{body}" stroke="{line}"/>
</svg>)"},
  // Three bars lying along the horizontal axis.
  {"BAR_HORIZONTAL", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="5" y="6" width="14" height="5" fill="{accent}"/>
<rect x="5" y="13" width="22" height="5" fill="{accent}"/>
<rect x="5" y="20" width="9" height="5" fill="{accent}"/>
</svg>)"},
  // Three lying bars, each of two parts.
  {"BAR_HORIZONTAL_STACKED", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="5" y="6" width="8" height="5" fill="{accent}"/>
<rect x="13.5" y="6.5" width="6" height="4" fill="{body}" stroke="{line}"/>
<rect x="5" y="13" width="13" height="5" fill="{accent}"/>
<rect x="18.5" y="13.5" width="9" height="4" fill="{body}" stroke="{line}"/>
<rect x="5" y="20" width="5" height="5" fill="{accent}"/>
<rect x="10.5" y="20.5" width="5" height="4" fill="{body}" stroke="{line}"/>
</svg>)"},
  // A line rising and falling over the axes.
  {"LINE", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<polyline points="6,22 12,13 18,18 27,6" fill="none" stroke="{accent}" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round"/>
</svg>)"},
  // The area under a line, filled.
  {"AREA", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<path d="M5 27 V19 L12 11 L19 16 L28 7 V27 Z" fill="{accent}"/>
</svg>)"},
  // Two areas, one on top of the other.
  {"AREA_STACKED", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<path d="M5 20 L12 11 L19 14 L28 5 V16 L19 21 L12 18 L5 23 Z" fill="{body}" stroke="{line}" stroke-linejoin="round"/>
<path d="M5 27 V23 L12 18 L19 21 L28 16 V27 Z" fill="{accent}"/>
</svg>)"},
  // Bars with a line over them.
  {"LINEBAR", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="7.5" y="17.5" width="5" height="9.5" fill="{body}" stroke="{line}"/>
<rect x="14.5" y="13.5" width="5" height="13.5" fill="{body}" stroke="{line}"/>
<rect x="21.5" y="19.5" width="5" height="7.5" fill="{body}" stroke="{line}"/>
<polyline points="10,12 17,6 24,10" fill="none" stroke="{accent}" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round"/>
<circle cx="10" cy="12" r="2" fill="{accent}"/>
<circle cx="17" cy="6" r="2" fill="{accent}"/>
<circle cx="24" cy="10" r="2" fill="{accent}"/>
</svg>)"},
  // Bars of two parts with a line over them.
  {"LINEBAR_STACKED", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="7" y="21" width="6" height="6" fill="{accent}"/>
<rect x="7.5" y="15.5" width="5" height="5" fill="{body}" stroke="{line}"/>
<rect x="14" y="19" width="6" height="8" fill="{accent}"/>
<rect x="14.5" y="11.5" width="5" height="7" fill="{body}" stroke="{line}"/>
<rect x="21" y="22" width="6" height="5" fill="{accent}"/>
<rect x="21.5" y="17.5" width="5" height="4" fill="{body}" stroke="{line}"/>
<polyline points="10,10 17,5 24,9" fill="none" stroke="{line}" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round"/>
</svg>)"},
  // Bars floating from one running total to the next, and the total.
  {"WATERFALL", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="6" y="17" width="4.5" height="10" fill="{accent}"/>
<rect x="11.5" y="9" width="4.5" height="8" fill="{accent}"/>
<rect x="17" y="9.5" width="4.5" height="5" fill="{body}" stroke="{line}"/>
<rect x="22.5" y="14" width="4.5" height="13" fill="{line}"/>
<path d="M10.5 17 H11.5 M16 9 H17 M21.5 14.5 H22.5" stroke="{line}" stroke-width="1"/>
</svg>)"},
  // Bars mirrored left and right of a middle line, the longest at the top.
  {"TORNADO", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="4" y="5" width="11" height="5" fill="{accent}"/>
<rect x="17.5" y="5.5" width="10" height="4" fill="{body}" stroke="{line}"/>
<rect x="7" y="13" width="8" height="5" fill="{accent}"/>
<rect x="17.5" y="13.5" width="7" height="4" fill="{body}" stroke="{line}"/>
<rect x="10" y="21" width="5" height="5" fill="{accent}"/>
<rect x="17.5" y="21.5" width="4" height="4" fill="{body}" stroke="{line}"/>
<path d="M16 3 V29" stroke="{line}" stroke-width="2"/>
</svg>)"},
  // A disc with a slice drawn apart.
  {"PIE", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M15 5 A12 12 0 1 0 27 17 H15 Z" fill="{accent}"/>
<path d="M18 2 A12 12 0 0 1 30 14 H18 Z" fill="{body}" stroke="{line}" stroke-width="1.5" stroke-linejoin="round"/>
</svg>)"},
  // A ring of two parts.
  {"DONUT", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="16" r="10" fill="none" stroke="{accent}" stroke-width="6"/>
<path d="M16 6 A10 10 0 0 1 26 16" fill="none" stroke="{body}" stroke-width="6"/>
<circle cx="16" cy="16" r="13" fill="none" stroke="{line}" stroke-width="1"/>
<circle cx="16" cy="16" r="7" fill="none" stroke="{line}" stroke-width="1"/>
</svg>)"},
  // Dots spread over the axes.
  {"SCATTER", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 3 V28 H29" fill="none" stroke="{line}" stroke-width="2"/>
<circle cx="9" cy="21" r="2.5" fill="{accent}"/>
<circle cx="14" cy="15" r="2.5" fill="{accent}"/>
<circle cx="12" cy="23" r="2" fill="{accent}"/>
<circle cx="20" cy="11" r="2.5" fill="{accent}"/>
<circle cx="24" cy="16" r="2" fill="{accent}"/>
<circle cx="26" cy="7" r="2.5" fill="{accent}"/>
</svg>)"},
  // A grid of equal tiles in three shades.
  {"HEATMAP", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="3" width="8" height="8" fill="{accent}"/>
<rect x="12" y="3" width="8" height="8" fill="{accent}" fill-opacity="0.45"/>
<rect x="21" y="3" width="8" height="8" fill="{body}" stroke="{line}"/>
<rect x="3" y="12" width="8" height="8" fill="{accent}" fill-opacity="0.45"/>
<rect x="12" y="12" width="8" height="8" fill="{body}" stroke="{line}"/>
<rect x="21" y="12" width="8" height="8" fill="{accent}"/>
<rect x="3" y="21" width="8" height="8" fill="{body}" stroke="{line}"/>
<rect x="12" y="21" width="8" height="8" fill="{accent}"/>
<rect x="21" y="21" width="8" height="8" fill="{accent}" fill-opacity="0.45"/>
</svg>)"},
  // Rectangles of unequal sizes filling a square, the largest at the left.
  {"TREEMAP", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="3" width="14" height="26" fill="{accent}"/>
<rect x="18.5" y="3.5" width="10" height="14" fill="{body}" stroke="{line}"/>
<rect x="18.5" y="19" width="5" height="10" fill="{accent}" fill-opacity="0.55"/>
<rect x="24.5" y="19.5" width="4" height="9" fill="{body}" stroke="{line}"/>
</svg>)"},
  // A card with one large figure: a bold bar under a small caption line.
  {"VALUE", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="6" width="26" height="20" rx="3" fill="{body}" stroke="{line}" stroke-width="1.5"/>
<rect x="7" y="10" width="10" height="2" fill="{line}"/>
<rect x="7" y="15" width="18" height="7" rx="1" fill="{accent}"/>
</svg>)"},
  // A large figure over the line of its history.
  {"TREND", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="3" width="26" height="26" rx="3" fill="{body}" stroke="{line}" stroke-width="1.5"/>
<rect x="7" y="7" width="14" height="6" rx="1" fill="{accent}"/>
<polyline points="7,24 12,19 16,22 25,15" fill="none" stroke="{line}" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"/>
<path d="M21 14 L26 14 L25 19" fill="none" stroke="{line}" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"/>
</svg>)"},
  // A figure with an arrow up, and its progress towards a target mark.
  {"KPI", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M3 14 L9 5 L15 14 Z" fill="{accent}"/>
<rect x="18" y="5" width="11" height="4" fill="{line}"/>
<rect x="18" y="11" width="7" height="3" fill="{line}"/>
<rect x="3.5" y="19.5" width="25" height="7" fill="{body}" stroke="{line}"/>
<rect x="4" y="20" width="16" height="6" fill="{accent}"/>
<path d="M23 17 V29" stroke="{line}" stroke-width="2"/>
</svg>)"},
  // A dial: a half ring, its part up to the value, and the needle.
  {"GAUGE", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M4 24 A12 12 0 0 1 28 24" fill="none" stroke="{body}" stroke-width="6"/>
<path d="M4 24 A12 12 0 0 1 20.5 12.8" fill="none" stroke="{accent}" stroke-width="6"/>
<path d="M16 24 L23 13" stroke="{line}" stroke-width="2.5" stroke-linecap="round"/>
<circle cx="16" cy="24" r="2.5" fill="{line}"/>
</svg>)"},
  // A grid with a header row.
  {"TABLE", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="5" width="26" height="6" fill="{accent}"/>
<rect x="3" y="5" width="26" height="22" fill="none" stroke="{line}" stroke-width="1.5"/>
<path d="M3 16.5 H29 M3 21.5 H29 M12 5 V27 M20.5 5 V27" stroke="{line}" stroke-width="1.2"/>
</svg>)"},
  // A grid with a header row and a header column.
  {"PIVOTTABLE", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="5" width="26" height="6" fill="{accent}"/>
<rect x="3" y="5" width="9" height="22" fill="{accent}" fill-opacity="0.55"/>
<rect x="3" y="5" width="26" height="22" fill="none" stroke="{line}" stroke-width="1.5"/>
<path d="M3 11 H29 M12 5 V27 M12 16.5 H29 M12 21.5 H29 M20.5 11 V27" stroke="{line}" stroke-width="1.2"/>
</svg>)"},
  // A list of values, each with its check box, the first ticked.
  {"CONTROL", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="4" width="7" height="7" rx="1" fill="{accent}"/>
<path d="M4.5 7.5 L6.3 9.3 L9 5.8" fill="none" stroke="#ffffff" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>
<rect x="3.5" y="13.5" width="6" height="6" rx="1" fill="none" stroke="{line}" stroke-width="1.5"/>
<rect x="3.5" y="22.5" width="6" height="6" rx="1" fill="none" stroke="{line}" stroke-width="1.5"/>
<path d="M13 7.5 H28 M13 16.5 H25 M13 25.5 H27" stroke="{line}" stroke-width="2" stroke-linecap="round"/>
</svg>)"},
}};

// The picture word of a key that names a chart type's picture; empty for any other key.
std::string PictureOf(std::string_view key)
{
  std::string_view word;
  if (key.starts_with("CHARTTYPE_"))
    word = key.substr(10);
  else if (key.starts_with("CHARTS_") && key.ends_with("_64"))
    word = key.substr(7, key.size() - 10);
  else if (key.starts_with("OV_Charts_"))
    word = key.substr(10);
  else if (key.starts_with("CHARTS_") && key.ends_with("_NOITEM")) {
    // An empty chart's picture: CHARTS_CHART_<word>_NOITEM, the control's CHARTS_CONTROL_CHART_NOITEM.
    word = key.substr(7, key.size() - 14);
    if (word.starts_with("CHART_"))
      word.remove_prefix(6);
    else if (word.ends_with("_CHART"))
      word.remove_suffix(6);
  }
  std::string upper(word);
  for (char& c : upper)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

} // namespace

const char* ChartTypeSvg(std::string_view key)
{
  const std::string picture = PictureOf(key);
  for (const TChartTypeDrawing& drawing : Drawings)
    if (drawing.Picture == picture)
      return drawing.Svg;
  return nullptr;
}

} // namespace ThemeImages
