/*
 * Carries filter conditions between the core library's filter objects, TFilterItem and the
 * builder's data nodes, child conditions included. Loading runs from handle to item to node and
 * saving from node to item to handle. The item is where number operands change between the stored
 * and the shown form, so nodes hold them as the user reads them. A new filter property needs a
 * line in all four transfer methods, or it gets lost on one of the ways.
 */
#include "widgets/FilterItem.h"

#include "core/NumberTexts.h"
#include "core/TextRoutines.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// ---- Nodes ----

uint64_t TFilterNestedListDataNode::NextSerial()
{
  // The count is raised before it is returned, so serials start at 1. The plain static is not
  // guarded against other threads and relies on use from the main thread.
  static uint64_t last = 0;
  return ++last;
}

void TFilterNestedListDataNode::SetEnable(bool value)
{
  // The value overwrites whatever switches the children had; switching a group off and on again
  // leaves them all on.
  FEnable = value;
  for (int i = 0; i < ChildNodesCount(); ++i)
    ChildFilterNode(i)->SetEnable(value);
}

bool TFilterNestedListDataNode::IsAncestorNodeEnable() const
{
  // The walk starts at the parent, so the node's own switch does not count, and a node without a
  // parent gives true.
  for (const TNestedListDataNode* node = ParentNode(); node; node = node->ParentNode())
    if (const auto* filterNode = dynamic_cast<const TFilterNestedListDataNode*>(node);
        filterNode && !filterNode->FEnable)
      return false;
  return true;
}

TFilterNestedListDataNode* TFilterNestedListDataNode::ChildFilterNode(int index) const
{
  // The cast is unchecked: children of a filter node have to be filter nodes themselves.
  return static_cast<TFilterNestedListDataNode*>(GetChildNodeAtIndex(index));
}

// ---- Items ----

QString QuoteFilterListItem(const QString& item)
{
  // An item without a comma needs no quotes. The text a,b comes back in single quotes; a text with
  // a comma and an apostrophe comes back in double quotes.
  if (!item.contains(u','))
    return item;
  const QChar quote = item.contains(u'\'') ? u'"' : u'\'';
  return quote + item + quote;
}

TFilterItem::TFilterItem(int32_t filterCriteria, const QString& value1) : Value1(value1), FilterCriteria(filterCriteria)
{}

bool TFilterItem::IsNumberCondition() const
{
  // Relies on the number types lying side by side in the enum, from Int to Float.
  if (FieldType >= DatasetFieldTypeInt && FieldType <= DatasetFieldTypeFloat)
    return true;
  return FieldType == DatasetFieldTypeDefault && FilterValueType == fvtNumber;
}

void TFilterItem::ConvertOperands(QString (*convert)(const QString&))
{
  // A custom expression keeps its text as typed, since converting it as a number could change its
  // meaning.
  if (!IsNumberCondition() || FilterCriteria == FilterCriteria::CustomExpression)
    return;
  if (FilterCriteria == FilterCriteria::InList || FilterCriteria == FilterCriteria::NotInList) {
    // The list is split before converting and quoted after it. With a decimal comma, 1.5 becomes
    // 1,5, which without quotes would read back as two items.
    QStringList items;
    for (const QString& item : SplitQuotedValueList(Value1, u","_s))
      items << QuoteFilterListItem(convert(item));
    Value1 = items.join(u", "_s);
    return;
  }
  Value1 = convert(Value1);
  Value2 = convert(Value2);
}

void TFilterItem::LoadFromHandle(TDeverirHandle filterHandle)
{
  TCMReading<TCMFilter> filter(filterHandle);
  Value1 = filter.readString(TCMFilter::pnValue1, -1);
  Value2 = filter.readString(TCMFilter::pnValue2, -1);
  FilterCriteria = filter.readInt(TCMFilter::pnCriteria, -1);
  FieldName = filter.readString(TCMFilter::pnFieldName, -1);
  FieldType = TCMDatasetFieldType(filter.readInt(TCMFilter::pnFieldType, -1));
  FilterOperator = TCMFilterOperator(filter.readInt(TCMFilter::pnOperator, -1));
  Enable = filter.readBool(TCMFilter::pnEnable, -1);
  Negate = filter.readBool(TCMFilter::pnNegate, -1);
  FilterValueType = TCMFilterValueType(filter.readInt(TCMFilter::pnValueType, -1));
  TagGroup = filter.readString(TCMFilter::pnTagGroup, -1);
  DynamicDateTime = TCMFilterDynamicDateTime(filter.readInt(TCMFilter::pnDynamicDateTime, -1));
  DynamicDateTimeUnit = TCMFilterDynamicDateTimeUnit(filter.readInt(TCMFilter::pnDynamicDateTimeUnit, -1));
  // Comes after the criteria, field type and value type are read, because these decide whether and
  // how the operands are converted.
  ConvertOperands(&LocalizeNumberText);
  ChildItems.clear();
  const uint32_t count = filter.ChildFiltersCount();
  for (uint32_t i = 0; i < count; ++i) {
    auto child = std::make_unique<TFilterItem>();
    child->LoadFromHandle(filter.GetChildFilter(int32_t(i)));
    ChildItems.push_back(std::move(child));
  }
}

