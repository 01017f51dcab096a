// The smart tab strip under the mouse, as a person uses it: clicks, close boxes, dragging, the
// built-in menu, the scroll buttons and the wheel; and the colours it derives for its tabs.
#include "core/KestrUtils.h"
#include "theme/SmartTabStrip.h"
#include "theme/TabStripColors.h"
#include "theme/ThemePalette.h"
#include "support/MouseEvents.h"

#include <QAction>
#include <QImage>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// With the 36-pixel add button this leaves 564 pixels, so three tabs get 188 each: T0 from 0, T1
// from 188, T2 from 376. The x values in the tests rest on this.
constexpr int StripWidth = 600;
constexpr int StripHeight = 30;
// This height also crosses the close boxes, so a test that wants the tab itself must pick an x
// away from the tab's right end.
constexpr int MiddleY = 15;

// The handlers write into the fixture, and a test steers the host's answer through closeAnswer.
// Close requests are recorded whether or not they are granted.
class SmartTabStripMouse : public testing::Test {
protected:
  // Three tabs of 188 pixels, T0 .. T2, with the last active.
  void SetUp() override { Fill(3); }

  // Replaces the strip with a new one, so a test may call it again for another number of tabs.
  // Pointers to the old strip become invalid, while the change counter and the list of close
  // requests carry on.
  void Fill(int tabs)
  {
    strip = std::make_unique<TSmartTabStrip>();
    strip->resize(StripWidth, StripHeight);
    for (int i = 0; i < tabs; ++i)
      strip->AddTab(u"T%1"_s.arg(i));
    // Set after the tabs are added, so filling the strip does not count as tab changes.
    strip->OnTabChange = [this](TTabChangeSender) { ++changes; };
    // The index is recorded first; the strip removes the tab only if close comes back true.
    strip->OnCloseTab = [this](int index, bool& close) {
      closed.push_back(index);
      close = closeAnswer;
    };
    strip->show();
  }

  // Lists the tabs in their current order, which is how the dragging and closing tests see a move
  // or a removal.
  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < strip->Count(); ++i)
      names << strip->GetTabName(i);
    return names;
  }

  // The centre of the close box of a tab whose outline ends at right.
  static QPoint CloseBoxCentre(int right) { return QPoint(right - 15 + 6, 10 + 6); }

  std::unique_ptr<TSmartTabStrip> strip;
  int changes = 0;
  std::vector<int> closed;
  // False is the host that deals with the tab itself; the strip must then leave it alone.
  bool closeAnswer = false;
};

// Activation belongs to the press. The release at the same point must not announce the change a
// second time.
TEST_F(SmartTabStripMouse, APressActivatesTheTabBeforeTheRelease)
{
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(200, MiddleY));
  EXPECT_EQ(strip->ActiveTab(), 1);
  EXPECT_EQ(changes, 1);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(200, MiddleY));
  EXPECT_EQ(changes, 1);
}

TEST_F(SmartTabStripMouse, TheCloseBoxClosesAnInactiveTabWithoutActivatingIt)
{
  // T2 is active after filling; making T0 active leaves T1 inactive and lets the test notice an
  // unwanted activation.
  strip->SetActiveTab(0);
  changes = 0;
  // T1 ends at 376, which puts the centre of its box at (367, 16).
  const QPoint box = CloseBoxCentre(376);
  SendMouseMove(*strip, box, Qt::NoButton);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, box);
  EXPECT_EQ(closed, std::vector<int>{1});
  EXPECT_EQ(strip->ActiveTab(), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(strip->Count(), 3) << "the host closes the tab itself and leaves Close false";

  // The same click with the host agreeing: now the strip removes T1 itself.
  closeAnswer = true;
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, box);
  EXPECT_EQ(Names(), QStringList({u"T0"_s, u"T2"_s}));
}

