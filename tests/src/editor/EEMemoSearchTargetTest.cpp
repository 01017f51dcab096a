// The find bar over a script editor of the real editor library: the script-editor handler and
// the query editor's handler (memo alone) search, step, replace and remember through the
// editor's own find commands.
#include "src/widgets/WidgetsFixture.h"
#include "support/EditorLibrarySuite.h"
#include "support/ScintillaMessages.h"

#include "core/ColorRoutines.h"
#include "core/MessageBoxes.h"
#include "editor/EEMemo.h"
#include "editor/EEMemoSearchTarget.h"
#include "editor/EditorCallbacks.h"
#include "editor/EditorSetup.h"
#include "engine/LibEE.h"
#include "forms/BaseForm.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "widgets/SearchBar2Handlers.h"

#include <QApplication>
#include <QVBoxLayout>

#include <set>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The indicator the editor library marks every match with.
constexpr int EditorFindIndicator = 9;

// The form holds the bar and the editor, while the target is a thin layer over FMemo. Each test
// builds its own handler on the stack, gives it the target through handler.EEMemo and then drives
// it, so the handler is gone before the fixture's widgets are.
class EEMemoSearchTest : public TEditorLibrarySuiteOf<WidgetsFixture> {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    // GoogleTest does not run a test's body after a fatal failure in SetUp, so without the editor
    // library the tests stop here and not in a call into it.
    ASSERT_EQ(LibEELoadState(), lsLoaded);
    FForm.resize(700, 400);
    auto* layout = new QVBoxLayout(&FForm);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget;
    layout->addWidget(host, 1);
    FBar = new TSearchBar2Frame(&FForm);
    layout->addWidget(FBar);
    FBar->hide();
    FMemo = new TEEMemo;
    FMemo->InitEditor(host);
    FTarget = std::make_unique<TEEMemoSearchTarget>(FMemo);
    ASSERT_TRUE(ShowActive(FForm));
  }

  void SetText(const QString& text)
  {
    FMemo->SetText(text.toUtf8());
    // The caret goes back to the start, so the first search of a test begins at byte 0.
    FMemo->SetCurrentPosition(0);
  }
  // A search the user asked for: typed text, then Enter.
  void SearchFor(TSearchBar2Handler& handler, const QString& text)
  {
    FBar->FindBox()->setEditText(text);
    handler.SetFocusToMainControl = true;
    handler.SearchNext();
  }
  QString Selected() const { return QString::fromUtf8(FMemo->GetSelectedText(0)); }
  // A selection's start may lie after its end, depending on the side the caret is on. The smaller
  // of the two is the byte offset where the match begins in either case.
  int64_t SelectionStart() const { return std::min(FMemo->GetSelectionStart(0), FMemo->GetSelectionEnd(0)); }
  // The runs of text the last search marked as matches.
  int HighlightCount() const
  {
    // The walk goes from one run of equal indicator value to the next and counts the runs whose
    // value is not 0. In "a b a b a" the runs are 0-1, 1-4, 4-5, 5-8 and 8-9, of which the first,
    // third and fifth are marked, which gives 3. Two matches that touch would form one run and
    // count once, so the texts of these tests keep their matches apart.
    const int64_t length = FMemo->GetTextLength();
    int count = 0;
    for (int64_t position = 0; position < length;) {
      if (LibEE::eeSendMessage(FMemo->EditorKey(), SciIndicatorValueAt, EditorFindIndicator, position) != 0)
        ++count;
      const int64_t end = LibEE::eeSendMessage(FMemo->EditorKey(), SciIndicatorEnd, EditorFindIndicator, position);
      // A run that ends no further than it was asked for would keep the loop at the same position
      // without end.
      if (end <= position)
        break;
      position = end;
    }
    return count;
  }
  bool PhraseNotFound() const
  {
    // isVisibleTo judges the label as if the bar were shown, so the answer does not depend on the
    // bar's own visibility. A hidden label that still holds this text does not count.
    return FBar->WarningLabel()->isVisibleTo(FBar) && FBar->WarningLabel()->text() == u"Phrase not found"_s;
  }

  // Members are destroyed in reverse order: the target goes first, then the form with the bar,
  // which it deletes as its child.
  TBaseForm FForm;
  TSearchBar2Frame* FBar = nullptr;
  TEEMemo* FMemo = nullptr;
  std::unique_ptr<TEEMemoSearchTarget> FTarget;
};

