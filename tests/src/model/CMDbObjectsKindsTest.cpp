// What the kinds' wrappers of database objects show of the values their objects hold: row counts
// and their estimates, sizes, defaults, inherited tables, trigger events, databases that take no
// connections, exclusion constraints and rules, a collection's placeholder ranges, and the sort
// order that holds only within one kind.
#include "KindWrappersTest.h"
#include "model/CMDbObjects_DAMENG.h"
#include "model/CMDbObjects_MSSQL.h"
#include "model/CMDbObjects_MYSQL.h"
#include "model/CMDbObjects_ORA.h"
#include "model/CMDbObjects_PGSQL.h"
#include "model/CMDbObjects_SNOWFLAKE.h"
#include "model/CMDbObjects_SQLITE.h"
#include "model/CMRange.h"
#include "model/CMTable_MONGODB.h"
#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include "core/SizeDateTexts.h"
#include "engine/LibCC.h"

#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"
#include "WrapperInfoLines.h"

#include <array>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ChartsTest;

// Checks the wrappers by handing Made an object type and a lambda that writes raw properties, then
// comparing the typed wrapper it returns: its information lines, column texts, sort results,
// picture numbers and cached fields. Other tests call the wrappers' own setters and list calls
// inside a read-write access scope and read the result back. Property numbers differ from kind to
// kind, so they are mostly named through the kind's own namespace or table, and a value written
// under another kind's number would not be found. Columns belong to a kind too: asked for a
// foreign one, a wrapper gives an empty text, and a comparison gives 0.
class CMDbObjectsKindsTest : public TKindWrappersTest {};

TEST_F(CMDbObjectsKindsTest, RowCountsAreMarkedAsEstimatesByTheKindsEngines)
{
  struct TCase {
    const char* Kind;
    const char* Engine;
    bool Estimated;
  };
  // The same engine can count exactly in one kind and by estimate in the other: ColumnStore is
  // exact for MySQL and estimated for MariaDB. An engine with no name is treated as exact.
  const TCase cases[] = {
    {"MySQL", "InnoDB", true},       {"MySQL", "ndbcluster", true},    {"MySQL", "MyISAM", false},
    {"MySQL", "ColumnStore", false}, {"MariaDB", "columnstore", true}, {"MariaDB", "Spider", true},
    {"MariaDB", "CONNECT", true},    {"MariaDB", "Aria", false},       {"MariaDB", "", false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::string(test.Kind) + " " + test.Engine);
    const bool mariaDb = QByteArray(test.Kind) == "MariaDB";
    // The engine's name has one number for both kinds, but the row count and the data length are
    // numbered per kind, so these two must come from the matching set.
    const Engine::TMySqlNumbers& numbers = mariaDb ? Engine::MariaDbNumbers : Engine::MySqlNumbers;
    const auto write = [&](TCMObject& table) {
      table.writeString(Engine::MySqlProp::TableEngine, QString::fromLatin1(test.Engine), -1);
      table.writeUInt64(numbers.TableRows, 12345, -1);
      table.writeUInt64(numbers.TableDataLength, 16384, -1);
    };
    // The two arms make unrelated pointer types; casting the first to the family's base gives the
    // conditional one type to settle on.
    TCMMySqlFamilyTable* table =
      mariaDb ? static_cast<TCMMySqlFamilyTable*>(Made<TCMTable_MARIADB>(Engine::DbType::MariaDbTypes.Table, write))
              : Made<TCMTable_MYSQL>(Engine::DbType::MySqlTypes.Table, write);
    ASSERT_NE(table, nullptr);
    // The pane groups the digits and marks the estimate, while the list column below gives the
    // bare 12345 in either case.
    EXPECT_EQ(InfoLineValue(*table, u"Rows"_s), test.Estimated ? u"12,345 (Est.)"_s : u"12,345"_s);
    EXPECT_EQ(InfoLineValue(*table, u"Data Length"_s), FormatByteSizeWithBytes(16384));
    EXPECT_EQ(table->getDetailViewValue(mariaDb ? loTableRowsMARIADB : loTableRowsMYSQL), u"12345"_s);
    // The other kind's row-count column must stay empty, even though this table does hold a row
    // count.
    EXPECT_EQ(table->getDetailViewValue(mariaDb ? loTableRowsMYSQL : loTableRowsMARIADB), QString());
  }
}

TEST_F(CMDbObjectsKindsTest, TablesOfTwoKindsNeverSortAgainstEachOther)
{
  // The returned lambda runs after this one has returned, so it must hold copies of the count and
  // the property number.
  const auto rows = [](uint64_t count, int32_t number) {
    return [count, number](TCMObject& table) { table.writeUInt64(number, count, -1); };
  };
  TCMTable_MYSQL* small =
    Made<TCMTable_MYSQL>(Engine::DbType::MySqlTypes.Table, rows(2, Engine::MySqlNumbers.TableRows));
  TCMTable_MYSQL* large =
    Made<TCMTable_MYSQL>(Engine::DbType::MySqlTypes.Table, rows(10, Engine::MySqlNumbers.TableRows));
  TCMTable_MARIADB* other =
    Made<TCMTable_MARIADB>(Engine::DbType::MariaDbTypes.Table, rows(5, Engine::MariaDbNumbers.TableRows));
  ASSERT_TRUE(small && large && other);
  // Numbers, not texts: 2 sorts before 10.
  EXPECT_LT(small->compareWith(large, loTableRowsMYSQL), 0);
  EXPECT_GT(large->compareWith(small, loTableRowsMYSQL), 0);
  // Neither table was given a comment or a name, so both of these columns tie.
  EXPECT_EQ(small->compareWith(large, loTableCommentMYSQL), 0);
  EXPECT_EQ(small->compareWith(large, loName), 0);
  // The counts 2 and 5 would give an order if they were compared. The answer is 0 from either
  // side, each asked with its own kind's column, because the operands are of different kinds.
  EXPECT_EQ(small->compareWith(other, loTableRowsMYSQL), 0);
  EXPECT_EQ(other->compareWith(small, loTableRowsMARIADB), 0);
}

TEST_F(CMDbObjectsKindsTest, FieldsShowNotNullAndTheirDefaults)
{
  namespace My = Engine::MySqlProp;
  struct TCase {
    bool Nullable;
    TCMFieldDefaultEnum Type;
    const char* Value;
    const char* NotNull;
    const char* Default;
  };
  // The default's type picks the text, and the written value shows only for FieldDefaultOthers.
  // "Not Null" is the reverse of the nullable flag, so true reads "No".
  const TCase cases[] = {
    {true, FieldDefaultNull, "", "No", "(NULL)"},
    {false, FieldDefaultEmpty, "", "Yes", "(Empty String)"},
    {true, FieldDefaultOthers, "CURRENT_TIMESTAMP", "No", "CURRENT_TIMESTAMP"},
    {false, FieldDefaultNone, "", "Yes", "--"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Default);
    TCMTableField_MYSQL* field = Made<TCMTableField_MYSQL>(Engine::DbType::MySqlTypes.TableField, [&](TCMObject& f) {
      f.writeBool(My::FieldIsNullable, test.Nullable, -1);
      f.writeInt(My::FieldDefaultType, test.Type, -1);
      f.writeString(My::FieldDefault, QString::fromLatin1(test.Value), -1);
    });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(InfoLineValue(*field, u"Not Null"_s), QString::fromLatin1(test.NotNull));
    EXPECT_EQ(InfoLineValue(*field, u"Default"_s), QString::fromLatin1(test.Default));
  }
}

