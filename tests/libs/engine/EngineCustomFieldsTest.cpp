// Custom fields against the databases: on one small table with NULLs, empty strings, quotes,
// non-ASCII text and texts in several date orders and number formats, every kind of custom field
// gives the values it should, and the values of the SQL a person writes, on SQLite and (under
// scripts/with-test-servers.sh) PostgreSQL and MariaDB. Fields that use each other in a cycle,
// or cannot be computed, are refused with the reason.
#include "query/EngineChartQuery.h"
#include "services/EngineChartsFormService.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "store/EngineObjects.h"
#include "cc_engine.h"
#include "model/EngineCustomFieldObjects.h"
#include "model/EngineCustomFields.h"
#include "query/EngineDatasets.h"
#include "store/EngineObjectStore.h"

#include "support/QtPrinters.h"
#include "support/KindTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Engine::TConnectionKind;
using Engine::TCustomField;
using Engine::TCustomFieldKind;
using Engine::TExpressionType;
using Engine::TMappingMethod;

// Builds a concatenation field. Each item is a flag, a text and an optional second flag: {true,
// "name"} reads a field, {false, " – "} is literal text, and {false, "Region", true} is a
// parameter. Like the other builders here, it sets only the members its kind uses and leaves the
// rest at their defaults, so a test states just what matters to it.
TCustomField Concat(const QString& name, std::vector<Engine::TCustomFieldItem> items, bool nullIfAllEmpty = false)
{
  TCustomField field;
  field.Kind = TCustomFieldKind::Concat;
  field.Name = name;
  field.Items = std::move(items);
  // The flag decides what a row with nothing to join gives. Row 4 has NULL for both name and city,
  // so "Both or nothing" gives NULL there, while "Both", built without the flag, still gives its
  // literal " – ".
  field.NullIfAllFieldValuesAreNullOrEmpty = nullIfAllEmpty;
  return field;
}

// Builds a mapped field whose rules are tried in list order. Without a default, a value that no
// rule matches passes through: "Exact" keeps "Zürich". With a default, unmatched values take it,
// and so does NULL: "Size" gives "Large" for the NULL qty of row 3. Comparison ignores case unless
// caseSensitive is set.
TCustomField Mapped(const QString& name, const QString& source, std::vector<Engine::TMappedFieldRule> rules,
                    std::optional<QString> defaultValue = std::nullopt, bool caseSensitive = false)
{
  TCustomField field;
  field.Kind = TCustomFieldKind::Mapped;
  field.Name = name;
  field.Source = source;
  field.Rules = std::move(rules);
  field.DefaultValue = std::move(defaultValue);
  field.CaseSensitiveCompare = caseSensitive;
  return field;
}

// Builds one mapping rule. For Range the values are the lower and the upper bound, in that order,
// and an empty one leaves that side open. The default bounds are half-open, so {1, 5} takes 1 but
// not 5, which lets a following rule start at 5 without overlap.
Engine::TMappedFieldRule Rule(TMappingMethod method, std::vector<QString> values, const QString& mapped,
                              bool lower = true, bool upper = false)
{
  // The members are filled by position: the two bound flags come before the mapped value here,
  // although Rule takes them after it. A change to the member order of TMappedFieldRule has to be
  // followed in this line.
  return {method, std::move(values), lower, upper, mapped};
}

// NULL for Paris and for values no rule maps; the text "(NULL)" for Lyon stays a text.
TCustomField NullMapped()
{
  // The mapped text stays empty because the flag set next is what makes the result NULL. Without
  // that flag, Paris would map to a text.
  Engine::TMappedFieldRule toNull = Rule(TMappingMethod::Single, {u"paris"_s}, {});
  toNull.MappedValueIsNull = true;
  TCustomField field = Mapped(u"Null map"_s, u"city"_s, {toNull, Rule(TMappingMethod::Single, {u"lyon"_s}, u"(NULL)"_s)});
  // The default is NULL by flag as well, so Zürich, which neither rule matches, gives NULL instead
  // of passing through as it does in "Country".
  field.DefaultIsNull = true;
  // This is a present but empty default, which differs from no default at all. Described prints
  // the two differently, so the round trip through an object also checks that the presence is
  // kept.
  field.DefaultValue = QString();
  return field;
}

// Builds a field that reads its source as another type. The format says how the source text is
// written, not how the result looks; "Quantity text" turns a number into text and leaves it at the
// default.
TCustomField ChangeType(const QString& name, const QString& source, Engine::TChartsFieldType type,
                        Engine::TFieldDataFormat format = {})
{
  TCustomField field;
  field.Kind = TCustomFieldKind::ChangeType;
  field.Name = name;
  field.Source = source;
  field.FieldType = type;
  field.DataFormat = std::move(format);
  return field;
}

// Builds a field from an expression in which [name] reads a field, {name} a parameter, and & joins
// texts. The body is stored as given, so a body with a mistake in it gets this far and is reported
// only when the fields are compiled.
TCustomField Calculated(const QString& name, const QString& body)
{
  TCustomField field;
  field.Kind = TCustomFieldKind::Calculated;
  field.Name = name;
  field.Body = body;
  return field;
}

// Builds a field that keeps its source's values but orders them by their place in the list. The
// list may be empty when the order comes from another field, which the caller then sets in
// SortByField.
TCustomField SortedBy(const QString& name, const QString& source, std::vector<QString> values)
{
  TCustomField field;
  field.Kind = TCustomFieldKind::Sorted;
  field.Name = name;
  field.Source = source;
  field.SortedValues = std::move(values);
  return field;
}

// One format serves dates and numbers alike. The date fields set only the order and delimiter and
// keep "." as the decimal symbol with no thousand separator; the amounts pass a date order that
// plays no part in reading a number.
Engine::TFieldDataFormat Format(Engine::TDateOrder order, const QString& dateDelimiter, const QString& decimal = u"."_s,
                                const QString& thousand = {})
{
  Engine::TFieldDataFormat format;
  format.DateOrder = order;
  format.DateDelimiter = dateDelimiter;
  format.DecimalSymbol = decimal;
  format.ThousandSeparator = thousand;
  return format;
}

