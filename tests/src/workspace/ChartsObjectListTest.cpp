// The object list's model and order, without a workspace: wrappers with filled caches stand for
// the objects the window lists.
#include "workspace/ChartsObjectList.h"

#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Owns the wrappers whose raw pointers the tests pass around. The tests declare it before their
// model, so it is destroyed after the model and the rows never point at freed objects. Growth of
// the vector moves only the owning pointers, not the wrappers.
struct TObjects {
  std::vector<std::unique_ptr<TCMChartsObject>> Owned;
  // Each object gets a handle of its own, as the core library's objects have.
  TDeverirHandle NextHandle = 0x1000;

  TCMChartsChart* Chart(const QString& name, int type, const QString& created = {})
  {
    auto chart = std::make_unique<TCMChartsChart>();
    // The first object gets 0x1000, the next 0x1001. The model tells kept rows from new ones by
    // handle, so two objects sharing one by accident would pass for the same row.
    chart->setCCHandle(NextHandle++);
    chart->FName_Cache = name;
    chart->FChartType_Cache = type;
    chart->FCreateTime_Cache = created;
    Owned.push_back(std::move(chart));
    // The cast holds because the element just appended is the chart made above.
    return static_cast<TCMChartsChart*>(Owned.back().get());
  }
  // Draws from the same counter as the charts, so handles differ across both kinds.
  TCMChartsDashboard* Dashboard(const QString& name, const QString& created = {})
  {
    auto dashboard = std::make_unique<TCMChartsDashboard>();
    dashboard->setCCHandle(NextHandle++);
    dashboard->FName_Cache = name;
    dashboard->FCreateTime_Cache = created;
    Owned.push_back(std::move(dashboard));
    return static_cast<TCMChartsDashboard*>(Owned.back().get());
  }
};

// Takes the list by value, so one set of objects can be sorted again for each case from the same
// starting order.
QStringList SortedNames(QList<TCMChartsObject*> objects, TChartsListViewColumn column, TSortOrder order)
{
  std::stable_sort(objects.begin(), objects.end(), [&](TCMChartsObject* a, TCMChartsObject* b) {
    // A negative result puts a before b. The direction goes into the comparison instead of being
    // applied to the sorted list, as the unsorted case has an order of its own.
    return CompareChartsObjects(a, b, column, order) < 0;
  });
  QStringList names;
  for (TCMChartsObject* object : objects)
    names << object->FName_Cache;
  return names;
}

