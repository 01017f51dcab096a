// A dashboard of a charts workspace: its pages (diagrams) in the dashboard library, their notes,
// paper size and interval refresh, and the objects it uses.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsUsedObject.h"

class TCMChartsDashboard : public TCMChartsUsedObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Dashboard.tbl"
#include "PropertyEnumerators.inc"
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