// The press only marks the tab whose box is held, here 0; closing waits for the release. Moving
// off the box drops the mark, so the later release at 300 finds nothing to close.
TEST_F(SmartTabStripMouse, LeavingThePressedCloseBoxCancelsTheClose)
{
  const QPoint box = CloseBoxCentre(188);
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, box);
  EXPECT_EQ(strip->CloseTab(), 0);
  SendMouseMove(*strip, QPoint(300, MiddleY), Qt::LeftButton);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(300, MiddleY));
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(strip->CloseTab(), -1);
}

TEST_F(SmartTabStripMouse, AutoHiddenCloseBoxesOnNarrowInactiveTabs)
{
  // A minimum width of 80 lets seven tabs of 80 fit without scrolling.
  strip->Model().ChangeScale(80, 100);
  // Seven tabs in all. At the default minimum of 100 they would scroll, as 564 div 7 is only 80.
  for (int i = 3; i < 7; ++i)
    strip->AddTab(u"T%1"_s.arg(i));
  ASSERT_FALSE(strip->Model().InScrollMode());
  // Automatic hiding concerns only tabs narrower than this limit; wider ones would make the checks
  // below meaningless, hence the ASSERT.
  ASSERT_LT(strip->Model().TabWidth(), TSmartTabsModel::MinCloseWidth);
  // Asks the model for the outline's right edge, since the scaled widths no longer match the
  // 188-pixel layout.
  const auto right = [this](int tab) { return strip->Model().GetTabPoly(tab).right(); };
  strip->AutoHideClose = true;
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, CloseBoxCentre(right(0)));
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(strip->ActiveTab(), 0) << "without a close box the press activates the tab";
  // The same point as before, but the first click has made tab 0 active, so its box exists now and
  // the click closes instead of activating.
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, CloseBoxCentre(right(0)));
  EXPECT_EQ(closed, std::vector<int>{0}) << "the active tab keeps its own";

  closed.clear();
  // Without automatic hiding, the inactive and equally narrow tab 1 has a box again.
  strip->AutoHideClose = false;
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, CloseBoxCentre(right(1)));
  EXPECT_EQ(closed, std::vector<int>{1});
}

// The short move from 50 to 55 starts the drag and the second carries T0 over T2's place, 376 to
// 563. T0 ends at index 2, the other two move up, and the active index follows the dragged tab.
TEST_F(SmartTabStripMouse, DraggingReordersTabs)
{
  strip->AllowTabDrag = true;
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(50, MiddleY));
  SendMouseMove(*strip, QPoint(55, MiddleY), Qt::LeftButton);
  SendMouseMove(*strip, QPoint(450, MiddleY), Qt::LeftButton);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(450, MiddleY));
  EXPECT_EQ(Names(), QStringList({u"T1"_s, u"T2"_s, u"T0"_s}));
  EXPECT_EQ(strip->ActiveTab(), 2);
}

// The first half repeats the successful drag with AllowTabDrag left at its default. The second
// half allows dragging but jumps 400 pixels at once, which does not count as the start of a drag.
TEST_F(SmartTabStripMouse, NoDragWithoutPermissionOrFarFromThePress)
{
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(50, MiddleY));
  SendMouseMove(*strip, QPoint(55, MiddleY), Qt::LeftButton);
  SendMouseMove(*strip, QPoint(450, MiddleY), Qt::LeftButton);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(450, MiddleY));
  EXPECT_EQ(Names(), QStringList({u"T0"_s, u"T1"_s, u"T2"_s}));

  strip->AllowTabDrag = true;
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(50, MiddleY));
  SendMouseMove(*strip, QPoint(450, MiddleY), Qt::LeftButton); // the first move is too far to start a drag
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(450, MiddleY));
  EXPECT_EQ(Names(), QStringList({u"T0"_s, u"T1"_s, u"T2"_s}));
}