// Chart type and used-by columns need the chart bit, and the category column appears only when
// several kinds are listed together.
TEST(ChartsObjectList, ColumnsFollowTheFilterMask)
{
  const QList<TChartsLvMainColumnItem> items = BuildLvMainColumnItems();
  struct TCase {
    TChartsListViewColumnTypeSet Mask;
    QList<TChartsListViewColumn> Columns;
  };
  const TChartsListViewColumnTypeSet all =
    ColumnTypeBit(lctChart) | ColumnTypeBit(lctDashboard) | ColumnTypeBit(lctUnknown) | ColumnTypeBit(lctMutliType);
  const TCase cases[] = {
    {ColumnTypeBit(lctChart), {lcName, lcChartType, lcUsedBy, lcCreatedDate, lcModifiedDate, lcRemarks}},
    {ColumnTypeBit(lctDashboard), {lcName, lcCreatedDate, lcModifiedDate, lcRemarks}},
    {all, {lcName, lcCategory, lcChartType, lcUsedBy, lcCreatedDate, lcModifiedDate, lcRemarks}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ColumnsForMask(items, c.Mask), c.Columns) << int(c.Mask);
  // The later tests pass this mask as the literal 0x36, so a changed bit value fails here first.
  EXPECT_EQ(all, 0x36);
}

TEST(ChartsObjectList, OrderByColumnThenName)
{
  TObjects o;
  // The starting order matches none of the expected ones, so a comparison that always returned 0
  // would fail each case.
  const QList<TCMChartsObject*> objects = {
    o.Dashboard(u"Board"_s, u"2024-01-02 00:00:00"_s), o.Chart(u"Chart 10"_s, 4, u"2024-01-01 00:00:00"_s),
    o.Chart(u"Chart 2"_s, 11, u"2024-01-01 00:00:00"_s), o.Chart(u"alpha"_s, 0, u"2024-01-03 00:00:00"_s)};
  struct TCase {
    TChartsListViewColumn Column;
    TSortOrder Order;
    QStringList Names;
  };
  // Natural order puts "Chart 2" before "Chart 10", since 2 is less than 10, and "alpha" before
  // "Board" shows that case is ignored. By creation date the two charts of January 1 tie and their
  // names decide; Board of January 2 and alpha of January 3 follow.
  const TCase cases[] = {
    // Unsorted: charts before dashboards, each by name in natural order.
    {lcNone, sortOrderNone, {u"alpha"_s, u"Chart 2"_s, u"Chart 10"_s, u"Board"_s}},
    {lcName, sortOrderAscending, {u"alpha"_s, u"Board"_s, u"Chart 2"_s, u"Chart 10"_s}},
    {lcName, sortOrderDescending, {u"Chart 10"_s, u"Chart 2"_s, u"Board"_s, u"alpha"_s}},
    // Equal dates fall back to the names, reversed too when descending.
    {lcCreatedDate, sortOrderAscending, {u"Chart 2"_s, u"Chart 10"_s, u"Board"_s, u"alpha"_s}},
    {lcCreatedDate, sortOrderDescending, {u"alpha"_s, u"Board"_s, u"Chart 10"_s, u"Chart 2"_s}},
    {lcCategory, sortOrderAscending, {u"alpha"_s, u"Chart 2"_s, u"Chart 10"_s, u"Board"_s}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SortedNames(objects, c.Column, c.Order), c.Names) << int(c.Column) << ' ' << int(c.Order);
}

// Pins the exact texts, which are not spelled alike: "ChartType" has no space, "Data Type" has
// one. No column and no order both give an empty text.
TEST(ChartsObjectList, SortSettingTexts)
{
  EXPECT_EQ(SortColumnText(lcNone), QString());
  EXPECT_EQ(SortColumnText(lcChartType), u"ChartType"_s);
  EXPECT_EQ(SortColumnText(lcDataType), u"Data Type"_s);
  EXPECT_EQ(SortColumnText(lcAllowedValueType), u"Allowed Value Type"_s);
  EXPECT_EQ(SortOrderText(sortOrderAscending), u"Ascending"_s);
  EXPECT_EQ(SortOrderText(sortOrderDescending), u"Descending"_s);
  EXPECT_EQ(SortOrderText(sortOrderNone), QString());
}

TEST(ChartsObjectList, ModelPassesTheTesterThroughFillsAndReorders)
{
  TObjects o;
  TChartsObjectListModel model;
  // Checks the model's signals and indexes at each change and aborts the run at the first broken
  // rule.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QList<TChartsLvMainColumnItem> items = BuildLvMainColumnItems();
  const QList<TChartsListViewColumn> columns = ColumnsForMask(items, 0x36);
  TCMChartsChart* line = o.Chart(u"Line"_s, 4);
  TCMChartsDashboard* board = o.Dashboard(u"Board"_s);
  // Each row pairs an object with its image index. With this mask the columns start with name,
  // category and chart type, the numbers 0 to 2 read below.
  model.SetContent({{line, 78}, {board, 134}}, columns, items);
  ASSERT_EQ(model.rowCount(), 2);
  ASSERT_EQ(model.columnCount(), columns.size());
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Category"_s);
  EXPECT_EQ(model.index(0, 0).data().toString(), u"Line"_s);
  EXPECT_EQ(model.index(0, 1).data().toString(), u"Chart"_s);
  EXPECT_EQ(model.index(0, 2).data().toString(), u"Line Chart"_s);
  EXPECT_EQ(model.index(1, 1).data().toString(), u"Dashboard"_s);
  // A dashboard has no chart type, so its cell is empty rather than filled with a default type's
  // name.
  EXPECT_EQ(model.index(1, 2).data().toString(), QString());
  EXPECT_EQ(model.index(1, 0).data(TChartsObjectListModel::ImageIndexRole).toInt(), 134);

  // A view keeps selection and current row in persistent indexes, so this one must follow Board
  // from row 1 to row 0 when the rows swap.
  const QPersistentModelIndex kept = model.index(1, 0);
  model.SetRows({{board, 134}, {line, 78}});
  EXPECT_EQ(kept.row(), 0);
  EXPECT_EQ(model.index(0, 0).data().toString(), u"Board"_s);
  model.SetContent({}, columns, items);
  EXPECT_EQ(model.rowCount(), 0);
}

// Rows set without their images ask for each image the first time it is read, once, and ask
// again after the rows were set anew; a view draws only the rows it shows.
TEST(ChartsObjectList, ImagesAreAskedForWhenARowsImageIsFirstReadAndAgainForNewRows)
{
  TObjects o;
  TChartsObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QList<TChartsLvMainColumnItem> items = BuildLvMainColumnItems();
  QList<TChartsObjectRow> rows;
  // Far more rows than the view below can show, so a model that fetched images for all of them
  // would stand out.
  for (int i = 0; i < 2000; ++i)
    rows.append({o.Chart(u"Chart %1"_s.arg(i), 4)});
  QList<TCMChartsObject*> asked;
  model.SetImageIndexOf([&asked](TCMChartsObject* object) {
    asked.append(object);
    return 78;
  });
  model.SetContent({}, ColumnsForMask(items, 0x36), items);
  model.SetRows(rows);
  asked.clear(); // what the tester read
  // The first read calls the function. The decoration read after it must use the remembered index,
  // which leaves exactly one entry for row 5.
  EXPECT_EQ(model.index(5, 0).data(TChartsObjectListModel::ImageIndexRole).toInt(), 78);
  model.index(5, 0).data(Qt::DecorationRole);
  EXPECT_EQ(asked, (QList<TCMChartsObject*>{rows[5].Object}));

  QTreeView view;
  // The view takes one row's height for all of them, so it need not ask the hidden rows for their
  // sizes.
  view.setUniformRowHeights(true);
  view.resize(400, 300);
  view.setModel(&model);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QCoreApplication::processEvents();
  // Row 5 is already in the list from the reads above, so only a second entry proves that painting
  // asked too.
  EXPECT_GT(asked.size(), 1);
  EXPECT_LT(asked.size(), 100) << "only the rows shown";

  asked.clear();
  model.SetRows(rows);
  EXPECT_EQ(model.index(5, 0).data(TChartsObjectListModel::ImageIndexRole).toInt(), 78);
  // Looks for the row instead of comparing the whole list, because the shown view may ask for
  // other rows' images as well.
  EXPECT_TRUE(asked.contains(rows[5].Object)) << "set anew, a row's image is asked again";
}

// A list built anew relays what changed against the rows shown: gone objects are removed, new
// ones inserted, a kept object (by handle) shows its new wrapper, and nothing resets the views.
TEST(ChartsObjectList, NewRowsRelayRemovalsInsertionsAndRenamesWithoutAReset)
{
  TObjects o;
  TChartsObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QList<TChartsLvMainColumnItem> items = BuildLvMainColumnItems();
  TCMChartsChart* a = o.Chart(u"A"_s, 4);
  TCMChartsChart* b = o.Chart(u"B"_s, 4);
  TCMChartsChart* c = o.Chart(u"C"_s, 4);
  model.SetContent({{a, 1}, {b, 2}, {c, 3}}, ColumnsForMask(items, 0x36), items);
  const QPersistentModelIndex selected = model.index(2, 0);
  // The spies are attached after the first fill, so they count only what SetRows signals.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

  // B deleted, C renamed through a fresh wrapper of its handle, D added first.
  TCMChartsChart* renamed = o.Chart(u"C2"_s, 4);
  // The fresh wrapper got a handle of its own, 0x1003. Giving it C's handle, 0x1002, makes it the
  // same object to the model, and without this line C would count as removed and C2 as inserted.
  renamed->setCCHandle(c->CCHandle());
  TCMChartsChart* d = o.Chart(u"D"_s, 4);
  model.SetRows({{d, 4}, {a, 1}, {renamed, 5}});

  EXPECT_EQ(resets.size(), 0);
  ASSERT_EQ(removed.size(), 1);
  // The signal carries the parent, the first row and the last row. B alone stood at row 1, so both
  // ends are 1.
  EXPECT_EQ(removed[0][1].toInt(), 1);
  EXPECT_EQ(removed[0][2].toInt(), 1);
  EXPECT_EQ(inserted.size(), 1);
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row)
    names << model.index(row, 0).data().toString();
  EXPECT_EQ(names, (QStringList{u"D"_s, u"A"_s, u"C2"_s}));
  // C moves up to row 1 when B goes and back to row 2 when D comes in at the top, and the index
  // taken before follows it.
  EXPECT_EQ(selected.row(), 2);
  // The kept row shows the new wrapper's image, 5, and no longer the 3 it was filled with.
  EXPECT_EQ(model.index(2, 0).data(TChartsObjectListModel::ImageIndexRole).toInt(), 5);

  // Two neighbours gone in one removal; an empty list removes the rest.
  model.SetRows({{renamed, 5}});
  // D and A, rows 0 and 1, leave in a single signal, so the count rises from 1 to 2 and not to 3.
  EXPECT_EQ(removed.size(), 2);
  EXPECT_EQ(model.rowCount(), 1);
  model.SetRows({});
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(resets.size(), 0);
}

} // namespace
