// The interval-refresh settings of a dashboard. Read-only here (changes go through the
// charts-workspace facade); not in the object-type table: the dashboard designer makes it on the
// handle of a dashboard's IntervalRefreshConfig and frees it.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

class TCMChartsIntervalRefreshConfig : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/IntervalRefreshConfig.tbl"
#include "model/PropertyMembers.inc"
};
