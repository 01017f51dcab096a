// The entry walk over the sample's pipeline data source "Sales Lines" in its designer, then the pipeline designer
// opened from its pipeline node.
#include "EntryWalk.h"

namespace {

class EntryWalkPipeline : public TEntryWalk {};

TEST_F(EntryWalkPipeline, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenCopy();
  ASSERT_FALSE(HasFatalFailure());
  TChartsDataSourceDesignForm* source = OpenPipelineDataSource();
  ASSERT_TRUE(source);
  WalkTab(window, u"pipeline data source"_s);
  ASSERT_TRUE(OpenPipelineDesigner(source));
  FInPipelineDesigner = true;
  WalkTab(window, u"pipeline designer"_s);
  FInPipelineDesigner = false;
  Finish();
}

} // namespace
