// Paste and replace in the data editor's grid over a small SQLite table (id, name, amount).
// Paste: the grid's own block round trip (NULL apart from the text "(NULL)", tabs, line breaks,
// non-ASCII text), plain text, which rectangle is written for each kind of selection, records
// appended past the end, the check of every value before any write, a single value into every
// selected cell, malformed and oversized blocks, Ctrl+V, and the pasted cells left selected.
// Replace: the pattern a find text makes with the bar's options, Replace All over the shown text
// cells with its counts (hidden columns left alone), its edits held until Apply or Cancel, a
// replace that matches nothing writing nothing, and a single Replace that honours Match Case.
// Ending a replace-all as a user does: the bar's close button or Escape asks to apply or discard
// (cancelling the question keeps the bar and the replacements), the pending-changes bar's Apply
// and Discard; afterwards nothing is held back and a row left after an edit is saved at once.
#include "dataeditor/DataEditFind.h"
#include "dataeditor/DataEditMenus.h"
#include "dataeditor/DataEditPaste.h"
#include "core/DeverirOptions.h"
#include "dataeditor/CachedUpdatesBar.h"
#include "forms/WDialogForm.h"
#include "theme/ThemedButton.h"
#include "src/dataeditor/DataEditFixture.h"
#include "support/ContrastShots.h"
#include "theme/ThemedControls.h"
#include "widgets/DeverirComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

class DataEditPasteTest : public DataEditFixture {
protected:
  enum { Id, Name, Amount };

  void MakeCurrent(int row, int column)
  {
    Grid()->clearSelection();
    Grid()->setCurrentIndex(Grid()->model()->index(row, column));
  }

  void SelectRange(int top, int left, int bottom, int right)
  {
    const QAbstractItemModel* model = Grid()->model();
    Grid()->selectionModel()->setCurrentIndex(model->index(top, left), QItemSelectionModel::NoUpdate);
    Grid()->selectionModel()->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                                     QItemSelectionModel::ClearAndSelect);
  }

  static void PutText(const QString& text) { QApplication::clipboard()->setText(text); }

  // A cell as text, "<null>" for NULL.
  QString Cell(int row, int column) const
  {
    return Data()->CellIsNull(column, row) ? u"<null>"_s : Data()->StringData(column, row);
  }

  // The selected cells as (row, column), in row then column order.
  QList<std::pair<int, int>> Selected() const
  {
    QList<std::pair<int, int>> cells;
    for (const QModelIndex& cell : Grid()->selectionModel()->selectedIndexes())
      cells.append({cell.row(), cell.column()});
    std::sort(cells.begin(), cells.end());
    return cells;
  }
};

TEST_F(DataEditPasteTest, TheGridsOwnCopyComesBackValueForValue)
{
  const QStringList values = {u"a\tb"_s, u"line one\r\nline two"_s, u"Grüße ✓ 東京"_s, u"(NULL)"_s, u"  leading"_s};
  for (int row = 0; row < values.size(); ++row)
    ASSERT_EQ(Data()->SetCellText(Name, row, values.at(row)), QString());
  ASSERT_EQ(Data()->SetCellNull(Name, 5), QString());
  SelectRange(0, Name, 5, Name);
  Grid()->Copy(true, false);

  MakeCurrent(20, Name);
  PasteIntoDataEditFrame(*FFrame);
  for (int row = 0; row < values.size(); ++row)
    EXPECT_EQ(Cell(20 + row, Name), values.at(row)) << row;
  EXPECT_EQ(Cell(25, Name), u"<null>"_s) << "NULL stays NULL, the text (NULL) stays text";
  EXPECT_EQ(Cell(26, Name), u"item 27"_s);
  QList<std::pair<int, int>> pasted;
  for (int row = 20; row <= 25; ++row)
    pasted.append({row, Name});
  EXPECT_EQ(Selected(), pasted);

  // Applied, the database holds them.
  std::optional<bool> saved;
  FFrame->SetAfterDone([&saved](bool success, bool) { saved = success; });
  FFrame->SaveDataset(false, false);
  ASSERT_TRUE(ProcessEventsUntil([&] { return saved.has_value(); }, GenerousMs));
  ASSERT_TRUE(*saved);
  EXPECT_EQ(Exec("SELECT name FROM items WHERE id BETWEEN 21 AND 26 ORDER BY id"), values + QStringList{u"<null>"_s});
}

TEST_F(DataEditPasteTest, PlainTextFillsARectangleAndAppendsWhatIsMissing)
{
  // Three lines of two values at record 39 of 40: two edited, one appended.
  MakeCurrent(38, Name);
  PutText(u"x\t1\r\ny\t2\r\n(NULL)\t3\r\n"_s);
  PasteIntoDataEditFrame(*FFrame);
  EXPECT_EQ(Data()->RecordCount(), 41);
  EXPECT_EQ(QStringList({Cell(38, Name), Cell(39, Name), Cell(40, Name)}), QStringList({u"x"_s, u"y"_s, u"<null>"_s}));
  EXPECT_EQ(QStringList({Cell(38, Amount), Cell(39, Amount), Cell(40, Amount)}),
            QStringList({u"1"_s, u"2"_s, u"3"_s}));
  EXPECT_EQ(Data()->RecordStatus(40), drsInsert);
  EXPECT_EQ(Selected(), (QList<std::pair<int, int>>{{38, Name}, {38, Amount}, {39, Name}, {39, Amount}, {40, Name},
                                                     {40, Amount}}));
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
}

