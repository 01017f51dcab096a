// A data source of a charts workspace: a table, view, query or file of a connection, with its
// filters, sorts, projections, sampling and preview, and the objects that use it.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChartsUsedObject.h"

class TCMChartsDataSource : public TCMChartsUsedObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataSource.tbl"
#include "PropertyEnumerators.inc"
  };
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

  TDeverirHandle Filters() { return GetObjectProperty(pnFilters); }
  TDeverirHandle Sorts() { return GetObjectProperty(pnSorts); }
  TDeverirHandle Projections() { return GetObjectProperty(pnProjections); }
  bool IsArchiveMode() { return GetBoolProperty(pnIsArchiveMode); }
  void SetIsArchiveMode(bool value) { SetBoolProperty(pnIsArchiveMode, value); }
  void SetPreviewPage(int64_t value) { SetInt64Property(pnPreviewPage, value); }
  void SetPreviewLimit(int64_t value) { SetInt64Property(pnPreviewLimit, value); }
  void SetPreviewUseLimit(bool value) { SetBoolProperty(pnPreviewUseLimit, value); }
  uint64_t DatasetFetchedRows() { return GetUInt64Property(pnDatasetFetchedRows); }
  uint64_t DatasetFetchedRowsInOperation() { return GetUInt64Property(pnDatasetFetchedRowsInOperation); }
  QString RefreshErrorMsg() { return GetStringProperty(pnRefreshErrorMsg); }
  QString RefreshErrorURL() { return GetStringProperty(pnRefreshErrorURL); }
  TDeverirHandle PreviewInfo() { return GetObjectProperty(pnPreviewInfo); }
  bool IsEditingEmbeddedForm() { return GetBoolProperty(pnIsEditingEmbeddedForm); }
  TDeverirHandle PropertiesScrollBox() { return GetObjectProperty(pnPropertiesScrollBox); }
  TCMDatasetSamplingMode SampleMode() { return TCMDatasetSamplingMode(GetIntProperty(pnSampleMode)); }
  void SetSampleMode(TCMDatasetSamplingMode value) { SetIntProperty(pnSampleMode, value); }
  TCMDatasetSamplingUnit SampleUnit() { return TCMDatasetSamplingUnit(GetIntProperty(pnSampleUnit)); }
  void SetSampleUnit(TCMDatasetSamplingUnit value) { SetIntProperty(pnSampleUnit, value); }
  int64_t SampleSize() { return GetInt64Property(pnSampleSize); }
  void SetSampleSize(int64_t value) { SetInt64Property(pnSampleSize, value); }
  double SampleRate() { return GetDoubleProperty(pnSampleRate); }
  void SetSampleRate(double value) { SetDoubleProperty(pnSampleRate, value); }

  // The caches, the display name "name (Archive)" or "name (Live)" among them; the caller holds
  // read access.
  void fetchProperties() override;
  // Status lines, then the general lines.
  // "Data Source (Archive)" or "Data Source (Live)" by the cached mode.
  QString GetObjectTypeString() override;

private:
  QString ModeSuffix() const;
};