TEST_F(SmartTabStripMouse, PinnedAndUnpinnedTabsNeverSwapByDragging)
{
  strip->AllowTabDrag = true;
  strip->PinTab(0);
  // Brings the positions up to date before the mouse relies on them: (600 − 36 − 70) div 2 = 247,
  // so T1 spans 70 to 317 and its close box begins at 302, just right of the press at 300.
  strip->Model().CalcLayout();
  // T0 is pinned (70 wide); T1 starts at 70.
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(300, MiddleY));
  SendMouseMove(*strip, QPoint(305, MiddleY), Qt::LeftButton);
  // Over the pinned T0: an unpinned tab must not take a place in the pinned group.
  SendMouseMove(*strip, QPoint(20, MiddleY), Qt::LeftButton);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(20, MiddleY));
  EXPECT_EQ(Names().first(), u"T0"_s);
  EXPECT_TRUE(strip->Model().TabPinned(0));
}

// Actions are addressed by position: 0 adds a tab, 2 pins or unpins, and the tabs start at 4. The
// checked entry is the active tab, still T2, so a right click does not activate the tab it hits.
TEST_F(SmartTabStripMouse, TheBuiltInMenuPinsAndActivates)
{
  QTest::mouseClick(strip.get(), Qt::RightButton, {}, QPoint(200, MiddleY));
  QMenu* menu = strip->DefaultPopup();
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (QAction* action : menu->actions())
    captions << (action->isSeparator() ? u"-"_s : action->text());
  EXPECT_EQ(captions, QStringList({u"New tab"_s, u"-"_s, u"Pin this tab"_s, u"-"_s, u"T0"_s, u"T1"_s, u"T2"_s}));
  EXPECT_TRUE(menu->actions().last()->isChecked());
  // Acts on the clicked tab T1, not on the active one. Pinning moves it to the front, so the order
  // becomes T1, T0, T2.
  menu->actions()[2]->trigger();
  EXPECT_TRUE(strip->Model().TabPinned(0));
  EXPECT_EQ(strip->GetTabName(0), u"T1"_s);
  menu->close();

  // x = 20 now lies on the pinned T1, 70 wide, so the same entry offers the opposite action.
  QTest::mouseClick(strip.get(), Qt::RightButton, {}, QPoint(20, MiddleY));
  EXPECT_EQ(strip->DefaultPopup()->actions()[2]->text(), u"Unpin this tab"_s);
  int added = 0;
  strip->OnAddClick = [&] { ++added; };
  strip->DefaultPopup()->actions()[0]->trigger();
  EXPECT_EQ(added, 1);
  // Position 5 is the second tab entry, hence index 1, which is T0 after the pinning.
  strip->DefaultPopup()->actions()[5]->trigger();
  EXPECT_EQ(strip->ActiveTab(), 1);
  strip->DefaultPopup()->close();
}

// The button covers the last 36 pixels, 564 to 599. Unlike a tab, it acts on the release, so the
// press alone must not add anything.
TEST_F(SmartTabStripMouse, TheAddButtonFiresOnRelease)
{
  int added = 0;
  strip->OnAddClick = [&] { ++added; };
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(585, MiddleY));
  EXPECT_EQ(added, 0);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(585, MiddleY));
  EXPECT_EQ(added, 1);
}

// From 472, steps of 25 reach 22 and the next one is cut short at 0, so the wait also covers the
// clamping at the left end. The timer may run only while the button is held.
TEST_F(SmartTabStripMouse, HoldingAScrollButtonScrollsUntilTheEnd)
{
  Fill(10); // scroll mode, scrolled to the last tab
  ASSERT_TRUE(strip->Model().InScrollMode());
  ASSERT_EQ(strip->Model().ScrollOff(), strip->Model().ScrollMax());
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(5, MiddleY));
  EXPECT_TRUE(strip->ScrollTimerActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->Model().ScrollOff() == 0; }, 20000)) << strip->Model().ScrollOff();
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(5, MiddleY));
  EXPECT_FALSE(strip->ScrollTimerActive());

  // The centre of the right scroll button: it is 18 wide and ends where the add button begins, at
  // 564.
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(StripWidth - 36 - 9, MiddleY));
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->Model().ScrollOff() > 0; }, 20000));
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(StripWidth - 36 - 9, MiddleY));
  const int stopped = strip->Model().ScrollOff();
  EXPECT_FALSE(strip->ScrollTimerActive());
  // Several steps may pass before the wait notices, so only the multiple is checked, not a fixed
  // offset. It holds because this run starts at 0.
  EXPECT_EQ(stopped % 25, 0) << "each step is a quarter of the minimum width";
}