TEST_F(DataEditPasteTest, TheSelectionBoundsWhatIsWritten)
{
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    QString Clip;
    // Rows 0 to 4 of name and amount afterwards.
    QStringList Names;
    QStringList Amounts;
  } cases[] = {
    {"a 2 x 2 range takes 2 x 2 of a 3 x 3 clipboard",
     [this] { SelectRange(1, Name, 2, Amount); },
     u"a\t10\tz\nb\t20\tz\nc\t30\tz"_s,
     {u"item 1"_s, u"a"_s, u"b"_s, u"item 4"_s, u"<null>"_s},
     {u"1.5"_s, u"10"_s, u"20"_s, u"6"_s, u"7.5"_s}},
    {"two whole columns take the clipboard's lines from the first record",
     [this] {
       Grid()->clearSelection();
       Grid()->selectionModel()->select(Grid()->model()->index(0, Name),
                                          QItemSelectionModel::Select | QItemSelectionModel::Columns);
       Grid()->selectionModel()->select(Grid()->model()->index(0, Amount),
                                          QItemSelectionModel::Select | QItemSelectionModel::Columns);
     },
     u"p\t7\nq\t8"_s,
     {u"p"_s, u"q"_s, u"item 3"_s, u"item 4"_s, u"<null>"_s},
     {u"7"_s, u"8"_s, u"4.5"_s, u"6"_s, u"7.5"_s}},
    {"a hidden column takes no value",
     [this] {
       Grid()->setColumnHidden(Name, true);
       MakeCurrent(3, Id);
     },
     u"4\t99"_s,
     {u"item 1"_s, u"item 2"_s, u"item 3"_s, u"item 4"_s, u"<null>"_s},
     {u"1.5"_s, u"3"_s, u"4.5"_s, u"99"_s, u"7.5"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Data()->CancelAll();
    Grid()->setColumnHidden(Name, false);
    c.Select();
    PutText(c.Clip);
    PasteIntoDataEditFrame(*FFrame);
    QStringList names, amounts;
    for (int row = 0; row < 5; ++row) {
      names.append(Cell(row, Name));
      amounts.append(Cell(row, Amount));
    }
    EXPECT_EQ(names, c.Names);
    EXPECT_EQ(amounts, c.Amounts);
    EXPECT_EQ(Data()->RecordCount(), 40);
  }
}

TEST_F(DataEditPasteTest, OneBadValueAnywhereMeansNothingIsWritten)
{
  MakeCurrent(0, Name);
  PutText(u"fine\t1\nalso fine\tnot a number"_s);
  PasteIntoDataEditFrame(*FFrame);
  EXPECT_EQ(Cell(0, Name), u"item 1"_s);
  EXPECT_EQ(Cell(0, Amount), u"1.5"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);

  // Read-only data takes nothing.
  Data()->SetReadOnly(true);
  PutText(u"x"_s);
  PasteIntoDataEditFrame(*FFrame);
  EXPECT_EQ(Cell(0, Name), u"item 1"_s);
}

TEST_F(DataEditPasteTest, OneValueGoesIntoEverySelectedCellWithoutItsLastLineBreak)
{
  SelectRange(1, Name, 3, Name);
  PutText(u"abc\r\n"_s);
  PasteIntoDataEditFrame(*FFrame);
  EXPECT_EQ(QStringList({Cell(1, Name), Cell(2, Name), Cell(3, Name)}), QStringList({u"abc"_s, u"abc"_s, u"abc"_s}));
  EXPECT_EQ(Selected(), (QList<std::pair<int, int>>{{1, Name}}));

  // "(NULL)" alone is NULL.
  MakeCurrent(6, Name);
  PutText(u"(NULL)"_s);
  PasteIntoDataEditFrame(*FFrame);
  EXPECT_EQ(Cell(6, Name), u"<null>"_s);

  // Ctrl+V in the grid pastes too.
  MakeCurrent(7, Name);
  PutText(u"typed"_s);
  QTest::keyClick(Grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cell(7, Name), u"typed"_s);
}

TEST_F(DataEditPasteTest, TheMenusPasteItemPastes)
{
  MakeCurrent(9, Name);
  PutText(u"from the menu"_s);
  QMenu menu;
  ObtainCellActions(*FFrame, &menu, true);
  for (QAction* action : menu.actions())
    if (action->text() == u"Paste"_s)
      action->trigger();
  EXPECT_EQ(Cell(9, Name), u"from the menu"_s);
}

TEST(DataEditPasteClip, BlocksAreReadOnlyWhenSoundAndSmallEnough)
{
  const QByteArray good = GridCopyBlock({{u"a\tb"_s, std::nullopt}});
  QByteArray huge = GridCopyBlock({{QString(PasteBlockLimit / 2 + 1, u'x')}});
  struct TCase {
    const char* Name;
    QByteArray Block;
    bool FromBlock;
    QList<TGridCopyLine> Lines;
  } cases[] = {
    {"a sound block", good, true, {{u"a\tb"_s, std::nullopt}}},
    {"a block cut short", good.chopped(2), false, {{u"plain"_s, std::nullopt}}},
    {"a negative length other than NULL", QByteArray("\x01\0\0\0\x01\0\0\0\xfe\xff\xff\xff", 12), false,
     {{u"plain"_s, std::nullopt}}},
    {"an odd length", QByteArray("\x01\0\0\0\x01\0\0\0\x03\0\0\0abc", 15), false, {{u"plain"_s, std::nullopt}}},
    {"counts the block cannot hold", QByteArray("\xff\xff\xff\x7f\x01\0\0\0", 8), false, {{u"plain"_s, std::nullopt}}},
    {"a block over 4 MB", huge, false, {{u"plain"_s, std::nullopt}}},
  };
  for (const TCase& c : cases) {
    QMimeData mime;
    mime.setData(GridCopyMimeType, c.Block);
    mime.setText(u"plain\t(NULL)\r\n"_s);
    const TPasteClip clip = ReadPasteClip(&mime);
    EXPECT_EQ(clip.FromBlock, c.FromBlock) << c.Name;
    EXPECT_EQ(clip.Lines, c.Lines) << c.Name;
    EXPECT_EQ(clip.Columns, 2) << c.Name;
  }
  // Line ends of every kind; no line after the last break.
  QMimeData text;
  text.setText(u"a\r\nb\rc\nd\n"_s);
  EXPECT_EQ(ReadPasteClip(&text).Lines,
            (QList<TGridCopyLine>{{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}}));
}

TEST(DataEditFindRules, ThePatternFollowsTheBarsOptions)
{
  struct TCase {
    QString Find;
    bool MatchCase;
    bool WholeValue;
    QString Text;
    bool Matches;
  } cases[] = {
    {u"item"_s, false, false, u"An ITEM here"_s, true},
    {u"item"_s, true, false, u"An ITEM here"_s, false},
    {u"item 1"_s, false, true, u"item 12"_s, false},
    {u"item 1"_s, false, true, u"ITEM 1"_s, true},
    {u"item 1"_s, true, true, u"ITEM 1"_s, false},
    {u"1"_s, false, true, u"1\n"_s, false},
    // The find text is plain text, never a pattern.
    {u"a.c"_s, false, false, u"abc"_s, false},
    {u"(unclosed"_s, false, false, u"an (unclosed text"_s, true},
  };
  for (const TCase& c : cases) {
    const QRegularExpression pattern = DataFindPattern(c.Find, c.MatchCase, c.WholeValue);
    EXPECT_EQ(pattern.match(c.Text).hasMatch(), c.Matches) << c.Find.toStdString() << " in " << c.Text.toStdString();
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

// The find bar is made when first asked for: a frame that never finds has none, and the one made
// shows between the grid and the bottom bar and finds in the grid's cells.
TEST_F(DataEditFindTest, TheFindBarIsMadeWhenFirstAskedForBelowTheGridAndFinds)
{
  EXPECT_EQ(FFrame->findChild<TSearchBar2Frame*>(), nullptr);
  Grid()->setCurrentIndex(Grid()->model()->index(0, Id));
  Handler().ShowFind();
  TSearchBar2Frame* bar = FFrame->SearchBar();
  ASSERT_EQ(FFrame->findChildren<TSearchBar2Frame*>(), QList<TSearchBar2Frame*>{bar});
  ASSERT_TRUE(ProcessEventsUntil([&] { return bar->isVisible() && bar->height() > 0; }, GenerousMs));
  const QWidget* bottom = FFrame->findChild<QWidget*>(u"PanelBottom2"_s);
  ASSERT_TRUE(bottom);
  const QRect shown(bar->mapTo(FFrame.get(), QPoint(0, 0)), bar->size());
  EXPECT_GE(shown.top(), Grid()->mapTo(FFrame.get(), QPoint(0, Grid()->height())).y());
  EXPECT_LE(shown.bottom(), bottom->mapTo(FFrame.get(), QPoint(0, 0)).y());

  bar->FindBox()->setEditText(u"item 12"_s);
  Handler().SearchNext();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  EXPECT_EQ(Grid()->currentIndex().row(), 11);
  EXPECT_EQ(Grid()->currentIndex().column(), int(Name));
}

// Find Data walks the whole dataset on a worker as the bar's buttons ask: a new text looks at the
// current cell, a repeated one steps on, wrapping around; the previous button goes back; columns
// go in the grid's shown order and hidden ones are left out; a miss says so and moves nothing.
TEST_F(DataEditFindTest, TheBarsButtonsFindOverTheWholeDatasetInShownColumns)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  Grid()->setCurrentIndex(Grid()->model()->index(0, Id));
  Handler().ShowFind();
  TSearchBar2Frame* bar = FFrame->SearchBar();
  // Each search comes from a button, none from typing.
  bar->miIncrementalSearch->setChecked(false);
  enum TChange { Nothing, ShowAmountsFirstWithoutIds, HideAmounts };
  struct TStep {
    const char* Name;
    TChange Change;
    const char* Text;
    bool Next;
    int Row;
    int Column;
    bool Found;
  } steps[] = {
    {"a new text", Nothing, "item 3", true, 2, Name, true},
    {"the same text steps on", Nothing, "item 3", true, 30, Name, true},
    {"and on", Nothing, "item 3", true, 31, Name, true},
    {"back", Nothing, "item 3", false, 30, Name, true},
    {"a new text takes the current cell", Nothing, "item 31", false, 30, Name, true},
    {"an amount, around the end", Nothing, "37.5", true, 24, Amount, true},
    {"a miss moves nothing", Nothing, "zzz", true, 24, Amount, false},
    // Row 28 is "item 28" with 42: from its amount, shown first, the name comes next.
    {"the current amount", ShowAmountsFirstWithoutIds, "2", true, 27, Amount, true},
    {"the name after it as shown", Nothing, "2", true, 27, Name, true},
    {"a hidden column is left out", HideAmounts, "37.5", true, 27, Name, false},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    if (step.Change == ShowAmountsFirstWithoutIds) {
      Grid()->horizontalHeader()->moveSection(Grid()->horizontalHeader()->visualIndex(Amount),
                                              Grid()->horizontalHeader()->visualIndex(Name));
      Grid()->setColumnHidden(Id, true);
      Grid()->setCurrentIndex(Grid()->model()->index(27, Amount));
    } else if (step.Change == HideAmounts) {
      Grid()->setColumnHidden(Amount, true);
    }
    // Typed over what the box held.
    bar->FindBox()->lineEdit()->selectAll();
    QTest::keyClicks(bar->FindBox()->lineEdit(), QString::fromUtf8(step.Text));
    QAbstractButton* button = step.Next ? bar->FindNextButton() : bar->FindPreviousButton();
    ASSERT_TRUE(ProcessEventsUntil([&] { return button->isEnabled(); }, GenerousMs));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
    EXPECT_EQ(Grid()->currentIndex().row(), step.Row);
    EXPECT_EQ(Grid()->currentIndex().column(), step.Column);
    EXPECT_EQ(bar->WarningLabel()->text().isEmpty(), step.Found);
  }
}

// A Find Data walk reads the frame's dataset on a worker: a new dataset (as a refresh brings) or
// closing the frame waits for the walk to end before the old dataset goes. The walk is held at
// its start until the dataset has gone (or for a second, while the frame rightly waits for it).
TEST_F(DataEditFindTest, ReplacingTheDatasetOrClosingTheFrameWaitsForARunningSearch)
{
  enum TEnd { ReplaceDataset, CloseFrame };
  for (const TEnd end : {ReplaceDataset, CloseFrame}) {
    SCOPED_TRACE(end == ReplaceDataset ? "replace the dataset" : "close the frame");
    QSemaphore walkStarted;
    std::mutex mutex;
    std::condition_variable datasetGone;
    bool gone = false;
    bool walkedOnWithoutDataset = false;
    TDatasetFinder::BeforeWalk = [&] {
      walkStarted.release();
      std::unique_lock lock(mutex);
      datasetGone.wait_for(lock, std::chrono::seconds(1), [&] { return gone; });
      walkedOnWithoutDataset = gone;
    };
    const auto clearHook = qScopeGuard([] { TDatasetFinder::BeforeWalk = nullptr; });
    Handler().ShowFind();
    FFrame->SearchBar()->FindBox()->setEditText(u"item 12"_s);
    Handler().SearchNext();
    ASSERT_TRUE(walkStarted.tryAcquire(1, GenerousMs));
    if (end == ReplaceDataset) {
      auto fresh = std::make_unique<TCCDataset>(*CCDeverir);
      fresh->SetCCHandle(FHandle);
      fresh->SetCMHolder(FFacade.Handle());
      fresh->Open();
      FFrame->SetCCDataset(std::move(fresh));
    } else {
      FFrame.reset();
    }
    {
      const std::lock_guard lock(mutex);
      gone = true;
    }
    datasetGone.notify_all();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(walkedOnWithoutDataset);
  }
}

// While Find Data walks the dataset the navigator is off and the frame cannot close; once the
// walk has ended they are back, the found cell is current and the focus is where the user left
// it, also when closing the bar drops the walk.
TEST_F(DataEditFindTest, ARunningSearchHoldsTheFrameUntilItEnds)
{
  enum TEnd { Found, BarClosed };
  for (const TEnd end : {Found, BarClosed}) {
    SCOPED_TRACE(end == Found ? "found" : "bar closed");
    QSemaphore walkStarted;
    QSemaphore walkMayGoOn;
    TDatasetFinder::BeforeWalk = [&] {
      walkStarted.release();
      walkMayGoOn.tryAcquire(1, GenerousMs);
    };
    const auto clearHook = qScopeGuard([&] {
      walkMayGoOn.release();
      TDatasetFinder::BeforeWalk = nullptr;
      QThreadPool::globalInstance()->waitForDone();
    });
    FFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
    Grid()->setCurrentIndex(Grid()->model()->index(0, Id));
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    TSearchBar2Frame* bar = FFrame->SearchBar();
    ASSERT_TRUE(bar->isVisible());
    QWidget* findBox = QApplication::focusWidget();
    ASSERT_NE(findBox, nullptr);
    bar->FindBox()->setEditText(u"item 12"_s);
    QTest::keyClick(findBox, Qt::Key_Return);
    ASSERT_TRUE(walkStarted.tryAcquire(1, GenerousMs));

    EXPECT_FALSE(FFrame->CanClose());
    for (int button = 0; button < KNavigateBtnCount; ++button)
      EXPECT_FALSE(FFrame->Navigator()->Button(TKNavigateBtn(button))->isEnabled()) << button;

    if (end == Found) {
      walkMayGoOn.release();
      ASSERT_TRUE(ProcessEventsUntil([&] { return FFrame->CanClose(); }, GenerousMs));
      EXPECT_EQ(Grid()->currentIndex().row(), 11);
      EXPECT_EQ(QApplication::focusWidget(), findBox);
      EXPECT_TRUE(bar->isVisible());
    } else {
      // Closing the bar waits for the walk it drops, so the walk is let go first.
      walkMayGoOn.release();
      QTest::keyClick(findBox, Qt::Key_Escape);
      ASSERT_TRUE(ProcessEventsUntil([&] { return FFrame->CanClose(); }, GenerousMs));
      EXPECT_FALSE(bar->isVisible());
    }
    EXPECT_TRUE(FFrame->Navigator()->Button(nbNext)->isEnabled());
    EXPECT_TRUE(FFrame->Navigator()->Button(nbLast)->isEnabled());
  }
}

TEST_F(DataEditFindTest, ReplaceAllChangesTheShownTextCellsAndWaitsForApply)
{
  Grid()->setColumnHidden(Amount, true);
  Ask(u"ITEM 1"_s, u"thing 1"_s);
  Handler().Replace(true);
  // The replacements are planned on a worker and made when the plan is back.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  // "item 1" and "item 11" to "item 19" (rows 10 and 15 hold NULL): nine cells; NULL cells and the
  // hidden column untouched.
  EXPECT_EQ(Cell(0, Name), u"thing 1"_s);
  EXPECT_EQ(Cell(10, Name), u"thing 11"_s);
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
  EXPECT_EQ(Cell(9, Name), u"<null>"_s);
  EXPECT_TRUE(Handler().ReplaceAllMode());
  EXPECT_EQ(Data()->ModifiedRecordCount(), 9);
  EXPECT_EQ(FFrame->SearchBar()->MessageLabel()->text(), u"Matched 9, Replaced 9"_s);
  EXPECT_TRUE(Data()->DisablePostAll());
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM items WHERE name LIKE 'thing%'"), QStringList{u"0"_s});

  std::optional<bool> saved;
  FFrame->SetAfterDone([&saved](bool success, bool) { saved = success; });
  Handler().Apply(false);
  ASSERT_TRUE(ProcessEventsUntil([&] { return saved.has_value(); }, GenerousMs));
  EXPECT_FALSE(Handler().ReplaceAllMode());
  EXPECT_FALSE(Data()->DisablePostAll());
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM items WHERE name LIKE 'thing%'"), QStringList{u"9"_s});
}

// Replace All returns at once: its walk over the rows runs on a worker, and the cells change only
// when its plan is back, so the window stays usable however many rows the page holds.
TEST_F(DataEditFindTest, ReplaceAllPlansOnAWorkerAndChangesTheCellsWhenThePlanIsBack)
{
  QSemaphore walkStarted, walkReleased;
  TDatasetFinder::BeforeWalk = [&] {
    walkStarted.release();
    // Held until the case lets it go (never longer than the case may wait).
    walkReleased.tryAcquire(1, GenerousMs);
  };
  const auto clearHook = qScopeGuard([&] {
    walkReleased.release();
    QThreadPool::globalInstance()->waitForDone();
    TDatasetFinder::BeforeWalk = nullptr;
  });
  Ask(u"item 2"_s, u"x"_s);
  Handler().Replace(true);
  ASSERT_TRUE(walkStarted.tryAcquire(1, GenerousMs));
  EXPECT_TRUE(Handler().Searching());
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
  EXPECT_FALSE(Handler().ReplaceAllMode());
  EXPECT_FALSE(Data()->DisablePostAll());
  walkReleased.release();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  EXPECT_EQ(Cell(1, Name), u"x"_s);
  EXPECT_EQ(Cell(20, Name), u"x1"_s);
  EXPECT_TRUE(Handler().ReplaceAllMode());
  EXPECT_TRUE(Data()->DisablePostAll());
  Handler().Cancel(true);
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
}

// A replace-all that has written is never dropped unseen: a new search takes its replacements in
// at once (Cancel takes them back), closing the bar ends it as it ends one taken in (its cells
// back), and a dataset that leaves gets its cells back. Each end comes after the write and before
// its answer is back.
TEST_F(DataEditFindTest, AReplaceAllThatHasWrittenIsTakenInOrTakenBackHoweverItEnds)
{
  QSemaphore written;
  TDatasetFinder::AfterWalk = [&] { written.release(); };
  const auto clearHook = qScopeGuard([] {
    TDatasetFinder::AfterWalk = nullptr;
    QThreadPool::globalInstance()->waitForDone();
  });
  enum TEnd { NewSearch, CloseBar, ReplaceDataset };
  for (const TEnd end : {NewSearch, CloseBar, ReplaceDataset}) {
    SCOPED_TRACE(end == NewSearch ? "a new search" : end == CloseBar ? "the bar closed" : "the dataset replaced");
    Ask(u"item 2"_s, u"x"_s);
    Handler().Replace(true);
    ASSERT_TRUE(written.tryAcquire(1, GenerousMs));
    if (end == NewSearch) {
      Handler().SearchNext();
    } else if (end == CloseBar) {
      Handler().CloseFind(false);
    } else {
      auto fresh = std::make_unique<TCCDataset>(*CCDeverir);
      fresh->SetCCHandle(FHandle);
      fresh->SetCMHolder(FFacade.Handle());
      fresh->Open();
      FFrame->SetCCDataset(std::move(fresh));
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
    EXPECT_TRUE(FFrame->CanClose());
    EXPECT_TRUE(Grid()->isEnabled());
    if (end == NewSearch) {
      EXPECT_EQ(Cell(1, Name), u"x"_s);
      EXPECT_TRUE(Handler().ReplaceAllMode());
      EXPECT_TRUE(Data()->DisablePostAll());
      Handler().Cancel(true);
    }
    EXPECT_EQ(Cell(1, Name), u"item 2"_s);
    EXPECT_EQ(Cell(20, Name), u"item 21"_s);
    EXPECT_EQ(Data()->ModifiedRecordCount(), 0);
    EXPECT_FALSE(Data()->DisablePostAll());
  }
}

// While a replace-all writes into the cells the views and the bar take nothing and the frame
// cannot close; afterwards an edit typed over a replacement stays when Cancel takes the others back.
TEST_F(DataEditFindTest, AReplaceAllHoldsEditsOffWhileItRunsAndCancelKeepsALaterEdit)
{
  QSemaphore walkStarted, walkReleased;
  TDatasetFinder::BeforeWalk = [&] {
    walkStarted.release();
    walkReleased.tryAcquire(1, GenerousMs);
  };
  const auto clearHook = qScopeGuard([&] {
    walkReleased.release();
    QThreadPool::globalInstance()->waitForDone();
    TDatasetFinder::BeforeWalk = nullptr;
  });
  Ask(u"item 2"_s, u"x"_s);
  TSearchBar2Frame* bar = FFrame->SearchBar();
  QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
  ASSERT_TRUE(walkStarted.tryAcquire(1, GenerousMs));
  EXPECT_FALSE(Grid()->isEnabled());
  EXPECT_FALSE(bar->ReplaceAllButton()->isEnabled());
  EXPECT_FALSE(FFrame->CanClose());
  walkReleased.release();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  EXPECT_TRUE(Grid()->isEnabled());
  EXPECT_TRUE(bar->ReplaceAllButton()->isEnabled());
  EXPECT_TRUE(FFrame->CanClose());
  ASSERT_EQ(Cell(20, Name), u"x1"_s);

  ASSERT_EQ(Data()->SetCellText(Name, 20, u"typed"_s), QString());
  Handler().Cancel(true);
  EXPECT_EQ(Cell(20, Name), u"typed"_s);
  EXPECT_TRUE(Data()->CellIsChanged(Name, 20));
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
  EXPECT_EQ(Cell(21, Name), u"item 22"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 1);
}

TEST_F(DataEditFindTest, CancelDropsTheReplacementsAndNoMatchWritesNothing)
{
  Ask(u"item 2"_s, u"x"_s);
  Handler().Replace(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  ASSERT_EQ(Cell(1, Name), u"x"_s);
  Handler().Cancel(true);
  EXPECT_EQ(Cell(1, Name), u"item 2"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);
  EXPECT_FALSE(Data()->DisablePostAll());

  Ask(u"no such text"_s, u"x"_s);
  Handler().Replace(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);
  EXPECT_FALSE(Data()->DisablePostAll()) << "a replace without a match holds nothing back";
  EXPECT_EQ(FFrame->SearchBar()->WarningLabel()->text(), u"Phrase not found"_s);
}

// The replace-all runs from the bar's button; the bar that then says what was matched and replaced
// stands out in both themes at one and two device pixels per logical pixel: the texts in its boxes,
// its message and captions, its check box and its buttons' icons.
TEST_F(DataEditFindTest, CancelTakesBackOnlyTheReplacementsAndACellEditedBackIsNotPending)
{
  // Edits before the replace: one in a cell the replace changes again, one it leaves alone.
  ASSERT_EQ(Data()->SetCellText(Name, 1, u"item 2 b"_s), QString());
  ASSERT_EQ(Data()->SetCellText(Name, 3, u"kept"_s), QString());
  Ask(u"item 2"_s, u"x"_s);
  TSearchBar2Frame* bar = FFrame->SearchBar();
  QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  ASSERT_EQ(Cell(1, Name), u"x b"_s);
  ASSERT_EQ(Cell(20, Name), u"x1"_s);
  ASSERT_TRUE(bar->MessageLabel()->isVisible());
  EXPECT_TRUE(bar->MessageLabel()->text().startsWith(u"Matched "_s)) << bar->MessageLabel()->text().toStdString();
  ExpectContrastInShots(bar, u"replace-all-find-bar"_s, [bar] {
    const auto inBar = [bar](const QWidget* widget, const QRect& area) {
      return QRect(widget->mapTo(bar, area.topLeft()), area.size());
    };
    const QCheckBox* replace = bar->findChild<QCheckBox*>();
    QStyleOptionButton option;
    option.initFrom(replace);
    const QStyle* style = replace->style();
    return LabelPlaces(bar, bar) + ButtonPlaces(bar, bar) + ToolButtonIconPlaces(bar->findChildren<QToolButton*>(), bar) +
           QList<TContrastPlace>{
             {"find text", inBar(bar->FindBox(), bar->FindBox()->rect().adjusted(3, 3, -3, -3))},
             {"replacement", inBar(bar->ReplaceEdit(), bar->ReplaceEdit()->rect().adjusted(3, 3, -3, -3))},
             {"check box", inBar(replace, style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, replace)),
              MarkContrastMinimum},
             {"check box caption", inBar(replace, style->subElementRect(QStyle::SE_CheckBoxContents, &option, replace))}};
  });
  ASSERT_TRUE(bar->ReplaceAllButton()->isEnabled());
  QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  Handler().Cancel(true);
  EXPECT_EQ(Cell(1, Name), u"item 2 b"_s);
  EXPECT_EQ(Cell(3, Name), u"kept"_s);
  EXPECT_EQ(Cell(20, Name), u"item 21"_s);
  EXPECT_FALSE(Data()->CellIsChanged(Name, 20));
  EXPECT_EQ(Data()->ModifiedRecordCount(), 2);

  // Typed back to what was read, a cell holds no edit; with none left nothing is pending.
  const struct {
    int Row;
    QString Text;
    int64_t Pending;
  } edits[] = {{3, u"item 4"_s, 1}, {1, u"item 2"_s, 0}};
  for (const auto& edit : edits) {
    ASSERT_EQ(Data()->SetCellText(Name, edit.Row, edit.Text), QString());
    EXPECT_FALSE(Data()->CellIsChanged(Name, edit.Row)) << edit.Row;
    EXPECT_EQ(Data()->ModifiedRecordCount(), edit.Pending) << edit.Row;
  }
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
}

// F3 in the open cell editor finds on from its caret in the same cell and selects the match there,
// the editor staying open; past the cell's last match it goes on to the next cell holding the
// text and opens its editor on the match.
TEST_F(DataEditFindTest, F3InTheCellEditorFindsOnFromTheCaretInTheSameCell)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  ASSERT_EQ(Data()->SetCellText(Name, 0, u"an item, another item and an ITEM"_s), QString());
  Handler().ShowFind();
  TSearchBar2Frame* bar = FFrame->SearchBar();
  bar->miIncrementalSearch->setChecked(false);
  bar->FindBox()->setEditText(u"item"_s);
  const QModelIndex first = Grid()->model()->index(0, Name);
  Grid()->setCurrentIndex(first);
  Grid()->edit(first);
  auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  line->setFocus();
  struct TStep {
    const char* Name;
    int Caret; // -1: where the last step left the editor
    int Row;
    int SelectionStart;
  } steps[] = {
    {"from the start", 0, 0, 3},
    {"on after the match", -1, 0, 17},
    {"letter case aside", -1, 0, 29},
    {"from a caret inside a match", 19, 0, 29},
    {"past the last match, the next cell", -1, 1, 0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    if (step.Caret >= 0)
      line->setCursorPosition(step.Caret);
    QTest::keyClick(line, Qt::Key_F3);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
    ASSERT_TRUE(Grid()->IsEditing());
    line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(step.Row, Name));
    EXPECT_EQ(line->selectionStart(), step.SelectionStart);
    EXPECT_EQ(line->selectedText().toLower(), u"item"_s);
    EXPECT_TRUE(bar->WarningLabel()->text().isEmpty());
  }
}

// With the cell editor open, Ctrl+F puts the focus in the find box and the editor stays open with
// its caret. Enter there finds every match of the cell in turn from the caret, the typed search
// (incremental) included, and then goes on to the next cell holding the text, its editor opened on
// the match; the focus stays in the box all along, and the previous button goes back the same way.
// Leaving the box for the grid goes back into the
// editor; leaving it for another control closes the editor, keeping what was typed.
TEST_F(DataEditFindTest, EnterInTheFindBoxFindsEveryMatchOfTheOpenEditorsCellInTurn)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  ASSERT_EQ(Data()->SetCellText(Name, 0, u"an item, another item and an ITEM"_s), QString());
  Grid()->setFocus();
  Grid()->setCurrentIndex(Grid()->model()->index(0, Name));
  QTest::keyClick(Grid(), Qt::Key_F2);
  auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  QTest::keyClick(line, Qt::Key_Home);
  QTest::keyClick(line, Qt::Key_F, Qt::ControlModifier);
  TSearchBar2Frame* bar = FFrame->SearchBar();
  ASSERT_TRUE(bar && bar->isVisible());
  QLineEdit* box = bar->FindBox()->lineEdit();
  ASSERT_TRUE(ProcessEventsUntil([&] { return box->hasFocus(); }, GenerousMs));
  ASSERT_TRUE(Grid()->IsEditing()) << "the focus going to the find box closed the editor";
  ASSERT_EQ(Grid()->CellEditor(), line);

  // The typed text is searched for as it is typed: from the caret, in the open editor.
  QTest::keyClicks(box, u"item"_s);
  const QPointer<QLineEdit> typedIn(line);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !typedIn || typedIn->selectionStart() == 3; }, GenerousMs));
  ASSERT_EQ(Grid()->CellEditor(), typedIn) << "the search left the cell " << Grid()->currentIndex().row();
  ASSERT_EQ(line->selectionStart(), 3);
  const struct {
    const char* Name;
    int Row;
    int SelectionStart;
  } steps[] = {
    {"the second match", 0, 17},
    {"the third, letter case aside", 0, 29},
    {"past the last match, the next cell", 1, 0},
    {"on in that cell's editor", 2, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
    ASSERT_TRUE(ProcessEventsUntil([&] { return box->hasFocus(); }, GenerousMs));
    ASSERT_TRUE(Grid()->IsEditing());
    line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(step.Row, Name));
    EXPECT_EQ(line->selectionStart(), step.SelectionStart);
    EXPECT_EQ(line->selectedText().toLower(), u"item"_s);
    EXPECT_TRUE(bar->WarningLabel()->text().isEmpty());
  }

  // The previous button goes back to the previous cell's match.
  QTest::mouseClick(bar->FindPreviousButton(), Qt::LeftButton);
  ASSERT_TRUE(
    ProcessEventsUntil([&] { return !Handler().Searching() && Grid()->currentIndex().row() == 1; }, GenerousMs));
  ASSERT_TRUE(ProcessEventsUntil([&] { return box->hasFocus(); }, GenerousMs));

  // Back to the grid: the focus goes into the editor, which is still open.
  line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  Grid()->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(line->hasFocus());
  EXPECT_TRUE(Grid()->IsEditing());

  // Typed in the editor, then the box, then another control: the editor closes with the typed text.
  line->selectAll();
  QTest::keyClicks(line, u"typed"_s);
  box->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(Grid()->IsEditing());
  bar->ReplaceEdit()->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(Grid()->IsEditing()) << "the replace box is part of the bar";
  QWidget* elsewhere = FFrame->findChild<QWidget*>(u"PanelBottom2"_s);
  ASSERT_NE(elsewhere, nullptr);
  QLineEdit outside(elsewhere);
  outside.show();
  outside.setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !Grid()->IsEditing(); }, GenerousMs));
  EXPECT_EQ(Cell(1, Name), u"typed"_s);
}

