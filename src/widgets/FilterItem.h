// One filter condition with its child conditions, as the filter builder carries it between the
// core library's filter objects, the builder's data nodes and the short lists it keeps while it
// loads, saves, copies and pastes. The operands of a number condition are stored with "." as
// decimal point and no grouping, and shown in the user's number format.
//
// Main thread only.
#pragma once

#include "model/CMFilters.h"
#include "widgets/NestedList.h"

#include "ChartsEnums.h"
#include "FilterCriteriaCodes.h"

#include <QString>

#include <memory>
#include <vector>

// An item of a list operand that holds the separator, quoted so that it reads back as one item;
// the quote is one the item does not hold.
QString QuoteFilterListItem(const QString& item);

// The builder's node of one condition or group.
class TFilterNestedListDataNode : public TNestedListWarningStatusDataNode {
public:
  QString Value1;
  QString Value2;
  int32_t FilterCriteria = FilterCriteria::Equal;
  QString FilterCriteriaString;
  QString FieldName;
  TCMDatasetFieldType FieldType = DatasetFieldTypeDefault;
  TCMFilterOperator FilterOperator = foAnd;
  QString FilterOperatorString;
  bool Negate = false;
  TCMFilterValueType FilterValueType = fvtString;
  QString FilterValueTypeString;
  // Only filters read from the core library carry a tag; the builder never sets one.
  QString TagGroup;
  TCMFilterDynamicDateTime DynamicDateTime = DynamicDateTimeToday;
  TCMFilterDynamicDateTimeUnit DynamicDateTimeUnit = DynamicDateTimeUnitDay;
  QString DynamicDateTimeDisplay;

  // Names the node for the whole run, also after it is freed: an editor opened on it finds it
  // again by this, never by an address that a new node may take.
  uint64_t Serial() const { return FSerial; }
  bool Enable() const { return FEnable; }
  // Switches the node and everything under it.
  void SetEnable(bool value);
  // Whether every ancestor up to the root is switched on.
  bool IsAncestorNodeEnable() const;
  TFilterNestedListDataNode* ChildFilterNode(int index) const;

private:
  static uint64_t NextSerial();
  bool FEnable = true;
  uint64_t FSerial = NextSerial();
};

class TFilterItem {
public:
  TFilterItem() = default;
  TFilterItem(int32_t filterCriteria, const QString& value1);

  QString Value1;
  QString Value2;
  int32_t FilterCriteria = FilterCriteria::Equal;
  QString FieldName;
  TCMDatasetFieldType FieldType = DatasetFieldTypeString;
  TCMFilterOperator FilterOperator = foAnd;
  bool Enable = true;
  bool Negate = false;
  TCMFilterValueType FilterValueType = fvtString;
  QString TagGroup;
  TCMFilterDynamicDateTime DynamicDateTime = DynamicDateTimeMonthToDate;
  TCMFilterDynamicDateTimeUnit DynamicDateTimeUnit = DynamicDateTimeUnitYear;
  std::vector<std::unique_ptr<TFilterItem>> ChildItems;

  // Whether the operands are numbers: a number field, or an untyped one whose values are.
  bool IsNumberCondition() const;

  // Reads a core filter object and its children; number operands come in display form.
  void LoadFromHandle(TDeverirHandle filterHandle);
  // Writes into a new, empty core filter object and makes its children; number operands are
  // stored in invariant form, which the item keeps.
  void SaveToHandle(TDeverirHandle filterHandle);
  void LoadFromDataNode(const TFilterNestedListDataNode& dataNode);
  // Fills a new node and adds a node per child.
  void LoadToDataNode(TFilterNestedListDataNode& dataNode) const;

private:
  // Each operand, or each item of a list operand, through convert.
  void ConvertOperands(QString (*convert)(const QString&));
};
