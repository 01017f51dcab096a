/*
 * Reads the properties these kinds share through FNumbers, the set of property numbers a kind
 * passes to the constructor, so the code here holds no numbers of its own. FetchUsageAndTimes
 * copies the names and times into caches; the remarks are read on request.
 */
#include "model/CMChartsUsedObject.h"

QString TCMChartsUsedObject::GetCreateTime() { return ReadTimeText(FNumbers.CreateTime); }

QString TCMChartsUsedObject::GetModifyTime() { return ReadTimeText(FNumbers.ModifyTime); }

QString TCMChartsUsedObject::GetRemarks() { return ReadRemarks(FNumbers.Remarks); }

void TCMChartsUsedObject::getObjectInfo(TCMInfoLines& AInfo)
{
  getStatusInfo(AInfo);
  getObjectInfoGeneral(AInfo);
}

bool TCMChartsUsedObject::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer,
                                               QString& HandledString)
{
  return FormatCachedString(objectEnum, objectPointer, {FNumbers.CreateTime, FNumbers.ModifyTime}, HandledString);
}

// Leaves FRemarks_Cache untouched.
void TCMChartsUsedObject::FetchUsageAndTimes()
{
  FUsingObjects_Cache = ReadJoinedList(FNumbers.UsingObjects);
  FUsedByObjects_Cache = ReadJoinedList(FNumbers.UsedByObjects);
  FCreateTime_Cache = GetCreateTime();
  FModifyTime_Cache = GetModifyTime();
}
