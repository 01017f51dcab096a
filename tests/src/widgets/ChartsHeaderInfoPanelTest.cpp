// The header of a design tab: the layout of one row by its content and of the rows together, and
// the clickable title.
#include "widgets/ChartsHeaderInfoPanel.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Checks the header's geometry and its clickable title on live widgets. InfoOrigins() gives the
// rectangles of a row's picture, title and hint in that order, and the tests read the layout and
// aim the mouse through indexes 0, 1 and 2. The container stacks its rows and takes its size from
// the visible ones, so its size is compared with sums and maxima of the rows' own sizes, not with
// fixed pixels.
TEST(ChartsHeaderInfoPanel, ARowWithoutNameIsOnlyItsMargins)
{
  TChartsObjectHeaderInfoPanel row;
  row.showInfo(QString(), QString(), -1);
  const double f = row.logicalDpiX() / 96.0;
  // Each margin is scaled and floored before it is doubled: at 120 dpi f is 1.25, 6 * 1.25 = 7.5
  // becomes 7, and the height is 14, not 15.
  EXPECT_EQ(row.size(), QSize(int(std::floor(10 * f)), 2 * int(std::floor(6 * f))));
  EXPECT_TRUE(row.InfoOrigins().isEmpty());
}

TEST(ChartsHeaderInfoPanel, TheIconAndTitleAreCentredOnTheTallerOfThem)
{
  TChartsObjectHeaderInfoPanel row;
  struct TCase {
    int PointSize;
  };
  for (const TCase& c : {TCase{4}, TCase{30}}) {
    QFont font = row.font();
    font.setPointSize(c.PointSize);
    row.setFont(font);
    row.showInfo(u"Sales"_s, u"A chart of the sales"_s, -1);
    const QList<QRect>& origins = row.InfoOrigins();
    ASSERT_EQ(origins.size(), 3);
    const QRect image = origins[0];
    const QRect title = origins[1];
    // One pixel of difference is allowed because QRect::center() rounds to whole pixels, so an
    // even and an odd height cannot share an exact centre.
    EXPECT_LE(std::abs(image.center().y() - title.center().y()), 1) << c.PointSize;
    EXPECT_GT(origins[2].top(), std::max(image.bottom(), title.bottom())) << "the hint is under both";
    EXPECT_EQ(row.width(), title.left() + std::max(title.width(), origins[2].width()));
  }
}

TEST(ChartsHeaderInfoPanel, HiddenRowsTakeNoRoomAndIndexesBeyondTheRowsAreIgnored)
{
  TChartsHeaderInfoPanel header;
  for (int i = 0; i < 3; ++i)
    header.addInfo(true);
  header.updateInfo(0, u"First"_s, u"one"_s, -1);
  header.updateInfo(1, u"Second"_s, u"two"_s, -1);
  header.updateInfo(2, u"Third"_s, u"three"_s, -1);
  // Three rows have indexes 0 to 2, so 3 is the first index past the end; the row count and height
  // below prove that nothing was added or hidden.
  header.updateInfo(3, u"None"_s, QString(), -1);
  header.showInfo(5, false);
  const QList<TChartsObjectHeaderInfoPanel*>& rows = header.InfoPanes();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(header.height(), rows[0]->height() + rows[1]->height() + rows[2]->height());
  header.showInfo(1, false);
  EXPECT_EQ(rows[2]->y(), rows[0]->height());
  EXPECT_EQ(header.height(), rows[0]->height() + rows[2]->height());
  EXPECT_EQ(header.width(), std::max(rows[0]->width(), rows[2]->width()));
}

TEST(ChartsHeaderInfoPanel, AClickableTitleCallsItsEventOnlyUnderTheMouse)
{
  TChartsHeaderInfoPanel header;
  header.addInfo(true);
  header.updateInfo(0, u"Sales"_s, u"hint"_s, -1);
  int clicks = 0;
  header.setInfoClickEvent(0, [&clicks] { ++clicks; });
  header.show();
  TChartsObjectHeaderInfoPanel* row = header.InfoPanes().first();
  const QPoint title = row->InfoOrigins()[1].center();
  QTest::mouseMove(row, title);
  // sendEvent delivers the move before it returns, so the hover state is settled for the next
  // check wherever the real pointer is.
  QMouseEvent move(QEvent::MouseMove, title, row->mapToGlobal(title), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(row, &move);
  EXPECT_TRUE(row->IsAbleToClickTitle());
  QTest::mouseClick(row, Qt::LeftButton, {}, title);
  EXPECT_EQ(clicks, 1);
  const QPoint hint = row->InfoOrigins()[2].center();
  QMouseEvent away(QEvent::MouseMove, hint, row->mapToGlobal(hint), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(row, &away);
  EXPECT_FALSE(row->IsAbleToClickTitle());
  QTest::mouseClick(row, Qt::LeftButton, {}, hint);
  EXPECT_EQ(clicks, 1);
}

} // namespace
