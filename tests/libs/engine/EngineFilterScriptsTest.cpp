// Filter and sort scripts: what a filter reads as and back, texts that do not read and where, and
// the profile store.
#include "query/EngineFilterScripts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Engine::TFilterOperator;
using Engine::TTableViewFilter;

// Order counts as well as content: the same filters in another order are not equal, which suits
// scripts whose parts are written in list order.
bool SameFilters(const QList<TTableViewFilter>& a, const QList<TTableViewFilter>& b)
{
  // The size check comes first because the loop indexes both lists by the positions of the first;
  // a shorter second list would be read past its end.
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a.at(i).Column != b.at(i).Column || a.at(i).Operator != b.at(i).Operator || a.at(i).Value != b.at(i).Value)
      return false;
  return true;
}

TEST(EngineFilterScripts, AFilterReadsAsItsScriptAndBack)
{
  struct TCase {
    QList<TTableViewFilter> Filters;
    QString Script;
  };
  // Each script is spelled exactly as FilterScript writes it, so one text serves both directions.
  // Names stand in double quotes and texts in single ones, with a quote inside doubled: it's
  // becomes 'it''s'. No filters and the empty text stand for each other.
  const TCase cases[] = {
    {{}, u""_s},
    {{{u"id"_s, TFilterOperator::Equal, qlonglong(5)}}, u"\"id\" = 5"_s},
    {{{u"say \"hi\""_s, TFilterOperator::NotEqual, u"it's"_s}}, u"\"say \"\"hi\"\"\" <> 'it''s'"_s},
    {{{u"f"_s, TFilterOperator::LessOrEqual, -2.5}, {u"ok"_s, TFilterOperator::Equal, true}},
     u"\"f\" <= -2.5 AND \"ok\" = TRUE"_s},
    {{{u"n"_s, TFilterOperator::IsNull, {}}, {u"m"_s, TFilterOperator::IsNotNull, {}}},
     u"\"n\" IS NULL AND \"m\" IS NOT NULL"_s},
    {{{u"name"_s, TFilterOperator::Contains, u"50%_off"_s}}, u"\"name\" CONTAINS '50%_off'"_s},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Engine::FilterScript(c.Filters), c.Script);
    QString error;
    const auto read = Engine::ParseFilterScript(c.Script, error);
    // Fatal, because the next check dereferences the result.
    ASSERT_TRUE(read) << c.Script.toStdString() << ": " << error.toStdString();
    EXPECT_TRUE(SameFilters(*read, c.Filters)) << c.Script.toStdString();
  }
  // Bare and backquoted names, other spellings of the keywords and operators.
  QString error;
  // Only read, not written back: FilterScript would give the double-quoted names, <> and
  // upper-case keywords instead.
  const auto read = Engine::ParseFilterScript(u"qty != 3 and `a b` is not null AND x contains 'y'"_s, error);
  ASSERT_TRUE(read) << error.toStdString();
  EXPECT_TRUE(SameFilters(*read, {{u"qty"_s, TFilterOperator::NotEqual, qlonglong(3)},
                                  {u"a b"_s, TFilterOperator::IsNotNull, {}},
                                  {u"x"_s, TFilterOperator::Contains, u"y"_s}}));
}

TEST(EngineFilterScripts, ATextThatDoesNotReadIsNamedWhereItWentWrong)
{
  struct TCase {
    const char* Script;
    const char* Named;
  };
  // Positions count characters from 1. "qty = " has six, so the missing value is told at 7; in
  // "qty == 1" the second equals sign is the sixth. A text left open is told at its opening quote,
  // character 8, not at the end.
  const TCase cases[] = {
    {"qty = ", "a value at character 7, not the end"},
    {"qty == 1", "a value at character 6"},
    {"'qty' = 1", "a column at character 1"},
    {"a = 1 OR b = 2", "AND at character 7"},
    {"name = 'open", "a value at character 8"},
    {"name CONTAINS 5", "a text at character 15"},
    {"n IS 5", "NULL at character 6"},
    {"a = 1; DROP TABLE t", "AND at character 6"},
  };
  for (const TCase& c : cases) {
    QString error;
    EXPECT_FALSE(Engine::ParseFilterScript(QString::fromUtf8(c.Script), error)) << c.Script;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Named))) << c.Script << ": " << error.toStdString();
  }
}

TEST(EngineFilterScripts, ASortReadsAsItsScriptAndBack)
{
  EXPECT_EQ(Engine::SortScript({u"id"_s, Engine::TColumnSortType::Descending}), u"\"id\" DESC"_s);
  // The default order means no sort, so the column is dropped and nothing is written.
  EXPECT_EQ(Engine::SortScript({u"id"_s, Engine::TColumnSortType::Default}), QString());
  QString error;
  // A name with no direction after it reads as ascending.
  const auto sort = Engine::ParseSortScript(u"`order date`"_s, error);
  ASSERT_TRUE(sort);
  EXPECT_EQ(sort->Column, u"order date"_s);
  EXPECT_EQ(sort->Order, Engine::TColumnSortType::Ascending);
  // Blank text is a valid sort with the default order, not a failure, so the result can be
  // dereferenced.
  EXPECT_EQ(Engine::ParseSortScript(u"  "_s, error)->Order, Engine::TColumnSortType::Default);
  // A sort has one column: reading stops at the comma, where a direction or the end was due.
  EXPECT_FALSE(Engine::ParseSortScript(u"id DESC, name"_s, error));
  EXPECT_TRUE(error.contains(u"ASC, DESC or the end"_s)) << error.toStdString();
}

TEST(EngineFilterScripts, ProfilesAreKeptPerTableAndName)
{
  const QString table = u"profiles-test-table"_s;
  Engine::TFilterProfile profile;
  profile.Filters = {{u"id"_s, TFilterOperator::Greater, qlonglong(3)}};
  profile.Sort = {u"id"_s, Engine::TColumnSortType::Descending};
  EXPECT_FALSE(Engine::KeepFilterProfile(table, u" "_s, profile, false));
  // With true as the last argument a name already taken is refused, as the repeated call shows;
  // with false the stored profile is replaced.
  EXPECT_TRUE(Engine::KeepFilterProfile(table, u"big"_s, profile, true));
  EXPECT_FALSE(Engine::KeepFilterProfile(table, u"big"_s, profile, true));
  profile.Filters.clear();
  EXPECT_TRUE(Engine::KeepFilterProfile(table, u"big"_s, profile, false));
  // The stored profile had one filter, so an empty list proves that the second keep replaced it.
  EXPECT_TRUE(Engine::FindFilterProfile(table, u"big"_s)->Filters.isEmpty());
  EXPECT_FALSE(Engine::FindFilterProfile(table + u"2"_s, u"big"_s));
  // Dropping answers whether there was something to drop, so the second call is false and the test
  // leaves no profile behind.
  EXPECT_TRUE(Engine::DropFilterProfile(table, u"big"_s));
  EXPECT_FALSE(Engine::DropFilterProfile(table, u"big"_s));
}

} // namespace
