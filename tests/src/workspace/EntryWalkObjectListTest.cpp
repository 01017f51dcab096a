// The entry walk over the tab strip's menu over a design tab and over the workspace's own tab, then
// the object list of the sample's copy in its icons and its detail list, and last Close Workspace.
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
  // The strip's menu first, while the tabs it lists are the ones opened again before each of its
  // entries; with the entries that hide tabs.
  const QList<TWindowAction> hiding{TWindowAction::acCloseTab, TWindowAction::acCloseOtherTabs,
                                    TWindowAction::acCloseRightTabs, TWindowAction::acCloseAllTabs};
  for (const TWindowAction id : hiding)
    FSkipped.remove(window->Action(id));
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
  for (const TWindowAction id : hiding)
    FSkipped.insert(window->Action(id));
  openTabs();
  window->Tabs()->SetActiveTab(0);
  SelectRows(window, {u"Monthly Amount"_s});
  WalkTab(window, u"object list"_s);
  // The walk leaves the icons showing: the detail list's rows offer the same menu, for the row
  // they select.
  window->ShowListView(false);
  FMenusWalked.clear();
  WalkMenusOf(window->ListView()->viewport(), u"object list"_s);
  QAction* close = window->Action(TWindowAction::acCloseWorkspace);
  FSkipped.remove(close);
  Trigger(close, u"object list: File"_s);
  EXPECT_TRUE(window->IsStartPageShown());
  Finish();
}

} // namespace
