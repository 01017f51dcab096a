// The entry walk over a dashboard of the sample's copy.
#include "EntryWalk.h"

namespace {

class EntryWalkDashboard : public TEntryWalk {};

TEST_F(EntryWalkDashboard, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenCopy();
  ASSERT_FALSE(HasFatalFailure());
  OpenDashboard();
  WalkTab(window, u"dashboard"_s);
  Finish();
}

} // namespace
