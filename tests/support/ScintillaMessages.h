// The editor control's messages that tests send to read what an editor shows: where a text
// position is drawn, the height of a line, the colours of a style, the indicators, marks and
// annotations on the text, the margins' widths.
#pragma once

#include <cstdint>

inline constexpr uint32_t SciMarkerGet = 2046;
inline constexpr uint32_t SciGetLineEndPosition = 2136;
inline constexpr uint32_t SciPointXFromPosition = 2164;
inline constexpr uint32_t SciPointYFromPosition = 2165;
inline constexpr uint32_t SciPositionFromLine = 2167;
inline constexpr uint32_t SciGetMarginWidthN = 2243;
inline constexpr uint32_t SciTextHeight = 2279;
inline constexpr uint32_t SciStyleGetFore = 2481;
inline constexpr uint32_t SciStyleGetBack = 2482;
inline constexpr uint32_t SciIndicatorValueAt = 2507;
inline constexpr uint32_t SciIndicatorEnd = 2509;
inline constexpr uint32_t SciAnnotationGetLines = 2546;
