#include "model/CMChartsDataSource.h"

#include "startup/Localization.h"

using namespace Qt::StringLiterals;

TCMChartsDataSource::TCMChartsDataSource()
{
  FNamePropertyIndex = pnName;
}

QString TCMChartsDataSource::GetCreateTime()
{
  return ReadTimeText(pnCreateTime);
}

QString TCMChartsDataSource::GetModifyTime()
{
  return ReadTimeText(pnModifyTime);
}

QString TCMChartsDataSource::GetRemarks()
{
  return ReadRemarks(pnRemarks);
}

void TCMChartsDataSource::fetchProperties()
{
  FName_Cache = Name();
  FIsArchiveMode_Cache = IsArchiveMode();
  FDisplayName_Cache = FName_Cache + ModeSuffix();
  FUsingObjects_Cache = ReadJoinedList(pnUsingObjects);
  FUsedByObjects_Cache = ReadJoinedList(pnUsedByObjects);
  FCreateTime_Cache = GetCreateTime();
  FModifyTime_Cache = GetModifyTime();
  FPreviewInfo_Cache = PreviewInfo();
  FRemarks_Cache = GetRemarks();
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(DataRefreshTimeInfoKey, &FDataRefreshTime_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
}

void TCMChartsDataSource::getObjectInfo(TCMInfoLines& AInfo)
{
  getStatusInfo(AInfo);
  getObjectInfoGeneral(AInfo);
}

bool TCMChartsDataSource::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer,
                                               QString& HandledString)
{
  return FormatCachedString(objectEnum, objectPointer, {pnCreateTime, pnModifyTime}, HandledString);
}

QString TCMChartsDataSource::GetObjectTypeString()
{
  return rsChartsDataSource + ModeSuffix();
}

QString TCMChartsDataSource::ModeSuffix() const
{
  return u" ("_s + (FIsArchiveMode_Cache ? rsChartsArchive : rsChartsLive) + u')';
}
