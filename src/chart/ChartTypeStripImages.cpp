/*
 * Turns a chart type code into a resource name, picks the light or dark variant and loads that
 * image, scaled when a logical size is given.
 */
#include "chart/ChartTypeStripImages.h"

#include "core/KestrUtils.h"
#include "ThemeImages.h"

#include "ChartKinds.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int StripPictureSize = 32;

} // namespace

QString ChartTypeStripImageName(int chartType)
{
  // The check comes first because the code then indexes the table directly.
  return IsChartKind(chartType) ? u"CHARTTYPE_"_s + QLatin1StringView(ChartKinds[chartType].Picture) : QString();
}

QImage ChartTypeStripImage(int chartType, bool dark, int logicalSize, qreal ratio)
{
  const QString name = ChartTypeStripImageName(chartType);
  if (name.isEmpty())
    return {};
  const QString variant = DarkResourceName(name, dark);
  if (logicalSize <= 0)
    return ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, variant);
  // The table's pictures are 32 pixels square at one device pixel per logical pixel.
  QImage image =
    ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, variant, ratio * logicalSize / StripPictureSize);
  // Size 24 at ratio 2 loads at scale 2 * 24 / 32 = 1.5, so 48 pixels that still measure 24
  // logically.
  image.setDevicePixelRatio(ratio);
  return image;
}
