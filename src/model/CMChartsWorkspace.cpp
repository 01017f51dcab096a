#include "model/CMChartsWorkspace.h"

#include "core/Localization.h"
#include "core/SizeDateTexts.h"
#include "core/TextRoutines.h"
#include "model/CMChartsObject.h"
#include "model/CMTimeTexts.h"

#include <QVariant>

using namespace Qt::StringLiterals;

TCMChartsWorkspace::TCMChartsWorkspace() { UseFilePropertyNumbers<TCMChartsWorkspace>(); }

int32_t TCMChartsWorkspace::GetImageIndex() { return CloudStateImageIndex(42, 61, 87, 94); }

QString TCMChartsWorkspace::GetImage64Str() { return u"CHARTS_64"_s; }

bool TCMChartsWorkspace::GetCanRename() { return true; }

QString TCMChartsWorkspace::GetObjectTypeString()
{
  if (!IsPendingOrConflict())
    return rsBIWorkspace;
  const QString& state = FCloudSyncStatus_Cache == CloudSyncStatusConflict ? rsFileConflict : rsFilePending;
  return rsBIWorkspace + u" ("_s + state + u')';
}

void TCMChartsWorkspace::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FFileSize_Cache = FileSize();
  FPath_Cache = Path();
  FetchFileTimes();
  FWorkspaceVersionStr_Cache = WorkspaceVersionStr();
  FetchCloudProperties();
  addObjectInfoDict(pnWorkspaceVersionStr, &FWorkspaceVersionStr_Cache);
  addObjectInfoDict(pnPath, &FPath_Cache);
  addObjectInfoDict(pnFileSize, &FFileSize_Cache);
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnCloudCreatedUser, &FCloudCreatedUser_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(pnCloudModifiedUser, &FCloudModifiedUser_Cache);
  addObjectInfoDict(pnCloudObjectUUID, &FCloudObjectUUID_Cache);
}

QString TCMChartsWorkspace::getDetailViewValue(TLvMainColumn ALvMainColumn)
{
  switch (ALvMainColumn) {
  case loChartsGroup:
    return GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache);
  case loChartsUpdateTime:
    return ObjectTimeText(EffectiveModifyTime(FModifyTime_Cache));
  case loChartsCreateTime:
    return ObjectTimeText(EffectiveCreateTime(FCreateTime_Cache));
  case loChartsFileSize:
    return FormatKiloBytes(FFileSize_Cache);
  case loChartsModifiedUser:
    return ModifiedUserText(ObtainCloudUserFullName());
  case loChartsCreatedUser:
    return CreatedUserText(ObtainCloudUserFullName());
  default:
    return QString();
  }
}

int32_t TCMChartsWorkspace::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  const auto* other = dynamic_cast<TCMChartsWorkspace*>(AObject);
  if (other == nullptr)
    return 0;
  // A local object compares the local times of both sides; a cloud object each side's own
  // effective time.
  const bool cloud = FIsCloudObject_Cache;
  QVariant left;
  QVariant right;
  switch (ASortColumn) {
  case loChartsUpdateTime:
    left = cloud ? EffectiveModifyTime(FModifyTime_Cache) : FModifyTime_Cache;
    right = cloud ? other->EffectiveModifyTime(other->FModifyTime_Cache) : other->FModifyTime_Cache;
    break;
  case loChartsCreateTime:
    left = cloud ? EffectiveCreateTime(FCreateTime_Cache) : FCreateTime_Cache;
    right = cloud ? other->EffectiveCreateTime(other->FCreateTime_Cache) : other->FCreateTime_Cache;
    break;
  case loChartsFileSize:
    left = qlonglong(FFileSize_Cache);
    right = qlonglong(other->FFileSize_Cache);
    break;
  case loChartsModifiedUser: {
    const QString cloudUserName = ObtainCloudUserFullName();
    left = ModifiedUserText(cloudUserName);
    right = other->ModifiedUserText(cloudUserName);
    break;
  }
  case loChartsCreatedUser: {
    const QString cloudUserName = ObtainCloudUserFullName();
    left = CreatedUserText(cloudUserName);
    right = other->CreatedUserText(cloudUserName);
    break;
  }
  default:
    return 0;
  }
  return CompareVariants(left, right);
}

void TCMChartsWorkspace::getObjectInfo(TCMInfoLines& AInfo)
{
  if (FCompatibleState_Cache == JsonForwardCompatibleStatePartiallyIncompatible)
    AddInfoLine(AInfo, QString::number(ChartsStatusPartlyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
  else if (FCompatibleState_Cache == JsonForwardCompatibleStateFullyIncompatible)
    AddInfoLine(AInfo, QString::number(ChartsStatusFullyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
  getObjectInfoGeneral(AInfo);
}

bool TCMChartsWorkspace::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  return FormatFileInfo(objectEnum, objectPointer, HandledString);
}
