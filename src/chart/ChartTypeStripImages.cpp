#include "chart/ChartTypeStripImages.h"

#include "ThemeImages.h"

#include "ChartKinds.h"

using namespace Qt::StringLiterals;

QString ChartTypeStripImageName(int chartType)
{
  return IsChartKind(chartType) ? u"CHARTTYPE_"_s + QLatin1StringView(ChartKinds[chartType].Picture) : QString();
}

QImage ChartTypeStripImage(int chartType, bool dark)
{
  const QString name = ChartTypeStripImageName(chartType);
  if (name.isEmpty())
    return {};
  return ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, dark ? name + u"_DARK"_s : name);
}
