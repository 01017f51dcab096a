// The card grid: where the limited and centred layouts put the cards, its item model, and the
// cards it draws from the host's pictures.
#include "theme/CardGrid.h"
#include "theme/CardGridView.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the layout table: the view's size, the item count and the switches that go into the
// settings, then the layout expected back. A count of 0 means that no card is placed, and left and
// top are then not compared. The expected left includes the picture's inset: a margin of 15 plus
// 31 gives 46.
struct TGridCase {
  const char* name;
  int width;
  int height;
  int items;
  bool limited;
  bool centred;
  bool extras;
  bool fixLeft;
  bool fixTop;
  int count;
  int cols;
  int rows;
  int left;
  int top;
};

class CardGridLayout : public testing::TestWithParam<TGridCase> {};

// The expected numbers can be worked out by hand. Three columns take 3 × 150 + 2 × 10 = 470,
// exactly what the side margins leave of 500. In a 560 wide view they are centred at (560 − 470) /
// 2 = 45, and 31 more gives 76; fixLeft keeps 46. Three rows take 560, so centring them in the 590
// below the top margin gives 10 + 15 = 25. At 1000 wide six columns would fit, but a row stops at
// five.
TEST_P(CardGridLayout, PlacesTheCards)
{
  const TGridCase& c = GetParam();
  TCardGridSettings settings;
  settings.viewSize = QSize(c.width, c.height);
  settings.margins = QMargins(15, 10, 15, 0);
  settings.itemCount = c.items;
  settings.limitedItemsShown = c.limited;
  settings.itemsAlignCenter = c.centred;
  settings.showExtraItems = c.extras;
  settings.fixLeftPosition = c.fixLeft;
  settings.fixTopPosition = c.fixTop;
  const TCardGridLayout layout = LayoutCardGrid(settings);
  // With extras the count is cols × rows, so 7 items give 9; without them it stays at 7. The
  // centred layout is not cut to the view's height: 12 items make 4 rows where only 3 fit.
  EXPECT_EQ(layout.count, c.count);
  EXPECT_EQ(layout.cols, c.cols);
  EXPECT_EQ(layout.rows, c.rows);
  if (c.count > 0) {
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.top, c.top);
  }
}

// Cells of 150 × 180, 10 apart, pictures 88 wide (31 in from the cell's left), margins 15, 10,
// 15, 0; a 500 × 600 view fits 3 columns and 3 rows.
INSTANTIATE_TEST_SUITE_P(
  Table, CardGridLayout,
  testing::Values(TGridCase{"LimitedWithoutExtras", 500, 600, 7, true, false, false, false, true, 7, 3, 3, 46, 10},
                  TGridCase{"LimitedFillsEveryCell", 500, 600, 7, true, false, true, false, true, 9, 3, 3, 46, 10},
                  TGridCase{"FewItemsFewerColumns", 500, 600, 2, true, false, false, false, true, 2, 2, 1, 126, 10},
                  TGridCase{"CentredHorizontally", 560, 600, 7, true, false, false, false, true, 7, 3, 3, 76, 10},
                  TGridCase{"FixedLeft", 560, 600, 7, true, false, false, true, true, 7, 3, 3, 46, 10},
                  TGridCase{"CentredVertically", 500, 600, 7, true, false, false, false, false, 7, 3, 3, 46, 25},
                  TGridCase{"AtMostFivePerRow", 1000, 600, 20, true, false, false, false, true, 15, 5, 3, 136, 10},
                  TGridCase{"CentredLayoutTakesAllItems", 500, 600, 12, false, true, false, false, true, 12, 3, 4, 46,
                            10},
                  TGridCase{"CentredInANarrowView", 100, 600, 3, false, true, false, false, true, 3, 1, 3, 6, 10},
                  TGridCase{"LimitedWithoutRoom", 100, 600, 3, true, false, true, false, true, 0, 0, 0, 0, 0},
                  TGridCase{"NoLayoutMode", 500, 600, 7, false, false, true, false, true, 0, 0, 0, 0, 0}),
  [](const testing::TestParamInfo<TGridCase>& info) { return std::string(info.param.name); });

// Index 4 in three columns is row 1, column 1, so x is 46 + 150 + 10 = 206 and y is 10 + 180 + 10
// = 200.
TEST(CardGridLayout, ItemPositionsRunRowByRow)
{
  TCardGridLayout layout;
  layout.cols = 3;
  layout.left = 46;
  layout.top = 10;
  layout.itemWidth = 150;
  layout.itemHeight = 180;
  layout.spacing = 10;
  EXPECT_EQ(layout.ItemPosition(0), QPoint(46, 10));
  EXPECT_EQ(layout.ItemPosition(4), QPoint(206, 200));
}

// Four items in six rows: rows 0 to 3 answer from OnData, rows 4 and 5 are placeholders without a
// caption. The tester is attached while the model is still empty, so it follows both the growth to
// six rows and the return to none.
TEST(CardGridModel, PassesTheModelTester)
{
  TCardGridModel model;
  model.OnData = [](int index) { return TCardItem{u"Card %1"_s.arg(index), index * 10}; };
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetCounts(4, 6);
  EXPECT_EQ(model.rowCount(), 6);
  EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), u"Card 2"_s);
  EXPECT_EQ(model.data(model.index(3), TCardGridModel::ItemDataRole).toInt(), 30);
  EXPECT_FALSE(model.data(model.index(3), TCardGridModel::PlaceholderRole).toBool());
  EXPECT_TRUE(model.data(model.index(5), TCardGridModel::PlaceholderRole).toBool());
  EXPECT_FALSE(model.data(model.index(5), Qt::DisplayRole).isValid());
  model.SetCounts(0, 0);
  EXPECT_EQ(model.rowCount(), 0);
}

