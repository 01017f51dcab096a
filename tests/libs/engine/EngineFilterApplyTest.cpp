// Filters, sorts and projections as statement parts: one five-row table on each kind of database
// (PostgreSQL and MariaDB under scripts/with-test-servers.sh, skipped without), where every
// filter tree keeps exactly the rows it should and the same rows as the SQL a person would write;
// what cannot be written fails with a message instead of filtering less. And the builder's text
// mode: rows written as text in each kind's syntax and read back, and what the text refuses.
#include "FilterChoiceLists.h"
#include "query/EngineFilterApply.h"
#include "store/EngineFilterSorts.h"
#include "query/EngineFilterText.h"
#include "store/EngineMiscLists.h"

#include "ccrecords.h"
#include "support/TestServers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Engine::TFilterCondition;
using Engine::TFilterJoin;

// The type a row carries decides how its value is read: for a number column "20" is bound as a
// number and "ten" is refused.
constexpr int32_t IntType = 2;
constexpr int32_t TextType = 8;
constexpr int32_t DateTimeType = 13;

// Makes an enabled row. The join links a row to the one after it, not to the one before. It comes
// ahead of the second value, so a range has to name its join even when that is AND.
TFilterCondition FilterRow(const QString& field, int32_t criteria, const QString& value1 = {},
                           TFilterJoin join = Engine::fjAnd, const QString& value2 = {})
{
  TFilterCondition condition;
  condition.FieldName = field;
  // The type follows from the column name; a name not listed here, even one the table does not
  // have, counts as text.
  condition.FieldType = field == u"id"_s || field == u"score"_s ? IntType
                        : field == u"seen"_s                    ? DateTimeType
                                                                : TextType;
  condition.Criteria = criteria;
  condition.Value1 = value1;
  condition.Value2 = value2;
  condition.Join = join;
  return condition;
}

// Makes a bracketed part of the filter. negate puts NOT before the whole bracket, while join again
// links the group to the row after it.
TFilterCondition FilterGroup(QList<TFilterCondition> children, bool negate = false, TFilterJoin join = Engine::fjAnd)
{
  TFilterCondition group;
  group.Criteria = Engine::FilterCriteria::Group;
  group.Children = std::move(children);
  group.Negate = negate;
  group.Join = join;
  return group;
}

// Takes the row by value, so the case's own row can be written inline and comes back changed.
TFilterCondition SwitchedOff(TFilterCondition condition)
{
  condition.Enable = false;
  return condition;
}

// A row on the seen column. The count travels as text in Value1, as a user would type it, and can
// therefore be invalid; kinds such as Today leave it empty.
TFilterCondition DynamicRow(int32_t kind, const QString& count, int32_t unit)
{
  TFilterCondition condition = FilterRow(u"seen"_s, Engine::FilterCriteria::DynamicDateTime, count);
  condition.DynamicDateTime = kind;
  condition.DynamicDateTimeUnit = unit;
  return condition;
}

// The expression stands in Value1 and names its fields itself, so the row has no field name or
// type.
TFilterCondition CustomRow(const QString& expression)
{
  TFilterCondition condition;
  condition.Criteria = Engine::FilterCriteria::CustomExpression;
  condition.Value1 = expression;
  return condition;
}

// The columns a filter, sort or projection may name. Their order is that of the table, which a
// projection that leaves columns out relies on.
const QStringList PeopleColumns = {u"id"_s, u"name"_s, u"city"_s, u"score"_s, u"seen"_s};

// The fixed clock of the dynamic dates.
QDateTime FilterClockNow() { return QDateTime(QDate(2024, 5, 15), QTime(12, 0)); }

// A filter tree with the answer it must give, stated as ids and once more as plain SQL.
struct TFilterConformanceCase {
  const char* Name;
  QList<TFilterCondition> Filter;
  const char* Expected;    // the ids kept, in order, joined by commas
  const char* Handwritten; // the same filter as a person writes it
};

// DynamicRow kinds and units as the filter objects number them.
constexpr int32_t Today = 3, This = 5, Past = 6;
constexpr int32_t UnitMonth = 2, UnitDay = 4;

