// The find and replace bar and its handlers over a plain-text editor, a table and a key-value
// tree, each a small model of a few rows.
#include "src/widgets/WidgetsFixture.h"

#include "forms/BaseForm.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "widgets/SearchBar2Handlers.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The bar under a target, in a form of its own.
class SearchBar2Test : public WidgetsFixture {
protected:
  void SetUp() override
  {
    // The layout has no margins, so the bar is as wide as the form. The width test relies on this
    // when it works out 40 percent of the bar from the form's width.
    WidgetsFixture::SetUp();
    FForm.resize(700, 400);
    FLayout = new QVBoxLayout(&FForm);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FBar = new TSearchBar2Frame(&FForm);
  }
  // Puts the target above the bar and opens the form with the bar still closed. The stretch of 1
  // gives spare height to the target, so the bar keeps its own. A failed ASSERT_TRUE here returns
  // from this helper and marks the test as failed, but the test body runs on.
  void Show(QWidget* target)
  {
    FLayout->addWidget(target, 1);
    FLayout->addWidget(FBar);
    FBar->hide();
    ASSERT_TRUE(ShowActive(FForm));
  }
  // A search the user asked for: typed text, then Enter.
  void SearchFor(TSearchBar2Handler& handler, const QString& text)
  {
    // SetFocusToMainControl is what separates Enter from a search made while typing. With it set,
    // the text goes into the recents at once; with it cleared, nothing is recorded until the bar
    // closes.
    FBar->FindBox()->setEditText(text);
    handler.SetFocusToMainControl = true;
    handler.SearchNext();
  }
  // A text editor above the bar, searched by a handler of its own.
  TSearchBar2HandlerForMemoAndGrid& ShowMemo(const QString& text)
  {
    // The layout in Show gives the editor to the form, so FMemo is a plain pointer that must not
    // be deleted here. The handler gets its target after construction and keeps a raw pointer to
    // it, so FMemoTarget has to outlive FMemoHandler.
    FMemo = new QPlainTextEdit(text);
    Show(FMemo);
    FMemoTarget = std::make_unique<TPlainTextSearchMemo>(FMemo);
    FMemoHandler = std::make_unique<TSearchBar2HandlerForMemoAndGrid>(FBar);
    FMemoHandler->EEMemo = FMemoTarget.get();
    return *FMemoHandler;
  }
  // isVisibleTo asks whether the label would show if the bar did. Many tests search without
  // opening the bar, and isVisible would then be false even with the warning raised.
  bool PhraseNotFound() const
  {
    return FBar->WarningLabel()->isVisibleTo(FBar) &&
           FBar->WarningLabel()->text() == QStringLiteral("Phrase not found");
  }

  // Declared first and so destroyed last: the form owns the layout, the bar and the targets shown
  // in it, and the handlers below still refer to the bar when they are destroyed.
  TBaseForm FForm;
  QVBoxLayout* FLayout = nullptr;
  TSearchBar2Frame* FBar = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  // Stays ahead of FMemoHandler, because members are destroyed in reverse order and the handler
  // holds a raw pointer to this target.
  std::unique_ptr<TPlainTextSearchMemo> FMemoTarget;
  std::unique_ptr<TSearchBar2HandlerForMemoAndGrid> FMemoHandler;
};

// ---- Recent searches

class TRecentsHandler : public TSearchBar2Handler {
public:
  // Does no searching of its own. DoSearch counts its calls, which shows whether the base class
  // let a search through or stopped it beforehand, and the history is switched on so that recents
  // can be tested without a view.
  explicit TRecentsHandler(TSearchBar2Frame* frame) : TSearchBar2Handler(frame) {}
  bool SupportSearchHistory() const override { return true; }
  void DoSearch(bool) override { ++Searches; }
  int Searches = 0;
};

struct RecentsCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within the suite.
  const char* Name;
  QStringList Searches;
  // Expected recents, newest first.
  QStringList Wanted;
};

class SearchBarRecentsTest : public SearchBar2Test, public testing::WithParamInterface<RecentsCase> {};

TEST_P(SearchBarRecentsTest, KeepsEachTextOnceMostRecentFirst)
{
  // The form is never shown here; the handler and the box keep their lists without a window.
  FBar->SetSupportFindWithRecents(true);
  TRecentsHandler handler(FBar);
  for (const QString& text : GetParam().Searches)
    SearchFor(handler, text);
  // The handler's list and the box's rows are compared separately, since the box holds a copy that
  // has to follow each change. Its popup has not been opened, so there is no heading or clear row
  // among the items yet.
  EXPECT_EQ(handler.SearchHistory(), GetParam().Wanted);
  QStringList items;
  for (int i = 0; i < FBar->FindBox()->Items()->Count(); ++i)
    items.append(FBar->FindBox()->Items()->Text(i));
  EXPECT_EQ(items, GetParam().Wanted);
}

// Texts are compared without regard to case. If the newest entry already matches, the list stays
// as it is: "Orders" then "ORDERS" leaves "Orders". If an older entry matches, it is removed and
// the new spelling goes on top: a, b, c and then "A" gives A, c, b.
INSTANTIATE_TEST_SUITE_P(
  Searches, SearchBarRecentsTest,
  testing::Values(RecentsCase{"RepeatedText", {u"orders"_s, u"orders"_s}, {u"orders"_s}},
                  RecentsCase{"RepeatInOtherCaseKeepsFirstSpelling", {u"Orders"_s, u"ORDERS"_s}, {u"Orders"_s}},
                  RecentsCase{"OlderTextMovesToTop", {u"a"_s, u"b"_s, u"c"_s, u"A"_s}, {u"A"_s, u"c"_s, u"b"_s}},
                  RecentsCase{"EmptyTextIsNotRecorded", {u"a"_s, u""_s}, {u"a"_s}}),
  [](const testing::TestParamInfo<RecentsCase>& info) { return std::string(info.param.Name); });

