// One value of a chat message on screen: code blocks in read-only script editors with their
// buttons while the mouse is over them, error values with their retry button, texts measured to
// their content, controls borrowed from the pool only while shown, and the find marks.
#include "ai/AIChatMessageValuePanel.h"
#include "ai/AIChatRoutines.h"
#include "editor/EEMemo.h"

#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/GtestWaits.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the value panel from outside, through its public accessors, the geometry it reports, the
// signals it emits and the shared control pool. Tests build panels with one fixture helper as
// children of a single host window, then drive them with real cursor moves, synthetic enter and
// leave events, clicks and focus changes. Since buttons may appear some time after the mouse
// enters, those checks poll, while checks on removal and layout read the state at once. The
// workspace test also needs an open facade context for as long as its panels live.
class AIChatMessageValuePanelTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    // The host is 40 pixels wider than the 480-pixel panels, which leaves a strip on the right
    // where the cursor can rest without being over one.
    FHost.resize(520, 400);
    FHost.show();
    // Cursor positions and keyboard focus mean something only on an exposed window, so a host that
    // never appears ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
  }

  // Builds a shown panel in a fixed order: type and value first, then the width, then the need to
  // show, and only then SetupControls, which lays out from all of these. The height of 10 is a
  // mere starting value. The host is the parent, so a panel the test doesn't delete dies with
  // FHost.
  TAIAssistantChatMessageValuePanel* Panel(TCMAIAssistantChatMessageType type, const TAIChatValue& value,
                                           bool fit = false)
  {
    auto* panel = new TAIAssistantChatMessageValuePanel(&FHost);
    panel->SetMessageType(type);
    panel->SetMessageValue(value);
    panel->resize(480, 10);
    panel->SetNeedShow(true);
    panel->SetupControls(fit, true);
    panel->show();
    return panel;
  }

  // Tooltips identify the buttons, so comparing this list checks both which buttons exist and
  // their order.
  static QStringList Hints(const QList<QToolButton*>& buttons)
  {
    QStringList hints;
    for (QToolButton* button : buttons)
      hints.append(button->toolTip());
    return hints;
  }

  // Moves the real cursor and also sends the enter event directly, so that the event and the
  // cursor position agree and the test need not wait for the platform to report the move.
  void Hover(QWidget* widget)
  {
    QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
    QEnterEvent enter(widget->rect().center(), widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &enter);
  }

  QWidget FHost;
};

TEST_F(AIChatMessageValuePanelTest, ACodeBlockShowsItsCodeInAReadOnlyEditorOfItsLanguage)
{
  struct Case {
    const char* Tag;
    TEECodeLanguage Language;
  };
  // Tags match without regard to letter case, and GARNET maps to the Redis language. An unknown
  // tag and an empty one both fall back to CodeNone yet still get an editor.
  const Case cases[] = {{"PostgreSQL", CodePGSQL}, {"GARNET", CodeREDIS}, {"cpp", CodeNone}, {"", CodeNone}};
  for (const Case& c : cases) {
    auto* panel = Panel(AIAssistantChatMessageTypeResponse,
                        {AIAssistantChatMessageValueTypeCodeBlock, u"SELECT 1;\nSELECT 2;"_s, QString::fromUtf8(c.Tag)});
    auto* editor = qobject_cast<TEEMemo*>(panel->ValueControl());
    ASSERT_NE(editor, nullptr) << c.Tag;
    EXPECT_EQ(editor->GetLanguage(), c.Language) << c.Tag;
    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_EQ(QString::fromUtf8(editor->GetText()), u"SELECT 1;\nSELECT 2;"_s);
    EXPECT_GT(panel->MetaRect().height(), 0) << "the bar above the code";
    EXPECT_GE(panel->MemoRect().top(), panel->MetaRect().bottom());
    EXPECT_LE(panel->MemoRect().height(), 480);
    // Every panel sits at the host's origin, so the old one goes before the next case puts its own
    // there.
    delete panel;
  }
}