// One search and the number of marks it must leave. The test body takes MatchCase, WholeWord and
// Regex from Options and checks highlight-all itself, so the fourth value of the lists below has
// no effect on it.
struct EEMemoFindCase {
  const char* Name;
  QString Text;
  TSearchTextOptions Options;
  int WantedMatches;
};

// WithParamInterface adds the parameter to a fixture that is already a GoogleTest class;
// TestWithParam would bring in a second testing::Test base.
class EEMemoFindOptionsTest : public EEMemoSearchTest, public testing::WithParamInterface<EEMemoFindCase> {};

TEST_P(EEMemoFindOptionsTest, ScriptEditorHandlerFindsWithTheBarsOptions)
{
  SetText(u"Alpha alphabet ALPHA\nalpha-x é-alpha"_s);
  TSearchBar2HandlerForEEMemo handler(FBar);
  handler.EEMemo = FTarget.get();
  // What the host does once it has set the target.
  handler.BecomeActiveSearchBarHandler();
  const EEMemoFindCase& c = GetParam();
  FBar->miMatchCase->setChecked(c.Options.MatchCase);
  FBar->miWholeWord->setChecked(c.Options.WholeWord);
  FBar->miRegex->setChecked(c.Options.Regex);
  FBar->miHighlightAll->setChecked(true);
  SearchFor(handler, c.Text);
  EXPECT_EQ(HighlightCount(), c.WantedMatches);
  EXPECT_EQ(PhraseNotFound(), c.WantedMatches == 0);
  // The equality is expected exactly when the search is not a regex. Plain text must select
  // itself, give or take case, while the pattern al.ha selects "Alpha", which differs from the
  // pattern.
  if (c.WantedMatches > 0)
    EXPECT_EQ(Selected().compare(c.Text, Qt::CaseInsensitive) == 0, !c.Options.Regex) << Selected().toStdString();
  // Closing the bar takes the marks away.
  handler.CloseFind(false);
  EXPECT_EQ(HighlightCount(), 0);
}

// The text has five runs of the letters: Alpha, alphabet, ALPHA, alpha-x and é-alpha. Matching
// case leaves the three in small letters, and whole word drops only alphabet, as a hyphen ends a
// word. With case, ^alpha fits only the start of the second line, since the first line begins with
// a capital.
INSTANTIATE_TEST_SUITE_P(
  Options, EEMemoFindOptionsTest,
  testing::Values(EEMemoFindCase{"AnyCase", u"alpha"_s, {}, 5},
                  EEMemoFindCase{"MatchCase", u"alpha"_s, {true, false, false, true}, 3},
                  EEMemoFindCase{"WholeWord", u"alpha"_s, {false, true, false, true}, 4},
                  EEMemoFindCase{"Regex", u"al.ha"_s, {false, false, true, true}, 5},
                  EEMemoFindCase{"DotIsPlainWithoutRegex", u"al.ha"_s, {}, 0},
                  EEMemoFindCase{"RegexAnchoredAndCased", u"^alpha"_s, {true, false, true, true}, 1},
                  EEMemoFindCase{"AfterTwoByteLetter", u"é-alpha"_s, {true, false, false, true}, 1}),
  [](const testing::TestParamInfo<EEMemoFindCase>& info) { return std::string(info.param.Name); });

// The matches stand at bytes 0 and 10, the first line with its line break being 10 bytes long. The
// steps give 0, 10, 0 again past the end, and 10 again backwards past the start.
TEST_F(EEMemoSearchTest, ScriptEditorHandlerWrapsStepsBackAndOffersNoReplacing)
{
  SetText(u"select 1;\nSELECT 2;"_s);
  TSearchBar2HandlerForEEMemo handler(FBar);
  handler.EEMemo = FTarget.get();
  // What the host does once it has set the target.
  handler.BecomeActiveSearchBarHandler();
  EXPECT_FALSE(handler.AllowReplace());
  EXPECT_TRUE(FBar->miRegex->isVisible());
  EXPECT_FALSE(FBar->miFindData->isVisible());

  SearchFor(handler, u"select"_s);
  EXPECT_EQ(SelectionStart(), 0);
  handler.SearchNext();
  EXPECT_EQ(SelectionStart(), 10);
  handler.SearchNext();
  EXPECT_EQ(SelectionStart(), 0);
  handler.SearchPrevious();
  EXPECT_EQ(SelectionStart(), 10);
  EXPECT_EQ(Selected(), u"SELECT"_s);

  SearchFor(handler, u"update"_s);
  EXPECT_TRUE(PhraseNotFound());
  // A search that fails leaves the earlier match selected.
  EXPECT_EQ(SelectionStart(), 10);
}

