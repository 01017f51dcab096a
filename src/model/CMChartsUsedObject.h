// The kinds of a charts workspace that other objects use and that use others (data sources,
// charts, dashboards): the names of the objects on either side, the times and the remarks, each
// at the kind's own property number.
#pragma once

#include "model/CMChartsObject.h"

class TCMChartsUsedObject : public TCMChartsObject {
public:
  QString FUsingObjects_Cache;
  QString FUsedByObjects_Cache;
  QString FCreateTime_Cache;
  QString FModifyTime_Cache;
  QString FRemarks_Cache;

  // New lists, owned by the reader.
  QStringList UsingObjects() { return ReadStringList(FNumbers.UsingObjects); }
  QStringList UsedByObjects() { return ReadStringList(FNumbers.UsedByObjects); }

  QString GetCreateTime() override;
  QString GetModifyTime() override;
  QString GetRemarks() override;
  // The status lines, then the general ones.
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // The cached create and modify times.
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;

protected:
  struct TUsageNumbers {
    int32_t UsingObjects;
    int32_t UsedByObjects;
    int32_t CreateTime;
    int32_t ModifyTime;
    int32_t Remarks;
  };
  // A kind names these numbers, and its name's, as its property table does.
  template <class Kind>
  static TUsageNumbers NumbersOf()
  {
    return {Kind::pnUsingObjects, Kind::pnUsedByObjects, Kind::pnCreateTime, Kind::pnModifyTime, Kind::pnRemarks};
  }
  explicit TCMChartsUsedObject(const TUsageNumbers& numbers, int32_t nameNumber) : FNumbers(numbers)
  {
    FNamePropertyIndex = nameNumber;
  }

  // Fills the caches of the using and used-by names, then of the times.
  void FetchUsageAndTimes();

private:
  TUsageNumbers FNumbers;
};
