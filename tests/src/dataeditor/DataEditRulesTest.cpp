// The data editor's rules: which navigator buttons act, the numbers of the page and rows boxes,
// the words of its questions, the caption of a running save, the tab's title and the overlay's
// clock.
#include "dataeditor/DataEditRules.h"
#include "dataeditor/FetchingOverlay.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DataEditRules, NavigatorButtonsFollowTheDatasetsState)
{
  using TEnabled = std::array<bool, KNavigateBtnCount>;
  // First Prior Next Last Insert Append Delete Post Cancel Refresh Stop
  struct TCase {
    const char* Name;
    TNavigatorState State;
    TEnabled Enabled;
  };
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
    for (int button = 0; button < KNavigateBtnCount; ++button)
      EXPECT_EQ(enabled[button], c.Enabled[button])
        << c.Name << ", " << NavigatorDefaultHint(TKNavigateBtn(button)).toStdString();
  }
}

TEST(DataEditRules, APageOrRowsBoxReadsDigitsAndTakesOneForAnythingElse)
{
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
    TPendingRecordsPrompt Prompt;
  };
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
  EXPECT_EQ(DeleteRecordsConfirmation(1).Button, u"Delete a Record"_s);
  EXPECT_EQ(DeleteRecordsConfirmation(1).Message, u"Are you sure you want to delete a record?"_s);
  EXPECT_EQ(DeleteRecordsConfirmation(5).Button, u"Delete 5 Records"_s);
  EXPECT_EQ(DeleteRecordsConfirmation(5).Message, u"Are you sure you want to delete 5 records?"_s);
}

TEST(DataEditRules, CaptionsTitlesAndTheOverlaysClock)
{
  EXPECT_EQ(PostProgressCaption(1, 3), u"33% -- "_s);
  EXPECT_EQ(PostProgressCaption(2, 3), u"66% -- "_s);
  EXPECT_EQ(PostProgressCaption(0, 0), u"100% -- "_s);
  EXPECT_EQ(PostProgressCaption(3, 3), u"100% -- "_s);
  EXPECT_EQ(DataTabTitle(u"orders"_s, u"main"_s, u"Sales"_s, u"Table"_s), u"orders @main (Sales) - Table"_s);
  EXPECT_EQ(DataTabTitle(u"v"_s, QString(), u"Stock"_s, u"View"_s), u"v (Stock) - View"_s);
  EXPECT_EQ(FetchingElapsedText(12340), u"(12.3s)"_s);
  EXPECT_EQ(FetchingElapsedText(62450), u"(62.4s)"_s);
  EXPECT_EQ(FetchingElapsedText(3601000), u"(3601.0s)"_s);
  EXPECT_EQ(FetchingElapsedText(0), u"(0.0s)"_s);
}

TEST(DataEditRules, AColumnsSettingsKeyIsOneKeyAndReadsBackAsItsName)
{
  const std::pair<QString, QString> cases[] = {
    {u"amount"_s, u"amount"_s}, {u"a\\b"_s, u"a%5Cb"_s},      {u"in/out"_s, u"in%2Fout"_s}, {u"50%"_s, u"50%25"_s},
    {u"%5C"_s, u"%255C"_s},     {u"\\/\\"_s, u"%5C%2F%5C"_s}, {u"Größe"_s, u"Größe"_s},
  };
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(ColumnSettingsKey(name), key) << name.toStdString();
    EXPECT_FALSE(ColumnSettingsKey(name).contains(u'\\'));
    EXPECT_EQ(ColumnNameOfSettingsKey(key), name) << key.toStdString();
  }
  EXPECT_EQ(ColumnWidthToMilliPt(150, 1.5), 100000);
  EXPECT_EQ(MilliPtToColumnWidth(100000, 1.5), 150);
  EXPECT_EQ(MilliPtToColumnWidth(ColumnWidthToMilliPt(97, 1.25), 1.25), 97);
}

} // namespace