// A quick click must move exactly one step, from 472 to 447, and leave no timer running that would
// scroll on.
TEST_F(SmartTabStripMouse, AClickOnAScrollButtonScrollsOneStep)
{
  Fill(10); // scroll mode, scrolled to the last tab
  const int end = strip->Model().ScrollOff();
  ASSERT_GT(end, 0);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, QPoint(5, MiddleY));
  EXPECT_EQ(strip->Model().ScrollOff(), end - 25);
  EXPECT_FALSE(strip->ScrollTimerActive());
}

TEST_F(SmartTabStripMouse, TheWheelScrollsOnlyInScrollMode)
{
  // Only the angle delta is filled in, in Qt's units of 120 for one notch; the pixel delta stays
  // null. A negative delta raises the offset, moving toward the later tabs.
  auto wheel = [this](int delta) {
    QWheelEvent event(QPointF(200, MiddleY), strip->mapToGlobal(QPointF(200, MiddleY)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip.get(), &event);
  };
  wheel(-120);
  EXPECT_EQ(strip->Model().ScrollOff(), 0);

  Fill(10);
  strip->Model().SetScrollOff(100);
  // Six notches in one event still count as a single step.
  wheel(-720);
  EXPECT_EQ(strip->Model().ScrollOff(), 125) << "one step whatever the delta";
  wheel(120);
  EXPECT_EQ(strip->Model().ScrollOff(), 100);
}

// Hover and pressed close box are separate pieces of state. Leaving the widget resets the hot
// index to −1, but tab 1 stays marked because the button is still down.
TEST_F(SmartTabStripMouse, LeavingClearsTheHoverButKeepsAPressedCloseBox)
{
  SendMouseMove(*strip, QPoint(200, MiddleY), Qt::NoButton);
  EXPECT_EQ(strip->HotIndex(), 1);
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, CloseBoxCentre(376));
  QEvent leave(QEvent::Leave);
  // Sent directly, so the handler has run before the next line; the event stays owned by the test.
  QApplication::sendEvent(strip.get(), &leave);
  EXPECT_EQ(strip->HotIndex(), -1);
  EXPECT_EQ(strip->CloseTab(), 1);
}

TEST_F(SmartTabStripMouse, PaintsInBothModes)
{
  // Painting reads every piece of state; it must cope with hover, drag and scrolling.
  SendMouseMove(*strip, QPoint(200, MiddleY), Qt::NoButton);
  // Grabbing renders the widget at once, so each call runs the paint code for the state just set
  // up, down to a strip without tabs.
  EXPECT_FALSE(strip->grab().isNull());
  Fill(10);
  SendMouseMove(*strip, QPoint(200, MiddleY), Qt::NoButton);
  EXPECT_FALSE(strip->grab().isNull());
  Fill(0);
  EXPECT_FALSE(strip->grab().isNull());
}

