// The smart tab strip's model without a widget: widths, pinning, scrolling, hit testing and
// which tab is active after each operation, checked in tables.
#include "theme/SmartTabStripModel.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The hit tests probe at half this height, y = 15, so only x decides which tab is found.
constexpr int ModelStripHeight = 30;

// A strip of the given width holding pinned tabs "P0".. then unpinned tabs "T0"..; every tab
// change is recorded.
struct TStrip {
  // The strip must stay where it was built: the handler set by the constructor captures this, and
  // a copied or moved strip would still record into the old object's vector.
  TSmartTabsModel model;
  std::vector<TTabChangeSender> changes;

  // Size and button come first because adding a tab already lays out and scrolls the strip. Each
  // added tab becomes the active one, so a fresh strip has its last tab active.
  TStrip(int width, int pinned, int unpinned, bool showButton = true)
  {
    model.SetSize(width, ModelStripHeight);
    model.SetShowButton(showButton);
    for (int i = 0; i < pinned; ++i)
      model.AddTab(model.PinnedStr() + u"P%1"_s.arg(i));
    for (int i = 0; i < unpinned; ++i)
      model.AddTab(u"T%1"_s.arg(i));
    // Hooked up last, so the activations caused by filling the strip are not recorded and a test
    // starts with an empty list.
    model.OnTabChange = [this](TTabChangeSender sender) { changes.push_back(sender); };
  }

  // Gives the names as shown, without the pinned prefix; a test that cares about pinning must ask
  // TabPinned as well.
  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < model.Count(); ++i)
      names << model.GetTabName(i);
    return names;
  }
};

// One strip and the layout expected of it. The bmPWidth value is the pinned area, 70 per pinned
// tab, and bmTWidth is the band left for the others between the two scroll buttons.
struct TLayoutCase {
  const char* name;
  int width;
  int pinned;
  int unpinned;
  bool showButton;
  int tabWidth;
  bool scrollMode;
  int bmPWidth;
  int bmTWidth;
  int scrollMax; // only checked in scroll mode
};

// Parameterised only to run the table; the strip is built inside the test, so rows share nothing.
class SmartTabsLayout : public testing::TestWithParam<TLayoutCase> {};

TEST_P(SmartTabsLayout, SharesTheWidthOrScrolls)
{
  const TLayoutCase& c = GetParam();
  TStrip strip(c.width, c.pinned, c.unpinned, c.showButton);
  // Asks for a layout explicitly, so the figures read below belong to the size and tabs just
  // given.
  strip.model.CalcLayout();
  EXPECT_EQ(strip.model.PinnedTabs(), c.pinned);
  EXPECT_EQ(strip.model.TabWidth(), c.tabWidth);
  EXPECT_EQ(strip.model.InScrollMode(), c.scrollMode);
  EXPECT_EQ(strip.model.BmPWidth(), c.bmPWidth);
  EXPECT_EQ(strip.model.BmTWidth(), c.bmTWidth);
  // Outside scroll mode the table carries a placeholder of 0 for the maximum, so comparing it
  // would tie the model to a value nobody relies on.
  if (c.scrollMode) {
    // In the scrolling rows the maximum is n × 100 + 1 − band width: ten tabs in a band of 529
    // give 1001 − 529 = 472, and four in 289 give 401 − 289 = 112. The extra pixel is the closing
    // edge of the last tab.
    EXPECT_EQ(strip.model.ScrollMax(), c.scrollMax);
    EXPECT_EQ(strip.model.ScrollTabs(), c.unpinned);
  }
}

