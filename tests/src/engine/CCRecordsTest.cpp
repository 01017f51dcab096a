// The exchange records of the core library: the defaults each initialising operation gives, that
// it leaves the fields it does not name alone, and that no initialised text is nil.
#include "ccrecords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// A record filled with a byte pattern first, so that an Init that skips a field shows it.
template <class TRecord>
TRecord Scribbled()
{
  // The bytes are overwritten after construction, so the pattern also covers whatever the members'
  // own initialisers set. What a test then reads is either the pattern or something the
  // initialising operation wrote.
  TRecord record;
  std::memset(static_cast<void*>(&record), 0x5A, sizeof(record));
  return record;
}

// Eight bytes of 0x5A read as one handle: the value a handle field still has when an Init has left
// it alone.
constexpr TDeverirHandle Scribble = 0x5A5A5A5A5A5A5A5Aull;

} // namespace

TEST(CCRecords, ListParameterRecordsGetTheirDefaultsAndEmptyTexts)
{
  auto catalog = Scribbled<STMiscCatalogParams>();
  catalog.Init();
  EXPECT_EQ(catalog.shouldInsertDefaultItem, 0);
  EXPECT_EQ(catalog.showSystemItem, 1);

  auto schema = Scribbled<STMiscSchemaParams>();
  schema.Init();
  EXPECT_STREQ(schema.catalogName, "");
  // The four flags are compared as one array, so a failure prints them all together and the order
  // of the expected values follows the order of the fields above them.
  EXPECT_EQ((std::array<uint8_t, 4>{schema.shouldInsertDefaultItem, schema.showSystemItem,
                                    schema.requireAdditionalSchemasForModel, schema.showEmptyDatabases}),
            (std::array<uint8_t, 4>{0, 1, 0, 1}));

  auto table = Scribbled<STMiscTableParams>();
  InitMiscTableParams(table);
  EXPECT_STREQ(table.catalogName, "");
  EXPECT_STREQ(table.schemaName, "");
  // The fields are widened to int32_t so that flags and the signed -1 of value20 fit one array.
  EXPECT_EQ((std::array<int32_t, 5>{table.flag16, table.value20, table.showSystemItem, table.flag25, table.flag26}),
            (std::array<int32_t, 5>{0, -1, 1, 0, 0}));

  auto field = Scribbled<STMiscTableFieldParams>();
  InitMiscTableFieldParams(field);
  EXPECT_STREQ(field.tableName, "");
  EXPECT_EQ(field.flag24, 0);
  EXPECT_EQ(field.flag25, 0);

  // Both operations take the same record type and must give the same defaults. The record is
  // scribbled anew on each pass, otherwise the second operation could pass on what the first one
  // wrote.
  for (const auto init : {&InitMiscViewParams, &InitMiscMaterializedViewParams}) {
    auto view = Scribbled<STMiscViewParams>();
    init(view);
    EXPECT_STREQ(view.catalogName, "");
    EXPECT_STREQ(view.schemaName, "");
    EXPECT_EQ(view.flag16, 0);
    EXPECT_EQ(view.flag17, 1);
  }
  for (const auto init : {&InitMiscViewFieldParams, &InitMiscMaterializedViewFieldParams}) {
    auto viewField = Scribbled<STMiscViewFieldParams>();
    init(viewField);
    EXPECT_STREQ(viewField.viewName, "");
    EXPECT_EQ(viewField.flag24, 0);
  }

  auto column = Scribbled<STMiscTableViewColumnEnumValuesParams>();
  InitMiscColumnEnumValuesParams(column);
  EXPECT_EQ(column.dataset, 0u);
  EXPECT_EQ(column.columnIndex, -1);

  auto criteria = Scribbled<STMiscFilterCriteriaParams>();
  InitMiscFilterCriteriaParams(criteria);
  EXPECT_EQ(criteria.flag0, 1);
  EXPECT_EQ(criteria.flag1, 0);

  auto serverTypes = Scribbled<STMiscServerTypeListParams>();
  InitMiscServerTypeListParams(serverTypes);
  EXPECT_EQ((std::array<int32_t, 5>{serverTypes.flag0, serverTypes.flag1, serverTypes.value4, serverTypes.value8,
                                    serverTypes.flag12}),
            (std::array<int32_t, 5>{0, 0, -1, -1, 0}));

  auto suggestion = Scribbled<STMiscAIQuerySuggestionParams>();
  InitMiscAIQuerySuggestionParams(suggestion);
  EXPECT_EQ(suggestion.IsNewForm, 0);
}