// Find Field goes to the next column whose field name holds the text, on the current row: a new
// text looks at the current column too, a repeated one steps on and wraps round; the previous
// button goes back; a hidden column is passed over, and Match Case is kept. The box lists the
// field names to pick from.
TEST_F(DataEditFindTest, FindFieldSelectsTheColumnsWhoseNamesHoldTheTextOnTheCurrentRow)
{
  Grid()->setCurrentIndex(Grid()->model()->index(4, Id));
  Handler().ShowFind();
  TSearchBar2Frame* bar = FFrame->SearchBar();
  bar->miIncrementalSearch->setChecked(false);
  bar->miMatchCase->setChecked(false);
  bar->miFindColumn->trigger();
  ASSERT_TRUE(bar->miFindColumn->isChecked());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  // The box lists the columns by their names, without the type line of their titles.
  QStringList listed;
  for (int item = 0; item < bar->FindBox()->count(); ++item)
    listed.append(bar->FindBox()->itemText(item));
  EXPECT_EQ(listed, QStringList({u"id"_s, u"name"_s, u"amount"_s}));
  // No field name starts with it, so the box completes nothing.
  QTest::keyClicks(bar->FindBox()->lineEdit(), u"M"_s);
  ASSERT_EQ(bar->FindText(), u"M"_s);
  const auto click = [&](QWidget* button) {
    ASSERT_TRUE(ProcessEventsUntil([&] { return button->isEnabled(); }, GenerousMs));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  };
  const struct {
    const char* Name;
    bool Next;
    int Column;
    bool Found;
  } steps[] = {
    {"a new text, the id column holding none", true, Name, true},
    {"on to the next", true, Amount, true},
    {"round to the first", true, Name, true},
    {"back", false, Amount, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    click(step.Next ? bar->FindNextButton() : bar->FindPreviousButton());
    EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(4, step.Column));
    EXPECT_TRUE(bar->WarningLabel()->text().isEmpty());
  }

  // A hidden column is not searched.
  Grid()->setColumnHidden(Name, true);
  click(bar->FindNextButton());
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(4, Amount));
  Grid()->setColumnHidden(Name, false);

  // Match Case: no field name holds "M".
  bar->miMatchCase->setChecked(true);
  click(bar->FindNextButton());
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(4, Amount));
  EXPECT_EQ(bar->WarningLabel()->text(), u"Phrase not found"_s);
}

