// The data editor's rules: which navigator buttons act, the numbers of the page and rows boxes,
// the words of its questions, the caption of a running save, the tab's title and the overlay's
// clock.
#include "dataeditor/DataEditRules.h"
#include "dataeditor/FetchingOverlay.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One table row per dataset state. A row sets just the flags it is about and leaves the others at
// the defaults of TNavigatorState; Enabled, for one, must default to true, since the rows that
// omit it still expect working buttons. Designated initializers have to follow the order in which
// the members are declared, so a new row must keep the order used here.
TEST(DataEditRules, NavigatorButtonsFollowTheDatasetsState)
{
  using TEnabled = std::array<bool, KNavigateBtnCount>;
  // First Prior Next Last Insert Append Delete Post Cancel Refresh Stop
  struct TCase {
    const char* Name;
    TNavigatorState State;
    // Indexed by the button's enum value, in the order of the list above. A button put in the
    // middle of the enum shifts every column after it.
    TEnabled Enabled;
  };
  // With an active, editable dataset on its first row, Bof turns First and Prior off, Eof = false
  // keeps Next and Last on, and Post and Cancel stay off because nothing is pending. CachedChanges
  // alone is enough to turn those two on. While a row is being added, Append, Delete and Refresh
  // go off as well. Stop acts just in the two rows where the dataset is absent or switched off,
  // and there it is the one button that does.
  const TCase cases[] = {
    {"no dataset", {.Active = false}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"switched off", {.Enabled = false, .Active = true, .CanModify = true}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"read-only, middle row", {.Active = true, .Bof = false, .Eof = false}, {1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
    {"editable, first row",
     {.Active = true, .Bof = true, .Eof = false, .CanModify = true},
     {0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0}},
    {"pending changes, not editing",
     {.Active = true, .Bof = false, .Eof = true, .CanModify = true, .CachedChanges = true},
     {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
    {"editing a cell", {.Active = true, .CanModify = true, .Editing = true}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
    {"adding a row",
     {.Active = true, .Bof = false, .CanModify = true, .Inserting = true, .CachedChanges = true},
     {1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
  };
  for (const TCase& c : cases) {
    const TEnabled enabled = NavigatorButtonsEnabled(c.State);
    // Each button is checked on its own, so a failure names both the state and the button instead
    // of reporting that two arrays differ.
    for (int button = 0; button < KNavigateBtnCount; ++button)
      EXPECT_EQ(enabled[button], c.Enabled[button])
        << c.Name << ", " << NavigatorDefaultHint(TKNavigateBtn(button)).toStdString();
  }
}

TEST(DataEditRules, OnlyAMoveThatLeavesTheRecordOrAnAddOrApplyPostsItsEditFirst)
{
  struct TCase {
    TKNavigateBtn Button;
    // Row counts from 0, so row 4 of 5 is the last one; -1 of 0 stands for no current row in an
    // empty set.
    int Row, Rows;
    bool Posts;
  };
  // A move that would stay on the same record must not post: Prior on row 0, Next on row 4 of 5,
  // and Next on the only row of one. The empty set is the edge to watch: Next on row -1 of 0 still
  // posts, though a bare test for Row == Rows - 1 would match there and say no. Cancel, Delete,
  // Refresh and Stop never post in these cases, even from a middle row.
  const TCase cases[] = {
    {nbFirst, 0, 5, false}, {nbPrior, 0, 5, false}, {nbPrior, 1, 5, true},  {nbFirst, 4, 5, true},
    {nbNext, 4, 5, false},  {nbLast, 4, 5, false},  {nbNext, 3, 5, true},   {nbLast, 0, 5, true},
    {nbNext, 0, 1, false},  {nbPrior, -1, 0, true}, {nbNext, -1, 0, true},  {nbAppend, 4, 5, true},
    {nbInsert, 0, 5, true}, {nbPost, 0, 5, true},   {nbCancel, 2, 5, false}, {nbDelete, 2, 5, false},
    {nbRefresh, 2, 5, false}, {nbStop, 2, 5, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NavigatorPostsFirst(c.Button, c.Row, c.Rows), c.Posts)
      << NavigatorDefaultHint(c.Button).toStdString() << " on row " << c.Row << " of " << c.Rows;
}

TEST(DataEditRules, APageOrRowsBoxReadsDigitsAndTakesOneForAnythingElse)
{
  // The whole text has to be digits: a sign, a trailing letter or a leading space gives 1, with no
  // partial reading of "12a" as 12. Zero is made of digits but is raised to 1, the lowest page or
  // row count. 2147483647 is the largest 32-bit int and is kept, while a number beyond it falls
  // back to 1 instead of wrapping.
  const std::pair<QString, int> cases[] = {
    {u"25"_s, 25}, {u"007"_s, 7}, {u""_s, 1},   {u"abc"_s, 1},        {u"12a"_s, 1},
    {u"-3"_s, 1},  {u"0"_s, 1},   {u" 5"_s, 1}, {u"9999999999"_s, 1}, {u"2147483647"_s, 2147483647},
  };
  for (const auto& [text, number] : cases)
    EXPECT_EQ(DataEditBoxNumber(text), number) << text.toStdString();
}

TEST(DataEditRules, ThePendingRecordsQuestionReadsInTheSingularOnlyForOne)
{
  struct TCase {
    int Count;
    bool Commit;
    // Filled by position: caption, message, yes button, no button.
    TPendingRecordsPrompt Prompt;
  };
  // Commit changes the verb in the message and on the yes button, and turns the no button from
  // Discard into Rollback; the count decides only between singular and plural.
  const TCase cases[] = {
    {1,
     false,
     {u"Pending Record"_s, u"There is 1 pending record. Do you want to apply these changes to the database?"_s,
      u"Apply Changes to 1 Record"_s, u"Discard"_s}},
    {3,
     false,
     {u"Pending Records"_s, u"There are 3 pending records. Do you want to apply these changes to the database?"_s,
      u"Apply Changes to 3 Records"_s, u"Discard"_s}},
    {1,
     true,
     {u"Pending Record"_s, u"There is 1 pending record. Do you want to commit these changes to the database?"_s,
      u"Commit 1 Record"_s, u"Rollback"_s}},
    {12,
     true,
     {u"Pending Records"_s, u"There are 12 pending records. Do you want to commit these changes to the database?"_s,
      u"Commit 12 Records"_s, u"Rollback"_s}},
    // No record left to count is not "1 pending record".
    {0,
     false,
     {u"Pending Records"_s, u"There are 0 pending records. Do you want to apply these changes to the database?"_s,
      u"Apply Changes to 0 Records"_s, u"Discard"_s}},
  };
  for (const TCase& c : cases) {
    const TPendingRecordsPrompt prompt = PendingRecordsPrompt(c.Count, c.Commit);
    EXPECT_EQ(prompt.Caption, c.Prompt.Caption) << c.Count;
    EXPECT_EQ(prompt.Message, c.Prompt.Message) << c.Count;
    EXPECT_EQ(prompt.YesButton, c.Prompt.YesButton) << c.Count;
    EXPECT_EQ(prompt.NoButton, c.Prompt.NoButton) << c.Count;
  }
}

TEST(DataEditRules, DeletionsAreConfirmedWithTheirCount)
{
  // Called with a count alone, the function words its question for records; the next test passes
  // the kind, the _id and the meta field flag too.
  EXPECT_EQ(DeleteRecordsConfirmation(1).Button, u"Delete a Record"_s);
  EXPECT_EQ(DeleteRecordsConfirmation(1).Message, u"Are you sure you want to delete a record?"_s);
  EXPECT_EQ(DeleteRecordsConfirmation(5).Button, u"Delete 5 Records"_s);
  EXPECT_EQ(DeleteRecordsConfirmation(5).Message, u"Are you sure you want to delete 5 records?"_s);
}

// Records, a collection's documents and an opened array's elements each have their own words in
// the delete question, the go-to question and the navigator's hints.
TEST(DataEditRules, DocumentsAndElementsHaveTheirOwnWords)
{
  struct TCase {
    TShownRowsKind Kind;
    int Count;
    QString Button, Message;
    // Last and defaulted, so that the ordinary cases can leave it out.
    bool ByMetaField = false;
  };
  const TCase deletions[] = {
    {TShownRowsKind::Records, 1, u"Delete a Record"_s, u"Are you sure you want to delete a record?"_s},
    {TShownRowsKind::Documents, 1, u"Delete a Document"_s,
     u"Are you sure you want to delete document with _id \"user-7\"?"_s},
    {TShownRowsKind::Documents, 3, u"Delete 3 Documents"_s, u"Are you sure you want to delete 3 documents?"_s},
    {TShownRowsKind::Elements, 1, u"Delete an Element"_s, u"Are you sure you want to delete an element?"_s},
    {TShownRowsKind::Elements, 4, u"Delete 4 Elements"_s, u"Are you sure you want to delete 4 elements?"_s},
    // A time-series collection that deletes only by meta field names no _id and no count.
    {TShownRowsKind::Documents, 1, u"Delete"_s,
     u"Are you sure you want to delete documents with this meta field data?"_s, true},
    {TShownRowsKind::Documents, 3, u"Delete"_s,
     u"Are you sure you want to delete documents with these meta field data?"_s, true},
    // Only documents are deleted by meta field.
    {TShownRowsKind::Records, 1, u"Delete a Record"_s, u"Are you sure you want to delete a record?"_s, true},
  };
  for (const TCase& c : deletions) {
    // The same _id goes into every call, which shows that it is quoted for a single document only:
    // not for several, not for records or elements, and not when deleting by meta field.
    const TDeleteRecordsConfirmation confirmation =
      DeleteRecordsConfirmation(c.Count, c.Kind, u"user-7"_s, c.ByMetaField);
    EXPECT_EQ(confirmation.Button, c.Button);
    EXPECT_EQ(confirmation.Message, c.Message);
  }
  // The second argument of GoToRowPrompt is the highest row number, shown as the end of a range
  // that starts at 1.
  const std::pair<TShownRowsKind, TGoToRowPrompt> goTo[] = {
    {TShownRowsKind::Records, {u"Go to Record"_s, u"Record (1 - 12)"_s}},
    {TShownRowsKind::Documents, {u"Go to Document"_s, u"Document (1 - 12)"_s}},
    {TShownRowsKind::Elements, {u"Go To Element"_s, u"Element (1 - 12)"_s}},
  };
  for (const auto& [kind, expected] : goTo) {
    EXPECT_EQ(GoToRowPrompt(kind, 12).Caption, expected.Caption);
    EXPECT_EQ(GoToRowPrompt(kind, 12).Prompt, expected.Prompt);
  }
  const QStringList documents = NavigatorCollectionHints(TShownRowsKind::Documents);
  const QStringList elements = NavigatorCollectionHints(TShownRowsKind::Elements);
  // These stop the test on a wrong size, because at() below requires a valid index.
  ASSERT_EQ(documents.size(), KNavigateBtnCount);
  ASSERT_EQ(elements.size(), KNavigateBtnCount);
  EXPECT_EQ(documents.at(nbInsert), u"Insert Document"_s);
  EXPECT_EQ(documents.at(nbAppend), u"Add Document"_s);
  EXPECT_EQ(documents.at(nbDelete), u"Delete Documents"_s);
  EXPECT_EQ(elements.at(nbInsert), u"Insert Element"_s);
  EXPECT_EQ(elements.at(nbAppend), u"Add Element"_s);
  EXPECT_EQ(elements.at(nbDelete), u"Delete Elements"_s);
  // Insert, Append and Delete are the three hints that differ by kind; these are the other eight
  // of the eleven. As both lists agree on them, checking Post and Cancel in one list below covers
  // the other.
  for (const TKNavigateBtn same : {nbFirst, nbPrior, nbNext, nbLast, nbPost, nbCancel, nbRefresh, nbStop})
    EXPECT_EQ(documents.at(same), elements.at(same)) << same;
  EXPECT_EQ(documents.at(nbPost), u"Apply Changes"_s);
  EXPECT_EQ(documents.at(nbCancel), u"Discard Changes"_s);
}

// The JSON view's text: each document under its number with a blank line between; the caret's
// position names the record whose block holds it, a blank line between two the next one, the
// very end the last; a record's document starts after its number's line.
TEST(DataEditRules, TheJsonViewsTextAndItsDocumentsPlaces)
{
  QList<int> ends;
  // Without documents the text is a placeholder that belongs to no record: no ends are stored, a
  // caret inside it gives record 0, and asking for a document's start gives -1.
  EXPECT_EQ(JsonViewText({}, &ends), u"// No Document"_s);
  EXPECT_TRUE(ends.isEmpty());
  EXPECT_EQ(JsonViewRecordAt(ends, 3), 0);
  EXPECT_EQ(JsonViewDocumentStart(ends, 1), -1);

  const QString text = JsonViewText({u"{\"a\": 1}"_s, u"{\"a\": 2}"_s, u"{\"a\": 3}"_s}, &ends);
  EXPECT_EQ(text, u"// 1\n{\"a\": 1}\n\n// 2\n{\"a\": 2}\n\n// 3\n{\"a\": 3}\n"_s);
  // A block is the heading line, the document and its line break: 5 + 8 + 1 = 14 characters. The
  // blank line between blocks adds one more, so the ends are 14, 29 and 44. Each end is the offset
  // just past its block, and the last equals the length of the text.
  const int block = int(u"// 1\n{\"a\": 1}\n"_s.size());
  EXPECT_EQ(ends, (QList<int>{block, 2 * block + 1, 3 * block + 2}));
  struct TCase {
    QString At;
    int Position, Record;
  };
  // An end is exclusive: position 14 is the blank line after the first block and already counts as
  // record 2. Position 44 lies past every block and is held to the last record, 3.
  const TCase cases[] = {
    {u"the start"_s, 0, 1},
    {u"the first document"_s, 6, 1},
    {u"the blank line after it"_s, block, 2},
    {u"the third heading"_s, int(text.indexOf(u"// 3"_s)), 3},
    {u"the very end"_s, int(text.size()), 3},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(JsonViewRecordAt(ends, c.Position), c.Record) << c.At.toStdString();
  // Records count from 1. The second document starts at 20: the first block's end at 14, one blank
  // line, then five characters of heading. Eight characters are the length of each sample
  // document.
  for (int record = 1; record <= 3; ++record)
    EXPECT_EQ(text.mid(JsonViewDocumentStart(ends, record), 8), u"{\"a\": %1}"_s.arg(record)) << record;
  EXPECT_EQ(JsonViewDocumentStart(ends, 4), -1);
}

TEST(DataEditRules, CaptionsTitlesAndTheOverlaysClock)
{
  // The percentage is cut, not rounded, so 2 of 3 reads 66. A total of zero counts as finished and
  // must not lead to a division by zero.
  EXPECT_EQ(PostProgressCaption(1, 3), u"33% -- "_s);
  EXPECT_EQ(PostProgressCaption(2, 3), u"66% -- "_s);
  EXPECT_EQ(PostProgressCaption(0, 0), u"100% -- "_s);
  EXPECT_EQ(PostProgressCaption(3, 3), u"100% -- "_s);
  EXPECT_EQ(DataTabTitle(u"orders"_s, u"main"_s, u"Sales"_s, u"Table"_s), u"orders @main (Sales) - Table"_s);
  // An empty second argument drops the " @" along with the name.
  EXPECT_EQ(DataTabTitle(u"v"_s, QString(), u"Stock"_s, u"View"_s), u"v (Stock) - View"_s);
  EXPECT_EQ(FetchingElapsedText(12340), u"(12.3s)"_s);
  // Tenths of a second are all that is shown, so 62.45 reads 62.4, and the seconds run on past 60
  // and 3600 with no minutes or hours.
  EXPECT_EQ(FetchingElapsedText(62450), u"(62.4s)"_s);
  EXPECT_EQ(FetchingElapsedText(3601000), u"(3601.0s)"_s);
  EXPECT_EQ(FetchingElapsedText(0), u"(0.0s)"_s);
}

TEST(DataEditRules, AColumnsSettingsKeyIsOneKeyAndReadsBackAsItsName)
{
  // Backslash, slash and percent are escaped; other characters, such as ö and ß, stay as they are.
  // The percent sign must be among them, or a column named "%5C" would get the same key as one
  // named "\\". Reading back undoes one level only: "%255C" becomes "%5C" and stops there.
  const std::pair<QString, QString> cases[] = {
    {u"amount"_s, u"amount"_s}, {u"a\\b"_s, u"a%5Cb"_s},      {u"in/out"_s, u"in%2Fout"_s}, {u"50%"_s, u"50%25"_s},
    {u"%5C"_s, u"%255C"_s},     {u"\\/\\"_s, u"%5C%2F%5C"_s}, {u"Größe"_s, u"Größe"_s},
  };
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(ColumnSettingsKey(name), key) << name.toStdString();
    EXPECT_FALSE(ColumnSettingsKey(name).contains(u'\\'));
    EXPECT_EQ(ColumnNameOfSettingsKey(key), name) << key.toStdString();
  }
  // The width is divided by the scale and kept in thousandths: 150 / 1.5 = 100 points, stored as
  // 100000.
  EXPECT_EQ(ColumnWidthToMilliPt(150, 1.5), 100000);
  EXPECT_EQ(MilliPtToColumnWidth(100000, 1.5), 150);
  // 97 / 1.25 is 77.6, stored as 77600, which comes back as 97. Whole points would lose the .6 and
  // the column would change width on reloading.
  EXPECT_EQ(MilliPtToColumnWidth(ColumnWidthToMilliPt(97, 1.25), 1.25), 97);
}

} // namespace

// The fraction of a second a date-time picker writes back, and a timestamp's time zone: a
// collection's date-time in milliseconds, a timestamp's digits as they were with its precision.
TEST(DataEditRules, APickerKeepsTheFractionOfASecondAndTheTimeZone)
{
  struct TCase {
    const char* Name;
    bool Collection;
    QString Text;
    QString Fraction;
    int Precision;
    QString Zone;
  };
  // For a collection the fraction is padded on the right to three digits, since .5 means 500
  // milliseconds, and longer ones are left uncut with the precision still 3. Its zone suffix ends
  // the digits but is not reported. For a timestamp the precision is the 6 passed in, whatever the
  // text holds, and the hyphens of a bare date must not be taken for the sign of a zone such as
  // -03:30.
  const TCase cases[] = {
    {"one digit", true, u"2024-05-01 10:20:30.5"_s, u"500"_s, 3, {}},
    {"two digits", true, u"2024-05-01 10:20:30.25"_s, u"250"_s, 3, {}},
    {"more digits stay", true, u"2024-05-01 10:20:30.1234"_s, u"1234"_s, 3, {}},
    {"a zone after the digits", true, u"2024-05-01T10:20:30.5Z"_s, u"500"_s, 3, {}},
    {"no point", true, u"2024-05-01 10:20:30"_s, {}, 3, {}},
    {"empty", true, {}, {}, 0, {}},
    {"a timestamp", false, u"2024-05-01 13:05:09.123456"_s, u"123456"_s, 6, {}},
    {"with its zone", false, u"2024-05-01 13:05:09.123456 +08:00"_s, u"123456"_s, 6, u"+08:00"_s},
    {"without a fraction", false, u"2024-05-01 13:05:09 -03:30"_s, {}, 6, u"-03:30"_s},
    {"a date alone", false, u"2024-05-01"_s, {}, 6, {}},
  };
  for (const TCase& c : cases) {
    // Adds the case's name to a failure of any of the three checks below.
    SCOPED_TRACE(c.Name);
    const TExEditorTimeParts parts = c.Collection ? CollectionDateTimeParts(c.Text) : TimestampParts(c.Text, 6);
    EXPECT_EQ(parts.FractionalSeconds, c.Fraction);
    EXPECT_EQ(parts.FSPrecision, c.Precision);
    EXPECT_EQ(parts.TimeZone, c.Zone);
  }
}
