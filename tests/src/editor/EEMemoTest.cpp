// The script editor control over the real editor library: byte positions, lexers, commands,
// comparison, files, and how it looks in either theme.
#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/MessageBoxes.h"
#include "editor/EEMemo.h"
#include "editor/EEMemoCompleteTarget.h"
#include "editor/EditorCallbacks.h"
#include "editor/EditorSetup.h"
#include "engine/LibEE.h"
#include "support/EditorLibrarySuite.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/ScintillaMessages.h"
#include "support/Waiting.h"
#include "theme/CopyToClipboardButton.h"
#include "theme/ThemePalette.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {


// The options as a test found them, back when it ends: reading the stored options resets their
// defaults and the folders too, which later tests of the same run read.
struct TKeptOptions {
  // These copies are taken when the object is made, so a test declares it before its first call of
  // ReadStoredOptions.
  const TDeverirOptions Options = DeverirOptions;
  const TDeverirOptions OptionDefaults = DeverirOptionDefaults;
  const TFolderOptions Folders = FolderOptions;
  const TFolderOptions FolderDefaults = FolderOptionDefaults;
  const TToolPaths Tools = ToolPaths;
  const TDataFolders Data = DataFolders;
  // Runs on each way out of the test's scope, including the early return of a failed ASSERT.
  ~TKeptOptions()
  {
    DeverirOptions = Options;
    DeverirOptionDefaults = OptionDefaults;
    FolderOptions = Folders;
    FolderOptionDefaults = FolderDefaults;
    ToolPaths = Tools;
    DataFolders = Data;
  }
};

// Each test gets a new editor in a host that SetUp leaves hidden. Tests that need the pointer, the
// focus or pixel positions show the host themselves; the others work on the text and styles alone.
class EEMemoTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    ASSERT_EQ(LibEELoadState(), lsLoaded);
    FHost.resize(480, 240);
    FMemo = new TEEMemo;
    FMemo->InitEditor(&FHost);
  }

  // The blank lines shown under a line to keep two compared editors level.
  static int64_t FillerLinesUnder(TEEMemo* memo, int64_t line)
  {
    // Scintilla draws annotation lines below a text line without their being part of the document,
    // so the filler changes neither byte positions nor line numbers.
    return LibEE::eeSendMessage(memo->EditorKey(), SciAnnotationGetLines, line, 0);
  }

  QWidget FHost;
  TEEMemo* FMemo = nullptr;
};

// The characters stand at bytes 0 (é), 2 (漢), 5 (emoji) and 9 (x), the line break at 10 and b at
// 11, 12 bytes in all. Each position and length the editor takes or gives is counted this way, so
// a caller with a QString index has to convert it first.
TEST_F(EEMemoTest, PositionsAndLengthsAreBytesOfTheUtf8Text)
{
  // é is 2 bytes, 漢 3, the emoji 4.
  const QByteArray text = u"é漢😀x\nb"_s.toUtf8();
  FMemo->SetText(text);
  EXPECT_EQ(FMemo->GetTextLength(), 12);
  EXPECT_EQ(FMemo->GetText(), text);
  struct Case {
    int64_t start, end;
    QString expected;
  };
  // The last two rows set a start after the end. The text and the length must be the same as for
  // the ordered pair.
  const Case cases[] = {{0, 2, u"é"_s}, {2, 5, u"漢"_s}, {5, 9, u"😀"_s}, {9, 5, u"😀"_s}, {5, 2, u"漢"_s}};
  for (const Case& c : cases) {
    FMemo->SetSelectionStart(0, c.start);
    FMemo->SetSelectionEnd(0, c.end);
    EXPECT_EQ(QString::fromUtf8(FMemo->GetSelectedText(0)), c.expected) << c.start << "-" << c.end;
    EXPECT_EQ(FMemo->GetSelectionLength(0), std::abs(c.end - c.start));
  }
  EXPECT_EQ(FMemo->GetLineOfPos(11), 1);
  EXPECT_EQ(FMemo->GetLineStartPos(1), 11);
  // The column is a count of bytes too: x is the fourth character of its line but has column 9.
  EXPECT_EQ(FMemo->GetColumn(9), 9);
  FMemo->InsertText(5, u"é"_s.toUtf8());
  // Start 2 and length 5 cover the 3 bytes of 漢 and the 2 of the é just put in.
  EXPECT_EQ(QString::fromUtf8(FMemo->GetTextInRange(2, 5)), u"漢é"_s);
  FMemo->ReplaceText(0, 2, "e");
  EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), u"e漢é😀x\nb"_s);
}

TEST_F(EEMemoTest, TextModifiedReportsBytePositionsAndSetsModified)
{
  FMemo->SetText(u"漢"_s.toUtf8());
  // Cleared after SetText and before the spy exists, so that both the flag and the signal checked
  // below come from the insertion alone.
  FMemo->SetModified(false);
  QSignalSpy modified(FMemo, &TEEMemo::TextModified);
  FMemo->InsertText(3, u"é"_s.toUtf8());
  ASSERT_EQ(modified.count(), 1);
  // The signal carries the position and then the length: byte 3, right after the ideograph, and
  // the 2 bytes of é.
  EXPECT_EQ(modified[0][0].value<int64_t>(), 3);
  EXPECT_EQ(modified[0][1].value<int64_t>(), 2);
  EXPECT_TRUE(FMemo->Modified());
}