// Joins and switched-off rows are where a change breaks most easily. In "a disabled row leaves its
// place to the next" the first row's AND then links to the city row: a score above 15 keeps 2, 4
// and 5, and Paris leaves 4. Had the disabled row's OR been used, the answer would be 2,4,5.
std::vector<TFilterConformanceCase> FilterConformanceCases()
{
  using namespace Engine;
  // NULL follows SQL's rules: row 3 has no score, so it is missing from score <> 20 as well as
  // from score = 20. In "AND binds before OR" Lyon gives 3 and 5, while a score of at least 30
  // with a name gives 4; reading from left to right instead would lose 3 and 5. Values in braces
  // are replaced when a parameter of that name exists, so {Home City} finds Lyon and {Nobody} is
  // compared as it stands.
  return {
    {"a number", {FilterRow(u"score"_s, 1, u"20"_s)}, "2", "score = 20"},
    {"NULL is not equal to anything", {FilterRow(u"score"_s, 2, u"20"_s)}, "1,4,5", "score <> 20"},
    {"a % in the value is no wildcard", {FilterRow(u"name"_s, 7, u"%"_s)}, "3", "name LIKE '%!%%' ESCAPE '!'"},
    {"a _ in the value is no wildcard", {FilterRow(u"name"_s, 7, u"_"_s)}, "4", "name LIKE '%!_%' ESCAPE '!'"},
    {"begins and ends",
     {FilterRow(u"name"_s, 8, u"Bob"_s, fjOr), FilterRow(u"name"_s, 11, u"off"_s)},
     "2,3",
     "name LIKE 'Bob%' OR name LIKE '%off'"},
    {"a list with a comma and a quote",
     {FilterRow(u"city"_s, 24, u"\"Paris, TX\", O'Hare"_s)},
     "1,2",
     "city IN ('Paris, TX', 'O''Hare')"},
    {"not in a list", {FilterRow(u"city"_s, 25, u"Lyon"_s)}, "1,2,4", "city NOT IN ('Lyon')"},
    {"a number list", {FilterRow(u"score"_s, 24, u"10, 40"_s)}, "1,5", "score IN (10, 40)"},
    {"NULL", {FilterRow(u"score"_s, 15)}, "3", "score IS NULL"},
    {"empty text", {FilterRow(u"name"_s, 17)}, "5", "name IS NULL OR name = ''"},
    {"between", {FilterRow(u"score"_s, 19, u"10"_s, fjAnd, u"20"_s)}, "1,2", "score BETWEEN 10 AND 20"},
    {"a negated group",
     {FilterGroup({FilterRow(u"city"_s, 1, u"Lyon"_s, fjOr), FilterRow(u"score"_s, 5, u"25"_s)}, true)},
     "1,2",
     "NOT (city = 'Lyon' OR score > 25)"},
    {"a disabled row leaves its place to the next",
     {FilterRow(u"score"_s, 5, u"15"_s), SwitchedOff(FilterRow(u"name"_s, 1, u"x"_s, fjOr)),
      FilterRow(u"city"_s, 1, u"Paris"_s)},
     "4",
     "score > 15 AND city = 'Paris'"},
    {"a group of disabled rows is no condition",
     {FilterRow(u"score"_s, 6, u"30"_s), FilterGroup({SwitchedOff(FilterRow(u"name"_s, 1, u"x"_s))})},
     "4,5",
     "score >= 30"},
    {"AND binds before OR",
     {FilterRow(u"city"_s, 1, u"Lyon"_s, fjOr), FilterRow(u"score"_s, 6, u"30"_s), FilterRow(u"name"_s, 16)},
     "3,4,5",
     "city = 'Lyon' OR score >= 30 AND name IS NOT NULL"},
    {"AND NOT",
     {FilterRow(u"city"_s, 1, u"Lyon"_s, fjAndNot), FilterRow(u"score"_s, 15)},
     "5",
     "city = 'Lyon' AND NOT score IS NULL"},
    {"a custom expression",
     {CustomRow(u"[score] >= 20 AND [city] <> 'Lyon'"_s)},
     "2,4",
     "score >= 20 AND city <> 'Lyon'"},
    {"a custom expression with a text holding SQL",
     {CustomRow(u"[name] = 'x'' OR ''1''=''1' OR [name] IS NULL"_s)},
     "5",
     "name = 'x'' OR ''1''=''1' OR name IS NULL"},
    {"a value that carries SQL is bound",
     {FilterRow(u"name"_s, 1, u"x' OR '1'='1"_s)},
     "",
     "name = 'x'' OR ''1''=''1'"},
    {"a parameter's identifier stands for its current value",
     {FilterRow(u"city"_s, 1, u"{Home City}"_s)},
     "3,5",
     "city = 'Lyon'"},
    {"parameters in a range, beside a plain value",
     {FilterRow(u"score"_s, 19, u"{Least Score}"_s, fjAnd, u"40"_s)},
     "4,5",
     "score BETWEEN 30 AND 40"},
    {"a parameter in a list", {FilterRow(u"city"_s, 24, u"{Home City}, Paris"_s)}, "3,4,5", "city IN ('Lyon', 'Paris')"},
    {"a parameter in a begins-with", {FilterRow(u"name"_s, 8, u"{Initial}"_s)}, "2", "name LIKE 'Bob%'"},
    {"the identifier of no parameter is a plain text",
     {FilterRow(u"name"_s, 1, u"{Nobody}"_s)},
     "",
     "name = '{Nobody}'"},
    {"today at the fixed clock",
     {DynamicRow(Today, {}, 0)},
     "1",
     "seen >= '2024-05-15 00:00:00' AND seen < '2024-05-16 00:00:00'"},
    {"the past day",
     {DynamicRow(Past, u"1"_s, UnitDay)},
     "1,2",
     "seen >= '2024-05-14 12:00:00' AND seen < '2024-05-15 12:00:00'"},
    {"this month",
     {DynamicRow(This, {}, UnitMonth)},
     "1,2,5",
     "seen >= '2024-05-01 00:00:00' AND seen < '2024-06-01 00:00:00'"},
  };
}

