// The kinds of chart, generated from the one table ChartKinds.tbl: the constants the engine and
// the program name them by, and each kind's names in workspace files and pictures. A chart's type
// crosses the entries as its number (int32_t); these constants are those numbers.
#pragma once

#include <cstdint>
#include <iterator>

enum TChartKind : int32_t {
#define DEVERIR_CHART_KIND(number, name, fileName, picture) ChartsChart##name = number,
#include "ChartKinds.tbl"
#undef DEVERIR_CHART_KIND
};

struct TChartKindRow {
  TChartKind Kind;
  // The chart's "type" in a workspace file.
  const char* FileName;
  // The kind's pictures: CHARTS_<Picture>_64 and CHARTTYPE_<Picture>.
  const char* Picture;
};

inline constexpr TChartKindRow ChartKinds[] = {
#define DEVERIR_CHART_KIND(number, name, fileName, picture) {ChartsChart##name, fileName, picture},
#include "ChartKinds.tbl"
#undef DEVERIR_CHART_KIND
};

inline constexpr int32_t ChartKindCount = int32_t(std::size(ChartKinds));

// The rows stand in the order of their numbers, from 0 without a gap, so a number indexes them.
consteval bool ChartKindsNumberedInOrder()
{
  for (int32_t index = 0; index < ChartKindCount; ++index)
    if (ChartKinds[index].Kind != index)
      return false;
  return true;
}
static_assert(ChartKindsNumberedInOrder(), "ChartKinds.tbl: rows stand in the order of their numbers, from 0");

// Whether a chart's type number is a kind of the table.
constexpr bool IsChartKind(int32_t type) { return type >= 0 && type < ChartKindCount; }