// One editor runs through all rows, so a style left over from the row before would show up as a
// wrong colour type. The colour is asked for directly after SetText, with the host hidden, so the
// answer cannot wait for a paint.
TEST_F(EEMemoTest, TheLexerOfEachLanguageSeesKeywordsStringsCommentsAndNumbers)
{
  struct Case {
    TEECodeLanguage language;
    QString text;
    int64_t position;
    TEESyntaxColorType expected;
  };
  // Positions are bytes. In "SELECT 'é' # note" the quote is at 7, é fills 8 and 9 and the # is at
  // 12, so 13 lies inside the comment. The same text in double quotes is a string for MySQL and an
  // identifier for SQLite. In the CodeCONCAT rows the part in brackets is an identifier and the
  // text outside it is plain.
  const Case cases[] = {
    {CodeMYSQL, u"SELECT 'é' # note"_s, 0, SyntaxColorTypeKeyword},
    {CodeMYSQL, u"SELECT 'é' # note"_s, 8, SyntaxColorTypeString},
    {CodeMYSQL, u"SELECT 'é' # note"_s, 13, SyntaxColorTypeComment},
    {CodeMYSQL, u"SELECT \"x\""_s, 8, SyntaxColorTypeString},
    {CodePGSQL, u"select 42 -- n"_s, 7, SyntaxColorTypeNumber},
    {CodePGSQL, u"select 42 -- n"_s, 11, SyntaxColorTypeComment},
    {CodePGSQL, u"SELECT count(x)"_s, 7, SyntaxColorTypeFunction},
    {CodeSQLITE, u"SELECT \"漢\" FROM t"_s, 8, SyntaxColorTypeIdentifier},
    {CodeSQLITE, u"PRAGMA x"_s, 0, SyntaxColorTypeKeyword},
    {CodeJSON, u"{\"k\": 12}"_s, 6, SyntaxColorTypeNumber},
    {CodeXML, u"<a x=\"1\"/> <!-- c -->"_s, 14, SyntaxColorTypeComment},
    {CodeCPP, u"int x = 0; // c"_s, 0, SyntaxColorTypeKeyword},
    {CodeCPP, u"int x = 0; // c"_s, 12, SyntaxColorTypeComment},
    {CodeJAVA, u"class A { String s = \"é\"; }"_s, 22, SyntaxColorTypeString},
    {CodeMONGODB, u"db.x.find({a: 'é'})"_s, 15, SyntaxColorTypeString},
    {CodeREDIS, u"SET k 'v'"_s, 0, SyntaxColorTypeKeyword},
    {CodeCONCAT, u"a[Field]b"_s, 3, SyntaxColorTypeIdentifier},
    {CodeCONCAT, u"a[Field]b"_s, 0, SyntaxColorTypeDefault},
    {CodeNone, u"SELECT 1"_s, 0, SyntaxColorTypeDefault},
  };
  for (const Case& c : cases) {
    FMemo->SetLanguage(c.language);
    FMemo->SetText(c.text.toUtf8());
    EXPECT_EQ(FMemo->ColorTypeAt(c.position), c.expected)
      << c.language << " " << c.text.toStdString() << " @" << c.position;
  }
  FMemo->SetLanguage(CodeMYSQL);
  FMemo->SetText("SELECT 'abc'");
  // Byte 9 is the b between the quotes; byte 2 is still in SELECT.
  EXPECT_TRUE(FMemo->IsLexedAsString(9));
  EXPECT_FALSE(FMemo->IsLexedAsString(2));
}

// The option counts megabytes: a statement under the default limit is highlighted, a text over a
// one-megabyte limit is not.
TEST_F(EEMemoTest, TheHighlightingLimitIsInMegabytes)
{
  const int32_t saved = DeverirOptions.SyntaxHighlightingSize;
  // The option is global, so the guard puts it back however the test ends.
  const auto restore = qScopeGuard([saved] { DeverirOptions.SyntaxHighlightingSize = saved; });
  struct Case {
    int32_t megabytes;
    QByteArray text;
    TEESyntaxColorType expected;
  };
  // The long text is 8 bytes of SELECT and quote, 1048576 letters and a closing quote, so 1048585
  // bytes: 9 over one megabyte. The last row gives the same text a limit of 0, which stands for no
  // limit, and the keyword is coloured again.
  const Case cases[] = {
    {10, "SELECT 1 FROM t WHERE a = 'x'", SyntaxColorTypeKeyword},
    {1, "SELECT 1 FROM t WHERE a = 'x'", SyntaxColorTypeKeyword},
    {1, "SELECT '" + QByteArray(1048576, 'x') + "'", SyntaxColorTypeDefault},
    {0, "SELECT '" + QByteArray(1048576, 'x') + "'", SyntaxColorTypeKeyword},
  };
  for (const Case& c : cases) {
    DeverirOptions.SyntaxHighlightingSize = c.megabytes;
    QWidget host;
    // A new editor for each row, made after the option is set, so the result does not depend on
    // when an editor reads the limit.
    auto* memo = new TEEMemo;
    memo->InitEditor(&host);
    memo->SetLanguage(CodeMYSQL);
    memo->SetText(c.text);
    EXPECT_EQ(memo->ColorTypeAt(0), c.expected) << c.megabytes << " MB, " << c.text.size() << " bytes";
  }
}

TEST_F(EEMemoTest, ConnectionKindsPickTheirLanguageAndOthersChangeNothing)
{
  // ODBC, conceptual and logical connections share the SQLite language. The rows run in order on
  // one editor, so the last one also shows that ccUnknown takes it from SQLite back to CodeNone.
  const std::pair<TCCConnType, TEECodeLanguage> cases[] = {
    {ccMONGODB, CodeMONGODB},   {ccREDIS, CodeREDIS},    {ccSQLITE, CodeSQLITE}, {ccODBC, CodeSQLITE},
    {ccConceptual, CodeSQLITE}, {ccLogical, CodeSQLITE}, {ccUnknown, CodeNone}};
  for (const auto& [kind, language] : cases) {
    FMemo->SetLanguageWithConnType(kind);
    EXPECT_EQ(FMemo->GetLanguage(), language) << kind;
  }
}

// Two properties are checked for every input: a second run changes nothing, and the minified
// result equals the minified input. The second one catches a word that the layout lost, doubled or
// moved, without spelling out the expected layout.
TEST_F(EEMemoTest, BeautifyLaysOutClausesAndGivesTheSameTextWhenRunAgain)
{
  FMemo->SetLanguage(CodePGSQL);
  // The inputs hold what a formatter must not break up or mix in with the words around it: a
  // nested select, a semicolon between statements, both kinds of comment, a doubled quote, quoted
  // names, non-ASCII text, a semicolon inside dollar quotes and a :: cast.
  const QByteArray inputs[] = {
    "select a, b from t join u on t.id = u.id where a = 1 and b in (1, 2) order by a",
    "SELECT * FROM (select x from y where z > 2) s; -- done\nupdate t set a = 1, b = 2 where c = 'it''s'",
    "select count(*) from t group by a having sum(b) > 0 /* note */ limit 5",
    "insert into \"Tab le\" (\"a\", b) values (1, 'é漢')",
    "select $$ body ; $$, e::text from t left outer join v using (k)",
  };
  for (const QByteArray& input : inputs) {
    FMemo->SetText(input);
    FMemo->Beautify(20, true);
    const QByteArray once = FMemo->GetText();
    FMemo->Beautify(20, true);
    EXPECT_EQ(FMemo->GetText(), once) << input.constData();
    // Nothing but layout and keyword case changes: the words stay, in order.
    FMemo->Minify(true);
    const QByteArray minified = FMemo->GetText();
    FMemo->SetText(input);
    FMemo->Minify(true);
    // Both sides went through the same Minify, one by way of Beautify and one directly, so the
    // difference in line breaks and keyword case is gone before they are compared.
    EXPECT_EQ(FMemo->GetText(), minified) << input.constData();
  }
  FMemo->SetText("select a, b from t where a = 1 and b = 2");
  FMemo->Beautify(20, true);
  // The exact layout for one plain statement: each clause starts a line, and further columns and
  // conditions are indented by two spaces.
  EXPECT_EQ(FMemo->GetText(), "SELECT a,\n  b\nFROM t\nWHERE a = 1\n  AND b = 2");
}