void TFilterItem::SaveToHandle(TDeverirHandle filterHandle)
{
  TCMWriting<TCMFilter> filter(filterHandle);
  // Has to precede the writes of both values. It changes the item itself, which is why this method
  // is not const and is best called on an item that is not shown afterwards.
  ConvertOperands(&DelocalizeNumberText);
  filter.writeString(TCMFilter::pnValue1, Value1, -1);
  filter.writeString(TCMFilter::pnValue2, Value2, -1);
  filter.writeInt(TCMFilter::pnCriteria, FilterCriteria, -1);
  filter.writeString(TCMFilter::pnFieldName, FieldName, -1);
  filter.writeInt(TCMFilter::pnFieldType, FieldType, -1);
  filter.writeInt(TCMFilter::pnOperator, FilterOperator, -1);
  filter.writeBool(TCMFilter::pnEnable, Enable, -1);
  filter.writeBool(TCMFilter::pnNegate, Negate, -1);
  filter.writeInt(TCMFilter::pnValueType, FilterValueType, -1);
  filter.writeString(TCMFilter::pnTagGroup, TagGroup, -1);
  filter.writeInt(TCMFilter::pnDynamicDateTime, DynamicDateTime, -1);
  filter.writeInt(TCMFilter::pnDynamicDateTimeUnit, DynamicDateTimeUnit, -1);
  for (const std::unique_ptr<TFilterItem>& child : ChildItems)
    child->SaveToHandle(filter.addNewChildFilter());
}

void TFilterItem::LoadFromDataNode(const TFilterNestedListDataNode& dataNode)
{
  Value1 = dataNode.Value1;
  Value2 = dataNode.Value2;
  FilterCriteria = dataNode.FilterCriteria;
  FieldName = dataNode.FieldName;
  FieldType = dataNode.FieldType;
  FilterOperator = dataNode.FilterOperator;
  Enable = dataNode.Enable();
  Negate = dataNode.Negate;
  FilterValueType = dataNode.FilterValueType;
  TagGroup = dataNode.TagGroup;
  DynamicDateTime = dataNode.DynamicDateTime;
  DynamicDateTimeUnit = dataNode.DynamicDateTimeUnit;
  // Old children are dropped first, so an item can be loaded again without doubling them.
  ChildItems.clear();
  for (int i = 0; i < dataNode.ChildNodesCount(); ++i) {
    auto child = std::make_unique<TFilterItem>();
    child->LoadFromDataNode(*dataNode.ChildFilterNode(i));
    ChildItems.push_back(std::move(child));
  }
}

void TFilterItem::LoadToDataNode(TFilterNestedListDataNode& dataNode) const
{
  dataNode.Value1 = Value1;
  dataNode.Value2 = Value2;
  dataNode.FilterCriteria = FilterCriteria;
  dataNode.FieldName = FieldName;
  dataNode.FieldType = FieldType;
  dataNode.FilterOperator = FilterOperator;
  // Before the children come: each child then keeps its own switch.
  dataNode.SetEnable(Enable);
  dataNode.Negate = Negate;
  dataNode.FilterValueType = FilterValueType;
  dataNode.TagGroup = TagGroup;
  dataNode.DynamicDateTime = DynamicDateTime;
  dataNode.DynamicDateTimeUnit = DynamicDateTimeUnit;
  // This text is derived, not stored: the item does not carry it, so it is worked out anew from
  // the kind, the count in Value1 and the unit.
  dataNode.DynamicDateTimeDisplay =
    CCDeverir ? CCDeverir->obtainFilterDynamicDateTimeDisplay(DynamicDateTime, Value1, DynamicDateTimeUnit) : QString();
  // Children are appended, hence the demand for a new node. The criteria, operator and value type
  // texts stay unset here; the list fills them in with UpdateNodeStrings.
  for (const std::unique_ptr<TFilterItem>& child : ChildItems) {
    auto node = std::make_unique<TFilterNestedListDataNode>();
    child->LoadToDataNode(*node);
    dataNode.AddChildNode(std::move(node));
  }
}
