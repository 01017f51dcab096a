// The records a table fill covers: the texts a user may write, and a grid selection as text.
#include "ai/AIAssistantQueryRecords.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(AIAssistantQueryRecords, RecordTextsAreCheckedAsCountsOrAsNumbersAndRanges)
{
  // MaxRow 0 sets no upper limit: "1-5,8" passes with 0, while "10" fails with 9. For an insert
  // the text is one count from 1 to 2147483647; for an update it is a list of numbers and rising
  // ranges, so both "5-5" and "7-3" fail. Blanks may stand around a comma but not around the dash.
  const struct {
    QString Text;
    int32_t MaxRow;
    bool IsInsert;
    bool Valid;
  } cases[] = {
    {u"50"_s, 0, true, true},
    {u"  7 "_s, 0, true, true},
    {u"0"_s, 0, true, false},
    {u"-3"_s, 0, true, false},
    {u"1-5"_s, 0, true, false},
    {u"2147483648"_s, 0, true, false},
    {u"2147483647"_s, 0, true, true},
    {u"10"_s, 9, true, false},
    {u""_s, 0, true, false},
    {u"   "_s, 0, false, false},
    {u"1-5, 8, 11-13"_s, 20, false, true},
    {u"8, 1-5, 3"_s, 20, false, true},
    {u"1-5,8"_s, 0, false, true},
    {u"5-5"_s, 20, false, false},
    {u"7-3"_s, 20, false, false},
    {u"0-3"_s, 20, false, false},
    {u"0"_s, 20, false, false},
    {u"1-21"_s, 20, false, false},
    {u"21"_s, 20, false, false},
    {u"20"_s, 20, false, true},
    {u"1-5,"_s, 20, false, false},
    {u"1 - 5"_s, 20, false, false},
    {u"1;2"_s, 20, false, false},
    {u"a"_s, 20, false, false},
    {u"1-2-3"_s, 20, false, false},
    {u"1 ,\t2"_s, 20, false, true},
    {u"\u0663"_s, 20, false, false}, // an Arabic-Indic digit is no digit here
    {u"99999999999"_s, 0, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateRecordsText(c.Text, c.MaxRow, c.IsInsert), c.Valid)
      << '"' << c.Text.toStdString() << "\" max " << c.MaxRow << (c.IsInsert ? " insert" : " update");
}

TEST(AIAssistantQueryRecords, ASelectionBecomesRunsOfRecordNumbers)
{
  // Rows are sorted and duplicates dropped before runs are built. Three or more in a row become a
  // range, two stay apart: 1, 2, 3, 5, 7, 8, 3 gives "1-3,5,7,8", with 7 and 8 not joined.
  const struct {
    QList<int32_t> Rows;
    QString Text;
  } cases[] = {
    {{1, 2, 3, 5, 7, 8, 3}, u"1-3,5,7,8"_s},
    {{}, u""_s},
    {{4}, u"4"_s},
    {{9, 8}, u"8,9"_s},
    {{6, 6, 6}, u"6"_s},
    {{10, 1, 2, 3, 4, 12, 11}, u"1-4,10-12"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowsToRangeText(c.Rows), c.Text);
}

} // namespace