// Name serves twice: in the connection name and as the suffix of the test's name.
struct TFilterConformanceKind {
  Engine::TConnectionKind Kind;
  const char* Name;
};

// Makes the five-row table afresh for each test and kind, together with the context that filters
// are compiled in. Tests run the compiled parts through Direct or Ids.
class EngineFilterApplyConformanceTest : public ::testing::TestWithParam<TFilterConformanceKind> {
protected:
  void SetUp() override
  {
    const Engine::TConnectionKind kind = GetParam().Kind;
    // SQLite needs no server: its database is a file in the fixture's temporary folder, which goes
    // away with the fixture.
    if (kind == Engine::TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      FSettings = Engine::SqliteConnection(FFolder.filePath(u"people.sqlite"_s));
      FSettings.Database = FSettings.DatabasePath;
    } else if (!TestServerSettings(kind, FSettings)) {
      // Skipping here leaves FConnection empty, and since TearDown still runs after a skip, its
      // check for the connection is what keeps it from touching a server.
      GTEST_SKIP() << "no test server: set " << TestServerVariable(kind)
                   << " (scripts/with-test-servers.sh) to check this kind";
    }
    FConnection = u"filter-conformance-%1"_s.arg(QString::fromUtf8(GetParam().Name));
    // A test server outlives the run, so a table left by a run that was broken off would make
    // CREATE TABLE fail.
    Direct(u"DROP TABLE IF EXISTS filter_people"_s);
    // The explicit NULL matters on MariaDB, where a plain TIMESTAMP column can be NOT NULL by
    // default and replace a NULL with the current time; row 4 needs to keep its NULL.
    Direct(u"CREATE TABLE filter_people (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(40), "
           "score INTEGER, seen TIMESTAMP NULL)"_s);
    // Each row holds something a careless clause gets wrong: a comma within a city, quotes, the
    // wildcards % and _, and NULL in score, seen and name in turn.
    const QVariantList rows[] = {
      {1, u"Ann"_s, u"Paris, TX"_s, 10, u"2024-05-15 09:00:00"_s},
      {2, u"Bob O'Neil"_s, u"O'Hare"_s, 20, u"2024-05-14 18:00:00"_s},
      {3, u"50% off"_s, u"Lyon"_s, QVariant(), u"2024-04-30 12:00:00"_s},
      {4, u"under_score"_s, u"Paris"_s, 30, QVariant()},
      {5, QVariant(), u"Lyon"_s, 40, u"2024-05-16 08:00:00"_s},
    };
    for (const QVariantList& row : rows)
      Direct(u"INSERT INTO filter_people VALUES (?, ?, ?, ?, ?)"_s, row);
    FContext.Kind = kind;
    FContext.Columns = PeopleColumns;
    // The clock is a function, so the relative dates are worked out from 15 May 2024 at noon and
    // the expected ids do not change with the day of the run.
    FContext.Now = FilterClockNow;
    // A filter value refers to these as {Home City} and so on. The types matter: Least Score is a
    // number and can bound the score range.
    FContext.Parameters = {{u"Home City"_s, Engine::TExpressionType::Text, u"Lyon"_s},
                           {u"Least Score"_s, Engine::TExpressionType::Number, 30},
                           {u"Initial"_s, Engine::TExpressionType::Text, u"Bob"_s}};
  }

  void TearDown() override
  {
    // False when SetUp skipped or failed before it made a connection.
    if (QSqlDatabase::contains(FConnection)) {
      Direct(u"DROP TABLE IF EXISTS filter_people"_s);
      // The QSqlDatabase returned here is a temporary that is gone at the end of the statement.
      // Keeping it in a variable would leave the connection in use when removeDatabase is called,
      // which Qt warns about.
      QSqlDatabase::database(FConnection).close();
      QSqlDatabase::removeDatabase(FConnection);
    }
  }

  // Runs a statement on the fixture's connection and gives a text per row, with the columns joined
  // by "|". The values are bound to the question marks in order.
  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FConnection, FSettings, sql, values);
  }

  // Gives the ids a condition keeps, such as "1,2". Sorting by id makes the text comparable, as a
  // database promises no order by itself; an empty condition reads the whole table.
  QString Ids(const QString& where, const QVariantList& values = {})
  {
    const QString sql = u"SELECT id FROM filter_people"_s + (where.isEmpty() ? QString() : u" WHERE "_s + where);
    return Direct(sql + u" ORDER BY id"_s, values).join(u',');
  }

  QTemporaryDir FFolder;
  Engine::TConnectionSettings FSettings;
  QString FConnection;
  Engine::TFilterContext FContext;
};