// The member z stands before a in the input and must stay there, so the members may not pass
// through a sorted map. An empty object stays on one line as {}.
TEST_F(EEMemoTest, JsonBeautifyKeepsMemberOrderAndLeavesBrokenJsonAlone)
{
  FMemo->SetLanguage(CodeJSON);
  FMemo->SetText(R"({"z":1,"a":[true,{"é":"x y"}],"e":{}})");
  FMemo->Beautify(0, false);
  const QByteArray expected =
    "{\n  \"z\": 1,\n  \"a\": [\n    true,\n    {\n      \"é\": \"x y\"\n    }\n  ],\n  \"e\": {}\n}";
  EXPECT_EQ(FMemo->GetText(), expected);
  FMemo->Beautify(0, false);
  EXPECT_EQ(FMemo->GetText(), expected);
  // The array is closed by a brace, so this is not valid JSON. The text must come back as it was,
  // not cut off or half laid out.
  FMemo->SetText(R"({"a": [1, 2})");
  FMemo->Beautify(0, false);
  EXPECT_EQ(FMemo->GetText(), R"({"a": [1, 2})");
}

// Beautify, Clear and SetText are commands of the program and write even while the editor is
// read-only. Each must leave the flag set afterwards, or the user could type into a text meant for
// reading.
TEST_F(EEMemoTest, ReformattingAReadOnlyEditorChangesTheTextAndKeepsItReadOnly)
{
  FMemo->SetLanguage(CodeSQLITE);
  FMemo->SetText("select 1 from t");
  FMemo->SetReadOnly(true);
  FMemo->Beautify(20, true);
  EXPECT_EQ(FMemo->GetText(), "SELECT 1\nFROM t");
  EXPECT_TRUE(FMemo->ReadOnly());
  FMemo->InsertText(0, "-- x\n");
  FMemo->Clear();
  EXPECT_EQ(FMemo->GetTextLength(), 0);
  EXPECT_TRUE(FMemo->ReadOnly());
  // The flag is still on from above, so this shows that a new text can be loaded without lifting
  // it first.
  FMemo->SetText("kept");
  EXPECT_EQ(FMemo->GetText(), "kept");
}

TEST_F(EEMemoTest, QuotedCopyWritesTheTextAsAStringOfEachLanguage)
{
  // The text has quotes, a dollar sign, a two-byte letter and a CR LF, one thing for each rule.
  // Quotes get a backslash except in Delphi, which quotes with apostrophes; PHP escapes the dollar
  // as well, since it would start a variable there. The line break becomes \n, or #13#10 in
  // Delphi, at the end of the first literal. The literals are joined by +, by a dot in PHP, or
  // simply by standing next to each other in C and Objective-C.
  const std::pair<TEECopyWithLanguage, QString> cases[] = {
    {CopyWithLanguageOBJC, u"@\"a \\\"$\\\" é\\n\"\n@\"b\""_s},
    {CopyWithLanguageJAVA, u"\"a \\\"$\\\" é\\n\" +\n\"b\""_s},
    {CopyWithLanguagePHP, u"\"a \\\"\\$\\\" é\\n\" .\n\"b\""_s},
    {CopyWithLanguageC, u"\"a \\\"$\\\" é\\n\"\n\"b\""_s},
    {CopyWithLanguageDELPHI, u"'a \"$\" é' + #13#10 +\n'b'"_s},
  };
  FMemo->SetText(u"a \"$\" é\r\nb"_s.toUtf8());
  for (const auto& [language, expected] : cases) {
    // Emptied for each row, so a copy that did nothing cannot pass on the text of the row before.
    QGuiApplication::clipboard()->clear();
    FMemo->CopyQuotedString(language);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected) << language;
  }
  QGuiApplication::clipboard()->setText(u"unchanged"_s);
  // A value that is none of the languages above must leave the clipboard as it was, not empty it.
  FMemo->CopyQuotedString(static_cast<TEECopyWithLanguage>(9));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"unchanged"_s);
}

TEST_F(EEMemoTest, ComparisonPutsFillerLinesWhereTheOtherSideHasMore)
{
  QWidget otherHost;
  auto* other = new TEEMemo;
  other->InitEditor(&otherHost);
  FMemo->SetText("a\nb\nc");
  other->SetText("a\nx\ny\nb\nc\nd");
  FMemo->CompareText(other);
  EXPECT_TRUE(FMemo->TextComparatorIsActive());
  EXPECT_TRUE(other->TextComparatorIsActive());
  EXPECT_EQ(FillerLinesUnder(FMemo, 0), 2);
  EXPECT_EQ(FillerLinesUnder(FMemo, 2), 1);
  EXPECT_EQ(FillerLinesUnder(FMemo, 1), 0);
  for (int line = 0; line < 6; ++line)
    EXPECT_EQ(FillerLinesUnder(other, line), 0) << line;
  // An edit on either side is compared again.
  other->ReplaceText(0, other->GetTextLength(), "a\nb\nc");
  // The new comparison need not have happened when ReplaceText returns, so the test waits with
  // events running until the filler is gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FillerLinesUnder(FMemo, 0) == 0; }, 20000));
  // One call on either side ends the comparison for both editors.
  FMemo->DisableCompareText(other);
  EXPECT_FALSE(FMemo->TextComparatorIsActive());
  EXPECT_FALSE(other->TextComparatorIsActive());
}

