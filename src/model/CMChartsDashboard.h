// A dashboard of a charts workspace: its pages (diagrams) in the dashboard library, their notes,
// paper size and interval refresh, and the objects it uses.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsUsedObject.h"

class TCMChartsDashboard : public TCMChartsUsedObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/Dashboard.tbl"
#include "model/PropertyMembers.inc"

  TCMChartsDashboard();

  // New lists, owned by the reader.
  QStringList DiagramNotes() { return ReadStringList(pnDiagramNotes); }
  // As local time text; empty for none.
  QString DataSourcesEarliestUpdateTimeStr() { return ReadTimeText(pnDataSourcesEarliestUpdateTime); }
  TDeverirHandle ShortCutVariant() { return readVariantRef(pnShortCutVariant); }

  void fetchProperties() override;
  // "Dashboard".
  QString GetObjectTypeString() override;
};
