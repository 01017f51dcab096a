// What the kinds' wrappers of database objects show of the values their objects hold: row counts
// and their estimates, sizes, defaults, inherited tables, trigger events, databases that take no
// connections, exclusion constraints and rules, a collection's placeholder ranges, and the sort
// order that holds only within one kind.
#include "ChartsTestObjects.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMDbObjects_MYSQL.h"
#include "model/CMDbObjects_PGSQL.h"
#include "model/CMRange.h"
#include "model/CMTable_MONGODB.h"
#include "support/QtPrinters.h"

#include "core/SizeDateTexts.h"

#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"
#include "WrapperInfoLines.h"

using namespace Qt::StringLiterals;
using namespace ChartsTest;

class CMDbObjectsKindsTest : public TChartsModelTest {
protected:
  void SetUp() override
  {
    TChartsModelTest::SetUp();
    Engine::RegisterDbObjectTypes();
    RegisterDbObjectTypeRows();
  }
  void TearDown() override { UnregisterDbObjectTypeRows(); }

  // A new object of the type with the values written, and its registered wrapper fetched.
  template <class T>
  static T* Made(int32_t type, const std::function<void(TCMObject&)>& write)
  {
    const TDeverirHandle handle = NewObject(type);
    Write(handle, write);
    T* wrapper = dynamic_cast<T*>(ObtainCMBase(handle, true));
    EXPECT_NE(wrapper, nullptr);
    if (wrapper) {
      const TCMReadAccess access(*wrapper);
      wrapper->fetchProperties();
    }
    return wrapper;
  }

};

TEST_F(CMDbObjectsKindsTest, RowCountsAreMarkedAsEstimatesByTheKindsEngines)
{
  struct TCase {
    const char* Kind;
    const char* Engine;
    bool Estimated;
  };
  const TCase cases[] = {
    {"MySQL", "InnoDB", true},       {"MySQL", "ndbcluster", true},    {"MySQL", "MyISAM", false},
    {"MySQL", "ColumnStore", false}, {"MariaDB", "columnstore", true}, {"MariaDB", "Spider", true},
    {"MariaDB", "CONNECT", true},    {"MariaDB", "Aria", false},       {"MariaDB", "", false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::string(test.Kind) + " " + test.Engine);
    const bool mariaDb = QByteArray(test.Kind) == "MariaDB";
    const Engine::TMySqlNumbers& numbers = mariaDb ? Engine::MariaDbNumbers : Engine::MySqlNumbers;
    const auto write = [&](TCMObject& table) {
      table.writeString(Engine::MySqlProp::TableEngine, QString::fromLatin1(test.Engine), -1);
      table.writeUInt64(numbers.TableRows, 12345, -1);
      table.writeUInt64(numbers.TableDataLength, 16384, -1);
    };
    TCMMySqlFamilyTable* table =
      mariaDb ? static_cast<TCMMySqlFamilyTable*>(Made<TCMTable_MARIADB>(Engine::DbType::MariaDbTypes.Table, write))
              : Made<TCMTable_MYSQL>(Engine::DbType::MySqlTypes.Table, write);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(InfoLineValue(*table, u"Rows"_s), test.Estimated ? u"12,345 (Est.)"_s : u"12,345"_s);
    EXPECT_EQ(InfoLineValue(*table, u"Data Length"_s), FormatByteSizeWithBytes(16384));
    EXPECT_EQ(table->getDetailViewValue(mariaDb ? loTableRowsMARIADB : loTableRowsMYSQL), u"12345"_s);
    EXPECT_EQ(table->getDetailViewValue(mariaDb ? loTableRowsMYSQL : loTableRowsMARIADB), QString());
  }
}