// Runs the compiled clause and the handwritten one against the same expected ids, so a wrong
// expectation shows up as well as a wrong clause.
TEST_P(EngineFilterApplyConformanceTest, EachFilterKeepsTheRowsOfTheSqlAPersonWrites)
{
  for (const TFilterConformanceCase& c : FilterConformanceCases()) {
    SCOPED_TRACE(c.Name);
    const Engine::TStatementPart where = Engine::FilterWhereClause(c.Filter, FContext);
    ASSERT_EQ(where.Error, QString());
    // An empty clause would make Ids read the whole table, so it is caught before the query and
    // not as a puzzling list of ids.
    ASSERT_FALSE(where.Sql.isEmpty());
    EXPECT_EQ(Ids(where.Sql, where.Bindings), QString::fromUtf8(c.Expected)) << where.Sql.toStdString();
    EXPECT_EQ(Ids(QString::fromUtf8(c.Handwritten)), QString::fromUtf8(c.Expected));
  }
  // The value that carried SQL changed nothing.
  EXPECT_EQ(Ids({}), u"1,2,3,4,5"_s);
}

TEST_P(EngineFilterApplyConformanceTest, SortsAndProjectionsMakeTheOrderAndTheColumns)
{
  // The last flag switches the name item off. Were it used, PostgreSQL, which sorts NULL last,
  // would put 3 before the nameless 5; sorting by id downwards gives 5 before 3 on each kind.
  const Engine::TStatementPart order = Engine::SortOrderByClause(
    {{u"city"_s, cstAscending}, {u"name"_s, cstAscending, false, false}, {u"id"_s, cstDescending}}, FContext);
  ASSERT_EQ(order.Error, QString());
  const Engine::TStatementPart columns = Engine::ProjectionSelectList({u"id"_s, u"city"_s}, FContext);
  ASSERT_EQ(columns.Error, QString());
  EXPECT_EQ(Direct(u"SELECT %1 FROM filter_people ORDER BY %2"_s.arg(columns.Sql, order.Sql)),
            (QStringList{u"5|Lyon"_s, u"3|Lyon"_s, u"2|O'Hare"_s, u"4|Paris"_s, u"1|Paris, TX"_s}));
}

