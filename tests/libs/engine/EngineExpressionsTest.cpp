// The expression language against the databases: on one small table holding NULLs, empty
// strings, quotes and non-ASCII text, each expression gives the rows it should and the same rows
// as the SQL a person writes, on SQLite and (under scripts/with-test-servers.sh) PostgreSQL and
// MariaDB; every function's own example gives its result on each kind; bad expressions fail
// with their place, and a text holding SQL stays a value.
#include "query/EngineChartQuery.h"
#include "model/EngineExpressions.h"

#include "support/QtPrinters.h"
#include "support/KindTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Engine::TConnectionKind;
using Engine::TExpressionType;

// One expression with its handwritten SQL for the three kinds and the values both must give.
struct TConformanceCase {
  const char* Expression;
  // What a person writes for each kind; PostgreSQL and MariaDB take SQLite's when empty.
  const char* Sqlite;
  const char* PostgreSql;
  const char* MySql;
  // The four rows' values in id order, NULL as "NULL"; empty where the kinds differ by design.
  const char* Expected;
};

// The values follow from the four rows of SetUp. For [price] / [qty], row 1 gives 2.5 / 3 =
// 0.833333333333, row 2 divides by 0 and gives NULL, and rows 3 and 4 have a NULL operand. IF
// takes its second value when the condition is NULL, so row 3 with no qty gives 'few'. Conditions
// read back as 1, 0 or NULL on the three kinds.
const TConformanceCase ConformanceCases[] = {
  {"[name] & ' in ' & [city]", "name || ' in ' || city", "", "CONCAT(CONCAT(name, ' in '), city)",
   "Ann in Paris,Bob O'Neil in Zürich, in Lyon,NULL"},
  {"[name] & ''", "name || ''", "", "CONCAT(name, '')", "Ann,Bob O'Neil,,NULL"},
  {"[qty] * [price] + 1", "qty * price + 1", "", "", "8.5,1,NULL,NULL"},
  {"[price] / [qty]", "CAST(price AS REAL) / NULLIF(qty, 0)", "price / NULLIF(qty, 0)", "price / NULLIF(qty, 0)",
   "0.833333333333,NULL,NULL,NULL"},
  {"-[qty] + ROUND([price], 1)", "-qty + ROUND(price, 1)", "-qty + ROUND(CAST(price AS NUMERIC), 1)", "",
   "-0.5,10,NULL,NULL"},
  {"IF([qty] > 2, 'many', 'few')", "CASE WHEN qty > 2 THEN 'many' ELSE 'few' END", "", "", "many,few,few,many"},
  {"IFNULL([name], '(none)') = ''", "COALESCE(name, '(none)') = ''", "", "", "0,0,1,0"},
  {"[name] IS NULL OR [qty] IS NULL", "name IS NULL OR qty IS NULL", "", "", "0,0,1,1"},
  {"NOT ([price] >= 10)", "NOT (price >= 10)", "", "", "1,0,1,NULL"},
  {"LENGTH([city])", "LENGTH(city)", "CHAR_LENGTH(city)", "CHAR_LENGTH(city)", "5,6,4,9"},
  // SQLite changes the case of ASCII letters only.
  {"UPPER([city])", "UPPER(city)", "", "", ""},
  {"REPLACE([name], '''', '’')", "REPLACE(name, '''', '’')", "", "", "Ann,Bob O’Neil,,NULL"},
  {"YEAR([day]) * 100 + MONTH([day])",
   "CAST(strftime('%Y', day) AS INTEGER) * 100 + CAST(strftime('%m', day) AS INTEGER)",
   "EXTRACT(YEAR FROM day) * 100 + EXTRACT(MONTH FROM day)", "YEAR(day) * 100 + MONTH(day)",
   "202405,202402,NULL,202312"},
  {"DAYS_BETWEEN([day], '2024-03-01')", "CAST(julianday('2024-03-01') - julianday(day) AS INTEGER)",
   "DATE '2024-03-01' - day", "DATEDIFF('2024-03-01', day)", "-75,2,NULL,61"},
  {"[day] < '2024-03-01' AND [qty] >= 0", "day < '2024-03-01' AND qty >= 0", "", "", "0,1,NULL,1"},
  {"ADD_DAYS([day], [qty])", "date(day, qty || ' days')", "day + qty", "DATE_ADD(day, INTERVAL qty DAY)",
   "2024-05-18,2024-02-28,NULL,2024-01-07"},
};