TEST_F(CMDbObjectsKindsTest, PostgreSqlTablesTriggersAndDatabases)
{
  namespace Pg = Engine::PgProp;
  TCMTable_PGSQL* child = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableNormal_PGSQL, [](TCMObject& table) {
    // An index of -1 appends, so the parents are listed in the order written. The quotes inside
    // the first name are shown as they are, without escaping.
    table.insertString(Pg::TableInheritFrom, u"base \"one\""_s, -1);
    table.insertString(Pg::TableInheritFrom, u"Base Two"_s, -1);
    // This is 2^32, one more than an unsigned 32-bit number can hold; cut to 32 bits it would read
    // 0.
    table.writeInt64(Pg::TableOID, 4294967296, -1);
  });
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(InfoLineValue(*child, u"Inherits From"_s), u"base \"one\", Base Two"_s);
  EXPECT_EQ(InfoLineValue(*child, u"OID"_s), u"4294967296"_s);
  // The fetch also caches how many parents there are, which must agree with the two names joined
  // in the line above.
  EXPECT_EQ(child->FInheritFromTablesCount_Cache, 2u);
  EXPECT_EQ(child->GetObjectTypeString(), u"Table"_s);
  EXPECT_EQ(child->getDetailViewValue(loTableTypePGSQL), u"Normal"_s);

  // Nothing is written here, so the object type alone gives "Foreign Table", and an empty parent
  // list shows as "--" rather than as a blank line.
  TCMTable_PGSQL* foreign = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableForeign_PGSQL, [](TCMObject&) {});
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(foreign->GetObjectTypeString(), u"Foreign Table"_s);
  EXPECT_EQ(InfoLineValue(*foreign, u"Inherits From"_s), u"--"_s);

  struct TEventCase {
    std::vector<int32_t> Events;
    const char* Text;
  };
  // The events are joined in a fixed order of INSERT, DELETE, UPDATE, TRUNCATE. The last row sets
  // them in another order, TRUNCATE first, to show that the order of writing has no effect. A
  // trigger with no event gives an empty text.
  const TEventCase events[] = {
    {{}, ""},
    {{Pg::TriggerIsEventInsert, Pg::TriggerIsEventUpdate}, "INSERT or UPDATE"},
    {{Pg::TriggerIsEventTruncate, Pg::TriggerIsEventUpdate, Pg::TriggerIsEventDelete, Pg::TriggerIsEventInsert},
     "INSERT or DELETE or UPDATE or TRUNCATE"},
  };
  for (const TEventCase& test : events) {
    // Each event is a separate flag property, so the case carries the property numbers and the
    // loop sets just those; the others stay unwritten.
    TCMTrigger_PGSQL* trigger = Made<TCMTrigger_PGSQL>(ObjectTypeNumber::Trigger_PGSQL, [&](TCMObject& t) {
      for (const int32_t event : test.Events)
        t.writeBool(event, true, -1);
      t.writeInt(Pg::TriggerTableType, TableTypeForeignTable_PGSQL, -1);
    });
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->FTriggerEvents_Cache, QString::fromLatin1(test.Text));
    EXPECT_EQ(InfoLineValue(*trigger, u"Table Type"_s), u"FOREIGN TABLE"_s);
  }

  TCMCatalog_PGSQL* closed = Made<TCMCatalog_PGSQL>(ObjectTypeNumber::Catalog_PGSQL, [](TCMObject& catalog) {
    catalog.writeString(0, u"template0"_s, -1);
    // Refusing connections changes the display name, which gets " (Disallowed)" after the stored
    // name. The limit of -1 written next is shown as "N/A", not as a number.
    catalog.writeBool(Pg::CatalogAllowConn, false, -1);
    catalog.writeInt(Pg::CatalogConnectionLimit, -1, -1);
  });
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->FDisplayName_Cache, u"template0 (Disallowed)"_s);
  EXPECT_EQ(InfoLineValue(*closed, u"Connection Limit"_s), u"N/A"_s);
  EXPECT_EQ(closed->GetImageIndex(), 137);
  // The status is set on the wrapper with no new fetch; a closing database still has the plain
  // database picture.
  closed->SetStatus(ssClosing);
  EXPECT_EQ(closed->GetImage64Str(), u"DATABASE_64"_s);
}