// Covers both senses of a projection's list: the columns to keep and, with the flag set, the
// columns to leave out.
TEST_P(EngineFilterApplyConformanceTest, AProjectionKeepsOrLeavesOutColumnsAsTheHandWrittenSelectDoes)
{
  const struct {
    const char* Name;
    // The leading flag is true when the names are to be left out. Included names keep the order
    // they are listed in; excluding city and name leaves id, score and seen in the table's order.
    Engine::TProjectionItems Projection;
    const char* Handwritten;
  } cases[] = {
    {"nothing picked keeps every column", {}, "SELECT * FROM filter_people WHERE id = 3"},
    {"included columns in the projection's order", {false, {u"city"_s, u"id"_s}},
     "SELECT city, id FROM filter_people WHERE id = 3"},
    {"excluded columns leave the others in the table's order", {true, {u"city"_s, u"name"_s}},
     "SELECT id, score, seen FROM filter_people WHERE id = 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Engine::TStatementPart columns = Engine::ProjectionColumns(c.Projection, FContext);
    ASSERT_EQ(columns.Error, QString());
    // Comparing the whole row catches a wrong column order too. Row 3 has a NULL score, so a
    // column that is dropped does not pass for an empty one.
    EXPECT_EQ(Direct(u"SELECT %1 FROM filter_people WHERE id = 3"_s.arg(columns.Sql)),
              Direct(QString::fromUtf8(c.Handwritten)));
  }
  // A name that is not a column, or leaving out all of them, is refused.
  EXPECT_FALSE(Engine::ProjectionColumns({true, {u"id\" --"_s}}, FContext).Error.isEmpty());
  // Leaving out every column would make a select list with nothing in it, which is not valid SQL
  // on these databases.
  EXPECT_FALSE(Engine::ProjectionColumns({true, PeopleColumns}, FContext).Error.isEmpty());
  EXPECT_FALSE(Engine::ProjectionColumns({false, {u"nope"_s}}, FContext).Error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineFilterApplyConformanceTest,
                         ::testing::Values(TFilterConformanceKind{Engine::TConnectionKind::Sqlite, "sqlite"},
                                           TFilterConformanceKind{Engine::TConnectionKind::PostgreSql, "postgresql"},
                                           TFilterConformanceKind{Engine::TConnectionKind::MySql, "mariadb"}),
                         [](const ::testing::TestParamInfo<TFilterConformanceKind>& info) {
                           // GoogleTest takes letters, digits and underscores in this suffix,
                           // which the names above keep to.
                           return std::string(info.param.Name);
                         });

// A date column holds whole days: a range that ends at the clock's moment takes in the day it
// ends on, and one that ends at midnight does not.
TEST(EngineFilterApply, DynamicRangesOnADateColumnTakeInTheDayTheyEndOn)
{
  constexpr int32_t DateType = 10, MonthToDate = 0, Yesterday = 4, Last = 7, UnitWeek = 3;
  // The kind stays at its default, because the bound dates are compared and nothing is run.
  Engine::TFilterContext context;
  context.Columns = PeopleColumns;
  context.Now = FilterClockNow;
  const struct {
    const char* Name;
    TFilterCondition Row;
    // The first date is included and the second is not. For the past 7 days the range runs from 8
    // May at noon to 15 May at noon; as whole days it starts on the 8th and must end before the
    // 16th to take in the 15th. Yesterday ends at midnight of the 15th, so that date stays as it
    // is. 15 May 2024 is a Wednesday, so last week runs from Monday the 6th to the 13th.
    QVariantList Bounds;
  } cases[] = {
    {"past 7 days", DynamicRow(Past, u"7"_s, UnitDay), {u"2024-05-08"_s, u"2024-05-16"_s}},
    {"month to date", DynamicRow(MonthToDate, {}, UnitMonth), {u"2024-05-01"_s, u"2024-05-16"_s}},
    {"today", DynamicRow(Today, {}, UnitDay), {u"2024-05-15"_s, u"2024-05-16"_s}},
    {"yesterday", DynamicRow(Yesterday, {}, UnitDay), {u"2024-05-14"_s, u"2024-05-15"_s}},
    {"last week", DynamicRow(Last, u"1"_s, UnitWeek), {u"2024-05-06"_s, u"2024-05-13"_s}},
  };
  // Copied rather than referenced, because the row's type is changed below and the cases are
  // const.
  for (auto c : cases) {
    SCOPED_TRACE(c.Name);
    // DynamicRow marks its row as date and time; the date type is what makes the bounds whole
    // days.
    c.Row.FieldType = DateType;
    const Engine::TStatementPart where = Engine::FilterWhereClause({c.Row}, context);
    EXPECT_TRUE(where.Error.isEmpty()) << where.Error.toStdString();
    EXPECT_EQ(where.Bindings, c.Bounds);
  }
}

// Covers the refusals that need no database. One bad row fails the complete clause, even when it
// sits inside a group next to valid rows.
TEST(EngineFilterApply, WhatCannotBeWrittenFailsTheClauseWithItsReason)
{
  Engine::TFilterContext context;
  context.Columns = PeopleColumns;
  context.Now = FilterClockNow;
  // The count is a word, so no range can be worked out from it.
  TFilterCondition badDate = DynamicRow(Past, u"zero"_s, UnitDay);
  const struct {
    const char* Name;
    QList<TFilterCondition> Filter;
    // A part of the message is enough here. For the custom expression it includes the place within
    // that expression: [scor] starts at character 21.
    const char* ErrorPart;
  } cases[] = {
    {"a column the source does not have", {FilterRow(u"id\" OR 1=1 --"_s, 1, u"1"_s)}, "no column"},
    {"a number column given a text", {FilterRow(u"score"_s, 1, u"ten"_s)}, "not a number"},
    {"an empty list", {FilterRow(u"city"_s, 24, u" "_s)}, "empty"},
    {"a custom expression naming an unknown field, deep in a group",
     {FilterRow(u"id"_s, 16), FilterGroup({CustomRow(u"[score] * 2 > 10 OR [scor] = 1"_s)})},
     "1:21: unknown field 'scor'"},
    {"a custom expression that is no condition", {CustomRow(u"[score] * 2"_s)}, "gives a number, not a condition"},
    {"a MongoDB type", {FilterRow(u"name"_s, 28, u"string"_s)}, "not available"},
    {"an unknown criterion", {FilterRow(u"name"_s, 77, u"x"_s)}, "unknown"},
    {"a date range that does not hold, never replaced by now", {badDate}, "not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Engine::TStatementPart where = Engine::FilterWhereClause(c.Filter, context);
    // Both parts are empty on failure, so SQL and values can never be out of step with each other.
    EXPECT_TRUE(where.Sql.isEmpty());
    EXPECT_TRUE(where.Bindings.isEmpty());
    EXPECT_TRUE(where.Error.contains(QString::fromUtf8(c.ErrorPart))) << where.Error.toStdString();
  }
  // Nothing enabled: no clause and no error.
  const Engine::TStatementPart none = Engine::FilterWhereClause({SwitchedOff(FilterRow(u"id"_s, 1, u"1"_s))}, context);
  EXPECT_TRUE(none.Sql.isEmpty());
  EXPECT_TRUE(none.Error.isEmpty());
  // Sorts and projections name known columns only; a custom sort is not available.
  EXPECT_FALSE(Engine::SortOrderByClause({{u"nope"_s}}, context).Error.isEmpty());
  EXPECT_FALSE(Engine::SortOrderByClause({{u"id"_s, cstAscending, true}}, context).Error.isEmpty());
  EXPECT_FALSE(Engine::ProjectionSelectList({u"id"_s, u"nope"_s}, context).Error.isEmpty());
  // An empty list of names is no error and selects everything.
  EXPECT_EQ(Engine::ProjectionSelectList({}, context).Sql, u"*"_s);
}

// Blanks around an item go, blanks inside quotes stay. Quotes count when they open an item, so
// O'Hare is one plain item. A doubled quote inside a quoted item is handed on doubled: 'O''x'
// gives O''x.
TEST(EngineFilterApply, ListValuesSplitOnCommasOutsideQuotes)
{
  const struct {
    const char* Text;
    QStringList Items;
  } cases[] = {
    {"", {}},
    {" a , b ,c ", {u"a"_s, u"b"_s, u"c"_s}},
    {"\"Paris, TX\", 'O''x', d", {u"Paris, TX"_s, u"O''x"_s, u"d"_s}},
    {"' spaced ', \"last\"", {u" spaced "_s, u"last"_s}},
    {"O'Hare", {u"O'Hare"_s}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Engine::SplitFilterValueList(QString::fromUtf8(c.Text)), c.Items) << c.Text;
}

// Takes a filter the whole way: clipboard text into a list object, the object into rows, the rows
// into a clause.
TEST(EngineFilterApply, AFilterListObjectReadsBackAsItsConditionTree)
{
  // The list belongs to this test and is given back with DropFilterSortInstance after the last
  // read.
  const TDeverirHandle list = Engine::CreateFilterSortInstance(ObjectTypeNumber::Filters);
  ASSERT_NE(list, 0u);
  const QString clipboard = uR"({"format":"deverir-filter-sort","type":383,"items":[
    {"criteria":5,"fieldName":"score","fieldType":2,"value1":"15","operator":1,"enable":true,"negate":false},
    {"criteria":101,"enable":true,"negate":true,"children":[
      {"criteria":24,"fieldName":"city","fieldType":8,"value1":"Lyon, Paris","enable":true}]}]})"_s;
  ASSERT_TRUE(Engine::PasteFilterSortClipboardText(clipboard, list));
  const std::optional<QList<TFilterCondition>> conditions = Engine::ReadFilterConditions(list);
  ASSERT_TRUE(conditions);
  ASSERT_EQ(conditions->size(), 2);
  // The clipboard's "operator":1 is the OR that links this row to the group behind it.
  EXPECT_EQ(conditions->at(0).Join, Engine::fjOr);
  ASSERT_EQ(conditions->at(1).Children.size(), 1);
  Engine::TFilterContext context;
  context.Columns = PeopleColumns;
  const Engine::TStatementPart where = Engine::FilterWhereClause(*conditions, context);
  // The first row's OR joins the two parts, and the group's negate becomes a NOT around its
  // bracket. The list text "Lyon, Paris" turns into one placeholder per item.
  EXPECT_EQ(where.Sql, uR"("score" > ? OR NOT ("city" IN (?, ?)))"_s);
  // The score arrives as the number 15 although the clipboard holds it as the text "15", since the
  // row's field type says number.
  EXPECT_EQ(where.Bindings, (QVariantList{15LL, u"Lyon"_s, u"Paris"_s}));
  // Handle 0 gives no value at all, which differs from a list that is there but empty.
  EXPECT_FALSE(Engine::ReadFilterConditions(0));
  Engine::DropFilterSortInstance(list);
}

// Asks for the same list twice, first plainly and then with flag1 set, and compares the criterion
// codes offered.
TEST(EngineFilterApply, TheCriteriaListOffersTheSpecialCriteriaOnRequest)
{
  STMiscFilterCriteriaParams params;
  InitMiscFilterCriteriaParams(params);
  // The list has to be registered before it can be obtained by its number.
  Engine::RegisterFilterCriteriaList();
  const auto plain = Engine::ObtainMiscList(Engine::TMiscListFamily::List, MiscFilterCriteria_General, 0, &params, false);
  ASSERT_TRUE(plain);
  params.flag1 = 1;
  const auto designer = Engine::ObtainMiscList(Engine::TMiscListFamily::List, MiscFilterCriteria_General, 0, &params, false);
  ASSERT_TRUE(designer);
  // Drops the texts and keeps the codes, so the check does not depend on wording or order.
  const auto codes = [](const Engine::TMiscItems& items) {
    std::set<int64_t> found;
    for (const auto& [text, code] : items)
      found.insert(code);
    return found;
  };
  EXPECT_TRUE(codes(*plain).count(1) && codes(*plain).count(24) && codes(*plain).count(30));
  // 101 is the code of a group, which is built as a bracket in the tree and is not offered as a
  // criterion here.
  EXPECT_FALSE(codes(*plain).count(0) || codes(*plain).count(102) || codes(*plain).count(101));
  EXPECT_TRUE(codes(*designer).count(0) && codes(*designer).count(102));
}

// ---- The text mode ----

using Engine::TConnectionKind;

// The columns the text may name, with the type each parsed row receives. They differ from
// PeopleColumns: score has another type number, and "Order Date" has a blank that needs quoting.
const QList<Engine::TFilterTextColumn> FilterTextColumns = {
  {u"id"_s, 2}, {u"name"_s, 8}, {u"city"_s, 8}, {u"score"_s, 6}, {u"Order Date"_s, 13}};

// Parses with the known columns and checks that a result and an error exclude each other: rows
// come with an empty message, a refusal comes with a reason.
std::optional<QList<TFilterCondition>> ParseFilter(const QString& text,
                                                   TConnectionKind kind = TConnectionKind::PostgreSql)
{
  QString error;
  std::optional<QList<TFilterCondition>> conditions = Engine::ParseFilterText(text, kind, FilterTextColumns, error);
  EXPECT_EQ(conditions.has_value(), error.isEmpty()) << error.toStdString();
  return conditions;
}

// The reverse of ParseFilter. A refusal is recorded as a failure and gives an empty text, so the
// calling test can go on to its own comparison.
QString FilterText(const QList<TFilterCondition>& conditions, TConnectionKind kind = TConnectionKind::PostgreSql)
{
  QString error;
  const std::optional<QString> text = Engine::FilterConditionsText(conditions, kind, error);
  EXPECT_TRUE(text) << error.toStdString();
  return text.value_or(QString());
}

// The texts are compared character by character, so a case has to be written just as the writer
// spaces, quotes and brackets it. Brackets that change nothing would not come back.
TEST(EngineFilterText, TextsReadIntoRowsAndWriteBackAsTheyWere)
{
  const struct {
    TConnectionKind Kind;
    // In the MySQL case the backslash is doubled in the text itself, since MySQL reads a single
    // one as an escape; in the row it is one backslash.
    const char* Text;
  } cases[] = {
    {TConnectionKind::PostgreSql, R"("id" = 1)"},
    {TConnectionKind::PostgreSql, R"("score" >= 2.5 AND "name" <> 'O''Hare')"},
    {TConnectionKind::PostgreSql, R"("city" IN ('Lyon', 'Paris, TX') OR "id" NOT IN (1, 2))"},
    {TConnectionKind::PostgreSql, R"("score" BETWEEN -1 AND 10 AND NOT "name" IS NULL)"},
    {TConnectionKind::PostgreSql, R"("name" LIKE '%50!%%' ESCAPE '!' OR "name" NOT LIKE 'Bob%')"},
    {TConnectionKind::PostgreSql, R"("name" LIKE 'a%b_c' AND "city" IS NOT NULL)"},
    {TConnectionKind::PostgreSql, R"(NOT ("id" < 3 OR "Order Date" > '2024-01-01') AND NOT "city" = 'x')"},
    {TConnectionKind::PostgreSql, R"(("id" = 1 OR ("id" = 2 AND "name" = 'b')) AND "id" <> 3)"},
    {TConnectionKind::MySql, R"(`name` = 'back\\slash' AND `Order Date` <= '2024-12-31')"},
    {TConnectionKind::Sqlite, R"("id" > 1 OR NOT "name" LIKE '%x')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::optional<QList<TFilterCondition>> rows = ParseFilter(QString::fromUtf8(c.Text), c.Kind);
    ASSERT_TRUE(rows);
    EXPECT_EQ(FilterText(*rows, c.Kind), QString::fromUtf8(c.Text));
  }
}

// Starts from rows, unlike the test before it, and so checks values that need escaping on the way
// out and must lose it again on the way in.
TEST(EngineFilterText, RowsWriteAsTextAndReadBackAsTheSameRows)
{
  TFilterCondition contains;
  contains.FieldName = u"name"_s;
  contains.FieldType = 8;
  contains.Criteria = Engine::FilterCriteria::Contains;
  // Holds both wildcards and the "!" that escapes them. All three must be escaped in the LIKE
  // pattern for the row to come back as Contains with the same text.
  contains.Value1 = u"50% of_it!"_s;
  contains.Join = Engine::fjOrNot;
  TFilterCondition list;
  list.FieldName = u"city"_s;
  list.FieldType = 8;
  list.Criteria = Engine::FilterCriteria::InList;
  // The quotes keep the comma inside the second item. The text form has to carry two items, and
  // reading it must produce the same quoting again.
  list.Value1 = u"Lyon, \"Paris, TX\""_s;
  TFilterCondition group;
  group.Criteria = Engine::FilterCriteria::Group;
  group.Negate = true;
  TFilterCondition between;
  between.FieldName = u"id"_s;
  between.FieldType = 2;
  // A criterion with two values, so the test sees whether the second one survives.
  between.Criteria = 20;
  between.Value1 = u"1"_s;
  between.Value2 = u"9"_s;
  group.Children = {between};
  // A negated row first: after AND or OR a NOT is read as the join (AND NOT, OR NOT).
  const QList<TFilterCondition> rows = {group, contains, list};
  for (const TConnectionKind kind : {TConnectionKind::Sqlite, TConnectionKind::PostgreSql, TConnectionKind::MySql}) {
    // Written and read with the same kind, because quoting of names and texts differs between
    // them.
    const std::optional<QList<TFilterCondition>> back = ParseFilter(FilterText(rows, kind), kind);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3);
    EXPECT_TRUE(back->at(0).Negate);
    ASSERT_EQ(back->at(0).Children.size(), 1);
    EXPECT_EQ(back->at(0).Children[0].Criteria, 20);
    EXPECT_EQ(back->at(0).Children[0].Value2, u"9"_s);
    EXPECT_EQ(back->at(1).Criteria, contains.Criteria);
    EXPECT_EQ(back->at(1).Value1, contains.Value1);
    // The OR NOT has to come back as the join of this row, not as a negated row after a plain OR.
    EXPECT_EQ(back->at(1).Join, contains.Join);
    EXPECT_EQ(back->at(2).Value1, list.Value1);
    // The rows' field types come from the known columns.
    EXPECT_EQ(back->at(0).Children[0].FieldType, 2);
  }
}

// The position is a single count of characters from 1, without a line number. In "id" = 1; the
// semicolon is the ninth character. A text that ends too early reports one past its end: 12
// characters give position 13.
TEST(EngineFilterText, AnythingElseIsRefusedWithItsPosition)
{
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
    {R"("id" = 1; DROP TABLE t)", "\";\" is not understood at position 9."},
    {R"("nope" = 1)", "There is no column \"nope\" at position 1."},
    {R"("id" = lower('x'))", "\"lower\" is not expected at position 8."},
    {R"("id" + 1 = 2)", "\"+\" is not understood at position 6."},
    {R"("id" = 1 AND)", "The condition ends too early at position 13."},
    {R"(("id" = 1)", "The condition ends too early at position 10."},
    {R"("name" = 'open)", "A text is not closed at position 10."},
    {R"("id" IN (SELECT 1))", "\"SELECT\" is not expected at position 10."},
    {R"("name" LIKE 'a%b' ESCAPE '!')", "ESCAPE is understood only around a plain text at position 29."},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(
      Engine::ParseFilterText(QString::fromUtf8(c.Text), TConnectionKind::PostgreSql, FilterTextColumns, error))
      << c.Text;
    // The whole message is compared, so its wording and its position are both part of what is
    // promised.
    EXPECT_EQ(error, QString::fromUtf8(c.Error)) << c.Text;
  }
  QString error;
  // Blank text means no condition: it gives an empty list without an error, whereas a refusal
  // gives no list.
  const auto empty = Engine::ParseFilterText(u"  "_s, TConnectionKind::Sqlite, FilterTextColumns, error);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isEmpty());
  // Backquotes name columns only in MySQL.
  EXPECT_FALSE(Engine::ParseFilterText(u"`id` = 1"_s, TConnectionKind::PostgreSql, FilterTextColumns, error));
}

