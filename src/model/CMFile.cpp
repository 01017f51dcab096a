#include "model/CMFile.h"

#include "core/SizeDateTexts.h"
#include "model/CMTimeTexts.h"

bool TCMFile::CloudExistInServer()
{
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
  if (!FIsCloudObject_Cache)
    return local;
  switch (FCloudSyncStatus_Cache) {
  case CloudSyncStatusConflict:
    return conflict;
  case CloudSyncStatusPending:
    return pending;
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
  if (FIsCloudObject_Cache && !IsPendingOrConflict() && FCloudModifiedUnixTimestamp_Cache != 0)
    return CloudTimeToLocal(FCloudModifiedUnixTimestamp_Cache);
  return local;
}

TDateTime TCMFile::EffectiveCreateTime(TDateTime local) const
{
  if (FIsCloudObject_Cache && FCloudCreatedUnixTimestamp_Cache != 0)
    return CloudTimeToLocal(FCloudCreatedUnixTimestamp_Cache);
  return local;
}

QString TCMFile::ModifiedUserText(const QString& cloudUserName) const
{
  if (!FIsCloudObject_Cache)
    return QString();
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
  return seconds == 0 ? 0 : UtcToLocalDateTime(UnixTimeToDateTime(seconds));
}

bool TCMFile::FormatFileInfo(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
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
    HandledString =
      ObjectTimeText(objectEnum == CreateTimeInfoKey ? EffectiveCreateTime(value) : EffectiveModifyTime(value));
    return true;
  }
  default:
    return false;
  }
}