// A PostgreSQL table's exclusion constraints and rules, made under the table as the tree fetch
// makes them: their wrappers come from the object-type table, list what the pane shows (a rule's
// OID in full, as an unsigned number) and name their table only while it has a wrapper.
TEST_F(CMDbObjectsKindsTest, ExclusionConstraintsAndRulesOfATableShowTheirLinesAndTheirTable)
{
  namespace Pg = Engine::PgProp;
  TCMTable_PGSQL* table = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableNormal_PGSQL,
                                               [](TCMObject& t) { t.writeString(0, u"room bookings"_s, -1); });
  ASSERT_NE(table, nullptr);
  TDeverirHandle excludeHandle = 0, ruleHandle = 0;
  {
    // The children are made through the table while it is open for writing. The block ends before
    // the children themselves are written and fetched, so the table's access is not held across
    // that work.
    const TCMReadWriteAccess access(*table);
    excludeHandle = table->insertNewObject(Pg::TableExcludes, TCMObjectType::Exclude_PGSQL, -1);
    ruleHandle = table->insertNewObject(Pg::TableRules, TCMObjectType::Rule_PGSQL, -1);
    EXPECT_EQ(table->getExcludesCount(), 1u);
    EXPECT_EQ(table->getExcludeAtIndex(0), excludeHandle);
    EXPECT_EQ(table->getRulesCount(), 1u);
    EXPECT_EQ(table->getRuleAtIndex(0), ruleHandle);
    // One past the last rule gives a handle of 0 instead of failing, so a caller can test the
    // result.
    EXPECT_EQ(table->getRuleAtIndex(1), 0u);
  }
  Write(excludeHandle, [](TCMObject& e) {
    e.writeString(0, u"no double booking"_s, -1);
    e.writeString(Pg::ExcludeComment, u"one room, one time"_s, -1);
  });
  Write(ruleHandle, [](TCMObject& r) {
    r.writeString(0, u"keep bookings"_s, -1);
    // This is 2^32 - 1, the largest unsigned 32-bit number. Read as a signed 32-bit number it
    // would show as -1, which is why it is written through the 64-bit call.
    r.writeInt64(Pg::RuleOID, 4294967295LL, -1);
    r.writeBool(Pg::RuleIsEnabled, true, -1);
    r.writeString(Pg::RuleComment, u"deletes nothing"_s, -1);
  });
  // ObtainCMBase returns the common base, and the cast shows which class was made: a wrapper of
  // another class would turn into null and stop the test at the assertion.
  auto* exclude = dynamic_cast<TCMExclude_PGSQL*>(ObtainCMBase(excludeHandle, true));
  auto* rule = dynamic_cast<TCMRule_PGSQL*>(ObtainCMBase(ruleHandle, true));
  ASSERT_TRUE(exclude && rule);
  // The list's type is spelled out because the two pointers have different types, and a loop over
  // bare braces could not deduce a common one.
  for (TCMBase* wrapper : std::initializer_list<TCMBase*>{exclude, rule}) {
    const TCMReadAccess access(*wrapper);
    wrapper->fetchProperties();
  }
  EXPECT_EQ(exclude->FName_Cache, u"no double booking"_s);
  EXPECT_EQ(InfoLineValue(*exclude, u"Comment"_s), u"one room, one time"_s);
  EXPECT_EQ(rule->FOID_Cache, 4294967295u);
  EXPECT_EQ(InfoLineValue(*rule, u"OID"_s), u"4294967295"_s);
  EXPECT_EQ(InfoLineValue(*rule, u"Enabled"_s), u"Yes"_s);
  EXPECT_EQ(InfoLineValue(*rule, u"Comment"_s), u"deletes nothing"_s);

  struct TCase {
    TCMBase* Wrapper;
    int32_t Image;
    const char* Image64;
    const char* Type;
  };
  const TCase cases[] = {{exclude, 170, "EXCLUDE_64", "Exclude"}, {rule, 417, "RULE_64", "Rule"}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Type);
    EXPECT_EQ(test.Wrapper->GetImageIndex(), test.Image);
    EXPECT_EQ(test.Wrapper->GetImage64Str(), QString::fromLatin1(test.Image64));
    EXPECT_EQ(test.Wrapper->GetObjectTypeString(), QString::fromLatin1(test.Type));
    TCMInfoLines lines;
    test.Wrapper->getResourceIconInfo(lines);
    // The table's line is expected last, and back() must not be called on an empty list, so
    // emptiness ends the test first.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back().Text, u"INFO_PANE_TABLE|Table=room bookings"_s);
  }

  // A rule of a table that no wrapper stands for names no table.
  const TDeverirHandle unwrapped = NewObject(ObjectTypeNumber::TableNormal_PGSQL);
  TDeverirHandle orphanHandle = 0;
  // The rule can only be made through its table's object, so the lambda stores the new handle in
  // the outer variable, which is captured by reference and read once Write has returned.
  Write(unwrapped,
        [&](TCMObject& t) { orphanHandle = t.insertNewObject(Pg::TableRules, TCMObjectType::Rule_PGSQL, -1); });
  TCMBase* orphan = ObtainCMBase(orphanHandle, true);
  ASSERT_NE(orphan, nullptr);
  TCMInfoLines orphanLines;
  orphan->getResourceIconInfo(orphanLines);
  // Other lines are allowed here, and so is an empty list; only a line that starts with the
  // table's key counts as a failure.
  for (const TCMInfoLine& line : orphanLines)
    EXPECT_FALSE(line.Text.startsWith(u"INFO_PANE_TABLE"_s)) << line.Text.toStdString();
}

TEST_F(CMDbObjectsKindsTest, AnExclusionConstraintAddsAndRemovesItsElements)
{
  TCMExclude_PGSQL* exclude = Made<TCMExclude_PGSQL>(ObjectTypeNumber::Exclude_PGSQL, [](TCMObject&) {});
  ASSERT_NE(exclude, nullptr);
  // This one access covers the adding, the counting and the removal below. The element is an
  // object of its own and gets a second access further down.
  const TCMReadWriteAccess access(*exclude);
  // Elements are appended, so the first handle must be found at index 0 and the second at index 1.
  const TDeverirHandle room = exclude->addElement();
  const TDeverirHandle during = exclude->addElement();
  ASSERT_EQ(exclude->ElementsCount(), 2u);
  EXPECT_EQ(exclude->GetElement(0), room);
  EXPECT_EQ(exclude->GetElement(1), during);
  auto* element = dynamic_cast<TCMExcludeElement_PGSQL*>(ObtainCMBase(during, true));
  ASSERT_NE(element, nullptr);
  {
    const TCMReadWriteAccess elementAccess(*element);
    // The setter is read back through its getter while the element's access is still open, with no
    // fetch between them.
    element->SetExcludeOperator(u"&&"_s);
    EXPECT_EQ(element->ExcludeOperator(), u"&&"_s);
    // An element has its constraint's picture and no type text of its own.
    EXPECT_EQ(element->GetImageIndex(), 170);
    EXPECT_TRUE(element->GetObjectTypeString().isEmpty());
  }
  exclude->removeAllElements();
  EXPECT_EQ(exclude->ElementsCount(), 0u);
}

// The placeholders of a collection's sample document, read as the document dialog reads them: one
// range wrapper pointed at each range in turn, one bracket each.
TEST_F(CMDbObjectsKindsTest, ACollectionsPlaceholderRangesAreReadThroughOneRangeWrapper)
{
  namespace Mongo = Engine::MongoDbProp;
  // The collection type must be registered before Made is asked for an object of it.
  Engine::RegisterMongoDbCollectionType();
  TCMTable_MONGODB* collection = Made<TCMTable_MONGODB>(ObjectTypeNumber::Table_MONGODB, [](TCMObject&) {});
  ASSERT_NE(collection, nullptr);
  // The ranges include one of length zero and one that starts at 2^32. Cut to 32 bits, that last
  // location would read 0 and look like the first range's.
  const std::pair<int64_t, int64_t> written[] = {{0, 4}, {12, 0}, {4294967296LL, 7}};
  {
    const TCMReadWriteAccess access(*collection);
    for (const auto& [location, length] : written) {
      TCMRange range;
      // The wrapper is pointed at the new range before the access is opened on it, so the access
      // is for the range about to be written.
      range.setCCHandle(collection->insertNewObject(Mongo::SampleDocumentPlaceholderRanges, TCMObjectType::Range, -1));
      const TCMReadWriteAccess rangeAccess(range);
      range.SetLocation(location);
      range.SetLength(length);
    }
  }
  TCMRange range;
  // A wrapper that has not yet been pointed at a range holds zeros.
  EXPECT_EQ(range.FLocation_Cache, 0);
  EXPECT_EQ(range.FLength_Cache, 0);
  std::vector<std::pair<int64_t, int64_t>> read;
  const TCMReadAccess access(*collection);
  ASSERT_EQ(collection->SampleDocumentPlaceholderRangesCount(), std::size(written));
  for (uint32_t i = 0; i < collection->SampleDocumentPlaceholderRangesCount(); ++i) {
    // Each turn must keep this order: point the wrapper, open the access, fetch. The fetched
    // numbers are copied into the vector at once, because the next turn overwrites the same cached
    // fields.
    range.setCCHandle(collection->GetSampleDocumentPlaceholderRange(i));
    const TCMReadAccess rangeAccess(range);
    range.fetchProperties();
    read.emplace_back(range.FLocation_Cache, range.FLength_Cache);
  }
  EXPECT_EQ(read, std::vector(std::begin(written), std::end(written)));
  // Index 3 is one past the last of the three ranges and gives a handle of 0.
  EXPECT_EQ(collection->GetSampleDocumentPlaceholderRange(int64_t(std::size(written))), 0u);
}