class DataEditFindEndTest : public DataEditFindTest {
protected:
  void SetUp() override
  {
    DataEditFindTest::SetUp();
    FSavedAutoApply = std::exchange(DeverirOptions.AutoApplyChanges, true);
  }
  void TearDown() override
  {
    DeverirOptions.AutoApplyChanges = FSavedAutoApply;
    DataEditFindTest::TearDown();
  }

  static void AnswerNextBox(QPushButton* TWDialogForm::*button)
  {
    OnModalDialog<TWDialogForm>([button](TWDialogForm& box) { (box.*button)->click(); });
  }

  void ClickReplaceAll(const QString& find, const QString& replacement)
  {
    Ask(find, replacement);
    QTest::mouseClick(FFrame->SearchBar()->ReplaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
    ASSERT_TRUE(Handler().ReplaceAllMode());
    ASSERT_TRUE(Data()->DisablePostAll());
  }

  QString Stored(int id)
  {
    const QStringList names = Exec("SELECT name FROM items WHERE id = ?", {id});
    return names.isEmpty() ? u"<gone>"_s : names.front();
  }

  // Types into the name of the row with F2, Enter, then leaves the row with the down arrow.
  void EditAndLeaveRow(int row, const QString& text)
  {
    Grid()->setFocus();
    Grid()->setCurrentIndex(Grid()->model()->index(row, Name));
    QTest::keyClick(Grid(), Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(Grid(), Qt::Key_Down);
  }

  // Nothing waits on the bar, and a row left after an edit goes to the database at once.
  void ExpectSavingOnLeavingARow(int row, const QString& text)
  {
    EXPECT_FALSE(Handler().ReplaceAllMode());
    EXPECT_FALSE(Data()->DisablePostAll());
    EditAndLeaveRow(row, text);
    EXPECT_TRUE(ProcessEventsUntil([&] { return Stored(row + 1) == text; }, GenerousMs)) << Stored(row + 1).toStdString();
    // The save has ended once the grid takes input again.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !Data()->PostAllThreadActive() && Grid()->isEnabled(); }, GenerousMs));
  }

  bool FSavedAutoApply = true;
};

TEST_F(DataEditFindEndTest, ClosingTheBarAsksAndItsAnswerEndsTheReplaceAll)
{
  TSearchBar2Frame* bar = FFrame->SearchBar();
  ASSERT_EQ(Data()->SetCellText(Name, 3, u"kept"_s), QString());
  ClickReplaceAll(u"item 2"_s, u"x"_s);

  // Cancel (Escape in the find box): the bar stays, the replacements still pending and unsaved.
  AnswerNextBox(&TWDialogForm::btCancel);
  QTest::keyClick(bar->FindBox()->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(Handler().ReplaceAllMode());
  EXPECT_TRUE(Data()->DisablePostAll());
  EXPECT_EQ(Cell(1, Name), u"x"_s);
  EXPECT_EQ(Stored(2), u"item 2"_s);

  // Apply (the close button): the replacements and the edit before them are written, the bar closes.
  AnswerNextBox(&TWDialogForm::btYes);
  QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !bar->isVisible(); }, GenerousMs));
  EXPECT_EQ(Stored(2), u"x"_s);
  EXPECT_EQ(Stored(21), u"x1"_s);
  EXPECT_EQ(Stored(4), u"kept"_s);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  ExpectSavingOnLeavingARow(5, u"typed"_s);

