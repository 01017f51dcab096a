/*
 * Checks two text functions of the engine against tables of cases: SplitScript, which cuts an SQL
 * script into its statements, and DequoteText, which takes one level of quotes off a text. Each
 * row of a table runs as a test of its own, named after the row, and compares the function's
 * result with the expected text. The rows share no state and need no server, so a new rule is
 * covered by adding a row.
 */
#include "sql/EngineScriptSplitter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Name becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits and underscores.
struct TScriptSplitCase {
  const char* Name;
  const char* Script;
  std::vector<std::string> Statements;
};

// GoogleTest finds this by argument lookup, so it has to stay in the type's namespace. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const TScriptSplitCase& splitCase, std::ostream* out) { *out << splitCase.Name; }

const TScriptSplitCase SplitCases[] = {
  {"Empty", "", {}},
  {"OnlyWhiteSpace", " \n\t\r\n ", {}},
  {"LastStatementNeedsNoDelimiter", "SELECT 1", {"SELECT 1"}},
  {"StatementsAreTrimmed", "  SELECT 1 ;\n\tSELECT 2;  ", {"SELECT 1", "SELECT 2"}},
  {"EmptyStatementsAreSkipped", ";;SELECT 1;; ;", {"SELECT 1"}},
  {"DelimiterInSingleQuotes", "SELECT 'a;b'; SELECT 2", {"SELECT 'a;b'", "SELECT 2"}},
  {"DoubledSingleQuote", "SELECT 'it''s;'; SELECT 2", {"SELECT 'it''s;'", "SELECT 2"}},
  {"BackslashEscapesSingleQuote", "SELECT 'a\\';b'; SELECT 2", {"SELECT 'a\\';b'", "SELECT 2"}},
  {"DoubleQuotesWithBothEscapes", "SELECT \"x;\"\"y\\\";\"; SELECT 2", {"SELECT \"x;\"\"y\\\";\"", "SELECT 2"}},
  {"BackslashDoesNotEscapeBacktick", "SELECT `a\\`;SELECT `b``;c`", {"SELECT `a\\`", "SELECT `b``;c`"}},
  {"CommentMarksInQuotesAreText", "SELECT '#x', '-- y', '/* z'; SELECT 2", {"SELECT '#x', '-- y', '/* z'", "SELECT 2"}},
  {"DashDashSpaceComment", "SELECT 1; -- note; here\nSELECT 2;", {"SELECT 1", "SELECT 2"}},
  {"DashDashTabComment", "SELECT 1 --\tnote;\n;", {"SELECT 1"}},
  {"DashDashAtTheEndIsAComment", "SELECT 1 --", {"SELECT 1"}},
  {"DashDashBeforeTextIsArithmetic", "SELECT 1--1;SELECT 2", {"SELECT 1--1", "SELECT 2"}},
  {"HashComment", "# head; line\nSELECT 1 # tail;\n;", {"SELECT 1"}},
  {"BlockCommentsAroundAreLeftOutInsideKept", "/* a; b */ SELECT /* c; */ 1 /* d */;", {"SELECT /* c; */ 1"}},
  {"LineCommentInsideIsKept", "SELECT 1, -- one;\n  2;", {"SELECT 1, -- one;\n  2"}},
  {"OnlyCommentsMakeNoStatement", "SELECT 1; /* end */ -- x\n# y", {"SELECT 1"}},
  {"ExecutableCommentIsText", "/*!40101 SET NAMES utf8 */;\nSELECT 1;", {"/*!40101 SET NAMES utf8 */", "SELECT 1"}},
  {"DelimiterCommand",
   "DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\nDELIMITER ;\nSELECT 3;",
   {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "SELECT 3"}},
  {"DelimiterCommandInAnyCaseAfterComments",
   "-- c\n/* d */ delimiter //\nSELECT 1//SELECT 2 //",
   {"SELECT 1", "SELECT 2"}},
  {"DelimiterCommandTakesOneWordAndItsLine", "DELIMITER ;; rest; of line\nSELECT 1;;", {"SELECT 1"}},
  {"DelimiterCommandRightAfterADelimiter", "SELECT 1;DELIMITER //\nSELECT 2//", {"SELECT 1", "SELECT 2"}},
  {"CustomDelimiterInQuotesIsText", "DELIMITER $$\nSELECT '$$', `$$`$$", {"SELECT '$$', `$$`"}},
  {"DelimiterWordInsideAStatementIsText", "SELECT 1 DELIMITER $$;SELECT 2", {"SELECT 1 DELIMITER $$", "SELECT 2"}},
  {"DelimiterWordWithoutAWordOnItsLineIsText", "DELIMITER  \n;SELECT 1", {"DELIMITER", "SELECT 1"}},
  {"UnterminatedQuoteRunsToTheEnd", "SELECT 'abc; SELECT 2", {"SELECT 'abc; SELECT 2"}},
  {"BackslashAtTheEndOfAnUnterminatedQuote", "SELECT 'a\\", {"SELECT 'a\\"}},
  {"UnterminatedBlockCommentRunsToTheEnd", "SELECT 1; /* open; SELECT 2", {"SELECT 1"}},
  {"WindowsLineEnds", "SELECT 1;\r\n-- c\r\nSELECT 2;\r\n", {"SELECT 1", "SELECT 2"}},
  {"Utf8TextStaysWhole", "SELECT 'Größe;' ; SELECT `Ärger`", {"SELECT 'Größe;'", "SELECT `Ärger`"}},
};