TEST_F(SearchBar2Test, RecentsKeepFiveHundredAndDropTheOldest)
{
  FBar->SetSupportFindWithRecents(true);
  TRecentsHandler handler(FBar);
  // The loop includes the limit itself, so it makes 501 searches, "text 0" to "text 500". One more
  // than the list can hold pushes out exactly the oldest, "text 0", and leaves "text 1" last.
  for (int i = 0; i <= TSearchBar2Handler::MaxSearchHistory; ++i)
    SearchFor(handler, QStringLiteral("text %1").arg(i));
  ASSERT_EQ(handler.SearchHistory().size(), 500);
  EXPECT_EQ(handler.SearchHistory().first(), QStringLiteral("text 500"));
  EXPECT_EQ(handler.SearchHistory().last(), QStringLiteral("text 1"));
  EXPECT_EQ(FBar->FindBox()->Items()->IndexOf(QStringLiteral("text 0")), -1);
  EXPECT_EQ(FBar->FindBox()->Items()->Count(), 500);
}

TEST_F(SearchBar2Test, RecentsListHasHeadingAndClearRowOnlyWithHistory)
{
  // A blank widget is enough as the target, because TRecentsHandler never looks at one.
  Show(new QWidget);
  FBar->show();
  FBar->SetSupportFindWithRecents(true);
  auto* box = qobject_cast<TSearchComboBox*>(FBar->FindBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->HeaderCaption, QStringLiteral("Recent Searches"));
  EXPECT_EQ(box->ClearActionCaption, QStringLiteral("Clear Recent Searches"));
  TRecentsHandler handler(FBar);

  // With no history, opening the list must add neither the heading nor the clear row.
  box->showPopup();
  EXPECT_EQ(box->Items()->Count(), 0);
  box->hidePopup();

  SearchFor(handler, QStringLiteral("first"));
  SearchFor(handler, QStringLiteral("second"));
  box->showPopup();
  // Two recents plus the two extra rows: the heading at 0, "second" and "first" at 1 and 2, and
  // the clear row at 3.
  ASSERT_EQ(box->Items()->Count(), 4);
  EXPECT_EQ(box->Items()->Text(0), TSearchComboBox::TitleItem);
  EXPECT_EQ(box->Items()->Text(3), TSearchComboBox::ClearItem);
  box->hidePopup();

  // The heading cannot be chosen.
  emit box->activated(0);
  EXPECT_TRUE(box->currentText().isEmpty());
  EXPECT_EQ(handler.SearchHistory().size(), 2);
}

// Two handlers share one bar and one grid, yet each has its own recents. The clear row must act on
// the handler the bar is serving at that moment and leave the other's list alone.
TEST_F(SearchBar2Test, ClearRowEmptiesTheActiveHandlersRecents)
{
  Show(new QWidget);
  auto* grid = new QTableView;
  QStandardItemModel model(1, 1);
  grid->setModel(&model);
  FLayout->addWidget(grid);
  // Declared before both handlers, which point to it and are destroyed first.
  TItemViewSearchGrid target(grid);
  TSearchBar2HandlerForMemoAndGrid first(FBar);
  TSearchBar2HandlerForMemoAndGrid second(FBar);
  first.SetNGrid(&target);
  second.SetNGrid(&target);

  FBar->UpdateSearchBarHandler(&second);
  SearchFor(second, QStringLiteral("kept"));
  FBar->UpdateSearchBarHandler(&first);
  SearchFor(first, QStringLiteral("cleared"));
  auto* box = qobject_cast<TSearchComboBox*>(FBar->FindBox());
  ASSERT_NE(box, nullptr);
  // Opening the list is what adds the heading and the clear row, and they stay after it closes.
  // With one recent the rows are heading, "cleared" and clear row, so Count() - 1 is 2, the clear
  // row.
  box->showPopup();
  box->hidePopup();
  emit box->activated(box->Items()->Count() - 1);

  EXPECT_TRUE(first.SearchHistory().isEmpty());
  EXPECT_EQ(second.SearchHistory(), QStringList{QStringLiteral("kept")});
  // A count of 0 shows that the heading and the clear row went along with the recents.
  EXPECT_EQ(FBar->FindBox()->Items()->Count(), 0);
  EXPECT_TRUE(FBar->FindText().isEmpty());
  // Switching back shows that handler's own recents.
  FBar->UpdateSearchBarHandler(&second);
  EXPECT_EQ(FBar->FindBox()->Items()->Text(0), QStringLiteral("kept"));
}

// ---- The bar's controls

