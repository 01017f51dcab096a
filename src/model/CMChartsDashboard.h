// A dashboard of a charts workspace: its pages (diagrams) in the dashboard library, their notes,
// paper size and interval refresh, and the objects it uses.
#pragma once

#include "model/CMChartsUsedObject.h"

class TCMChartsDashboard : public TCMChartsUsedObject {
public:
  enum TProperty : int32_t {
    pnName = 0,
    pnCreateTime = 1, // seconds since 1970-01-01 UTC; 0 = none
    pnModifyTime = 2,
    pnCurrentDiagram = 4, // a handle, kept as a 64-bit integer
    pnDVDashboard = 5,    // the dashboard library's dashboard, kept as a 64-bit integer
    pnUsingObjects = 6,
    pnUsedByObjects = 7,
    pnHasLiveDataSources = 8,
    pnDataSourcesEarliestUpdateTime = 9, // seconds since 1970-01-01 UTC; 0 = none
    pnPaperSize = 10,
    pnRemarks = 11,
    pnDiagramNotes = 12, // one note per page
    pnPropertiesScrollBox = 13,
    pnIntervalRefreshConfig = 14, // a TCMChartsIntervalRefreshConfig object
    pnShortCutVariant = 15,
  };

  TCMChartsDashboard();

  int64_t CurrentDiagram() { return GetInt64Property(pnCurrentDiagram); }
  void SetCurrentDiagram(int64_t value) { SetInt64Property(pnCurrentDiagram, value); }
  int64_t DVDashboard() { return GetInt64Property(pnDVDashboard); }
  // New lists, owned by the reader.
  QStringList DiagramNotes() { return ReadStringList(pnDiagramNotes); }
  bool HasLiveDataSources() { return GetBoolProperty(pnHasLiveDataSources); }
  int64_t DataSourcesEarliestUpdateTime() { return GetInt64Property(pnDataSourcesEarliestUpdateTime); }
  // As local time text; empty for none.
  QString DataSourcesEarliestUpdateTimeStr() { return ReadTimeText(pnDataSourcesEarliestUpdateTime); }
  QString PaperSize() { return GetStringProperty(pnPaperSize); }
  TDeverirHandle PropertiesScrollBox() { return GetObjectProperty(pnPropertiesScrollBox); }
  TDeverirHandle IntervalRefreshConfig() { return GetObjectProperty(pnIntervalRefreshConfig); }
  TDeverirHandle ShortCutVariant() { return readVariantRef(pnShortCutVariant); }

  void fetchProperties() override;
  // "Dashboard".
  QString GetObjectTypeString() override;
};
