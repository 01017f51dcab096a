/*
 * Keeps the state of cloud accounts in caches and turns it into icons, suffixes, counts and
 * information rows. A concrete cloud's constructor assigns the property numbers, after which the
 * mapped getters can find a property by its class-local key. fetchProperties then asks the library
 * whether the account is signed in, and either fills the account caches or resets them. The
 * display methods read those caches without calling the library, so they show the state of the
 * last fetch. The maintenance and expired sign-in flags are not changed by a fetch.
 */
#include "model/CMCloud.h"

#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"

using namespace Qt::StringLiterals;

namespace {

// Property numbers that both kinds of cloud give their properties.
enum TCloudProperty : int32_t {
  // These are the numbers passed to the library, not the TKey values of the class: the host is key
  // 1 but property 4. The sequence has gaps at 1 and 3, so it must not be renumbered.
  pnName = 0,
  pnCloudInstanceUUID = 2,
  pnHost = 4,
  pnPort = 5,
  pnVerifyServerCertificate = 6,
  pnEnablePushSync = 7,
  pnChildren = 8,
  pnLastSuccessfulSyncTime = 9,
  pnLastSyncTime = 10,
  pnLastSyncStatus = 11,
  pnLastSyncHasError = 12,
  pnUsageExceedStatus = 13,
  pnUsageExceedTime = 14,
  pnUsageExceedRead = 15,
  pnPendingCount = 16,
  pnConflictCount = 17,
  pnLastUploadResult = 18,
  pnLastUploadTime = 19,
  pnConflictDetails = 20,
  pnConflictDetailsText = 21,
  pnPersonalProfileSettings = 22,
};

// The user data object's texts.
enum TUserDataProperty : int32_t { udUserUUID = 0, udUserName = 1, udFirstName = 2, udLastName = 3, udAvatar = 5 };

const QString PublicCloudName = u"Deverir Cloud"_s;

// Only exactly 1 takes the singular; 0 reads with the plural, as 3 does.
QString CountText(int64_t count) { return QString::number(count) + u' ' + (count == 1 ? rsUnit : rsUnits); }

} // namespace

TCMCloud::TCMCloud() = default;

// Called by the constructors of both concrete clouds. Until it has run, the account's own indexes
// are -1 and GetPropertyIndex finds nothing.
void TCMCloud::SetCloudPropertyNumbers()
{
  FNamePropertyIndex = pnName;
  // The display name shares the property of the name, as there is no separate number for it.
  FDisplayNamePropertyIndex = pnName;
  FChildrenPropertyIndex = pnChildren;
  FCloudInstanceUUIDPropertyIndex = pnCloudInstanceUUID;
  FHostPropertyIndex = pnHost;
  FPortPropertyIndex = pnPort;
  FVerifyServerCertificatePropertyIndex = pnVerifyServerCertificate;
  FEnablePushSyncPropertyIndex = pnEnablePushSync;
  FLastSuccessfulSyncUnixTimestampPropertyIndex = pnLastSuccessfulSyncTime;
  FLastSyncUnixTimestampPropertyIndex = pnLastSyncTime;
  FLastSyncStatusPropertyIndex = pnLastSyncStatus;
  FLastSyncHasErrorPropertyIndex = pnLastSyncHasError;
  FUsageExceedHistoryStatusPropertyIndex = pnUsageExceedStatus;
  FUsageExceedHistoryUnixTimestampPropertyIndex = pnUsageExceedTime;
  FUsageExceedHistoryReadPropertyIndex = pnUsageExceedRead;
  FPendingCountPropertyIndex = pnPendingCount;
  FConflictCountPropertyIndex = pnConflictCount;
  FLastUploadResultPropertyIndex = pnLastUploadResult;
  FLastUploadResultUnixTimestampPropertyIndex = pnLastUploadTime;
  FConflictDetailsPropertyIndex = pnConflictDetails;
  FConflictDetailsStrPropertyIndex = pnConflictDetailsText;
  FCloudPersonalProfileSettingsPropertyIndex = pnPersonalProfileSettings;
}