// Adds one table and a matching scope to the per-kind fixture; the tests compile an expression
// against FScope and run the result on the table.
class EngineExpressionsConformanceTest : public TKindTableTest {
protected:
  void SetUp() override
  {
    // The rows carry the edge cases: a qty of 0 for division, a quote in a name, an empty name
    // beside a NULL one, and non-ASCII cities whose length in characters differs from that in
    // bytes.
    MakeTable(u"expression_rows"_s,
              u"id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(40), qty INTEGER, price DOUBLE PRECISION, "
              "day DATE"_s,
              {{1, u"Ann"_s, u"Paris"_s, 3, 2.5, u"2024-05-15"_s},
               {2, u"Bob O'Neil"_s, u"Zürich"_s, 0, 10.0, u"2024-02-28"_s},
               {3, u""_s, u"Lyon"_s, QVariant(), 4.25, QVariant()},
               {4, QVariant(), u"São Paulo"_s, 7, QVariant(), u"2023-12-31"_s}});
    // The third member is the SQL put in place of the field, so the column name is quoted by the
    // rules of the kind under test.
    const auto field = [this](const QString& name, TExpressionType type) {
      return Engine::TExpressionField{name, type, Engine::QuoteIdentifier(name, Kind())};
    };
    // The types given here are what the compiler checks operators and arguments against; they have
    // to agree with the columns made above.
    FScope.Fields = {field(u"id"_s, TExpressionType::Number),    field(u"name"_s, TExpressionType::Text),
                     field(u"city"_s, TExpressionType::Text),    field(u"qty"_s, TExpressionType::Number),
                     field(u"price"_s, TExpressionType::Number), field(u"day"_s, TExpressionType::Date)};
  }

  Engine::TExpressionScope FScope;
};

// Compares the compiled expression with the handwritten SQL first and with the fixed values
// second. The first finds a difference between engine and database, the second a mistake that both
// share.
TEST_P(EngineExpressionsConformanceTest, EachExpressionGivesTheValuesOfTheSqlAPersonWrites)
{
  for (const TConformanceCase& c : ConformanceCases) {
    SCOPED_TRACE(c.Expression);
    const Engine::TCompiledExpression compiled =
      Engine::CompileExpression(QString::fromUtf8(c.Expression), FScope, Kind());
    // A compile error ends the test for this kind, as there is no SQL to run for the case.
    ASSERT_EQ(compiled.Error, QString());
    const QString engine = Values(compiled.Sql, compiled.Bindings);
    EXPECT_EQ(engine, Values(ForKind(c.Sqlite, c.PostgreSql, c.MySql))) << compiled.Sql.toStdString();
    // The list is split at commas, so an expected value cannot contain one. Two commas in a row
    // stand for the empty text of row 3: "Ann,Bob O'Neil,,NULL" gives four values.
    if (*c.Expected) {
      EXPECT_EQ(engine, CommonValues(QString::fromUtf8(c.Expected).split(u','))) << compiled.Sql.toStdString();
    }
  }
}

// Takes the examples from the function table itself, so a function added there is tested here
// without a new case.
TEST_P(EngineExpressionsConformanceTest, EveryFunctionGivesItsExample)
{
  for (const Engine::TExpressionFunction& function : Engine::ExpressionFunctions()) {
    SCOPED_TRACE(function.Example.toStdString());
    const Engine::TCompiledExpression compiled = Engine::CompileExpression(function.ExampleExpression, FScope, Kind());
    ASSERT_EQ(compiled.Error, QString());
    // Read from one row of the table: MariaDB's driver gives no row for a SELECT of a bare
    // placeholder expression.
    EXPECT_EQ(Values(compiled.Sql, compiled.Bindings, u"id = 1"_s), CommonValue(function.ExampleResult))
      << compiled.Sql.toStdString();
  }
}

TEST_P(EngineExpressionsConformanceTest, TextHoldingSqlStaysAValue)
{
  const QString attack = u"x'); DROP TABLE expression_rows; --"_s;
  // Inside a text of the expression language a quote is written twice. The copy is doubled because
  // replace changes the string it is called on, and the plain form is needed for the comparisons
  // below.
  const QString expression = u"'%1' & [city]"_s.arg(QString(attack).replace(u"'"_s, u"''"_s));
  const Engine::TCompiledExpression compiled = Engine::CompileExpression(expression, FScope, Kind());
  ASSERT_EQ(compiled.Error, QString());
  EXPECT_FALSE(compiled.Sql.contains(u"DROP"_s));
  // The bound value has its single quote back: the doubling belongs to the expression's syntax and
  // must not reach the database.
  EXPECT_TRUE(compiled.Bindings.contains(attack));
  const QStringList rows = Direct(u"SELECT %1 FROM expression_rows ORDER BY id"_s.arg(compiled.Sql), compiled.Bindings);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows.first(), attack + u"Paris"_s);
  // The four rows are still there, so nothing inside the text ran as a statement.
  EXPECT_EQ(Direct(u"SELECT COUNT(*) FROM expression_rows"_s), QStringList{u"4"_s});
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineExpressionsConformanceTest, KindTableKinds(), KindTableKindName);