TEST_F(SearchBar2Test, TypingSearchesAfterThePauseAndKeepsTheFocus)
{
  TSearchBar2HandlerForMemoAndGrid& handler = ShowMemo(QStringLiteral("alpha beta gamma"));
  QPlainTextEdit* memo = FMemo;
  handler.ShowFind();
  // Focus arrives through the event loop, so the test waits for it before typing.
  ASSERT_TRUE(WaitUntil([&] { return FBar->Focused(); }));

  QTest::keyClicks(FBar->FindBox()->lineEdit(), QStringLiteral("beta"));
  // Typing only starts the pause. No events have been waited for since the last key, so nothing
  // may be selected yet; the wait below lets the pause run out.
  EXPECT_FALSE(memo->textCursor().hasSelection());
  ASSERT_TRUE(WaitUntil([&] { return memo->textCursor().selectedText() == QStringLiteral("beta"); }));
  EXPECT_TRUE(FBar->Focused());
  // A search made by typing leaves the flag clear, which is why "beta" is selected in the editor
  // while the focus stays in the box and the recents stay empty.
  EXPECT_FALSE(handler.SetFocusToMainControl);
  EXPECT_TRUE(handler.SearchHistory().isEmpty());

  // Closing records what was searched.
  QTest::keyClick(FBar->FindBox()->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(FBar->isHidden());
  EXPECT_EQ(handler.SearchHistory(), QStringList{QStringLiteral("beta")});
}

TEST_F(SearchBar2Test, TypingWithoutIncrementalSearchWaitsForEnter)
{
  Show(new QWidget);
  TRecentsHandler handler(FBar);
  handler.ShowFind();
  // Turned off after ShowFind and before the first key, so that neither letter starts a search and
  // the one counted below comes from Enter, which also records the text.
  FBar->miIncrementalSearch->setChecked(false);
  QTest::keyClicks(FBar->FindBox()->lineEdit(), QStringLiteral("ab"));
  QTest::keyClick(FBar->FindBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(handler.Searches, 1);
  EXPECT_EQ(handler.SearchHistory(), QStringList{QStringLiteral("ab")});
}

TEST_F(SearchBar2Test, AnUnfinishedRegularExpressionIsNotSearchedWhileTyping)
{
  Show(new QWidget);
  TRecentsHandler handler(FBar);
  handler.ShowFind();
  FBar->miRegex->setVisible(true);
  FBar->miRegex->setChecked(true);
  // "(ab" has an unclosed group and is no valid pattern. The bar raises the warning itself,
  // without calling DoSearch, so the counter stays at 0.
  QTest::keyClicks(FBar->FindBox()->lineEdit(), QStringLiteral("(ab"));
  ASSERT_TRUE(WaitUntil([&] { return PhraseNotFound(); }));
  EXPECT_EQ(handler.Searches, 0);
  // The bracket completes the pattern to "(ab)", and the next pause lets the search through.
  QTest::keyClicks(FBar->FindBox()->lineEdit(), QStringLiteral(")"));
  ASSERT_TRUE(WaitUntil([&] { return handler.Searches == 1; }));
  // Enter still searches whatever was typed: the view answers for the pattern.
  QTest::keyClicks(FBar->FindBox()->lineEdit(), QStringLiteral("["));
  QTest::keyClick(FBar->FindBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(handler.Searches, 2);
}

// The replace buttons follow the result of the last search: a miss disables both, and the next hit
// has to enable them again.
TEST_F(SearchBar2Test, PhraseNotFoundDisablesReplacing)
{
  TSearchBar2HandlerForMemoAndGrid& handler = ShowMemo(QStringLiteral("alpha beta"));
  handler.ShowReplace();
  ASSERT_TRUE(handler.ShowingReplace());

  SearchFor(handler, QStringLiteral("gamma"));
  EXPECT_TRUE(PhraseNotFound());
  EXPECT_FALSE(FBar->ReplaceButton()->isEnabled());
  EXPECT_FALSE(FBar->ReplaceAllButton()->isEnabled());

  SearchFor(handler, QStringLiteral("beta"));
  EXPECT_FALSE(PhraseNotFound());
  EXPECT_TRUE(FBar->ReplaceButton()->isEnabled());
  EXPECT_TRUE(FBar->ReplaceAllButton()->isEnabled());
}

TEST_F(SearchBar2Test, ReplaceRowOpensAndClosesWithItsCheckBox)
{
  Show(new QWidget);
  TRecentsHandler handler(FBar);
  handler.ShowFind();
  // Kept as the reference height, so that closing the replace row is shown to give back all the
  // space it took.
  const int findHeight = FBar->height();
  QTest::mouseClick(FBar->ReplaceCheck(), Qt::LeftButton);
  EXPECT_TRUE(handler.ShowingReplace());
  EXPECT_GT(FBar->height(), findHeight);
  QTest::mouseClick(FBar->ReplaceCheck(), Qt::LeftButton);
  EXPECT_FALSE(handler.ShowingReplace());
  EXPECT_EQ(FBar->height(), findHeight);
  EXPECT_TRUE(WaitUntil([&] { return FBar->Focused(); }));

  // Once replacing is not allowed, the check box disappears and ShowReplace no longer opens the
  // row, so code that calls it directly cannot get round the setting.
  handler.SetAllowReplace(false);
  EXPECT_TRUE(FBar->ReplaceCheck()->isHidden());
  handler.ShowReplace();
  EXPECT_FALSE(handler.ShowingReplace());
}

TEST_F(SearchBar2Test, FindBoxTakesFortyPercentWithTheReplaceFieldUnderIt)
{
  Show(new QWidget);
  TRecentsHandler handler(FBar);
  handler.ShowReplace();
  // Integer arithmetic gives 280 for a form of 700 and 200 for 500. The second, narrower width
  // shows that the share is worked out again on a resize and not just once.
  for (int width : {700, 500}) {
    FForm.resize(width, 400);
    ASSERT_TRUE(WaitUntil([&] { return FBar->FindBox()->width() == width * 2 / 5; }));
    ASSERT_TRUE(WaitUntil([&] { return FBar->ReplaceEdit()->width() == width * 2 / 5; }));
    EXPECT_EQ(FBar->ReplaceEdit()->width(), FBar->FindBox()->width());
    // Both positions are mapped to the bar, because x() alone is relative to each control's own
    // parent.
    EXPECT_EQ(FBar->ReplaceEdit()->mapTo(FBar, QPoint()).x(), FBar->FindBox()->mapTo(FBar, QPoint()).x());
  }
}

TEST(SearchBarOptionsMenu, OpensUpwardsWhenItWouldNotFitBelow)
{
  // Below the first button the menu starts at 100 + 23 = 123 and ends at 323, inside the 800.
  // Below the second it would end at 700 + 23 + 200 = 923, so it goes above and starts at 700 -
  // 200 = 500, touching the button's top edge.
  const QRect area(0, 0, 1000, 800);
  EXPECT_EQ(TSearchBar2Frame::OptionsMenuPosition(QRect(10, 100, 40, 23), area, 200), QPoint(10, 123));
  EXPECT_EQ(TSearchBar2Frame::OptionsMenuPosition(QRect(10, 700, 40, 23), area, 200), QPoint(10, 500));
}

// ---- Text editor

struct MemoCase {
  const char* Name;
  QString Text;
  TSearchTextOptions Options;
  // Counts the highlighted matches in the whole text, not just the selected one. Zero also means
  // that the warning is expected.
  int WantedMatches;
};

class SearchBarMemoTest : public SearchBar2Test, public testing::WithParamInterface<MemoCase> {};

TEST_P(SearchBarMemoTest, FindsWithTheBarsOptions)
{
  // The text has "alpha" four times: capitalised, inside "alphabet", in capitals, and at the start
  // of the second line before a hyphen. Each option leaves out a different part of these.
  TSearchBar2HandlerForMemoAndGrid& handler = ShowMemo(QStringLiteral("Alpha alphabet ALPHA\nalpha-x"));
  const MemoCase& c = GetParam();
  FBar->miMatchCase->setChecked(c.Options.MatchCase);
  FBar->miWholeWord->setChecked(c.Options.WholeWord);
  FBar->miRegex->setChecked(c.Options.Regex);
  SearchFor(handler, c.Text);
  EXPECT_EQ(FMemoTarget->HighlightCount(), c.WantedMatches);
  EXPECT_EQ(PhraseNotFound(), c.WantedMatches == 0);
}

// MatchCase leaves "alphabet" and "alpha-x", so 2. WholeWord drops only "alphabet", since a hyphen
// ends a word, so 3. "^alpha" with case matches at the start of a line, and only the second line
// begins in lower case, so 1. "alpha\w*" takes in all of "alphabet" and is a whole word again, so
// 4. A broken pattern counts as finding nothing.
INSTANTIATE_TEST_SUITE_P(
  Options, SearchBarMemoTest,
  testing::Values(MemoCase{"AnyCase", QStringLiteral("alpha"), {}, 4},
                  MemoCase{"MatchCase", QStringLiteral("alpha"), {true, false, false, true}, 2},
                  MemoCase{"WholeWord", QStringLiteral("alpha"), {false, true, false, true}, 3},
                  MemoCase{"Regex", QStringLiteral("al.ha"), {false, false, true, true}, 4},
                  MemoCase{"DotIsPlainWithoutRegex", QStringLiteral("al.ha"), {}, 0},
                  MemoCase{"RegexAnchoredAndCased", QStringLiteral("^alpha"), {true, false, true, true}, 1},
                  MemoCase{"RegexWholeWord", QStringLiteral("alpha\\w*"), {false, true, true, true}, 4},
                  MemoCase{"BrokenRegexFindsNothing", QStringLiteral("(al"), {false, false, true, true}, 0}),
  [](const testing::TestParamInfo<MemoCase>& info) { return std::string(info.param.Name); });

TEST_F(SearchBar2Test, MemoAloneWrapsAndReplaces)
{
  TSearchBar2HandlerForMemoAndGrid& handler = ShowMemo(QStringLiteral("one two one"));
  QPlainTextEdit* memo = FMemo;
  handler.ShowFind();
  // The matches stand at 0 and 8. The first search accepts the one at the caret, later ones step
  // past the selected match, and both directions wrap round the ends of the text.
  SearchFor(handler, QStringLiteral("one"));
  EXPECT_EQ(memo->textCursor().selectionStart(), 0);
  handler.SearchNext();
  EXPECT_EQ(memo->textCursor().selectionStart(), 8);
  handler.SearchNext();
  EXPECT_EQ(memo->textCursor().selectionStart(), 0);
  handler.SearchPrevious();
  EXPECT_EQ(memo->textCursor().selectionStart(), 8);

  handler.ShowReplace();
  // A caret that is no match: the next match is replaced.
  QTextCursor caret = memo->textCursor();
  // setPosition without an anchor drops the selection, so there is no match under the caret that
  // could be replaced directly.
  caret.setPosition(0);
  memo->setTextCursor(caret);
  FBar->ReplaceEdit()->setText(QStringLiteral("1"));
  handler.Replace(false);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("1 two one"));
  // A single replace moves on to the following match and selects it, ready for the next one.
  EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("one"));
  FBar->ReplaceEdit()->setText(QStringLiteral("ONE"));
  handler.Replace(true);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("1 two ONE"));
  // One "one" was left after the single replace, hence the count of 1.
  EXPECT_EQ(FBar->MessageLabel()->text(), QStringLiteral("Replaced 1;"));
  EXPECT_TRUE(FBar->MessageLabel()->isVisibleTo(FBar));
  // A replace-all is one step to undo.
  memo->undo();
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("1 two one"));
}