// Translates a class-local key into the property number held by this object, for example
// pkPendingCount (9) into 16. A new mapped property needs a key, an index field, an assignment in
// SetCloudPropertyNumbers and a case here; without the case it reads as unmapped.
int32_t TCMCloud::GetPropertyIndex(int32_t key)
{
  switch (key) {
  case pkCloudInstanceUUID:
    return FCloudInstanceUUIDPropertyIndex;
  case pkHost:
    return FHostPropertyIndex;
  case pkPort:
    return FPortPropertyIndex;
  case pkVerifyServerCertificate:
    return FVerifyServerCertificatePropertyIndex;
  case pkEnablePushSync:
    return FEnablePushSyncPropertyIndex;
  case pkLastSuccessfulSyncUnixTimestamp:
    return FLastSuccessfulSyncUnixTimestampPropertyIndex;
  case pkLastSyncUnixTimestamp:
    return FLastSyncUnixTimestampPropertyIndex;
  case pkLastSyncStatus:
    return FLastSyncStatusPropertyIndex;
  case pkLastSyncHasError:
    return FLastSyncHasErrorPropertyIndex;
  case pkPendingCount:
    return FPendingCountPropertyIndex;
  case pkConflictCount:
    return FConflictCountPropertyIndex;
  case pkLastUploadResult:
    return FLastUploadResultPropertyIndex;
  case pkLastUploadResultUnixTimestamp:
    return FLastUploadResultUnixTimestampPropertyIndex;
  case pkUsageExceedHistoryStatus:
    return FUsageExceedHistoryStatusPropertyIndex;
  case pkUsageExceedHistoryUnixTimestamp:
    return FUsageExceedHistoryUnixTimestampPropertyIndex;
  case pkUsageExceedHistoryRead:
    return FUsageExceedHistoryReadPropertyIndex;
  case pkConflictDetailsStr:
    return FConflictDetailsStrPropertyIndex;
  case pkCloudPersonalProfileSettings:
    return FCloudPersonalProfileSettingsPropertyIndex;
  default:
    return -1;
  }
}

uint32_t TCMCloud::ConflictDetailsCount()
{
  // The conflict details are a list and have no key, so their index is used directly; an
  // unassigned index counts as an empty list.
  return FConflictDetailsPropertyIndex < 0 ? 0 : readListCount(FConflictDetailsPropertyIndex);
}

bool TCMCloud::NeedsAttention() const
{
  // The usage notice counts while it is unread. A signed-out account has the read flag set to
  // true, so it asks for attention only through the other two flags.
  return !FUsageExceedHistoryRead_Cache || FUnderMaintenance_Cache || FSignInExpired_Cache;
}

int32_t TCMCloud::GetImageOverlayIndex()
{
  // The order sets the priority: a failed sync with 3 conflicts and 2 pending files gives 508, and
  // the same counts without the failure give 127.
  if (FUnderMaintenance_Cache || FSignInExpired_Cache || FLastSyncHasError_Cache)
    return 508;
  if (FConflictCount_Cache > 0)
    return 127;
  if (FPendingCount_Cache > 0)
    return 372;
  return -1;
}

QString TCMCloud::GetImage64OverlayStr()
{
  // Tests the same three flags as the 508 case above. Conflicts and pending files have no large
  // overlay, so they give an empty string.
  return FUnderMaintenance_Cache || FSignInExpired_Cache || FLastSyncHasError_Cache ? u"WARNING_OVERLAY_64"_s
                                                                                    : QString();
}

QString TCMCloud::StateSuffix() const
{
  // Maintenance hides an expired sign-in when both flags are set, so at most one suffix appears.
  if (FUnderMaintenance_Cache)
    return u" ("_s + rsUnderMaintenance + u')';
  if (FSignInExpired_Cache)
    return u" ("_s + rsSignInExpired + u')';
  return {};
}

int32_t TCMCloud::compareWith(TCMBase* AObject, TLvMainColumn)
{
  const auto* other = dynamic_cast<TCMCloud*>(AObject);
  return other ? CompareTextNatural(FDisplayName_Cache, other->FDisplayName_Cache) : 0;
}

bool TCMCloud::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == FPendingCountPropertyIndex) {
    HandledString = CountText(FPendingCount_Cache);
    return true;
  }
  if (objectEnum == FConflictCountPropertyIndex) {
    HandledString = CountText(FConflictCount_Cache);
    return true;
  }
  // Other fields, the last sync status among them, are left to the caller and HandledString stays
  // unchanged.
  return false;
}

void TCMCloud::getObjectInfo(TCMInfoLines& AInfo)
{
  // fetchProperties sets this status from the sign-in state, so a signed-out account adds no
  // synchronization rows.
  if (GetStatus() != ssOpened)
    return;
  AddInfoLine(AInfo, Translate(u"Pending File Upload"_s), CountText(FPendingCount_Cache), 0);
  AddInfoLine(AInfo, Translate(u"Conflict Files"_s), CountText(FConflictCount_Cache), 0);
  if (!FLastSyncStatus_Cache.isEmpty())
    AddInfoLine(AInfo, Translate(u"Last Sync Status"_s), FLastSyncStatus_Cache, 0);
}