  // Discard (Escape in the replace field): every pending change goes, the bar closes.
  ASSERT_EQ(Data()->SetCellText(Name, 7, u"dropped"_s), QString());
  ClickReplaceAll(u"item 3"_s, u"y"_s);
  AnswerNextBox(&TWDialogForm::btNo);
  QTest::keyClick(bar->ReplaceEdit(), Qt::Key_Escape);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !bar->isVisible(); }, GenerousMs));
  EXPECT_EQ(Cell(2, Name), u"item 3"_s);
  EXPECT_EQ(Cell(7, Name), u"item 8"_s);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Stored(3), u"item 3"_s);
  ExpectSavingOnLeavingARow(12, u"later"_s);
}

TEST_F(DataEditFindEndTest, ThePendingBarsApplyAndDiscardEndTheReplaceAll)
{
  TCachedUpdatesBar* pending = FFrame->PostAllBar();
  ClickReplaceAll(u"item 2"_s, u"x"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return pending->isVisible(); }, GenerousMs));
  QTest::mouseClick(pending->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Data()->PostAllThreadActive() && Grid()->isEnabled(); }, GenerousMs));
  EXPECT_EQ(Stored(2), u"x"_s);
  EXPECT_EQ(Stored(21), u"x1"_s);
  ExpectSavingOnLeavingARow(5, u"typed"_s);

  // Discard takes back the replacements alone: the edit made before them stays pending until a
  // second Discard drops it; none comes back.
  ASSERT_EQ(Data()->SetCellText(Name, 7, u"dropped"_s), QString());
  ClickReplaceAll(u"item 3"_s, u"y"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return pending->isVisible(); }, GenerousMs));
  QTest::mouseClick(pending->DiscardButton(), Qt::LeftButton);
  EXPECT_FALSE(Handler().ReplaceAllMode());
  EXPECT_EQ(Cell(2, Name), u"item 3"_s);
  EXPECT_EQ(Cell(7, Name), u"dropped"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 1);
  ASSERT_TRUE(pending->isVisible());
  QTest::mouseClick(pending->DiscardButton(), Qt::LeftButton);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Cell(7, Name), u"item 8"_s);
  EXPECT_FALSE(pending->isVisible());
  ExpectSavingOnLeavingARow(12, u"later"_s);
  EXPECT_EQ(Stored(8), u"item 8"_s);
  EXPECT_EQ(Stored(3), u"item 3"_s);
}