// A collection's statistics in the collection list: texts while known, empty while not (the
// capped flag too, which is not known without them); the list sorts by the numbers, only among
// collections.
TEST_F(CMDbObjectsKindsTest, ACollectionsStatisticsShowInItsColumnsAndSortAsNumbers)
{
  namespace Mongo = Engine::MongoDbProp;
  Engine::RegisterMongoDbCollectionType();
  // One byte figure goes into the four size properties and one count into both the document and
  // the index count, so a single pair of numbers fills the columns under test. The inner lambda
  // copies its values, since it runs after this call has returned.
  const auto statistics = [](int64_t count, int64_t bytes, bool capped) {
    return [=](TCMObject& c) {
      for (const int32_t number : {Mongo::Size, Mongo::AvgObjSize, Mongo::StorageSize, Mongo::TotalIndexSize})
        c.writeInt64(number, bytes, -1);
      c.writeInt64(Mongo::Count, count, -1);
      c.writeInt64(Mongo::NIndexes, count, -1);
      c.writeBool(Mongo::Capped, capped, -1);
    };
  };
  TCMTable_MONGODB* known = Made<TCMTable_MONGODB>(ObjectTypeNumber::Table_MONGODB, statistics(9, 20480, true));
  TCMTable_MONGODB* larger = Made<TCMTable_MONGODB>(ObjectTypeNumber::Table_MONGODB, statistics(10, 40960, false));
  // Statistics of -1 stand for unknown. The capped flag is written as true all the same, so its
  // empty column shows that the flag is held back, not merely unset.
  TCMTable_MONGODB* unknown = Made<TCMTable_MONGODB>(ObjectTypeNumber::Table_MONGODB, statistics(-1, -1, true));
  TCMTable_MYSQL* other = Made<TCMTable_MYSQL>(Engine::DbType::MySqlTypes.Table, [](TCMObject&) {});
  ASSERT_TRUE(known && larger && unknown && other);
  struct TCase {
    TLvMainColumn Column;
    QString Known;
  };
  // The sizes are expected through the same formatter the application offers, so these rows check
  // which property a column shows rather than how a size is written.
  const TCase cases[] = {
    {loTableCountMONGODB, u"9"_s},
    {loTableNIndexesMONGODB, u"9"_s},
    {loTableCappedMONGODB, YesNoText(true)},
    {loTableSizeMONGODB, FormatKiloBytes(20480)},
    {loTableAvgObjSizeMONGODB, FormatKiloBytes(20480)},
    {loTableStorageSizeMONGODB, FormatKiloBytes(20480)},
    {loTableTotalIndexSizeMONGODB, FormatKiloBytes(20480)},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(int(test.Column));
    EXPECT_EQ(known->getDetailViewValue(test.Column), test.Known);
    EXPECT_EQ(unknown->getDetailViewValue(test.Column), QString());
    // The MySQL table has no statistics written, but the tie comes from its kind: the result is 0
    // in each column, the capped one included.
    EXPECT_EQ(known->compareWith(other, test.Column), 0);
    // The capped column holds a flag rather than a number, so it is left out here and checked
    // after the loop.
    if (test.Column != loTableCappedMONGODB) {
      // 9 before 10 as numbers, not as texts.
      EXPECT_LT(known->compareWith(larger, test.Column), 0);
      EXPECT_GT(larger->compareWith(known, test.Column), 0);
    }
  }
  // One collection is capped and the other is not, so they must differ; which of them comes first
  // is left open.
  EXPECT_NE(known->compareWith(larger, loTableCappedMONGODB), 0);
  // A column of another kind gives an empty text even for a collection whose statistics are known.
  EXPECT_EQ(known->getDetailViewValue(loTableRowsPGSQL), QString());
  EXPECT_EQ(known->compareWith(larger, loName), 0);
}

