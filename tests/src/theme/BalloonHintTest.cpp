// The program's hints: where a custom hint opens, the standard hint's layout, the show, replace,
// hide-after and fade cycle, and the dark box over the whole window in both styles.
#include "theme/BalloonHint.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct TPlacementCase {
  std::string Name;
  QPoint Point;
  bool PopAbove;
  QPoint TopLeft;
};

class CustomHintPlacement : public testing::TestWithParam<TPlacementCase> {};

// A 100 by 40 hint, cursor margin 16, screen bottom 600: above only when, below, it would reach
// past the bottom.
TEST_P(CustomHintPlacement, OpensBelowUnlessItWouldLeaveTheScreen)
{
  const THintPlacement placement = PlaceCustomHint(GetParam().Point, QSize(100, 40), 0, 600, 16);
  EXPECT_EQ(placement.PopAbove, GetParam().PopAbove);
  EXPECT_EQ(placement.TopLeft, GetParam().TopLeft);
}

INSTANTIATE_TEST_SUITE_P(Points, CustomHintPlacement,
                         testing::Values(TPlacementCase{"WellAboveTheBottom", {300, 100}, false, {250, 116}},
                                         TPlacementCase{"JustFitsBelow", {300, 544}, false, {250, 560}},
                                         TPlacementCase{"WouldReachPastTheBottom", {300, 545}, true, {250, 505}}),
                         [](const auto& info) { return info.param.Name; });

TEST(StandardHintLayout, MarginsAroundAndBetweenTheTexts)
{
  const QFont font = QApplication::font();
  const int height = QFontMetrics(font).height();
  const TStandardHintLayout both = LayoutStandardHint(font, u"Title"_s, u"Description"_s, 400, 12);
  EXPECT_EQ(both.Title.top(), 12);
  EXPECT_EQ(both.Description.top(), 12 + height + 12);
  EXPECT_EQ(both.Size.height(), 12 + height + 12 + height + 12);
  EXPECT_EQ(both.Size.width(),
            QFontMetrics(font).boundingRect(QRect(0, 0, 400, 0), Qt::TextWordWrap, u"Description"_s).width() + 24);
  const TStandardHintLayout noTitle = LayoutStandardHint(font, QString(), u"Description"_s, 400, 12);
  EXPECT_EQ(noTitle.Description.top(), 12);
  EXPECT_EQ(noTitle.Size.height(), 12 + height + 12);
  const QString longText = QString(u"word "_s).repeated(200);
  EXPECT_LE(LayoutStandardHint(font, QString(), longText, 300, 12).Size.width(), 300 + 24);
}

class HintCycle : public ThemeFixture {};

// A second ShowHint right after the first frees the first window before it ever shows; the second
// shows after its delay and goes by itself after HideAfter.
TEST_F(HintCycle, ANewerHintReplacesTheWaitingOneAndHidesAfterItsTime)
{
  TDeverirHint hint;
  hint.Description = u"Rows read so far"_s;
  hint.Delay = 40;
  hint.HideAfter = 200;
  hint.ShowHint({200, 200});
  QPointer<QWidget> first = hint.Window();
  ASSERT_TRUE(first);
  hint.ShowHint({220, 200});
  EXPECT_FALSE(first);
  QPointer<QWidget> second = hint.Window();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->isVisible(); }, 20000));
  EXPECT_TRUE(hint.ShowingHint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !second; }, 20000));
  EXPECT_FALSE(hint.ShowingHint());
}

TEST_F(HintCycle, HideHintEndsAWaitingHintAtOnceAndFadesAShownOne)
{
  TDeverirHint hint;
  hint.Description = u"Share"_s;
  hint.Delay = 0;
  hint.ShowHint({200, 200});
  QPointer<QWidget> waiting = hint.Window();
  hint.HideHint();
  EXPECT_FALSE(waiting);

  hint.ShowHint({200, 200});
  QPointer<QWidget> shown = hint.Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && shown->isVisible(); }, 20000));
  hint.HideHint();
  EXPECT_TRUE(shown);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && shown->windowOpacity() < 1.0; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown; }, 20000));
}

// The dark box (form colour inside a border line) fills the whole window, the balloon's stem
// area included; the light box differs.
TEST_F(HintCycle, DrawsTheDarkBoxOverTheWholeWindow)
{
  QColor lightInside;
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    TDeverirBalloonHint balloon;
    balloon.Title = u"Profiling"_s;
    balloon.Description = u"Counts the values of the column"_s;
    balloon.Delay = 0;
    balloon.ShowHint({200, 200});
    QPointer<QWidget> window = balloon.Window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->isVisible(); }, 20000));
    const QImage image = Grab(*window);
    const QColor inside = Pixel(image, image.width() / 2, 2);
    if (theme == themeDark) {
      EXPECT_EQ(Pixel(image, 0, image.height() / 2), ThemeQColor(TThemeColor::Border, themeDark));
      EXPECT_EQ(inside, ThemeQColor(TThemeColor::Form, themeDark));
      EXPECT_NE(inside, lightInside);
    }
    lightInside = inside;
    EXPECT_GE(image.height(), QFontMetrics(window->font()).height() * 2 + 16 + ScaleValue(window, 10));
  }
}

// A window the window system leaves a pixel narrower than asked (scaled sizes round) still shows
// the whole line: its last word is not broken off below the box.
TEST_F(HintCycle, AWindowAPixelNarrowerStillShowsTheWholeLine)
{
  TDeverirBalloonHint balloon;
  balloon.Description = u"5,000 distinct, 0 NULL"_s;
  balloon.Delay = 0;
  balloon.ShowHint({200, 200});
  QPointer<QWidget> window = balloon.Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->isVisible(); }, 20000));
  const int lineWidth = QFontMetrics(window->font()).horizontalAdvance(balloon.Description);
  window->resize(window->width() - 1, window->height());
  const QImage image = Grab(*window);
  const int stem = ScaleValue(window, 10);
  const QColor fill = Pixel(image, image.width() / 2, stem + 1);
  int inkRight = -1;
  for (int x = 0; x < image.width() - 1; ++x)
    for (int y = stem + 3; y < image.height() - 2; ++y)
      if (std::abs(qGray(Pixel(image, x, y).rgb()) - qGray(fill.rgb())) > 60)
        inkRight = x;
  // The line ends where its whole width ends, not a word earlier.
  EXPECT_GE(inkRight, 4 + lineWidth - 4) << "ink ends at " << inkRight << " of " << image.width();
}

} // namespace
