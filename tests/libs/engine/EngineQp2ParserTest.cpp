// The completion parser: statements with their tables and syntax issues, incremental parses
// that equal full ones, and the sharing of unchanged results.
#include "query/EngineQp2Parser.h"

#include "cc_engine.h"

#include <gtest/gtest.h>

namespace {

// Runs the completion parser over short SQL texts in three dialects and checks the statements,
// table references and issues it reports. Parse feeds a text to a parser handle and returns a
// result that the test reads and then deletes, while the handle deletes the parser at the end of
// its scope. An earlier result can be passed back in with the place where the text changed, which
// is how the incremental and unchanged-text tests work.
constexpr int32_t Sqlite = 4, PostgreSql = 2, MariaDb = 6;

struct TParserHandle {
  explicit TParserHandle(int32_t kind) : Handle(Engine::Qp2Create(0, kind)) {}
  ~TParserHandle() { Engine::Qp2Delete(0, Handle); }
  TDeverirHandle Handle;
};

// The length passed on is the byte count of the UTF-8 text, so from is a byte offset too. With the
// defaults it is a full parse; an incremental one needs both from and previous. The previous
// result stays the caller's to delete.
const TParseResultView* Parse(const TParserHandle& parser, const QByteArray& sql, int64_t from = 0,
                              const TParseResultView* previous = nullptr)
{
  return Engine::Qp2ParseQuery(0, parser.Handle, sql.constData(), sql.size(), 0, from, previous);
}

TEST(EngineQp2Parser, TablesAndAliasesOfEachStatement)
{
  TParserHandle parser(Sqlite);
  // Covers an alias with and without "as", a quoted name holding a space, a doubled quote that
  // stands for one (d"e), and a subselect whose table u counts towards the update around it.
  const QByteArray sql = "select * from a x, \"b c\" as y join main.\"d\"\"e\" z on z.id = x.id;\n"
                         "update t set v = 1 where id in (select id from u);\ninsert into \"漢\" values (1)";
  const TParseResultView* result = Parse(parser, sql);
  ASSERT_NE(result, nullptr);
  const std::vector<Engine::TQp2Statement>& statements = *Engine::Qp2Statements(result);
  // Stops the test here on a wrong count, since the lines below index three statements.
  ASSERT_EQ(statements.size(), 3u);
  using Ref = Engine::TQp2TableRef;
  EXPECT_EQ(statements[0].Tables, (std::vector<Ref>{{"", "a", "x"}, {"", "b c", "y"}, {"main", "d\"e", "z"}}));
  EXPECT_EQ(statements[1].Tables, (std::vector<Ref>{{"", "t", ""}, {"", "u", ""}}));
  EXPECT_EQ(statements[2].Tables, (std::vector<Ref>{{"", "漢", ""}}));
  EXPECT_EQ(result->issueCount, 0);
  Engine::Qp2ParseResultDelete(0, result);
}

TEST(EngineQp2Parser, SyntaxIssuesWithTheirPlaces)
{
  struct Case {
    int32_t kind;
    QByteArray sql;
    std::vector<Engine::TQp2Issue> issues; // messages compared as text
  };
  // Positions and lengths count bytes from the start of the whole text: the string opened at 7 is
  // 6 long, one for the quote, two for é and three for 漢. In the last case the parenthesis is at
  // 17, not at 7 within its own statement. Cases with an empty list hold parentheses inside
  // quotes, dollar quotes or comments, which must not be counted.
  const Case cases[] = {
    {Sqlite, "select 'é漢", {{7, 6, "Unterminated string"}}},
    {Sqlite, "select (1 + 2", {{7, 1, "Missing closing parenthesis"}}},
    {PostgreSql, "select 1)", {{8, 1, "Unexpected closing parenthesis"}}},
    {PostgreSql, "select \"a", {{7, 2, "Unterminated quoted name"}}},
    {PostgreSql, "select $x$ ; ( $x$", {}},
    {MariaDb, "select 'it\\'s' /* c", {{15, 4, "Unterminated comment"}}},
    {MariaDb, "select \")\" -- (", {}},
    {Sqlite, "select 1; select (", {{17, 1, "Missing closing parenthesis"}}},
  };
  for (const Case& c : cases) {
    TParserHandle parser(c.kind);
    const TParseResultView* result = Parse(parser, c.sql);
    ASSERT_NE(result, nullptr) << c.sql.constData();
    // Must hold before the loop, which reads as many issues as the case expects.
    ASSERT_EQ(result->issueCount, int64_t(c.issues.size())) << c.sql.constData();
    for (size_t i = 0; i < c.issues.size(); ++i) {
      EXPECT_EQ(result->issues[i].position, c.issues[i].Position) << c.sql.constData();
      EXPECT_EQ(result->issues[i].length, c.issues[i].Length) << c.sql.constData();
      EXPECT_STREQ(result->issues[i].message, c.issues[i].Message) << c.sql.constData();
    }
    Engine::Qp2ParseResultDelete(0, result);
  }
}

TEST(EngineQp2Parser, IncrementalParsesEqualFullParses)
{
  const QByteArray base = "select * from a x;\nselect (1 from b;\nupdate \"c d\" set v = 'é';\nselect 2";
  struct Edit {
    const char* name;
    qsizetype position;
    qsizetype removed;
    QByteArray inserted;
  };
  // Each position is the first byte that changes. The quote put at 0 runs on to the one before é,
  // swallowing the semicolons between, so the statement boundaries after the edit move as well.
  const Edit edits[] = {
    {"append a statement", base.size(), 0, ";\nselect * from e"},
    {"close a parenthesis", base.indexOf("(1") + 2, 0, ")"},
    {"rename a table", base.indexOf("\"c d\""), 5, "漢"},
    {"join two statements", base.indexOf(";\nupdate"), 1, ""},
    {"open a string at the start", 0, 0, "'"},
    {"delete everything after the first", base.indexOf(';') + 1, base.size() - base.indexOf(';') - 1, ""},
  };
  for (const Edit& edit : edits) {
    TParserHandle parser(PostgreSql);
    const TParseResultView* before = Parse(parser, base);
    QByteArray changed = base;
    changed.replace(edit.position, edit.removed, edit.inserted);
    const TParseResultView* incremental = Parse(parser, changed, edit.position, before);
    const TParseResultView* full = Parse(parser, changed);
    // Also guards the deletes below: were both the same result, it would be deleted twice.
    ASSERT_NE(incremental, before) << edit.name;
    EXPECT_EQ(*Engine::Qp2Statements(incremental), *Engine::Qp2Statements(full)) << edit.name;
    for (const TParseResultView* result : {before, incremental, full})
      Engine::Qp2ParseResultDelete(0, result);
  }
}

TEST(EngineQp2Parser, AnUnchangedTextKeepsItsResultAndAnEmptyOneHasNone)
{
  TParserHandle parser(Sqlite);
  const TParseResultView* first = Parse(parser, "select 1");
  // With -1 as the change position the same pointer comes back, so the single delete at the end
  // covers both calls.
  EXPECT_EQ(Parse(parser, "select 1", -1, first), first);
  EXPECT_EQ(Parse(parser, ""), nullptr);
  EXPECT_EQ(Engine::Qp2ParseQuery(0, 0, "select 1", 8, 0, 0, nullptr), nullptr) << "unknown parser";
  Engine::Qp2ParseResultDelete(0, first);
}

TEST(EngineQp2Parser, CreateStatementsAreFound)
{
  EXPECT_TRUE(Engine::Qp2ContainCreateSQL(0, Sqlite, "select 1; CREATE TABLE t (a)"));
  // The words inside a string or a comment do not count as a statement.
  EXPECT_FALSE(Engine::Qp2ContainCreateSQL(0, Sqlite, "select 'create table'; -- create"));
  EXPECT_FALSE(Engine::Qp2ContainCreateSQL(0, PostgreSql, nullptr));
}

} // namespace