// The fields of the fixture and a few built on them, which later fields use.
std::vector<TCustomField> FixtureFields()
{
  using Engine::TChartsFieldType;
  using Engine::TDateOrder;
  // The order matters: the preview test expects the columns in the order of CustomCases, so a
  // field added here needs a row at the same place there. "Size and country" reads two other
  // custom fields, and the two "Size" ranges meet at 5: the first leaves it out, the second takes
  // it, along with 15.
  return {
    Concat(u"Both"_s, {{true, u"name"_s}, {false, u" – "_s}, {true, u"city"_s}}),
    Concat(u"Both or nothing"_s, {{true, u"name"_s}, {true, u"city"_s}}, true),
    Mapped(u"Size"_s, u"qty"_s,
           {Rule(TMappingMethod::Range, {u"1"_s, u"5"_s}, u"Small"_s),
            Rule(TMappingMethod::Range, {u"5"_s, u"15"_s}, u"Medium"_s, true, true)},
           u"Large"_s),
    Mapped(u"Country"_s, u"city"_s,
           {Rule(TMappingMethod::Set, {u"PARIS"_s, u"Lyon"_s}, u"FR"_s),
            Rule(TMappingMethod::Single, {u"zürich"_s}, u"CH"_s)}),
    Mapped(u"Exact"_s, u"city"_s,
           {Rule(TMappingMethod::Single, {u"paris"_s}, u"x"_s),
            Rule(TMappingMethod::Single, {u"Paris' OR 1=1 --"_s}, u"hit"_s)},
           std::nullopt, true),
    Mapped(u"Open range"_s, u"price"_s,
           {Rule(TMappingMethod::Range, {{}, u"4.25"_s}, u"cheap"_s, true, true),
            Rule(TMappingMethod::Range, {u"4.25"_s, {}}, u"dear"_s, false)}),
    ChangeType(u"Amount"_s, u"amount_text"_s, TChartsFieldType::Double,
               Format(TDateOrder::YMD, u"-"_s, u","_s, u"."_s)),
    ChangeType(u"Whole amount"_s, u"amount_text"_s, TChartsFieldType::Int64,
               Format(TDateOrder::YMD, u"-"_s, u","_s, u"."_s)),
    ChangeType(u"Day first"_s, u"label"_s, TChartsFieldType::Date, Format(TDateOrder::DMY, u"/"_s)),
    ChangeType(u"Month first"_s, u"label"_s, TChartsFieldType::Date, Format(TDateOrder::MDY, u"/"_s)),
    ChangeType(u"Year first"_s, u"day_text"_s, TChartsFieldType::Date, Format(TDateOrder::YMD, u"-"_s)),
    ChangeType(u"Quantity text"_s, u"qty"_s, TChartsFieldType::String),
    Calculated(u"Total"_s, u"[qty] * [price]"_s),
    Calculated(u"Size and country"_s, u"[Size] & '/' & [Country]"_s),
    SortedBy(u"City order"_s, u"city"_s, {u"Zürich"_s, u"Paris"_s}),
    NullMapped(),
  };
}

// One field with its expected values and, where given, SQL that must give the same. The expected
// values check the engine against fixed results; the SQL checks that the database itself agrees
// with them, for each kind it is run on.
struct TCustomCase {
  const char* Field;
  // What a person writes for each kind; PostgreSQL and MariaDB take SQLite's when empty, and
  // none is written where only the expected values are.
  const char* Sqlite;
  const char* PostgreSql;
  const char* MySql;
  // The text is split at commas, so no expected value may hold one. An empty part stands for an
  // empty text, which is different from the word NULL.
  const char* Expected; // the four rows' values in id order, NULL as "NULL"
};

// With "." for thousands and "," for decimals, "1.234,5" reads as 1234.5 and rounds to 1235 as a
// whole number, while -7.25 gives -7 and "abc" NULL. "5/3/2024" is 5 March with the day first and
// 3 May with the month first; "15/05/2024" has no month 15, so "Month first" gives NULL. In "Size
// and country" the & keeps a NULL: row 4 is "Medium" with a NULL country, and the result is NULL,
// whereas a concatenation field reads NULL as empty.
const TCustomCase CustomCases[] = {
  {"Both", "COALESCE(name, '') || ' – ' || COALESCE(city, '')", "",
   "CONCAT(COALESCE(name, ''), ' – ', COALESCE(city, ''))", "Ann – Paris,Bob O'Neil – Zürich, – lyon, – "},
  {"Both or nothing",
   "CASE WHEN COALESCE(name, '') = '' AND COALESCE(city, '') = '' THEN NULL "
   "ELSE COALESCE(name, '') || COALESCE(city, '') END",
   "",
   "CASE WHEN COALESCE(name, '') = '' AND COALESCE(city, '') = '' THEN NULL "
   "ELSE CONCAT(COALESCE(name, ''), COALESCE(city, '')) END",
   "AnnParis,Bob O'NeilZürich,lyon,NULL"},
  {"Size", "CASE WHEN qty >= 1 AND qty < 5 THEN 'Small' WHEN qty >= 5 AND qty <= 15 THEN 'Medium' ELSE 'Large' END", "",
   "", "Small,Large,Large,Medium"},
  {"Country",
   "CASE WHEN LOWER(city) IN ('paris', 'lyon') THEN 'FR' WHEN LOWER(city) = 'zürich' THEN 'CH' ELSE city END", "", "",
   "FR,CH,FR,NULL"},
  {"Exact", "CASE WHEN city = 'paris' THEN 'x' ELSE city END", "",
   "CASE WHEN BINARY city = 'paris' THEN 'x' ELSE city END", "Paris,Zürich,lyon,NULL"},
  {"Open range", "CASE WHEN price <= 4.25 THEN 'cheap' WHEN price > 4.25 THEN 'dear' ELSE CAST(price AS TEXT) END", "",
   "CASE WHEN price <= 4.25 THEN 'cheap' WHEN price > 4.25 THEN 'dear' ELSE CAST(price AS CHAR) END",
   "cheap,dear,cheap,NULL"},
  {"Amount", "", "", "", "1234.5,12,NULL,-7.25"},
  {"Whole amount", "", "", "", "1235,12,NULL,-7"},
  {"Day first", "", "", "", "2024-05-15,2024-03-05,NULL,NULL"},
  {"Month first", "", "", "", "NULL,2024-05-03,NULL,NULL"},
  // A text in ISO form and one that needs padding read alike; an impossible day in ISO form is none.
  {"Year first", "", "", "", "2024-02-29,2024-03-05,NULL,NULL"},
  {"Quantity text", "CAST(qty AS TEXT)", "", "CAST(qty AS CHAR)", "3,0,NULL,15"},
  {"Total", "qty * price", "", "", "7.5,0,NULL,NULL"},
  {"Size and country", "", "", "", "Small/FR,Large/CH,Large/FR,NULL"},
  {"City order", "city", "", "", "Paris,Zürich,lyon,NULL"},
  {"Null map", "CASE WHEN LOWER(city) = 'paris' THEN NULL WHEN LOWER(city) = 'lyon' THEN '(NULL)' ELSE NULL END", "", "",
   "NULL,NULL,(NULL),NULL"},
};

