/*
 * Chooses pictures for charts objects in two sizes: small ones as indexes into the shared
 * collection, large ones as names or finished images for the icon grid. Both paths find the
 * object's kind by dynamic casts and ask the core library about its state, and an object that is
 * fully incompatible gets the unknown picture whatever its kind. Chart types become names through
 * tables indexed by the type's code, so the tables' order must match the codes. The thumbnail
 * function builds on the grid picture, trying the snapshot before the named picture.
 */
#include "widgets/ChartsObjectImages.h"

#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"
#include "widgets/ChartsWorkspaceUtilities.h"

#include "ChartKinds.h"
#include "ThemeImages.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int StatusError = 1;
constexpr int StatusPending = 2;

// The ending of each chart type's image name, by the type's code.
constexpr std::array<const char*, 23> ChartImageEndings = {
  "Bar_Vertical",
  "Bar_Vertical_Stacked",
  "Bar_Horizontal",
  "Bar_Horizontal_Stacked",
  "Line",
  "Area",
  "Area_Stacked",
  "LineBar",
  "LineBar_Stacked",
  "Waterfall",
  "Tornado",
  "Pie",
  "Donut",
  "Scatter",
  "Heatmap",
  "TreeMap",
  "Value",
  "Trend",
  "KPI",
  "Gauge",
  "Table",
  "PivotTable",
  "Control",
};

// The normal, error or pending variant of a collection item.
int StatusImage(const QString& baseName, int displayStatus)
{
  // Without the collection there is no position to give, so callers get the same -1 as for an
  // unknown type.
  if (!ImageCollection16x16)
    return -1;
  QString name = baseName;
  // Any status other than these two keeps the plain name, so an unexpected value shows the normal
  // picture. For example, OV_Dashboard with status 2 becomes OV_Dashboard_Pending.
  if (displayStatus == StatusError)
    name += u"_Error"_s;
  else if (displayStatus == StatusPending)
    name += u"_Pending"_s;
  return ImageCollection16x16->IndexOf(name);
}

int ChartImage(TCMChartsChart& chart, int displayStatus)
{
  // The access object lives to the end of the function, so it covers the reading of the chart
  // type.
  TCMReadAccess access(chart);
  return ChartTypeImageIndex(chart.ChartType(), displayStatus);
}

} // namespace

QString ChartTypeListImageName(int chartType)
{
  // The negative test must come before the cast, which would turn -1 into a huge unsigned number.
  // Code 4 gives OV_Charts_Line, code 22 the last name, and code 23 an empty string.
  if (chartType < 0 || std::size_t(chartType) >= ChartImageEndings.size())
    return QString();
  return u"OV_Charts_"_s + QLatin1StringView(ChartImageEndings[std::size_t(chartType)]);
}

int ChartTypeImageIndex(int chartType, int displayStatus)
{
  const QString name = ChartTypeListImageName(chartType);
  return name.isEmpty() ? -1 : StatusImage(name, displayStatus);
}

int ObtainChartsObjectImageIndex(TCMBase* object, TDeverirHandle formService)
{
  // Parameters are settled without any question to the core library: they have one picture for all
  // states. A null object fails every cast here and ends at -1.
  if (dynamic_cast<TCMChartsParameter*>(object))
    return ImageIndex16x16::OV_Parameters;
  if (dynamic_cast<TCMChartsUnknownObject*>(object)) {
    CCDeverir->chartsWorkspaceFormObtainObjectDisplayStatus(formService, object->CCHandle());
    return ImageIndex16x16::OV_Unknown;
  }
  auto* chart = dynamic_cast<TCMChartsChart*>(object);
  const bool isSource = dynamic_cast<TCMChartsDataSource*>(object) != nullptr;
  const bool isDashboard = dynamic_cast<TCMChartsDashboard*>(object) != nullptr;
  if (!chart && !isSource && !isDashboard)
    return -1;
  const int status = CCDeverir->chartsWorkspaceFormObtainObjectDisplayStatus(formService, object->CCHandle());
  // Incompatibility outranks the display status, so such an object shows neither its error nor its
  // pending variant.
  if (CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(formService, object->CCHandle()) ==
      JsonForwardCompatibleStateFullyIncompatible)
    return ImageIndex16x16::OV_Unknown;
  if (chart)
    return ChartImage(*chart, status);
  return StatusImage(isSource ? u"OV_DataSource"_s : u"OV_Dashboard"_s, status);
}

QString ChartNoItemImageNameOfType(int chartType)
{
  // This check also guards the index into ChartKinds below.
  if (!IsChartKind(chartType))
    return {};
  // Named after the kind's picture, the control's the other way round.
  if (chartType == ChartsChartControl)
    return u"CHARTS_CONTROL_CHART_NOITEM"_s;
  return u"CHARTS_CHART_"_s + QLatin1StringView(ChartKinds[chartType].Picture) + u"_NOITEM"_s;
}

QString ObtainChartNoItemImageName(TCMChartsChart& chart)
{
  TCMReadAccess access(chart);
  return ChartNoItemImageNameOfType(chart.ChartType());
}

QString ObtainChartNoItemImageNameFromHandle(TDeverirHandle chart)
{
  if (!chart)
    return {};
  TCMChartsChart wrapper;
  wrapper.setCCHandle(chart);
  return ObtainChartNoItemImageName(wrapper);
}