// The callback leaves a magenta mark inside each tab. Finding the mark in the finished picture
// shows that the callback runs after the tab's own drawing, not under it.
TEST_F(SmartTabStripMouse, CustomDrawFollowsEveryTabWithItsStateAndDrawsOnTop)
{
  struct TDrawn {
    QRect Rect;
    QString Text;
    TSmartTabStrip::TTabDrawState State;
  };
  // Keyed by index, so when a tab is painted more than once the latest state replaces the earlier
  // one.
  std::map<int, TDrawn> drawn;
  strip->OnCustomDraw = [&drawn](QPainter& canvas, const QRect& rect, const QString& text,
                                 TSmartTabStrip::TTabDrawState state, int index) {
    drawn[index] = {rect, text, state};
    canvas.fillRect(QRect(rect.left() + 20, rect.top() + 2, 3, 3), Qt::magenta);
  };
  SendMouseMove(*strip, QPoint(200, MiddleY), Qt::NoButton);
  const QImage picture = strip->grab().toImage();
  const struct {
    int Index;
    TSmartTabStrip::TTabDrawState State;
  } cases[] = {{0, TSmartTabStrip::stNormal}, {1, TSmartTabStrip::stHot}, {2, TSmartTabStrip::stSelected}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    // Stops here if the tab was never drawn; the subscript below would otherwise insert an empty
    // entry and compare that.
    ASSERT_TRUE(drawn.count(c.Index));
    const TDrawn& tab = drawn[c.Index];
    EXPECT_EQ(tab.State, c.State);
    EXPECT_EQ(tab.Text, u"T%1"_s.arg(c.Index));
    // This QRect constructor takes inclusive corners, so the bottom is StripHeight − 1. The sides
    // come from the tab's outline.
    EXPECT_EQ(tab.Rect, QRect(QPoint(strip->Model().GetTabPoly(c.Index).left(), TSmartTabsModel::TabOffsetTop),
                              QPoint(strip->Model().GetTabPoly(c.Index).right(), StripHeight - 1)));
    // The mark starts at left + 20, top + 2 and is 3 pixels square, so this samples its centre.
    EXPECT_EQ(picture.pixelColor(tab.Rect.left() + 21, tab.Rect.top() + 3), QColor(Qt::magenta));
  }
}

// The hovered fill is never set by the test: the strip derives it from the active colour and the
// dark flag, with the same result as the DarkDefault row of the colour table below.
TEST_F(SmartTabStripMouse, PaintsTheDarkFills)
{
  strip = std::make_unique<TSmartTabStrip>();
  strip->resize(StripWidth, StripHeight);
  strip->DarkTheme = true;
  strip->Model().SetColorTabActive(clDarkForm);
  strip->ColorBackground = clDarkWindow;
  // All three borders share one colour, so the sample at 376, where the hovered and the active tab
  // meet, does not depend on whose outline is drawn last.
  strip->ColorBrdActive = strip->ColorBrdHot = strip->ColorBrdInActive = clDarkPressed;
  for (int i = 0; i < 3; ++i)
    strip->AddTab(u"T%1"_s.arg(i));
  strip->show();
  SendMouseMove(*strip, QPoint(200, MiddleY), Qt::NoButton);
  const QImage picture = strip->grab().toImage();
  // x = 100, 290 and 470 fall into T0, T1 and T2; y = 3 is close to the tab's upper edge, away
  // from the caption.
  EXPECT_EQ(picture.pixelColor(100, 3), ColorRefToQColor(clDarkWindow)) << "inactive";
  EXPECT_EQ(picture.pixelColor(290, 3), ColorRefToQColor(clDarkHexOffset)) << "hovered";
  EXPECT_EQ(picture.pixelColor(470, 3), ColorRefToQColor(clDarkForm)) << "active";
  EXPECT_EQ(picture.pixelColor(376, 3), ColorRefToQColor(clDarkPressed)) << "the active tab's border";
  EXPECT_EQ(picture.pixelColor(470, StripHeight - 1), ColorRefToQColor(clDarkForm)) << "no bottom line under it";
}

