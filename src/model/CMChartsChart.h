// A chart of a charts workspace, with the fields on its dimension and measure shelves, and a
// chart placed on a dashboard.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsUsedObject.h"

class TCMChartsChart : public TCMChartsUsedObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Chart.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMChartsChart();

  TCMChartsChartType FChartType_Cache = 0;

  TDeverirHandle DataSource() { return GetObjectProperty(pnDataSource); }
  uint32_t DimensionsCount() { return GetListCountProperty(pnDimensions); }
  uint32_t MeasuresCount() { return GetListCountProperty(pnMeasures); }
  TDeverirHandle GetDimension(int64_t index) { return readObject(pnDimensions, index); }
  TDeverirHandle GetMeasure(int64_t index) { return readObject(pnMeasures, index); }
  TCMChartsChartType ChartType() { return GetIntProperty(pnChartType); }
  TDeverirHandle HavingFilters() { return GetObjectProperty(pnHavingFilters); }
  TDeverirHandle Filters() { return GetObjectProperty(pnFilters); }
  TDeverirHandle Sorts() { return GetObjectProperty(pnSorts); }
  QString FieldMinValue() { return GetStringProperty(pnFieldMinValue); }
  QString FieldMaxValue() { return GetStringProperty(pnFieldMaxValue); }
  TDeverirHandle PropertiesScrollBox() { return GetObjectProperty(pnPropertiesScrollBox); }
  TDeverirHandle DashboardForPresent() { return GetObjectProperty(pnDashboardForPresent); }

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
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DashboardChart.tbl"
#include "PropertyEnumerators.inc"
  };

  TDeverirHandle SourceChart() { return GetObjectProperty(pnSourceChart); }
};