// The byte offsets are cat 0, category 4, Cat 13, cat9 17, cät 22 and the last cat 27, with the
// end at 30. The ä takes two bytes, so the last word is one further on than its character count
// says.
TEST_F(EEMemoTest, FindAndReplaceHonourRegexWholeWordDirectionAndRange)
{
  struct Case {
    const char* name;
    QString search;
    bool matchCase, wholeWord, regex, backwards, inRange;
    int64_t caret;
    int64_t expectedStart; // -1: not found
  };
  // "cat category Cat cat9 cät cat"
  const QByteArray text = u"cat category Cat cat9 cät cat"_s.toUtf8();
  // From caret 1, matching case, the plain search meets category at 4, and whole word goes on past
  // Cat and cat9 to 27. Without case, the whole word is Cat at 13. The dot of c.t\s must take both
  // bytes of ä to match at 22. Backwards from 28 the word at 27 does not end before the caret, so
  // the match is the one at 0.
  const Case cases[] = {
    {"plain, from the caret", u"cat"_s, true, false, false, false, false, 1, 4},
    {"whole word skips category", u"cat"_s, true, true, false, false, false, 1, 27},
    {"case-insensitive", u"CAT"_s, false, true, false, false, false, 1, 13},
    {"regex", u"c[aä]t[0-9]"_s, true, false, true, false, false, 0, 17},
    {"regex over a two-byte letter", u"c.t\\s"_s, true, false, true, false, false, 18, 22},
    {"backwards", u"cat"_s, true, true, false, true, false, 28, 0},
    {"in range only", u"cat"_s, true, false, false, false, true, 21, -1},
  };
  for (const Case& c : cases) {
    FMemo->SetText(text);
    // The range is "Cat cat9 " (13 to 22); cat at 17 lies in it but not after the caret.
    FMemo->SetSelectionStart(0, 13);
    FMemo->SetSelectionEnd(0, 22);
    // The range is fixed from the selection before the caret is placed. It is set in every row, so
    // the rows that do not ask for it also show that a stored range is ignored then.
    FMemo->SetFindAndReplaceRange_Selection();
    FMemo->SetCurrentPosition(c.caret);
    const bool found =
      FMemo->FindText(c.search, c.matchCase, c.wholeWord, c.regex, false, c.backwards, c.inRange, false);
    EXPECT_EQ(found, c.expectedStart >= 0) << c.name;
    // The selection may have its start after its end, so the smaller of the two is compared. A
    // search without a match has no position to check.
    if (found && c.expectedStart >= 0)
      EXPECT_EQ(FMemo->GetSelectionStart(0) < FMemo->GetSelectionEnd(0) ? FMemo->GetSelectionStart(0)
                                                                        : FMemo->GetSelectionEnd(0),
                c.expectedStart)
        << c.name;
  }
  // Wrapping finds the first match again from the end.
  FMemo->SetText(text);
  // The caret is behind the last byte and the word is at 4, so the search can reach it only by
  // wrapping, which the last argument turns on.
  FMemo->SetCurrentPosition(text.size());
  EXPECT_TRUE(FMemo->FindText(u"category"_s, true, false, false, false, false, false, true));
  EXPECT_EQ(FMemo->GetSelectedText(0), "category");
}

// The letters a stand at bytes 0, 2, 4 and 5, and the range 2 to 5 covers "a-a". The range row
// therefore replaces two letters and leaves the first and the last. Whole word takes the a at 0
// and at 2, as the hyphen ends a word, and skips "aa".
TEST_F(EEMemoTest, ReplaceAllCountsAndKeepsToItsRange)
{
  struct Case {
    const char* name;
    QString search, replacement;
    bool wholeWord, regex, inRange;
    int expectedCount;
    QString expectedText;
  };
  // In the first row each one-byte a becomes a two-byte é, so the later matches move while the
  // replacing goes on. In the regex row (a+)- takes "a-" and \1 puts the a back between brackets,
  // without the hyphen.
  const Case cases[] = {
    {"all", u"a"_s, u"é"_s, false, false, false, 4, u"é é-éé b"_s},
    {"whole word", u"a"_s, u"x"_s, true, false, false, 2, u"x x-aa b"_s},
    {"regex with group", u"(a+)-"_s, u"[\\1]"_s, false, true, false, 1, u"a [a]aa b"_s},
    {"in range", u"a"_s, u"o"_s, false, false, true, 2, u"a o-oa b"_s},
  };
  for (const Case& c : cases) {
    FMemo->SetText("a a-aa b");
    FMemo->SetSelectionStart(0, 2);
    FMemo->SetSelectionEnd(0, 5);
    FMemo->SetFindAndReplaceRange_Selection();
    EXPECT_EQ(FMemo->FindAndReplaceText(c.search, c.replacement, true, c.wholeWord, c.regex, true, c.inRange, false),
              c.expectedCount)
      << c.name;
    EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), c.expectedText) << c.name;
  }
  FMemo->SetText("a a");
  FMemo->SetReadOnly(true);
  // The count is what was really replaced, so it is 0 in a read-only editor although the text has
  // two matches.
  EXPECT_EQ(FMemo->FindAndReplaceText(u"a"_s, u"b"_s, true, false, false, true, false, false), 0);
  EXPECT_EQ(FMemo->GetText(), "a a");
}

TEST_F(EEMemoTest, AnInvalidRegexIsReportedAndFindsNothing)
{
  QStringList messages;
  // The presenter takes the place of a message box, which would otherwise wait for a click.
  SetMessagePresenter([&](const QString& message, int) { messages << message; });
  FMemo->SetText("abc");
  EXPECT_FALSE(FMemo->FindText(u"a("_s, true, false, true, false, false, false, true));
  // The lambda refers to the local list, so it is taken out before an assertion can leave the test
  // and end the list's life.
  SetMessagePresenter({});
  // The search was allowed to wrap, and even so the bad pattern is reported once.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(u"a("_s));
}

// A placeholder is a byte position with a byte length: é is at 7 and is 2 long, and the t after
// FROM is at 15.
TEST_F(EEMemoTest, PlaceholdersAreListedAndVisitedInOrder)
{
  FMemo->SetText(u"SELECT é FROM t WHERE x"_s.toUtf8());
  FMemo->SetPlaceholder(7, 2);
  FMemo->SetPlaceholder(15, 1);
  EXPECT_EQ(FMemo->GetPlaceholders(), (QList<TEEPlaceholder>{{7, 2}, {15, 1}}));
  // GotoPlaceholder moves on from the caret, so the visits begin at the start of the text to reach
  // both in order.
  FMemo->GotoPosition(0);
  ASSERT_TRUE(FMemo->GotoPlaceholder());
  EXPECT_EQ(QString::fromUtf8(FMemo->GetSelectedText(0)), u"é"_s);
  ASSERT_TRUE(FMemo->GotoPlaceholder());
  EXPECT_EQ(FMemo->GetSelectedText(0), "t");
  FMemo->RemovePlaceholder(15, 1);
  EXPECT_EQ(FMemo->GetPlaceholders(), (QList<TEEPlaceholder>{{7, 2}}));
}

