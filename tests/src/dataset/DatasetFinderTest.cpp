// Find next and previous over a table view's dataset, walked in blocks on a worker.
#include "dataset/DatasetFinder.h"
#include "support/TableViewDataset.h"
#include "support/Waiting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DatasetFinderTest : public TableViewDataset {
protected:
  void SetUp() override
  {
    TableViewDataset::SetUp();
    ASSERT_TRUE(FView->WaitForCount(GenerousMs));
    FDataset->SyncRowCount();
  }
};

TEST_F(DatasetFinderTest, FindsTheNextMatchingCellAroundTheRows)
{
  // Rows hold "item N" (NULL for every fifth) and amounts of N × 1.5; the search covers both.
  struct TCase {
    const char* Name;
    const char* Text;
    bool Forward;
    bool Whole;
    bool CaseSensitive;
    const char* Excluded;
    int64_t Row;
    int Position;
    int64_t FoundRow; // -1: not found
    int32_t FoundColumn;
  } cases[] = {
    {"forward", "item 3", true, false, false, nullptr, 0, 0, 2, 1},
    {"without case", "ITEM 3", true, false, false, nullptr, 0, 0, 2, 1},
    {"with case", "ITEM 3", true, false, true, nullptr, 0, 0, -1, 0},
    {"a part of a later value", "item 3", true, false, false, nullptr, 3, 0, 30, 1},
    {"the whole value wraps around", "item 3", true, true, false, nullptr, 3, 0, 2, 1},
    {"backward", "item 3", false, false, false, nullptr, 5, 0, 2, 1},
    {"the excluded text never matches", "item 3", true, false, false, "item 3", 0, 0, 30, 1},
    {"left of the current cell, after a wrap", "item 1", true, true, false, nullptr, 0, 1, 0, 1},
    {"an amount", "37.5", true, false, false, nullptr, 0, 0, 24, 2},
    {"nothing", "zzz", true, false, false, nullptr, 0, 0, -1, 0},
  };
  TDatasetFinder finder(*FDataset);
  QSignalSpy found(&finder, &TDatasetFinder::Found);
  QSignalSpy notFound(&finder, &TDatasetFinder::NotFound);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    found.clear();
    notFound.clear();
    TDatasetFind find;
    find.Text = QString::fromUtf8(c.Text);
    find.Forward = c.Forward;
    find.WholeValue = c.Whole;
    find.CaseSensitive = c.CaseSensitive;
    find.Excluded = c.Excluded ? QString::fromUtf8(c.Excluded) : QString();
    find.Columns = {1, 2};
    finder.Find(find, c.Row, c.Position);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !finder.Running(); }, GenerousMs));
    if (c.FoundRow < 0) {
      EXPECT_EQ(notFound.count(), 1);
      EXPECT_EQ(found.count(), 0);
    } else {
      ASSERT_EQ(found.count(), 1);
      EXPECT_EQ(found.first().at(0).toLongLong(), c.FoundRow);
      EXPECT_EQ(found.first().at(1).toInt(), c.FoundColumn);
    }
  }
}

TEST(DatasetFinderRules, AWholeValueIsTheWholeTextAPartIsAnywhere)
{
  struct TCase {
    const char* Value;
    bool Whole;
    bool CaseSensitive;
    const char* Excluded;
    bool Matches;
  } cases[] = {
    {"Item10", true, false, nullptr, false},   {"Item1", true, false, nullptr, true},
    {"ITEM1", true, false, nullptr, true},     {"ITEM1", true, true, nullptr, false},
    {"Item10", false, false, nullptr, true},   {"ITEM10", false, true, nullptr, false},
    {"Item10", false, false, "Item10", false},
  };
  for (const TCase& c : cases) {
    TDatasetFind find;
    find.Text = QStringLiteral("Item1");
    find.WholeValue = c.Whole;
    find.CaseSensitive = c.CaseSensitive;
    find.Excluded = c.Excluded ? QString::fromUtf8(c.Excluded) : QString();
    EXPECT_EQ(CellTextMatches(QString::fromUtf8(c.Value), find), c.Matches)
      << c.Value << (c.Whole ? " whole" : " part") << (c.CaseSensitive ? " with case" : "");
  }
}

} // namespace
