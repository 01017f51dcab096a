/*
 * Presents a charts workspace file in lists and in the information pane. fetchProperties reads the
 * file, version and cloud state into caches, and the icon, type text, columns and information
 * lines are then answered from that state. The column text and the ordering share one column
 * mapping, so a list sorts by the same field it shows.
 */
#include "model/CMChartsWorkspace.h"

#include "core/Localization.h"
#include "core/SizeDateTexts.h"
#include "model/CMChartsObject.h"

using namespace Qt::StringLiterals;

TCMChartsWorkspace::TCMChartsWorkspace() { UseFilePropertyNumbers<TCMChartsWorkspace>(); }

int32_t TCMChartsWorkspace::GetImageIndex() { return CloudStateImageIndex(42, 61, 87, 94); }

QString TCMChartsWorkspace::GetImage64Str() { return u"CHARTS_64"_s; }

bool TCMChartsWorkspace::GetCanRename() { return true; }

QString TCMChartsWorkspace::GetObjectTypeString()
{
  if (!IsPendingOrConflict())
    return rsBIWorkspace;
  // The test above leaves two states, so whatever is not a conflict is pending.
  const QString& state = FCloudSyncStatus_Cache == CloudSyncStatusConflict ? rsFileConflict : rsFilePending;
  return rsBIWorkspace + u" ("_s + state + u')';
}

namespace {

TCMFile::TFileColumn ChartsWorkspaceFileColumn(TLvMainColumn column)
{
  return TCMFile::FileColumnOf(column, {loChartsGroup, loChartsUpdateTime, loChartsCreateTime, loChartsFileSize,
                                        loChartsModifiedUser, loChartsCreatedUser});
}

} // namespace

void TCMChartsWorkspace::fetchProperties()
{
  FetchFileListProperties();
  FWorkspaceVersionStr_Cache = WorkspaceVersionStr();
  FetchCloudProperties();
  // The dictionary gets the address of the cache member, so the field must stay a member of this
  // object.
  addObjectInfoDict(pnWorkspaceVersionStr, &FWorkspaceVersionStr_Cache);
  RegisterFileInfoFields();
}

QString TCMChartsWorkspace::getDetailViewValue(TLvMainColumn ALvMainColumn)
{
  return FileColumnText(ChartsWorkspaceFileColumn(ALvMainColumn));
}

int32_t TCMChartsWorkspace::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  auto* other = dynamic_cast<TCMChartsWorkspace*>(AObject);
  // The cast also yields null for a null object, which then compares as equal.
  return other ? CompareFileColumn(*other, ChartsWorkspaceFileColumn(ASortColumn)) : 0;
}

void TCMChartsWorkspace::getObjectInfo(TCMInfoLines& AInfo)
{
  // A compatible workspace adds no line here; the explanation is shown only beside one of the two
  // incompatible states.
  if (FCompatibleState_Cache == JsonForwardCompatibleStatePartiallyIncompatible)
    AddInfoLine(AInfo, QString::number(ChartsStatusPartlyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
  else if (FCompatibleState_Cache == JsonForwardCompatibleStateFullyIncompatible)
    AddInfoLine(AInfo, QString::number(ChartsStatusFullyIncompatibleImageIndex), FIncompatibleError_Cache, 0);
  getObjectInfoGeneral(AInfo);
}

bool TCMChartsWorkspace::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  // A cloud workspace's file is the service's copy until a change of its own waits here: its size
  // is the one the service told, unknown (shown as such) when it told none.
  if (objectEnum == FileSizeInfoKey && FIsCloudObject_Cache && !IsPendingOrConflict()) {
    // A told size of 0 is still formatted as a size; only a negative one gives the empty text.
    HandledString = FCloudFileSizeInByte_Cache < 0 ? QString() : FormatByteSizeWithBytes(FCloudFileSizeInByte_Cache);
    return true;
  }
  // Local files, and cloud files with a pending or conflicting change, take their size from here
  // like the other file fields.
  return FormatFileInfo(objectEnum, objectPointer, HandledString);
}
