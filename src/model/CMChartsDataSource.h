// A data source of a charts workspace: a table, view, query or file of a connection, with its
// filters, sorts, projections, sampling and preview, and the objects that use it.
#pragma once

#include "model/CMChartsUsedObject.h"

class TCMChartsDataSource : public TCMChartsUsedObject {
public:
  enum TProperty : int32_t {
    pnName = 0,
    pnCreateTime = 1, // seconds since 1970-01-01 UTC; 0 = none
    pnModifyTime = 2,
    pnFilters = 3,
    pnSorts = 4,
    pnProjections = 5,
    pnIsArchiveMode = 6,   // true: archive mode, false: live
    pnPreviewPage = 7,     // written only
    pnPreviewLimit = 8,    // written only
    pnPreviewUseLimit = 9, // written only
    pnDatasetFetchedRows = 10,
    pnDatasetFetchedRowsInOperation = 11,
    pnRefreshErrorMsg = 12,
    pnRefreshErrorURL = 13,
    pnUsingObjects = 14,  // names of the objects this one uses
    pnUsedByObjects = 15, // names of the objects that use this one
    pnRemarks = 16,
    pnPreviewInfo = 17,
    pnIsEditingEmbeddedForm = 18,
    pnPropertiesScrollBox = 19,
    pnSampleMode = 20,
    pnSampleUnit = 21,
    pnSampleSize = 22,
    pnSampleRate = 23,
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
