#include "chart/ChartTypeStripImages.h"

#include "ThemeImages.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the chart type code.
constexpr std::array<const char16_t*, 23> StripImageNames = {
  u"CHARTTYPE_BAR_VERTICAL",
  u"CHARTTYPE_BAR_VERTICAL_STACKED",
  u"CHARTTYPE_BAR_HORIZONTAL",
  u"CHARTTYPE_BAR_HORIZONTAL_STACKED",
  u"CHARTTYPE_LINE",
  u"CHARTTYPE_AREA",
  u"CHARTTYPE_AREA_STACKED",
  u"CHARTTYPE_LINEBAR",
  u"CHARTTYPE_LINEBAR_STACKED",
  u"CHARTTYPE_WATERFALL",
  u"CHARTTYPE_TORNADO",
  u"CHARTTYPE_PIE",
  u"CHARTTYPE_DONUT",
  u"CHARTTYPE_SCATTER",
  u"CHARTTYPE_HEATMAP",
  u"CHARTTYPE_TREEMAP",
  u"CHARTTYPE_VALUE",
  u"CHARTTYPE_TREND",
  u"CHARTTYPE_KPI",
  u"CHARTTYPE_GAUGE",
  u"CHARTTYPE_TABLE",
  u"CHARTTYPE_PIVOTTABLE",
  u"CHARTTYPE_CONTROL",
};

} // namespace

QString ChartTypeStripImageName(int chartType)
{
  return chartType >= 0 && size_t(chartType) < StripImageNames.size()
           ? QString::fromUtf16(StripImageNames[size_t(chartType)])
           : QString();
}

QImage ChartTypeStripImage(int chartType, bool dark)
{
  const QString name = ChartTypeStripImageName(chartType);
  if (name.isEmpty())
    return {};
  return ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, dark ? name + u"_DARK"_s : name);
}
