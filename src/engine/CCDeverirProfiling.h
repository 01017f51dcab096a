// The data profiling members of the facade.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirProfilingFamily : protected TCCDeverirFamily {
public:
  // Data profiling (the profiling handle, hDataProfiling, belongs to the core library). A data
  // source's profiling answers false and nil: it is not available.
  bool startDataProfilingTableViewForm(TDeverirHandle hFormService);
  void exitDataProfilingTableViewForm(TDeverirHandle hFormService);
  TDeverirHandle obtainCSDataProfiling(TDeverirHandle hFormService);
  bool startDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource);
  void exitDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource);
  TDeverirHandle obtainCSDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource);
  TCMDataProfilingState obtainDataProfilingState(TDeverirHandle hDataProfiling, int32_t dataIndex);
  TDeverirHandle obtainQDPContext(TDeverirHandle hDataProfiling);
  void setQDPContextTimerControl(TDeverirHandle hDataProfiling, TDeverirHandle vfTimerControl);
  TDeverirHandle obtainDataQualityDiagram(TDeverirHandle hDataProfiling, int32_t dataIndex);
  TDeverirHandle obtainDataStatisticsDiagram(TDeverirHandle hDataProfiling);
  double obtainProposedWidthOfDataDistributionDiagram(TDeverirHandle hDataProfiling);
  void showDataProfilingDataStatistics(TDeverirHandle hDataProfiling, int64_t columnIndex);
  bool obtainColumnQualityAndDistributionDiagramIsCompact(TDeverirHandle hDataProfiling);
  void updateColumnQualityAndDistributionDiagramLayout(TDeverirHandle hDataProfiling, bool isCompact);
  // The spotlight commands on a cell of a data source's preview grid (column index, NULL or its
  // value as text); the mask's bits say which change something for the cell (this value, add,
  // remove, remove all, invert).
  bool dataProfilingSpotlightThisValue(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                       const QString& value);
  bool dataProfilingSpotlightAdd(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull, const QString& value);
  bool dataProfilingSpotlightRemove(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                    const QString& value);
  bool dataProfilingSpotlightRemoveAll(TDeverirHandle hDataProfiling);
  bool dataProfilingSpotlightInvert(TDeverirHandle hDataProfiling);
  int32_t obtainDataProfilingSpotlightMenuMask(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                               const QString& value);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
