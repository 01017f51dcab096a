// The data profiling members of the facade.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirProfilingFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Profiling).
#include "CCDeverirProfilingForwarders.inc"

  // Data profiling (the profiling handle, hDataProfiling, belongs to the core library). A data
  // source's profiling answers false and nil: it is not available.
  void updateColumnQualityAndDistributionDiagramLayout(TDeverirHandle hDataProfiling, bool isCompact);
  // The spotlight commands on a cell of a data source's preview grid (column index, NULL or its
  // value as text); the mask's bits say which change something for the cell (this value, add,
  // remove, remove all, invert).
  bool dataProfilingSpotlightThisValue(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                       const QString& value);
  bool dataProfilingSpotlightAdd(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull, const QString& value);
  bool dataProfilingSpotlightRemove(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                    const QString& value);
  int32_t obtainDataProfilingSpotlightMenuMask(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                               const QString& value);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
