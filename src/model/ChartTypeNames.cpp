#include "model/ChartTypeNames.h"

#include "core/Localization.h"

#include <array>

namespace {

struct TChartTypeNames {
  const char16_t* ImageName;
  const QString* DisplayName;
};

// Indexed by the chart type code.
const std::array<TChartTypeNames, 23> ChartTypes = {{
  {u"CHARTS_BAR_VERTICAL_64", &rsChartTypeBarVertical},
  {u"CHARTS_BAR_VERTICAL_STACKED_64", &rsChartTypeBarVerticalStacked},
  {u"CHARTS_BAR_HORIZONTAL_64", &rsChartTypeBarHorizontal},
  {u"CHARTS_BAR_HORIZONTAL_STACKED_64", &rsChartTypeBarHorizontalStacked},
  {u"CHARTS_LINE_64", &rsChartTypeLine},
  {u"CHARTS_AREA_64", &rsChartTypeArea},
  {u"CHARTS_AREA_STACKED_64", &rsChartTypeAreaStacked},
  {u"CHARTS_LINEBAR_64", &rsChartTypeLineBar},
  {u"CHARTS_LINEBAR_STACKED_64", &rsChartTypeLineBarStacked},
  {u"CHARTS_WATERFALL_64", &rsChartTypeWaterfall},
  {u"CHARTS_TORNADO_64", &rsChartTypeTornado},
  {u"CHARTS_PIE_64", &rsChartTypePie},
  {u"CHARTS_DONUT_64", &rsChartTypeDonut},
  {u"CHARTS_SCATTER_64", &rsChartTypeScatter},
  {u"CHARTS_HEATMAP_64", &rsChartTypeHeatmap},
  {u"CHARTS_TREEMAP_64", &rsChartTypeTreemap},
  {u"CHARTS_VALUE_64", &rsChartTypeValue},
  {u"CHARTS_TREND_64", &rsChartTypeTrend},
  {u"CHARTS_KPI_64", &rsChartTypeKPI},
  {u"CHARTS_GAUGE_64", &rsChartTypeGauge},
  {u"CHARTS_TABLE_64", &rsChartTypeTable},
  {u"CHARTS_PIVOTTABLE_64", &rsChartTypePivotTable},
  {u"CHARTS_CONTROL_64", &rsChartTypeControl},
}};

bool IsKnown(TCMChartsChartType chartType) { return chartType >= 0 && std::size_t(chartType) < ChartTypes.size(); }

} // namespace

QString GetChartTypeImageName(TCMChartsChartType chartType)
{
  return QString::fromUtf16(ChartTypes[IsKnown(chartType) ? std::size_t(chartType) : 0].ImageName);
}

QString ObtainChartTypeDisplayName(TCMChartsChartType chartType)
{
  return IsKnown(chartType) ? *ChartTypes[std::size_t(chartType)].DisplayName : QString();
}