// A collection's settings, each written and read back by its own number and type: all are written
// before any is read, so an accessor of the wrong number or type reads another value or none.
TEST_F(CMDbObjectsKindsTest, ACollectionsSettingsAreReadAndWrittenByTheirOwnNumbers)
{
  Engine::RegisterMongoDbCollectionType();
  // The system flag is written straight to the object and is not among the cases, so its check at
  // the end also shows that none of the setters overwrote it.
  TCMTable_MONGODB* collection = Made<TCMTable_MONGODB>(
    ObjectTypeNumber::Table_MONGODB, [](TCMObject& c) { c.writeBool(Engine::MongoDbProp::IsSystemItem, true, -1); });
  ASSERT_NE(collection, nullptr);
  using T = TCMTable_MONGODB;
  // Settings of different types share one table by turning into text: each row carries a setter
  // call, a getter call and the text expected back. The name only labels a failure.
  struct TCase {
    const char* Name;
    std::function<void(T&)> Write;
    std::function<QString(T&)> Read;
    QString Expected;
  };
  // Enumerations go through this conversion too, so their rows expect the number behind the name:
  // TableValidatorTypeQuery_MONGODB is 1 and CollationCaseLevelOn_MONGODB is 2.
  const auto number = [](auto value) { return QString::number(int64_t(value)); };
  const auto flag = [](bool value) { return value ? u"true"_s : u"false"_s; };
  // Three values lie just above 2^32 to prove that the settings keep 64 bits: cut to 32 bits,
  // 4294967297 would come back as 1, 4294967298 as 2 and 4294967299 as 3. The limits of a capped
  // collection are texts, not numbers, so their getters need no conversion. A new setting needs a
  // row here with a value its neighbours do not use, or a mixed-up number could go unnoticed.
  const TCase cases[] = {
    {"Count", [](T& c) { c.SetCount(4294967297LL); }, [&](T& c) { return number(c.Count()); }, u"4294967297"_s},
    {"Size", [](T& c) { c.SetSize(4294967298LL); }, [&](T& c) { return number(c.Size()); }, u"4294967298"_s},
    {"AvgObjSize", [](T& c) { c.SetAvgObjSize(3); }, [&](T& c) { return number(c.AvgObjSize()); }, u"3"_s},
    {"StorageSize", [](T& c) { c.SetStorageSize(4); }, [&](T& c) { return number(c.StorageSize()); }, u"4"_s},
    {"NIndexes", [](T& c) { c.SetNIndexes(5); }, [&](T& c) { return number(c.NIndexes()); }, u"5"_s},
    {"TotalIndexSize", [](T& c) { c.SetTotalIndexSize(6); }, [&](T& c) { return number(c.TotalIndexSize()); }, u"6"_s},
    {"Capped", [](T& c) { c.SetCapped(true); }, [&](T& c) { return flag(c.Capped()); }, u"true"_s},
    {"AutoIndexId", [](T& c) { c.SetAutoIndexId(false); }, [&](T& c) { return flag(c.AutoIndexId()); }, u"false"_s},
    {"CappedSize", [](T& c) { c.SetCappedSize(u"1048576"_s); }, [](T& c) { return c.CappedSize(); }, u"1048576"_s},
    {"CappedMax", [](T& c) { c.SetCappedMax(u"5000"_s); }, [](T& c) { return c.CappedMax(); }, u"5000"_s},
    {"UsePowerOf2Sizes", [](T& c) { c.SetUsePowerOf2Sizes(true); }, [&](T& c) { return flag(c.UsePowerOf2Sizes()); },
     u"true"_s},
    {"NoPadding", [](T& c) { c.SetNoPadding(false); }, [&](T& c) { return flag(c.NoPadding()); }, u"false"_s},
    {"StorageEngine", [](T& c) { c.SetStorageEngine(u"{ \"wiredTiger\": {} }"_s); },
     [](T& c) { return c.StorageEngine(); }, u"{ \"wiredTiger\": {} }"_s},
    {"ValidatorType", [](T& c) { c.SetValidatorType(TableValidatorTypeQuery_MONGODB); },
     [&](T& c) { return number(c.ValidatorType()); }, u"1"_s},
    {"Validator", [](T& c) { c.SetValidator(u"{ \"age\": { \"$gte\": 0 } }"_s); }, [](T& c) { return c.Validator(); },
     u"{ \"age\": { \"$gte\": 0 } }"_s},
    {"ValidationLevel", [](T& c) { c.SetValidationLevel(u"moderate"_s); }, [](T& c) { return c.ValidationLevel(); },
     u"moderate"_s},
    {"ValidationAction", [](T& c) { c.SetValidationAction(u"warn"_s); }, [](T& c) { return c.ValidationAction(); },
     u"warn"_s},
    {"IndexOptionDefaults", [](T& c) { c.SetIndexOptionDefaults(u"{}"_s); },
     [](T& c) { return c.IndexOptionDefaults(); }, u"{}"_s},
    {"Locale", [](T& c) { c.SetLocale(u"fr_CA"_s); }, [](T& c) { return c.Locale(); }, u"fr_CA"_s},
    {"CaseLevel", [](T& c) { c.SetCaseLevel(CollationCaseLevelOn_MONGODB); },
     [&](T& c) { return number(c.CaseLevel()); }, u"2"_s},
    {"CaseFirst", [](T& c) { c.SetCaseFirst(u"upper"_s); }, [](T& c) { return c.CaseFirst(); }, u"upper"_s},
    {"Strength", [](T& c) { c.SetStrength(4); }, [&](T& c) { return number(c.Strength()); }, u"4"_s},
    {"NumericOrdering", [](T& c) { c.SetNumericOrdering(CollationNumericOrderingOff_MONGODB); },
     [&](T& c) { return number(c.NumericOrdering()); }, u"1"_s},
    {"Alternate", [](T& c) { c.SetAlternate(u"shifted"_s); }, [](T& c) { return c.Alternate(); }, u"shifted"_s},
    {"MaxVariable", [](T& c) { c.SetMaxVariable(u"space"_s); }, [](T& c) { return c.MaxVariable(); }, u"space"_s},
    {"Backwards", [](T& c) { c.SetBackwards(CollationBackwardsOn_MONGODB); },
     [&](T& c) { return number(c.Backwards()); }, u"2"_s},
    {"Normalization", [](T& c) { c.SetNormalization(CollationNormalizationOff_MONGODB); },
     [&](T& c) { return number(c.Normalization()); }, u"1"_s},
    {"TimeField", [](T& c) { c.SetTimeField(u"takenAt"_s); }, [](T& c) { return c.TimeField(); }, u"takenAt"_s},
    {"MetaField", [](T& c) { c.SetMetaField(u"sensor"_s); }, [](T& c) { return c.MetaField(); }, u"sensor"_s},
    {"Granularity", [](T& c) { c.SetGranularity(TableTimeseriesGranularityCustom_MONGODB); },
     [&](T& c) { return number(c.Granularity()); }, u"4"_s},
    {"BucketMaxSpanSeconds", [](T& c) { c.SetBucketMaxSpanSeconds(4294967299LL); },
     [&](T& c) { return number(c.BucketMaxSpanSeconds()); }, u"4294967299"_s},
    {"BucketRoundingSeconds", [](T& c) { c.SetBucketRoundingSeconds(3600); },
     [&](T& c) { return number(c.BucketRoundingSeconds()); }, u"3600"_s},
    {"Clustered", [](T& c) { c.SetClustered(true); }, [&](T& c) { return flag(c.Clustered()); }, u"true"_s},
    {"ClusteredIndexName", [](T& c) { c.SetClusteredIndexName(u"by_id"_s); },
     [](T& c) { return c.ClusteredIndexName(); }, u"by_id"_s},
    {"EnableExpireAfterSeconds", [](T& c) { c.SetEnableExpireAfterSeconds(false); },
     [&](T& c) { return flag(c.EnableExpireAfterSeconds()); }, u"false"_s},
    {"ExpireAfterSeconds", [](T& c) { c.SetExpireAfterSeconds(86400); },
     [&](T& c) { return number(c.ExpireAfterSeconds()); }, u"86400"_s},
    {"PreAndPostImagesEnabled", [](T& c) { c.SetPreAndPostImagesEnabled(true); },
     [&](T& c) { return flag(c.PreAndPostImagesEnabled()); }, u"true"_s},
  };
  {
    // The write access ends with this block, before the read access below is opened on the same
    // collection.
    const TCMReadWriteAccess access(*collection);
    for (const TCase& test : cases)
      test.Write(*collection);
  }
  const TCMReadAccess access(*collection);
  for (const TCase& test : cases)
    EXPECT_EQ(test.Read(*collection), test.Expected) << test.Name;
  EXPECT_TRUE(collection->IsSystemItem());
  // None of the setters above may create a schema property as a side effect, so its handle is
  // still 0.
  EXPECT_EQ(collection->RootJSONSchemaProperty(), 0u) << "no schema property was made";
}

