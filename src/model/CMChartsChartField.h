// A field on a chart's dimension or measure shelf, and the range (bin) settings of such a
// field. Designers read and change them one property at a time inside their own brackets.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

class TCMChartsChartField : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartField.tbl"
#include "model/PropertyMembers.inc"

  TCMChartsChartField();
};

// The bins of a chart field. Not in the object-type table: its users make it on the handle they
// read from FieldRangeInfo or from the range-editing call, and free it.
class TCMChartsChartFieldRangeInfo : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartFieldRangeInfo.tbl"
#include "model/PropertyMembers.inc"

  // Inside a read-write bracket; index -1 appends.
  void removeAllCustomRanges() { removeAllStrings(pnCustomRanges); }
  void addCustomRange(const QString& value, int64_t index) { insertString(pnCustomRanges, value, index); }
};