// b = width − add button − pinned area; w = b div n between 100 and 250, and 250 (hence
// scrolling at 100) when even 100 does not fit.
INSTANTIATE_TEST_SUITE_P(
  Widths, SmartTabsLayout,
  testing::Values(TLayoutCase{"ThreeTabsShare564", 600, 0, 3, true, 188, false, 0, 529, 0},
                  TLayoutCase{"TenTabsScrollAtMinimum", 600, 0, 10, true, 100, true, 0, 529, 472},
                  TLayoutCase{"FiveTabsScroll", 400, 0, 5, true, 100, true, 0, 329, 172},
                  TLayoutCase{"WithoutAddButton", 600, 0, 3, false, 200, false, 0, 565, 0},
                  TLayoutCase{"CappedAtMaximum", 1000, 0, 2, true, 250, false, 0, 929, 0},
                  TLayoutCase{"ExactlyTheMinimum", 436, 0, 4, true, 100, false, 0, 365, 0},
                  TLayoutCase{"PinnedTabsTakeTheirShare", 600, 2, 3, true, 141, false, 140, 389, 0},
                  TLayoutCase{"PinnedTabsNeverScroll", 500, 2, 4, true, 100, true, 140, 289, 112},
                  TLayoutCase{"OnlyPinnedTabs", 300, 3, 0, true, 100, false, 210, 19, 0}),
  [](const testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.name); });

// An empty model already reports index 0 as active, so adding the first tab does not alter the
// index. The handler must run all the same, exactly once, and receive the sender passed to
// AddObject rather than a default one.
TEST(SmartTabsModel, FirstTabBecomesActiveAndAnnouncesItself)
{
  TSmartTabsModel model;
  std::vector<TTabChangeSender> changes;
  model.OnTabChange = [&](TTabChangeSender sender) { changes.push_back(sender); };
  EXPECT_EQ(model.ActiveTab(), 0);
  model.AddObject(u"Start"_s, nullptr, TSmartTabsModel::NoColor, TTabChangeSender::KeepHidden);
  EXPECT_EQ(model.ActiveTab(), 0);
  EXPECT_EQ(model.PreviousActiveTab(), 0);
  EXPECT_EQ(changes, std::vector<TTabChangeSender>{TTabChangeSender::KeepHidden});
}

// While the in-create flag is set, adding a tab must not reach the handler, even for the first
// tab, which would otherwise announce itself.
TEST(SmartTabsModel, NoTabChangeWhileBeingCreated)
{
  TSmartTabsModel model;
  int changes = 0;
  model.OnTabChange = [&](TTabChangeSender) { ++changes; };
  model.SetInCreate(true);
  model.AddTab(u"Start"_s);
  EXPECT_EQ(changes, 0);
}

// Pinning is stored in the caption itself as a prefix. GetTabName strips it and SetTabName puts it
// back, so renaming "Start" to "Home" keeps the tab pinned. Indexes out of range give an empty
// name and "not pinned".
TEST(SmartTabsModel, PinnedPrefixAndNames)
{
  TStrip strip(600, 0, 2);
  strip.model.AddTab(u"!PinnedStr!Start"_s);
  // AddTab appends even a pinned tab, so it sits at index 2, behind the two unpinned ones.
  EXPECT_TRUE(strip.model.TabPinned(2));
  EXPECT_EQ(strip.model.GetTabName(2), u"Start"_s);
  strip.model.SetTabName(2, u"Home"_s);
  EXPECT_EQ(strip.model.StoredCaption(2), u"!PinnedStr!Home"_s);
  EXPECT_EQ(strip.model.GetTabName(7), QString());
  EXPECT_FALSE(strip.model.TabPinned(-1));

  // The stored caption still begins with the old prefix, but only the current prefix counts.
  strip.model.SetPinnedStr(QString());
  EXPECT_FALSE(strip.model.TabPinned(2));
}

// One pin or unpin operation. The order string holds the shown names separated by spaces, and the
// active indexes refer to positions before and after the move.
struct TPinCase {
  const char* name;
  int pinned;
  int unpinned;
  int active;
  bool pin; // else unpin
  int index;
  const char* order;
  int activeAfter;
};

class SmartTabsPinning : public testing::TestWithParam<TPinCase> {};

