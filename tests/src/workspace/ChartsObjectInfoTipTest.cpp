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

using TMakeObject = std::function<std::unique_ptr<TCMChartsObject>()>;

// Makes a wrapper of the kind named name, its other caches filled by fill.
template <class TObject>
TMakeObject Made(const QString& name, const std::function<void(TObject&)>& fill)
{
  // Both arguments are captured by copy, so the maker stays usable when the test loop calls it,
  // long after the call to this function has returned.
  return [name, fill] {
    auto object = std::make_unique<TObject>();
    object->FName_Cache = name;
    fill(*object);
    return object;
  };
}

// Fields whose caches stay empty give no line in the tip: the dashboard below has only a modified
// date, so no created date or remarks are expected.
TEST(ChartsObjectInfoTip, LinesByKind)
{
  struct TCase {
    const char* Name;
    // A maker rather than the object itself, because the list copies its cases and a unique_ptr
    // cannot be copied.
    TMakeObject Make;
    QString Tip;
  };
  // The three chart cases differ in their remarks alone.
  const auto chart = [](const QString& remarks) {
    return Made<TCMChartsChart>(u"Sales"_s, [remarks](TCMChartsChart& object) {
      object.FChartType_Cache = 0;
      object.FCreateTime_Cache = u"2025-01-02"_s;
      object.FRemarks_Cache = remarks;
    });
  };
  const QString chartType = ObtainChartTypeDisplayName(0);
  // Single-line remarks follow their label directly. Longer ones start below it, each line led by
  // \r\n and four spaces, while the tip's own lines are parted by a plain \n. In "a\r\nb\rc" the
  // pair \r\n counts as one break and the lone \r as another, which gives three lines.
  const QList<TCase> cases = {
    {"chart with one line of remarks", chart(u"one line"_s),
     u"Sales\nCategory: Chart\nChart Type: "_s + chartType + u"\nCreated Date: 2025-01-02\nRemarks: one line"_s},
    {"remarks of two lines", chart(u"a\nb"_s),
     u"Sales\nCategory: Chart\nChart Type: "_s + chartType +
       u"\nCreated Date: 2025-01-02\nRemarks: \r\n    a\r\n    b"_s},
    {"remarks with carriage returns", chart(u"a\r\nb\rc"_s),
     u"Sales\nCategory: Chart\nChart Type: "_s + chartType +
       u"\nCreated Date: 2025-01-02\nRemarks: \r\n    a\r\n    b\r\n    c"_s},
    {"dashboard",
     Made<TCMChartsDashboard>(u"Overview"_s,
                              [](TCMChartsDashboard& object) { object.FModifyTime_Cache = u"2025-03-04"_s; }),
     u"Overview\nCategory: Dashboard\nModified Date: 2025-03-04"_s},
    {"data source",
     Made<TCMChartsDataSource>(u"Orders"_s,
                               [](TCMChartsDataSource& object) { object.FDataRefreshTime_Cache = u"today"_s; }),
     u"Orders\nCategory: Data Source\nData Refresh Time: today"_s},
    {"parameter",
     Made<TCMChartsParameter>(
       u"Year"_s, [](TCMChartsParameter& object) { object.FSupportLevelsDisplayName_Cache = u"Workspace"_s; }),
     u"Year\nCategory: Parameter\nScope: Workspace"_s},
    {"unknown object",
     Made<TCMChartsUnknownObject>(
       u"Future"_s, [](TCMChartsUnknownObject& object) { object.FObjectTypeDisplayName_Cache = u"Story"_s; }),
     u"Future\nCategory: Story"_s},
  };
  for (const TCase& item : cases) {
    const std::unique_ptr<TCMChartsObject> object = item.Make();
    EXPECT_EQ(ChartsObjectInfoTip(object.get()), item.Tip) << item.Name;
  }
  // With no object there is no tip, and the call must not touch the pointer.
  EXPECT_EQ(ChartsObjectInfoTip(nullptr), QString());
}

} // namespace
