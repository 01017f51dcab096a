/*
 * Fills a dashboard's caches from its properties and registers the times and remarks for the
 * information pane as pointers to the cache fields, keyed by property number.
 */
#include "model/CMChartsDashboard.h"

#include "core/Localization.h"

TCMChartsDashboard::TCMChartsDashboard() : TCMChartsUsedObject(NumbersOf<TCMChartsDashboard>(), pnName) {}

void TCMChartsDashboard::fetchProperties()
{
  FName_Cache = Name();
  FDisplayName_Cache = FName_Cache;
  FetchUsageAndTimes();
  FRemarks_Cache = GetRemarks();
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
}

QString TCMChartsDashboard::GetObjectTypeString() { return rsChartsDashboard; }