TEST_P(SmartTabsPinning, KeepsPinnedTabsFirstAndTheActiveTabActive)
{
  const TPinCase& c = GetParam();
  // 2000 pixels hold every row's tabs at the maximum width of 250, so scrolling plays no part in
  // these cases.
  TStrip strip(2000, c.pinned, c.unpinned);
  strip.model.SetActiveTab(c.active);
  if (c.pin)
    strip.model.PinTab(c.index);
  else
    strip.model.UnPinTab(c.index);
  strip.model.CalcLayout();
  EXPECT_EQ(strip.Names().join(u' '), QString::fromUtf8(c.order));
  EXPECT_EQ(strip.model.ActiveTab(), c.activeAfter);
  // The names carry no prefix, so the order alone would not reveal a wrongly pinned tab. This loop
  // checks the invariant that the pinned tabs are exactly the first PinnedTabs() ones.
  for (int i = 0; i < strip.model.Count(); ++i)
    EXPECT_EQ(strip.model.TabPinned(i), i < strip.model.PinnedTabs()) << i;
}

// A newly pinned tab goes to the end of the pinned group and an unpinned one to the start of the
// rest. In PinAfterActive, T2 moves from 3 to 1, which pushes the active T0 from 1 to 2. In
// UnpinActivePinned, P0 moves from 0 to 1 behind P1 and stays active there.
INSTANTIATE_TEST_SUITE_P(Table, SmartTabsPinning,
                         testing::Values(TPinCase{"PinActive", 1, 3, 2, true, 2, "P0 T1 T0 T2", 1},
                                         TPinCase{"PinAfterActive", 1, 3, 1, true, 3, "P0 T2 T0 T1", 2},
                                         TPinCase{"PinBeforeActive", 1, 3, 3, true, 1, "P0 T0 T1 T2", 3},
                                         TPinCase{"PinAlreadyPinned", 1, 3, 2, true, 0, "P0 T0 T1 T2", 2},
                                         TPinCase{"PinOutOfRange", 1, 3, 2, true, 9, "P0 T0 T1 T2", 2},
                                         TPinCase{"UnpinOnlyPinned", 1, 2, 2, false, 0, "P0 T0 T1", 2},
                                         TPinCase{"UnpinActivePinned", 2, 2, 0, false, 0, "P1 P0 T0 T1", 1},
                                         TPinCase{"UnpinUnpinnedTab", 1, 2, 1, false, 2, "P0 T0 T1", 1}),
                         [](const testing::TestParamInfo<TPinCase>& info) { return std::string(info.param.name); });

// With no other pinned tab there is nowhere to move to, so unpinning shows only in the stored
// caption, which must lose the prefix, and in the count after the next layout.
TEST(SmartTabsModel, UnpinnedOnlyPinnedTabLosesThePrefix)
{
  TStrip strip(600, 1, 2);
  strip.model.UnPinTab(0);
  EXPECT_EQ(strip.model.StoredCaption(0), u"P0"_s);
  strip.model.CalcLayout();
  EXPECT_EQ(strip.model.PinnedTabs(), 0);
}

// The requested index is bent to keep the groups apart: an unpinned tab asked for at 0 lands at 2,
// just after P0 and P1, and a pinned one asked for at 4 lands at 2, at the end of the pinned
// group. The inserted tab becomes active each time.
TEST(SmartTabsModel, InsertedTabsKeepPinnedTabsFirst)
{
  TStrip strip(2000, 2, 2);
  strip.model.InsertTab(0, u"New"_s);
  EXPECT_EQ(strip.Names().join(u' '), u"P0 P1 New T0 T1"_s);
  EXPECT_EQ(strip.model.ActiveTab(), 2);
  strip.model.InsertTab(4, strip.model.PinnedStr() + u"Pin"_s);
  EXPECT_EQ(strip.Names().join(u' '), u"P0 P1 Pin New T0 T1"_s);
  EXPECT_EQ(strip.model.ActiveTab(), 2);
  // There are six tabs now, so index 6 is one past the last; the insertion is ignored instead of
  // being turned into an append.
  strip.model.InsertTab(6, u"Beyond"_s);
  EXPECT_EQ(strip.model.Count(), 6);
}

