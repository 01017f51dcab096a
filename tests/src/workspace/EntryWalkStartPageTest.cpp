// The entry walk over the start page.
#include "EntryWalk.h"

namespace {

class EntryWalkStartPage : public TEntryWalk {};

TEST_F(EntryWalkStartPage, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenWindow();
  WalkTab(window, u"start page"_s);
  Finish();
}

} // namespace
