/*
 * Edits a chart's dimension and measure shelves and fills its caches. Both shelves work alike:
 * each edit passes its own list number, pnDimensions or pnMeasures, to the shared list routines of
 * the base classes. The object type in words comes from the cached chart type, so fetchProperties
 * has to run before it means anything.
 */
#include "model/CMChartsChart.h"

#include "model/ChartTypeNames.h"

TCMChartsChart::TCMChartsChart() : TCMChartsUsedObject(NumbersOf<TCMChartsChart>(), pnName) {}

TDeverirHandle TCMChartsChart::addDimension(int64_t index)
{
  return insertNewObject(pnDimensions, TCMObjectType::ChartsChartField, index);
}

TDeverirHandle TCMChartsChart::addMeasure(int64_t index)
{
  return insertNewObject(pnMeasures, TCMObjectType::ChartsChartField, index);
}

void TCMChartsChart::removeDimensionAtIndex(int64_t index) { removeObjectAtIndex(pnDimensions, index, true); }

void TCMChartsChart::removeMeasureAtIndex(int64_t index) { removeObjectAtIndex(pnMeasures, index, true); }

void TCMChartsChart::removeAllDimensions() { removeAllObjects(pnDimensions, true); }

void TCMChartsChart::removeAllMeasures() { removeAllObjects(pnMeasures, true); }

void TCMChartsChart::reorderDimension(int64_t itemIndex, int64_t newIndex)
{
  reorderObject(pnDimensions, itemIndex, newIndex);
}

void TCMChartsChart::reorderMeasure(int64_t itemIndex, int64_t newIndex)
{
  reorderObject(pnMeasures, itemIndex, newIndex);
}

void TCMChartsChart::fetchProperties()
{
  FName_Cache = Name();
  // Copied from the cache filled just above, so the order matters; a chart shows its plain name as
  // display name.
  FDisplayName_Cache = FName_Cache;
  FChartType_Cache = ChartType();
  FetchUsageAndTimes();
  FRemarks_Cache = GetRemarks();
  // These take the addresses of the cache fields, not copies of their values.
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
}

QString TCMChartsChart::GetObjectTypeString() { return ObtainChartTypeDisplayName(FChartType_Cache); }