TGridItemPicture ObtainGridItemPicture(TCMBase* object, TDeverirHandle formService)
{
  auto* chart = dynamic_cast<TCMChartsChart*>(object);
  const bool isSource = dynamic_cast<TCMChartsDataSource*>(object) != nullptr;
  const bool isDashboard = dynamic_cast<TCMChartsDashboard*>(object) != nullptr;
  // The casts above accept a null pointer and yield null, so testing the object only here is
  // enough. An object without a handle gets an empty picture, as the core library could not be
  // asked about it.
  if (!object || !object->CCHandle())
    return {};
  const TDeverirHandle handle = object->CCHandle();
  TGridItemPicture picture;
  // The path is set first and kept only by the branch for a valid chart: the unknown and error
  // branches assign a whole new picture, which drops it.
  if (chart)
    picture.SnapshotPath = CCDeverir->chartsWorkspaceFormObtainSnapshotPath(formService, handle);
  const bool incompatible = CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(formService, handle) ==
                            JsonForwardCompatibleStateFullyIncompatible;
  if (incompatible || dynamic_cast<TCMChartsUnknownObject*>(object)) {
    picture = {u"UNKNOWN_64"_s, false, {}};
  } else if ((isSource || chart) && !CCDeverir->chartsWorkspaceFormObtainIsValid(formService, handle)) {
    // Validity is asked for data sources and charts only; a dashboard keeps its placeholder. The
    // false here makes the thumbnail function look in the program's own images instead of the
    // charts library.
    picture = {u"ERROR_64"_s, false, {}};
  } else if (dynamic_cast<TCMChartsParameter*>(object)) {
    picture = {u"CHARTS_PARAMETERS_NOITEM"_s, true, {}};
  } else if (isSource) {
    picture.ImageName = u"CHARTS_DATASOURCE_NOITEM"_s;
  } else if (isDashboard) {
    picture.ImageName = u"CHARTS_DASHBOARD_NOITEM"_s;
  } else if (chart) {
    picture.ImageName = ObtainChartNoItemImageName(*chart);
  } else {
    return {};
  }
  return picture;
}

QImage ObtainGridItemThumbnail(TCMBase* object, TDeverirHandle formService, QSize size, qreal ratio)
{
  const TGridItemPicture picture = ObtainGridItemPicture(object, formService);
  // The size in device pixels: 64 x 64 at a ratio of 1.5 allows 96 x 96.
  const QSize device = size * ratio;
  QImage image;
  // A snapshot that cannot be loaded is no failure: the named picture takes its place.
  if (!picture.SnapshotPath.isEmpty() &&
      LoadScaledImageFromFile(image, picture.SnapshotPath, device.width(), device.height())) {
    image.setDevicePixelRatio(ratio);
    return image;
  }
  if (picture.ImageName.isEmpty())
    return {};
  using ThemeImages::TImageModule;
  image = ThemeImages::ResourceImage(picture.FromChartsLibrary ? TImageModule::ResCharts : TImageModule::Program,
                                     picture.ImageName, ratio);
  // Pictures are shrunk but not enlarged. A 128 x 64 picture in a 96 x 96 space becomes 96 x 48,
  // as the aspect ratio is kept.
  if (!image.isNull() && (image.width() > device.width() || image.height() > device.height()))
    image = image.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // With the ratio set, 96 device pixels at 1.5 are drawn as 64 logical ones.
  image.setDevicePixelRatio(ratio);
  return image;
}

int ChartsFieldGroupImageIndex(int datasetType)
{
  switch (datasetType) {
  case ChartsDataSourceDatasetTypeTable:
  case ChartsDataSourceDatasetTypeFile:
    return ImageIndex16x16::OV_Table;
  case ChartsDataSourceDatasetTypeView:
    return ImageIndex16x16::OV_View;
  case ChartsDataSourceDatasetTypeMView:
    return ImageIndex16x16::OV_Materialized_View;
  case ChartsDataSourceDatasetTypeQuery:
    return ImageIndex16x16::OV_Query;
  case ChartsDataSourceDatasetTypeAggregationPipeline:
    return ImageIndex16x16::OV_Aggregation_Pipeline;
  default:
    return -1;
  }
}

int ChartsCustomFieldGroupImageIndex() { return ImageIndex16x16::TB_Customized_Field; }

int ObtainChartsFieldTypeImageIndex(int fieldType)
{
  if (!ImageCollection16x16)
    return -1;
  // The tests are ranges, so they depend on the order of the field type constants: a type added
  // between two bounds joins that group, and one outside them all falls to text.
  const bool number = (fieldType >= ChartsFieldTypeInt && fieldType <= ChartsFieldTypeFloat) ||
                      fieldType == ChartsFieldTypeBit ||
                      (fieldType >= ChartsFieldTypeInterval && fieldType <= ChartsFieldTypeIntervalMinuteToSecond);
  const bool dateTime = fieldType >= ChartsFieldTypeDate && fieldType <= ChartsFieldTypeDateTimeWithTimeZone;
  return ImageCollection16x16->IndexOf(number     ? u"OV_DataType_Number"_s
                                       : dateTime ? u"OV_DataType_DateTime"_s
                                                  : u"OV_DataType_String"_s);
}