// What a collection's kind and state read as, a view's keys and status outside its kind's
// numbers, a view whose rows were never counted, and the modelling role texts beyond their lists.
TEST_F(CMDbObjectsKindsTest, KindTextsKeysAndRolesAtTheirEdges)
{
  Engine::RegisterMongoDbCollectionType();
  // The state can override the kind. A partly incompatible collection keeps its own name, while a
  // fully incompatible one, or one whose state is unknown, reads "Unknown" whatever its type.
  const struct {
    int32_t Type;
    TCMJsonForwardCompatibleState State;
    const char* Text;
  } kinds[] = {
    {ObjectTypeNumber::Table_MONGODB, JsonForwardCompatibleStateCompatible, "Collection"},
    {ObjectTypeNumber::TableTimeSeries_MONGODB, JsonForwardCompatibleStateCompatible, "Time Series Collection"},
    {ObjectTypeNumber::TableTimeSeries_MONGODB, JsonForwardCompatibleStatePartiallyIncompatible,
     "Time Series Collection"},
    {ObjectTypeNumber::TableTimeSeries_MONGODB, JsonForwardCompatibleStateFullyIncompatible, "Unknown"},
    {ObjectTypeNumber::Table_MONGODB, JsonForwardCompatibleStateUnknown, "Unknown"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.Text);
    TCMTable_MONGODB* collection = Made<TCMTable_MONGODB>(kind.Type, [](TCMObject&) {});
    ASSERT_NE(collection, nullptr);
    // The state is set after the wrapper has been made, and no fetch follows: the type text is
    // worked out from this field at the moment it is asked for.
    collection->FForwardCompatibleState = kind.State;
    EXPECT_EQ(collection->GetObjectTypeString(), QString::fromLatin1(kind.Text));
  }

  // Makes a view with nothing but property 12 written, the number that vkRowsLastUpdate is shown
  // to have further down.
  const auto view = [](const QString& lastUpdate) {
    return Made<TCMView_MYSQL>(Engine::DbType::MySqlTypes.View,
                               [&](TCMObject& v) { v.writeString(12, lastUpdate, -1); });
  };
  TCMView_MYSQL* uncounted = view(QString());
  TCMView_MYSQL* counted = view(u"2024-05-01 10:30:00"_s);
  ASSERT_TRUE(uncounted && counted);
  // An empty date text becomes 0, the mark of rows never counted. For a real date only a nonzero
  // value is asked for, not a particular one.
  EXPECT_EQ(uncounted->FRowsLastUpdate_Cache, 0);
  EXPECT_NE(counted->FRowsLastUpdate_Cache, 0);
  // The keys lie on both sides of the valid range: -1 below it, vkKeyCount just past its end and
  // 40. Each must give -1 rather than an entry from outside the key table.
  for (const int32_t key : {-1, int32_t(vkKeyCount), 40})
    EXPECT_EQ(uncounted->GetPropertyIndex(key), -1) << key;
  EXPECT_EQ(uncounted->GetPropertyIndex(vkRowsLastUpdate), 12);
  {
    const TCMReadAccess access(*uncounted);
    // A MySQL view has no status to report, so it answers "not available" instead of a valid or
    // invalid state.
    EXPECT_EQ(uncounted->Status(), OracleStatusNotAvailable);
  }

  // The same number means different roles under different methods, so the method picks the list
  // first. Dimensional names end at 3 and Data Vault names at 6; 0 in the first list and the
  // number after the end of either give an empty text.
  const struct {
    TCMModelWorkspaceModelModelingMethodType Method;
    int32_t Value;
    const char* Text;
  } roles[] = {
    {ModelWorkspaceModelModelingMethodTypeDimensional, 0, ""},
    {ModelWorkspaceModelModelingMethodTypeDimensional, 1, "Dimension"},
    {ModelWorkspaceModelModelingMethodTypeDimensional, 3, "Outrigger"},
    {ModelWorkspaceModelModelingMethodTypeDimensional, 4, ""},
    {ModelWorkspaceModelModelingMethodTypeDataVault, 6, "Reference"},
    {ModelWorkspaceModelModelingMethodTypeDataVault, 7, ""},
  };
  for (const auto& role : roles)
    EXPECT_EQ(TCMTable::enumToString(role.Method, role.Value), QString::fromLatin1(role.Text))
      << role.Method << " " << role.Value;
}