void TCMCloud::fetchProperties()
{
  TCMHolder::fetchProperties();
  // The UUID must be cached first, because the sign-in query and the user data request below use
  // it as the account's key.
  FCloudInstanceUUID_Cache = CloudInstanceUUID();
  FHost_Cache = Host();
  FPort_Cache = Port();
  FVerifyServerCertificate_Cache = VerifyServerCertificate();
  FEnablePushSync_Cache = EnablePushSync();
  // Without a loaded library object the account is treated as signed out.
  if (CCDeverir && CCDeverir->deverirSyncIsSignedIn(FCloudInstanceUUID_Cache)) {
    SetStatus(ssOpened);
    TCMObject userData;
    userData.setCCHandle(CCDeverir->deverirSyncObtainUserData(FCloudInstanceUUID_Cache));
    {
      // The user data is a separate object and needs its own bracket. The inner block ends that
      // bracket before the account's own properties are read under the caller's.
      const TCMReadAccess access(userData);
      FUserUUID_Cache = userData.GetStringProperty(udUserUUID);
      FUsername_Cache = userData.GetStringProperty(udUserName);
      FUserFullName_Cache = userData.GetStringProperty(udFirstName) + u' ' + userData.GetStringProperty(udLastName);
      FUserAvatarPath_Cache = userData.GetStringProperty(udAvatar);
    }
    FLastSuccessfulSyncUnixTimestamp_Cache = LastSuccessfulSyncUnixTimestamp();
    FLastSyncUnixTimestamp_Cache = LastSyncUnixTimestamp();
    FLastSyncStatus_Cache = LastSyncStatus();
    FLastSyncHasError_Cache = LastSyncHasError();
    FPendingCount_Cache = PendingCount();
    FConflictCount_Cache = ConflictCount();
    FLastUploadResult_Cache = LastUploadResult();
    FLastUploadResultUnixTimestamp_Cache = LastUploadResultUnixTimestamp();
    FUsageExceedHistoryStatus_Cache = int32_t(GetMappedInt64Property(pkUsageExceedHistoryStatus));
    FUsageExceedHistoryUnixTimestamp_Cache = UsageExceedHistoryUnixTimestamp();
    FUsageExceedHistoryRead_Cache = UsageExceedHistoryRead();
  } else {
    // The user's UUID and name stay for the sign-in form.
    SetStatus(ssClosed);
    // Resets what belongs to a session, so that counts or errors of an earlier sign-in do not
    // linger in the overlay and badge. The usage status returns to -1 and its notice counts as
    // read, the same values a new object starts with.
    FUserFullName_Cache.clear();
    FUserAvatarPath_Cache.clear();
    FLastSuccessfulSyncUnixTimestamp_Cache = 0;
    FLastSyncUnixTimestamp_Cache = 0;
    FLastSyncStatus_Cache.clear();
    FLastSyncHasError_Cache = false;
    FPendingCount_Cache = 0;
    FConflictCount_Cache = 0;
    FLastUploadResult_Cache.clear();
    FLastUploadResultUnixTimestamp_Cache = 0;
    FUsageExceedHistoryStatus_Cache = -1;
    FUsageExceedHistoryUnixTimestamp_Cache = 0;
    FUsageExceedHistoryRead_Cache = true;
  }
  // Read in both cases, since the settings object does not depend on the sign-in state here.
  FCloudPersonalProfileSettings_Cache = CloudPersonalProfileSettings();
}

// Opens its own bracket, unlike fetchProperties, so it can be called alone. The refreshed error
// flag also changes the overlay that GetImageOverlayIndex reports.
void TCMCloud::FetchProjectsReadState()
{
  const TCMReadAccess access(*this);
  FLastSyncHasError_Cache = LastSyncHasError();
  FLastSyncStatus_Cache = LastSyncStatus();
}

TCMPublicCloud::TCMPublicCloud() { SetCloudPropertyNumbers(); }

int32_t TCMPublicCloud::GetImageIndex() { return 336; }
QString TCMPublicCloud::GetImage64Str() { return u"DEVERIR_CLOUD_64"_s; }
QString TCMPublicCloud::GetImagePaneStr() { return u"INFO_PANE_PUBLIC_CLOUD"_s; }
QString TCMPublicCloud::GetDisplayName() { return PublicCloudName; }
QString TCMPublicCloud::GetObjectTypeString() { return PublicCloudName + StateSuffix(); }

