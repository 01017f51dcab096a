/*
 * Fills the caches of a file object from its properties and derives from them what lists and the
 * information pane show. The Fetch methods do the property reads. The effective times, user texts,
 * icon choice and sorting then work from the caches, where the cloud flag and sync status decide
 * between local and cloud data. FetchCloudProperties is therefore needed before the display
 * methods: until the flag is set, an object is treated as local.
 */
#include "model/CMFile.h"

#include "core/SizeDateTexts.h"
#include "core/TextRoutines.h"
#include "model/CMTimeTexts.h"

#include <QVariant>

#include <algorithm>

bool TCMFile::CloudExistInServer()
{
  // A negative number means that the kind lacks the property. The test comes first because the
  // answer must then be true, whereas a read would give the bool default, false.
  return FCloudExistInServerPropertyIndex < 0 || readBool(FCloudExistInServerPropertyIndex, -1);
}

QString TCMFile::ObtainCloudUserFullName()
{
  // The cloud accounts' wrappers come with the cloud issue; until a registered wrapper of the
  // object's cloud can answer, nobody is signed in.
  return QString();
}

void TCMFile::FetchFileTimes()
{
  // The properties hold texts; parsing them once here lets lists sort and format the times as
  // numbers without reading again.
  FCreateTime_Cache = ParseDateTimeString(CreateTime());
  FModifyTime_Cache = ParseDateTimeString(ModifyTime());
  FAccessTime_Cache = ParseDateTimeString(AccessTime());
}

void TCMFile::FetchCloudProperties()
{
  FIsCloudObject_Cache = GetIsCloudObject();
  FCloudCreatedUser_Cache = CloudCreatedUser();
  FCloudModifiedUser_Cache = CloudModifiedUser();
  FCloudModifiedUserUUID_Cache = CloudModifiedUserUUID();
  FCloudCreatedUnixTimestamp_Cache = CloudCreatedUnixTimestamp();
  FCloudModifiedUnixTimestamp_Cache = CloudModifiedUnixTimestamp();
  FCloudFileSizeInByte_Cache = CloudFileSizeInByte();
  FCloudExistInServer_Cache = CloudExistInServer();
  FCloudObjectUUID_Cache = CloudObjectUUID();
  FCloudSyncStatus_Cache = GetCloudSyncStatus();
}

int32_t TCMFile::CloudStateImageIndex(int32_t local, int32_t conflict, int32_t pending, int32_t synced) const
{
  // The local test comes before the switch, so the sync status of a local object has no influence
  // on its icon.
  if (!FIsCloudObject_Cache)
    return local;
  switch (FCloudSyncStatus_Cache) {
  case CloudSyncStatusConflict:
    return conflict;
  case CloudSyncStatusPending:
    return pending;
  // Each status other than conflict and pending gets the synced icon, including any value added to
  // the enumeration later.
  default:
    return synced;
  }
}

bool TCMFile::IsPendingOrConflict() const
{
  return FIsCloudObject_Cache &&
         (FCloudSyncStatus_Cache == CloudSyncStatusPending || FCloudSyncStatus_Cache == CloudSyncStatusConflict);
}

TDateTime TCMFile::EffectiveModifyTime(TDateTime local) const
{
  // While a change is pending or in conflict, the local file differs from the cloud copy, so the
  // local time is the one to show. A timestamp of 0 means that the cloud gave no time, and also
  // falls back to the local one.
  if (FIsCloudObject_Cache && !IsPendingOrConflict() && FCloudModifiedUnixTimestamp_Cache != 0)
    return CloudTimeToLocal(FCloudModifiedUnixTimestamp_Cache);
  return local;
}

TDateTime TCMFile::EffectiveCreateTime(TDateTime local) const
{
  // Unlike the modify time, this ignores the sync status: a pending edit does not alter when the
  // object was created.
  if (FIsCloudObject_Cache && FCloudCreatedUnixTimestamp_Cache != 0)
    return CloudTimeToLocal(FCloudCreatedUnixTimestamp_Cache);
  return local;
}

QString TCMFile::ModifiedUserText(const QString& cloudUserName) const
{
  if (!FIsCloudObject_Cache)
    return QString();
  // An unsynchronised change was made on this side, so the signed-in user is named instead of the
  // last modifier known to the cloud.
  return IsPendingOrConflict() ? cloudUserName : FCloudModifiedUser_Cache;
}

QString TCMFile::CreatedUserText(const QString& cloudUserName) const
{
  if (!FIsCloudObject_Cache)
    return QString();
  return FCloudCreatedUser_Cache.isEmpty() ? cloudUserName : FCloudCreatedUser_Cache;
}

TDateTime CloudTimeToLocal(int64_t seconds)
{
  // Zero stands for no time and must stay 0; converted, it would show as the start of 1970. For
  // example, 86400 becomes 1970-01-02 00:00 UTC, expressed in local time.
  return seconds == 0 ? 0 : UtcToLocalDateTime(UnixTimeToDateTime(seconds));
}