TEST_F(SearchBar2Test, RegexReplaceFillsInCaptures)
{
  auto* memo = new QPlainTextEdit(QStringLiteral("id=1, id=22"));
  Show(memo);
  TPlainTextSearchMemo target(memo);
  TSearchTextOptions regex;
  regex.Regex = true;
  // "\1" in the replacement stands for the first capture of each match, so "id=22" becomes "[22]".
  // The return value is the number of replacements.
  EXPECT_EQ(target.FindAndReplaceText(QStringLiteral("id=(\\d+)"), QStringLiteral("[\\1]"), regex, true, true), 2);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("[1], [22]"));
}

TEST_F(SearchBar2Test, ScriptEditorHandlerOffersNoReplacing)
{
  auto* memo = new QPlainTextEdit(QStringLiteral("select 1;\nSELECT 2;"));
  Show(memo);
  TPlainTextSearchMemo target(memo);
  TSearchBar2HandlerForEEMemo handler(FBar);
  handler.EEMemo = &target;
  TRecentsHandler other(FBar);
  // The bar is handed to the handler after EEMemo has been set, and the checks below read the
  // controls as that leaves them.
  FBar->UpdateSearchBarHandler(&handler);
  EXPECT_FALSE(handler.AllowReplace());
  EXPECT_TRUE(FBar->ReplaceCheck()->isHidden());
  EXPECT_FALSE(FBar->miFindData->isVisible());
  EXPECT_TRUE(FBar->miRegex->isVisible());
  FBar->miMatchCase->setChecked(true);
  SearchFor(handler, QStringLiteral("SELECT"));
  // "select 1;" and the line break take 10 characters, so the second statement starts at 10.
  // Matching case skips the lower-case word at 0, and searching on wraps round to this only match.
  EXPECT_EQ(memo->textCursor().selectionStart(), 10);
  handler.SearchNext();
  EXPECT_EQ(memo->textCursor().selectionStart(), 10);
}

