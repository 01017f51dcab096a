// The underline tab row: which entries show (separators only between shown tabs), the width it
// fits itself to, the zones a click or the pointer falls in, what a click may and may not
// change, and its picture in both themes (bar under the active tab, hover background, grey
// captions).
#include "theme/UnderlineTabControl.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

struct TVisibilityCase {
  std::string Name;
  QStringList Entries;
  QList<int> Hidden;
  QList<bool> Visible;
};

class UnderlineTabVisibility : public ThemeFixture, public testing::WithParamInterface<TVisibilityCase> {};

TEST_P(UnderlineTabVisibility, ShowsSeparatorsOnlyBetweenShownTabs)
{
  const TVisibilityCase& c = GetParam();
  TUnderlineTabControl tabs;
  for (const QString& entry : c.Entries)
    tabs.AddTab(entry);
  for (int index : c.Hidden)
    tabs.SetTabVisible(index, false);
  for (int i = 0; i < c.Entries.size(); ++i)
    EXPECT_EQ(tabs.TabVisible(i), c.Visible[i]) << "entry " << i;
  EXPECT_FALSE(tabs.TabVisible(-1));
  EXPECT_FALSE(tabs.TabVisible(int(c.Entries.size())));
}

INSTANTIATE_TEST_SUITE_P(
  Entries, UnderlineTabVisibility,
  testing::Values(TVisibilityCase{"TabSeparatorTab", {u"A"_s, u"-"_s, u"B"_s}, {}, {true, true, true}},
                  TVisibilityCase{"SecondTabHidden", {u"A"_s, u"-"_s, u"B"_s}, {2}, {true, false, false}},
                  TVisibilityCase{"LeadingAndTrailingSeparators", {u"-"_s, u"A"_s, u"-"_s}, {}, {false, true, false}},
                  TVisibilityCase{"TwoSeparatorsInARowShowOnce",
                                  {u"A"_s, u"-"_s, u"-"_s, u"B"_s},
                                  {},
                                  {true, true, false, true}},
                  TVisibilityCase{"HiddenTabBetweenSeparators",
                                  {u"A"_s, u"-"_s, u"B"_s, u"-"_s, u"C"_s},
                                  {2},
                                  {true, true, false, false, true}},
                  TVisibilityCase{"HiddenSeparator", {u"A"_s, u"-"_s, u"B"_s}, {1}, {true, false, true}}),
  [](const auto& info) { return info.param.Name; });

class UnderlineTabs : public ThemeFixture {
protected:
  void SetUp() override
  {
    for (const QString& entry : {u"Data"_s, u"-"_s, u"Form"_s, u"Text"_s})
      FTabs.AddTab(entry);
    FTabs.resize(FTabs.width(), 30);
  }

  int S(int value) const { return ScaleValue(&FTabs, value); }
  int Advance(const QString& text) const { return QFontMetrics(FTabs.font()).horizontalAdvance(text); }
  void Click(int index, Qt::MouseButton button = Qt::LeftButton)
  {
    QTest::mouseClick(&FTabs, button, {}, QPoint(FTabs.TabRect(index).center().x(), 15));
  }

  TUnderlineTabControl FTabs;
};

// Margins of 16 on both sides, 24 between entries, one pixel for a separator; hiding a tab
// gives back its share and that of the separator that no longer separates anything.
TEST_F(UnderlineTabs, FitsItsWidthToTheShownEntries)
{
  const int full = S(16) + Advance(u"Data"_s) + S(24) + 1 + S(24) + Advance(u"Form"_s) + S(24) + Advance(u"Text"_s) +
                   S(16);
  EXPECT_EQ(FTabs.MinWidth(), full);
  EXPECT_EQ(FTabs.width(), full);
  FTabs.SetTabVisible(2, false);
  FTabs.SetTabVisible(3, false);
  EXPECT_EQ(FTabs.width(), S(16) + Advance(u"Data"_s) + S(16));
  FTabs.SetTabVisible(7, true);
  EXPECT_EQ(FTabs.width(), S(16) + Advance(u"Data"_s) + S(16));
}