// The find and replace bar as a user works it: the options menu's Match Case and Whole Value, the
// Replace check box, text typed into both boxes and the Replace All button; what the grid shows
// afterwards, and the database once the pending-changes bar's Apply wrote it.
class DataEditReplaceBarTest : public DataEditFindEndTest {
protected:
  TSearchBar2Frame* Bar() { return FFrame->SearchBar(); }

  void TypeInto(QLineEdit* box, const QString& text)
  {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }

  // Opens the bar with its replace row, sets the options and types both texts.
  void Fill(const QString& find, const QString& replacement, bool matchCase, bool wholeValue)
  {
    Handler().ShowFind();
    TSearchBar2Frame* bar = Bar();
    bar->miIncrementalSearch->setChecked(false);
    if (!bar->ReplaceRow()->isVisible())
      QTest::mouseClick(bar->ReplaceCheck(), Qt::LeftButton, {}, QPoint(4, bar->ReplaceCheck()->height() / 2));
    ASSERT_TRUE(ProcessEventsUntil([&] { return bar->ReplaceRow()->isVisible(); }, GenerousMs));
    bar->miMatchCase->setChecked(matchCase);
    bar->miWholeWord->setChecked(wholeValue);
    TypeInto(bar->FindBox()->lineEdit(), find);
    TypeInto(bar->ReplaceEdit(), replacement);
  }