// ---- Grid

const QList<QStringList> GridRows = {
  {QStringLiteral("Anna"), QStringLiteral("Berlin"), QStringLiteral("(null)")},
  {QStringLiteral("Bert"), QStringLiteral("Bern"), QStringLiteral("ber")},
  {QStringLiteral("Carla"), QStringLiteral("Écija"), QStringLiteral("Ann")},
};

class SearchBarGridTest : public SearchBar2Test {
protected:
  // The target has to exist before SetNGrid is called. The view belongs to the form once shown,
  // while the model, FGrid and FHandler belong to this fixture.
  void SetUp() override
  {
    SearchBar2Test::SetUp();
    FModel.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Note")});
    for (const QStringList& row : GridRows) {
      QList<QStandardItem*> items;
      for (const QString& text : row)
        items.append(new QStandardItem(text));
      FModel.appendRow(items);
    }
    FView = new QTableView;
    FView->setModel(&FModel);
    Show(FView);
    FGrid = std::make_unique<TItemViewSearchGrid>(FView);
    FHandler = std::make_unique<TSearchBar2HandlerForMemoAndGrid>(FBar);
    FHandler->SetNGrid(FGrid.get());
  }
  // Releases the handler first, while the grid target and the bar it refers to still exist.
  void TearDown() override
  {
    FHandler.reset();
    SearchBar2Test::TearDown();
  }
  TGridCell Current() const { return FGrid->CurrentCell(); }
  void Start(TGridCell cell) { FGrid->SetCurrentCell(cell); }

  // Goes before the view, which the form in the base class owns. A Qt view lets go of its model
  // when the model is destroyed, so this order is allowed.
  QStandardItemModel FModel;
  QTableView* FView = nullptr;
  std::unique_ptr<TItemViewSearchGrid> FGrid;
  std::unique_ptr<TSearchBar2HandlerForMemoAndGrid> FHandler;
};

struct GridCase {
  const char* Name;
  // Row first, then column: {2, 1} is the city in the third row.
  TGridCell Start;
  QString Text;
  bool Repeated; // the same text was searched last
  bool Forward;
  bool MatchCase;
  std::optional<TGridCell> Wanted; // none: not found, the start cell stays
};

class SearchBarGridDataTest : public SearchBarGridTest, public testing::WithParamInterface<GridCase> {};

TEST_P(SearchBarGridDataTest, FindsTheNextMatchingCell)
{
  const GridCase& c = GetParam();
  Start(c.Start);
  FBar->miMatchCase->setChecked(c.MatchCase);
  FBar->FindBox()->setEditText(c.Text);
  // Set by hand to stand for an earlier search. If it equals the text in the box, the search
  // starts past the current cell; if not, the current cell may be the match.
  FHandler->PreviousSearchString = c.Repeated ? c.Text : QString();
  if (c.Forward)
    FHandler->SearchNext();
  else
    FHandler->SearchPrevious();
  // When nothing is wanted, the start cell itself is the expected one, since a failed search must
  // not move the selection.
  EXPECT_EQ(Current(), c.Wanted.value_or(c.Start));
  EXPECT_EQ(PhraseNotFound(), !c.Wanted.has_value());
}