// A custom expression and a relative date have no counterpart in the text syntax, so writing them
// must be refused; leaving them out would widen the filter unnoticed.
TEST(EngineFilterText, RowsTheTextCannotHoldAreNamed)
{
  TFilterCondition custom;
  custom.Criteria = Engine::FilterCriteria::CustomExpression;
  custom.Value1 = u"a + b"_s;
  TFilterCondition dynamic;
  dynamic.FieldName = u"Order Date"_s;
  dynamic.Criteria = Engine::FilterCriteria::DynamicDateTime;
  // The rows are tried one at a time, so that neither hides behind the refusal of the other.
  for (const TFilterCondition& row : {custom, dynamic}) {
    QString error;
    EXPECT_FALSE(Engine::FilterConditionsText({row}, TConnectionKind::Sqlite, error));
    EXPECT_TRUE(error.contains(u"cannot be shown as text"_s)) << error.toStdString();
  }
  // Switched-off rows are left out of the text.
  TFilterCondition off;
  off.FieldName = u"id"_s;
  // Being switched off is enough for the row to be passed over, even though it has no criterion or
  // value set.
  off.Enable = false;
  EXPECT_EQ(FilterText({off}), QString());
}

// The way from typed text to a stored filter: text into rows, rows into the list object, and back
// again.
TEST(EngineFilterText, ParsedRowsBecomeFilterObjects)
{
  const TDeverirHandle list = Engine::CreateFilterSortInstance(ObjectTypeNumber::Filters);
  ASSERT_NE(list, 0u);
  const QString text = uR"("id" = 1 OR NOT ("city" IN ('Lyon', 'Paris') AND "name" IS NULL))"_s;
  const std::optional<QList<TFilterCondition>> rows = ParseFilter(text);
  ASSERT_TRUE(rows);
  ASSERT_TRUE(Engine::WriteFilterConditions(list, *rows));
  const std::optional<QList<TFilterCondition>> stored = Engine::ReadFilterConditions(list);
  ASSERT_TRUE(stored);
  // Comparing the text covers fields, values, joins and the nested group at once, with no need to
  // go through the stored rows one by one.
  EXPECT_EQ(FilterText(*stored), text);
  // Writing again replaces what the list held.
  ASSERT_TRUE(Engine::WriteFilterConditions(list, *ParseFilter(uR"("id" = 2)"_s)));
  EXPECT_EQ(FilterText(*Engine::ReadFilterConditions(list)), uR"("id" = 2)"_s);
  // Without a list to write to the call reports failure, just as reading from handle 0 gives
  // nothing.
  EXPECT_FALSE(Engine::WriteFilterConditions(0, *rows));
  Engine::DropFilterSortInstance(list);
}

} // namespace