  void Click(QAbstractButton* button)
  {
    ASSERT_TRUE(ProcessEventsUntil([&] { return button->isEnabled(); }, GenerousMs));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Handler().Searching(); }, GenerousMs));
  }

  QString Shown(int row, int column) const { return Grid()->model()->index(row, column).data().toString(); }

  // Ends what the bar left: the pending-changes bar's Discard, else Escape in the find box.
  void Reset()
  {
    if (Handler().ReplaceAllMode()) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return FFrame->PostAllBar()->isVisible(); }, GenerousMs));
      QTest::mouseClick(FFrame->PostAllBar()->DiscardButton(), Qt::LeftButton);
    }
    ASSERT_FALSE(Handler().ReplaceAllMode());
    ASSERT_FALSE(Data()->CachedUpdateContentChanged());
    ASSERT_FALSE(Data()->DisablePostAll());
  }
};

TEST_F(DataEditReplaceBarTest, TheDataEditorsOptionsAreMatchCaseAndWholeValue)
{
  Handler().ShowFind();
  TSearchBar2Frame* bar = Bar();
  EXPECT_TRUE(bar->miMatchCase->isVisible());
  EXPECT_TRUE(bar->miWholeWord->isVisible());
  EXPECT_EQ(bar->miWholeWord->text(), u"Whole Value"_s);
  EXPECT_FALSE(bar->miRegex->isVisible());
}

