// A data source of a charts workspace: a table, view, query or file of a connection, with its
// filters, sorts, projections, sampling and preview, and the objects that use it.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsUsedObject.h"

class TCMChartsDataSource : public TCMChartsUsedObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataSource.tbl"
#include "model/PropertyMembers.inc"
  // Information-pane keys without a property of their own: the time of the last refresh, which
  // the workspace window fills.
  static constexpr int32_t DataRefreshTimeInfoKey = 24;

  TCMChartsDataSource();

  // The program's own flag, never sent to the core library.
  bool FIsUpdating = false;
  bool FIsArchiveMode_Cache = false;
  // Filled by the workspace window, not by this class.
  QString FDataRefreshTime_Cache;
  TDeverirHandle FPreviewInfo_Cache = 0;

  void SetPreviewPage(int64_t value) { SetInt64Property(pnPreviewPage, value); }
  void SetPreviewLimit(int64_t value) { SetInt64Property(pnPreviewLimit, value); }
  void SetPreviewUseLimit(bool value) { SetBoolProperty(pnPreviewUseLimit, value); }

  // The caches, the display name "name (Archive)" or "name (Live)" among them; the caller holds
  // read access.
  void fetchProperties() override;
  // Status lines, then the general lines.
  // "Data Source (Archive)" or "Data Source (Live)" by the cached mode.
  QString GetObjectTypeString() override;

private:
  QString ModeSuffix() const;
};