TEST_F(UnderlineTabs, ZonesReachHalfAGapBeyondEachCaption)
{
  const int half = S(24) / 2;
  const int dataRight = S(16) + Advance(u"Data"_s);
  EXPECT_EQ(FTabs.TabAt(S(16) - half - 1), -1);
  EXPECT_EQ(FTabs.TabAt(S(16) - half), 0);
  EXPECT_EQ(FTabs.TabAt(dataRight + half - 1), 0);
  EXPECT_EQ(FTabs.TabAt(dataRight + half), 1);
  EXPECT_EQ(FTabs.TabAt(FTabs.TabRect(3).center().x()), 3);
  EXPECT_EQ(FTabs.TabAt(FTabs.TabRect(3).right() + half + 1), -1);
}

// Only a left click on another tab selects it; a refusing host keeps the tab and the press.
TEST_F(UnderlineTabs, AClickSelectsAnotherTabUnlessRefused)
{
  FTabs.show();
  QSignalSpy changed(&FTabs, &TUnderlineTabControl::TabChanged);
  Click(2);
  EXPECT_EQ(FTabs.TabIndex(), 2);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.first().first().toInt(), 2);

  Click(2);
  Click(3, Qt::RightButton);
  QTest::mouseClick(&FTabs, Qt::LeftButton, {}, QPoint(S(16) + Advance(u"Data"_s) + S(24) / 2 + S(12), 15));
  EXPECT_EQ(FTabs.TabIndex(), 2);
  EXPECT_EQ(changed.size(), 1);

  int asked = -1;
  FTabs.OnChanging = [&asked](int index) {
    asked = index;
    return false;
  };
  Click(3);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(FTabs.TabIndex(), 2);
  EXPECT_EQ(changed.size(), 1);

  FTabs.SetTabIndex(-1);
  EXPECT_EQ(FTabs.TabIndex(), -1);
  EXPECT_EQ(changed.size(), 1);
}

TEST_F(UnderlineTabs, HoverFollowsThePointerAndClearsOverSeparatorsAndOnLeaving)
{
  FTabs.show();
  QTest::mouseMove(&FTabs, QPoint(FTabs.TabRect(3).center().x(), 15));
  EXPECT_EQ(FTabs.HoverTabIndex(), 3);
  QTest::mouseMove(&FTabs, QPoint(S(16) + Advance(u"Data"_s) + S(24) / 2 + S(12), 15));
  EXPECT_EQ(FTabs.HoverTabIndex(), -1);
  QTest::mouseMove(&FTabs, QPoint(FTabs.TabRect(0).center().x(), 15));
  EXPECT_EQ(FTabs.HoverTabIndex(), 0);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&FTabs, &leave);
  EXPECT_EQ(FTabs.HoverTabIndex(), -1);
}

// The bar lies under the active caption; the hovered tab gets the hover colour; the active tab
// does not while hovering the active tab is off; light and dark hover colours differ.
TEST_F(UnderlineTabs, PaintsTheBarAndTheHoverInEachTheme)
{
  QImage pictures[2];
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    FTabs.show();
    Click(0);
    QTest::mouseMove(&FTabs, QPoint(FTabs.TabRect(2).center().x(), 15));
    const QImage image = Grab(FTabs);
    const QRect active = FTabs.TabRect(0);
    const QRect hovered = FTabs.TabRect(2);
    EXPECT_EQ(Pixel(image, active.center().x(), active.bottom() + 1 + S(2)),
              ThemeQColor(TThemeColor::UnderlineTabBar, theme));
    EXPECT_EQ(Pixel(image, hovered.left() - S(6), hovered.center().y()),
              ThemeQColor(TThemeColor::UnderlineTabHover, theme));
    EXPECT_NE(Pixel(image, hovered.center().x(), hovered.bottom() + 1 + S(2)),
              ThemeQColor(TThemeColor::UnderlineTabBar, theme));
    QTest::mouseMove(&FTabs, QPoint(active.center().x(), 15));
    EXPECT_NE(Pixel(Grab(FTabs), active.left() - S(6), active.center().y()),
              ThemeQColor(TThemeColor::UnderlineTabHover, theme));
    pictures[theme == themeDark] = image;
    FTabs.SetTabIndex(-1);
  }
  EXPECT_NE(pictures[0].pixelColor(2, 2), pictures[1].pixelColor(2, 2));
}

} // namespace
