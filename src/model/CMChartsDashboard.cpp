#include "model/CMChartsDashboard.h"

#include "startup/Localization.h"

TCMChartsDashboard::TCMChartsDashboard()
{
  FNamePropertyIndex = pnName;
}

QString TCMChartsDashboard::GetCreateTime()
{
  return ReadTimeText(pnCreateTime);
}

QString TCMChartsDashboard::GetModifyTime()
{
  return ReadTimeText(pnModifyTime);
}

QString TCMChartsDashboard::GetRemarks()
{
  return ReadRemarks(pnRemarks);
}

void TCMChartsDashboard::fetchProperties()
{
  FName_Cache = Name();
  FDisplayName_Cache = FName_Cache;
  FUsingObjects_Cache = ReadJoinedList(pnUsingObjects);
  FUsedByObjects_Cache = ReadJoinedList(pnUsedByObjects);
  FCreateTime_Cache = GetCreateTime();
  FModifyTime_Cache = GetModifyTime();
  FRemarks_Cache = GetRemarks();
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
}

void TCMChartsDashboard::getObjectInfo(TCMInfoLines& AInfo)
{
  getStatusInfo(AInfo);
  getObjectInfoGeneral(AInfo);
}

bool TCMChartsDashboard::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer,
                                              QString& HandledString)
{
  return FormatCachedString(objectEnum, objectPointer, {pnCreateTime, pnModifyTime}, HandledString);
}

QString TCMChartsDashboard::GetObjectTypeString()
{
  return rsChartsDashboard;
}