// Indexes before the deletion, then the active and previous ones expected after it; −1 stands for
// none.
struct TCloseCase {
  const char* name;
  int tabs;
  int previous;
  int active;
  int deleted;
  int activeAfter;
  int previousAfter;
};

class SmartTabsActivationOnClose : public testing::TestWithParam<TCloseCase> {};

TEST_P(SmartTabsActivationOnClose, PicksTheTabThatTakesThePlace)
{
  const TCloseCase& c = GetParam();
  TStrip strip(2000, 0, c.tabs);
  strip.model.SetActiveTab(c.active);
  // Must follow SetActiveTab, which records a previous tab of its own and would overwrite this
  // one.
  strip.model.SetPreviousActiveTab(c.previous);
  // Drops what SetActiveTab may have announced, so the count below belongs to the deletion alone.
  strip.changes.clear();
  strip.model.DeleteTab(c.deleted);
  EXPECT_EQ(strip.model.ActiveTab(), c.activeAfter);
  EXPECT_EQ(strip.model.PreviousActiveTab(), c.previousAfter);
  EXPECT_EQ(strip.changes.size(), 1u) << "a deletion always announces a tab change";
}

// The active index drops by one when a tab before it goes, and stays when the active tab itself
// goes, unless that was the last one. The previous index is never shifted: in PreviousIsNotShifted
// it stays 1 although tab 0 is gone. It becomes −1 when its tab was deleted, when it equals the
// new active index, or when it no longer fits, as 3 does with three tabs left.
INSTANTIATE_TEST_SUITE_P(Table, SmartTabsActivationOnClose,
                         testing::Values(TCloseCase{"BeforeActiveShiftsIt", 4, 2, 2, 0, 1, 2},
                                         TCloseCase{"ActiveMiddleNextTakesPlace", 4, 0, 1, 1, 1, 0},
                                         TCloseCase{"ActiveLastLeftNeighbour", 4, 0, 3, 3, 2, 0},
                                         TCloseCase{"AfterActiveKeepsIt", 4, 0, 1, 3, 1, 0},
                                         TCloseCase{"PreviousDeletedIsForgotten", 4, 2, 0, 2, 0, -1},
                                         TCloseCase{"PreviousEqualsNewActive", 4, 2, 3, 3, 2, -1},
                                         TCloseCase{"PreviousBeyondCount", 4, 3, 0, 1, 0, -1},
                                         TCloseCase{"PreviousIsNotShifted", 4, 1, 3, 0, 2, 1},
                                         TCloseCase{"OnlyTab", 1, -1, 0, 0, -1, -1}),
                         [](const testing::TestParamInfo<TCloseCase>& info) { return std::string(info.param.name); });

// The first deletion empties the strip and is still announced; the second finds no tab 0 and must
// not announce anything, so the total stays at one.
TEST(SmartTabsModel, DeletingTheOnlyTabLeavesNothingPinned)
{
  TStrip strip(600, 1, 0);
  strip.model.DeleteTab(0);
  EXPECT_EQ(strip.model.ActiveTab(), -1);
  EXPECT_EQ(strip.model.PinnedTabs(), 0);
  strip.model.DeleteTab(0);
  EXPECT_EQ(strip.changes.size(), 1u) << "an index out of range is ignored";
}

// The fallback to tab 0 skips both the handler and the bookkeeping: the previous index stays 2,
// left by the change from 2 to 1, and does not become 1.
TEST(SmartTabsModel, ActivatingAnIndexOutOfRangeSelectsTheFirstSilently)
{
  TStrip strip(600, 0, 3);
  strip.model.SetActiveTab(1);
  strip.changes.clear();
  strip.model.SetActiveTab(5);
  EXPECT_EQ(strip.model.ActiveTab(), 0);
  EXPECT_EQ(strip.model.PreviousActiveTab(), 2);
  EXPECT_TRUE(strip.changes.empty());
  strip.model.SetActiveTab(0);
  EXPECT_TRUE(strip.changes.empty()) << "no change without a new index";
}

