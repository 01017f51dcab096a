// Dark scroll bars: the highlight list's marks (bad pairs skipped, the first mark of a row wins)
// and the picture of a bar: track, thumb, dimmed chevrons of a bar that cannot scroll, and the
// marks at their rows over the right part of the track.
#include "theme/MarkedScrollBar.h"

#include "ThemeFixture.h"
#include "support/ThemePictures.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

struct TMarksCase {
  std::string Name;
  QString List;
  QList<TScrollBarMark> Marks;
};

class ScrollBarMarksCase : public testing::TestWithParam<TMarksCase> {};

TEST_P(ScrollBarMarksCase, ReadsThePairsItCanAndSkipsTheRest)
{
  EXPECT_EQ(ParseScrollBarHighlights(GetParam().List), GetParam().Marks);
}

INSTANTIATE_TEST_SUITE_P(
  Lists, ScrollBarMarksCase,
  testing::Values(TMarksCase{"TwoPairs", u"2500,255,7500,65280"_s, {{2500, 255}, {7500, 65280}}},
                  TMarksCase{"LineBreaksAndEmptyItems", u"2500,,255\r\n7500\n65280"_s, {{2500, 255}, {7500, 65280}}},
                  TMarksCase{"UnpairedLastItem", u"100,255,200"_s, {{100, 255}}},
                  TMarksCase{"NotANumber", u"x,255,5000,65280"_s, {{5000, 65280}}},
                  TMarksCase{"OutOfTheTrack", u"-1,255,10001,255,10000,255"_s, {{10000, 255}}},
                  TMarksCase{"Empty", QString(), {}}),
  [](const auto& info) { return info.param.Name; });

TEST(ScrollBarMarks, TheFirstMarkOfARowWins)
{
  const QList<std::pair<int, TColor>> rows =
    ScrollBarMarkRows(ParseScrollBarHighlights(u"5000,255,5000,65280"_s), 16, 200);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first(), (std::pair<int, TColor>{116, 255}));
}

class DarkScrollBar : public ThemeFixture {};

// A scrolling bar shows its thumb on the track, a bar without range shows none; a marked bar's
// mark lies at its row over the right part of the track only.
TEST_F(DarkScrollBar, DrawsTrackThumbAndMarksInTheDarkColours)
{
  SwitchTo(themeDark);
  TMarkedScrollBar bar(Qt::Vertical);
  bar.resize(17, 240);
  bar.setRange(0, 100);
  bar.setPageStep(20);
  bar.SetHighlightOn(true);
  bar.SetHighlightsList(u"5000,255"_s);
  bar.show();
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = Qt::Vertical;
  option.minimum = 0;
  option.maximum = 100;
  option.pageStep = 20;
  option.sliderPosition = option.sliderValue = 0;
  const QRect sub = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar);
  const QRect add = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar);
  const QRect slider = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  const QImage picture = Grab(bar);
  picture.save(TestOutputFolder(u"theme"_s) + u"/scroll-bar-dark.png"_s);
  const QColor track(0x40, 0x40, 0x40);
  EXPECT_EQ(Pixel(picture, 1, add.top() - 2), track);
  EXPECT_EQ(Pixel(picture, 2, slider.center().y()), QColor(0x60, 0x60, 0x60));
  const int markRow = sub.bottom() + 1 + (add.top() - sub.bottom() - 1 + 1) / 2;
  EXPECT_EQ(Pixel(picture, bar.width() - 1, markRow), QColor(Qt::red));
  EXPECT_EQ(Pixel(picture, 1, markRow), slider.contains(1, markRow) ? QColor(0x60, 0x60, 0x60) : track);

  bar.setRange(0, 0);
  const QImage still = Grab(bar);
  EXPECT_EQ(Pixel(still, 2, slider.center().y()), track);
  bool dimChevron = false;
  for (int y = sub.top(); y <= sub.bottom(); ++y)
    for (int x = sub.left(); x <= sub.right(); ++x)
      dimChevron |= Pixel(still, x, y) == QColor(0x50, 0x50, 0x50);
  EXPECT_TRUE(dimChevron);
}

} // namespace
