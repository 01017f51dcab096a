// A chart of a charts workspace, with the fields on its dimension and measure shelves, and a
// chart placed on a dashboard.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsUsedObject.h"

class TCMChartsChart : public TCMChartsUsedObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/Chart.tbl"
#include "model/PropertyMembers.inc"

  TCMChartsChart();

  TCMChartsChartType FChartType_Cache = 0;

  TCMChartsChartType ChartType() { return GetIntProperty(pnChartType); }

  // Shelf changes, inside a read-write bracket. add* inserts a new chart field at the index (-1
  // appends) and answers its handle; removals leave the fields in the core library's garbage.
  TDeverirHandle addDimension(int64_t index);
  TDeverirHandle addMeasure(int64_t index);
  void removeDimensionAtIndex(int64_t index);
  void removeMeasureAtIndex(int64_t index);
  void removeAllDimensions();
  void removeAllMeasures();
  void reorderDimension(int64_t itemIndex, int64_t newIndex);
  void reorderMeasure(int64_t itemIndex, int64_t newIndex);

  void fetchProperties() override;
  // The display name of the cached chart type.
  QString GetObjectTypeString() override;
};

// A chart placed on a dashboard: it shows SourceChart.
class TCMChartsDashboardChart : public TCMChartsObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/DashboardChart.tbl"
#include "model/PropertyMembers.inc"
};
