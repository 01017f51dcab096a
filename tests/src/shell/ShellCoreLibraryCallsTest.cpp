// The core-library calls the shell makes that have no behaviour in the stand-in: without a
// cloud service no session names a cloud, no account synchronizes, no named operation runs and
// nothing is copied onto a place; each answers "not available".
#include "engine/CCDeverir.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ShellCoreLibraryCalls, AnswerNotAvailableWithoutACloudService)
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