// Both 0 and NoColor mean "no colour of its own", so a tab added with 0 shows the active colour,
// not black.
TEST(SmartTabsModel, TabColoursDefaultToTheActiveColour)
{
  TSmartTabsModel model;
  model.SetColorTabActive(0x404040);
  model.AddObject(u"A"_s, nullptr, 0, TTabChangeSender::Nil);
  model.AddObject(u"B"_s, nullptr, TSmartTabsModel::NoColor, TTabChangeSender::Nil);
  model.AddObject(u"C"_s, nullptr, 0x0000FF, TTabChangeSender::Nil);
  EXPECT_EQ(model.TabColor(0), 0x404040u);
  EXPECT_EQ(model.TabColor(1), 0x404040u);
  EXPECT_EQ(model.TabColor(2), 0x0000FFu);
  model.SetTabColor(2, 0x00FF00, false);
  EXPECT_EQ(model.TabColor(2), 0x00FF00u);
}

// A strip, a scroll offset and an x to probe; tab is the index over all tabs, pinned ones
// included, or −1 when no tab lies there.
struct THitCase {
  const char* name;
  int pinned;
  int unpinned;
  int scrollOff;
  int x;
  int tab;
};

class SmartTabsHitTest : public testing::TestWithParam<THitCase> {};

TEST_P(SmartTabsHitTest, FindsTheTabUnderThePoint)
{
  const THitCase& c = GetParam();
  TStrip strip(600, c.pinned, c.unpinned);
  strip.model.CalcLayout();
  // Adding tabs leaves a scrolling strip at its right end, so each row sets its own offset, 0
  // included.
  strip.model.SetScrollOff(c.scrollOff);
  EXPECT_EQ(strip.model.GetTabAtXY(c.x, ModelStripHeight / 2), c.tab);
}

// 600 wide with the 36-pixel add button; pinned tabs are 70 wide; in scroll mode the band
// starts after the left scroll button (18) and ends before the right one.
INSTANTIATE_TEST_SUITE_P(
  Table, SmartTabsHitTest,
  testing::Values(THitCase{"FirstTab", 0, 3, 0, 0, 0}, THitCase{"LastPixelOfFirst", 0, 3, 0, 187, 0},
                  THitCase{"SecondTab", 0, 3, 0, 188, 1}, THitCase{"PastTheTabs", 0, 3, 0, 570, -1},
                  THitCase{"PinnedTab", 2, 2, 0, 75, 1}, THitCase{"FirstUnpinned", 2, 2, 0, 140, 2},
                  THitCase{"BandScrollButton", 1, 10, 0, 75, -1}, THitCase{"BandFirstTab", 1, 10, 0, 90, 1},
                  THitCase{"BandScrolled", 1, 10, 150, 90, 2}, THitCase{"BandAddButton", 1, 10, 0, 590, -1},
                  THitCase{"PinnedInScrollMode", 1, 10, 150, 10, 0}),
  [](const testing::TestParamInfo<THitCase>& info) { return std::string(info.param.name); });

// The rectangle is relative to the band, not to the strip: 2 × 100 − 30 = 170, without the 18
// pixels of the left scroll button. QRect::right() is inclusive, so 270 makes it 101 wide, sharing
// its edge pixel with the next tab.
TEST(SmartTabsModel, TabRectFollowsTheScroll)
{
  TStrip strip(600, 0, 10);
  strip.model.CalcLayout();
  strip.model.SetScrollOff(30);
  const QRect rect = strip.model.GetTabRect(2);
  EXPECT_EQ(rect.left(), 170);
  EXPECT_EQ(rect.right(), 270);
  EXPECT_EQ(strip.model.GetTabsBandRect().left(), 18);
}

// The bandTab index counts unpinned tabs only; without pinned tabs it equals the overall index.
struct TScrollCase {
  const char* name;
  int startOff;
  int bandTab;
  int offAfter;
};

class SmartTabsScrollToTab : public testing::TestWithParam<TScrollCase> {};

