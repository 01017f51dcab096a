// The underline tab row: which entries show (separators only between shown tabs), the width it
// fits itself to, the zones a click or the pointer falls in, what a click may and may not
// change, and its picture in both themes (bar under the active tab, hover background, grey
// captions).
#include "theme/UnderlineTabControl.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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

// In a bar narrower than its tabs and the buttons beside them, the tabs that do not fit leave the
// line whole, nothing covers the others, and the overflow button at the line's end offers them
// in its menu: one chosen there is selected as by a click, unless the host refuses. Widened, the
// bar takes every tab back onto the line and the button goes.
TEST(UnderlineTabOverflow, TabsThatDoNotFitAreOfferedInTheOverflowMenu)
{
  QWidget bar;
  auto* row = new QHBoxLayout(&bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* tabs = new TUnderlineTabControl(&bar);
  const QStringList entries{u"Column Statistics"_s, u"-"_s, u"Text"_s, u"JSON"_s, u"Hex"_s, u"Web"_s};
  for (const QString& entry : entries)
    tabs->AddTab(entry);
  tabs->SetTabIndex(0);
  row->addWidget(tabs);
  row->addStretch();
  auto* hide = new QToolButton(&bar);
  hide->setFixedSize(24, 24);
  row->addWidget(hide);
  auto* overflow = tabs->findChild<QToolButton*>(u"OverflowButton"_s);
  ASSERT_TRUE(overflow);
  const auto fitTo = [&](int width) {
    bar.resize(width, 30);
    row->activate();
    QCoreApplication::processEvents();
  };
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  const int whole = tabs->MinWidth() + hide->width();
  // The menu's captions, read as it opens; a caption given is chosen.
  const auto openMenu = [overflow](const QString& choose) {
    auto shown = std::make_shared<QStringList>();
    QTimer::singleShot(0, qApp, [shown, choose] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu)
        return;
      for (QAction* action : menu->actions()) {
        shown->append(action->text());
        if (action->text() == choose)
          action->trigger();
      }
      menu->close();
    });
    overflow->showMenu();
    return *shown;
  };

  for (const int width : {whole - 10, whole / 2, tabs->minimumSizeHint().width() + hide->width()}) {
    SCOPED_TRACE(testing::Message() << "bar " << width << " of " << whole);
    fitTo(width);
    ASSERT_TRUE(overflow->isVisible());
    EXPECT_LE(tabs->geometry().right(), hide->geometry().left());
    const QRect button = overflow->geometry();
    EXPECT_LE(button.right(), tabs->width() - 1);
    QStringList offered;
    for (int index = 0; index < tabs->Count(); ++index) {
      if (entries[index] == u"-"_s)
        continue;
      const QRect caption = tabs->TabRect(index);
      if (caption.isEmpty()) {
        offered.append(entries[index]);
        continue;
      }
      EXPECT_LT(caption.right(), button.left()) << entries[index].toStdString();
      EXPECT_EQ(caption.width(), QFontMetrics(tabs->font()).horizontalAdvance(entries[index]));
    }
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(tabs->TabRect(0).isEmpty()) << "the first tab left the line";
    EXPECT_EQ(openMenu({}), offered);
  }

  // Chosen from the menu: selected and told; a refusing host keeps its tab.
  QSignalSpy changed(tabs, &TUnderlineTabControl::TabChanged);
  openMenu(u"Web"_s);
  EXPECT_EQ(tabs->TabIndex(), 5);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.first().first().toInt(), 5);
  tabs->OnChanging = [](int) { return false; };
  openMenu(u"Hex"_s);
  EXPECT_EQ(tabs->TabIndex(), 5);
  EXPECT_EQ(changed.size(), 1);

  fitTo(whole + 40);
  EXPECT_FALSE(overflow->isVisible());
  for (int index = 0; index < tabs->Count(); ++index)
    EXPECT_EQ(tabs->TabRect(index).isEmpty(), entries[index] == u"-"_s) << entries[index].toStdString();
}

// A line whose host has not laid it out (no width yet) or that is hidden keeps every tab on it:
// a host reads where each tab is before its pane first shows. Shown narrow, it sends the last
// tabs to the menu.
TEST(UnderlineTabOverflow, ALineNotLaidOutOrHiddenKeepsEveryTab)
{
  QWidget bar;
  auto* tabs = new TUnderlineTabControl(&bar);
  for (const QString& entry : {u"Column Statistics"_s, u"-"_s, u"Text"_s, u"Hex"_s})
    tabs->AddTab(entry);
  auto* overflow = tabs->findChild<QToolButton*>(u"OverflowButton"_s);
  ASSERT_TRUE(overflow);
  const auto everyTabOnTheLine = [tabs] {
    return tabs->FirstOverflowed() == tabs->Count() && !tabs->TabRect(0).isEmpty() && !tabs->TabRect(3).isEmpty();
  };
  const struct {
    const char* What;
    int Width;
    bool Shown;
  } cases[] = {{"not laid out, hidden", 0, false},
               {"narrow, hidden", 40, false},
               {"not laid out, shown", 0, true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.What);
    bar.setVisible(test.Shown);
    tabs->resize(test.Width, 30);
    EXPECT_TRUE(everyTabOnTheLine()) << tabs->FirstOverflowed();
    EXPECT_FALSE(overflow->isVisible());
  }
  // Shown with a width too small for its tabs: the last tabs leave the line for the menu.
  tabs->resize(tabs->minimumSizeHint().width(), 30);
  QCoreApplication::processEvents();
  EXPECT_LT(tabs->FirstOverflowed(), tabs->Count());
  EXPECT_TRUE(tabs->TabRect(3).isEmpty());
  EXPECT_TRUE(overflow->isVisible());
  // Squeezed below its least width, the line still holds its first tab; one tab alone never
  // leaves for the menu.
  tabs->resize(tabs->minimumSizeHint().width() / 2, 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(tabs->FirstOverflowed(), 1) << "the first tab stays, what follows it leaves";
  EXPECT_FALSE(tabs->TabRect(0).isEmpty());
  for (int tab = 2; tab < tabs->Count(); ++tab)
    tabs->SetTabVisible(tab, false);
  tabs->resize(tabs->minimumSizeHint().width() / 2, 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(tabs->FirstOverflowed(), tabs->Count());
  EXPECT_FALSE(tabs->TabRect(0).isEmpty());
  EXPECT_FALSE(overflow->isVisible());
  for (int tab = 2; tab < tabs->Count(); ++tab)
    tabs->SetTabVisible(tab, true);
  bar.hide();
  EXPECT_TRUE(everyTabOnTheLine()) << tabs->FirstOverflowed();
}
