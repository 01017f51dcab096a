// The tips of the icon view's items, from wrappers with filled caches.
#include "workspace/ChartsObjectList.h"

#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"
#include "model/ChartTypeNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(ChartsObjectInfoTip, LinesByKind)
{
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TCMChartsObject>()> Make;
    QString Tip;
  };
  const auto chart = [](const QString& remarks) {
    auto object = std::make_unique<TCMChartsChart>();
    object->FName_Cache = u"Sales"_s;
    object->FChartType_Cache = 0;
    object->FCreateTime_Cache = u"2025-01-02"_s;
    object->FRemarks_Cache = remarks;
    return object;
  };
  const QString chartType = ObtainChartTypeDisplayName(0);
  const QList<TCase> cases = {
    {"chart with one line of remarks", [&] { return chart(u"one line"_s); },
     u"Sales\nCategory: Chart\nChart Type: "_s + chartType + u"\nCreated Date: 2025-01-02\nRemarks: one line"_s},
    {"remarks of two lines", [&] { return chart(u"a\nb"_s); },
     u"Sales\nCategory: Chart\nChart Type: "_s + chartType +
       u"\nCreated Date: 2025-01-02\nRemarks: \r\n    a\r\n    b"_s},
    {"remarks with carriage returns", [&] { return chart(u"a\r\nb\rc"_s); },
     u"Sales\nCategory: Chart\nChart Type: "_s + chartType +
       u"\nCreated Date: 2025-01-02\nRemarks: \r\n    a\r\n    b\r\n    c"_s},
    {"dashboard",
     [] {
       auto object = std::make_unique<TCMChartsDashboard>();
       object->FName_Cache = u"Overview"_s;
       object->FModifyTime_Cache = u"2025-03-04"_s;
       return object;
     },
     u"Overview\nCategory: Dashboard\nModified Date: 2025-03-04"_s},
    {"data source",
     [] {
       auto object = std::make_unique<TCMChartsDataSource>();
       object->FName_Cache = u"Orders"_s;
       object->FDataRefreshTime_Cache = u"today"_s;
       return object;
     },
     u"Orders\nCategory: Data Source\nData Refresh Time: today"_s},
    {"parameter",
     [] {
       auto object = std::make_unique<TCMChartsParameter>();
       object->FName_Cache = u"Year"_s;
       object->FSupportLevelsDisplayName_Cache = u"Workspace"_s;
       return object;
     },
     u"Year\nCategory: Parameter\nScope: Workspace"_s},
    {"unknown object",
     [] {
       auto object = std::make_unique<TCMChartsUnknownObject>();
       object->FName_Cache = u"Future"_s;
       object->FObjectTypeDisplayName_Cache = u"Story"_s;
       return object;
     },
     u"Future\nCategory: Story"_s},
  };
  for (const TCase& item : cases) {
    const std::unique_ptr<TCMChartsObject> object = item.Make();
    EXPECT_EQ(ChartsObjectInfoTip(object.get()), item.Tip) << item.Name;
  }
  EXPECT_EQ(ChartsObjectInfoTip(nullptr), QString());
}

} // namespace
