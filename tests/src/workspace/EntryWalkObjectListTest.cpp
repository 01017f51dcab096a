// The entry walk over the object list of the sample's copy, the tab strip's menu over a design tab and over the
// workspace's own tab, and last Close Workspace.
#include "EntryWalk.h"

namespace {

class EntryWalkObjectList : public TEntryWalk {};

TEST_F(EntryWalkObjectList, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenCopy();
  ASSERT_FALSE(HasFatalFailure());
  // Tabs open, as a user has them, for the entries that act on them.
  const auto openTabs = [this] {
    OpenChart();
    OpenDashboard();
    OpenDataSource();
  };
  openTabs();
  window->Tabs()->SetActiveTab(0);
  SelectRows(window, {u"Monthly Amount"_s});
  WalkTab(window, u"object list"_s);
  // The entries that hide tabs, with the tabs they hid opened again before each.
  for (const TWindowAction id : {TWindowAction::acCloseTab, TWindowAction::acCloseOtherTabs,
                                 TWindowAction::acCloseRightTabs, TWindowAction::acCloseAllTabs})
    FSkipped.remove(window->Action(id));
  FMenusWalked.clear();
  TDeverirRkSmartTabs* strip = window->Tabs();
  // The tabs the list's entries opened (a thumbnail's menu acts on its object) go first: the
  // strip's menu lists the open tabs, and each of its entries is walked with the same tabs open
  // again.
  window->DesignTabs()->CloseAll();
  ASSERT_TRUE(QTest::qWaitFor([strip] { return strip->Count() == 1; }, 10000));
  for (const int tab : {1, 0}) {
    openTabs();
    ASSERT_GE(strip->Count(), 4);
    WalkContextMenu(strip, strip->GetTabRect(tab).center(), u"tab strip over "_s + strip->GetTabName(tab), openTabs);
  }
  QAction* close = window->Action(TWindowAction::acCloseWorkspace);
  FSkipped.remove(close);
  Trigger(close, u"object list: File"_s);
  EXPECT_TRUE(window->IsStartPageShown());
  Finish();
}

} // namespace
