// The filter box's base behaviour through a small concrete box: a check mark, then one editable
// part, per row.
#include "core/ColorRoutines.h"
#include "forms/FilterBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives a concrete TCustomBox with simulated mouse events and checks scrolling, row moves, part
// clicks and the apply link. The box owns its rows and hands them to the base, whose virtual hooks
// are overridden here either to supply geometry or to count calls. RowPoint and LinkPoint turn
// rows and links into viewport points, which the tests click before reading the order, the
// counters or the painted pixels. Each box must go through SizeForRows before it is clicked,
// because the link row's position depends on how many rows fit.
class TTestFilterBox : public TCustomBox {
public:
  explicit TTestFilterBox(int count)
  {
    for (int i = 0; i < count; ++i) {
      auto item = std::make_unique<TBoxItem>();
      item->FieldName = QStringLiteral("field%1").arg(i);
      FRows.push_back(std::move(item));
    }
    // The base gets the address of FRows, so a move made through a link reorders this very vector,
    // which Order then reads back.
    SetItems(&FRows);
  }

  QStringList Order() const
  {
    QStringList names;
    for (const auto& item : FRows)
      names.append(item->FieldName);
    return names;
  }
  TBoxItem* Row(int index) const { return FRows[index].get(); }
  void MarkModified() { SetModified(true); }
  QPoint RowPoint(int row, int x) const { return {x, row * ItemHeight() + ItemHeight() / 2}; }
  // The link row follows the last visible row: with 3 rows and space for 9, min(9, 3) puts it 3
  // item heights down. Horizontally, the captions before the wanted link are summed, each with one
  // space, and 2 more pixels land inside the link.
  QPoint LinkPoint(TBoxLink link) const
  {
    const int top = std::min(SpaceCount(), ItemCount() - TopIndex()) * ItemHeight();
    const QFontMetrics metrics(font());
    int left = 0;
    for (int i = blFirst; i < link; ++i)
      left += metrics.horizontalAdvance(LinkCaption(TBoxLink(i))) + metrics.horizontalAdvance(u' ');
    return {left + 2, top + ItemHeight() / 2};
  }

  int Changes = 0;
  int FirstLinkClicks = 0;
  int AfterApplies = 0;
  int EnterKeys = 0;

protected:
  int VisibleRowCount() const override { return SpaceCount(); }
  // Clamping keeps the index between -1 and the last row; with no rows both bounds are -1.
  // FCurrentItem must change along with it, null standing for no row.
  void SetItemIndex(int value) override
  {
    FItemIndex = std::clamp(value, -1, int(FRows.size()) - 1);
    FCurrentItem = FItemIndex >= 0 ? FRows[FItemIndex].get() : nullptr;
  }
  void SetXIndex(int value) override { FXIndex = value; }
  // Part 0 is the check mark below x 16, part 1 runs from 16 to 99, and anything further right is
  // no part, so a click at x 200 selects a row without toggling or opening anything.
  int ItemPartAt(const QPoint& point) const override
  {
    if (ItemAtPos(point) < 0)
      return -1;
    return point.x() < 16 ? 0 : (point.x() < 100 ? 1 : -1);
  }
  void DrawItem(QPainter& painter, int index, const QRect& rect) override
  {
    DrawCheckMark(painter, QRect(rect.left(), rect.top(), 14, rect.height()), FRows[index]->Checked);
    painter.drawText(rect.adjusted(16, 0, 0, 0), Qt::AlignVCenter, FRows[index]->FieldName);
    FHighestItemWidth =
      std::max(FHighestItemWidth, 16 + painter.fontMetrics().horizontalAdvance(FRows[index]->FieldName));
  }
  void FirstLinkClick() override { ++FirstLinkClicks; }
  void AfterApply() override { ++AfterApplies; }
  void Change() override { ++Changes; }
  void keyPressEvent(QKeyEvent* event) override
  {
    if (event->key() == Qt::Key_Return)
      ++EnterKeys;
  }

private:
  TBoxItems FRows;
};

// A box tall enough for the rows given, plus the link row.
void SizeForRows(TTestFilterBox& box, int rows)
{
  // The link row is counted in rows: a height of 10 leaves a SpaceCount of 9.
  box.resize(300, rows * box.ItemHeight() + 2 * box.frameWidth());
  box.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
}

TEST(FilterBox, FewRowsNeedNoScrollBarAndTheLinksFollowTheLastRow)
{
  TTestFilterBox box(4);
  SizeForRows(box, 10);
  EXPECT_EQ(box.SpaceCount(), 9);
  EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(box.LinkAt(box.RowPoint(4, 3)), TCustomBox::blFirst);
  // Index 4 is just past field3, where the link row is drawn; ItemAtPos answers -2 there rather
  // than a row index.
  EXPECT_EQ(box.ItemAtPos(box.RowPoint(4, 3)), -2);
  EXPECT_EQ(box.ItemAtPos(box.RowPoint(2, 200)), 2);
}

