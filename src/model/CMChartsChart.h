// A chart of a charts workspace, with the fields on its dimension and measure shelves, and a
// chart placed on a dashboard.
#pragma once

#include "model/CMChartsUsedObject.h"

class TCMChartsChart : public TCMChartsUsedObject {
public:
  enum TProperty : int32_t {
    pnName = 0,
    pnDataSource = 3,
    pnDimensions = 5, // chart fields (ChartsChartField)
    pnMeasures = 6,   // chart fields
    pnChartType = 7,  // a kind of ChartKinds.h
    pnCreateTime = 8, // seconds since 1970-01-01 UTC; 0 = none
    pnModifyTime = 9,
    pnHavingFilters = 10, // applied after aggregation
    pnFilters = 11,
    pnSorts = 12,
    pnFieldMinValue = 13,
    pnFieldMaxValue = 14,
    pnRemarks = 15,
    pnUsingObjects = 16,
    pnUsedByObjects = 17,
    pnPropertiesScrollBox = 18,
    pnDashboardForPresent = 19,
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
    pnSourceChart = 21,
  };

  TDeverirHandle SourceChart() { return GetObjectProperty(pnSourceChart); }
};