// "ann" from {0, 0} stays on "Anna" when new, but when repeated goes on to "Ann" at {2, 2}.
// Searching back still looks through the rest of the current row to the right before the rows
// above: "a" from {2, 0} finds {2, 1}. Without matching case only A to Z are folded, so "écija"
// misses "Écija", while "Éc" finds it.
INSTANTIATE_TEST_SUITE_P(
  Cells, SearchBarGridDataTest,
  testing::Values(
    GridCase{"NewTextIncludesCurrentCell", {0, 0}, QStringLiteral("ann"), false, true, false, TGridCell{0, 0}},
    GridCase{"RepeatedTextStepsPast", {0, 0}, QStringLiteral("ann"), true, true, false, TGridCell{2, 2}},
    GridCase{"RightOfCurrentFirst", {1, 0}, QStringLiteral("ber"), true, true, false, TGridCell{1, 1}},
    GridCase{"WrapsToTheFirstRow", {2, 2}, QStringLiteral("berlin"), true, true, false, TGridCell{0, 1}},
    GridCase{"PreviousLooksRightThenAbove", {2, 0}, QStringLiteral("a"), true, false, false, TGridCell{2, 1}},
    GridCase{"PreviousGoesToRowsAbove", {2, 2}, QStringLiteral("bert"), true, false, false, TGridCell{1, 0}},
    GridCase{"MatchCase", {0, 0}, QStringLiteral("ber"), false, true, true, TGridCell{1, 2}},
    GridCase{"OnlyAsciiLettersFoldCase", {0, 0}, QStringLiteral("écija"), false, true, false, std::nullopt},
    GridCase{"SameAccentedCaseMatches", {0, 0}, QStringLiteral("Éc"), false, true, false, TGridCell{2, 1}},
    GridCase{"NotFoundKeepsTheCell", {1, 1}, QStringLiteral("zurich"), false, true, false, std::nullopt}),
  [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.Name); });

// The first row's note contains "null", but its whole text is the ignored value, so it is skipped.
// The highlight carries the same value along with the search text.
TEST_F(SearchBarGridTest, IgnoredValueNeverMatches)
{
  FHandler->SetIgnoreValueForGrid(QStringLiteral("(null)"));
  Start({0, 0});
  SearchFor(*FHandler, QStringLiteral("null"));
  EXPECT_TRUE(PhraseNotFound());
  EXPECT_EQ(Current(), (TGridCell{0, 0}));
  EXPECT_EQ(FGrid->FindHighlight().IgnoreValue, QStringLiteral("(null)"));
}

TEST_F(SearchBarGridTest, HiddenColumnsAreNotSearched)
{
  // "Berlin" occurs in this column alone, so hiding it leaves nothing to find.
  FView->setColumnHidden(1, true);
  Start({0, 0});
  SearchFor(*FHandler, QStringLiteral("berlin"));
  EXPECT_TRUE(PhraseNotFound());
}

TEST_F(SearchBarGridTest, FieldModeFindsColumnsByNameAndWraps)
{
  Start({1, 2});
  // Setting the check mark does not count as a click, so the click handler is called by hand to
  // switch the mode.
  FBar->miFindColumn->setChecked(true);
  FHandler->HandleMiFindColumnClick();
  EXPECT_FALSE(FHandler->FindDataChecked());
  EXPECT_FALSE(FBar->SupportFindWithRecents());
  EXPECT_TRUE(FBar->FindBox()->SearchListBoxEnabled);
  // In this mode the box lists the three column headings in place of the recents.
  ASSERT_EQ(FBar->FindBox()->Items()->Count(), 3);
  EXPECT_EQ(FBar->FindBox()->Items()->Text(1), QStringLiteral("City"));

  // Only the column changes; the row stays 1. The new text accepts the current column "Note", the
  // next match wraps round past the end to "Name", and going back wraps to "Note" again.
  SearchFor(*FHandler, QStringLiteral("N"));
  EXPECT_EQ(Current(), (TGridCell{1, 2}));
  FHandler->SearchNext();
  EXPECT_EQ(Current(), (TGridCell{1, 0}));
  FHandler->SearchPrevious();
  EXPECT_EQ(Current(), (TGridCell{1, 2}));
  EXPECT_EQ(FGrid->FindHighlight().Mode, hlColumnWithCaseInSensitive);

  // A column picked from the list is selected.
  FBar->FindBox()->setCurrentIndex(1);
  FHandler->HandleCbFindSelect();
  EXPECT_EQ(Current(), (TGridCell{1, 1}));

  // Back in data mode the recents box returns.
  FBar->miFindData->setChecked(true);
  FHandler->HandleMiFindDataClick();
  EXPECT_TRUE(FBar->SupportFindWithRecents());
  EXPECT_FALSE(FBar->FindBox()->SearchListBoxEnabled);
}

TEST_F(SearchBarGridTest, ClosingClearsTheHighlightAndRecordsTheSearch)
{
  Start({0, 0});
  FHandler->ShowFind();
  // Makes this count as a search made while typing, so the recents stay empty until CloseFind
  // records the text.
  FHandler->SetFocusToMainControl = false;
  FBar->FindBox()->setEditText(QStringLiteral("Bern"));
  FHandler->SearchNext();
  EXPECT_EQ(FGrid->FindHighlight().FindString, QStringLiteral("Bern"));
  EXPECT_EQ(FGrid->FindHighlight().Mode, hlDataWithCaseInSensitive);
  EXPECT_TRUE(FHandler->SearchHistory().isEmpty());
  FHandler->CloseFind(false);
  EXPECT_EQ(FGrid->FindHighlight().Mode, hlNone);
  EXPECT_TRUE(FGrid->FindHighlight().FindString.isEmpty());
  EXPECT_EQ(FHandler->SearchHistory(), QStringList{QStringLiteral("Bern")});
}

