// The Ask-AI popover of a script editor, opened directly and driven as a user does, against the
// engine and the tests' provider: the AI Action list (order, filter, pin, rename, delete), a new
// action saved under the name asked for, runs from the design page (the answer beside the
// editor's text, Stop, a failure's bar, the last result) and what each apply does to an editor.
#include "AIQueryPopoverFixture.h"
#include "support/GtestWaits.h"

#include "ai/AIAssistantComboBox.h"
#include "ai/AIAssistantQueryDesign_GeneralDesign.h"
#include "ai/AIAssistantQueryDesign_TableView.h"
#include "ai/AIAssistantQueryPanel_TableView.h"
#include "ai/AIAssistantQueryDesign_SQLEditor.h"
#include "ai/AIAssistantQueryDesignForm.h"
#include "ai/AIAssistantQueryEEMemo.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "ai/AIChatMessagePanel.h"
#include "ai/AIChatSessionPanel.h"
#include "editor/EEMemo.h"
#include "editor/EEPairMemo.h"
#include "forms/VTFilterFrame.h"
#include "forms/WDialogForm.h"
#include "theme/NotificationBar.h"
#include "theme/ThemedButton.h"

#include "support/ContrastShots.h"
#include "support/ImageCollectionsInUse.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QLabel>
#include <QScreen>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using enum TCMAIAssistantQueryInputType;
// The using enum line above brings in the input types alone, so the use case gets a short name of
// its own here.
constexpr auto SQLEditor = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseSQLEditor;

// Without a second argument this describes an editor in which nothing is selected, with a
// selection length of 0. The two texts are not checked against each other, so the caller has to
// pass a selection that really occurs in the full text. The configuration named here must be one
// the popover can find, or a run ends on the error page instead of asking.
TAIAssistantQueryUserInfo_SQLEditor EditorInfo(const QString& fullText = u"SELECT id FROM orders"_s,
                                               const QString& selected = {})
{
  TAIAssistantQueryUserInfo_SQLEditor info;
  info.ConfigUUID = u"{config-local}"_s;
  info.FullText = fullText;
  info.SelectedText = selected;
  info.SelectionLength = selected.size();
  info.ServerConnType = ccPGSQL;
  info.ServerVersionStr = u"16.2"_s;
  return info;
}

// A script editor in the host holding the text, the part from start to end selected.
void PrepareEditor(TEEMemo& editor, QWidget& host, const QString& text, int64_t start, int64_t end)
{
  // The text goes in before the selection, since both positions refer to it. Equal start and end,
  // such as 7 and 7, leave a caret with nothing selected. The texts used here are plain ASCII, so
  // an offset is the same whether counted in bytes or in characters.
  editor.InitEditor(&host);
  editor.SetText(text.toUtf8());
  editor.SetSelectionStart(0, start);
  editor.SetSelectionEnd(0, end);
}

// The accessors below start from FPopover at each call, so they follow when a test puts a new
// popover there. A pointer a test has kept from the former popover does not, and must be fetched
// again.
class AIAssistantQueryPopover : public TAIQueryPopoverFixture {
protected:
  // Gives null both when no design page exists yet and when the page is of another kind, so a wait
  // has to test the pointer before it uses it.
  TAIAssistantQueryDesignForm_SQLEditor* Design() const
  {
    return dynamic_cast<TAIAssistantQueryDesignForm_SQLEditor*>(FPopover->QueryDesign());
  }
  // Design() is looked up again at each poll, so this may be called before the form exists as well
  // as right after another row was chosen.
  void WaitDesignPrepared() { QTRY_VERIFY_WITH_TIMEOUT(Design() && Design()->PrepareShowDone(), 20000); }
  QTreeView* Tree() const { return FPopover->vtQuery->VTree; }
  QModelIndex RowNamed(const QString& name) const
  {
    // The search starts at the first row, compares the whole name and stops at the first hit. With
    // two rows of one name the upper one is returned; with no hit the index is invalid.
    const QModelIndexList found =
      FPopover->QueryModel()->match(FPopover->QueryModel()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
  }
  // ASSERT_TRUE leaves the function it stands in, so this helper must return void, and a missing
  // row ends the helper but not the test that called it.
  void Select(const QString& name)
  {
    const QModelIndex row = RowNamed(name);
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    // Changing the current row is what moves the popover to that action. If the page has unsaved
    // changes, the question about them comes up inside this call, so a test that expects it must
    // install its dialog handler first.
    Tree()->setCurrentIndex(row);
  }
  TAIAssistantQueryPanel_SQLEditor* Panel() const
  {
    return dynamic_cast<TAIAssistantQueryPanel_SQLEditor*>(FPopover->QueryPanel());
  }
  // A missing editor reads as an empty string. A comparison between two empty texts would
  // therefore pass without any view, which is why the tests check that the code block is not
  // empty, or compare with a fixed text.
  static QString EditorText(TEEMemo* editor) { return editor ? QString::fromUtf8(editor->GetText()) : QString(); }
  QString LastUserTurn() const
  {
    // Takes the newest request the provider received and returns the content of the last entry in
    // its "messages" array. At least one request must have arrived, because back() on an empty
    // list is undefined.
    const QJsonArray messages =
      QJsonDocument::fromJson(FProvider.Requests().back().Body).object()[u"messages"_s].toArray();
    return messages.last()[u"content"_s].toString();
  }
  // Asks from the design page and waits until the run has ended one way or the other.
  void AskAndWait()
  {
    // The loading bar goes away after an answer and after a failure alike, so a caller has to look
    // at Page() or at the error bar next to learn which of the two it was.
    FPopover->btAskAI->click();
    QTRY_VERIFY_WITH_TIMEOUT(!FPopover->nbLoading->isVisible(), 20000);
  }
};

// Natural order compares the digits as numbers: "Action 2" stands before "Action 10", where a
// plain text comparison would put "10" first. Two of the five saved actions must stay out of the
// list: the one saved with type 1 and the one whose use case bit is 2, while the script editor's
// is bit 1.
TEST_F(AIAssistantQueryPopover, TheListShowsUntitledFirstThenTheUsersActionsInNaturalOrder)
{
  SaveAction(u"Action 10"_s);
  SaveAction(u"beta"_s);
  SaveAction(u"Action 2"_s);
  SaveAction(u"Explain built in"_s, 1);
  SaveAction(u"Designer only"_s, 9, 1u << 2);
  // The saved actions are listed anew before the popover opens; the tests that save actions keep
  // this order of save, Relist, then show.
  Relist();
  Open(SQLEditor, EditorInfo());
  EXPECT_EQ(Rows(), (QStringList{u"Untitled"_s, u"Action 2"_s, u"Action 10"_s, u"beta"_s}));
  EXPECT_EQ(Tree()->currentIndex().data().toString(), u"Untitled"_s);
  WaitDesignPrepared();

  // The rows run in order on one popover, so each filter replaces the one before. "UNTI" and
  // "tled" show that case is ignored and that a match may lie inside the name, "zzz" hides every
  // row, and the empty filter at the end has to bring all four back.
  const struct {
    QString Filter;
    QStringList Visible;
  } filters[] = {
    {u"UNTI"_s, {u"Untitled"_s}},
    {u"tled"_s, {u"Untitled"_s}},
    {u"action"_s, {u"Action 2"_s, u"Action 10"_s}},
    {u"zzz"_s, {}},
    {QString(), {u"Untitled"_s, u"Action 2"_s, u"Action 10"_s, u"beta"_s}},
  };
  for (const auto& f : filters) {
    FPopover->vtQuery->beTextFilter->setText(f.Filter);
    // The change handler is called straight after the text is set, so the rows can be read at once
    // without a wait.
    FPopover->vtQuery->beTextFilterChange();
    QStringList visible;
    // Filtering hides rows in the tree and leaves them in the model, so the model's row count says
    // nothing about the filter and each row's visibility is asked of the tree.
    for (int row = 0; row < FPopover->QueryModel()->rowCount(); ++row)
      if (!Tree()->isRowHidden(row, {}))
        visible.append(FPopover->QueryModel()->index(row, 0).data().toString());
    EXPECT_EQ(visible, f.Visible) << f.Filter.toStdString();
  }
}

// The changes run one after the other on the same action, and each waits until Ask AI is enabled
// again before the next begins. Without those waits a rename could start while the pin is still
// under way.
TEST_F(AIAssistantQueryPopover, PinRenameAndDeleteReachTheListOnlyThroughTheCoreLibrary)
{
  const TDeverirHandle query = SaveAction(u"Action 2"_s);
  SaveAction(u"Keep"_s);
  Relist();
  Open(SQLEditor, EditorInfo());
  WaitDesignPrepared();

  Select(u"Action 2"_s);
  WaitDesignPrepared();
  FPopover->miQueryPin->trigger();
  // Two waits for two stages: first the value the engine reads for the action, then the cached
  // flag of the list's own object. Checking the second alone would not show that the pin was
  // stored.
  QTRY_VERIFY_WITH_TIMEOUT(Engine::ReadAIQueryValues(query).Pinned, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(FPopover->SelectedQuery() && FPopover->SelectedQuery()->FPinned_Cache, 20000);
  QTRY_VERIFY(FPopover->btAskAI->isEnabled());

  // Rename in place: the row keeps its name until the core library reports the change.
  Tree()->edit(RowNamed(u"Action 2"_s));
  // The tree gives the focus to the line edit it opens in the row, so the focus widget is the name
  // editor. If no editor opened, the cast gives null and the test stops here.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->setText(u"Action 3"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  // The action is pinned by now and still stands below "Untitled", so a pin does not move a row
  // above that one.
  QTRY_COMPARE_WITH_TIMEOUT(Rows(), (QStringList{u"Untitled"_s, u"Action 3"_s, u"Keep"_s}), 20000);
  EXPECT_TRUE(QFile::exists(Engine::AIQueryFolder() + u"/Action 3.json"_s));
  EXPECT_FALSE(QFile::exists(Engine::AIQueryFolder() + u"/Action 2.json"_s));
  QTRY_VERIFY(FPopover->btAskAI->isEnabled());

  // Delete asks with the name; Cancel keeps the action, Delete removes it and its file.
  for (const bool confirm : {false, true}) {
    // The Cancel pass has to come first, because the confirmed pass removes the row that both of
    // them select.
    Select(u"Action 3"_s);
    QString asked;
    // The handler is installed before the key press, since the dialog runs its own event loop
    // inside keyClick. When keyClick returns the dialog has been answered and the text is in
    // "asked", so it can be compared without a wait.
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      asked = box.laMessage->text();
      (confirm ? box.btOK : box.btCancel)->click();
    });
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(asked, u"Are you sure you want to delete \"Action 3\"?"_s);
    if (confirm)
      QTRY_COMPARE_WITH_TIMEOUT(Rows(), (QStringList{u"Untitled"_s, u"Keep"_s}), 20000);
    else
      EXPECT_EQ(Rows(), (QStringList{u"Untitled"_s, u"Action 3"_s, u"Keep"_s}));
  }
  EXPECT_FALSE(QFile::exists(Engine::AIQueryFolder() + u"/Action 3.json"_s));
  // The row before the deleted one took the selection.
  EXPECT_EQ(Tree()->currentIndex().data().toString(), u"Untitled"_s);
}