// A scope written by hand for tests that compile without running anything, so no table stands
// behind it. It has one field of each type used, a field name with a blank, and the parameter rate
// with the value 0.2.
Engine::TExpressionScope SmallScope()
{
  return {{{u"amount"_s, TExpressionType::Number, u"\"amount\""_s},
           {u"city"_s, TExpressionType::Text, u"\"city\""_s},
           {u"sold on"_s, TExpressionType::Date, u"\"sold on\""_s},
           {u"paid"_s, TExpressionType::Boolean, u"\"paid\""_s}},
          {{u"rate"_s, TExpressionType::Number, 0.2}}};
}

// A place is line:column, both counted from 1. In "[amount] * 2 + [amout]" the bracket of the
// unknown field is character 16; after a line break the column starts again, so {rat} behind two
// blanks is at 2:3. Type errors point at the operator or the argument, and an expression that ends
// too soon points one past its last character.
TEST(EngineExpressions, BadExpressionsFailNamingThePlace)
{
  const struct {
    const char* Expression;
    const char* Error;
  } cases[] = {
    {"", "1:1: the expression is empty"},
    {"[amount] * 2 + [amout]", "1:16: unknown field 'amout'"},
    {"[amount] *\n  {rat}", "2:3: unknown parameter 'rat'"},
    {"amount + 1", "1:1: unknown name 'amount': a field is written [name], a parameter {name}"},
    {"SUMM([amount])", "1:1: unknown function 'SUMM'"},
    {"ROUND([amount])", "1:1: ROUND takes 2 arguments, not 1"},
    {"UPPER([amount])", "1:7: argument 1 of UPPER must be a text, not a number"},
    {"[city] + 1", "1:8: '+' needs a number, not a text"},
    {"[amount] = 'ten'", "1:10: '=' cannot compare a number with a text"},
    {"[paid] < TRUE", "1:8: '<' cannot order true and false values"},
    {"[amount] AND [paid]", "1:10: 'AND' needs a true or false value, not a number"},
    {"IF([paid], 1, 'one')", "1:15: the values of IF must be of one type, not a number and a text"},
    {"'open", "1:1: the text is not closed with '"},
    {"[amount", "1:1: the field name is not closed with ]"},
    {"(1 + 2", "1:7: ')' expected, not the end of the expression"},
    {"1 +", "1:4: the expression ends too early"},
    {"1 2", "1:3: unexpected '2'"},
    {"[amount] ; DROP", "1:10: unexpected character ';'"},
    {"12abc", "1:1: '12abc' is not a number"},
    {"[city] IS 1", "1:11: 'IS' needs NULL or NOT NULL, not '1'"},
    {"1 < 2 < 3", "1:7: unexpected '<'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expression);
    const Engine::TCompiledExpression compiled =
      Engine::CompileExpression(QString::fromUtf8(c.Expression), SmallScope(), TConnectionKind::Sqlite);
    EXPECT_EQ(compiled.Error, QString::fromUtf8(c.Error));
    // A failed compile hands out no SQL, so a caller cannot run part of an expression by
    // overlooking the error.
    EXPECT_TRUE(compiled.Sql.isEmpty());
  }
}

// Tries the depth limit with each way of nesting in turn: parentheses, signs, a chain of operators
// and function calls.
TEST(EngineExpressions, TheTreeIsBoundedInLengthAndDepth)
{
  const Engine::TExpressionScope scope = SmallScope();
  const auto error = [&](const QString& text) {
    return Engine::CompileExpression(text, scope, TConnectionKind::Sqlite).Error;
  };
  // One level above the limit, the smallest count that has to fail.
  const int deep = Engine::MaxExpressionDepth + 1;
  // The column is worked out from the constant, since the parenthesis one too many stands at
  // column 101. The 100 in the text is written out and does not follow the constant.
  EXPECT_EQ(error(QString(deep, u'(') + u'1' + QString(deep, u')')),
            u"1:%1: the expression is nested deeper than 100 levels"_s.arg(Engine::MaxExpressionDepth + 1));
  EXPECT_TRUE(error(QString(deep, u'-') + u'1').contains(u"nested deeper"_s));
  // A long sum has no brackets, yet each further "+ 1" puts the sum so far one level deeper in the
  // tree, so 101 of them fail while the 90 at the end of this test pass.
  EXPECT_TRUE(error(u"1"_s + QString(u" + 1"_s).repeated(deep)).contains(u"nested deeper"_s));
  // The part before the first ": " is the place, which is cut off here; the message alone is
  // compared.
  EXPECT_EQ(error(u"ABS("_s.repeated(deep) + u'1' + QString(deep, u')')).section(u": "_s, 1),
            u"the expression is nested deeper than 100 levels"_s);
  // Blanks count towards the length: 10001 of them and one digit are too long although the
  // expression itself is tiny.
  EXPECT_EQ(error(QString(Engine::MaxExpressionLength + 1, u' ') + u'1'),
            u"1:1: the expression is longer than 10000 characters"_s);
  // Within the bounds the same shapes compile.
  EXPECT_EQ(error(QString(50, u'(') + u'1' + QString(50, u')')), QString());
  EXPECT_EQ(error(u"1"_s + QString(u" + 1"_s).repeated(90)), QString());
}

TEST(EngineExpressions, ReferencesCompileToTheirScopeAndValuesAreBoundInTextOrder)
{
  Engine::TExpressionScope scope = SmallScope();
  // This field's SQL has a placeholder of its own and brings the value 5 for it, as a calculated
  // field does.
  scope.Fields.append({u"net"_s, TExpressionType::Number, u"\"amount\" - ?"_s, {5}});
  const Engine::TCompiledExpression compiled = Engine::CompileExpression(
    u"IF([sold on] >= '2024-01-01', [net] * {rate}, 0) & [city]"_s, scope, TConnectionKind::PostgreSql);
  ASSERT_EQ(compiled.Error, QString());
  EXPECT_EQ(compiled.Type, TExpressionType::Text);
  EXPECT_EQ(compiled.Fields, (QStringList{u"sold on"_s, u"net"_s, u"city"_s}));
  // Placeholders are positional, so the values must stand in the order of their question marks:
  // the date text, the 5 inside [net], the 0.2 of {rate}, then the literal 0. [city] adds none.
  // Gathering field values apart from literals would bind them to the wrong places.
  EXPECT_EQ(compiled.Bindings, (QVariantList{u"2024-01-01"_s, 5, 0.2, 0}));
  EXPECT_EQ(compiled.Sql.count(u'?'), 4);
  EXPECT_TRUE(compiled.Sql.contains(u"(\"sold on\") >= CAST(CAST(? AS TEXT) AS DATE)"_s)) << compiled.Sql.toStdString();
  // A closing bracket inside a name is doubled: a]b becomes [a]]b], and x} becomes {x}}} with the
  // last brace closing the identifier.
  EXPECT_EQ(Engine::FieldIdentifierText(u"a]b"_s), u"[a]]b]"_s);
  EXPECT_EQ(Engine::ParameterIdentifierText(u"x}"_s), u"{x}}}"_s);
  // The identifiers the engine hands out read back as the same names.
  scope.Fields.append({u"a]b"_s, TExpressionType::Number, u"\"a]b\""_s});
  EXPECT_EQ(Engine::ParseExpression(Engine::FieldIdentifierText(u"a]b"_s) + u" + 1"_s, scope).Fields,
            QStringList{u"a]b"_s});
}

// Checks the function table against itself, so that a new entry with a forgotten description,
// argument or SQL form fails here.
TEST(EngineExpressions, EveryFunctionIsDescribedWithItsPlaceholders)
{
  QStringList names;
  for (const Engine::TExpressionFunction& function : Engine::ExpressionFunctions()) {
    SCOPED_TRACE(function.Name.toStdString());
    EXPECT_FALSE(names.contains(function.Name));
    names.append(function.Name);
    EXPECT_TRUE(function.FullName.startsWith(function.Name + u'('));
    // Each pair is the start and length of an argument name within FullName.
    const auto placeholders = Engine::FunctionPlaceholders(function);
    ASSERT_EQ(size_t(placeholders.size()), function.ArgumentTypes.size());
    ASSERT_EQ(placeholders.size(), function.Parameters.size());
    for (qsizetype i = 0; i < placeholders.size(); ++i) {
      const QString argument = function.FullName.mid(placeholders[i].first, placeholders[i].second);
      // The description of an argument starts with the same word as its placeholder, followed by a
      // colon, and stands in the same order.
      EXPECT_TRUE(function.Parameters[i].startsWith(argument + u": "_s)) << argument.toStdString();
    }
    EXPECT_FALSE(function.Group.isEmpty());
    EXPECT_FALSE(function.Description.isEmpty());
    EXPECT_FALSE(function.Sqlite.isEmpty() || function.PostgreSql.isEmpty() || function.MySql.isEmpty());
  }
  // Both spellings must find the same table entry, as lookup ignores case.
  EXPECT_EQ(Engine::FindExpressionFunction(u"round"_s), Engine::FindExpressionFunction(u"ROUND"_s));
  const Engine::TExpressionFunction* replace = Engine::FindExpressionFunction(u"REPLACE"_s);
  ASSERT_NE(replace, nullptr);
  // "REPLACE(" is 8 characters long, so the first argument starts at 8. Its 4 characters and the
  // ", " lead to 14, and 6 more with the next ", " lead to 22.
  EXPECT_EQ(Engine::FunctionPlaceholders(*replace),
            (QList<std::pair<qsizetype, qsizetype>>{{8, 4}, {14, 6}, {22, 11}}));
}

} // namespace