TEST_F(DataEditReplaceBarTest, ReplaceAllMatchesAsTheOptionsAndTheShownColumnsSay)
{
  struct TCase {
    const char* Name;
    QString Find;
    QString Replacement;
    bool MatchCase;
    bool WholeValue;
    bool HideNames;
    // Names of rows 0, 10, 11 and the amount of row 24 as the grid shows them.
    QStringList Shown;
    QString Message; // empty: "Phrase not found"
  } cases[] = {
    {"a part, without case",
     u"ITEM 1"_s,
     u"thing 1"_s,
     false,
     false,
     false,
     {u"thing 1"_s, u"thing 11"_s, u"thing 12"_s, u"37.5"_s},
     u"Matched 9, Replaced 9"_s},
    {"a part, with case",
     u"ITEM 1"_s,
     u"thing 1"_s,
     true,
     false,
     false,
     {u"item 1"_s, u"item 11"_s, u"item 12"_s, u"37.5"_s},
     {}},
    {"the whole value",
     u"ITEM 1"_s,
     u"first"_s,
     false,
     true,
     false,
     {u"first"_s, u"item 11"_s, u"item 12"_s, u"37.5"_s},
     u"Matched 1, Replaced 1"_s},
    {"the whole value, with case",
     u"ITEM 1"_s,
     u"first"_s,
     true,
     true,
     false,
     {u"item 1"_s, u"item 11"_s, u"item 12"_s, u"37.5"_s},
     {}},
    {"a number whole, typed as a number",
     u"37.5"_s,
     u"40"_s,
     false,
     true,
     false,
     {u"item 1"_s, u"item 11"_s, u"item 12"_s, u"40"_s},
     u"Matched 1, Replaced 1"_s},
    {"a hidden column is left alone",
     u"item"_s,
     u"x"_s,
     false,
     false,
     true,
     {u"item 1"_s, u"item 11"_s, u"item 12"_s, u"37.5"_s},
     {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid()->setColumnHidden(Name, c.HideNames);
    Fill(c.Find, c.Replacement, c.MatchCase, c.WholeValue);
    Click(Bar()->ReplaceAllButton());
    EXPECT_EQ(QStringList({Shown(0, Name), Shown(10, Name), Shown(11, Name), Shown(24, Amount)}), c.Shown);
    if (c.Message.isEmpty()) {
      EXPECT_EQ(Bar()->WarningLabel()->text(), u"Phrase not found"_s);
      EXPECT_FALSE(Data()->DisablePostAll());
    } else {
      EXPECT_EQ(Bar()->MessageLabel()->text(), c.Message);
      EXPECT_TRUE(Data()->DisablePostAll());
      EXPECT_TRUE(ProcessEventsUntil([&] { return FFrame->PostAllBar()->isVisible(); }, GenerousMs));
    }
    Reset();
  }
}

// A new text a column cannot hold refuses the whole replace: the bar names the row and the
// column, no cell changes (not even the ones before it that could), nothing is held back.
TEST_F(DataEditReplaceBarTest, ARefusedReplacementNamesTheCellAndChangesNothing)
{
  struct TCase {
    const char* Name;
    QString Find;
    QString Replacement;
    bool All;
    int CurrentRow;
    QString Warning;
  } cases[] = {
    // The ids are hidden: the first name could change, the first amount cannot.
    {"all: the first amount refuses", u"1"_s, u"x"_s, true, 0,
     u"Row 1, column \"amount\": \"x.5\" is not a value of this column. Nothing was replaced."_s},
    {"all, further down", u"37.5"_s, u"lots"_s, true, 0,
     u"Row 25, column \"amount\": \"lots\" is not a value of this column. Nothing was replaced."_s},
    {"one, in the current amount", u"37"_s, u"abc"_s, false, 24,
     u"Row 25, column \"amount\": \"abc.5\" is not a value of this column. Nothing was replaced."_s},
  };
  Grid()->setColumnHidden(Id, true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid()->setCurrentIndex(Grid()->model()->index(c.CurrentRow, Amount));
    Fill(c.Find, c.Replacement, false, false);
    Click(c.All ? Bar()->ReplaceAllButton() : Bar()->ReplaceButton());
    EXPECT_EQ(Bar()->WarningLabel()->text(), c.Warning);
    EXPECT_TRUE(Bar()->WarningLabel()->isVisible());
    EXPECT_EQ(QStringList({Shown(0, Name), Shown(0, Amount), Shown(24, Amount)}),
              QStringList({u"item 1"_s, u"1.5"_s, u"37.5"_s}));
    EXPECT_FALSE(Handler().ReplaceAllMode());
    EXPECT_TRUE(Bar()->ReplaceAllButton()->isEnabled()) << "another replacement may be tried";
    Reset();
  }
}

// The refused cell is named with the text the replace-all gave it: every match in it replaced.
TEST_F(DataEditReplaceBarTest, ARefusalNamesTheTextWithEveryMatchOfTheCellReplaced)
{
  Grid()->setColumnHidden(Id, true);
  ASSERT_EQ(Data()->SetCellText(Amount, 2, u"4.4"_s), QString());
  Fill(u"4"_s, u"x"_s, false, false);
  Click(Bar()->ReplaceAllButton());
  EXPECT_EQ(Bar()->WarningLabel()->text(),
            u"Row 3, column \"amount\": \"x.x\" is not a value of this column. Nothing was replaced."_s);
  EXPECT_EQ(Shown(2, Amount), u"4.4"_s);
  EXPECT_FALSE(Handler().ReplaceAllMode());
}

// Apply writes the replacements; Discard while the replace-all waits takes back only them, and an
// edit typed before stays pending; a cell typed back to what was read holds no edit.
TEST_F(DataEditReplaceBarTest, ApplyWritesTheReplacementsAndDiscardTakesBackOnlyThem)
{
  DeverirOptions.AutoApplyChanges = false;
  TCachedUpdatesBar* pending = FFrame->PostAllBar();
  EditAndLeaveRow(3, u"typed"_s);
  Fill(u"item 2"_s, u"x"_s, false, false);
  Click(Bar()->ReplaceAllButton());
  ASSERT_EQ(Shown(1, Name), u"x"_s);
  ASSERT_EQ(Shown(20, Name), u"x1"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return pending->isVisible(); }, GenerousMs));
  QTest::mouseClick(pending->DiscardButton(), Qt::LeftButton);
  EXPECT_EQ(Shown(1, Name), u"item 2"_s);
  EXPECT_EQ(Shown(20, Name), u"item 21"_s);
  EXPECT_EQ(Shown(3, Name), u"typed"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 1);
  EXPECT_FALSE(Data()->DisablePostAll());

  // Typed back, the edit is gone and nothing is pending.
  EditAndLeaveRow(3, u"item 4"_s);
  EXPECT_FALSE(Data()->CellIsChanged(Name, 3));
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());

  Fill(u"item 2"_s, u"x"_s, false, false);
  Click(Bar()->ReplaceAllButton());
  ASSERT_TRUE(ProcessEventsUntil([&] { return pending->isVisible(); }, GenerousMs));
  QTest::mouseClick(pending->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Data()->PostAllThreadActive() && Grid()->isEnabled(); }, GenerousMs));
  EXPECT_FALSE(Handler().ReplaceAllMode());
  EXPECT_EQ(Exec("SELECT name FROM items WHERE id IN (2, 4, 21, 22) ORDER BY id"),
            QStringList({u"x"_s, u"item 4"_s, u"x1"_s, u"x2"_s}));
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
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