bool TCMFile::FormatFileInfo(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  // The cases are the fixed keys 4, 5 and 6, not the kind's property indexes. For other keys
  // HandledString is left untouched.
  switch (objectEnum) {
  case FileSizeInfoKey: {
    const int64_t* size = objectPointer.As<int64_t>();
    HandledString = FormatByteSizeWithBytes(size != nullptr ? *size : 0);
    return true;
  }
  case CreateTimeInfoKey:
  case ModifyTimeInfoKey: {
    const TDateTime* local = objectPointer.As<TDateTime>();
    const TDateTime value = local != nullptr ? *local : 0;
    // The pointer supplies only the local time; whether a cloud time replaces it depends on this
    // object's own caches.
    HandledString =
      ObjectTimeText(objectEnum == CreateTimeInfoKey ? EffectiveCreateTime(value) : EffectiveModifyTime(value));
    return true;
  }
  default:
    return false;
  }
}

void TCMFile::FetchFileListProperties()
{
  // The cloud caches are not filled here; a kind that shows cloud data also calls
  // FetchCloudProperties.
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FFileSize_Cache = FileSize();
  FPath_Cache = Path();
  FetchFileTimes();
}

void TCMFile::RegisterFileInfoFields()
{
  // A kind without one of the numbers (a profile is never a cloud object) registers nothing.
  const auto add = [this](int32_t number, TCMFieldPointer field) {
    if (number >= 0)
      addObjectInfoDict(number, field);
  };
  add(FPathPropertyIndex, &FPath_Cache);
  add(FFileSizePropertyIndex, &FFileSize_Cache);
  add(FCreateTimePropertyIndex, &FCreateTime_Cache);
  add(FCloudCreatedUserPropertyIndex, &FCloudCreatedUser_Cache);
  add(FModifyTimePropertyIndex, &FModifyTime_Cache);
  add(FCloudModifiedUserPropertyIndex, &FCloudModifiedUser_Cache);
  add(FCloudObjectUUIDPropertyIndex, &FCloudObjectUUID_Cache);
}

TCMFile::TFileColumn TCMFile::FileColumnOf(TLvMainColumn column, const std::array<TLvMainColumn, 6>& kindColumns)
{
  const auto found = std::find(kindColumns.begin(), kindColumns.end(), column);
  // The position plus one is the enumerator, because Other takes 0. A column found third has
  // position 2 and gives 3, CreateTime. The order of kindColumns must therefore match TFileColumn,
  // and the first of two equal entries wins.
  return found == kindColumns.end() ? TFileColumn::Other : TFileColumn(int(found - kindColumns.begin()) + 1);
}

QString TCMFile::FileColumnText(TFileColumn column)
{
  switch (column) {
  case TFileColumn::Group:
    return GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache);
  case TFileColumn::UpdateTime:
    return ObjectTimeText(EffectiveModifyTime(FModifyTime_Cache));
  case TFileColumn::CreateTime:
    return ObjectTimeText(EffectiveCreateTime(FCreateTime_Cache));
  case TFileColumn::FileSize:
    return FormatKiloBytes(FFileSize_Cache);
  case TFileColumn::ModifiedUser:
    return ModifiedUserText(ObtainCloudUserFullName());
  case TFileColumn::CreatedUser:
    return CreatedUserText(ObtainCloudUserFullName());
  default:
    return QString();
  }
}

int32_t TCMFile::CompareFileColumn(TCMFile& other, TFileColumn column)
{
  const bool cloud = FIsCloudObject_Cache;
  QVariant left;
  QVariant right;
  switch (column) {
  case TFileColumn::UpdateTime:
    left = cloud ? EffectiveModifyTime(FModifyTime_Cache) : FModifyTime_Cache;
    right = cloud ? other.EffectiveModifyTime(other.FModifyTime_Cache) : other.FModifyTime_Cache;
    break;
  case TFileColumn::CreateTime:
    left = cloud ? EffectiveCreateTime(FCreateTime_Cache) : FCreateTime_Cache;
    right = cloud ? other.EffectiveCreateTime(other.FCreateTime_Cache) : other.FCreateTime_Cache;
    break;
  case TFileColumn::FileSize:
    // The cast picks a definite QVariant constructor, since int64_t is a different type from
    // qlonglong on some platforms.
    left = qlonglong(FFileSize_Cache);
    right = qlonglong(other.FFileSize_Cache);
    break;
  case TFileColumn::ModifiedUser: {
    // The name is obtained once, from this object, and used for both sides.
    const QString cloudUserName = ObtainCloudUserFullName();
    left = ModifiedUserText(cloudUserName);
    right = other.ModifiedUserText(cloudUserName);
    break;
  }
  case TFileColumn::CreatedUser: {
    const QString cloudUserName = ObtainCloudUserFullName();
    left = CreatedUserText(cloudUserName);
    right = other.CreatedUserText(cloudUserName);
    break;
  }
  // Group and Other are not compared here; 0 reports the two objects as equal.
  default:
    return 0;
  }
  return CompareVariants(left, right);
}