// A PostgreSQL database's extension lists, a table's parent tables, foreign options, partitions
// and distribution fields, a column's foreign options and a trigger's update columns, each
// changed by its single call; the fill factor shows only when set.
TEST_F(CMDbObjectsKindsTest, PostgreSqlListsChangeByTheirOwnCalls)
{
  namespace Pg = Engine::PgProp;
  // The second table and its handle serve only to give the extension lists two values that can be
  // told apart; no real extension is needed.
  TCMCatalog_PGSQL* catalog = Made<TCMCatalog_PGSQL>(ObjectTypeNumber::Catalog_PGSQL, [](TCMObject&) {});
  TCMTable_PGSQL* table = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableNormal_PGSQL, [](TCMObject&) {});
  TCMTable_PGSQL* other = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableNormal_PGSQL, [](TCMObject&) {});
  TCMTableField_PGSQL* field = Made<TCMTableField_PGSQL>(ObjectTypeNumber::TableField_PGSQL, [](TCMObject&) {});
  TCMTrigger_PGSQL* trigger = Made<TCMTrigger_PGSQL>(ObjectTypeNumber::Trigger_PGSQL, [](TCMObject&) {});
  ASSERT_TRUE(catalog && table && other && field && trigger);

  {
    const TCMReadWriteAccess access(*catalog);
    catalog->insertAvailableExtension(table->CCHandle(), -1);
    // Index 0 puts this handle in front of the one appended before it, so the list reads other,
    // table.
    catalog->insertAvailableExtension(other->CCHandle(), 0);
    catalog->insertExtension(table->CCHandle(), -1);
    ASSERT_EQ(catalog->AvailableExtensionsCount(), 2u);
    EXPECT_EQ(catalog->GetAvailableExtension(0), other->CCHandle()) << "inserted at its index";
    EXPECT_EQ(catalog->ExtensionsCount(), 1u);
    catalog->removeAvailableExtensionAtIndex(0);
    EXPECT_EQ(catalog->AvailableExtensionsCount(), 1u);
    EXPECT_EQ(catalog->GetAvailableExtension(0), table->CCHandle());
    // The same handle sits in both lists, so removing it here must leave the available extensions
    // at one.
    catalog->removeExtensionAtIndex(0);
    EXPECT_EQ(catalog->ExtensionsCount(), 0u);
    EXPECT_EQ(catalog->AvailableExtensionsCount(), 1u) << "each list on its own";
  }

  {
    const TCMReadWriteAccess access(*table);
    // Parents and distribution fields are lists of texts, added by value; foreign options and
    // partitions are objects, and adding one returns its handle.
    table->addInheritFromTables(u"base"_s);
    table->addInheritFromTables(u"audit"_s);
    EXPECT_EQ(table->InheritTableText(), u"base, audit"_s);
    table->addDistributedField(u"region"_s);
    EXPECT_EQ(table->DistributedFieldsCount(), 1u);
    EXPECT_EQ(table->GetDistributedField(0), u"region"_s);

    const TDeverirHandle first = table->addForeignOption();
    const TDeverirHandle second = table->addForeignOption();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(table->ForeignOptionsCount(), 2u);
    EXPECT_EQ(table->GetForeignOption(1), second);
    // Removing by index closes the gap: the second option moves from 1 to 0.
    table->removeForeignOptionAtIndex(0);
    EXPECT_EQ(table->GetForeignOption(0), second);

    const TDeverirHandle january = table->addPartition();
    const TDeverirHandle february = table->addPartition();
    const TDeverirHandle march = table->addPartition();
    ASSERT_TRUE(january && february && march);
    // The middle partition goes by handle, leaving January and March, so March moves from index 2
    // to 1. Removing index 0 then takes January, and March ends at 0.
    table->removePartition(february);
    EXPECT_EQ(table->PartitionsCount(), 2u);
    EXPECT_EQ(table->GetPartition(1), march);
    table->removePartitionAtIndex(0);
    EXPECT_EQ(table->GetPartition(0), march);

    // The lists still hold entries at this point, so each zero below is the work of its own call.
    table->removeAllInheritFromTables();
    table->removeAllDistributedField();
    table->removeAllForeignOptions();
    table->removeAllPartition();
    EXPECT_EQ(table->InheritFromTablesCount(), 0u);
    EXPECT_EQ(table->DistributedFieldsCount(), 0u);
    EXPECT_EQ(table->ForeignOptionsCount(), 0u);
    EXPECT_EQ(table->PartitionsCount(), 0u);
  }

  {
    const TCMReadWriteAccess access(*field);
    // The first option is there only to be removed, so its handle is checked for being nonzero and
    // then dropped.
    ASSERT_TRUE(field->addForeignOption());
    const TDeverirHandle kept = field->addForeignOption();
    field->removeForeignOptionAtIndex(0);
    EXPECT_EQ(field->ForeignOptionsCount(), 1u);
    EXPECT_EQ(field->GetForeignOption(0), kept);
    field->removeAllForeignOptions();
    EXPECT_EQ(field->ForeignOptionsCount(), 0u);
  }

  {
    const TCMReadWriteAccess access(*trigger);
    // Update columns are names rather than handles, and they keep the order in which they were
    // added.
    trigger->addUpdateColumn(u"price"_s);
    trigger->addUpdateColumn(u"stock"_s);
    EXPECT_EQ(trigger->UpdateColumnsCount(), 2u);
    EXPECT_EQ(trigger->getUpdateColumnAtIndex(1), u"stock"_s);
    trigger->removeAllUpdateColumns();
    EXPECT_EQ(trigger->UpdateColumnsCount(), 0u);
  }

  // A fill factor of 0 means that none was set and must show as empty, while 70 shows as "70".
  for (const auto& [fillFactor, shown] : {std::pair{0, QString()}, std::pair{70, u"70"_s}}) {
    TCMTable_PGSQL* filled = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableNormal_PGSQL, [fillFactor](TCMObject& t) {
      t.writeInt(Pg::TableFillFactor, fillFactor, -1);
    });
    ASSERT_NE(filled, nullptr);
    // The text starts out filled, so an empty result proves that the formatter handled the zero
    // and cleared it, not that it left the text alone.
    QString text = u"unset"_s;
    EXPECT_TRUE(filled->formatToStringHandle(Pg::TableFillFactor, {}, text));
    EXPECT_EQ(text, shown) << fillFactor;
    EXPECT_EQ(filled->getDetailViewValue(loTableFillFactorPGSQL), shown) << fillFactor;
  }
}

// A PostgreSQL view's rules are read through its own list; asked as any view, it has none.
TEST_F(CMDbObjectsKindsTest, APostgreSqlViewsRulesAreItsOwnListNotTheViewsCount)
{
  namespace Pg = Engine::PgProp;
  TCMView_PGSQL* view = Made<TCMView_PGSQL>(ObjectTypeNumber::View_PGSQL, [](TCMObject& v) {
    v.insertNewObject(Pg::ViewRules, TCMObjectType(ObjectTypeNumber::Rule_PGSQL), -1);
  });
  ASSERT_NE(view, nullptr);
  const TCMReadAccess access(*view);
  EXPECT_EQ(view->RulesCount(), 1u);
  // The base reference reaches routines with other names than the PostgreSQL view's own. They
  // answer 0 although the list holds one rule, so code that only knows a TCMView must not rely on
  // them to find rules.
  TCMView& asView = *view;
  EXPECT_EQ(asView.getRulesCount(), 0);
  EXPECT_EQ(asView.getRuleAtIndex(0), 0u);
}

