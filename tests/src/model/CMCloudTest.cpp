// Cloud accounts against the real stand-in, where no cloud service signs anybody in: the fetch
// of a signed-out cloud, the images and texts by state, the order of clouds, and the context's
// cloud-list routines.
#include "ChartsTestObjects.h"
#include "CloudAccountTypes.h"
#include "model/CMCloud.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CMContext.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;
using namespace ChartsTest;

namespace {

// Checks what cloud wrappers derive from an account object by writing raw properties, running a
// fetch over them and reading the wrapper's cached fields, texts and picture numbers. The fixture
// registers the account types and the object-type rows before each test, ahead of any cloud being
// made. Where a state such as maintenance is wanted, a test skips the fetch and sets the cached
// fields directly, because the pictures and texts are worked out from those fields when asked. The
// last test puts handles into a context's cloud list and checks the totals and the default cloud
// it picks.
constexpr int32_t PublicCloudType = int32_t(TCMObjectType::PublicCloud);
constexpr int32_t PrivateCloudType = int32_t(TCMObjectType::PrivateCloud);

class CMCloudTest : public TChartsModelTest {
protected:
  void SetUp() override
  {
    TChartsModelTest::SetUp();
    RegisterCloudAccountTypes();
    RegisterCloudObjectTypeRows();
  }
  void TearDown() override { UnregisterCloudObjectTypeRows(); }

  // Fills an object by property number: 5 is the port, 16 the pending count and 17 the conflict
  // count. The counts of 4 and 2 are nonzero on purpose, so that the zeros found after a
  // signed-out fetch must come from the fetch.
  static void WriteAccount(TCMObject& o)
  {
    o.writeString(0, u"account"_s, -1);
    o.writeString(2, u"uuid-1"_s, -1);
    o.writeString(4, u"cloud.example"_s, -1);
    o.writeUInt(5, 8443, -1);
    o.writeInt64(16, 4, -1);
    o.writeInt64(17, 2, -1);
    o.writeBool(15, false, -1);
    o.writeInt64(13, 3, -1);
    o.writeString(11, u"Synced"_s, -1);
  }
};

} // namespace

TEST_F(CMCloudTest, ASignedOutCloudIsClosedAndClearsItsSyncState)
{
  TCMPublicCloud cloud;
  // Old values are planted before the fetch to tell a cleared field from one that was never set: 9
  // must become 0 and the full name empty, while the user name must survive.
  cloud.FPendingCount_Cache = 9;
  cloud.FUserFullName_Cache = u"Ann Lee"_s;
  cloud.FUsername_Cache = u"ann"_s;
  Fetch(cloud, PublicCloudType, WriteAccount);
  EXPECT_EQ(cloud.GetStatus(), ssClosed);
  EXPECT_EQ(cloud.FCloudInstanceUUID_Cache, u"uuid-1"_s);
  EXPECT_EQ(cloud.FHost_Cache, u"cloud.example"_s);
  EXPECT_EQ(cloud.FPort_Cache, 8443u);
  EXPECT_EQ(cloud.FPendingCount_Cache, 0);
  EXPECT_EQ(cloud.FConflictCount_Cache, 0);
  EXPECT_EQ(cloud.FLastSyncStatus_Cache, QString());
  EXPECT_EQ(cloud.FUsageExceedHistoryStatus_Cache, -1);
  // The usage history counts as read although its status is -1.
  EXPECT_TRUE(cloud.FUsageExceedHistoryRead_Cache);
  EXPECT_EQ(cloud.FUserFullName_Cache, QString());
  EXPECT_EQ(cloud.FUsername_Cache, u"ann"_s); // kept for the sign-in form
  EXPECT_EQ(cloud.FName_Cache, u"account"_s);
  EXPECT_EQ(cloud.FDisplayName_Cache, u"Deverir Cloud"_s);
  EXPECT_EQ(cloud.GetPropertyIndex(TCMCloud::pkPort), 5);
  // Key 18 has no property in this wrapper, so the lookup answers -1.
  EXPECT_EQ(cloud.GetPropertyIndex(18), -1);
  QString text;
  // The formatter takes the cached count, not the object's property: 1 gives the singular "Unit",
  // 3 the plural.
  cloud.FPendingCount_Cache = 1;
  ASSERT_TRUE(cloud.formatToStringHandle(16, nullptr, text));
  EXPECT_EQ(text, u"1 Unit"_s);
  cloud.FConflictCount_Cache = 3;
  ASSERT_TRUE(cloud.formatToStringHandle(17, nullptr, text));
  EXPECT_EQ(text, u"3 Units"_s);
}