TEST_F(CMDbObjectsKindsTest, TablesOfTwoKindsNeverSortAgainstEachOther)
{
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
  EXPECT_EQ(small->compareWith(large, loTableCommentMYSQL), 0);
  EXPECT_EQ(small->compareWith(large, loName), 0);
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
  TCMTable_PGSQL* child = Made<TCMTable_PGSQL>(Engine::DbType::TablePostgreSql, [](TCMObject& table) {
    table.insertString(Pg::TableInheritFrom, u"base \"one\""_s, -1);
    table.insertString(Pg::TableInheritFrom, u"Base Two"_s, -1);
    table.writeInt64(Pg::TableOID, 4294967296, -1);
  });
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(InfoLineValue(*child, u"Inherits From"_s), u"base \"one\", Base Two"_s);
  EXPECT_EQ(InfoLineValue(*child, u"OID"_s), u"4294967296"_s);
  EXPECT_EQ(child->FInheritFromTablesCount_Cache, 2u);
  EXPECT_EQ(child->GetObjectTypeString(), u"Table"_s);
  EXPECT_EQ(child->getDetailViewValue(loTableTypePGSQL), u"Normal"_s);

  TCMTable_PGSQL* foreign = Made<TCMTable_PGSQL>(Engine::DbType::ForeignTablePostgreSql, [](TCMObject&) {});
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(foreign->GetObjectTypeString(), u"Foreign Table"_s);
  EXPECT_EQ(InfoLineValue(*foreign, u"Inherits From"_s), u"--"_s);

  struct TEventCase {
    std::vector<int32_t> Events;
    const char* Text;
  };
  const TEventCase events[] = {
    {{}, ""},
    {{Pg::TriggerIsEventInsert, Pg::TriggerIsEventUpdate}, "INSERT or UPDATE"},
    {{Pg::TriggerIsEventTruncate, Pg::TriggerIsEventUpdate, Pg::TriggerIsEventDelete, Pg::TriggerIsEventInsert},
     "INSERT or DELETE or UPDATE or TRUNCATE"},
  };
  for (const TEventCase& test : events) {
    TCMTrigger_PGSQL* trigger = Made<TCMTrigger_PGSQL>(Engine::DbType::TriggerPostgreSql, [&](TCMObject& t) {
      for (const int32_t event : test.Events)
        t.writeBool(event, true, -1);
      t.writeInt(Pg::TriggerTableType, TableTypeForeignTable_PGSQL, -1);
    });
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->FTriggerEvents_Cache, QString::fromLatin1(test.Text));
    EXPECT_EQ(InfoLineValue(*trigger, u"Table Type"_s), u"FOREIGN TABLE"_s);
  }

  TCMCatalog_PGSQL* closed = Made<TCMCatalog_PGSQL>(Engine::DbType::CatalogPostgreSql, [](TCMObject& catalog) {
    catalog.writeString(0, u"template0"_s, -1);
    catalog.writeBool(Pg::CatalogAllowConn, false, -1);
    catalog.writeInt(Pg::CatalogConnectionLimit, -1, -1);
  });
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->FDisplayName_Cache, u"template0 (Disallowed)"_s);
  EXPECT_EQ(InfoLineValue(*closed, u"Connection Limit"_s), u"N/A"_s);
  EXPECT_EQ(closed->GetImageIndex(), 137);
  closed->SetStatus(ssClosing);
  EXPECT_EQ(closed->GetImage64Str(), u"DATABASE_64"_s);
}

// A PostgreSQL table's exclusion constraints and rules, made under the table as the tree fetch
// makes them: their wrappers come from the object-type table, list what the pane shows (a rule's
// OID in full, as an unsigned number) and name their table only while it has a wrapper.
TEST_F(CMDbObjectsKindsTest, ExclusionConstraintsAndRulesOfATableShowTheirLinesAndTheirTable)
{
  namespace Pg = Engine::PgProp;
  TCMTable_PGSQL* table = Made<TCMTable_PGSQL>(Engine::DbType::TablePostgreSql,
                                               [](TCMObject& t) { t.writeString(0, u"room bookings"_s, -1); });
  ASSERT_NE(table, nullptr);
  TDeverirHandle excludeHandle = 0, ruleHandle = 0;
  {
    const TCMReadWriteAccess access(*table);
    excludeHandle = table->insertNewObject(Pg::TableExcludes, TCMObjectType::Exclude_PGSQL, -1);
    ruleHandle = table->insertNewObject(Pg::TableRules, TCMObjectType::Rule_PGSQL, -1);
    EXPECT_EQ(table->getExcludesCount(), 1u);
    EXPECT_EQ(table->getExcludeAtIndex(0), excludeHandle);
    EXPECT_EQ(table->getRulesCount(), 1u);
    EXPECT_EQ(table->getRuleAtIndex(0), ruleHandle);
    EXPECT_EQ(table->getRuleAtIndex(1), 0u);
  }
  Write(excludeHandle, [](TCMObject& e) {
    e.writeString(0, u"no double booking"_s, -1);
    e.writeString(Pg::ExcludeComment, u"one room, one time"_s, -1);
  });
  Write(ruleHandle, [](TCMObject& r) {
    r.writeString(0, u"keep bookings"_s, -1);
    r.writeInt64(Pg::RuleOID, 4294967295LL, -1);
    r.writeBool(Pg::RuleIsEnabled, true, -1);
    r.writeString(Pg::RuleComment, u"deletes nothing"_s, -1);
  });
  auto* exclude = dynamic_cast<TCMExclude_PGSQL*>(ObtainCMBase(excludeHandle, true));
  auto* rule = dynamic_cast<TCMRule_PGSQL*>(ObtainCMBase(ruleHandle, true));
  ASSERT_TRUE(exclude && rule);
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
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back().Text, u"INFO_PANE_TABLE|Table=room bookings"_s);
  }

  // A rule of a table that no wrapper stands for names no table.
  const TDeverirHandle unwrapped = NewObject(Engine::DbType::TablePostgreSql);
  TDeverirHandle orphanHandle = 0;
  Write(unwrapped,
        [&](TCMObject& t) { orphanHandle = t.insertNewObject(Pg::TableRules, TCMObjectType::Rule_PGSQL, -1); });
  TCMBase* orphan = ObtainCMBase(orphanHandle, true);
  ASSERT_NE(orphan, nullptr);
  TCMInfoLines orphanLines;
  orphan->getResourceIconInfo(orphanLines);
  for (const TCMInfoLine& line : orphanLines)
    EXPECT_FALSE(line.Text.startsWith(u"INFO_PANE_TABLE"_s)) << line.Text.toStdString();
}