// Offsets are bytes of UTF-8: "SELECT " takes 7 and the two ideographs 3 each, so they span 7 to
// 13 and FROM starts at 14. Counted in UTF-16 units it would be at 10.
TEST_F(EEMemoSearchTest, OpeningTheBarTakesTheSelectionAsFindText)
{
  SetText(u"SELECT 漢字 FROM t"_s);
  FMemo->SetSelectionStart(0, 7);
  FMemo->SetSelectionEnd(0, 13);
  TSearchBar2HandlerForEEMemo handler(FBar);
  handler.EEMemo = FTarget.get();
  handler.ShowFind();
  EXPECT_EQ(FBar->FindText(), u"漢字"_s);
  // The match after a multi-byte text is selected at its byte offset.
  SearchFor(handler, u"FROM"_s);
  EXPECT_EQ(SelectionStart(), 14);
  EXPECT_EQ(Selected(), u"FROM"_s);
}

// The query editor: the memo-and-grid handler with a script editor and no grid.
TEST_F(EEMemoSearchTest, QueryEditorReplacesAndRemembersItsSearches)
{
  SetText(u"one two one ONE"_s);
  TSearchBar2HandlerForMemoAndGrid handler(FBar);
  handler.EEMemo = FTarget.get();
  // What the host does once it has set the target.
  handler.BecomeActiveSearchBarHandler();
  handler.ShowReplace();
  ASSERT_TRUE(handler.ShowingReplace());

  // This failing search comes first so that the later check sees the replace buttons go from
  // disabled to enabled.
  SearchFor(handler, u"three"_s);
  EXPECT_TRUE(PhraseNotFound());
  EXPECT_FALSE(FBar->ReplaceButton()->isEnabled());
  EXPECT_FALSE(FBar->ReplaceAllButton()->isEnabled());

  FBar->miMatchCase->setChecked(true);
  SearchFor(handler, u"one"_s);
  EXPECT_FALSE(PhraseNotFound());
  EXPECT_TRUE(FBar->ReplaceButton()->isEnabled());
  EXPECT_EQ(SelectionStart(), 0);
  // The selected match is replaced and the next one selected.
  FBar->ReplaceEdit()->setText(u"1"_s);
  handler.Replace(false);
  // The replacement is two bytes shorter than "one", so the next match moves from byte 8 to 6.
  EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), u"1 two one ONE"_s);
  EXPECT_EQ(SelectionStart(), 6);

  // Without match case ONE counts as well, so the replace-all below changes two words, not one.
  FBar->miMatchCase->setChecked(false);
  FBar->ReplaceEdit()->setText(u"é"_s);
  handler.Replace(true);
  EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), u"1 two é é"_s);
  EXPECT_TRUE(FBar->MessageLabel()->isVisibleTo(FBar));
  EXPECT_EQ(FBar->MessageLabel()->text(), u"Replaced 2;"_s);
  // A replace-all is one step to undo.
  FMemo->Undo();
  EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), u"1 two one ONE"_s);

  // A read-only editor replaces nothing.
  FMemo->SetReadOnly(true);
  handler.Replace(true);
  EXPECT_EQ(QString::fromUtf8(FMemo->GetText()), u"1 two one ONE"_s);
  // With a read-only editor the bar answers a replace-all as it does a search without a match.
  EXPECT_TRUE(PhraseNotFound());
  FMemo->SetReadOnly(false);

  handler.CloseFind(false);
  // The newest search comes first, and the replacements made with "one" still in the box add no
  // second entry for it.
  EXPECT_EQ(handler.SearchHistory(), (QStringList{u"one"_s, u"three"_s}));
}