TEST(SmartTabStripTransparent, ShowsTheParentThrough)
{
  QWidget parent;
  QPalette green = parent.palette();
  green.setColor(QPalette::Window, Qt::green);
  parent.setPalette(green);
  // Makes the parent paint its palette's window colour; without it there would be no certain green
  // to show through.
  parent.setAutoFillBackground(true);
  // Owned by the parent, which deletes it when it goes out of scope.
  auto* strip = new TSmartTabStrip(&parent);
  strip->setGeometry(0, 0, 300, 30);
  strip->Transparent = true;
  parent.show();
  EXPECT_EQ(strip->grab().toImage().pixelColor(10, 10), QColor(Qt::green));
}

// An active tab's colour and theme, with the two fills that must follow from them.
struct TTabColorCase {
  const char* name;
  TColor tab;
  bool dark;
  TColor inactive;
  TColor hot;
};

class TabStripColors : public testing::TestWithParam<TTabColorCase> {};

TEST_P(TabStripColors, DerivesInactiveAndHotFills)
{
  const TTabColorCase& c = GetParam();
  // Both sides are resolved to plain RGB first, so a named colour and a literal of the same value
  // compare equal.
  EXPECT_EQ(ColorToRGB(TabContrastColor(c.tab, c.dark)), ColorToRGB(c.inactive));
  EXPECT_EQ(ColorToRGB(TabHotColor(c.tab, c.dark)), ColorToRGB(c.hot));
}

INSTANTIATE_TEST_SUITE_P(
  Table, TabStripColors,
  testing::Values(
    TTabColorCase{"DarkDefault", clDarkForm, true, clDarkWindow, clDarkHexOffset},
    TTabColorCase{"DarkWindow", clDarkWindow, true, clDarkForm, clDarkHexOffset},
    TTabColorCase{"DarkDeepColour", 0x000040, true, ChangeLightness(0x000040, 0.05), ChangeLightness(0x000040, 0.03)},
    TTabColorCase{"DarkBrightColour", 0x00C0FF, true, BlendColors(0x00C0FF, clDarkWindow, 0.2),
                  BlendColors(0x00C0FF, clDarkWindow, 0.1)},
    TTabColorCase{"LightButtonFace", clBtnFace, false, clWindow, 0xF4F4F4},
    TTabColorCase{"LightWindow", clWindow, false, clBtnFace, 0xF4F4F4},
    TTabColorCase{"LightNearWhite", 0xFAFAFA, false, ChangeLightness(0xFAFAFA, -0.035),
                  ChangeLightness(0xFAFAFA, -0.015)},
    TTabColorCase{"LightColour", 0x0000C0, false, ChangeLightness(0x0000C0, 0.5), ChangeLightness(0x0000C0, 0.2)}),
  [](const testing::TestParamInfo<TTabColorCase>& info) { return std::string(info.param.name); });

// The two greys lie on either side of the threshold: 0x808080 still gets the light theme's text
// colour, one step darker gets the dark theme's. Dimming mixes text and window colour of the theme
// in question by 0.45.
TEST(TabStripTextColors, ContrastAndDimming)
{
  EXPECT_EQ(ContrastTextColor(0x808080), clWindowText);
  EXPECT_EQ(ContrastTextColor(0x7F7F7F), clDarkText);
  EXPECT_EQ(DimmedTextColor(clDarkForm, true), BlendColors(clDarkText, clDarkWindow, 0.45));
  EXPECT_EQ(DimmedTextColor(clBtnFace, false), BlendColors(clWindowText, clWindow, 0.45));
}

// An amount of 1 goes all the way to white and −1 all the way to black, while 0 must return the
// colour exactly, without a rounding error.
TEST(TabStripTextColors, ChangeLightnessMovesTowardWhiteOrBlack)
{
  EXPECT_EQ(ChangeLightness(0x000000, 1.0), 0xFFFFFFu);
  EXPECT_EQ(ChangeLightness(0xFFFFFF, -1.0), 0x000000u);
  EXPECT_EQ(ChangeLightness(0x808080, 0), 0x808080u);
}

} // namespace
