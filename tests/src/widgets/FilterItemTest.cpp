// Filter conditions between the core library's filter objects, the builder's nodes and the
// items in between: what is stored, what is shown, and groups with their children.
#include "widgets/FilterItem.h"

#include "core/NumberTexts.h"
#include "model/CMFilters.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FilterItemTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FList = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
    ASSERT_NE(FList, 0u);
    // Numbers shown with "." and grouped thousands.
    SetNumberTextOptionsReader([] { return TNumberTextOptions{false, true}; });
  }
  void TearDown() override
  {
    SetNumberTextOptionsReader(nullptr);
    CCDeverir->freeFilterSortInstance(FList);
  }

  // Saves the item as the list's only filter and reads it back.
  std::unique_ptr<TFilterItem> RoundTrip(TFilterItem& item)
  {
    TCMFilters filters;
    filters.setCCHandle(FList);
    {
      const TCMReadWriteAccess access(filters);
      filters.removeAllFilters();
      item.SaveToHandle(filters.addNewFilter());
    }
    const TCMReadAccess access(filters);
    EXPECT_EQ(filters.FiltersCount(), 1u);
    auto loaded = std::make_unique<TFilterItem>();
    loaded->LoadFromHandle(filters.GetFilter(0));
    return loaded;
  }
  QString Stored(int32_t property)
  {
    TCMFilters filters;
    filters.setCCHandle(FList);
    const TCMReadAccess listAccess(filters);
    TCMFilter filter;
    filter.setCCHandle(filters.GetFilter(0));
    const TCMReadAccess access(filter);
    return filter.readString(property, -1);
  }

  TFacadeContext FContext;
  TDeverirHandle FList = 0;
};

TEST_F(FilterItemTest, NumberOperandsAreStoredPlainAndShownInTheUsersFormat)
{
  struct Case {
    TCMDatasetFieldType FieldType;
    TCMFilterValueType ValueType;
    int32_t Criteria;
    QString Shown1, Shown2; // as the user typed them
    QString Stored1, Stored2;
    QString ReadBack1; // as shown after reading back
  };
  const Case cases[] = {
    // A list of numbers: each item plain when stored, grouped and quoted when shown.
    {DatasetFieldTypeInt, fvtNumber, 24, u"'1,000', '2,000'"_s, {}, u"1000, 2000"_s, {}, u"'1,000', '2,000'"_s},
    {DatasetFieldTypeDouble, fvtNumber, 25, u"1234.5,7"_s, {}, u"1234.5, 7"_s, {}, u"'1,234.5', 7"_s},
    {DatasetFieldTypeInt64, fvtNumber, 19, u"1,000"_s, u"2,500"_s, u"1000"_s, u"2500"_s, u"1,000"_s},
    // Not numbers: a text field, a custom expression, an untyped field of text values.
    {DatasetFieldTypeString, fvtString, 24, u"1000,2000"_s, {}, u"1000,2000"_s, {}, u"1000,2000"_s},
    {DatasetFieldTypeInt, fvtNumber, 102, u"a > 1,000"_s, {}, u"a > 1,000"_s, {}, u"a > 1,000"_s},
    {DatasetFieldTypeDefault, fvtString, 5, u"1,000"_s, {}, u"1,000"_s, {}, u"1,000"_s},
    {DatasetFieldTypeDefault, fvtNumber, 5, u"1,000"_s, {}, u"1000"_s, {}, u"1,000"_s},
    {DatasetFieldTypeBool, fvtNumber, 5, u"1,000"_s, {}, u"1,000"_s, {}, u"1,000"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown1.toStdString());
    TFilterItem item(c.Criteria, c.Shown1);
    item.Value2 = c.Shown2;
    item.FieldType = c.FieldType;
    item.FilterValueType = c.ValueType;
    const std::unique_ptr<TFilterItem> loaded = RoundTrip(item);
    EXPECT_EQ(Stored(TCMFilter::pnValue1), c.Stored1);
    EXPECT_EQ(Stored(TCMFilter::pnValue2), c.Stored2);
    EXPECT_EQ(loaded->Value1, c.ReadBack1);
    EXPECT_EQ(loaded->FilterCriteria, c.Criteria);
    EXPECT_EQ(loaded->FieldType, c.FieldType);
  }
}

TEST_F(FilterItemTest, AGroupKeepsItsChildrenThroughObjectsAndNodes)
{
  TFilterItem group(FilterCriteria::Group, QString());
  group.Negate = true;
  group.FilterOperator = foOrNot;
  group.TagGroup = u"tag"_s;
  for (const auto& [field, enable] : {std::pair{u"city"_s, false}, std::pair{u"region"_s, true}}) {
    auto child = std::make_unique<TFilterItem>(FilterCriteria::InList, u"\"Paris, TX\", O'Hare"_s);
    child->FieldName = field;
    child->Enable = enable;
    group.ChildItems.push_back(std::move(child));
  }
  const std::unique_ptr<TFilterItem> loaded = RoundTrip(group);
  ASSERT_EQ(loaded->ChildItems.size(), 2u);
  EXPECT_TRUE(loaded->Negate);
  EXPECT_EQ(loaded->FilterOperator, foOrNot);
  EXPECT_EQ(loaded->TagGroup, u"tag"_s);
  EXPECT_EQ(loaded->ChildItems[0]->FieldName, u"city"_s);
  EXPECT_FALSE(loaded->ChildItems[0]->Enable);
  EXPECT_EQ(loaded->ChildItems[1]->FieldName, u"region"_s);
  EXPECT_TRUE(loaded->ChildItems[1]->Enable);
  // Text values are never touched.
  EXPECT_EQ(loaded->ChildItems[1]->Value1, u"\"Paris, TX\", O'Hare"_s);

  // Into the builder's nodes and back: each child keeps its own switch.
  TFilterNestedListDataNode root;
  auto node = std::make_unique<TFilterNestedListDataNode>();
  loaded->LoadToDataNode(*node);
  TFilterNestedListDataNode* groupNode = static_cast<TFilterNestedListDataNode*>(root.AddChildNode(std::move(node)));
  ASSERT_EQ(groupNode->ChildNodesCount(), 2);
  EXPECT_FALSE(groupNode->ChildFilterNode(0)->Enable());
  EXPECT_TRUE(groupNode->ChildFilterNode(1)->Enable());
  TFilterItem back;
  back.LoadFromDataNode(*groupNode);
  ASSERT_EQ(back.ChildItems.size(), 2u);
  EXPECT_FALSE(back.ChildItems[0]->Enable);
  EXPECT_EQ(back.ChildItems[1]->Value1, loaded->ChildItems[1]->Value1);

  // Switching a group switches everything under it; its members then see a switched-off ancestor.
  groupNode->SetEnable(false);
  EXPECT_FALSE(groupNode->ChildFilterNode(1)->Enable());
  EXPECT_FALSE(groupNode->ChildFilterNode(1)->IsAncestorNodeEnable());
  EXPECT_TRUE(groupNode->IsAncestorNodeEnable());
  groupNode->SetEnable(true);
  EXPECT_TRUE(groupNode->ChildFilterNode(0)->IsAncestorNodeEnable());
}

} // namespace
