// The entry walk over a table data source of the sample's copy in its designer.
#include "EntryWalk.h"

namespace {

class EntryWalkDataSource : public TEntryWalk {};

TEST_F(EntryWalkDataSource, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenCopy();
  ASSERT_FALSE(HasFatalFailure());
  OpenDataSource();
  WalkTab(window, u"data source"_s);
  Finish();
}

} // namespace
