/*
 * Turns an object into an image index by building an image name and looking it up.
 * ObtainChartsObjectImageIndex tells the kind from the wrapper's class, asks the core library for
 * status and compatibility, and leaves the name to ChartTypeImageIndex or StatusImage. Callers
 * have to expect -1, which stands for no image.
 */
#include "workspace/ChartsObjectImages.h"

#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A status other than these two gets the normal image.
constexpr int StatusError = 1;
constexpr int StatusPending = 2;

// The ending of each chart type's image name, by the type's code.
constexpr std::array<const char*, 23> ChartImageEndings = {
  "Bar_Vertical", "Bar_Vertical_Stacked", "Bar_Horizontal", "Bar_Horizontal_Stacked", "Line", "Area",
  "Area_Stacked", "LineBar", "LineBar_Stacked", "Waterfall", "Tornado", "Pie", "Donut", "Scatter", "Heatmap",
  "TreeMap", "Value", "Trend", "KPI", "Gauge", "Table", "PivotTable", "Control",
};

// The normal, error or pending variant of a collection item.
int StatusImage(const QString& baseName, int displayStatus)
{
  // Without the collection there is nothing to look up, so the answer is -1.
  if (!ImageCollection16x16)
    return -1;
  QString name = baseName;
  if (displayStatus == StatusError)
    name += u"_Error"_s;
  else if (displayStatus == StatusPending)
    name += u"_Pending"_s;
  return ImageCollection16x16->IndexOf(name);
}

int ChartImage(TCMChartsChart& chart, int displayStatus)
{
  // The access object lives until the function returns, so it spans the reading of the chart type.
  TCMReadAccess access(chart);
  return ChartTypeImageIndex(chart.ChartType(), displayStatus);
}

} // namespace

int ChartTypeImageIndex(int chartType, int displayStatus)
{
  // The negative test comes first, as the cast would turn a negative code into a huge number. Code
  // 4 with status 2 gives "OV_Charts_Line_Pending"; the array's order therefore has to match the
  // type codes.
  if (chartType < 0 || std::size_t(chartType) >= ChartImageEndings.size())
    return -1;
  return StatusImage(u"OV_Charts_"_s + QLatin1StringView(ChartImageEndings[std::size_t(chartType)]), displayStatus);
}

int ObtainChartsObjectImageIndex(TCMBase* object, TDeverirHandle formService)
{
  if (dynamic_cast<TCMChartsParameter*>(object))
    return ImageIndex16x16::OV_Parameters;
  if (dynamic_cast<TCMChartsUnknownObject*>(object)) {
    CCDeverir->chartsWorkspaceFormObtainObjectDisplayStatus(formService, object->CCHandle());
    return ImageIndex16x16::OV_Unknown;
  }
  auto* chart = dynamic_cast<TCMChartsChart*>(object);
  const bool isSource = dynamic_cast<TCMChartsDataSource*>(object) != nullptr;
  const bool isDashboard = dynamic_cast<TCMChartsDashboard*>(object) != nullptr;
  // A null object also ends here, since each cast of null yields null, and the library is not
  // asked about it.
  if (!chart && !isSource && !isDashboard)
    return -1;
  const int status = CCDeverir->chartsWorkspaceFormObtainObjectDisplayStatus(formService, object->CCHandle());
  // Incompatibility outranks the status: such an object gets the unknown image even when it has an
  // error.
  if (CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(formService, object->CCHandle()) ==
      JsonForwardCompatibleStateFullyIncompatible)
    return ImageIndex16x16::OV_Unknown;
  if (chart)
    return ChartImage(*chart, status);
  return StatusImage(isSource ? u"OV_DataSource"_s : u"OV_Dashboard"_s, status);
}