TEST_F(AIChatMessageValuePanelTest, CodeBlockButtonsShowWhileTheMouseIsOverTheBlock)
{
  // Parks the cursor at (518, 398) before the panel exists. The panel ends at x = 480, so it
  // starts out without the mouse over it.
  QCursor::setPos(FHost.mapToGlobal(QPoint(FHost.width() - 2, FHost.height() - 2)));
  auto* panel = Panel(AIAssistantChatMessageTypeResponse,
                      {AIAssistantChatMessageValueTypeCodeBlock, u"{\"a\": 1}"_s, u"json"_s});
  EXPECT_TRUE(panel->CodeBlockButtons().isEmpty()) << "no buttons while the mouse is elsewhere";
  Hover(panel);
  // The parentheses around the list keep the macro from splitting it at its comma, since braces
  // don't group macro arguments.
  QTRY_COMPARE(Hints(panel->CodeBlockButtons()), (QStringList{u"Copy to Clipboard"_s, u"Copy to New Query"_s}));
  for (QToolButton* button : panel->CodeBlockButtons())
    EXPECT_TRUE(panel->MetaRect().contains(button->mapTo(panel, button->rect().center())))
      << "the buttons sit on the bar";

  QSignalSpy copied(panel, &TAIAssistantChatMessageValuePanel::CopyToNewQueryClicked);
  panel->CodeBlockButtons().at(0)->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"{\"a\": 1}"_s);
  panel->CodeBlockButtons().at(1)->click();
  // One signal after two clicks shows that the clipboard button doesn't emit it.
  ASSERT_EQ(copied.count(), 1);
  EXPECT_EQ(copied.at(0).at(0).toString(), u"{\"a\": 1}"_s);

  QString ran;
  panel->SetCodeBlockActions([&] { return QList<STAICodeBlockAction>{{u"Run"_s, [&](const QString& t) { ran = t; }}}; });
  Hover(panel);
  // value(2) yields an empty string while the list is still shorter, so the polling can go on
  // instead of failing on an index out of range.
  QTRY_COMPARE(Hints(panel->CodeBlockButtons()).value(2), u"More"_s);

  QEvent leave(QEvent::Leave);
  // The cursor leaves before the event is sent, so both tell the same story. The check that
  // follows doesn't poll: the buttons must be gone once the leave event has been handled.
  QCursor::setPos(FHost.mapToGlobal(QPoint(FHost.width() - 2, FHost.height() - 2)));
  QApplication::sendEvent(panel, &leave);
  EXPECT_TRUE(panel->CodeBlockButtons().isEmpty()) << "leaving the block takes its buttons away";
}

// The core library tells which blocks create objects in the dialect their tag names; an
// untagged or non-SQL block never offers a model workspace.
TEST_F(AIChatMessageValuePanelTest, ABlockThatCreatesObjectsAlsoOffersANewModelWorkspace)
{
  const TFacadeContext facade;
  ASSERT_TRUE(facade.IsOpen());
  struct Case {
    const char* Tag;
    const char* Code;
    bool Offered;
  };
  // The second case finds a lowercase CREATE after a SELECT, so neither letter case nor being the
  // first statement matters. The last two reuse the code of the first, which leaves the tag as the
  // only reason for refusal.
  const Case cases[] = {
    {"mysql", "CREATE TABLE orders (id INT);", true},
    {"pgsql", "SELECT 1;\ncreate view v AS SELECT 2;", true},
    {"mysql", "SELECT * FROM orders;", false},
    {"json", "CREATE TABLE orders (id INT);", false},
    {"", "CREATE TABLE orders (id INT);", false},
  };
  const QStringList plain{u"Copy to Clipboard"_s, u"Copy to New Query"_s};
  for (const Case& c : cases) {
    auto* panel = Panel(AIAssistantChatMessageTypeResponse, {AIAssistantChatMessageValueTypeCodeBlock,
                                                             QString::fromUtf8(c.Code), QString::fromUtf8(c.Tag)});
    Hover(panel);
    // Waits only for the first button to appear, then compares the full list, so all the buttons
    // must arrive together.
    QTRY_VERIFY(!panel->CodeBlockButtons().isEmpty());
    EXPECT_EQ(Hints(panel->CodeBlockButtons()), c.Offered ? plain + QStringList{u"New Model Workspace"_s} : plain)
      << c.Tag << ": " << c.Code;
    if (c.Offered) {
      QToolButton* workspace = panel->CodeBlockButtons().last();
      // Compares positions as well, because the order in the list alone doesn't prove the order on
      // screen.
      EXPECT_GT(workspace->x(), panel->CodeBlockButtons().at(1)->x()) << "it follows Copy to New Query";
      QSignalSpy copied(panel, &TAIAssistantChatMessageValuePanel::CopyToNewQueryClicked);
      workspace->click();
      EXPECT_EQ(copied.count(), 0) << "a click starts nothing else";
    }
    delete panel;
  }
}

TEST_F(AIChatMessageValuePanelTest, AnErrorHasARetryButtonAtTheRightOfItsTextEnabledWhileItsConfigurationExists)
{
  auto* panel = Panel(AIAssistantChatMessageTypeError,
                      {AIAssistantChatMessageValueTypePlainText, u"The provider refused the key (401)."_s, {}});
  QToolButton* retry = panel->RetryButton();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->toolTip(), u"Retry"_s);
  EXPECT_FALSE(retry->isEnabled()) << "no configuration of the message exists";
  EXPECT_GE(retry->x(), panel->MemoRect().right());
  // One pixel of tolerance absorbs the rounding of integer rectangle centres.
  EXPECT_NEAR(retry->geometry().center().y(), panel->MemoRect().center().y(), 1);
  panel->SetRetryEnabled(true);
  QSignalSpy retried(panel, &TAIAssistantChatMessageValuePanel::RetryClicked);
  QTest::mouseClick(retry, Qt::LeftButton);
  EXPECT_EQ(retried.count(), 1);

  auto* answer = Panel(AIAssistantChatMessageTypeResponse, {AIAssistantChatMessageValueTypePlainText, u"Fine."_s, {}});
  EXPECT_EQ(answer->RetryButton(), nullptr);
}