// The test goes from a typed request through Ctrl+S and the name dialog to the file on disk, and
// then back to an empty "Untitled". It starts without any saved action, so the list holds just one
// row after the save.
TEST_F(AIAssistantQueryPopover, ANewActionIsSavedUnderTheNameAskedForAndTakesItsRow)
{
  Open(SQLEditor, EditorInfo());
  WaitDesignPrepared();
  TAIAssistantQueryDesignForm_SQLEditor* design = Design();
  // Without a selection the whole text goes with the request.
  ASSERT_NE(design->AttachButton(AIAssistantQueryInputTypeAllText), nullptr);
  // With nothing selected, the chip for the whole text starts checked and the one for the
  // selection does not; the test with a selection below expects the reverse.
  EXPECT_TRUE(design->AttachButton(AIAssistantQueryInputTypeAllText)->Checked());
  EXPECT_FALSE(design->AttachButton(AIAssistantQueryInputTypeSelectedText)->Checked());
  // The server version chip is clicked as well, so the saved action has to carry two inputs: the
  // one checked from the start and this one.
  design->meRequest->setFocus();
  QTest::keyClicks(design->meRequest, u"Add an index hint"_s);
  QTest::mouseClick(design->AttachButton(AIAssistantQueryInputTypeServerVersion), Qt::LeftButton);

  // Cancelling the name saves nothing; a name saves the action and its row replaces "Untitled".
  for (const bool named : {false, true}) {
    // The name is typed on both passes, so the passes differ in the button alone. This shows that
    // it is the OK button which saves, not a name standing in the field.
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      EXPECT_EQ(box.windowTitle(), u"Save As"_s);
      box.edUserInput->setText(u"Index hint"_s);
      (named ? box.btOK : box.btCancel)->click();
    });
    QTest::keyClick(design->meRequest, Qt::Key_S, Qt::ControlModifier);
  }
  QTRY_COMPARE_WITH_TIMEOUT(Rows(), QStringList{u"Index hint"_s}, 20000);
  EXPECT_EQ(Tree()->currentIndex().data().toString(), u"Index hint"_s);
  EXPECT_TRUE(FPopover->plNew->isVisible());
  // Saving keeps the same form object. A rebuilt page would leave the "design" pointer dangling,
  // and it would also lose whatever the user has in the page at that moment.
  EXPECT_EQ(FPopover->QueryDesign(), design);
  QFile file(Engine::AIQueryFolder() + u"/Index hint.json"_s);
  // The file is read back through the engine's own parser, so the check covers what was written to
  // disk and not what the page still holds in memory.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  Engine::TAIQueryValues values;
  QString error;
  ASSERT_TRUE(Engine::ParseAIQueryFile(file.readAll(), values, error)) << error.toStdString();
  EXPECT_EQ(values.Request, u"Add an index hint"_s);
  EXPECT_EQ(values.QueryType, 9);
  EXPECT_EQ(values.ResultType, 2);
  EXPECT_EQ(values.UseCases, 1u << 1);
  // One bit for each checked chip: 4 for bit 2 and 16 for bit 4, 20 together. An input that was
  // left unchecked but saved would show as a further bit here.
  EXPECT_EQ(values.InputTypes, (1u << 2) | (1u << 4));

  // New brings "Untitled" back and selects it.
  FPopover->btNew->click();
  // The row is back as soon as click() returns, since nothing has to be stored for it; a saved
  // action's row, by contrast, is waited for above.
  EXPECT_EQ(Rows(), (QStringList{u"Untitled"_s, u"Index hint"_s}));
  EXPECT_EQ(Tree()->currentIndex().data().toString(), u"Untitled"_s);
}

// The question has to come on both ways of leaving the page, and each of its answers is followed
// up: Cancel must leave the page, the row and the text alone, and No must let the move go through
// without touching the file.
TEST_F(AIAssistantQueryPopover, ChangesOfASavedActionAreAskedAboutBeforeTheyAreLost)
{
  SaveAction(u"Saved"_s);
  SaveAction(u"Other"_s);
  Relist();
  Open(SQLEditor, EditorInfo());
  Select(u"Saved"_s);
  WaitDesignPrepared();
  // Ctrl+End puts the caret behind the stored request first. The saved "Explain it" thus becomes
  // "Explain it more", the text compared further down.
  QTest::keyClick(Design()->meRequest, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(Design()->meRequest, u" more"_s);
  ASSERT_TRUE(Design()->NeedAskSave());

  // Escape and another row both ask; Cancel keeps the page, its row and its text.
  QString asked;
  // A handler is set anew before every step that brings up a dialog. It must be in place before
  // the key or the row change, because those calls do not return until the dialog is closed.
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    asked = box.laMessage->text();
    box.btCancel->click();
  });
  QTest::keyClick(Design()->meRequest, Qt::Key_Escape);
  EXPECT_EQ(asked, u"Do you want to save your changes to the AI Action?"_s);
  EXPECT_TRUE(FPopover->isVisible());
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btCancel->click(); });
  Tree()->setCurrentIndex(RowNamed(u"Other"_s));
  // The tree takes up the new row before the question is answered, so Cancel has to put the
  // current row back to "Saved". Without that the list and the page would show different actions.
  EXPECT_EQ(Tree()->currentIndex().data().toString(), u"Saved"_s);
  EXPECT_EQ(Design()->meRequest->toPlainText(), u"Explain it more"_s);

  // No drops the changes and moves on.
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btNo->click(); });
  Tree()->setCurrentIndex(RowNamed(u"Other"_s));
  EXPECT_EQ(Tree()->currentIndex().data().toString(), u"Other"_s);
  // The file is parsed after the move to the other row. It still holds the request without "
  // more", so No discarded the edit instead of saving it quietly.
  Engine::TAIQueryValues values;
  QString error;
  QFile file(Engine::AIQueryFolder() + u"/Saved.json"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_TRUE(Engine::ParseAIQueryFile(file.readAll(), values, error));
  EXPECT_EQ(values.Request, u"Explain it"_s);
}

// The full text has two statements and the second one is selected. "FROM orders" occurs in the
// first alone, so finding it in the request would mean that the whole text had been sent along.
TEST_F(AIAssistantQueryPopover, ASelectionAttachesTheSelectedTextAndTheRunSendsExactlyIt)
{
  Open(SQLEditor, EditorInfo(u"SELECT id FROM orders;\nSELECT 2;"_s, u"SELECT 2;"_s));
  WaitDesignPrepared();
  TAIAssistantQueryDesignForm_SQLEditor* design = Design();
  EXPECT_TRUE(design->AttachButton(AIAssistantQueryInputTypeSelectedText)->Checked());
  EXPECT_FALSE(design->AttachButton(AIAssistantQueryInputTypeAllText)->Checked());
  // A chip can carry a warning when it has nothing to send, such as "No text selected". With a
  // real selection it must stay empty.
  EXPECT_EQ(design->AttachButton(AIAssistantQueryInputTypeSelectedText)->Warning(), QString());
  QTest::keyClicks(design->meRequest, u"Explain this"_s);
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  const QString turn = LastUserTurn();
  EXPECT_TRUE(turn.contains(u"Explain this"_s));
  EXPECT_TRUE(turn.contains(u"SELECT 2;"_s));
  EXPECT_FALSE(turn.contains(u"FROM orders"_s));
}

