// Find next and previous over a table view's dataset, and its replace-all, asked of the dataset's
// own search on a worker.
#include "dataset/DatasetFinder.h"
#include "query/EngineDatasetTexts.h"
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
    Engine::TDatasetSearch search;
    search.Text = QStringLiteral("Item1");
    search.WholeValue = c.Whole;
    search.CaseSensitive = c.CaseSensitive;
    search.Excluded = c.Excluded ? QString::fromUtf8(c.Excluded) : QString();
    EXPECT_EQ(Engine::CellMatchCount(QString::fromUtf8(c.Value), search) > 0, c.Matches)
      << c.Value << (c.Whole ? " whole" : " part") << (c.CaseSensitive ? " with case" : "");
  }
}

// The replace-all changes the matches in the columns given, as the options say, and names each
// cell it changed with what the cell held: taken back, an edit made before stays. A new text a
// cell refuses changes nothing and names that cell.
TEST_F(DatasetFinderTest, ReplaceAllNamesTheCellsItChangedWithWhatTheyHeld)
{
  constexpr int32_t Name = 1, Amount = 2;
  ASSERT_EQ(FDataset->SetCellText(Name, 1, QStringLiteral("item 2 b")), QString());
  TDatasetFinder finder(*FDataset);
  QSignalSpy replaced(&finder, &TDatasetFinder::Replaced);
  const auto replaceAll = [&](const char* text, const char* replacement, bool whole, QList<int32_t> columns) {
    replaced.clear();
    TDatasetReplaceAll replace;
    replace.Text = QString::fromUtf8(text);
    replace.Replacement = QString::fromUtf8(replacement);
    replace.WholeValue = whole;
    replace.Columns = columns;
    finder.ReplaceAll(replace);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !finder.Running(); }, GenerousMs));
    EXPECT_EQ(replaced.count(), 1);
    return replaced.isEmpty() ? TDatasetReplaced() : replaced.first().first().value<TDatasetReplaced>();
  };

  // "item 2" in part: rows 1 (edited before), 19 ("item 20" is every fifth: NULL, left alone) and
  // 20 to 28 but 24.
  TDatasetReplaced result = replaceAll("ITEM 2", "x", false, {Name});
  EXPECT_TRUE(result.Refusal.isEmpty()) << result.Refusal.toStdString();
  QList<int64_t> rows;
  for (const TCCCellState& cell : std::as_const(result.Before))
    rows.append(cell.Row);
  EXPECT_EQ(rows, QList<int64_t>({1, 20, 21, 22, 23, 25, 26, 27, 28}));
  EXPECT_EQ(result.Matched, 9);
  EXPECT_EQ(FDataset->StringData(Name, 1), QStringLiteral("x b"));
  EXPECT_EQ(FDataset->StringData(Name, 20), QStringLiteral("x1"));
  ASSERT_FALSE(result.Before.isEmpty());
  EXPECT_TRUE(result.Before.first().Changed) << "the edit made before is what row 1 held";
  for (auto undo = result.Before.crbegin(); undo != result.Before.crend(); ++undo)
    FDataset->RestoreCell(*undo);
  EXPECT_EQ(FDataset->StringData(Name, 1), QStringLiteral("item 2 b"));
  EXPECT_TRUE(FDataset->CellIsChanged(Name, 1));
  EXPECT_EQ(FDataset->StringData(Name, 20), QStringLiteral("item 21"));
  EXPECT_FALSE(FDataset->CellIsChanged(Name, 20));

  // The whole value only; a column not given is left alone.
  result = replaceAll("item 3", "three", true, {Name});
  EXPECT_EQ(result.Before.size(), 1);
  EXPECT_EQ(FDataset->StringData(Name, 2), QStringLiteral("three"));
  EXPECT_EQ(FDataset->StringData(Name, 30), QStringLiteral("item 31"));
  result = replaceAll("4.5", "5", true, {Name});
  EXPECT_TRUE(result.Before.isEmpty());
  EXPECT_EQ(FDataset->StringData(Amount, 2), QStringLiteral("4.5"));

  // A word in the amounts: refused at the first amount that holds the text, nothing changed.
  result = replaceAll("1", "x", false, {Name, Amount});
  EXPECT_FALSE(result.Refusal.isEmpty());
  EXPECT_TRUE(result.Before.isEmpty());
  EXPECT_EQ(result.RefusedColumn, Amount);
  EXPECT_EQ(result.RefusedRow, 0);
  EXPECT_EQ(FDataset->StringData(Name, 0), QStringLiteral("item 1"));
}

} // namespace