TEST_F(AIChatMessageValuePanelTest, ATextTakesTheSizeItsContentNeeds)
{
  // The true passed as fit lets the panel shrink below the 480 pixels the helper gave it.
  auto* shortRequest =
    Panel(AIAssistantChatMessageTypeRequest, {AIAssistantChatMessageValueTypePlainText, u"Hi"_s, {}}, true);
  EXPECT_LT(shortRequest->width(), 120) << "a one-line request is as narrow as its text";
  // 200 repeats of six characters make 1200, far too many for one line of 480 pixels, so the
  // height must grow.
  auto* longRequest = Panel(AIAssistantChatMessageTypeRequest,
                            {AIAssistantChatMessageValueTypePlainText, QString(u"words "_s).repeated(200), {}}, true);
  EXPECT_LE(longRequest->width(), 480) << "a long text wraps at the panel's width";
  EXPECT_GT(longRequest->height(), 4 * shortRequest->height());
  auto* rich = qobject_cast<QTextBrowser*>(longRequest->ValueControl());
  ASSERT_NE(rich, nullptr);
  EXPECT_TRUE(rich->isReadOnly());
  EXPECT_EQ(rich->geometry(), longRequest->MemoRect());
}

TEST_F(AIChatMessageValuePanelTest, AValueOffScreenGivesItsControlBackUnlessItHoldsTheFocus)
{
  auto* panel = Panel(AIAssistantChatMessageTypeResponse, {AIAssistantChatMessageValueTypePlainText, u"Some answer."_s, {}});
  QWidget* control = panel->ValueControl();
  ASSERT_NE(control, nullptr);
  // The pool is shared and may already hold idle controls, so the test counts from this baseline
  // rather than from zero.
  const int idle = AIAssistantChatControlPool().IdleCount();
  panel->SetNeedShow(false);
  EXPECT_EQ(panel->ValueControl(), nullptr);
  EXPECT_EQ(AIAssistantChatControlPool().IdleCount(), idle + 1);
  panel->SetNeedShow(true);
  EXPECT_EQ(panel->ValueControl(), control) << "the pool hands the same control back";
  EXPECT_EQ(AIAssistantChatControlPool().IdleCount(), idle);

  // A widget gets keyboard focus only in an active window, and activation can take a while, hence
  // the polling below.
  FHost.activateWindow();
  control->setFocus();
  QTRY_VERIFY(control->hasFocus());
  // The same call that released the control above is refused now, so callers can't assume that
  // SetNeedShow(false) takes effect. Taking the control away would drop the user's focus.
  panel->SetNeedShow(false);
  EXPECT_TRUE(panel->NeedShow()) << "a focused value stays shown";
  EXPECT_EQ(panel->ValueControl(), control);
}

TEST_F(AIChatMessageValuePanelTest, FindMarksEveryMatchAndStepsThroughThem)
{
  // The three matches begin at 0, 12 and 24, since "select one, " and "Select two, " are 12
  // characters each. The positions expected below rest on this text.
  auto* panel = Panel(AIAssistantChatMessageTypeResponse,
                      {AIAssistantChatMessageValueTypePlainText, u"select one, Select two, SELECT three"_s, {}});
  auto* rich = qobject_cast<QTextBrowser*>(panel->ValueControl());
  ASSERT_NE(rich, nullptr);
  // With the second argument false the call only has to mark the matches. The later calls pass
  // true to select one, with the third argument giving the direction and the fourth starting over
  // from that direction's end.
  EXPECT_TRUE(panel->FindText(u"sel"_s, false, true, false));
  EXPECT_EQ(rich->extraSelections().size(), 3) << "every match is marked, letter case ignored";

  // textCursor() returns a copy, so the cursor is fetched anew at each check.
  const auto selectedAt = [&] { return rich->textCursor().selectionStart(); };
  ASSERT_TRUE(panel->FindText(u"sel"_s, true, true, true));
  EXPECT_EQ(selectedAt(), 0) << "from the start";
  // Extending "sel" to "sele" searches from the start of the current selection, so typing more
  // letters doesn't skip the match at 0.
  ASSERT_TRUE(panel->FindText(u"sele"_s, true, true, false));
  EXPECT_EQ(selectedAt(), 0) << "a longer text keeps the match in place";
  ASSERT_TRUE(panel->FindText(u"sele"_s, true, true, false));
  EXPECT_EQ(selectedAt(), 12) << "the same text again goes to the next match";
  ASSERT_TRUE(panel->FindText(u"sele"_s, true, false, true));
  EXPECT_EQ(selectedAt(), 24) << "backwards from the end";
  // A failed search also clears the marks left by the previous one.
  EXPECT_FALSE(panel->FindText(u"none"_s, true, true, false));
  EXPECT_TRUE(rich->extraSelections().isEmpty());
  EXPECT_FALSE(panel->FindText({}, false, false, false));
  EXPECT_TRUE(rich->extraSelections().isEmpty());
}

} // namespace