TEST_F(CMDbObjectsKindsTest, AnExclusionConstraintAddsAndRemovesItsElements)
{
  TCMExclude_PGSQL* exclude = Made<TCMExclude_PGSQL>(Engine::DbType::ExcludePostgreSql, [](TCMObject&) {});
  ASSERT_NE(exclude, nullptr);
  const TCMReadWriteAccess access(*exclude);
  const TDeverirHandle room = exclude->addElement();
  const TDeverirHandle during = exclude->addElement();
  ASSERT_EQ(exclude->ElementsCount(), 2u);
  EXPECT_EQ(exclude->GetElement(0), room);
  EXPECT_EQ(exclude->GetElement(1), during);
  auto* element = dynamic_cast<TCMExcludeElement_PGSQL*>(ObtainCMBase(during, true));
  ASSERT_NE(element, nullptr);
  {
    const TCMReadWriteAccess elementAccess(*element);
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
  Engine::RegisterMongoDbCollectionType();
  TCMTable_MONGODB* collection = Made<TCMTable_MONGODB>(Engine::MongoDbType::Collection, [](TCMObject&) {});
  ASSERT_NE(collection, nullptr);
  const std::pair<int64_t, int64_t> written[] = {{0, 4}, {12, 0}, {4294967296LL, 7}};
  {
    const TCMReadWriteAccess access(*collection);
    for (const auto& [location, length] : written) {
      TCMRange range;
      range.setCCHandle(collection->insertNewObject(Mongo::SampleDocumentPlaceholderRanges, TCMObjectType::Range, -1));
      const TCMReadWriteAccess rangeAccess(range);
      range.SetLocation(location);
      range.SetLength(length);
    }
  }
  TCMRange range;
  EXPECT_EQ(range.FLocation_Cache, 0);
  EXPECT_EQ(range.FLength_Cache, 0);
  std::vector<std::pair<int64_t, int64_t>> read;
  const TCMReadAccess access(*collection);
  ASSERT_EQ(collection->SampleDocumentPlaceholderRangesCount(), std::size(written));
  for (uint32_t i = 0; i < collection->SampleDocumentPlaceholderRangesCount(); ++i) {
    range.setCCHandle(collection->GetSampleDocumentPlaceholderRange(i));
    const TCMReadAccess rangeAccess(range);
    range.fetchProperties();
    read.emplace_back(range.FLocation_Cache, range.FLength_Cache);
  }
  EXPECT_EQ(read, std::vector(std::begin(written), std::end(written)));
  EXPECT_EQ(collection->GetSampleDocumentPlaceholderRange(int64_t(std::size(written))), 0u);
}

// A collection's statistics in the collection list: texts while known, empty while not (the
// capped flag too, which is not known without them); the list sorts by the numbers, only among
// collections.
TEST_F(CMDbObjectsKindsTest, ACollectionsStatisticsShowInItsColumnsAndSortAsNumbers)
{
  namespace Mongo = Engine::MongoDbProp;
  Engine::RegisterMongoDbCollectionType();
  const auto statistics = [](int64_t count, int64_t bytes, bool capped) {
    return [=](TCMObject& c) {
      for (const int32_t number : {Mongo::Size, Mongo::AvgObjSize, Mongo::StorageSize, Mongo::TotalIndexSize})
        c.writeInt64(number, bytes, -1);
      c.writeInt64(Mongo::Count, count, -1);
      c.writeInt64(Mongo::NIndexes, count, -1);
      c.writeBool(Mongo::Capped, capped, -1);
    };
  };
  TCMTable_MONGODB* known = Made<TCMTable_MONGODB>(Engine::MongoDbType::Collection, statistics(9, 20480, true));
  TCMTable_MONGODB* larger = Made<TCMTable_MONGODB>(Engine::MongoDbType::Collection, statistics(10, 40960, false));
  TCMTable_MONGODB* unknown = Made<TCMTable_MONGODB>(Engine::MongoDbType::Collection, statistics(-1, -1, true));
  TCMTable_MYSQL* other = Made<TCMTable_MYSQL>(Engine::DbType::MySqlTypes.Table, [](TCMObject&) {});
  ASSERT_TRUE(known && larger && unknown && other);
  struct TCase {
    TLvMainColumn Column;
    QString Known;
  };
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
    EXPECT_EQ(known->compareWith(other, test.Column), 0);
    if (test.Column != loTableCappedMONGODB) {
      // 9 before 10 as numbers, not as texts.
      EXPECT_LT(known->compareWith(larger, test.Column), 0);
      EXPECT_GT(larger->compareWith(known, test.Column), 0);
    }
  }
  EXPECT_NE(known->compareWith(larger, loTableCappedMONGODB), 0);
  EXPECT_EQ(known->getDetailViewValue(loTableRowsPGSQL), QString());
  EXPECT_EQ(known->compareWith(larger, loName), 0);
}