// A new list of the host relays the cards that left and came, matched by the host's keys: the
// current card stays on its object, nothing resets the views, placeholders follow the cards.
TEST(CardGridModel, ANewListRelaysItsCardsByKeyWithoutAReset)
{
  TCardGridModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Both callbacks capture this list by reference, so a change to it is at once what the model
  // reads. SetCounts has to follow each change to bring the rows into line.
  QList<int> listed = {10, 20, 30};
  model.OnData = [&listed](int index) { return TCardItem{u"Card %1"_s.arg(listed.at(index)), listed.at(index)}; };
  model.OnKey = [&listed](int index) { return quint64(listed.at(index)); };
  model.SetCounts(int(listed.size()), int(listed.size()));
  // Row 2 holds key 30. A persistent index moves with the model's row changes, so its row tells
  // whether card 30 was kept or dropped and added anew.
  const QPersistentModelIndex current = model.index(2);
  // Set up after the first fill, so only resets caused by the steps below are counted.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

  struct TStep {
    QList<int> Listed;
    int Shown;
    QStringList Captions;
    int CurrentRow;
  };
  // Each step starts from the rows the one before it left, so their order matters. Key 30 goes
  // from row 2 to 0, 1 and 2, then to -1 when the empty list makes the index invalid. The second
  // step shows 4 rows for 2 cards, which leaves two empty captions at the end.
  const QList<TStep> steps = {
    {{30, 40}, 2, {u"Card 30"_s, u"Card 40"_s}, 0},
    {{40, 30}, 4, {u"Card 40"_s, u"Card 30"_s, QString(), QString()}, 1},
    {{50, 40, 30}, 3, {u"Card 50"_s, u"Card 40"_s, u"Card 30"_s}, 2},
    {{}, 0, {}, -1},
  };
  for (const TStep& step : steps) {
    listed = step.Listed;
    model.SetCounts(int(listed.size()), step.Shown);
    QStringList captions;
    for (int row = 0; row < model.rowCount(); ++row)
      captions << model.index(row).data().toString();
    EXPECT_EQ(captions, step.Captions);
    EXPECT_EQ(current.row(), step.CurrentRow) << captions.join(u", "_s).toStdString();
    for (int row = 0; row < model.rowCount(); ++row)
      EXPECT_EQ(model.index(row).data(TCardGridModel::PlaceholderRole).toBool(), row >= listed.size());
  }
  EXPECT_EQ(resets.size(), 0);
}

TEST(CardGridView, OwnerDataItemsCountAsTheHostSays)
{
  TCustomDrawGridViewFrame frame;
  frame.resize(600, 400);
  frame.GridView()->Model()->OnData = [](int index) { return TCardItem{u"Chart %1"_s.arg(index), index}; };
  frame.SetupForChartsWorkspace();
  frame.SetItemCount(5);
  EXPECT_EQ(frame.GridView()->Model()->rowCount(), 5);
  EXPECT_EQ(frame.GridView()->DefaultImageWidth, frame.StepScaleForDPI(200));
  // Setting the same count again must leave five rows, not add to them.
  frame.SetItemCount(5);
  EXPECT_EQ(frame.GridView()->Model()->rowCount(), 5);
}

TEST(CardGridView, TheLimitedLayoutAddsPlaceholders)
{
  TCustomDrawGridView view;
  // The frame is added on both sides so that the area inside it is 500 × 600, where three columns
  // and three rows fit. The 7 items then need 2 placeholders to fill the 9 cells.
  view.resize(500 + view.frameWidth() * 2, 600 + view.frameWidth() * 2);
  view.Model()->OnData = [](int index) { return TCardItem{u"Card %1"_s.arg(index), index}; };
  view.LimitedItemsShown = true;
  view.show();
  view.SetItemCount(7);
  EXPECT_EQ(view.Layout().cols, 3);
  EXPECT_EQ(view.Model()->rowCount(), 9);
  EXPECT_EQ(view.Model()->ItemCount(), 7);
}

TEST(CardGridView, DrawsTheHostsPictureInAFramedCell)
{
  TCustomDrawGridView view;
  view.resize(400, 400);
  view.UseDefaultDraw = false;
  view.ApplyCellSize();
  view.Model()->OnData = [](int index) { return TCardItem{u"Card %1"_s.arg(index), index}; };
  int asked = 0;
  // The host answers through the reference parameters: use says that its picture is to be drawn,
  // and bitmap carries it. The counter shows that the view asked at all.
  view.OnCustomDrawIconItemBitmap = [&](const QModelIndex&, QStyle::State, bool& use, QPixmap& bitmap, bool&) {
    ++asked;
    use = true;
    bitmap = QPixmap(40, 40);
    bitmap.fill(Qt::red);
  };
  view.SetItemCount(1);
  const QImage image = view.grab().toImage();
  EXPECT_GT(asked, 0);
  bool red = false;
  bool frame = false;
  // The scan accepts the two colours at any position but only as exact matches, so a blended or
  // rescaled border with no pure pixel left would fail.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      red = red || pixel == QColor(Qt::red);
      frame = frame || pixel == ColorRefToQColor(view.ItemBorderColor);
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(frame);
}

} // namespace