// Runs each test once per database kind, on a table made anew in SetUp. Tests that compile fields
// directly use FScope; those that read a page or a chart pass a TChartSource instead and leave the
// columns to be found by the engine.
class EngineCustomFieldsConformanceTest : public TKindTableTest {
protected:
  void SetUp() override
  {
    // Each row covers its own cases. Row 1 is ordinary, row 2 has an apostrophe, a non-ASCII city,
    // a zero and a padded date, row 3 an empty name, a NULL quantity and texts that cannot be
    // converted, and row 4 is NULL except for its id, qty and amount. Changing a value here
    // changes the expected lists of several tests.
    MakeTable(u"custom_rows"_s,
              u"id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(40), qty INTEGER, price DOUBLE PRECISION, "
              "label VARCHAR(40), amount_text VARCHAR(40), day_text VARCHAR(40)"_s,
              {{1, u"Ann"_s, u"Paris"_s, 3, 2.5, u"15/05/2024"_s, u"1.234,5"_s, u"2024-02-29"_s},
               {2, u"Bob O'Neil"_s, u"Zürich"_s, 0, 10.0, u"5/3/2024"_s, u"12"_s, u" 2024-3-5 "_s},
               {3, u""_s, u"lyon"_s, QVariant(), 4.25, u"31/04/2024"_s, u"abc"_s, u"2023-02-29"_s},
               {4, QVariant(), QVariant(), 15, QVariant(), QVariant(), u"-7,25"_s, QVariant()}});
    // A scope entry pairs the name used in a field's body with the SQL that reads it. The quoting
    // depends on the kind, so the scope has to be built for the database under test.
    const auto field = [this](const QString& name, TExpressionType type) {
      return Engine::TExpressionField{name, type, Engine::QuoteIdentifier(name, Kind())};
    };
    // The id column is left out, since no fixture field reads it. A field over id would be refused
    // as unknown when compiled with this scope.
    FScope.Fields = {field(u"name"_s, TExpressionType::Text),  field(u"city"_s, TExpressionType::Text),
                     field(u"qty"_s, TExpressionType::Number), field(u"price"_s, TExpressionType::Number),
                     field(u"label"_s, TExpressionType::Text), field(u"amount_text"_s, TExpressionType::Text),
                     field(u"day_text"_s, TExpressionType::Text)};
  }

  // A second table joined to the rows by id; one of its columns is named "box.qty".
  void MakeTowns()
  {
    // The table is dropped first because more than one test makes it, and a table left by an
    // earlier one would make CREATE TABLE fail.
    Direct(u"DROP TABLE IF EXISTS custom_towns"_s);
    // The name "box.qty" holds a dot, so it must be quoted to be one column name. It is there to
    // show that [qty] is matched against whole column names and not against the end of one.
    Direct(u"CREATE TABLE custom_towns (id INTEGER PRIMARY KEY, town VARCHAR(40), country VARCHAR(40), %1 INTEGER)"_s.arg(
      Engine::QuoteIdentifier(u"box.qty"_s, Kind())));
    // There is no town with id 4, so an inner join drops row 4 and joined results have three rows.
    // The values are given without column names and must follow the order of the CREATE TABLE.
    Direct(u"INSERT INTO custom_towns VALUES (1, 'Paris', 'FR', 7), (2, 'Zurich', 'CH', 8), (3, 'Lyon', 'FR', 9)"_s);
  }

  // The rows joined to the towns: columns named "custom_rows.qty", "custom_towns.town", ….
  static Engine::TChartSource JoinedToTowns()
  {
    // The node names equal the table names, and they become the prefixes of the joined columns, so
    // a test can write [custom_rows.qty].
    Engine::TChartSource source;
    source.Table = u"custom_rows"_s;
    source.Name = u"custom_rows"_s;
    Engine::TChartJoin join;
    join.Left = u"custom_rows"_s;
    join.Right.Name = u"custom_towns"_s;
    join.Right.Table = u"custom_towns"_s;
    // Both nodes have a column id. That makes the join simple and also makes the plain name id
    // ambiguous, which the tests of refused fields rely on.
    join.Conditions = {{u"id"_s, u"="_s, u"id"_s}};
    source.Joins = {join};
    return source;
  }

  // Filled by SetUp for the kind under test, and only read by the tests.
  Engine::TExpressionScope FScope;
};

// Compiles the whole list at once, so that fields can use each other, then runs each field's SQL
// over the four rows and compares the values with the fixed list and with the handwritten SQL.
TEST_P(EngineCustomFieldsConformanceTest, EachKindGivesTheValuesOfTheSqlAPersonWrites)
{
  const QList<Engine::TCompiledCustomField> compiled = Engine::CompileCustomFields(FixtureFields(), FScope, Kind());
  for (const TCustomCase& c : CustomCases) {
    SCOPED_TRACE(c.Field);
    const Engine::TCompiledCustomField* field = Engine::FindCompiledField(compiled, QString::fromUtf8(c.Field));
    // These two checks stop the test instead of going on: a missing field would be read through a
    // null pointer, and a field with an error has no SQL to run.
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->Error, QString());
    const QString engine = Values(field->Sql, field->Bindings);
    // The expected list goes through CommonValues so that both sides are compared in one form,
    // whatever form a database returns numbers in.
    EXPECT_EQ(engine, CommonValues(QString::fromUtf8(c.Expected).split(u','))) << field->Sql.toStdString();
    const QString handwritten = ForKind(c.Sqlite, c.PostgreSql, c.MySql);
    // Where the table gives no SQL, the fixed values are the only check; an empty statement is not
    // run.
    if (!handwritten.isEmpty()) {
      EXPECT_EQ(engine, Values(handwritten)) << field->Sql.toStdString();
    }
  }
  // The rule value that carried SQL changed nothing, and the table is whole.
  EXPECT_EQ(Direct(u"SELECT COUNT(*) FROM custom_rows"_s), QStringList{u"4"_s});
}

// Checks the order first as plain numbers, then as the effect it has on a grouped chart.
TEST_P(EngineCustomFieldsConformanceTest, ASortedFieldOrdersByThePlaceOfItsValues)
{
  const QList<Engine::TCompiledCustomField> compiled = Engine::CompileCustomFields(FixtureFields(), FScope, Kind());
  const Engine::TCompiledCustomField* sorted = Engine::FindCompiledField(compiled, u"City order"_s);
  ASSERT_NE(sorted, nullptr);
  // The order has SQL and bindings of its own, apart from those that give the field's values.
  ASSERT_FALSE(sorted->OrderSql.isEmpty());
  // The list is Zürich, Paris, so Zürich has place 0 and Paris 1. Values outside the list share
  // the next place, 2, and so does NULL: rows 1 to 4 give 1, 0, 2, 2.
  EXPECT_EQ(Values(sorted->OrderSql, sorted->OrderBindings), u"1,0,2,2"_s);
  // A chart grouped by it lists the listed values first, in their order.
  Engine::TChartQuery query;
  query.Source.Table = u"custom_rows"_s;
  query.Source.Name = u"custom_rows"_s;
  query.Source.CustomFields = FixtureFields();
  query.Dimensions = {{u"City order"_s}};
  query.Measures = {{u"qty"_s, ChartsAggregateTypeCount}};
  const Engine::TChartStatement statement = Engine::BuildChartStatement(query, Kind());
  ASSERT_EQ(statement.Error, QString());
  const QStringList rows = Direct(statement.Sql, statement.Bindings);
  ASSERT_EQ(rows.size(), 4);
  // Only the first two rows are compared. "lyon" and NULL both have place 2, and which of them
  // comes first is not part of what this test fixes. The count for Zürich is 1 because its
  // quantity is 0, not NULL.
  EXPECT_EQ(rows.mid(0, 2), (QStringList{u"Zürich|1"_s, u"Paris|1"_s})) << statement.Sql.toStdString();
}

// The text of a preview cell in the common form.
QString PageColumnValues(const Engine::TDataset& dataset, int32_t column)
{
  // NULL is asked for first and written as a word, so that a NULL cell and an empty text do not
  // compare as equal.
  QStringList values;
  for (int32_t row = 0; row < dataset.RowCount(); ++row)
    values << (dataset.DataIsNull(column, row) ? u"NULL"_s : dataset.StringData(column, row));
  return CommonValues(values);
}

