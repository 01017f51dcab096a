// The core-library calls the shell makes, given what names nothing: an unknown session names no
// cloud, a handle that is no cloud object does not synchronize, no named operation runs and
// nothing is copied onto a place.
#include "engine/CCDeverir.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ShellCoreLibraryCalls, AnswerNothingForWhatNamesNothing)
{
  TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  int session = 0;
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(&session), QString());
  EXPECT_FALSE(CCDeverir->deverirSyncBigSync(CCDeverir->getContext(), true, false, true, nullptr));
  EXPECT_LE(CCDeverir->queryNamedOperationID(u"FetchChartsWorkspaceList"_s, CCDeverir->getContext()), 0);
  EXPECT_FALSE(CCDeverir->copyFiles({}, {u"/tmp/a.qbi"_s}, CCDeverir->getContext(), false));
}

} // namespace
