// Find and replace in the data editor over a small SQLite table (id, name, amount): the pattern
// a find text makes with the bar's options, Replace All over the shown text cells with its
// counts (the hidden row identifier and hidden columns left alone), its edits held until Apply or
// Cancel, a replace that matches nothing writing nothing, and a single Replace that honours
// Match Case.
#include "dataeditor/DataEditFind.h"
#include "src/dataeditor/DataEditFixture.h"
#include "widgets/DeverirComboBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DataEditFindRules, ThePatternFollowsTheBarsOptions)
{
  struct TCase {
    QString Find;
    TSearchTextOptions Options;
    QString Text;
    bool Matches;
  } cases[] = {
    {u"item"_s, {}, u"An ITEM here"_s, true},
    {u"item"_s, {true}, u"An ITEM here"_s, false},
    {u"it"_s, {false, true}, u"item"_s, false},
    {u"it"_s, {false, true}, u"take it now"_s, true},
    {u"a.c"_s, {}, u"abc"_s, false},
    {u"a.c"_s, {false, false, true}, u"abc"_s, true},
    {u"(unclosed"_s, {false, false, true}, u"(unclosed"_s, false},
  };
  for (const TCase& c : cases) {
    const QRegularExpression pattern = DataFindPattern(c.Find, c.Options);
    EXPECT_EQ(pattern.isValid() && pattern.match(c.Text).hasMatch(), c.Matches)
      << c.Find.toStdString() << " in " << c.Text.toStdString();
  }
}

class DataEditFindTest : public DataEditFixture {
protected:
  enum { Id, Name, Amount };

  TSearchBar2HandlerForDataEdit& Handler()
  {
    return static_cast<TSearchBar2HandlerForDataEdit&>(*FFrame->SearchBar2Handler());
  }

  void Ask(const QString& find, const QString& replacement, bool matchCase = false)
  {
    TSearchBar2Frame* bar = FFrame->SearchBar();
    Handler().ShowFind();
    bar->miMatchCase->setChecked(matchCase);
    bar->FindBox()->setEditText(find);
    Handler().ShowReplace();
    bar->ReplaceEdit()->setText(replacement);
  }

  QString Cell(int row, int column) const
  {
    return Data()->CellIsNull(column, row) ? u"<null>"_s : Data()->StringData(column, row);
  }
};

TEST_F(DataEditFindTest, ReplaceAllChangesTheShownTextCellsAndWaitsForApply)
{
  Grid()->setColumnHidden(Amount, true);
  Ask(u"ITEM 1"_s, u"thing 1"_s);
  Handler().Replace(true);
  // "item 1", "item 10" to "item 19": eleven cells; NULL cells and the hidden column untouched.
  EXPECT_EQ(Cell(0, Name), u"thing 1"_s);
  EXPECT_EQ(Cell(10, Name), u"thing 11"_s);
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
  EXPECT_EQ(Cell(9, Name), u"<null>"_s);
  EXPECT_TRUE(Handler().ReplaceAllMode());
  EXPECT_EQ(Data()->ModifiedRecordCount(), 10);
  EXPECT_TRUE(Data()->DisablePostAll());
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM items WHERE name LIKE 'thing%'"), QStringList{u"0"_s});

  std::optional<bool> saved;
  FFrame->SetAfterDone([&saved](bool success, bool) { saved = success; });
  Handler().Apply(false);
  ASSERT_TRUE(ProcessEventsUntil([&] { return saved.has_value(); }, GenerousMs));
  EXPECT_FALSE(Handler().ReplaceAllMode());
  EXPECT_FALSE(Data()->DisablePostAll());
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM items WHERE name LIKE 'thing%'"), QStringList{u"10"_s});
}

TEST_F(DataEditFindTest, CancelDropsTheReplacementsAndNoMatchWritesNothing)
{
  Ask(u"item 2"_s, u"x"_s);
  Handler().Replace(true);
  ASSERT_EQ(Cell(1, Name), u"x"_s);
  Handler().Cancel(true);
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);
  EXPECT_FALSE(Data()->DisablePostAll());

  Ask(u"no such text"_s, u"x"_s);
  Handler().Replace(true);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);
  EXPECT_FALSE(Data()->DisablePostAll()) << "a replace without a match holds nothing back";
  EXPECT_EQ(FFrame->SearchBar()->WarningLabel()->text(), u"Phrase not found"_s);
}

TEST_F(DataEditFindTest, ASingleReplaceHonoursMatchCase)
{
  Grid()->setCurrentIndex(Grid()->model()->index(2, Name));
  Ask(u"ITEM"_s, u"piece"_s, true);
  Handler().Replace(false);
  EXPECT_EQ(Cell(2, Name), u"item 3"_s) << "the case differs: nothing replaced";

  Grid()->setCurrentIndex(Grid()->model()->index(2, Name));
  Ask(u"item"_s, u"piece"_s, false);
  Handler().Replace(false);
  EXPECT_EQ(Cell(2, Name), u"piece 3"_s);

  // Read-only data offers no replacing.
  Data()->SetReadOnly(true);
  Handler().BecomeActiveSearchBarHandler();
  EXPECT_FALSE(Handler().AllowReplace());
}

} // namespace
