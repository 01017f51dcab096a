/*
 * Fills a data source's caches, where the cached archive mode decides the suffix of both the
 * display name and the type text.
 */
#include "model/CMChartsDataSource.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

TCMChartsDataSource::TCMChartsDataSource() : TCMChartsUsedObject(NumbersOf<TCMChartsDataSource>(), pnName) {}

void TCMChartsDataSource::fetchProperties()
{
  FName_Cache = Name();
  // Must come before the display name: ModeSuffix looks at this cache, not at the property, so in
  // the other order a refetch would show the previous mode.
  FIsArchiveMode_Cache = IsArchiveMode();
  FDisplayName_Cache = FName_Cache + ModeSuffix();
  FetchUsageAndTimes();
  FPreviewInfo_Cache = PreviewInfo();
  FRemarks_Cache = GetRemarks();
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(DataRefreshTimeInfoKey, &FDataRefreshTime_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
}

QString TCMChartsDataSource::GetObjectTypeString() { return rsChartsDataSource + ModeSuffix(); }

QString TCMChartsDataSource::ModeSuffix() const
{
  return u" ("_s + (FIsArchiveMode_Cache ? rsChartsArchive : rsChartsLive) + u')';
}