TEST(CCRecords, TheSearchRecordStartsBeforeTheFirstCellAndKeepsTheCallersHiddenColumns)
{
  auto info = Scribbled<STSearchDatasetInfo>();
  info.Init();
  EXPECT_STREQ(info.searchStr, "");
  EXPECT_STREQ(info.replaceStr, "");
  EXPECT_STREQ(info.currentColumnName, "");
  EXPECT_EQ(info.isSearchNext, 1);
  EXPECT_EQ(info.searchOption, sdoData);
  EXPECT_EQ(info.isCaseSensitive, 1);
  EXPECT_EQ(info.needMatchedCount, 0);
  // Row -1 lies before row 0, and a selection start of -1 with length 0 selects nothing, so a
  // search begun from this record has no cell behind it yet.
  EXPECT_EQ(info.currentRowIndex, -1);
  EXPECT_EQ(info.selectStartInByte, -1);
  EXPECT_EQ(info.selectLengthInByte, 0);
  EXPECT_EQ(info.matchedCount, 0);
  EXPECT_EQ(info.replacedCount, 0);
  // The pattern must survive here: a caller may set this handle before Init, and an Init that
  // cleared it would lose the list.
  EXPECT_EQ(info.hiddenColumnNameList, Scribble);
  // The grid's own options are the caller's too; a new record asks for none of them.
  EXPECT_EQ(info.columnOrderList, Scribble);
  EXPECT_EQ(info.replacedCellList, Scribble);
  // This record is constructed and neither scribbled nor initialised, so it shows the members' own
  // initialisers: the two list handles are 0 here, while Init above left them as they were.
  STSearchDatasetInfo fresh;
  EXPECT_EQ(fresh.isWholeValue, 0);
  EXPECT_EQ(fresh.excludedText, nullptr);
  EXPECT_EQ(fresh.columnOrderList, 0u);
  EXPECT_EQ(fresh.replacedCellList, 0u);
}

TEST(CCRecords, RelationNodesAndAccountRecordsGetTheirDefaults)
{
  auto node = Scribbled<STChartsObjectRelationNode>();
  node.Init();
  // Init clears the two lists but not the object, so whoever reuses a node has to set cmObject
  // itself.
  EXPECT_EQ(node.cmObject, Scribble);
  EXPECT_EQ(node.usingList, 0u);
  EXPECT_EQ(node.usedByList, 0u);

  auto twoFA = Scribbled<STQws2FAInfo>();
  twoFA.Init();
  EXPECT_EQ(twoFA.signInInfo, 0u);
  EXPECT_EQ(twoFA.twoFAMethod, -1);
  EXPECT_STREQ(twoFA.maskedInfo, "");
  EXPECT_EQ(twoFA.resendIntervalSeconds, -1);

  // Not scribbled like the others: this record has members that own memory, and a byte pattern
  // over them would break their assignment and destruction.
  STQwsConnectivityTestingURLs urls;
  urls.name = "old";
  urls.Init();
  ASSERT_TRUE(urls.urls);
  // The entry tells the two lists apart. Without it the last check would also pass if the second
  // Init kept the first list.
  urls.urls->push_back("https://a.example/");
  urls.Init(); // a new, empty list; the record's earlier one is released
  EXPECT_TRUE(urls.name.empty());
  ASSERT_TRUE(urls.urls);
  EXPECT_TRUE(urls.urls->empty());
}