// One popover is taken through the whole life of an answer: compare, preview, back to the design
// page, the same answer reopened as the last result, applied, and finally dropped by the next
// showing. Each stage depends on the state the one before it left.
TEST_F(AIAssistantQueryPopover, ARunShowsTheAnswerBesideTheEditorsTextAndTheApplyChosen)
{
  Open(SQLEditor, EditorInfo());
  WaitDesignPrepared();
  QTest::keyClicks(Design()->meRequest, u"Make it faster"_s);
  bool applied = false;
  FPopover->OnApply = [&] { applied = true; };
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  TAIAssistantQueryPanel_SQLEditor* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->plResultCompare->isVisible());
  EXPECT_EQ(EditorText(panel->CompareLeft()), u"SELECT id FROM orders"_s);
  // This check gives the next one its meaning: with no code in the answer, the right side and the
  // block would both be empty and would compare as equal.
  EXPECT_FALSE(panel->ResultCodeBlock().isEmpty());
  EXPECT_EQ(EditorText(panel->CompareRight()), panel->ResultCodeBlock());
  EXPECT_EQ(panel->edResultTopRequest->text(), u"Make it faster"_s);
  EXPECT_EQ(panel->btResultBottomClose->text(), u"Cancel"_s);
  EXPECT_TRUE(panel->btResultBottomBack->isVisible());
  EXPECT_TRUE(panel->btResultBottomSave->isVisible());
  EXPECT_FALSE(panel->btResultBottomContinue->isVisible());

  // Compare up shows the suggestion alone.
  panel->btResultBottomCompare->click();
  EXPECT_TRUE(panel->plResultPreview->isVisible());
  EXPECT_FALSE(panel->plResultCompare->isVisible());
  EXPECT_EQ(EditorText(panel->Preview()), panel->ResultCodeBlock());

  // Back keeps the answer as the last result; the next showing drops it.
  panel->btResultBottomBack->click();
  EXPECT_EQ(FPopover->Page(), aqmpDesign);
  EXPECT_TRUE(FPopover->btLastResult->isVisible());
  FPopover->btLastResult->click();
  EXPECT_EQ(FPopover->Page(), aqmpLastResult);
  // The last result is the very panel that showed the answer, not one built again from it;
  // IsHistory() tells that state from a fresh answer.
  EXPECT_EQ(FPopover->QueryPanel(), panel);
  EXPECT_TRUE(panel->IsHistory());

  // "Replace All" of the apply menu applies with that kind and closes.
  const QList<QAction*> kinds = panel->pmApply->actions();
  // The entries are taken by position, so the count and the caption are checked before the first
  // one is triggered. If the menu's order changes, the test fails here and does not apply with the
  // wrong kind.
  ASSERT_EQ(kinds.size(), 4);
  EXPECT_EQ(kinds[0]->text(), u"Replace All"_s);
  kinds[0]->trigger();
  EXPECT_TRUE(applied);
  EXPECT_EQ(panel->ResultApplyType(), aqatReplaceAll);
  EXPECT_FALSE(FPopover->isVisible());

  // These two calls are what a host makes before it shows the popover again. The other tests make
  // them in the same order before they start an action directly.
  FPopover->PrepareShow();
  FPopover->ResetLastResult();
  EXPECT_EQ(FPopover->QueryPanel(), nullptr);
}

