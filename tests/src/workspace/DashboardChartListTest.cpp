// The dashboard designer's chart list on its own: the model merges each new query result into its
// rows (a chart that stays keeps its row and its selection), the search keeps the names that hold
// the text in any letter case, the tick is clicked where it is drawn, and an empty strip says why.
#include "workspace/DashboardChartList.h"

#include "support/ContrastShots.h"
#include "support/Waiting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TEntry = TDashboardChartListModel::TEntry;

TEntry Entry(TDeverirHandle chart, const QString& name, bool used = false)
{
  QImage thumbnail(64, 64, QImage::Format_ARGB32);
  thumbnail.fill(Qt::darkCyan);
  return {chart, name, used, thumbnail};
}

QStringList Names(const QAbstractItemModel& model)
{
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row)
    names << model.index(row, 0).data().toString();
  return names;
}

TEST(DashboardChartListModel, ANewResultIsMergedRowByRowAndAChartThatStaysKeepsItsRow)
{
  TDashboardChartListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  TDashboardChartListFilter filter;
  filter.setSourceModel(&model);
  QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  model.SetEntries({Entry(1, u"Sales"_s), Entry(2, u"Costs"_s), Entry(3, u"Orders"_s)});
  EXPECT_EQ(Names(model), (QStringList{u"Sales"_s, u"Costs"_s, u"Orders"_s}));
  EXPECT_EQ(inserted.count(), 3);
  const QPersistentModelIndex sales = model.index(0, 0);

  struct TStep {
    const char* Name;
    QList<TEntry> Entries;
    QStringList Expected;
    int Inserted, Removed, Moved, Changed;
  };
  const TStep steps[] = {
    {"one leaves, two change places",
     {Entry(3, u"Orders"_s), Entry(1, u"Sales"_s)},
     {u"Orders"_s, u"Sales"_s},
     0,
     1,
     1,
     0},
    {"one arrives between",
     {Entry(3, u"Orders"_s), Entry(4, u"Stock"_s), Entry(1, u"Sales"_s)},
     {u"Orders"_s, u"Stock"_s, u"Sales"_s},
     1,
     0,
     0,
     0},
    {"one is renamed and ticked",
     {Entry(3, u"Orders"_s), Entry(4, u"Stock"_s), Entry(1, u"Revenue"_s, true)},
     {u"Orders"_s, u"Stock"_s, u"Revenue"_s},
     0,
     0,
     0,
     1},
    {"the same again",
     {Entry(3, u"Orders"_s), Entry(4, u"Stock"_s), Entry(1, u"Revenue"_s, true)},
     {u"Orders"_s, u"Stock"_s, u"Revenue"_s},
     0,
     0,
     0,
     0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    for (QSignalSpy* spy : {&inserted, &removed, &moved, &changed})
      spy->clear();
    model.SetEntries(step.Entries);
    EXPECT_EQ(Names(model), step.Expected);
    EXPECT_EQ(inserted.count(), step.Inserted);
    EXPECT_EQ(removed.count(), step.Removed);
    EXPECT_EQ(moved.count(), step.Moved);
    EXPECT_EQ(changed.count(), step.Changed);
    // The chart's row follows it wherever it goes.
    ASSERT_TRUE(sales.isValid());
    EXPECT_EQ(model.ChartAt(sales.row()), 1u);
  }
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(sales.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(sales.data(TDashboardChartListModel::ChartRole).toULongLong(), 1u);
  EXPECT_EQ(sales.data(Qt::ToolTipRole).toString(), u"Revenue"_s);

  model.SetEntries({});
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(sales.isValid());
}

TEST(DashboardChartListModel, TheSearchKeepsNamesHoldingTheTextInAnyCase)
{
  TDashboardChartListModel model;
  model.SetEntries(
    {Entry(1, u"Sales Bar"_s), Entry(2, u"Pie of Costs"_s), Entry(3, u"bar by region"_s), Entry(4, u"Embargo"_s)});
  TDashboardChartListFilter filter;
  filter.setSourceModel(&model);
  for (const QString& text : {u"bar"_s, u"BAR"_s, u"Bar"_s}) {
    SCOPED_TRACE(text.toStdString());
    filter.setFilterFixedString(text);
    EXPECT_EQ(Names(filter), (QStringList{u"Sales Bar"_s, u"bar by region"_s, u"Embargo"_s}));
  }
  filter.setFilterFixedString(u"r b"_s);
  EXPECT_EQ(Names(filter), QStringList{u"bar by region"_s});
  filter.setFilterFixedString(QString());
  EXPECT_EQ(filter.rowCount(), 4);
}

class DashboardChartListView : public testing::Test {
protected:
  void SetUp() override
  {
    FModel.SetEntries({Entry(1, u"Sales"_s, true), Entry(2, u"Costs"_s)});
    FView.setModel(&FModel);
    FView.resize(600, FView.height());
    FView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
  }
  QRect Item(int row) const { return FView.visualRect(FModel.index(row, 0)); }
  QImage Shown() { return FView.viewport()->grab().toImage(); }

  TDashboardChartListModel FModel;
  TDashboardChartListView FView;
};

// A click on the tick asks for the other state and selects nothing; a click elsewhere on the
// thumbnail selects the chart, a double click there adds it, and a double click on the tick is two
// clicks on it, which add nothing.
TEST_F(DashboardChartListView, TheTickIsClickedWhereItIsDrawnAndTheRestOfTheThumbnailSelects)
{
  QSignalSpy toggled(&FModel, &TDashboardChartListModel::UsedToggled);
  QSignalSpy doubleClicked(&FView, &QAbstractItemView::doubleClicked);
  struct TClick {
    const char* Name;
    int Row;
    bool OnTick;
    bool Double;
    int Toggles;
    bool ToggledTo;
    bool Selected;
    int DoubleClicks;
  };
  const TClick clicks[] = {
    {"tick of a used chart", 0, true, false, 1, false, false, 0},
    {"tick of an unused chart", 1, true, false, 1, true, false, 0},
    {"thumbnail", 1, false, false, 0, false, true, 0},
    {"double click on the thumbnail", 0, false, true, 0, false, true, 1},
    {"double click on the tick: two clicks on it", 1, true, true, 2, true, false, 0},
  };
  for (const TClick& click : clicks) {
    SCOPED_TRACE(click.Name);
    FView.clearSelection();
    toggled.clear();
    doubleClicked.clear();
    const QRect item = Item(click.Row);
    const QPoint at = click.OnTick ? TDashboardChartListDelegate::TickRect(item).center() : item.center();
    QTest::mouseMove(FView.viewport(), at);
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, at);
    if (click.Double) {
      QTest::mouseDClick(FView.viewport(), Qt::LeftButton, {}, at);
      QTest::mouseRelease(FView.viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_EQ(toggled.count(), click.Toggles);
    for (const QList<QVariant>& toggle : toggled) {
      EXPECT_EQ(toggle.at(0).toULongLong(), FModel.ChartAt(click.Row));
      EXPECT_EQ(toggle.at(1).toBool(), click.ToggledTo);
    }
    // The tick's click is the tick's alone: it selects nothing.
    EXPECT_EQ(FView.selectionModel()->isSelected(FModel.index(click.Row, 0)), click.Selected);
    EXPECT_EQ(doubleClicked.count(), click.DoubleClicks);
  }
  // The model shows what the form answers, not the click.
  EXPECT_EQ(FModel.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

// The used chart's corner shows its tick, the unused one's stays bare until the pointer is over it;
// an empty strip shows its text where the thumbnails would be.
TEST_F(DashboardChartListView, TheTickAndTheEmptyTextAreDrawn)
{
  QTest::mouseMove(FView.viewport(), QPoint(FView.viewport()->width() - 2, 2));
  const QColor background = FView.palette().color(QPalette::Base);
  const auto plain = [&](const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixelColor(x, y) != background)
          return false;
    return true;
  };
  QImage shown = Shown();
  EXPECT_FALSE(plain(shown, TDashboardChartListDelegate::TickRect(Item(0)))) << "the used chart's tick";
  EXPECT_TRUE(plain(shown, TDashboardChartListDelegate::TickRect(Item(1)))) << "no tick on an unused chart";
  // The thumbnail in the middle of its box.
  EXPECT_EQ(shown.pixelColor(Item(1).center().x(), Item(1).top() + 5 + 75), QColor(Qt::darkCyan));

  QTest::mouseMove(FView.viewport(), Item(1).center());
  EXPECT_TRUE(ServeMainThreadUntil([&] { return !plain(Shown(), TDashboardChartListDelegate::TickRect(Item(1))); }))
    << "the empty tick box under the pointer";

  const QImage before = Shown();
  FView.SetEmptyText(u"No matches were found"_s);
  EXPECT_EQ(Shown(), before) << "the text waits for an empty strip";
  FModel.SetEntries({});
  EXPECT_TRUE(ServeMainThreadUntil(
    [&] { return !plain(Shown(), QRect(FView.viewport()->rect().center() - QPoint(40, 6), QSize(80, 12))); }))
    << "the text in the middle of the empty strip";
}

// The used chart's tick and the empty box under the pointer stand out from the strip in both
// themes, at one and two device pixels per logical pixel.
TEST_F(DashboardChartListView, TheTicksStandOutInBothThemes)
{
  QTest::mouseMove(FView.viewport(), Item(1).center());
  ExpectContrastInShots(&FView, u"dashboard-chart-list-ticks"_s, [this] {
    QList<TContrastPlace> places;
    for (const auto& [name, row] : {std::pair{"the used chart's tick", 0}, {"the empty box under the pointer", 1}})
      places.append({name, TDashboardChartListDelegate::TickRect(Item(row)).translated(FView.viewport()->pos()),
                     MarkContrastMinimum});
    return places;
  });
}

} // namespace