TEST_F(EEMemoSearchTest, QueryEditorHighlightAllFollowsItsCheckMark)
{
  SetText(u"a b a b a"_s);
  TSearchBar2HandlerForMemoAndGrid handler(FBar);
  handler.EEMemo = FTarget.get();
  // What the host does once it has set the target.
  handler.BecomeActiveSearchBarHandler();
  FBar->miHighlightAll->setChecked(false);
  SearchFor(handler, u"a"_s);
  EXPECT_EQ(HighlightCount(), 0);
  FBar->miHighlightAll->setChecked(true);
  handler.ApplyHighlightAll();
  // The marks are on the three letters at bytes 0, 4 and 8.
  EXPECT_EQ(HighlightCount(), 3);
  // The search started again from the match that was selected.
  EXPECT_EQ(SelectionStart(), 0);
  FBar->miHighlightAll->setChecked(false);
  handler.ApplyHighlightAll();
  EXPECT_EQ(HighlightCount(), 0);
}

TEST_F(EEMemoSearchTest, AnEmptyTextOrSelectionReadsAsEmpty)
{
  SetText(QString());
  EXPECT_TRUE(FMemo->GetText().isEmpty());
  EXPECT_TRUE(FMemo->GetSelectedText(0).isEmpty());
  EXPECT_TRUE(FTarget->SelectedText().isEmpty());
  SetText(u"abc"_s);
  // The arguments are a start and a length, so this asks for nothing from inside a text that is
  // not empty.
  EXPECT_TRUE(FMemo->GetTextInRange(1, 0).isEmpty());
  EXPECT_TRUE(FTarget->SelectedText().isEmpty());
}

TEST_F(EEMemoSearchTest, ScreenshotsInBothThemes)
{
  SetText(u"SELECT amount FROM orders\nWHERE amount > 10"_s);
  TSearchBar2HandlerForEEMemo handler(FBar);
  handler.EEMemo = FTarget.get();
  handler.BecomeActiveSearchBarHandler();
  // Indexed by whether the theme is dark: 0 is light and 1 is dark.
  QRgb bars[2] = {};
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    FBar->miHighlightAll->setChecked(true);
    SearchFor(handler, u"amount"_s);
    EXPECT_EQ(HighlightCount(), 2);
    // Lets waiting layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage image = Grab(FForm);
    SaveWidgetScreenshot(image,
                         theme == themeDark ? u"script-editor-find-dark.png"_s : u"script-editor-find-light.png"_s);
    // The editor's text and marks above the bar, the bar in its theme's colour.
    std::set<QRgb> editorColours;
    // Every second pixel in both directions, above the bar's top edge. More than three colours
    // means that more than a flat background was drawn there.
    for (int y = 0; y < FBar->y(); y += 2)
      for (int x = 0; x < image.width(); x += 2)
        editorColours.insert(image.pixel(x, y));
    EXPECT_GT(editorColours.size(), 3u);
    // The bar is last in a layout without margins, so a pixel just inside the bottom right corner
    // belongs to it.
    bars[theme == themeDark] = image.pixel(image.width() - 2, image.height() - 2);
    handler.CloseFind(false);
  }
  EXPECT_NE(bars[0], bars[1]);
  EXPECT_EQ(QColor(bars[1]), ColorRefToQColor(clDarkWindow));
}

// The target outlives its editor here. It must notice that and answer each question with its empty
// result; the last two calls return nothing, so for them it is enough to come back.
TEST_F(EEMemoSearchTest, TargetDoesNothingOnceItsEditorIsGone)
{
  SetText(u"abc"_s);
  delete FMemo;
  // No later code of the fixture can then follow a pointer to the deleted editor.
  FMemo = nullptr;
  EXPECT_EQ(FTarget->Control(), nullptr);
  EXPECT_FALSE(FTarget->FindText(u"a"_s, {}, false, true));
  EXPECT_EQ(FTarget->FindAndReplaceText(u"a"_s, u"b"_s, {}, true, true), 0);
  EXPECT_TRUE(FTarget->SelectedText().isEmpty());
  FTarget->ClearFindResultHighlight();
  FTarget->MoveCaretToSelectionStart();
}

} // namespace