int32_t TCMPublicCloud::compareWith(TCMBase* AObject, TLvMainColumn)
{
  // The counterpart is the 1 that a private cloud returns against a public one; both must change
  // together to keep the order consistent.
  return dynamic_cast<TCMCloud*>(AObject) ? -1 : 0;
}

void TCMPublicCloud::fetchProperties()
{
  TCMCloud::fetchProperties();
  FName_Cache = GetStringProperty(pnName);
  // Set after the base fetch so that the fixed name is what remains for display and sorting, while
  // FName_Cache keeps the stored name.
  FDisplayName_Cache = PublicCloudName;
  // The dictionary holds addresses of the caches, and the two counts get their unit text in
  // formatToStringHandle.
  addObjectInfoDict(FPendingCountPropertyIndex, &FPendingCount_Cache);
  addObjectInfoDict(FConflictCountPropertyIndex, &FConflictCount_Cache);
  addObjectInfoDict(FLastSyncStatusPropertyIndex, &FLastSyncStatus_Cache);
}

TCMPrivateCloud::TCMPrivateCloud() { SetCloudPropertyNumbers(); }

int32_t TCMPrivateCloud::GetImageIndex() { return 352; }
QString TCMPrivateCloud::GetImage64Str() { return u"ONPREM_SERVER_64"_s; }
QString TCMPrivateCloud::GetImagePaneStr() { return u"INFO_PANE_ONPREM_SERVER"_s; }
QString TCMPrivateCloud::GetDisplayName() { return GetName(); }
QString TCMPrivateCloud::GetObjectTypeString() { return rsOnPremServer + StateSuffix(); }

int32_t TCMPrivateCloud::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  // The public cloud has to be tested first, because it is a TCMCloud too and the base would
  // compare it by name.
  if (dynamic_cast<TCMPublicCloud*>(AObject))
    return 1;
  return TCMCloud::compareWith(AObject, ASortColumn);
}

bool TCMPrivateCloud::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  // The port is handled here because the base formats only the two counts.
  if (objectEnum == FPortPropertyIndex) {
    HandledString = QString::number(FPort_Cache);
    return true;
  }
  return TCMCloud::formatToStringHandle(objectEnum, objectPointer, HandledString);
}

void TCMPrivateCloud::getImageIconInfo(TCMInfoLines& AInfo)
{
  AInfo.append(TCMInfoLine{FCloudInstanceAvatarImagePath_Cache + u'=' + FServerName_Cache, 0, {}});
}

void TCMPrivateCloud::getObjectInfo(TCMInfoLines& AInfo)
{
  // Added before the base call, which returns early for a signed-out account, so host and port
  // show in either state.
  AddInfoLine(AInfo, Translate(u"Host"_s), FHost_Cache, 0);
  AddInfoLine(AInfo, Translate(u"Port"_s), QString::number(FPort_Cache), 0);
  TCMCloud::getObjectInfo(AInfo);
}

void TCMPrivateCloud::fetchProperties()
{
  TCMCloud::fetchProperties();
  FHost_Cache = Host();
  FPort_Cache = Port();
  if (CCDeverir) {
    // Relies on the UUID that the base fetch has just cached.
    FCloudInstanceAvatarImagePath_Cache = CCDeverir->qwsObtainCloudInstanceAvatarImagePath(FCloudInstanceUUID_Cache);
    // Before the service first told its names the server name stays empty; the reason is no
    // failure of this read and is dropped.
    QString company;
    // The call requires a place for the company text, which is not kept. The error ticket is taken
    // only after a failure, and discarding it keeps the message from staying behind.
    if (!CCDeverir->qwsObtainCloudInstanceServerInfo(FCloudInstanceUUID_Cache, company, FServerName_Cache))
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
  }
  // Host and port are registered for this kind only; the public cloud leaves them out of its
  // fields.
  addObjectInfoDict(FHostPropertyIndex, &FHost_Cache);
  addObjectInfoDict(FPortPropertyIndex, &FPort_Cache);
  addObjectInfoDict(FPendingCountPropertyIndex, &FPendingCount_Cache);
  addObjectInfoDict(FConflictCountPropertyIndex, &FConflictCount_Cache);
  addObjectInfoDict(FLastSyncStatusPropertyIndex, &FLastSyncStatus_Cache);
}