// The mode belongs to the handler, not to the bar. A handler that was never switched starts in
// data mode, and each switch sets the check marks and the kind of box to suit the handler coming
// in.
TEST_F(SearchBarGridTest, EachHandlerKeepsItsOwnMode)
{
  TSearchBar2HandlerForMemoAndGrid other(FBar);
  other.SetNGrid(FGrid.get());
  FBar->UpdateSearchBarHandler(FHandler.get());
  FBar->miFindColumn->setChecked(true);
  FHandler->HandleMiFindColumnClick();
  FBar->UpdateSearchBarHandler(&other);
  EXPECT_TRUE(FBar->miFindData->isChecked());
  EXPECT_TRUE(FBar->SupportFindWithRecents());
  FBar->UpdateSearchBarHandler(FHandler.get());
  EXPECT_TRUE(FBar->miFindColumn->isChecked());
  EXPECT_FALSE(FBar->SupportFindWithRecents());
}

// ---- Tree of keys and values

class SearchBarTreeTest : public SearchBar2Test {
protected:
  void SetUp() override
  {
    SearchBar2Test::SetUp();
    // name: red; colour: {red: ff0000, label: dark red}
    FModel.setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    // The fixture's "red" appears as a value, as a key and inside a longer value, which lets the
    // tests tell the search modes and a partial replace apart.
    FModel.appendRow({new QStandardItem(QStringLiteral("name")), new QStandardItem(QStringLiteral("red"))});
    auto* colour = new QStandardItem(QStringLiteral("colour"));
    colour->appendRow({new QStandardItem(QStringLiteral("red")), new QStandardItem(QStringLiteral("ff0000"))});
    colour->appendRow({new QStandardItem(QStringLiteral("label")), new QStandardItem(QStringLiteral("dark red"))});
    FModel.appendRow({colour, new QStandardItem()});
    FView = new QTreeView;
    FView->setModel(&FModel);
    FView->expandAll();
    Show(FView);
    FTree = std::make_unique<TItemViewSearchTree>(FView);
    FHandler = std::make_unique<TSearchBar2HandlerForMemoAndTreeView>(FBar);
    FHandler->TreeViewFrame = FTree.get();
    // Exists only within SetUp. The bar is handed to FHandler, now that its tree is set, before
    // this one is destroyed.
    TRecentsHandler other(FBar);
    FBar->UpdateSearchBarHandler(FHandler.get());
  }
  void TearDown() override
  {
    FHandler.reset();
    SearchBar2Test::TearDown();
  }
  QString Text(const QModelIndex& index) const { return index.data().toString(); }
  // Without childRow this is a top-level cell. With it, row picks the parent and column applies to
  // the child, so Cell(1, 1, 1) is the value "dark red" under "colour". Children hang from column
  // 0 of their parent, so the parent index is taken there whatever the column.
  QModelIndex Cell(int row, int column, int childRow = -1) const
  {
    const QModelIndex top = FModel.index(row, childRow < 0 ? column : 0);
    return childRow < 0 ? top : FModel.index(childRow, column, top);
  }

  QStandardItemModel FModel;
  QTreeView* FView = nullptr;
  std::unique_ptr<TItemViewSearchTree> FTree;
  std::unique_ptr<TSearchBar2HandlerForMemoAndTreeView> FHandler;
};

TEST_F(SearchBarTreeTest, SearchesKeysValuesOrBoth)
{
  struct {
    bool FindData;
    bool FindField;
    QModelIndex Wanted;
  } cases[] = {
    {true, true, Cell(0, 1)},     // both checked: the first match in display order
    {false, false, Cell(0, 1)},   // neither checked: both are searched
    {false, true, Cell(1, 0, 0)}, // keys only
    {true, false, Cell(0, 1)},    // values only
  };
  for (const auto& c : cases) {
    // Each case starts with no current cell, and the empty search below puts another text between
    // two searches for "red".
    FView->setCurrentIndex(QModelIndex());
    FBar->miFindData->setChecked(c.FindData);
    FBar->miFindColumn->setChecked(c.FindField);
    FBar->FindBox()->setEditText(QString());
    FHandler->SearchNext();
    SearchFor(*FHandler, QStringLiteral("red"));
    EXPECT_EQ(FView->currentIndex(), c.Wanted) << c.FindData << c.FindField;
  }
}

TEST_F(SearchBarTreeTest, SearchNextStepsThroughMatchesAndWraps)
{
  // Matches come in display order, with children after their parent: the value of "name", the key
  // "red", then "dark red". After the third the search wraps to the first.
  SearchFor(*FHandler, QStringLiteral("RED"));
  EXPECT_EQ(FView->currentIndex(), Cell(0, 1));
  FHandler->SearchNext();
  EXPECT_EQ(FView->currentIndex(), Cell(1, 0, 0));
  FHandler->SearchNext();
  EXPECT_EQ(FView->currentIndex(), Cell(1, 1, 1));
  FHandler->SearchNext();
  EXPECT_EQ(FView->currentIndex(), Cell(0, 1));
  FHandler->SearchPrevious();
  EXPECT_EQ(FView->currentIndex(), Cell(1, 1, 1));
  // The highlight holds the matched part as the cell spells it, not the whole "dark red" and not
  // the typed "RED".
  EXPECT_EQ(FTree->HighlightedText(), QStringLiteral("red"));

  FBar->miMatchCase->setChecked(true);
  FHandler->SearchNext();
  EXPECT_TRUE(PhraseNotFound());
}