class SplitScriptTest : public testing::TestWithParam<TScriptSplitCase> {};

TEST_P(SplitScriptTest, GivesTheStatements)
{
  // Taken over as std::string, which GoogleTest prints as readable text when the lists differ.
  std::vector<std::string> statements;
  for (const QByteArray& statement : Engine::SplitScript(GetParam().Script))
    statements.push_back(statement.toStdString());
  EXPECT_EQ(statements, GetParam().Statements);
}

// The last argument names the tests after their rows; otherwise they would be numbered, and
// inserting a row would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(Scripts, SplitScriptTest, testing::ValuesIn(SplitCases),
                         [](const testing::TestParamInfo<TScriptSplitCase>& info) {
                           return std::string(info.param.Name);
                         });

struct TDequoteCase {
  const char* Name;
  const char* Text;
  const char* Dequoted;
};

void PrintTo(const TDequoteCase& dequoteCase, std::ostream* out) { *out << dequoteCase.Name; }

// Quotes come off only when the text starts with a quote, ends with its partner and has that
// closing quote inside only doubled; otherwise it comes back unchanged. In 'a'' the last two
// quotes pair up as a doubled one, which leaves none to close the text. In brackets only the
// closing one is doubled. Unlike in the splitter, a backslash escapes nothing here.
const TDequoteCase DequoteCases[] = {
  {"SingleQuotesWithDoubledQuote", "'it''s'", "it's"},
  {"DoubleQuotesWithDoubledQuote", "\"a\"\"b\"", "a\"b"},
  {"Backticks", "`x`", "x"},
  {"BackticksWithDoubledBacktick", "`a``b`", "a`b"},
  {"Brackets", "[x]", "x"},
  {"BracketsWithDoubledClosingBracket", "[a]]b]", "a]b"},
  {"OpeningBracketInsideStaysSingle", "[a[b]", "a[b"},
  {"EmptyQuotes", "''", ""},
  {"OnlyADoubledQuote", "''''", "'"},
  {"OtherQuotesInsideStay", "'say \"hi\" `x`'", "say \"hi\" `x`"},
  {"BackslashIsNoEscape", "'a\\'", "a\\"},
  {"Utf8Text", "'Größe'", "Größe"},
  {"Unquoted", "plain", "plain"},
  {"Empty", "", ""},
  {"LoneQuote", "'", "'"},
  {"LoneClosingQuoteInside", "'a'b'", "'a'b'"},
  {"DoubledQuoteLeavesNoClosingQuote", "'a''", "'a''"},
  {"NoClosingQuote", "'abc", "'abc"},
  {"MismatchedQuotes", "'abc\"", "'abc\""},
  {"BlanksAround", " 'x' ", " 'x' "},
  {"ClosingBracketFirst", "]x[", "]x["},
};

// A class of its own because a parameterized suite takes a single parameter type.
class DequoteTextTest : public testing::TestWithParam<TDequoteCase> {};

TEST_P(DequoteTextTest, RemovesOneLevelOfQuotes)
{
  // With a std::string on the left the comparison is by content, not by pointer.
  EXPECT_EQ(Engine::DequoteText(GetParam().Text).toStdString(), GetParam().Dequoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, DequoteTextTest, testing::ValuesIn(DequoteCases),
                         [](const testing::TestParamInfo<TDequoteCase>& info) { return std::string(info.param.Name); });

} // namespace