// Each kind's table answers the numbers of its parts from its own property table, and "none"
// (-1) for a part its table has no row of: an ODBC table has no indexes, triggers or checks; a
// Snowflake table adds indexes and uniques to the ODBC ones; SQLite keeps no comment.
TEST(CMDbObjectsTableParts, EachKindsTableAnswersItsPartsFromItsOwnTable)
{
  // A part without a property is answered with -1, since 0 is a real property number.
  constexpr int32_t None = -1;
  using TParts = std::array<int32_t, 12>;
  // The positions in this array are the contract with the expected rows below: 0 is the comment, 6
  // the rules, 9 the exclusion constraints, and 10 and 11 the two modelling roles. A part added
  // here needs a value at the same place in each row.
  const auto partsOf = [](TCMTable& table) {
    return TParts{table.GetCommentPropertyIndex(),
                  table.GetFieldListPropertyIndex(),
                  table.GetPrimaryKeyPropertyIndex(),
                  table.GetIndexListPropertyIndex(),
                  table.GetTriggerListPropertyIndex(),
                  table.GetForeignKeyListPropertyIndex(),
                  table.GetRuleListPropertyIndex(),
                  table.GetUniqueListPropertyIndex(),
                  table.GetCheckListPropertyIndex(),
                  table.GetExcludeListPropertyIndex(),
                  table.GetDimensionalRoleTypePropertyIndex(),
                  table.GetDataVaultComponentTypePropertyIndex()};
  };
  using Ms = TCMTable_MSSQL;
  using Ora = TCMTable_ORA;
  using Dm = TCMTable_DAMENG;
  using Lite = TCMTable_SQLITE;
  using Odbc = TCMTable_ODBC;
  using Sf = TCMTable_SNOWFLAKE;
  using My = TCMTable_MYSQL;
  using Pg = TCMTable_PGSQL;
  // Each row carries a function that makes its table, so tables of different classes can be handed
  // on as pointers to the common base. The questions are then asked through TCMTable, as code that
  // does not know the kind would ask them.
  const struct {
    const char* Kind;
    std::function<std::unique_ptr<TCMTable>()> Make;
    TParts Expected;
  } kinds[] = {
    {"SQL Server",
     [] { return std::make_unique<Ms>(); },
     {Ms::pnComment, Ms::pnFields, Ms::pnPrimaryKey, Ms::pnIndexes, Ms::pnTriggers, Ms::pnForeignKeys, None,
      Ms::pnUniques, Ms::pnChecks, None, Ms::pnDimensionalRoleType, Ms::pnDataVaultComponentType}},
    {"Oracle",
     [] { return std::make_unique<Ora>(); },
     {Ora::pnComment, Ora::pnFields, Ora::pnPrimaryKey, Ora::pnIndexes, Ora::pnTriggers, Ora::pnForeignKeys, None,
      Ora::pnUniques, Ora::pnChecks, None, Ora::pnDimensionalRoleType, Ora::pnDataVaultComponentType}},
    {"Dameng",
     [] { return std::make_unique<Dm>(); },
     {Dm::pnComment, Dm::pnFields, Dm::pnPrimaryKey, Dm::pnIndexes, Dm::pnTriggers, Dm::pnForeignKeys, None,
      Dm::pnUniques, Dm::pnChecks, None, None, None}},
    {"SQLite",
     [] { return std::make_unique<Lite>(); },
     {None, Lite::pnFields, Lite::pnPrimaryKey, Lite::pnIndexes, Lite::pnTriggers, Lite::pnForeignKeys, None,
      Lite::pnUniques, Lite::pnChecks, None, Lite::pnDimensionalRoleType, Lite::pnDataVaultComponentType}},
    {"ODBC",
     [] { return std::make_unique<Odbc>(); },
     {Odbc::pnComment, Odbc::pnFields, Odbc::pnPrimaryKey, None, None, Odbc::pnForeignKeys, None, None, None, None,
      None, None}},
    {"Snowflake",
     [] { return std::make_unique<Sf>(); },
     {Sf::pnComment, Sf::pnFields, Sf::pnPrimaryKey, Sf::pnIndexes, None, Sf::pnForeignKeys, None, Sf::pnUniques, None,
      None, Sf::pnDimensionalRoleType, Sf::pnDataVaultComponentType}},
    {"PostgreSQL",
     [] { return std::make_unique<Pg>(); },
     {Pg::pnComment, Pg::pnFieldList, Pg::pnPrimaryKey, Pg::pnIndexList, Pg::pnTriggerList, Pg::pnForeignKeyList,
      Pg::pnRuleList, Pg::pnUniqueList, Pg::pnCheckList, Pg::pnExcludeList, Pg::pnDimensionalRoleType,
      Pg::pnDataVaultComponentType}},
  };
  for (const auto& kind : kinds) {
    const std::unique_ptr<TCMTable> table = kind.Make();
    EXPECT_EQ(partsOf(*table), kind.Expected) << kind.Kind;
  }
  // MySQL's modelling roles are numbered by the family member; the rest by the family's table.
  My mysql;
  // MySQL stays out of the table above because its last two answers are only checked for being
  // present; the first ten are compared exactly.
  const TParts parts = partsOf(mysql);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ((std::array<int32_t, 10>{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7],
                                     parts[8], parts[9]}),
            (std::array<int32_t, 10>{My::pnComment, My::pnFields, My::pnPrimaryKey, My::pnIndexes, My::pnTriggers,
                                     My::pnForeignKeys, None, None, My::pnChecks, None}));
  EXPECT_NE(parts[10], None);
  EXPECT_NE(parts[11], None);
}

// A table of a model caches its roles and gives the information pane their names; a table outside
// a model, as every table here is, leaves the role lines as the pane gives them.
TEST_F(CMDbObjectsKindsTest, OnlyATableOfAModelShowsItsModellingRoles)
{
  struct TCase {
    bool InModel;
    const char16_t* Dimensional;
    const char16_t* DataVault;
  };
  // Both runs use the same kind of table and the same role numbers, so the answer about the model
  // is the only thing that differs. "given" is the text the line starts with, and it means the
  // wrapper left it untouched.
  for (const TCase& test : {TCase{true, u"Fact", u"Bridge"}, TCase{false, u"given", u"given"}}) {
    TCMTable_PGSQL* table = Made<TCMTable_PGSQL>(ObjectTypeNumber::TableNormal_PGSQL, [](TCMObject&) {});
    ASSERT_NE(table, nullptr);
    {
      // The model's answer and the roles it keeps: Fact (2) and Bridge (4).
      const TScopedEntry<decltype(LibCC::isStructureObjectInModel)> inModel(
        LibCC::isStructureObjectInModel, test.InModel ? +[](TDeverirHandle, TDeverirHandle) { return uint8_t(1); }
                                                      : +[](TDeverirHandle, TDeverirHandle) { return uint8_t(0); });
      // While this entry is replaced, integer reads that go through it get 0 unless they ask for
      // one of the two role properties.
      const TScopedEntry<decltype(LibCC::readInt)> roles(
        LibCC::readInt, +[](TDeverirHandle, int32_t property, int64_t) {
          return property == TCMTable_PGSQL::pnDimensionalRoleType      ? 2
                 : property == TCMTable_PGSQL::pnDataVaultComponentType ? 4
                                                                        : 0;
        });
      // The fetch must run inside this block, while both replaced entries are in force. The checks
      // after the block rely on what it cached.
      const TCMReadAccess access(*table);
      table->fetchProperties();
    }
    // Outside a model the role stays unknown even though the replaced read would have answered 2,
    // so the fetch asks about the model before it takes the role over.
    EXPECT_EQ(table->FDimensionalRoleType_Cache, test.InModel ? ModelWorkspaceModelTableDimensionalRoleTypeFact
                                                              : ModelWorkspaceModelTableDimensionalRoleTypeUnknown);
    // Starting from "given" tells a role name that was written from a line that was left alone.
    // The call must return true in both cases.
    const auto line = [&](int32_t method) {
      QString text = u"given"_s;
      EXPECT_TRUE(table->SubObjectPropertyHandle(method, 582, text));
      return text;
    };
    EXPECT_EQ(line(ModelWorkspaceModelModelingMethodTypeDimensional), QString::fromUtf16(test.Dimensional));
    EXPECT_EQ(line(ModelWorkspaceModelModelingMethodTypeDataVault), QString::fromUtf16(test.DataVault));
    // The relational method has no roles, so the text stays as it was even for a table of a model.
    EXPECT_EQ(line(ModelWorkspaceModelModelingMethodTypeRelational), u"given"_s);
    QString other = u"given"_s;
    // Only property 582 takes a role name. For 583 the call still returns true but does not change
    // the text, even under a method that has a role cached.
    EXPECT_TRUE(table->SubObjectPropertyHandle(ModelWorkspaceModelModelingMethodTypeDimensional, 583, other));
    EXPECT_EQ(other, u"given"_s);
  }
}
