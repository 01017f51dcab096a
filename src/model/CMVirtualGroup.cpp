/*
 * Caches a virtual group's properties and derives its images, type text and information lines from
 * them. GetCanSyncToCloud decides by the cached type whether the cloud state plays a part in the
 * image and the overlay, so both depend on an earlier fetchProperties. Until then the type is
 * VirtualGroupUnknown, which counts as one that can sync.
 */
#include "model/CMVirtualGroup.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

TCMVirtualGroup::TCMVirtualGroup() { UseFilePropertyNumbers<TCMVirtualGroup>(); }

bool TCMVirtualGroup::GetCanSyncToCloud() const
{
  switch (FVirtualGroupType_Cache) {
  case VirtualGroupSQLServerBackup:
  case VirtualGroupReport:
  case VirtualGroupBackup:
  case VirtualGroupSchedule:
  case VirtualGroupMapReduce:
  case VirtualGroupRedisPubSub:
    return false;
  // A type added to the enumeration syncs unless it is also listed above.
  default:
    return true;
  }
}

int32_t TCMVirtualGroup::GetImageIndex()
{
  // Local kinds get the first of the four indexes passed below, without their cloud state being
  // looked at.
  if (!GetCanSyncToCloud())
    return 313;
  return CloudStateImageIndex(313, 314, 315, 316);
}

QString TCMVirtualGroup::GetImage64Str() { return u"MODEL_VIRTUAL_GROUP_64"_s; }

QString TCMVirtualGroup::GetImage64OverlayStr()
{
  return GetCanSyncToCloud() ? TCMFile::GetImage64OverlayStr() : QString();
}

bool TCMVirtualGroup::GetCanRename() { return true; }

QString TCMVirtualGroup::GetObjectTypeString()
{
  // The number is the one cached by the last fetch, 0 before the first, so objects added since
  // then are not counted.
  return rsVirtualGroup + u" ("_s + QString::number(FObjectsCount_Cache) + u' ' + rsVirtualGroupObjects + u')';
}

void TCMVirtualGroup::fetchProperties()
{
  FName_Cache = Name();
  FDisplayName_Cache = DisplayName();
  FPath_Cache = Path();
  FCreateTime_Cache = ParseDateTimeString(CreateTime());
  FModifyTime_Cache = ParseDateTimeString(ModifyTime());
  FVirtualGroupType_Cache = VirtualGroupType();
  FObjectsCount_Cache = int32_t(ObjectsCount());
  FetchCloudProperties();
  addObjectInfoDict(CreateTimeInfoKey, &FCreateTime_Cache);
  addObjectInfoDict(pnCloudCreatedUser, &FCloudCreatedUser_Cache);
  addObjectInfoDict(ModifyTimeInfoKey, &FModifyTime_Cache);
  addObjectInfoDict(pnCloudModifiedUser, &FCloudModifiedUser_Cache);
  addObjectInfoDict(pnCloudObjectUUID, &FCloudObjectUUID_Cache);
}

void TCMVirtualGroup::getObjectInfo(TCMInfoLines& AInfo) { getObjectInfoGeneral(AInfo); }

bool TCMVirtualGroup::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  return FormatFileInfo(objectEnum, objectPointer, HandledString);
}
