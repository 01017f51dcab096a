/*
 * Turns a chart type code into the name of its 64-pixel image and into its localized display name.
 * Both entry points test the raw code with IsChartKind before it serves as a table index or is
 * cast to TChartKind, so an unknown code reaches neither the table nor the switch. An unknown code
 * still gets a picture, but it gets no name.
 */
#include "model/ChartTypeNames.h"

#include "core/Localization.h"

#include "ChartKinds.h"

using namespace Qt::StringLiterals;

namespace {

// Hands out a reference, so a string returned here must outlive the call;
// ObtainChartTypeDisplayName makes the copy.
const QString& DisplayName(TChartKind kind)
{
  switch (kind) {
  case ChartsChartVerticalBar:
    return rsChartTypeBarVertical;
  case ChartsChartVerticalStackedBar:
    return rsChartTypeBarVerticalStacked;
  case ChartsChartHorizontalBar:
    return rsChartTypeBarHorizontal;
  case ChartsChartHorizontalStackedBar:
    return rsChartTypeBarHorizontalStacked;
  case ChartsChartLine:
    return rsChartTypeLine;
  case ChartsChartArea:
    return rsChartTypeArea;
  case ChartsChartStackedArea:
    return rsChartTypeAreaStacked;
  case ChartsChartBarAndLine:
    return rsChartTypeLineBar;
  case ChartsChartStackedBarAndLine:
    return rsChartTypeLineBarStacked;
  case ChartsChartWaterfall:
    return rsChartTypeWaterfall;
  case ChartsChartTornado:
    return rsChartTypeTornado;
  case ChartsChartPie:
    return rsChartTypePie;
  case ChartsChartDonut:
    return rsChartTypeDonut;
  case ChartsChartScatter:
    return rsChartTypeScatter;
  case ChartsChartHeatMap:
    return rsChartTypeHeatmap;
  case ChartsChartTreeMap:
    return rsChartTypeTreemap;
  case ChartsChartValue:
    return rsChartTypeValue;
  case ChartsChartTrend:
    return rsChartTypeTrend;
  case ChartsChartKpi:
    return rsChartTypeKPI;
  case ChartsChartGauge:
    return rsChartTypeGauge;
  case ChartsChartTable:
    return rsChartTypeTable;
  case ChartsChartPivotTable:
    return rsChartTypePivotTable;
  case ChartsChartControl:
    return rsChartTypeControl;
  }
  // Reached by a kind that has no case above. There is no default label, so a compiler that checks
  // enum switches can report a kind added without a name.
  return rsChartTypeBarVertical;
}

} // namespace

QString GetChartTypeImageName(TCMChartsChartType chartType)
{
  // The check has to come before the indexing, since the code is used directly as the row number.
  const TChartKindRow& kind = ChartKinds[IsChartKind(chartType) ? chartType : ChartsChartVerticalBar];
  return u"CHARTS_"_s + QLatin1StringView(kind.Picture) + u"_64"_s;
}

QString ObtainChartTypeDisplayName(TCMChartsChartType chartType)
{
  return IsChartKind(chartType) ? DisplayName(TChartKind(chartType)) : QString();
}
