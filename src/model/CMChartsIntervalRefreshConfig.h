// The interval-refresh settings of a dashboard. Read-only here (changes go through the
// charts-workspace facade); not in the object-type table: the dashboard designer makes it on the
// handle of a dashboard's IntervalRefreshConfig and frees it.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

class TCMChartsIntervalRefreshConfig : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/IntervalRefreshConfig.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMChartsIntervalRefreshType IntervalType() { return TCMChartsIntervalRefreshType(GetIntProperty(pnIntervalType)); }
  int64_t CustomIntervalValue() { return GetInt64Property(pnCustomIntervalValue); }
  TCMChartsIntervalRefreshTimeUnit CustomIntervalUnitType()
  {
    return TCMChartsIntervalRefreshTimeUnit(GetIntProperty(pnCustomIntervalUnitType));
  }
};