TEST_F(SearchBarTreeTest, ReplaceAllWaitsForApplyOrCancel)
{
  FHandler->ShowReplace();
  FBar->FindBox()->setEditText(QStringLiteral("red"));
  FBar->ReplaceEdit()->setText(QStringLiteral("blue"));
  // Replacing all writes to the tree at once and then waits for a decision: the cells already show
  // the new text while ReplaceAllMode is on. Only the matching part changes, so "dark red" becomes
  // "dark blue".
  FHandler->Replace(true);
  EXPECT_EQ(FBar->MessageLabel()->text(), QStringLiteral("Matched 3, Replaced 3"));
  EXPECT_TRUE(FBar->MessageLabel()->isVisibleTo(FBar));
  EXPECT_TRUE(FHandler->ReplaceAllMode());
  EXPECT_EQ(Text(Cell(1, 1, 1)), QStringLiteral("dark blue"));

  // Cancelling puts all three cells back, which also gives the second round below the same matches
  // to replace.
  FHandler->Cancel(true);
  EXPECT_FALSE(FHandler->ReplaceAllMode());
  EXPECT_EQ(Text(Cell(0, 1)), QStringLiteral("red"));
  EXPECT_EQ(Text(Cell(1, 0, 0)), QStringLiteral("red"));
  EXPECT_EQ(Text(Cell(1, 1, 1)), QStringLiteral("dark red"));

  FHandler->Replace(true);
  FHandler->Apply(true);
  EXPECT_FALSE(FHandler->ReplaceAllMode());
  EXPECT_EQ(Text(Cell(1, 0, 0)), QStringLiteral("blue"));
  // What was applied stays after a later cancel.
  FHandler->Cancel(true);
  EXPECT_EQ(Text(Cell(1, 0, 0)), QStringLiteral("blue"));
}

// With no change there is nothing to apply or cancel, so the waiting mode must not begin.
TEST_F(SearchBarTreeTest, ReplaceAllThatMatchesNothingIsNotFound)
{
  FHandler->ShowReplace();
  FBar->FindBox()->setEditText(QStringLiteral("green"));
  FBar->ReplaceEdit()->setText(QStringLiteral("blue"));
  FHandler->Replace(true);
  EXPECT_TRUE(PhraseNotFound());
  EXPECT_FALSE(FHandler->ReplaceAllMode());
}

TEST_F(SearchBarTreeTest, SingleReplaceMovesToTheNextMatch)
{
  FHandler->ShowReplace();
  // The search makes the first match current; the single replace then changes that cell and goes
  // on to the next. It takes effect directly, with no apply or cancel to follow.
  SearchFor(*FHandler, QStringLiteral("red"));
  FBar->ReplaceEdit()->setText(QStringLiteral("blue"));
  FHandler->Replace(false);
  EXPECT_EQ(Text(Cell(0, 1)), QStringLiteral("blue"));
  EXPECT_EQ(FView->currentIndex(), Cell(1, 0, 0));
  EXPECT_FALSE(FHandler->ReplaceAllMode());
}

TEST_F(SearchBarTreeTest, ReadOnlyTreeOffersNoReplacing)
{
  // Whether the tree can be edited is read from its edit triggers. They change after SetUp, so the
  // bar is handed to the handler again before the checks.
  FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TRecentsHandler other(FBar);
  FBar->UpdateSearchBarHandler(FHandler.get());
  EXPECT_FALSE(FHandler->AllowReplace());
  EXPECT_TRUE(FBar->ReplaceCheck()->isHidden());
}

// ---- Pictures

TEST_F(SearchBar2Test, ScreenshotsInBothThemes)
{
  TSearchBar2HandlerForMemoAndGrid& handler = ShowMemo(QStringLiteral("alpha beta"));
  // Indexed by theme == themeDark, so 0 is the light background and 1 the dark one.
  QColor backgrounds[2];
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    handler.ShowReplace();
    SearchFor(handler, QStringLiteral("gamma"));
    // Lets pending layout and style changes finish, so that the picture and the label's position
    // below agree.
    QApplication::processEvents();
    const QImage image = Grab(*FBar);
    SaveWidgetScreenshot(image, theme == themeDark ? QStringLiteral("find-bar-dark.png")
                                                   : QStringLiteral("find-bar-light.png"));
    // The warning is drawn in its red.
    const QRect warning(FBar->WarningLabel()->mapTo(FBar, QPoint()), FBar->WarningLabel()->size());
    // A COLORREF keeps red in its lowest byte: 0x241CED is red 237, green 28, blue 36.
    const QColor red = ColorRefToQColor(theme == themeDark ? TColor(0x6363EE) : TColor(0x241CED));
    // Smoothed text blends into the background, so few pixels have the exact colour; a difference
    // below 40 in each channel is accepted.
    const auto near = [&](const QColor& c) {
      return std::abs(c.red() - red.red()) < 40 && std::abs(c.green() - red.green()) < 40 &&
             std::abs(c.blue() - red.blue()) < 40;
    };
    bool redFound = false;
    for (int x = warning.left(); x < warning.right() && !redFound; ++x)
      for (int y = warning.top(); y < warning.bottom() && !redFound; ++y)
        redFound = near(image.pixelColor(x, y));
    EXPECT_TRUE(redFound) << int(theme);
    // A pixel near the bottom right corner is taken as plain background, clear of the controls.
    backgrounds[theme == themeDark] = image.pixelColor(image.width() - 2, image.height() - 2);
    // The close button carries its picture once the bar sits on a form.
    EXPECT_FALSE(FBar->CloseButton()->icon().isNull());
    // Closes the bar so that the next theme opens it afresh.
    handler.CloseFind(false);
  }
  EXPECT_NE(backgrounds[0], backgrounds[1]);
  EXPECT_EQ(backgrounds[1], ColorRefToQColor(clDarkWindow));
}

} // namespace