// Reads the table as the preview does and checks, in turn, the column names, the values, filters
// and sorts by field name, and a field's distinct values. The same source, with its one field that
// cannot be computed, is used throughout, so that field must not disturb any of these reads.
TEST_P(EngineCustomFieldsConformanceTest, APreviewPageShowsTheFieldsAsColumnsThatFiltersAndSortsName)
{
  Engine::TConnectionExecutor executor;
  ASSERT_EQ(executor.Open(Settings()), QString());
  Engine::TChartSource source;
  source.Table = u"custom_rows"_s;
  source.Name = u"custom_rows"_s;
  source.CustomFields = FixtureFields();
  // A field over a column the table lacks cannot be computed: it stays, empty, each cell naming
  // why, and the rest is shown.
  source.CustomFields.push_back(Calculated(u"Nowhere"_s, u"[town] + 1"_s));
  // Without a sort the database may return the rows in any order, and the expected values are
  // listed by id.
  Engine::TPageCriteria byId;
  byId.Sorts = {{u"id"_s, cstAscending}};
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(executor, source, 0, 10, byId);
  ASSERT_EQ(page.Error, QString());
  QStringList names;
  for (int32_t column = 0; column < page.Dataset.ColumnCount(); ++column)
    names << page.Dataset.FieldName(column);
  // The table's own columns come first in table order, then the custom fields in the order of the
  // source's list. Later checks that read column 0 as the id depend on this.
  QStringList expected{u"id"_s, u"name"_s, u"city"_s, u"qty"_s, u"price"_s, u"label"_s, u"amount_text"_s, u"day_text"_s};
  for (const TCustomCase& c : CustomCases)
    expected << QString::fromUtf8(c.Field);
  expected << u"Nowhere"_s;
  EXPECT_EQ(names, expected);
  EXPECT_EQ(page.SourceColumns, expected);
  const auto nowhere = int32_t(names.indexOf(u"Nowhere"_s));
  // The expected side is one NULL for each row of the page, so the check also holds that the field
  // has kept its rows.
  EXPECT_EQ(PageColumnValues(page.Dataset, nowhere), CommonValues(QStringList(page.Dataset.RowCount(), u"NULL"_s)));
  // Only the start and the end of the message are compared, which leaves whatever stands between
  // them open.
  const QString error = page.Dataset.CellError(nowhere, 0);
  EXPECT_TRUE(error.startsWith(u"The custom field 'Nowhere' cannot be computed: "_s) &&
              error.endsWith(u"unknown field 'town'."_s))
    << error.toStdString();
  // Each field's column holds the values its own SQL gives.
  for (const TCustomCase& c : CustomCases) {
    SCOPED_TRACE(c.Field);
    EXPECT_EQ(PageColumnValues(page.Dataset, int32_t(names.indexOf(QString::fromUtf8(c.Field)))),
              CommonValues(QString::fromUtf8(c.Expected).split(u',')));
  }

  // A filter and a sort name the fields like columns; the value compared is bound.
  using Engine::FilterCriteria::Equal;
  constexpr int32_t GreaterThan = 5;
  constexpr int32_t NumberField = 6;
  // "Total" is 7.5, 0, NULL and NULL, so only row 1 is greater than 1. "Size" sorts as text: Large
  // for rows 2 and 3, then Medium for 4 and Small for 1, with id settling the tie between 2 and 3.
  // The value with quotes in it is compared as one text, equals no country, and so finds no row.
  const struct {
    const char* Name;
    QList<Engine::TFilterCondition> Filters;
    QList<Engine::TSortItem> Sorts;
    const char* Column;
    const char* Values;
  } cases[] = {
    {"a filter on a mapped field", {{u"FR"_s, {}, Equal, u"Country"_s}}, {{u"id"_s, cstAscending}},
     "id", "1,3"},
    {"a filter on a calculated field", {{u"1"_s, {}, GreaterThan, u"Total"_s, NumberField}}, {}, "id", "1"},
    {"a filter value carrying SQL", {{u"FR' OR 'a'='a"_s, {}, Equal, u"Country"_s}}, {}, "id", ""},
    {"a sort on a mapped field", {}, {{u"Size"_s, cstAscending}, {u"id"_s, cstAscending}}, "id", "2,3,4,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine::TPageCriteria criteria;
    criteria.Filters = c.Filters;
    criteria.Sorts = c.Sorts;
    const Engine::TDatasetPage read = Engine::ReadDatasetPage(executor, source, 0, 10, criteria);
    ASSERT_EQ(read.Error, QString());
    // A filter that matches nothing gives a page without rows, which is compared as an empty text
    // without reading a column.
    const QString values = read.Dataset.RowCount() ? PageColumnValues(read.Dataset, 0) : QString();
    // Skipping empty parts turns the empty expected text into an empty list; otherwise it would be
    // a list of one empty value.
    EXPECT_EQ(values, CommonValues(QString::fromUtf8(c.Values).split(u',', Qt::SkipEmptyParts)));
  }
  // The filter bar's sample values of a field are its distinct values.
  const Engine::TDistinctValues countries = Engine::ReadDistinctValues(executor, source, u"Country"_s, 10);
  ASSERT_EQ(countries.Error, QString());
  // FR stands in rows 1 and 3 but is listed once, and the NULL of row 4 is not listed.
  EXPECT_EQ(countries.Values, (QStringList{u"CH"_s, u"FR"_s}));
  EXPECT_EQ(Direct(u"SELECT COUNT(*) FROM custom_rows"_s), QStringList{u"4"_s});
  executor.Close();
}

// Joined to another table, the fields still read the columns by the names they give them: a name
// only one node has is that node's column (a column of another node whose own name ends in
// ".qty" is not "qty"); a name both have cannot be told apart, and that field stays, empty, each
// cell naming the columns it may be.
TEST_P(EngineCustomFieldsConformanceTest, AJoinedSourceKeepsItsFieldsOverTheColumnsOwnNames)
{
  // The second table has to exist before the joined source is read; SetUp makes only the first.
  MakeTowns();
  Engine::TConnectionExecutor executor;
  ASSERT_EQ(executor.Open(Settings()), QString());
  Engine::TChartSource source = JoinedToTowns();
  // "Double" finds qty in custom_rows alone and "Place" finds both its names in custom_towns.
  // "Named" gives the full name, which works whether or not the plain one is unique. "Which" uses
  // id, which both nodes have.
  source.CustomFields = {Calculated(u"Double"_s, u"[qty] * 2"_s),
                         Concat(u"Place"_s, {{true, u"town"_s}, {false, u"/"_s}, {true, u"country"_s}}),
                         Calculated(u"Named"_s, u"[custom_rows.qty] + 1"_s), Calculated(u"Which"_s, u"[id] + 1"_s)};
  Engine::TPageCriteria byId;
  // The sort needs the full name for the same reason that "Which" fails: plain id could be either
  // column.
  byId.Sorts = {{u"custom_rows.id"_s, cstAscending}};
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(executor, source, 0, 10, byId);
  // The connection is closed before the page is examined, so everything checked below must already
  // be held in the dataset.
  executor.Close();
  ASSERT_EQ(page.Error, QString());
  QStringList names;
  for (int32_t column = 0; column < page.Dataset.ColumnCount(); ++column)
    names << page.Dataset.FieldName(column);
  // The quantities of the three joined rows are 3, 0 and NULL, giving 6, 0, NULL when doubled and
  // 4, 1, NULL when one is added. Had [qty] been taken for "box.qty", "Double" would start with
  // 14.
  const struct {
    const char* Field;
    const char* Values;
    bool Error;
  } cases[] = {
    {"Double", "6,0,NULL", false},
    {"Place", "Paris/FR,Zurich/CH,Lyon/FR", false},
    {"Named", "4,1,NULL", false},
    {"Which", "NULL,NULL,NULL", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    const auto column = int32_t(names.indexOf(QString::fromUtf8(c.Field)));
    // A missing column has index -1, so the test stops here and shows the names it did find.
    ASSERT_GE(column, 0) << names.join(u", "_s).toStdString();
    EXPECT_EQ(PageColumnValues(page.Dataset, column), CommonValues(QString::fromUtf8(c.Values).split(u',')));
    const QString error = page.Dataset.CellError(column, 0);
    // The flag is compared both ways: a field expected to work must have no error, and one
    // expected to fail must have one.
    EXPECT_EQ(error.isEmpty(), !c.Error) << error.toStdString();
    if (c.Error)
      EXPECT_TRUE(error.endsWith(u"the field 'id' is ambiguous: name one of [custom_rows.id], [custom_towns.id]."_s))
        << error.toStdString();
  }
}

// A row of chart data or of a statement in the common form, its values joined by "|".
QStringList CommonRows(const QList<QVariantList>& rows)
{
  // CommonValues joins its result with commas, which are then changed to "|". A value that held a
  // comma would become two, so the rows compared must not contain one.
  QStringList common;
  for (const QVariantList& row : rows) {
    QStringList values;
    for (const QVariant& value : row)
      values << (value.isNull() ? u"NULL"_s : value.toString());
    common << CommonValues(values).split(u',').join(u'|');
  }
  return common;
}

// Rows as Direct gives them, NULL as empty (the rows compared hold no empty text).
QStringList CommonRows(const QStringList& rows)
{
  // Turns each text row back into values and passes them to the overload above, so that chart data
  // and handwritten results go through the same conversion. An empty part becomes a NULL value
  // there.
  QList<QVariantList> split;
  for (const QString& row : rows) {
    QVariantList values;
    for (const QString& value : row.split(u'|'))
      values << (value.isEmpty() ? QVariant() : QVariant(value));
    split << values;
  }
  return CommonRows(split);
}

// A chart on a joined source reads its custom fields' plain column names as the preview does: its
// groups are those of the SQL a person writes over the join. A name both nodes have is refused,
// naming the field and the columns it may be; a name no node has is refused as a column.
TEST_P(EngineCustomFieldsConformanceTest, AChartOnAJoinedSourceReadsTheFieldsPlainColumnNames)
{
  MakeTowns();
  Engine::TConnectionExecutor executor;
  ASSERT_EQ(executor.Open(Settings()), QString());
  Engine::TChartQuery query;
  query.Source = JoinedToTowns();
  // The data source has a name of its own, different from the table's, because the refusal of an
  // unknown column quotes it.
  query.Source.DataSource = u"Rows and towns"_s;
  // The last three fields cannot be computed, yet the first chart succeeds: it uses none of them,
  // and a broken field matters only to a chart that asks for it.
  query.Source.CustomFields = {
    Calculated(u"Town"_s, u"UPPER([town])"_s), Calculated(u"Double"_s, u"[qty] * 2"_s),
    Mapped(u"Size"_s, u"qty"_s, {Rule(TMappingMethod::Range, {u"1"_s, u"5"_s}, u"Small"_s)}, u"Large"_s),
    Calculated(u"Which"_s, u"[id] + 1"_s), Mapped(u"Which size"_s, u"id"_s, {Rule(TMappingMethod::Single, {u"1"_s}, u"one"_s)}),
    Calculated(u"Nowhere"_s, u"[qtx] * 2"_s)};
  query.Dimensions = {{u"Town"_s}};
  query.Measures = {{u"Double"_s, ChartsAggregateTypeSum},
                    {u"Size"_s, ChartsAggregateTypeCountDistinct},
                    {u"custom_rows.price"_s, ChartsAggregateTypeMax}};
  const Engine::TChartData data = Engine::ComputeChartData(executor, query);
  ASSERT_EQ(data.Error, QString());
  // The drivers of the servers read a NULL sum as 0: the statement marks it as text.
  const QString text = Kind() == Engine::TConnectionKind::PostgreSql ? u"VARCHAR"_s : u"CHAR(40)"_s;
  // The three groups are LYON with a NULL sum and price 4.25, PARIS with 6 and 2.5, and ZURICH
  // with 0 and 10. Each has one distinct size; for LYON it is "Large", since a NULL quantity falls
  // to the default.
  const QStringList handwritten =
    Direct(u"SELECT UPPER(t.town), COALESCE(CAST(SUM(r.qty * 2) AS %1), 'NULL'), "
           "COUNT(DISTINCT CASE WHEN r.qty >= 1 AND r.qty < 5 THEN 'Small' ELSE 'Large' END), MAX(r.price) "
           "FROM custom_rows r JOIN custom_towns t ON r.id = t.id GROUP BY UPPER(t.town) ORDER BY UPPER(t.town)"_s
             .arg(text));
  ASSERT_EQ(handwritten.size(), 3);
  EXPECT_EQ(CommonRows(data.Rows), CommonRows(handwritten)) << data.Statement.toStdString();

  // The calculated field's message has a position, 1:1, because its body is a text that can be
  // pointed into. The mapped field names its source directly and has no position to give. A name
  // that no node has is reported as a missing column of the data source, without naming the custom
  // field.
  const struct {
    const char* Field;
    const char* Error;
  } refused[] = {
    {"Which", "The custom field 'Which' cannot be computed: 1:1: the field 'id' is ambiguous: name one of "
              "[custom_rows.id], [custom_towns.id]"},
    {"Which size", "The custom field 'Which size' cannot be computed: the field 'id' is ambiguous: name one of "
                   "[custom_rows.id], [custom_towns.id]"},
    {"Nowhere", "no column 'qtx' in data source 'Rows and towns'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Field);
    // Works on a copy, so each case keeps the grouping and fields of the query that succeeded and
    // differs only in its measure.
    Engine::TChartQuery refusedQuery = query;
    refusedQuery.Measures = {{QString::fromUtf8(c.Field), ChartsAggregateTypeCount}};
    const Engine::TChartData refusedData = Engine::ComputeChartData(executor, refusedQuery);
    EXPECT_EQ(refusedData.Error, QString::fromUtf8(c.Error));
    // A refused chart must give no rows besides its error, so that a partial result cannot be
    // taken for an answer.
    EXPECT_TRUE(refusedData.Rows.isEmpty());
  }
  executor.Close();
}

// A changed-type field that cannot convert a row's value holds NULL there, and the cell says why;
// a NULL or an empty source is no error, nor are the other kinds' NULLs. The preview's dataset
// answers it by the field's identifier and the row.
TEST_P(EngineCustomFieldsConformanceTest, ACellWhoseValueCannotBeConvertedSaysWhy)
{
  Engine::TConnectionExecutor executor;
  ASSERT_EQ(executor.Open(Settings()), QString());
  Engine::TChartSource source;
  source.Table = u"custom_rows"_s;
  source.Name = u"custom_rows"_s;
  source.CustomFields = FixtureFields();
  Engine::TPageCriteria byId;
  byId.Sorts = {{u"id"_s, cstAscending}};
  const Engine::TDatasetPage page = Engine::ReadDatasetPage(executor, source, 0, 10, byId);
  executor.Close();
  ASSERT_EQ(page.Error, QString());
  // An empty text means no error. Row 4 is NULL for the date fields and has a readable amount, so
  // it has no error anywhere. "Total" and "Null map" do give NULLs, but as proper results, not as
  // failed conversions.
  const struct {
    const char* Field;
    QStringList Errors; // per row in id order
  } cases[] = {
    {"Amount", {{}, {}, u"'abc' cannot be converted to a number."_s, {}}},
    {"Whole amount", {{}, {}, u"'abc' cannot be converted to a number."_s, {}}},
    {"Day first", {{}, {}, u"'31/04/2024' cannot be converted to a date."_s, {}}},
    {"Month first",
     {u"'15/05/2024' cannot be converted to a date."_s, {}, u"'31/04/2024' cannot be converted to a date."_s, {}}},
    {"Quantity text", {{}, {}, {}, {}}},
    {"Total", {{}, {}, {}, {}}},
    {"Null map", {{}, {}, {}, {}}},
  };
  const TDeverirHandle context = Engine::ContextCreate(0);
  // The function under test takes a handle, so the page is put into an item with its column names,
  // as a preview's dataset.
  const TDeverirHandle dataset =
    Engine::AddItem(std::make_shared<Engine::TPreviewDatasetItem>(page.Dataset, page.SourceColumns));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    int32_t column = -1;
    for (int32_t i = 0; i < page.Dataset.ColumnCount(); ++i)
      if (page.Dataset.FieldName(i) == QString::fromUtf8(c.Field))
        column = i;
    ASSERT_GE(column, 0);
    QStringList errors, answered;
    for (int32_t row = 0; row < page.Dataset.RowCount(); ++row) {
      errors << page.Dataset.CellError(column, row);
      // Set to null before each call, so that a message left from the row before cannot pass for
      // an answer.
      char* message = nullptr;
      const bool has = Engine::ChartsWorkspaceFormObtainCustomFieldErrorAtRow(context, dataset, c.Field, row, &message);
      answered << (has && message ? QString::fromUtf8(message) : QString());
      // The return value and the message must agree: true comes with a text, false leaves the
      // pointer null.
      EXPECT_EQ(has, message != nullptr);
      // The message belongs to the caller and is released with free. Rows without an error pass
      // null, which free accepts.
      std::free(message);
    }
    EXPECT_EQ(errors, c.Errors);
    EXPECT_EQ(answered, c.Errors);
  }
  char* message = nullptr;
  // Three questions without an answer: row 4 is past the last row, which is 3; amount_text is a
  // column of the table and not a custom field; and 0 is no dataset. The last two name row 2,
  // where "Amount" does have an error, so the refusal comes from the name or the handle.
  EXPECT_FALSE(Engine::ChartsWorkspaceFormObtainCustomFieldErrorAtRow(context, dataset, "Amount", 4, &message));
  EXPECT_FALSE(Engine::ChartsWorkspaceFormObtainCustomFieldErrorAtRow(context, dataset, "amount_text", 2, &message));
  EXPECT_FALSE(Engine::ChartsWorkspaceFormObtainCustomFieldErrorAtRow(context, 0, "Amount", 2, &message));
  EXPECT_EQ(message, nullptr);
  // The item added above is taken out again before the context is released, so the test leaves no
  // dataset behind for others.
  Engine::TakeItem(dataset);
  Engine::ContextRelease(context);
}

// Runs the whole suite once for each kind that KindTableKinds gives, with the kind in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, EngineCustomFieldsConformanceTest, KindTableKinds(), KindTableKindName);

// Column names that hold "%" followed by a digit are names like any other: the order a sorted
// field gives reads the named column, not a neighbour, and is valid SQL.
class EngineCustomFieldsOddNamesTest : public TKindTableTest {};

TEST_P(EngineCustomFieldsOddNamesTest, ASortedFieldOverAColumnNamedWithPercentDigitsReadsThatColumn)
{
  // QString::arg replaces markers such as %1 and %2. If SQL were put together by one arg call
  // after another, a name already inserted could have its own digits replaced by the next call.
  // These two names would show that.
  const QString size = u"size%2"_s;
  const QString other = u"x%1y"_s;
  // Both names are given to a single arg call, which replaces all markers at once and does not
  // look again inside the inserted text. Two chained calls would damage the names here.
  MakeTable(u"odd_names"_s,
            u"id INTEGER PRIMARY KEY, %1 VARCHAR(10), %2 VARCHAR(10)"_s.arg(Engine::QuoteIdentifier(size, Kind()),
                                                                           Engine::QuoteIdentifier(other, Kind())),
            {{1, u"a"_s, u"q"_s}, {2, u"b"_s, u"p"_s}, {3, u"c"_s, u"r"_s}});
  // A skip raised inside a helper leaves only that helper, so the test body has to ask and return
  // by itself.
  if (IsSkipped())
    return;
  Engine::TExpressionScope scope;
  // The scope's name is the plain one and its SQL the quoted one; the percent signs are in both.
  for (const QString& name : {size, other})
    scope.Fields.push_back({name, TExpressionType::Text, Engine::QuoteIdentifier(name, Kind())});
  const QList<Engine::TCompiledCustomField> compiled = Engine::CompileCustomFields(
    {SortedBy(u"By size"_s, size, {u"b"_s, u"a"_s}), SortedBy(u"By other"_s, other, {u"r"_s, u"q"_s, u"p"_s})}, scope,
    Kind());
  const Engine::TCompiledCustomField* bySize = Engine::FindCompiledField(compiled, u"By size"_s);
  const Engine::TCompiledCustomField* byOther = Engine::FindCompiledField(compiled, u"By other"_s);
  ASSERT_TRUE(bySize && byOther);
  // The list b, a puts a at 1, b at 0 and the unlisted c at 2. The two columns share no values, so
  // reading the neighbour by mistake would give 2, 2, 2.
  EXPECT_EQ(Values(bySize->OrderSql, bySize->OrderBindings), u"1,0,2"_s) << bySize->OrderSql.toStdString();
  // The rows hold q, p and r, whose places in the list r, q, p are 1, 2 and 0.
  EXPECT_EQ(Values(byOther->OrderSql, byOther->OrderBindings), u"1,2,0"_s) << byOther->OrderSql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineCustomFieldsOddNamesTest, KindTableKinds(), KindTableKindName);


// Needs no database: it compiles for SQLite and looks only at the errors and at whether there is
// SQL.
TEST(EngineCustomFields, FieldsThatCannotBeComputedSayWhy)
{
  const Engine::TExpressionScope scope{
    {{u"qty"_s, TExpressionType::Number, u"\"qty\""_s}, {u"city"_s, TExpressionType::Text, u"\"city\""_s}}};
  // "A" and "B" use each other and "Self" uses itself. "Uses A" is outside the cycle but cannot be
  // computed either, since it reads a field that is in it. The line break in "Misspelt" checks
  // that positions count lines. "Fine" shows that one field's error does not spread to fields that
  // do not use it.
  const std::vector<TCustomField> fields{
    Calculated(u"A"_s, u"[B] + 1"_s),
    Calculated(u"B"_s, u"[A] * 2"_s),
    Calculated(u"Self"_s, u"[Self] + 1"_s),
    Calculated(u"Uses A"_s, u"[A] - [qty]"_s),
    Calculated(u"Misspelt"_s, u"[qty] +\n [qtx]"_s),
    Mapped(u"Ten"_s, u"qty"_s, {Rule(TMappingMethod::Single, {u"ten"_s}, u"10"_s)}),
    ChangeType(u"Shape"_s, u"city"_s, Engine::TChartsFieldType::Geometry),
    Concat(u"Nowhere"_s, {{true, u"town"_s}}),
    Calculated(u"Fine"_s, u"[qty] * 2"_s),
  };
  const QList<Engine::TCompiledCustomField> compiled =
    Engine::CompileCustomFields(fields, scope, TConnectionKind::Sqlite);
  // "Uses A" reports the cycle it runs into, not a path that starts from itself. In "Misspelt" the
  // unknown name is the second character of the second line, hence 2:2. The mapped and
  // concatenated fields have no position, as they are not compiled from a body text.
  const struct {
    const char* Field;
    const char* Error;
  } cases[] = {
    {"A", "the custom fields use each other in a cycle: 'A' → 'B' → 'A'"},
    {"B", "the custom fields use each other in a cycle: 'A' → 'B' → 'A'"},
    {"Self", "the custom fields use each other in a cycle: 'Self' → 'Self'"},
    {"Uses A", "the custom fields use each other in a cycle: 'A' → 'B' → 'A'"},
    {"Misspelt", "2:2: unknown field 'qtx'"},
    {"Ten", "rule 1: 'ten' is not a number"},
    {"Shape", "changing a field to the type 21 is not available"},
    {"Nowhere", "unknown field 'town'"},
    {"Fine", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    const Engine::TCompiledCustomField* field = Engine::FindCompiledField(compiled, QString::fromUtf8(c.Field));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Error, QString::fromUtf8(c.Error));
    // A field has either SQL or an error, not both and not neither, so callers may test one of the
    // two.
    EXPECT_EQ(field->Sql.isEmpty(), *c.Error != 0);
  }
  // Reads names the source columns a field depends on, here qty alone.
  EXPECT_EQ(Engine::FindCompiledField(compiled, u"Fine"_s)->Reads, QStringList{u"qty"_s});
}

// Checks the statement itself without running it: which columns it reads, which values are bound
// and in what order.
TEST(EngineCustomFields, AChartGroupsByACustomFieldThroughItsSqlWithTheValuesBound)
{
  Engine::TChartQuery query;
  query.Source.Table = u"orders"_s;
  query.Source.Name = u"orders"_s;
  query.Source.CustomFields = {
    Mapped(u"Size"_s, u"quantity"_s, {Rule(TMappingMethod::Range, {u"1"_s, u"5"_s}, u"Small"_s)}, u"Large"_s),
    Calculated(u"Net"_s, u"[amount] * (1 - {discount})"_s)};
  query.Source.Parameters = {{u"discount"_s, TExpressionType::Number, 0.1}};
  query.Dimensions = {{u"Size"_s}};
  query.Measures = {{u"Net"_s, ChartsAggregateTypeSum}};
  const Engine::TChartStatement statement = Engine::BuildChartStatement(query, TConnectionKind::Sqlite);
  ASSERT_EQ(statement.Error, QString());
  // The columns are those beneath the custom fields, not the field names themselves: quantity from
  // "Size", then amount from "Net".
  EXPECT_EQ(statement.SourceFields, (QStringList{u"quantity"_s, u"amount"_s}));
  // The values follow the order of their places in the SQL: 1 and 5 are the bounds of "Size", then
  // its mapped text and its default, then the literal 1 in the body of "Net", and 0.1 for the
  // parameter. A change in the order in which the parts are written must move the values with
  // them.
  EXPECT_EQ(statement.Bindings, (QVariantList{1, 5, u"Small"_s, u"Large"_s, 1, 0.1}));
  EXPECT_FALSE(statement.Sql.contains(u"Small"_s));
  // A field that cannot be computed fails the request with its reason.
  query.Source.CustomFields[1].Body = u"[amount] * (1 - {discont})"_s;
  // The column counts characters from 1, and the brace that opens {discont} is the 17th.
  EXPECT_EQ(Engine::BuildChartStatement(query, TConnectionKind::Sqlite).Error,
            u"The custom field 'Net' cannot be computed: 1:17: unknown parameter 'discont'"_s);
}

// A concatenation reads a parameter's current value as a bound text, NULL as empty; a parameter
// the workspace lacks fails the field.
TEST(EngineCustomFields, AConcatenationJoinsAParametersCurrentValueAsABoundText)
{
  Engine::TChartQuery query;
  query.Source.Table = u"orders"_s;
  query.Source.Name = u"orders"_s;
  // The third member set to true marks "Region" and "Note" as parameters; without it they would be
  // literal texts.
  query.Source.CustomFields = {
    Concat(u"Tagged"_s, {{true, u"city"_s}, {false, u" in "_s}, {false, u"Region"_s, true}, {false, u"Note"_s, true}})};
  query.Source.Parameters = {{u"Region"_s, TExpressionType::Text, u"Europe'; --"_s},
                             {u"Note"_s, TExpressionType::Text, QVariant()}};
  query.Dimensions = {{u"Tagged"_s}};
  const Engine::TChartStatement statement = Engine::BuildChartStatement(query, TConnectionKind::Sqlite);
  ASSERT_EQ(statement.Error, QString());
  // The city is a column and binds nothing. The literal and both parameters are bound in item
  // order, and the NULL of "Note" becomes an empty text, as a NULL field does in a concatenation.
  EXPECT_EQ(statement.Bindings, (QVariantList{u" in "_s, u"Europe'; --"_s, QString()}));
  EXPECT_FALSE(statement.Sql.contains(u"Europe"_s));
  // Removes "Note", the last parameter, which the field still names.
  query.Source.Parameters.pop_back();
  EXPECT_EQ(Engine::BuildChartStatement(query, TConnectionKind::Sqlite).Error,
            u"The custom field 'Tagged' cannot be computed: unknown parameter 'Note'"_s);
}

// Everything a field holds, as one text to compare.
QString Described(const TCustomField& field)
{
  // Two fields count as equal when these texts are, so a member left out here could be lost in the
  // round trip unnoticed. A member added to TCustomField belongs in this list too.
  QStringList parts{QString::number(int(field.Kind)), field.Name, field.Source, Engine::ConcatBodyText(field.Items),
                    QString::number(field.NullIfAllFieldValuesAreNullOrEmpty), QString::number(field.CaseSensitiveCompare),
                    field.DefaultValue.value_or(u"<none>"_s), QString::number(int(field.FieldType)),
                    QString::number(int(field.DataFormat.DateOrder)), field.DataFormat.DateDelimiter,
                    field.DataFormat.DecimalSymbol, field.DataFormat.ThousandSeparator, field.SortByField, field.Body};
  for (const Engine::TMappedFieldRule& rule : field.Rules)
    parts << QString::number(int(rule.Method)) << QStringList(rule.SourceValues.begin(), rule.SourceValues.end())
          << QString::number(rule.IncludeLowerBound) << QString::number(rule.IncludeUpperBound) << rule.MappedValue
          << QString::number(rule.MappedValueIsNull);
  parts << QString::number(field.DefaultIsNull);
  parts << QStringList(field.SortedValues.begin(), field.SortedValues.end());
  return parts.join(u'|');
}

// A field written into an object of its kind and read back is the same field, for every kind;
// the four shared properties sit at each kind's own numbers.
TEST(EngineCustomFieldObjects, AFieldWrittenIntoItsObjectReadsBackTheSame)
{
  // The object types have to be registered before CreateObject can make objects of them.
  Engine::RegisterChartsObjectTypes();
  // The fixture's sorted field has a list of values. This one has none and takes its order from
  // another field, so both forms are written and read.
  TCustomField byField = SortedBy(u"By other"_s, u"city"_s, {});
  byField.SortByField = u"qty"_s;
  std::vector<TCustomField> fields = FixtureFields();
  fields.push_back(byField);
  // The field name holds the ] that ends a name in a body, and the text holds a quote and
  // brackets. They must come back as they were and not be read as marks.
  fields.push_back(Concat(u"Quoted"_s, {{true, u"a]]b"_s}, {false, u"it's & [not] a field"_s}}));
  // The same for parameters: a name with closing braces in it, and a literal text that looks like
  // a parameter but must stay a text.
  fields.push_back(Concat(u"With a parameter"_s, {{false, u"a}}b"_s, true}, {false, u"{not one}"_s}}));
  for (const TCustomField& field : fields) {
    SCOPED_TRACE(field.Name.toStdString());
    const TDeverirHandle object = Engine::CreateObject(Engine::TObjectType(Engine::CustomFieldTypeOf(field.Kind)), 0);
    ASSERT_NE(object, 0u);
    Engine::WriteCustomFieldObject(object, field);
    // The numbers of the shared properties are looked up by type, since they differ from kind to
    // kind.
    const Engine::TCustomFieldBaseProps base = Engine::CustomFieldBaseProps(Engine::CustomFieldTypeOf(field.Kind));
    // The identifier and the display name are both written from the field's one name.
    EXPECT_EQ(Engine::ReadText(object, base.FieldUUID), field.Name);
    EXPECT_EQ(Engine::ReadText(object, base.FieldDisplayName), field.Name);
    TCustomField read;
    EXPECT_EQ(Engine::ReadCustomFieldObject(object, read), QString());
    EXPECT_EQ(Described(read), Described(field));
    Engine::DestroyObject(object);
  }
  // The base type is no kind of its own and has no such number; -1 says so.
  EXPECT_EQ(Engine::CustomFieldBaseProps(Engine::CustomFieldType::Base).FieldUUID, -1);
}

TEST(EngineCustomFieldObjects, ABodyThatDoesNotReadNamesThePlace)
{
  // Positions are line:column, counted from 1. A part that is missing is placed just past the end:
  // "[a] & " has six characters and the error is at 7. A mark that is not closed is placed where
  // it opens, as in 2:3 for the quote after the line break. An empty body has no position at all.
  struct TCase {
    const char* Body;
    const char* Error;
  } cases[] = {
    {"", "The body is empty."},
    {"[a] & ", "1:7: a field [name] or a text 'text' is missing"},
    {"[a] 'b'", "1:5: parts are joined by &"},
    {"[a] &\n  'open", "2:3: the text is not closed by '"},
    {"[ ]", "1:1: the field name is empty"},
    {"[a & 'b'", "1:1: the field name is not closed by ]"},
    {"a & 'b'", "1:1: a field is written [name], a parameter {name}, a text 'text'"},
    {"[a] & { }", "1:7: the parameter name is empty"},
    {"{a & 'b'", "1:1: the parameter name is not closed by }"},
  };
  for (const TCase& c : cases) {
    // Each case gets a list of its own, so nothing parsed from one body is carried into the next.
    std::vector<Engine::TCustomFieldItem> items;
    EXPECT_EQ(Engine::ParseConcatBody(QString::fromUtf8(c.Body), items), QString::fromUtf8(c.Error))
      << c.Body;
  }
}

TEST(EngineCustomFieldObjects, AWorkingObjectTheEditorsLeftIncompleteIsRefusedWithTheReason)
{
  Engine::RegisterChartsObjectTypes();
  using namespace Engine;
  // Each case writes an object only as far as a person might have, then names the reason expected
  // when it is read. All but the first write a display name, because a missing name would
  // otherwise be the reason given.
  struct TCase {
    const char* What;
    int32_t Type;
    std::function<void(TDeverirHandle)> Write;
    const char* Error;
  } cases[] = {
    {"no name", CustomFieldType::Calculated, [](TDeverirHandle) {}, "The field needs a name."},
    {"a range rule with one bound", CustomFieldType::Mapped,
     [](TDeverirHandle object) {
       // The handle is declared outside the block because it is used after the parent's writer has
       // ended. The rule is then written by a writer of its own.
       TDeverirHandle rule = 0;
       {
         TObjectWriter writer(object);
         writer.Set(CustomFieldBaseProps(CustomFieldType::Mapped).FieldDisplayName, u"M"_s);
         rule = writer.NewChild(MappedFieldProp::Rules, CustomFieldType::MappedRule);
       }
       TObjectWriter writer(rule);
       writer.Set(MappedRuleProp::MappingMethod, int32_t(TMappingMethod::Range));
       // Only one value is added, and a range takes two. An open side still has to be present as
       // an empty value, as in "Open range".
       writer.Add(MappedRuleProp::SourceValues, u"1"_s);
     },
     "Rule 1 needs a lower and an upper bound."},
    {"a mapped field without rules", CustomFieldType::Mapped,
     [](TDeverirHandle object) {
       WriteValue(object, CustomFieldBaseProps(CustomFieldType::Mapped).FieldDisplayName, u"M"_s);
     },
     "A mapped field needs at least one rule."},
    {"a custom order without values", CustomFieldType::Sorted,
     [](TDeverirHandle object) { WriteValue(object, CustomFieldBaseProps(CustomFieldType::Sorted).FieldDisplayName, u"S"_s); },
     "The custom order lists no values."},
  };
  for (const TCase& c : cases) {
    // A fresh object for each case, destroyed at its end, so that what one case writes cannot
    // complete the next.
    const TDeverirHandle object = CreateObject(TObjectType(c.Type), 0);
    c.Write(object);
    TCustomField field;
    EXPECT_EQ(ReadCustomFieldObject(object, field), QString::fromUtf8(c.Error)) << c.What;
    DestroyObject(object);
  }
}

} // namespace
