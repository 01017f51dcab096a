// The entry walk over a chart of the sample's copy.
#include "EntryWalk.h"

namespace {

class EntryWalkChart : public TEntryWalk {};

TEST_F(EntryWalkChart, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenCopy();
  ASSERT_FALSE(HasFatalFailure());
  OpenChart();
  FWaitForChart = true;
  WalkTab(window, u"chart"_s);
  Finish();
}

} // namespace