// A Convert action run from the script editor stops on its page: the target kind of server
// (offered first: the editor's own), the version, Convert and Cancel. Convert asks for the
// target typed; the answer's code stands beside the editor's text, Apply (or Enter in the
// suggestion) writes it over the selection as the host does, and Cancel, on either page, leaves
// the editor as it was.
TEST_F(AIAssistantQueryPopover, ConvertAsksForTheTargetChosenAndOnlyApplyWritesTheEditor)
{
  // The two statements differ at both ends, so neither contains the other and the editor's text
  // shows without doubt whether the answer went in.
  const QString original = u"SELECT id FROM orders LIMIT 5"_s;
  const QString converted = u"SELECT TOP 5 id FROM orders"_s;
  // The action is saved with type 4, without a request of its own, with result type 2, the one the
  // code action above was stored with, and with the whole text and the server version as its
  // inputs.
  const TDeverirHandle convert =
    SaveAction(u"Convert"_s, 4, 1u << 1, {}, 2, (1u << int(AIAssistantQueryInputTypeAllText)) |
                                                   (1u << int(AIAssistantQueryInputTypeServerVersion)));
  Relist();
  // Set once, the answer serves all the passes that ask. The code block is later expected without
  // the fences and without the line break before the closing one.
  FProvider.SetAnswer({u"```sql\n"_s + converted + u"\n```\n"_s});
  enum TEnding { Apply, Enter, CancelResult, CancelQuery };
  const struct {
    const char* Name;
    TEnding Ending;
    QString Expected;
  } cases[] = {
    {"Apply", Apply, converted},
    {"Enter in the suggestion", Enter, converted},
    {"Cancel on the answer", CancelResult, original},
    {"Cancel before asking", CancelQuery, original},
  };
  QWidget host;
  host.resize(500, 300);
  // Each pass has its own editor and its own popover, so the text, the selection, the chosen
  // target and the page of one ending cannot leak into the next. The host window and the provider
  // are shared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEEMemo editor;
    PrepareEditor(editor, host, original, 0, original.size());
    const TAIAssistantQueryUserInfo_SQLEditor info = EditorInfo(original, original);
    // The provider keeps the requests of earlier passes, so the checks compare with the count at
    // the start of this pass: unchanged before Convert, one more after it.
    const qsizetype asked = FProvider.Requests().size();
    // A fixed action runs in a popover of its own, as the host makes it.
    FPopover = std::make_unique<TAIAssistantQueryManagerForm>(nullptr);
    FPopover->SetUseCase(SQLEditor);
    // When the run has ended, the default kind of apply is set to replacing the selection. Both
    // the Apply button and Enter in the suggestion then use it, without a visit to the menu. The
    // handler has to be in place before the run starts.
    FPopover->OnExecuteEnd = [this](bool, const QString&, bool&) {
      Panel()->SetResultApplyTypeDefault(aqatReplaceSelected);
    };
    // Stands in for the host: the popover does not write to the editor itself but calls OnApply,
    // and the kind and the code are read from the panel at that moment. The selection covers the
    // whole text, so replacing it leaves exactly the converted statement.
    FPopover->OnApply = [&] { ApplyAIQueryCode(editor, Panel()->ResultApplyType(), Panel()->ResultCodeBlock()); };
    FPopover->SetUserInfo(&info);
    FPopover->PrepareShow();
    FPopover->ResetLastResult();
    // The panel is created in this call, so it can be fetched right after it. The use case, the
    // handlers and the user info must be set by then.
    FPopover->AskAIWithoutDesign(convert);
    FPopover->show();
    TAIAssistantQueryPanel_SQLEditor* panel = Panel();
    ASSERT_NE(panel, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(panel->State(), aqsQuery, 20000);
    EXPECT_TRUE(panel->laQueryConvertSQLTitle->isVisible());
    EXPECT_EQ(panel->laQueryConvertSQLTitle->text(), u"Convert SQL to this database type:"_s);
    QComboBox* kinds = panel->cbQueryConvertSQLConnType;
    EXPECT_EQ(kinds->currentData().toInt(), int(ccPGSQL)) << "the editor's own kind is offered first";
    QTRY_VERIFY(kinds->hasFocus());
    EXPECT_EQ(FProvider.Requests().size(), asked) << "nothing is asked before Convert";

    // Cancelling on the question page must close the popover without a request. The rest of the
    // loop body deals with an answer, so this ending stops here.
    if (c.Ending == CancelQuery) {
      QTest::mouseClick(panel->btQueryConvertSQLCancel, Qt::LeftButton);
      EXPECT_FALSE(FPopover->isVisible());
      EXPECT_EQ(FProvider.Requests().size(), asked);
      EXPECT_EQ(EditorText(&editor), c.Expected);
      continue;
    }
    // Down to the next kind of server, past the editor's kind's own products.
    while (kinds->currentData().toInt() == int(ccPGSQL) && kinds->currentIndex() < kinds->count() - 1)
      QTest::keyClick(kinds, Qt::Key_Down);
    // The loop also stops at the last entry, since Down there would change nothing and it would
    // never end. This check tells the two ways out apart: without it, a list with no other kind of
    // server would go on as a conversion to the editor's own kind.
    ASSERT_NE(kinds->currentData().toInt(), int(ccPGSQL));
    // The caption chosen and the version typed next must appear together in the request, as
    // "Target database: ", the caption and " 8.0".
    const QString target = kinds->currentText();
    QTest::keyClicks(panel->edQueryConvertSQLServerVersion, u"8.0"_s);
    ASSERT_TRUE(panel->btQueryConvertSQL->isEnabled());
    QTest::mouseClick(panel->btQueryConvertSQL, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(panel->State(), aqsResult, 20000);
    ASSERT_EQ(FProvider.Requests().size(), asked + 1);
    const QString turn = LastUserTurn();
    EXPECT_TRUE(turn.contains(u"Target database: "_s + target + u" 8.0"_s)) << turn.toStdString();
    EXPECT_TRUE(turn.contains(original)) << turn.toStdString();

    EXPECT_EQ(panel->ResultCodeBlock(), converted);
    EXPECT_TRUE(panel->plResultCompare->isVisible());
    EXPECT_EQ(EditorText(panel->CompareLeft()), original);
    EXPECT_EQ(EditorText(panel->CompareRight()), converted);
    EXPECT_TRUE(panel->btResultBottomNewQuery->isVisible());
    EXPECT_TRUE(panel->btResultBottomApply->isVisible());
    EXPECT_EQ(panel->btResultBottomClose->text(), u"Cancel"_s);
    EXPECT_EQ(EditorText(&editor), original) << "nothing goes in before Apply";

    // Enter has to act as the Apply button does even though the focus is in the suggestion's
    // editor, so the key goes to the inner widget that takes the typing. The casts below let two
    // buttons stand in one conditional as the QWidget pointer that mouseClick takes.
    if (c.Ending == Enter)
      QTest::keyClick(panel->CompareRight()->EditorWidget(), Qt::Key_Return);
    else
      QTest::mouseClick(c.Ending == Apply ? static_cast<QWidget*>(panel->btResultBottomApply)
                                          : static_cast<QWidget*>(panel->btResultBottomClose),
                        Qt::LeftButton);
    // Every ending closes the popover, so the editor's text is what tells an apply from a cancel.
    EXPECT_FALSE(FPopover->isVisible());
    EXPECT_EQ(EditorText(&editor), c.Expected);
  }
}

// New Query on a conversion's answer goes back to the Convert page with its target and version
// kept; a conversion to another target asks for that one, and the suggestion is read in the
// dialect of the target it was written for, each kind with its picture in the list.
TEST_F(AIAssistantQueryPopover, NewQueryConvertsTheSameTextToAnotherTarget)
{
  const TImageCollectionsInUse images;
  const QString original = u"SELECT id FROM orders LIMIT 5"_s;
  const TDeverirHandle convert =
    SaveAction(u"Convert"_s, 4, 1u << 1, {}, 2, (1u << int(AIAssistantQueryInputTypeAllText)) |
                                                   (1u << int(AIAssistantQueryInputTypeServerVersion)));
  Relist();
  // The provider gives the same statement whatever the target is. A difference in the language of
  // the preview can therefore come from the chosen target alone, not from the text of the answer.
  FProvider.SetAnswer({u"```sql\nSELECT TOP 5 id FROM orders\n```\n"_s});
  const TAIAssistantQueryUserInfo_SQLEditor info = EditorInfo(original, original);
  FPopover = std::make_unique<TAIAssistantQueryManagerForm>(nullptr);
  FPopover->SetUseCase(SQLEditor);
  FPopover->SetUserInfo(&info);
  FPopover->PrepareShow();
  FPopover->ResetLastResult();
  FPopover->AskAIWithoutDesign(convert);
  FPopover->show();
  TAIAssistantQueryPanel_SQLEditor* panel = Panel();
  ASSERT_NE(panel, nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(panel->State(), aqsQuery, 20000);
  QComboBox* kinds = panel->cbQueryConvertSQLConnType;
  ASSERT_GT(kinds->count(), 0);
  for (int i = 0; i < kinds->count(); ++i)
    EXPECT_FALSE(kinds->itemIcon(i).isNull()) << kinds->itemText(i).toStdString();

  // The language the preview reads the suggestion in.
  TEECodeLanguage read = CodeNone;
  // Runs one conversion from the question page to the preview. "read" is cleared first, so if a
  // step inside fails and leaves the lambda early, the caller compares with CodeNone and not with
  // the language of the previous conversion.
  const auto convertTo = [&](int index) {
    read = CodeNone;
    kinds->setFocus();
    // Moves one entry at a time, up or down, as the second target may stand on either side of the
    // first. The index must be one of the list's, since the loop ends nowhere else.
    while (kinds->currentIndex() != index)
      QTest::keyClick(kinds, kinds->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    const qsizetype asked = FProvider.Requests().size();
    QTest::mouseClick(panel->btQueryConvertSQL, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(panel->State(), aqsResult, 20000);
    EXPECT_EQ(FProvider.Requests().size(), asked + 1);
    const QString turn = LastUserTurn();
    EXPECT_TRUE(turn.contains(u"Target database: "_s + kinds->currentText() + u" 8.0"_s)) << turn.toStdString();
    // The toggle is clicked only while it is down. If it is already up from the conversion before,
    // a further click would bring the compare view back and hide the preview.
    if (panel->btResultBottomCompare->isChecked())
      panel->btResultBottomCompare->click();
    EXPECT_TRUE(panel->plResultPreview->isVisible());
    read = panel->Preview()->GetLanguage();
  };
  // The data of an entry is its kind, which several products can share; findData returns the first
  // of them, or -1 when there is none. The two checks below keep a -1 from reaching convertTo,
  // whose loop could never arrive there.
  const int mysql = kinds->findData(int(ccMYSQL)), sqlite = kinds->findData(int(ccSQLITE));
  ASSERT_GE(mysql, 0);
  ASSERT_GE(sqlite, 0);
  // The version is typed once, before the first conversion. The second request is expected to
  // carry " 8.0" too, which it can do only if the field keeps its text.
  QTest::keyClicks(panel->edQueryConvertSQLServerVersion, u"8.0"_s);
  convertTo(mysql);
  EXPECT_EQ(read, CodeMYSQL);

  ASSERT_TRUE(panel->btResultBottomNewQuery->isVisible());
  QTest::mouseClick(panel->btResultBottomNewQuery, Qt::LeftButton);
  EXPECT_EQ(panel->State(), aqsQuery);
  // The same panel turns back to its question page, so the pointers to the panel and to its list
  // of kinds stay valid for the second conversion.
  EXPECT_TRUE(panel->plQuery->isVisible());
  EXPECT_FALSE(panel->plResult->isVisible());
  EXPECT_EQ(kinds->currentIndex(), mysql);
  EXPECT_EQ(panel->edQueryConvertSQLServerVersion->text(), u"8.0"_s);
  QTRY_VERIFY(kinds->hasFocus());
  convertTo(sqlite);
  EXPECT_EQ(read, CodeSQLITE);
}

// The Convert page offers the editor's own server first: its product when it is one of its own
// (a distinct product built on a kind), else its kind.
TEST_F(AIAssistantQueryPopover, ConvertOffersTheEditorsOwnServerFirst)
{
  const TDeverirHandle convert =
    SaveAction(u"Convert"_s, 4, 1u << 1, {}, 2, (1u << int(AIAssistantQueryInputTypeAllText)) |
                                                   (1u << int(AIAssistantQueryInputTypeServerVersion)));
  Relist();
  // Kind and provider number together decide the name. Kind MySQL with provider 14 is offered as
  // "TiDB", while the same kind with provider 1 falls back to "MySQL". Whatever the name, the
  // entry's data must stay the kind, because several products share one.
  const struct {
    TCCConnType Kind;
    int32_t Provider;
    QString Offered;
  } cases[] = {
    {ccPGSQL, 0, u"PostgreSQL"_s},
    {ccMYSQL, 14, u"TiDB"_s},
    {ccMYSQL, 1, u"MySQL"_s},
    {ccPGSQL, 10, u"GaussDB"_s},
    {ccORA, 3, u"OceanBase"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offered.toStdString() + " " + std::to_string(c.Provider));
    TAIAssistantQueryUserInfo_SQLEditor info = EditorInfo();
    info.ServerConnType = c.Kind;
    info.ServerServiceProvider = c.Provider;
    FPopover = std::make_unique<TAIAssistantQueryManagerForm>(nullptr);
    FPopover->SetUseCase(SQLEditor);
    FPopover->SetUserInfo(&info);
    FPopover->PrepareShow();
    FPopover->ResetLastResult();
    FPopover->AskAIWithoutDesign(convert);
    FPopover->show();
    ASSERT_NE(Panel(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(Panel()->State(), aqsQuery, 20000);
    EXPECT_EQ(Panel()->cbQueryConvertSQLConnType->currentText(), c.Offered);
    EXPECT_EQ(Panel()->cbQueryConvertSQLConnType->currentData().toInt(), int(c.Kind));
    // Each entry becomes "kind:name", and removeDuplicates() returns how many entries it took out,
    // so 0 means that none was listed twice. With the kind in front, one product name may stand
    // under two kinds without counting as a duplicate.
    QStringList names;
    for (int i = 0; i < Panel()->cbQueryConvertSQLConnType->count(); ++i)
      names.append(Panel()->cbQueryConvertSQLConnType->itemData(i).toString() + u':' +
                   Panel()->cbQueryConvertSQLConnType->itemText(i));
    EXPECT_EQ(names.removeDuplicates(), 0) << "each product once per kind: " << names.join(u", "_s).toStdString();
  }
}

// The code blocks of an answer's conversation, in the order they stand.
QList<TAIAssistantChatMessageValuePanel*> CodeBlocksOf(const TAIAssistantChatSessionPanel& session)
{
  // The list may hold empty places for messages without a panel, hence the null check. The
  // pointers belong to the session's view, so a test that has left the page and come back collects
  // them again.
  QList<TAIAssistantChatMessageValuePanel*> blocks;
  for (const TAIAssistantChatMessagePanel* message : session.MessagePanels())
    if (message)
      for (TAIAssistantChatMessageValuePanel* value : message->ValuePanels())
        if (value->MessageValue().Type == AIAssistantChatMessageValueTypeCodeBlock)
          blocks.append(value);
  return blocks;
}

// The mouse comes over the block: its buttons show; their hints.
QStringList HoverBlock(TAIAssistantChatMessageValuePanel* block)
{
  // The enter event is sent to the block directly, so nothing depends on the window system
  // noticing that the cursor has moved. The hints are read at once, so callers repeat the whole
  // hover inside a QTRY check until the buttons are there.
  const QPoint centre = block->rect().center();
  QCursor::setPos(block->mapToGlobal(centre));
  QEnterEvent enter(centre, centre, block->mapToGlobal(centre));
  QApplication::sendEvent(block, &enter);
  QStringList hints;
  for (const QToolButton* button : block->CodeBlockButtons())
    hints.append(button->toolTip());
  return hints;
}

// Clicks the block's More button and, in the menu it opens (which runs its own loop), takes the
// entry of the caption with the keyboard; the captions the menu offered.
QStringList PickMoreAction(TAIAssistantChatMessageValuePanel* block, const QString& caption)
{
  // The click on the More button does not return while the menu is open, so the menu has to be
  // worked from a timer that fires inside the menu's own loop. "offered" and "poll" are captured
  // by reference, which holds because the click returns before either goes out of scope.
  QStringList offered;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
      return;
    // Stopped before any key is sent, so that a later tick cannot handle the same menu a second
    // time and add its captions again.
    poll.stop();
    // The captions are gathered whether or not one matches. If the wanted entry is missing, the
    // menu is closed, since an open menu would keep the click from ever returning.
    for (QAction* action : menu->actions()) {
      offered.append(action->text());
      if (action->text() == caption)
        menu->setActiveAction(action);
    }
    if (menu->activeAction())
      QTest::keyClick(menu, Qt::Key_Return);
    else
      menu->close();
  });
  poll.start();
  // More is expected to be the last button. If it is not there, nothing is clicked and the empty
  // list that comes back fails the caller's comparison.
  const QList<QToolButton*> buttons = block->CodeBlockButtons();
  if (!buttons.isEmpty() && buttons.last()->toolTip() == u"More"_s)
    buttons.last()->click();
  return offered;
}

// A prose answer shows in the chat's own view, read-only: the answer alone, without the input
// area, and its code blocks with their buttons; "Compare or Preview" on a block puts that block
// in the code views to apply, and Back returns to the text.
TEST_F(AIAssistantQueryPopover, AProseAnswerShowsAsAReadOnlyChatWhoseBlocksCanBeComparedAndApplied)
{
  Open(SQLEditor, EditorInfo());
  WaitDesignPrepared();
  // The response kind starts at code, and one step down reaches text. The assertion guards that
  // order: without it, a changed list would make this a run that asks for code.
  Design()->cbAIResponse->setFocus();
  QTest::keyClick(Design()->cbAIResponse, Qt::Key_Down);
  ASSERT_EQ(Design()->cbAIResponse->currentData().toInt(),
            int(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeText));
  QTest::keyClicks(Design()->meRequest, u"Which query counts the orders?"_s);
  // The two pieces join into a single answer with two code blocks. They differ in count(*) and
  // count(id), so each later check can tell which of the blocks was taken.
  FProvider.SetAnswer({u"Either count the rows:\n\n```sql\nSELECT count(*) FROM orders;\n```\n\n"_s
                       u"or count the ids:\n\n```sql\nSELECT count(id) FROM orders;\n```\n"_s});
  bool applied = false;
  FPopover->OnApply = [&] { applied = true; };
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  TAIAssistantQueryPanel_SQLEditor* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->plResultText->isVisible());
  // The remark about a missing code block belongs to runs that asked for code. Here text was asked
  // for, so it must stay hidden.
  EXPECT_FALSE(panel->laResultTextRemark->isVisible());
  EXPECT_TRUE(panel->btResultBottomContinue->isVisible());
  // No block has been picked yet, so there is nothing to apply; the Apply button appears once a
  // block stands in the code views, as checked below.
  EXPECT_FALSE(panel->btResultBottomApply->isVisible());
  EXPECT_EQ(panel->btResultBottomClose->text(), u"Close"_s);

  TAIAssistantChatSessionPanel* session = panel->QuerySessionPanel();
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->isVisible());
  EXPECT_TRUE(session->IsQuerySession());
  EXPECT_FALSE(session->InputBox()->isVisible()) << "nothing is typed into a query's answer";
  ASSERT_EQ(session->Messages().size(), 1) << "the request is not shown";
  EXPECT_EQ(session->Messages().first().Type, AIAssistantChatMessageTypeResponse);
  ASSERT_NE(session->MessagePanels().first(), nullptr);
  EXPECT_FALSE(session->MessagePanels().first()->HeaderLabel()->isVisible());
  EXPECT_EQ(session->Transcript()->verticalScrollBar()->value(), 0) << "the answer shows from its start";

  QList<TAIAssistantChatMessageValuePanel*> blocks = CodeBlocksOf(*session);
  ASSERT_EQ(blocks.size(), 2);
  QTRY_COMPARE(HoverBlock(blocks[1]), (QStringList{u"Copy to Clipboard"_s, u"Copy to New Query"_s, u"More"_s}));
  // The second block is picked first, so that a panel which simply took the first block of the
  // answer would fail. The returned list also shows that the menu offers this one entry and no
  // other.
  EXPECT_EQ(PickMoreAction(blocks[1], u"Compare or Preview"_s), QStringList{u"Compare or Preview"_s});
  EXPECT_TRUE(panel->CompareOrPreview());
  EXPECT_EQ(panel->ResultCodeBlock(), u"SELECT count(id) FROM orders;"_s);
  EXPECT_TRUE(panel->plResultCompare->isVisible());
  EXPECT_FALSE(panel->plResultText->isVisible());
  EXPECT_EQ(EditorText(panel->CompareRight()), u"SELECT count(id) FROM orders;"_s);
  EXPECT_TRUE(panel->btResultBottomApply->isVisible());
  EXPECT_FALSE(panel->btResultBottomContinue->isVisible());
  EXPECT_FALSE(panel->btResultBottomEdit->isVisible());
  EXPECT_EQ(panel->btResultBottomClose->text(), u"Cancel"_s);

  // Back returns to the answer's text; a block picked again there is the one applied.
  ASSERT_TRUE(panel->btResultBottomBack->isVisible());
  panel->btResultBottomBack->click();
  EXPECT_FALSE(panel->CompareOrPreview());
  EXPECT_TRUE(panel->plResultText->isVisible());
  EXPECT_EQ(panel->QuerySessionPanel(), session) << "the chat view is kept";
  // The blocks are collected again after the return to the text. Session and panel are the same
  // objects as before, but the pointers from the first round are not relied on.
  blocks = CodeBlocksOf(*session);
  ASSERT_EQ(blocks.size(), 2);
  QTRY_VERIFY(!HoverBlock(blocks[0]).isEmpty());
  PickMoreAction(blocks[0], u"Compare or Preview"_s);
  EXPECT_EQ(panel->ResultCodeBlock(), u"SELECT count(*) FROM orders;"_s);
  panel->btResultBottomCompare->click();
  EXPECT_TRUE(panel->plResultPreview->isVisible());
  EXPECT_EQ(EditorText(panel->Preview()), u"SELECT count(*) FROM orders;"_s);
  panel->pmApply->actions().at(0)->trigger();
  EXPECT_TRUE(applied);
  EXPECT_EQ(panel->ResultApplyType(), aqatReplaceAll);
  // The code applied is that of the block picked last; the earlier choice of count(id) must not
  // survive the way back through the text.
  EXPECT_EQ(panel->ResultCodeBlock(), u"SELECT count(*) FROM orders;"_s);
}

// Code asked for and prose given: the answer shows as text with the remark that no code came,
// and nothing can be applied; it can go on in a chat.
TEST_F(AIAssistantQueryPopover, AProseAnswerWhereCodeWasAskedForSaysSoAndOffersNothingToApply)
{
  Open(SQLEditor, EditorInfo());
  WaitDesignPrepared();
  // Nothing is changed in the response box, so this also fixes the default: a new action of the
  // script editor asks for code.
  ASSERT_EQ(Design()->cbAIResponse->currentData().toInt(),
            int(TCMAIAssistantQueryResultType::AIAssistantQueryResultTypeCodeBlock));
  QTest::keyClicks(Design()->meRequest, u"Make it faster"_s);
  FProvider.SetAnswer({u"It is as fast as it can be."_s});
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  // An answer without code counts as a finished run and not as a failure, so the result page shows
  // and the error bar stays hidden.
  EXPECT_FALSE(FPopover->nbError->isVisible());
  TAIAssistantQueryPanel_SQLEditor* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->ResultCodeBlock().isEmpty());
  EXPECT_TRUE(panel->plResultText->isVisible());
  ASSERT_TRUE(panel->laResultTextRemark->isVisible());
  EXPECT_EQ(panel->laResultTextRemark->text(), u"* No code block is returned from AI."_s);
  ASSERT_NE(panel->QuerySessionPanel(), nullptr);
  ASSERT_EQ(panel->QuerySessionPanel()->Messages().size(), 1);
  EXPECT_EQ(panel->QuerySessionPanel()->Messages().first().RawMessage, u"It is as fast as it can be."_s);
  EXPECT_FALSE(panel->btResultBottomApply->isVisible());
  EXPECT_FALSE(panel->btResultBottomCompare->isVisible());
  EXPECT_TRUE(panel->btResultBottomContinue->isVisible());
  EXPECT_EQ(panel->btResultBottomClose->text(), u"Close"_s);
}

TEST_F(AIAssistantQueryPopover, AStoppedRunLeavesNothingBehindAndAFailureShowsItsReason)
{
  Open(SQLEditor, EditorInfo());
  WaitDesignPrepared();
  QTest::keyClicks(Design()->meRequest, u"Make it faster"_s);

  // The fault applies to the next request alone. A stalled one does not finish by itself, which
  // keeps the loading bar up long enough to check it and to press Stop.
  FProvider.FailNext(TAIProviderFault::Stalled);
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(FPopover->nbLoading->isVisible(), 20000);
  EXPECT_FALSE(FPopover->btAskAI->isEnabled());
  EXPECT_EQ(FPopover->nbLoading->Title(), u"Asking AI..."_s);
  ASSERT_FALSE(FPopover->nbLoading->Buttons().isEmpty());
  // The bar's first button is Stop. Afterwards the popover must be as it was before the run: on
  // the design page, without an error, without a result panel, and ready to ask again.
  FPopover->nbLoading->Buttons().first()->click();
  QTRY_VERIFY_WITH_TIMEOUT(!FPopover->nbLoading->isVisible(), 20000);
  EXPECT_EQ(FPopover->Page(), aqmpDesign);
  EXPECT_FALSE(FPopover->nbError->isVisible());
  EXPECT_EQ(FPopover->QueryPanel(), nullptr);
  EXPECT_TRUE(FPopover->btAskAI->isEnabled());

  // Nothing is typed again here, since the stopped run left the request on the page. This time the
  // run ends by itself with an error, so the bar must give a reason, yet still no result panel is
  // kept.
  FProvider.FailNext(TAIProviderFault::ServerError);
  AskAndWait();
  EXPECT_EQ(FPopover->Page(), aqmpDesign);
  QTRY_VERIFY(FPopover->nbError->isVisible());
  EXPECT_FALSE(FPopover->nbError->Message().isEmpty());
  EXPECT_FALSE(FPopover->nbError->Message().contains(u"sk-test"_s));
  EXPECT_EQ(FPopover->QueryPanel(), nullptr);
  // Choosing another row hides the bar.
  FPopover->btNew->click();
  Select(u"Untitled"_s);
}

// The host may hand the popover new user info, or none, while a saved action runs at once: the
// run's hidden design form then reads the popover's new copy, or none, never the one let go.
TEST_F(AIAssistantQueryPopover, TheHiddenFormOfADirectRunFollowsTheUserInfoTheHostSetsAgain)
{
  const TDeverirHandle saved = SaveAction(u"Explain the query"_s, 9, 1u << 1, u"Explain it"_s, 1);
  Relist();
  // The stalled request keeps the run open, so the user info can be changed in the middle of it.
  // An answer that came at once could end the run before the checks.
  FProvider.FailNext(TAIProviderFault::Stalled);
  FPopover = std::make_unique<TAIAssistantQueryManagerForm>(nullptr);
  FPopover->SetUseCase(SQLEditor);
  const TAIAssistantQueryUserInfo_SQLEditor info = EditorInfo();
  FPopover->SetUserInfo(&info);
  FPopover->PrepareShow();
  FPopover->ResetLastResult();
  FPopover->AskAIWithoutDesign(saved);
  ASSERT_NE(Panel(), nullptr);
  TAIAssistantQueryDesignForm* hidden = Panel()->QueryDesignHidden();
  ASSERT_NE(hidden, nullptr);
  // The form must point to the same object the popover holds, not to an equal one. When the
  // popover lets go of that object, the form has to be given the new pointer or null in the same
  // step, or its next read would be of freed memory.
  EXPECT_EQ(hidden->UserInfo(), FPopover->UserInfo());

  TAIAssistantQueryUserInfo_SQLEditor other = EditorInfo();
  other.SelectedText = u"SELECT 2"_s;
  FPopover->SetUserInfo(&other);
  ASSERT_NE(FPopover->UserInfo(), nullptr);
  EXPECT_EQ(hidden->UserInfo(), FPopover->UserInfo());
  FPopover->SetUserInfo(nullptr);
  EXPECT_EQ(hidden->UserInfo(), nullptr);
}

// A run whose configuration is gone asks for one on the error page instead of staying at
// "Asking AI...", in each kind of panel, with another configuration to choose or none at all;
// Retry runs with the one chosen.
TEST_F(AIAssistantQueryPopover, ARunWithoutItsConfigurationAsksForOneAndRunsWithTheOneChosen)
{
  const TDeverirHandle saved = SaveAction(u"Explain"_s);
  Relist();
  auto* query = dynamic_cast<TCMAIAssistantQuery*>(ObtainCMBase(saved, false));
  ASSERT_NE(query, nullptr);
  FProvider.SetAnswer({u"```sql\nSELECT 1\n```\n"_s});
  // The table below stores pointers to these three objects, so they are declared outside the loops
  // and live longer than every panel that uses them.
  TAIAssistantQueryUserInfo_SQLEditor editorInfo = EditorInfo();
  TAIAssistantQueryUserInfo_TableView fillInfo;
  TAIAssistantQueryUserInfo_GeneralDesign designInfo;
  for (TAIAssistantQueryUserInfo* info : std::initializer_list<TAIAssistantQueryUserInfo*>{&editorInfo, &fillInfo, &designInfo})
    info->ConfigUUID = u"{config-gone}"_s;
  const struct {
    const char* Kind;
    std::function<std::unique_ptr<TAIAssistantQueryPanel>()> Make;
    const TAIAssistantQueryUserInfo* Info;
  } kinds[] = {
    {"script editor", [] { return std::make_unique<TAIAssistantQueryPanel_SQLEditor>(); }, &editorInfo},
    {"object designer", [] { return std::make_unique<TAIAssistantQueryPanel_GeneralDesign>(); }, &designInfo},
    {"table fill", [] { return std::make_unique<TAIAssistantQueryPanel_TableView>(); }, &fillInfo},
  };
  // The list of visible configurations is global, so it is copied here, replaced for each round
  // and put back at the end; otherwise tests that run later would find it empty.
  const std::vector<TCMAIAssistantConfig*> listed = VisibleAIAssistantConfigs;
  // Counts the requests expected over all six panels. It is 0 at the first check, becomes 1
  // through the Retry of the script editor's panel, and stays 1 for the other five.
  qsizetype asked = 0;
  for (const bool none : {false, true}) {
    VisibleAIAssistantConfigs = none ? std::vector<TCMAIAssistantConfig*>{} : listed;
    for (const auto& kind : kinds) {
      const std::string where = std::string(kind.Kind) + (none ? ", no configuration at all" : ", another one listed");
      const std::unique_ptr<TAIAssistantQueryPanel> run = kind.Make();
      run->SetQuery(query);
      run->SetUserInfo(kind.Info);
      run->show();
      // The loading page is put up first, so the checks below show that PrepareShow really leaves
      // it for the error page when the configuration is not found.
      run->ShowLoading();
      run->PrepareShow();
      EXPECT_EQ(run->State(), aqsError) << where;
      EXPECT_TRUE(run->plError->isVisible()) << where;
      EXPECT_FALSE(run->plLoading->isVisible()) << where;
      EXPECT_EQ(run->plError->laError->text(),
                none ? u"You will need to enable AI Assistant and create at least one assistant in Options."_s
                     : QString())
        << where;
      TAIAssistantComboBox* configs = run->plError->cbErrorConfig;
      // No configuration is chosen on the user's behalf: the box stands at -1 with a prompt in its
      // place, and Retry stays disabled until a choice is made.
      EXPECT_EQ(configs->currentIndex(), -1) << where;
      EXPECT_EQ(configs->NoItemText(), none ? u"No AI Assistant"_s : u"Choose AI Assistant"_s) << where;
      EXPECT_FALSE(run->plError->btErrorRetry->isEnabled()) << where;
      EXPECT_EQ(FProvider.Requests().size(), asked) << where << ": nothing is asked without a configuration";
      // The Retry is followed through once, in the script editor's panel with a configuration
      // listed. With none listed there is nothing to choose.
      if (none || kind.Info != &editorInfo)
        continue;
      configs->setCurrentIndex(configs->IndexOfConfig(u"{config-local}"_s));
      ASSERT_TRUE(run->plError->btErrorRetry->isEnabled()) << where;
      QTest::mouseClick(run->plError->btErrorRetry, Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(run->State(), aqsResult, 20000);
      // The macro evaluates its arguments once, so raising the counter inside it is sound, and the
      // next panels compare with the raised value.
      EXPECT_EQ(FProvider.Requests().size(), ++asked) << where;
    }
  }
  VisibleAIAssistantConfigs = listed;
}

// A suite for the apply step alone: it needs an editor but neither the popover nor the provider.
class AIQueryApply : public TEditorLibrarySuite {};

TEST_F(AIQueryApply, EachKindPutsTheCodeWhereItSaysAndSelectsIt)
{
  // Append puts a line break in front only if the last line has text: "SELECT 1;" gets one, while
  // "SELECT 1;" followed by a break does not get a second. Replacing the selection looks at its
  // end. Positions 0 to 8 cover "SELECT 1" without the semicolon, so the code's own is dropped,
  // which avoids "SELECT 9;; SELECT 2;". Positions 0 to 9 include the semicolon, so the code keeps
  // its own.
  const struct {
    const char* Name;
    TAIAssistantQueryApplyType Type;
    QString Text;
    int64_t SelStart, SelEnd;
    QString Code;
    QString Expected;
    QString Selected;
  } cases[] = {
    {"unknown changes nothing", aqatUnknown, u"SELECT 1;"_s, 0, 0, u"SELECT 9;"_s, u"SELECT 1;"_s, {}},
    {"append after a line", aqatAppend, u"SELECT 1;"_s, 0, 0, u"SELECT 9;"_s, u"SELECT 1;\r\nSELECT 9;"_s,
     u"SELECT 9;"_s},
    {"append after an empty line", aqatAppend, u"SELECT 1;\r\n"_s, 0, 0, u"SELECT 9;"_s, u"SELECT 1;\r\nSELECT 9;"_s,
     u"SELECT 9;"_s},
    {"insert at the caret", aqatInsert, u"SELECT 1;"_s, 7, 7, u"2 + "_s, u"SELECT 2 + 1;"_s, u"2 + "_s},
    {"replace all", aqatReplaceAll, u"SELECT 1;"_s, 0, 0, u"SELECT 9;"_s, u"SELECT 9;"_s, u"SELECT 9;"_s},
    {"selection without its semicolon", aqatReplaceSelected, u"SELECT 1; SELECT 2;"_s, 0, 8, u"SELECT 9;"_s,
     u"SELECT 9; SELECT 2;"_s, u"SELECT 9"_s},
    {"selection with its semicolon", aqatReplaceSelected, u"SELECT 1; SELECT 2;"_s, 0, 9, u"SELECT 9;"_s,
     u"SELECT 9; SELECT 2;"_s, u"SELECT 9;"_s},
  };
  // Declared before the loop, so the host is still there whenever an editor placed in it is
  // destroyed at the end of a pass.
  QWidget host;
  host.resize(400, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEEMemo editor;
    PrepareEditor(editor, host, c.Text, c.SelStart, c.SelEnd);
    ApplyAIQueryCode(editor, c.Type, c.Code);
    EXPECT_EQ(QString::fromUtf8(editor.GetText()), c.Expected);
    // The unknown kind leaves the editor alone, so it has no inserted code whose selection could
    // be checked.
    if (c.Type != aqatUnknown)
      EXPECT_EQ(QString::fromUtf8(editor.GetSelectedText()), c.Selected);
  }
}

} // namespace

namespace {

// The colour most pixels have of a small square at that place of the widget, in the shot.
QColor ColourAt(const TMendShot& shot, const QWidget* widget, QPoint place, const QWidget* host)
{
  // The place is given in the widget's coordinates, moved to those of the host that was
  // photographed, and then scaled to the pixels of the image, so one call serves both 1x and 2x
  // shots. The 6 by 6 square should lie on bare background, or the text's colour may win.
  return DominantColor(shot.Image, DeviceArea(shot.Image, QRect(widget->mapTo(host, place), QSize(6, 6))));
}

class AIAssistantQueryPopoverShots : public AIAssistantQueryPopover {
protected:
  // Every label and push button of the popover reads on its background in both themes, at 1x
  // and 2x; the picture of the page is kept under test-output/ai.
  // page at place shows the page's own background.
  void Shoot(const QString& name, QWidget* page, QPoint place)
  {
    // The places are handed over as a function, so the positions are measured when it is called
    // and not fixed before the shots begin.
    const std::vector<TMendShot> shots = ExpectContrastInShots(
      FPopover.get(), name,
      [&] {
        QList<TContrastPlace> places =
          LabelPlaces(FPopover.get(), FPopover.get()) + ButtonPlaces(FPopover.get(), FPopover.get());
        // Chips are found by type, including those on hidden pages, so the ones not shown or
        // disabled are left out. Three pixels are cut off on every side, hence the 6 in width and
        // height, to keep the rounded border out of the measured area.
        for (const auto* chip : FPopover->findChildren<TRoundedPanel*>())
          if (chip->isVisibleTo(FPopover.get()) && chip->isEnabled())
            places.append({"chip \"" + chip->Caption().toStdString() + '"',
                           QRect(chip->mapTo(FPopover.get(), QPoint(3, 3)), chip->size() - QSize(6, 6))});
        return places;
      },
      {}, u"ai"_s);
    // The contrast check would pass on a wrong but readable background, so the colour of the page
    // itself is compared as well, with the value of the theme that the shot was taken in.
    for (const TMendShot& shot : shots)
      EXPECT_EQ(ColourAt(shot, page, place, FPopover.get()),
                ThemeQColor(TThemeColor::AIQueryPanel, shot.Dark ? themeDark : themeWindows))
        << name.toStdString() << ", " << ShotName(shot);
  }
};

TEST_F(AIAssistantQueryPopoverShots, TheDesignLoadingErrorAndResultPagesReadInBothThemes)
{
  const TDeverirHandle saved = SaveAction(u"Explain the query"_s, 9, 1u << 1, u"Explain it"_s, 1);
  Relist();
  Open(SQLEditor, EditorInfo());
  FPopover->resize(720, 480);
  WaitDesignPrepared();
  QTest::keyClicks(Design()->meRequest, u"Make it faster"_s);
  // Twelve pixels to the right of the title and two below its top lies bare page background, which
  // Shoot needs for its colour check. The point is in the coordinates of the title's parent.
  const QPoint besideTitle = Design()->laTitle->geometry().topRight() + QPoint(12, 2);
  Shoot(u"popover-design"_s, Design(), besideTitle);
  // The checked chip shows it is attached.
  TAIAssistantQueryAttachButton* chip = Design()->AttachButton(AIAssistantQueryInputTypeAllText);
  ASSERT_TRUE(chip && chip->Checked());
  // Taken of the chip alone. Its most frequent colour is the fill, since the text and the border
  // cover fewer pixels.
  const QImage chipShot = chip->grab().toImage();
  EXPECT_EQ(DominantColor(chipShot, chipShot.rect()), ThemeQColor(TThemeColor::AIQueryChipBackChecked));

  // A stalled request holds the loading bar in place while all the shots are taken. The bar stands
  // over the design page, so the same page and point serve again.
  FProvider.FailNext(TAIProviderFault::Stalled);
  FPopover->btAskAI->click();
  QTRY_VERIFY_WITH_TIMEOUT(FPopover->nbLoading->isVisible(), 20000);
  Shoot(u"popover-loading"_s, Design(), besideTitle);
  FPopover->nbLoading->Buttons().first()->click();
  QTRY_VERIFY_WITH_TIMEOUT(!FPopover->nbLoading->isVisible(), 20000);

  // Runs with the request typed before the stop, which is still on the page.
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  Shoot(u"popover-result"_s, Panel()->laResultTopTitle->parentWidget(),
        Panel()->laResultTopTitle->geometry().topRight() + QPoint(12, 2));
  // The chip naming the attached text was among the places read above.
  EXPECT_EQ(Panel()->AttachmentChips().size(), 1);

  // A saved action run at once shows its failure in the panel, with Retry.
  FProvider.FailNext(TAIProviderFault::ServerError);
  // Panel() reads from FPopover, so from here on it means the panel of the new popover; the design
  // page and the chip fetched above are gone with the old one.
  FPopover = std::make_unique<TAIAssistantQueryManagerForm>(nullptr);
  FPopover->SetUseCase(SQLEditor);
  const TAIAssistantQueryUserInfo_SQLEditor info = EditorInfo();
  FPopover->SetUserInfo(&info);
  FPopover->PrepareShow();
  FPopover->ResetLastResult();
  FPopover->AskAIWithoutDesign(saved);
  EXPECT_EQ(FPopover->Page(), aqmpExecute);
  FPopover->show();
  FPopover->resize(720, 480);
  // A failure in a direct run appears in the panel, as there is no design page to go back to.
  // Retry is enabled at once, because the configuration exists and it was the request that failed.
  QTRY_VERIFY_WITH_TIMEOUT(Panel() && Panel()->State() == aqsError, 20000);
  EXPECT_EQ(FPopover->Page(), aqmpResult);
  EXPECT_FALSE(Panel()->plError->laError->text().isEmpty());
  EXPECT_TRUE(Panel()->plError->btErrorRetry->isEnabled());
  Shoot(u"popover-error"_s, Panel()->plError, Panel()->plError->laErrorConfig->geometry().topRight() + QPoint(12, 2));
}

// The Compare toggle's picture stands out from the button, down and up, in both themes.
TEST_F(AIAssistantQueryPopoverShots, TheComparePictureReadsDownAndUpInBothThemes)
{
  Open(SQLEditor, EditorInfo());
  FPopover->resize(720, 480);
  WaitDesignPrepared();
  QTest::keyClicks(Design()->meRequest, u"Make it faster"_s);
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  QToolButton* compare = Panel()->btResultBottomCompare;
  ASSERT_TRUE(compare->isVisible());
  for (const bool down : {true, false}) {
    // Clicks only when the state differs from the one wanted, so the loop does not depend on how
    // the toggle starts out.
    if (compare->isChecked() != down)
      compare->click();
    // A 16 by 16 square around the button's middle, where the picture is drawn. For a button of 24
    // by 24 the centre is at 11, so the square runs from 3 to 18.
    const QRect icon(compare->mapTo(FPopover.get(), compare->rect().center() - QPoint(8, 8)), QSize(16, 16));
    for (const TMendShot& shot : ShootMend(FPopover.get(), down ? u"popover-compare-down"_s : u"popover-compare-up"_s,
                                           {}, true, {}, u"ai"_s))
      EXPECT_GE(AreaContrast(shot.Image, icon), MarkContrastMinimum) << (down ? "down, " : "up, ") << ShotName(shot);
  }
}

// The width is compared before and after the warning, and SetupControls is called again in between
// because it is what measures the chip anew.
TEST(AIQueryWidgets, AChipTogglesOnAReleaseInsideItAndMakesRoomForItsWarning)
{
  TAIAssistantQueryAttachButton chip;
  chip.SetCaption(u"All Text"_s);
  chip.SetDescription(u"All text in query editor will be sent to AI"_s);
  chip.SetupControls();
  const int plain = chip.width();
  chip.SetWarning(u"No text selected"_s);
  chip.SetupControls();
  EXPECT_EQ(chip.width() - plain, ScaleValue(&chip, 20));
  EXPECT_EQ(chip.DescriptionText(), u"All text in query editor will be sent to AI\r\n* No text selected"_s);
  chip.show();
  QList<bool> changes;
  // Each change notes whether the user made it. The click gives true and SetChecked gives false.
  // The press that is released ten pixels outside the chip must add nothing, so two entries are
  // expected and not three.
  QObject::connect(&chip, &TAIAssistantQueryAttachButton::CheckedChanged, [&](bool byUser) { changes.append(byUser); });
  QTest::mouseClick(&chip, Qt::LeftButton);
  EXPECT_TRUE(chip.Checked());
  QTest::mousePress(&chip, Qt::LeftButton);
  QTest::mouseRelease(&chip, Qt::LeftButton, {}, QPoint(chip.width() + 10, chip.height() / 2));
  EXPECT_TRUE(chip.Checked());
  chip.SetChecked(false);
  EXPECT_EQ(changes, (QList<bool>{true, false}));
}

TEST(AIQueryWidgets, ExpandGrowsThePopoverInsideTheWorkAreaAndCollapseGivesItsSizeBack)
{
  // The remembered sizes are shared by all such buttons, so they are cleared first to keep an
  // earlier test from deciding the result of this one.
  TAIAssistantQueryExpandCollapseButton::ResetRememberedSizes();
  TAIAssistantQueryExpandCollapseButton lone;
  EXPECT_TRUE(lone.IsCollapsed());
  EXPECT_EQ(lone.toolTip(), u"Expand"_s);
  QWidget target;
  const QRect area = target.screen()->availableGeometry();
  target.setGeometry(area.center().x() - 300, area.center().y() - 200, 600, 400);
  TAIAssistantQueryExpandCollapseButton button;
  // The function gives the size to collapse to when none is remembered; here it equals the
  // target's present size.
  button.SetTarget(&target, [] { return QSize(600, 400); });
  const QPoint centre = target.geometry().center();
  // Narrower than the threshold counts as collapsed: a click expands.
  EXPECT_TRUE(button.IsCollapsed());
  button.click();
  const int margin = ScaleValue(&button, 8);
  const QRect inner = area.adjusted(margin, margin, -margin, -margin);
  // Expand aims at 80 percent of the work area, but at no more than the area less a margin on each
  // side. On a screen area of 1920 by 1040 that is 1536 by 832. The tolerance of 2 allows for
  // rounding.
  EXPECT_NEAR(target.width(), std::min<int>(std::lround(0.8 * area.width()), inner.width()), 2);
  EXPECT_NEAR(target.height(), std::min<int>(std::lround(0.8 * area.height()), inner.height()), 2);
  EXPECT_TRUE(inner.contains(target.geometry()));
  // The window grows around its own centre; a few pixels are allowed because halving odd sizes
  // rounds.
  EXPECT_LE((target.geometry().center() - centre).manhattanLength(), 4);
  button.Collapse();
  EXPECT_EQ(target.size(), QSize(600, 400));
  // A size the user has set by hand is remembered by Expand, so Collapse returns to 700 by 450 and
  // not to the 600 by 400 of the function.
  target.resize(700, 450);
  button.Expand();
  button.Collapse();
  EXPECT_EQ(target.size(), QSize(700, 450));
}

} // namespace

namespace {

// Describes an existing object: it is not a new form and has a definition, which the result page
// can show as the original.
TAIAssistantQueryUserInfo_GeneralDesign DesignerInfo()
{
  TAIAssistantQueryUserInfo_GeneralDesign info;
  info.ConfigUUID = u"{config-local}"_s;
  info.OriginalDDL = u"CREATE TABLE orders (id int)"_s;
  info.IsNewForm = false;
  info.ServerConnType = ccPGSQL;
  info.ServerVersionStr = u"16.2"_s;
  return info;
}

// The helpers for the script editor's page, Design() and WaitDesignPrepared(), look for that kind
// of form, so the tests below wait on DesignerForm() instead.
class AIAssistantQueryDesignerPopover : public AIAssistantQueryPopover {
protected:
  TAIAssistantQueryDesignForm_GeneralDesign* DesignerForm() const
  {
    return dynamic_cast<TAIAssistantQueryDesignForm_GeneralDesign*>(FPopover->QueryDesign());
  }
};

TEST_F(AIAssistantQueryDesignerPopover, SuggestionsFillTheRequestAndTheSuggestedDefinitionStandsBesideTheOriginal)
{
  Open(TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseGeneralDesign, DesignerInfo());
  QTRY_VERIFY_WITH_TIMEOUT(DesignerForm() && DesignerForm()->PrepareShowDone(), 20000);
  TAIAssistantQueryDesignForm_GeneralDesign* design = DesignerForm();
  // The schema is the user's choice; the server and the definition always go with the request.
  ASSERT_NE(design->AttachButton(AIAssistantQueryInputTypeAttachSchemas), nullptr);
  EXPECT_TRUE(design->AttachButton(AIAssistantQueryInputTypeAttachSchemas)->isVisibleTo(design));
  for (const auto hidden : {AIAssistantQueryInputTypeServerVersion, AIAssistantQueryInputTypeOriginalDDL}) {
    ASSERT_NE(design->AttachButton(hidden), nullptr);
    // isVisibleTo asks whether the chip would show if the form did, so the answer is about the
    // chip itself. Hidden and checked together mean that the input is sent without being offered
    // as a choice.
    EXPECT_FALSE(design->AttachButton(hidden)->isVisibleTo(design));
    EXPECT_TRUE(design->AttachButton(hidden)->Checked());
  }
  EXPECT_FALSE(design->cbAIResponse->isVisibleTo(design));

  // Two suggestions stand over the empty request; a click makes one the request and hides them.
  QTRY_VERIFY(design->SuggestionPanel() && design->SuggestionPanel()->isVisible());
  ASSERT_EQ(design->SuggestionBubbles().size(), 2);
  // The caption is copied before the click, because the click hides the suggestions and the text
  // has to be compared afterwards.
  const QString picked = design->SuggestionBubbles().first()->Caption();
  EXPECT_NE(picked, design->SuggestionBubbles().last()->Caption());
  QTest::mouseClick(design->SuggestionBubbles().first(), Qt::LeftButton);
  EXPECT_EQ(design->meRequest->toPlainText(), picked);
  EXPECT_FALSE(design->SuggestionPanel()->isVisible());
  // Emptying the request brings the suggestions back, so they depend on the field being empty and
  // not on whether one was used before.
  design->meRequest->clear();
  EXPECT_TRUE(design->SuggestionPanel()->isVisible());
  QTest::keyClicks(design->meRequest, u"Add a comment to every column"_s);

  bool applied = false;
  FPopover->OnApply = [&] { applied = true; };
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  // The definition and the version number come from the user info. Neither was typed or chosen on
  // the page, so finding them shows that the two hidden chips took effect.
  const QString turn = LastUserTurn();
  EXPECT_TRUE(turn.contains(u"CREATE TABLE orders (id int)"_s));
  EXPECT_TRUE(turn.contains(u"16.2"_s));
  auto* panel = dynamic_cast<TAIAssistantQueryPanel_GeneralDesign*>(FPopover->QueryPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->laResultCompareLeft->text(), u"Original DDL"_s);
  EXPECT_EQ(panel->laResultCompareRight->text(), u"AI Suggested DDL"_s);
  EXPECT_EQ(EditorText(panel->CompareLeft()), u"CREATE TABLE orders (id int)"_s);
  EXPECT_EQ(EditorText(panel->CompareRight()), panel->ResultCodeBlock());
  // A definition can be taken over in one way, so Apply is a plain button here, without the menu
  // of kinds that the script editor has.
  EXPECT_EQ(panel->btResultBottomApply->menu(), nullptr);
  EXPECT_FALSE(panel->btResultBottomContinue->isVisible());
  // Nothing reaches the designer until Apply is pressed.
  EXPECT_FALSE(applied);
  panel->btResultBottomApply->click();
  EXPECT_TRUE(applied);
}

// A designer's answer without a definition shows only the header and the bar: nothing to compare
// or apply, and Cancel closes it, the designer untouched.
TEST_F(AIAssistantQueryDesignerPopover, AnAnswerWithoutADefinitionOffersOnlyCancel)
{
  Open(TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseGeneralDesign, DesignerInfo());
  QTRY_VERIFY_WITH_TIMEOUT(DesignerForm() && DesignerForm()->PrepareShowDone(), 20000);
  QTest::keyClicks(DesignerForm()->meRequest, u"Add a comment to every column"_s);
  // The answer has no fenced block, so no definition can be found in it. In the script editor such
  // an answer would show as text; here that panel must stay hidden too.
  FProvider.SetAnswer({u"The table has no columns to comment on."_s});
  bool applied = false;
  FPopover->OnApply = [&] { applied = true; };
  AskAndWait();
  ASSERT_EQ(FPopover->Page(), aqmpResult);
  auto* panel = dynamic_cast<TAIAssistantQueryPanel_GeneralDesign*>(FPopover->QueryPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->ResultCodeBlock().isEmpty());
  // The two views, the text panel and their buttons are checked in one go; the object name in the
  // message tells which of them was showing.
  for (const QWidget* hidden : std::initializer_list<const QWidget*>{
         panel->plResultCompare, panel->plResultPreview, panel->plResultText, panel->btResultBottomCompare,
         panel->btResultBottomApply, panel->btResultBottomContinue})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  EXPECT_TRUE(panel->laResultTopTitle->isVisible());
  ASSERT_TRUE(panel->btResultBottomClose->isVisible());
  EXPECT_EQ(panel->btResultBottomClose->text(), u"Cancel"_s);
  // With nothing to apply, Cancel is the default button, the one that Enter presses in a dialog.
  EXPECT_TRUE(panel->btResultBottomClose->isDefault());
  QTest::mouseClick(panel->btResultBottomClose, Qt::LeftButton);
  EXPECT_FALSE(FPopover->isVisible());
  EXPECT_FALSE(applied);
}

} // namespace