TEST(FilterBox, TopIndexStaysWithinTheRows)
{
  struct {
    int Write;
    // The last page stays full: with 20 rows and 4 visible, writing 100 gives 16, and -3 gives 0.
    int Wanted;
  } cases[] = {{100, 20 - 4}, {-3, 0}, {7, 7}};
  TTestFilterBox box(20);
  SizeForRows(box, 5);
  ASSERT_EQ(box.SpaceCount(), 4);
  EXPECT_GT(box.verticalScrollBar()->maximum(), 0);
  for (const auto& c : cases) {
    box.SetTopIndex(c.Write);
    EXPECT_EQ(box.TopIndex(), c.Wanted) << c.Write;
    EXPECT_EQ(box.verticalScrollBar()->value(), c.Wanted);
  }
  // Scrolling up a line at the top changes nothing.
  box.SetTopIndex(0);
  box.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(box.TopIndex(), 0);
  box.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(box.TopIndex(), 1);
}

TEST(FilterBox, MovingARowStopsAtEitherEnd)
{
  struct {
    int Row;
    TCustomBox::TBoxLink Link;
    QStringList Wanted;
  } cases[] = {
    {2, TCustomBox::blMoveDown, {u"field0"_s, u"field1"_s, u"field2"_s}},
    {0, TCustomBox::blMoveUp, {u"field0"_s, u"field1"_s, u"field2"_s}},
    {0, TCustomBox::blMoveDown, {u"field1"_s, u"field0"_s, u"field2"_s}},
    {2, TCustomBox::blMoveUp, {u"field0"_s, u"field2"_s, u"field1"_s}},
  };
  for (const auto& c : cases) {
    // A new box per case restores the starting order and a zero change count.
    TTestFilterBox box(3);
    SizeForRows(box, 10);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.RowPoint(c.Row, 200));
    ASSERT_EQ(box.ItemIndex(), c.Row);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.LinkPoint(c.Link));
    EXPECT_EQ(box.Order(), c.Wanted) << c.Row << c.Link;
    // The selecting click at x 200 hits no part, so the one change comes from the link, and it is
    // reported even when the row is already at the end and the order stays the same.
    EXPECT_EQ(box.Changes, 1);
  }
}

TEST(FilterBox, ClicksOnARowToggleOrOpenItsPart)
{
  TTestFilterBox box(3);
  SizeForRows(box, 10);
  QTest::mouseClick(box.viewport(), Qt::RightButton, {}, box.RowPoint(1, 4));
  EXPECT_EQ(box.ItemIndex(), 1);
  // The right button selects the row but leaves its check mark as it was, which is set for a new
  // item; the left click below clears it.
  EXPECT_TRUE(box.Row(1)->Checked);
  EXPECT_EQ(box.Changes, 0);

  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.RowPoint(1, 4));
  EXPECT_FALSE(box.Row(1)->Checked);
  EXPECT_EQ(box.Changes, 1);

  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.RowPoint(2, 40));
  EXPECT_EQ(box.ItemIndex(), 2);
  EXPECT_EQ(box.XIndex(), 1);
  // No key is sent by the test: the box itself passes a Return key to keyPressEvent when part 1 is
  // clicked.
  EXPECT_EQ(box.EnterKeys, 1);

  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.LinkPoint(TCustomBox::blFirst));
  EXPECT_EQ(box.FirstLinkClicks, 1);
}

TEST(FilterBox, ApplyLinkWorksOnlyOnModifiedCriteria)
{
  TTestFilterBox box(2);
  SizeForRows(box, 10);
  int applies = 0;
  bool chained = false;
  box.OnApply = [&](TCustomBox*, bool needChainApply) {
    ++applies;
    chained = needChainApply;
  };
  const QPoint apply = box.LinkPoint(TCustomBox::blApply);
  QTest::mouseMove(box.viewport(), apply);
  EXPECT_EQ(box.viewport()->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, apply);
  EXPECT_EQ(applies, 0);

  box.MarkModified();
  // One pixel further along, so that the pointer really moves and the cursor shape is worked out
  // again.
  QTest::mouseMove(box.viewport(), apply + QPoint(1, 0));
  EXPECT_EQ(box.viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, apply);
  EXPECT_EQ(applies, 1);
  EXPECT_TRUE(chained);
  EXPECT_EQ(box.AfterApplies, 1);
  EXPECT_FALSE(box.Modified());
}

TEST(FilterBox, ApplyLinkIsOrangeOnlyWhileModified)
{
  TTestFilterBox box(2);
  SizeForRows(box, 10);
  const QPoint apply = box.LinkPoint(TCustomBox::blApply);
  // Undoes the offsets of LinkPoint, 2 pixels across and half an item down, to get back to the
  // link's top left corner.
  const QRect link(apply.x() - 2, apply.y() - box.ItemHeight() / 2, 60, box.ItemHeight());
  const auto hasColour = [&](TColor wanted) {
    const QImage image = box.viewport()->grab().toImage();
    // A color reference keeps red in its lowest byte, so 0x004285F0 is red 240, green 133, blue
    // 66.
    const QColor colour = ColorRefToQColor(wanted);
    for (int x = link.left(); x < link.right(); ++x)
      for (int y = link.top(); y < link.bottom(); ++y) {
        // Smoothed text blends with the background, so a pixel counts when each channel is less
        // than 30 away.
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
            std::abs(c.blue() - colour.blue()) < 30)
          return true;
      }
    return false;
  };
  EXPECT_FALSE(hasColour(0x004285F0));
  box.MarkModified();
  EXPECT_TRUE(hasColour(0x004285F0));
}

} // namespace