TEST_F(CMCloudTest, ImagesAndTypeTextsFollowTheCloudsState)
{
  struct TCase {
    bool Maintenance, Expired, SyncError;
    int64_t Conflicts, Pending;
    int32_t Overlay;
    QString Overlay64, TypeSuffix;
  };
  // The rows fix which state wins. Maintenance with one conflict and one pending change still
  // gives 508, and two conflicts with one pending change give 127, not the 372 of pending changes
  // alone. A sync error shows the warning picture but adds nothing to the type text.
  const TCase cases[] = {
    {true, false, false, 1, 1, 508, u"WARNING_OVERLAY_64"_s, u" (Under Maintenance)"_s},
    {false, true, false, 0, 0, 508, u"WARNING_OVERLAY_64"_s, u" (Sign-In Expired)"_s},
    {false, false, true, 0, 0, 508, u"WARNING_OVERLAY_64"_s, QString()},
    {false, false, false, 2, 1, 127, QString(), QString()},
    {false, false, false, 0, 1, 372, QString(), QString()},
    {false, false, false, 0, 0, -1, QString(), QString()},
  };
  for (const TCase& item : cases) {
    TCMPublicCloud publicCloud;
    TCMPrivateCloud privateCloud;
    for (TCMCloud* cloud : {static_cast<TCMCloud*>(&publicCloud), static_cast<TCMCloud*>(&privateCloud)}) {
      cloud->FUnderMaintenance_Cache = item.Maintenance;
      cloud->FSignInExpired_Cache = item.Expired;
      cloud->FLastSyncHasError_Cache = item.SyncError;
      cloud->FConflictCount_Cache = item.Conflicts;
      cloud->FPendingCount_Cache = item.Pending;
      EXPECT_EQ(cloud->GetImageOverlayIndex(), item.Overlay);
      EXPECT_EQ(cloud->GetImage64OverlayStr(), item.Overlay64);
    }
    EXPECT_EQ(publicCloud.GetObjectTypeString(), u"Deverir Cloud"_s + item.TypeSuffix);
    EXPECT_EQ(privateCloud.GetObjectTypeString(), u"On-Prem Server"_s + item.TypeSuffix);
  }
  TCMPublicCloud publicCloud;
  TCMPrivateCloud privateCloud;
  EXPECT_EQ(publicCloud.GetImageIndex(), 336);
  EXPECT_EQ(privateCloud.GetImageIndex(), 352);
  EXPECT_EQ(publicCloud.GetImage64Str(), u"DEVERIR_CLOUD_64"_s);
  EXPECT_EQ(privateCloud.GetImagePaneStr(), u"INFO_PANE_ONPREM_SERVER"_s);
}

TEST_F(CMCloudTest, ThePublicCloudSortsFirstAndServersInNaturalOrder)
{
  TCMPublicCloud publicCloud;
  TCMPrivateCloud second, tenth;
  // Plain text order would put "Server 10" first, since "1" comes before "2"; natural order
  // compares 2 with 10.
  second.FDisplayName_Cache = u"Server 2"_s;
  tenth.FDisplayName_Cache = u"Server 10"_s;
  EXPECT_LT(publicCloud.compareWith(&second, loNone), 0);
  EXPECT_GT(second.compareWith(&publicCloud, loNone), 0);
  EXPECT_LT(second.compareWith(&tenth, loNone), 0);
  EXPECT_GT(tenth.compareWith(&second, loNone), 0);
}

TEST_F(CMCloudTest, TheContextsCloudListsCountNothingWhileSignedOut)
{
  TCMContext context;
  const TDeverirHandle first = NewObject(PublicCloudType);
  const TDeverirHandle second = NewObject(PrivateCloudType);
  const TDeverirHandle unwrapped = NewObject(PublicCloudType); // no wrapper registered for it
  auto* firstCloud = dynamic_cast<TCMCloud*>(ObtainCMBase(first, true));
  auto* secondCloud = dynamic_cast<TCMCloud*>(ObtainCMBase(second, true));
  ASSERT_NE(firstCloud, nullptr);
  ASSERT_NE(secondCloud, nullptr);
  for (TCMCloud* cloud : {firstCloud, secondCloud}) {
    const TCMReadAccess access(*cloud);
    cloud->fetchProperties();
  }
  // The handle without a wrapper stands first, so the routines below must step over it to reach
  // the other two.
  context.CloudList().LockList().Items() = {unwrapped, first, second};
  EXPECT_EQ(context.getCloudLoggedInCount(), 0);
  EXPECT_EQ(context.getCloudBadgeNumber(), 0);
  EXPECT_EQ(context.getCloudHandleDefault(), 0u);

  // An opened cloud first and one under maintenance second: the one needing attention wins.
  context.setPublicCloudStatus(ssOpened);
  EXPECT_EQ(context.getCloudLoggedInCount(), 1);
  EXPECT_EQ(context.getCloudHandleDefault(), first);
  secondCloud->FUnderMaintenance_Cache = true;
  EXPECT_EQ(context.getCloudBadgeNumber(), 1);
  EXPECT_EQ(context.getCloudHandleDefault(), second);
  // Both changes are taken back, so neither the maintenance flag nor the opened status outlasts
  // the checks.
  secondCloud->FUnderMaintenance_Cache = false;
  context.setPublicCloudStatus(ssClosed);
}