// Both starting states are tried, since a version that simply cleared the flag at the end would
// pass for an editable text.
TEST_F(EEMemoTest, ADirectBufferLeavesTheReadOnlyStateAsItFoundIt)
{
  for (const bool readOnly : {false, true}) {
    FMemo->SetText("abc");
    FMemo->SetReadOnly(readOnly);
    QByteArray seen;
    FMemo->ExecuteWithDirectBuffer([&](const char* text) {
      // Assigning a char pointer to a QByteArray copies the bytes, so the text can still be
      // compared after the callback, when the pointer must no longer be used.
      seen = text;
      EXPECT_TRUE(FMemo->ReadOnly());
    });
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(FMemo->ReadOnly(), readOnly);
    // The flag must be put back when the callback throws as well, and the exception must reach the
    // caller.
    EXPECT_THROW(FMemo->ExecuteWithDirectBuffer([](const char*) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(FMemo->ReadOnly(), readOnly);
  }
}

TEST_F(EEMemoTest, StreamsAndFilesLoseNoByteAndDecodeByteOrderMarks)
{
  // A NUL inside the stream, chunks of 500,000 bytes.
  QByteArray bytes(1'200'000, 'x');
  // The zero byte lies inside the second chunk. Code that took the chunk for a C string would lose
  // the 399,999 bytes of it that follow.
  bytes[600'000] = '\0';
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  FMemo->LoadFromStream(&stream);
  EXPECT_EQ(FMemo->GetTextLength(), bytes.size());
  // The literal needs its length: without it the expected array would stop at the zero byte.
  EXPECT_EQ(FMemo->GetTextInRange(599'999, 3), QByteArray("x\0x", 3));
  FMemo->LoadFromStream(nullptr);
  // A null stream is ignored and does not empty the editor.
  EXPECT_EQ(FMemo->GetTextLength(), bytes.size());

  QTemporaryDir folder;
  struct Case {
    const char* name;
    QByteArray content;
    QString expected;
  };
  // The UTF-16 rows hold the same two characters, U+6F22 and U+00E9, with their bytes in either
  // order. They contain zero bytes, hence the explicit lengths. In the fourth row a lone E9 at the
  // end is not valid UTF-8, so the text is read as Latin-1. The last row has no mark, and its zero
  // byte must not make it pass for UTF-16 or cut it short.
  const Case cases[] = {
    {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + u"漢é"_s.toUtf8(), u"漢é"_s},
    {"utf-16 LE", QByteArray("\xFF\xFE\x22\x6F\xE9\x00", 6), u"漢é"_s},
    {"utf-16 BE", QByteArray("\xFE\xFF\x6F\x22\x00\xE9", 6), u"漢é"_s},
    {"latin-1", QByteArray("caf\xE9"), u"café"_s},
    {"a NUL byte", QByteArray("a\0b", 3), QString::fromUtf8(QByteArray("a\0b", 3))},
  };
  for (const Case& c : cases) {
    const QString path = folder.filePath(u"in.sql"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    // Closing writes out what QFile still buffers, so that LoadFile sees the whole content.
    file.close();
    QByteArray error;
    ASSERT_TRUE(FMemo->LoadFile(path, error)) << c.name << error.constData();
    EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), c.expected) << c.name;
  }
  QByteArray error;
  EXPECT_FALSE(FMemo->LoadFile(folder.filePath(u"missing.sql"_s), error));
  EXPECT_TRUE(error.contains("missing.sql"));
  FMemo->SetText(u"é"_s.toUtf8());
  ASSERT_TRUE(FMemo->SaveFile(folder.filePath(u"out.sql"_s), error));
  QFile saved(folder.filePath(u"out.sql"_s));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The file holds the two bytes of é and nothing else: no byte order mark is written.
  EXPECT_EQ(saved.readAll(), u"é"_s.toUtf8());
  // Saving does not create missing folders; it fails and fills in the error.
  EXPECT_FALSE(FMemo->SaveFile(folder.filePath(u"no/such/folder/out.sql"_s), error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(EEMemoTest, AFileLoadsFromAWorkerThread)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"w.sql"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("select 1");
  file.close();
  // The main thread polls this while the worker runs, so it has to be atomic. The plain bool
  // beside it is written before done is set and read after the join.
  std::atomic<bool> done = false;
  bool loaded = false;
  std::thread worker([&] {
    QByteArray error;
    loaded = FMemo->LoadFile(path, error);
    done = true;
  });
  // The wait keeps the main thread's events running. If the load hands work to that thread, a bare
  // join would leave both waiting for each other.
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
  worker.join();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(FMemo->GetText(), "select 1");
}

// In an editable text Return is a line break, so it must not reach the dialog. With nothing to
// type into, Return accepts and Escape rejects.
TEST_F(EEMemoTest, EnterAndEscapeCloseADialogOnlyAroundAReadOnlyEditor)
{
  struct Case {
    bool readOnly;
    Qt::Key key;
    int expectedResult; // -1: the dialog stays open
  };
  const Case cases[] = {
    {true, Qt::Key_Return, QDialog::Accepted}, {true, Qt::Key_Escape, QDialog::Rejected}, {false, Qt::Key_Return, -1}};
  for (const Case& c : cases) {
    QDialog dialog;
    auto* memo = new TEEMemo;
    memo->InitEditor(&dialog);
    memo->SetEscapeModalFormFeatureEnabled(true);
    memo->SetText("x");
    memo->SetReadOnly(c.readOnly);
    // Accepted is 1 and Rejected is 0, so -1 stands for a dialog that no key has closed.
    dialog.setResult(-1);
    // The key goes to the editor widget inside the control, which is where the focus would be.
    QTest::keyClick(memo->EditorWidget(), c.key);
    EXPECT_EQ(dialog.result(), c.expectedResult) << c.readOnly << " " << c.key;
  }
}

// Breakpoints and the executing line are marks of their lines: one breakpoint a line, kept apart
// from the comparison's marks; a click on the breakpoint margin reports the line and its mark.
TEST_F(EEMemoTest, BreakpointsAndTheExecutingLineAreMarksOfTheirLines)
{
  FMemo->SetText("a\nb\nc\nd");
  EXPECT_FALSE(FMemo->IsDebuggingEnabled());
  FMemo->SetDebuggingEnabled(true);
  EXPECT_TRUE(FMemo->IsDebuggingEnabled());
  const struct {
    int64_t Line;
    TEEBreakPointType Type;
  } marks[] = {{0, bptNormal}, {1, bptSuccess}, {2, bptError}, {3, bptDisabled}, {1, bptError}};
  for (const auto& m : marks) {
    FMemo->SetDebuggingBreakPoint(m.Line, m.Type);
    EXPECT_EQ(FMemo->GetDebuggingBreakPoint(m.Line), m.Type) << m.Line;
  }
  EXPECT_EQ(FMemo->GetDebuggingBreakPoint(1), bptError) << "a line holds one breakpoint";
  FMemo->SetDebuggingExecutingLine(2);
  FMemo->SetDebuggingExecutingLine(3);
  // Scintilla returns a line's markers as a bit mask in which bit n stands for marker n, so marker
  // 15, the executing line, can be tested beside whatever breakpoint the line holds.
  const auto executing = [this](int64_t line) {
    return (LibEE::eeSendMessage(FMemo->EditorKey(), SciMarkerGet, line, 0) & (1 << 15)) != 0;
  };
  EXPECT_FALSE(executing(2)) << "one executing line";
  EXPECT_TRUE(executing(3));
  EXPECT_EQ(FMemo->GetDebuggingBreakPoint(3), bptDisabled) << "the executing line keeps its breakpoint";

  // Comparing with another editor leaves the breakpoints, and ending the comparison too.
  TEEMemo other;
  other.InitEditor(nullptr);
  // The second line differs from this editor's, so the comparison has a line to mark and marks to
  // take away again when it ends.
  other.SetText("a\nx\nc\nd");
  FMemo->CompareText(&other);
  FMemo->DisableCompareText(&other);
  EXPECT_EQ(FMemo->GetDebuggingBreakPoint(0), bptNormal);

  FMemo->RemoveDebuggingBreakPoint(0);
  EXPECT_EQ(FMemo->GetDebuggingBreakPoint(0), bptNone);
  FMemo->UnsetDebuggingExecutingLine();
  EXPECT_FALSE(executing(3));
  FMemo->RemoveAllDebuggingBreakPoints();
  for (int64_t line = 0; line < 4; ++line)
    EXPECT_EQ(FMemo->GetDebuggingBreakPoint(line), bptNone) << line;

  // A click in the margin beside line 2.
  FMemo->SetDebuggingBreakPoint(2, bptNormal);
  FHost.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
  QSignalSpy clicks(FMemo, &TEEMemo::BreakPointClick);
  const QPoint lineTwo = FMemo->GetPixelPosFromPos(FMemo->GetLineStartPos(2));
  // Margin 0 holds the line numbers and the breakpoint margin begins where it ends. A click 8
  // pixels further right lands in the breakpoint margin.
  const auto numbers = int(LibEE::eeSendMessage(FMemo->EditorKey(), SciGetMarginWidthN, 0, 0));
  auto* view = qobject_cast<QAbstractScrollArea*>(FMemo->EditorWidget());
  ASSERT_NE(view, nullptr);
  // In a scroll area the viewport receives the mouse, so the click is sent there, in the same
  // coordinates that GetPixelPosFromPos gave.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(numbers + 8, lineTwo.y() + 2));
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks.first().at(0).toLongLong(), 2);
  EXPECT_EQ(clicks.first().at(1).value<TEEBreakPointType>(), bptNormal);
}

// Every change of a line's breakpoint is reported with the line and its new mark (a set that
// changes nothing is not), removing all of them reports each line that had one; the mark shows in
// the breakpoint margin beside its line, in its type's colour.
TEST_F(EEMemoTest, EachBreakpointChangeIsReportedAndItsMarkShowsBesideItsLine)
{
  FMemo->SetText("a\nb\nc");
  FMemo->SetDebuggingEnabled(true);
  QSignalSpy changes(FMemo, &TEEMemo::BreakPointStateChanged);
  FMemo->SetDebuggingBreakPoint(1, bptNormal);
  FMemo->SetDebuggingBreakPoint(1, bptNormal);
  FMemo->SetDebuggingBreakPoint(1, bptError);
  FMemo->SetDebuggingBreakPoint(2, bptDisabled);
  FMemo->RemoveDebuggingBreakPoint(0);
  FMemo->RemoveAllDebuggingBreakPoints();
  const std::vector<std::pair<qlonglong, TEEBreakPointType>> expected = {
    {1, bptNormal}, {1, bptError}, {2, bptDisabled}, {1, bptNone}, {2, bptNone}};
  std::vector<std::pair<qlonglong, TEEBreakPointType>> reported;
  for (const QList<QVariant>& change : changes)
    reported.emplace_back(change.at(0).toLongLong(), change.at(1).value<TEEBreakPointType>());
  EXPECT_EQ(reported, expected);

  FMemo->SetDebuggingBreakPoint(1, bptNormal);
  FHost.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
  auto* view = qobject_cast<QAbstractScrollArea*>(FMemo->EditorWidget());
  ASSERT_NE(view, nullptr);
  const auto numbers = int(LibEE::eeSendMessage(FMemo->EditorKey(), SciGetMarginWidthN, 0, 0));
  // One picture serves both checks below, so the marked and the unmarked line are judged from the
  // same painting.
  const QImage shot = view->viewport()->grab().toImage();
  const auto markedBeside = [&](int64_t line) {
    const int top = FMemo->GetPixelPosFromPos(FMemo->GetLineStartPos(line)).y();
    // The height is the distance to the top of the next line, so the line asked about must not be
    // the last one. The text has three lines, and 0 and 1 are asked for.
    const int height = FMemo->GetPixelPosFromPos(FMemo->GetLineStartPos(line + 1)).y() - top;
    for (int y = top; y < top + height; ++y)
      for (int x = numbers; x < numbers + 16; ++x)
        if (shot.pixelColor(x, y) == QColor(0xd0, 0x30, 0x30))
          return true;
    return false;
  };
  EXPECT_TRUE(markedBeside(1));
  EXPECT_FALSE(markedBeside(0));
}

// The mouse moved as the user moves it: the pointer too, which the editor and its button read.
void MoveMouse(QWidget* widget, QPoint at)
{
  QCursor::setPos(widget->mapToGlobal(at));
  QTest::mouseMove(widget, at);
  // The button is shown and hidden in answer to these events, so they are worked off before the
  // test looks at it.
  QCoreApplication::processEvents();
}

// The copy button stands in the top right corner while the mouse is over the editor (over the
// button too) and copies the whole text; it shows nothing while the feature is off.
TEST_F(EEMemoTest, TheCopyButtonShowsWhileTheMouseIsOverTheEditorAndCopiesTheWholeText)
{
  QWidget window;
  window.resize(600, 300);
  // The host is put inside a larger window so that there is a place outside the editor to move to:
  // the host starts at 20,20 and the point 5,5 is beside it.
  FHost.setParent(&window);
  FHost.move(20, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  FMemo->SetText(u"SELECT 1;\nSELECT 'é';"_s.toUtf8());
  TCopyToClipboardButton* button = FMemo->CopyToClipboardButton();
  const QPoint outside(5, 5);
  const QPoint inEditor = FMemo->mapTo(&window, FMemo->rect().center());

  // Each try begins outside, so that the second move really enters the editor.
  MoveMouse(&window, outside);
  MoveMouse(&window, inEditor);
  EXPECT_FALSE(button->isVisible()) << "off unless turned on";

  FMemo->SetCopyFeatureEnabled(true);
  MoveMouse(&window, outside);
  MoveMouse(&window, inEditor);
  ASSERT_TRUE(button->isVisible());
  // A square of 24 pixels, 4 from the top and 4 from the right edge; in an editor 480 wide its
  // left edge is at 452.
  EXPECT_EQ(button->geometry(), QRect(FMemo->width() - 24 - 4, 4, 24, 24));

  // Over the button the pointer is no longer over the text area, which by itself would look like
  // leaving the editor.
  MoveMouse(&window, button->mapTo(&window, button->rect().center()));
  EXPECT_TRUE(button->isVisible()) << "moving onto the button keeps it";
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"SELECT 1;\nSELECT 'é';"_s);
  EXPECT_EQ(button->toolTip(), u"Copied"_s);

  MoveMouse(&window, inEditor);
  EXPECT_TRUE(button->isVisible()) << "back on the editor";
  MoveMouse(&window, outside);
  EXPECT_FALSE(button->isVisible());
  // Shown again it starts in its normal look.
  MoveMouse(&window, inEditor);
  EXPECT_EQ(button->toolTip(), u"Copy to Clipboard"_s);
  // A widget deletes its children, and the host is a member of the fixture, not made with new. It
  // has to leave the window before the window is destroyed.
  FHost.setParent(nullptr);
}

// The button's face is the editor's background, outlined in the theme's border colour.
TEST_F(EEMemoTest, TheCopyButtonTakesTheEditorsBackgroundInsideItsThemedBorder)
{
  TCopyToClipboardButton* button = FMemo->CopyToClipboardButton();
  DrawInBothThemes([&](bool dark) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // A colour of the test's own for each theme, so the button can match it only by asking the
    // editor for its background.
    const QColor paper(dark ? 0x20 : 0xFA, dark ? 0x30 : 0xF0, dark ? 0x40 : 0xE0);
    FMemo->SetBackgroundColor(paper);
    const QImage shot = button->grab().toImage();
    EXPECT_EQ(shot.pixelColor(12, 3), paper) << "the face";
    // The outline stands one pixel in, inside the button's rounded mask.
    EXPECT_EQ(shot.pixelColor(12, 1), ThemeQColor(TThemeColor::BorderFocused)) << "the border";
    return shot;
  });
}

// The code-complete list in the editor reads and writes the words of a text with non-ASCII
// characters at their own places, though the editor counts bytes.
TEST_F(EEMemoTest, TheCodeCompleteListReplacesTheWordAtItsPlaceInTextOfManyByteCharacters)
{
  FHost.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
  // Made after the host, which is its parent, so it is destroyed first and leaves the parent's
  // list of children.
  TCodeCompleteListBox list(&FHost);
  list.SetMemo(EEMemoCompleteTarget(FMemo));
  list.TextDelimiters = u" ,"_s;
  list.AddCustomItem(u"zoë@example.com"_s);
  list.AddCustomItem(u"zola@example.com"_s);
  // This text is 19 bytes but 16 UTF-16 units long. A list that mixed up the two counts would read
  // or replace the word 3 places off.
  const QByteArray before = u"é漢@example.com, "_s.toUtf8();
  FMemo->SetText(before);
  // Setting the text is taken out of the undo history, so that the steps undone below are the
  // typing and the choice alone.
  FMemo->ClearUndo();
  FMemo->SetCurrentPosition(before.size());
  FMemo->EditorWidget()->setFocus();
  QTest::keyClicks(FMemo->EditorWidget(), u"zo"_s);
  // The list need not open within the key event itself, so events are run until it is visible, for
  // at most 5 seconds.
  ASSERT_TRUE(ProcessEventsUntil([&] { return list.isVisible(); }, 5000));
  EXPECT_EQ(list.ShownTexts(), (QStringList{u"zoë@example.com"_s, u"zola@example.com"_s}));
  QTest::keyClick(FMemo->EditorWidget(), Qt::Key_Space);
  // Space takes the first entry: the typed "zo" is replaced as a whole, not added to, and a comma
  // and a space follow for the next word.
  const QByteArray after = u"é漢@example.com, zoë@example.com, "_s.toUtf8();
  EXPECT_EQ(FMemo->GetText(), after);
  EXPECT_EQ(FMemo->GetCurrentPosition(), after.size());
  EXPECT_FALSE(list.isVisible());

  // The choice is one edit: one undo brings back the typed word, the next the text before it.
  QTest::keyClick(FMemo->EditorWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(FMemo->GetText(), before + "zo");
  QTest::keyClick(FMemo->EditorWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(FMemo->GetText(), before);
  EXPECT_FALSE(FMemo->CanUndo());
}

// An editor follows a switch of theme by itself, whoever made it and whether or not its host
// applied the options: its paper takes the theme's option colour and its plain text stands out
// from it, as the editor's own styles say.
TEST_F(EEMemoTest, TheEditorFollowsASwitchOfTheme)
{
  const TKeptOptions kept;
  ReadStoredOptions();
  FMemo->SetLanguage(CodePGSQL);
  FMemo->SetText("SELECT name, total\nFROM orders");
  // Scintilla gives colours with red in the lowest byte and blue in the third, so the bytes are
  // taken apart by hand. The 0 is the style asked about, the one of plain text.
  const auto color = [this](uint32_t message) {
    const auto bgr = uint32_t(LibEE::eeSendMessage(FMemo->EditorKey(), message, 0, 0));
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  };
  std::array<QColor, 2> papers;
  DrawInBothThemes([&](bool dark) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const uint32_t option = dark ? DeverirOptions.EditorBackgroundColorDark : DeverirOptions.EditorBackgroundColor;
    papers[dark] = color(SciStyleGetBack);
    EXPECT_EQ(papers[dark], QColor(option & 0xFF, (option >> 8) & 0xFF, (option >> 16) & 0xFF));
    EXPECT_GE(ContrastRatio(color(SciStyleGetFore), papers[dark]), TextContrastMinimum);
    // Nothing is drawn here: the colours come from the editor's styles, so an empty picture is
    // returned.
    return QImage();
  });
  // Without this an editor could pass in both themes if the two option colours were the same.
  EXPECT_NE(papers[0], papers[1]);
}

TEST_F(EEMemoTest, TheEditorShowsTheOptionColoursOfEachTheme)
{
  const TKeptOptions kept;
  ReadStoredOptions();
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/editor"_s;
  QDir().mkpath(folder);
  struct Sample {
    const char* name;
    TCCConnType kind;
    TEECodeLanguage language;
    QByteArray text;
  };
  // Each sample has a comment, a string, a number or a quoted name where its language knows them,
  // in that language's own way of writing, so the saved pictures show several colours each. The
  // samples of kind ccUnknown get their language from the row alone.
  const Sample samples[] = {
    {"sql", ccPGSQL, CodePGSQL, "SELECT name, count(*)\nFROM \"Tab le\" -- note\nWHERE x = 'é' AND n > 42"},
    {"json", ccUnknown, CodeJSON, "{\n  \"name\": \"é\",\n  \"count\": 42\n}"},
    {"xml", ccUnknown, CodeXML, "<root a=\"1\">\n  <!-- note -->\n  <item>é</item>\n</root>"},
    {"javascript", ccMONGODB, CodeMONGODB, "db.orders.find({ status: 'open' }) // note"},
    {"mysql", ccMYSQL, CodeMYSQL, "SELECT `na me`, 'é' # note\nFROM t WHERE n > 42"},
    {"oracle", ccUnknown, CodeORA, "SELECT name FROM dual -- note\nWHERE n > 42"},
    {"sqlite", ccSQLITE, CodeSQLITE, "SELECT \"na me\" FROM t -- note\nWHERE n > 42"},
    {"mssql", ccUnknown, CodeMSSQL, "SELECT [na me] FROM t -- note\nWHERE n > 42"},
    {"mariadb", ccMARIADB, CodeMARIADB, "SELECT `na me` FROM t # note\nWHERE n > 42"},
    {"redis", ccREDIS, CodeREDIS, "SET key \"é\"\nGET key"},
    {"snowflake", ccUnknown, CodeSNOWFLAKE, "SELECT name FROM t -- note\nWHERE n > 42"},
    {"dameng", ccUnknown, CodeDAMENG, "SELECT name FROM t -- note\nWHERE n > 42"},
    {"css", ccUnknown, CodeCSS, "body {\n  color: #333; /* note */\n  margin: 42px;\n}"},
    {"html", ccUnknown, CodeHTML, "<html>\n  <!-- note -->\n  <p class=\"x\">é</p>\n</html>"},
    {"java", ccUnknown, CodeJAVA, "public class A { // note\n  int n = 42;\n  String s = \"é\";\n}"},
    {"cpp", ccUnknown, CodeCPP, "int main() { // note\n  return 42;\n}"},
    {"concat", ccUnknown, CodeCONCAT, "[first name] + \" \" + [last name]"},
  };
  for (const Sample& sample : samples) {
    QImage pictures[2];
    for (const TDeverirTheme theme : {themeWindows, themeDark}) {
      DeverirOptions.DeverirTheme = theme;
      ApplyEditorOptions(FMemo, sample.kind);
      // Set after the options are applied, so the row's language holds whatever the connection
      // kind may have chosen.
      FMemo->SetLanguage(sample.language);
      FMemo->SetText(sample.text);
      const QImage picture = FHost.grab().toImage();
      const bool dark = theme == themeDark;
      picture.save(folder + u"/editor-%1-%2.png"_s.arg(QLatin1String(sample.name), dark ? u"dark"_s : u"light"_s));
      const uint32_t option = dark ? DeverirOptions.EditorBackgroundColorDark : DeverirOptions.EditorBackgroundColor;
      // The option is stored with red in the lowest byte, as Scintilla has it, so it is not a QRgb
      // and cannot be given to QColor directly.
      const QColor background(option & 0xFF, (option >> 8) & 0xFF, (option >> 16) & 0xFF);
      // Past the text on the right, the editor's background; somewhere in the text, ink.
      EXPECT_EQ(picture.pixelColor(picture.width() - 30, picture.height() - 20), background) << sample.name;
      EXPECT_GT(InkContrast(picture, QRect(0, 0, 200, 40), background), 2.0) << sample.name;
      pictures[dark ? 1 : 0] = picture;
    }
    // The light and the dark picture of a sample must differ, or the second pass would still be
    // showing the first theme.
    EXPECT_NE(pictures[0], pictures[1]) << sample.name;
  }
}

} // namespace

namespace {

// The editor's own paint area (Scintilla's viewport) inside the host.
QWidget* EditorViewport(QWidget* host)
{
  // The first scroll area found below the host is taken, so the host should hold one editor.
  // Without one the result is null, which the caller checks.
  auto* area = host->findChild<QAbstractScrollArea*>();
  return area ? area->viewport() : nullptr;
}

} // namespace

// In both themes each kind of token drawn in the editor's default colours stands out from the
// editor's background as text must: read from a picture of the editor, one kind per line.
TEST_F(EEMemoTest, TheDefaultSyntaxColoursAreReadableInBothThemes)
{
  const TKeptOptions kept;
  ReadStoredOptions();
  // The index in this list is the line number in the text below, so the two must be kept in the
  // same order.
  const QStringList kinds = {u"keyword"_s, u"comment"_s, u"string"_s, u"number"_s, u"common"_s};
  const QByteArray text = "SELECT\n-- a note\n'a text'\n42\ntotal";
  FHost.show();
  const std::vector<TMendShot> shots = ShootMend(
    &FHost, u"script-editor"_s,
    [this, &text](bool) {
      ApplyEditorOptions(FMemo, ccPGSQL);
      FMemo->SetLanguage(CodePGSQL);
      FMemo->SetText(text);
    },
    false);
  // Positions are asked for after both pictures are taken. They fit both, since the same text is
  // set in either theme and the host is not resized in between.
  QWidget* viewport = EditorViewport(&FHost);
  ASSERT_NE(viewport, nullptr);
  const auto send = [this](uint32_t message, int64_t wParam, int64_t lParam) {
    return int(LibEE::eeSendMessage(FMemo->EditorKey(), message, wParam, lParam));
  };
  for (const TMendShot& shot : shots) {
    SCOPED_TRACE(shot.Dark ? "dark" : "light");
    for (int line = 0; line < kinds.size(); ++line) {
      const int start = send(SciPositionFromLine, line, 0);
      const int end = send(SciGetLineEndPosition, line, 0);
      const int top = send(SciPointYFromPosition, 0, start);
      // Scintilla counts pixels from the viewport's corner, but the picture is of the host, so
      // each point is moved into the host's coordinates.
      const QPoint left = viewport->mapTo(&FHost, QPoint(send(SciPointXFromPosition, 0, start), top));
      const QPoint right = viewport->mapTo(&FHost, QPoint(send(SciPointXFromPosition, 0, end), top));
      const QRect area(left, QSize(right.x() - left.x(), send(SciTextHeight, line, 0)));
      // An area of hardly any width would hold no letters and make the contrast below meaningless.
      ASSERT_GT(area.width(), 4) << kinds[line].toStdString();
      EXPECT_GE(AreaContrast(shot.Image, area), TextContrastMinimum) << kinds[line].toStdString();
    }
  }
}