TEST_P(SmartTabsScrollToTab, BringsTheTabIntoViewWithinTheMaximum)
{
  const TScrollCase& c = GetParam();
  TStrip strip(600, 0, 10); // band 529 wide, ScrollMax 472
  strip.model.SetScrollOff(c.startOff);
  // The layout must keep the offset just set, as the NoTab row shows by ending at 200.
  strip.model.CalcLayout();
  strip.model.ScrollToTab(c.bandTab);
  EXPECT_EQ(strip.model.ScrollOff(), c.offAfter);
}

// Scrolling moves only as far as needed. A tab to the left is aligned with the left edge: tab 1
// gives 100. One to the right is aligned with the right edge: tab 6 ends at 701, and 701 − 529 =
// 172.
INSTANTIATE_TEST_SUITE_P(Table, SmartTabsScrollToTab,
                         testing::Values(TScrollCase{"AlreadyVisible", 0, 2, 0}, TScrollCase{"LeftOfView", 300, 1, 100},
                                         TScrollCase{"RightOfView", 0, 6, 172},
                                         TScrollCase{"LastTabStopsAtMaximum", 0, 9, 472},
                                         TScrollCase{"NoTab", 200, -1, 200}),
                         [](const testing::TestParamInfo<TScrollCase>& info) { return std::string(info.param.name); });

// No CalcLayout is called here: adding a tab must itself lay out the strip and bring the new,
// active tab into view.
TEST(SmartTabsModel, AddingInScrollModeShowsTheNewTab)
{
  TStrip strip(600, 0, 10);
  EXPECT_TRUE(strip.model.InScrollMode());
  EXPECT_EQ(strip.model.ActiveTab(), 9);
  EXPECT_EQ(strip.model.ScrollOff(), strip.model.ScrollMax());
}

// A step is 25 pixels, a quarter of the minimum width, and is cut short at either end: 10 − 25
// gives 0, and 460 + 25 gives 472.
TEST(SmartTabsModel, ScrollStepsStayWithinTheBand)
{
  TStrip strip(600, 0, 10);
  strip.model.SetScrollOff(10);
  strip.model.ScrollStep(-1);
  EXPECT_EQ(strip.model.ScrollOff(), 0);
  strip.model.ScrollStep(1);
  EXPECT_EQ(strip.model.ScrollOff(), 25);
  strip.model.SetScrollOff(460);
  strip.model.ScrollStep(1);
  EXPECT_EQ(strip.model.ScrollOff(), 472);
  strip.model.ScrollStep(1);
  EXPECT_EQ(strip.model.ScrollOff(), 472);
}

// While a tab is dragged, a scroll step also moves it to the place that came under the probe.
// Order, drag index and active index must change together, or the drag would go on with another
// tab.
TEST(SmartTabsModel, ADraggedTabFollowsTheScroll)
{
  TStrip strip(600, 0, 10);
  strip.model.SetActiveTab(0);
  strip.model.SetScrollOff(0);
  strip.model.SetDragging(true);
  strip.model.SetDragTab(0);
  strip.model.ScrollStep(1);
  // The probe at the band's right end lies over band tab (545 + 25 − 18) div 100 = 5.
  EXPECT_EQ(strip.model.DragTab(), 5);
  EXPECT_EQ(strip.model.ActiveTab(), 5);
  EXPECT_EQ(strip.model.GetTabName(5), u"T0"_s);
}

// The scale is a fraction, 3/2, applied to each metric: 100 becomes 150 and 18 becomes 27. The
// custom pinned width brings its own factor and ignores the earlier one: 40 × 1.5 = 60, not 90.
TEST(SmartTabsModel, ScaleChangesEveryMetric)
{
  TSmartTabsModel model;
  model.ChangeScale(3, 2);
  EXPECT_EQ(model.MinWidth(), 150);
  EXPECT_EQ(model.MaxWidth(), 375);
  EXPECT_EQ(model.PinnedWidth(), 105);
  EXPECT_EQ(model.AddBtnWidth(), 54);
  EXPECT_EQ(model.ScrollBtnWidth(), 27);
  model.SetCustomPinnedTabWidth(40, 1.5);
  EXPECT_EQ(model.PinnedWidth(), 60);
}

} // namespace
