// The AI assistant's chat frame in a test window over the program's chat service on the core
// library's facade, against the tests' provider on loopback through the program's real provider
// clients and the engine's session store: answers streamed in each
// wire format, Stop, failures and Retry, the input box's keys, the sessions and their picker, the
// last session across a restart, the deleted configuration's bar, zoom, and pictures of a chat
// with a streamed code block in both themes.
#include "ai/AIAssistantFrame.h"
#include "ai/AIAssistantComboBox.h"
#include "ai/AIAttachFormsDialog.h"
#include "ai/AIAttachSchemaDialog.h"
#include "ai/AIChatAttachmentPanel.h"
#include "ai/AIChatListDelegate.h"
#include "ai/AIChatOptionPanel.h"
#include "ai/AIChatMessagePanel.h"
#include "ai/AIInstructionsDialog.h"
#include "ai/MarkdownText.h"
#include "ai/AIChatRoutines.h"
#include "ai/AIChatSessionPanel.h"
#include "core/DeverirOptions.h"
#include "editor/EEMemo.h"
#include "forms/VTFilterFrame.h"
#include "forms/WDialogForm.h"
#include "icons/ImageCollections.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"
#include "model/AIAssistantProviders.h"
#include "model/CMCatalogSchema.h"
#include "model/CMCloud.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMContext.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/GroupObjectLists.h"
#include "model/OptionsPush.h"
#include "platform/DeverirRegistry.h"
#include "startup/EngineCallbacks.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "widgets/HintPopover.h"

#include "ai/EngineAIChats.h"
#include "ai/EngineAIClient.h"
#include "ai/EngineAIQueries.h"
#include "ai/EngineAISessionStore.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"

#include "support/AIChatEngineService.h"
#include "support/AIProviderTestService.h"
#include "support/ContrastShots.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/LocalSqliteConnection.h"
#include "support/GtestWaits.h"
#include "support/ModalDialogs.h"
#include "support/ProgramCenters.h"
#include "support/ScopedEntry.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr char TestKey[] = "sk-test-0123456789abcdef";

class AIAssistantFrameTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    Engine::SetAIChatFile(FFolder.filePath(u"chats.sqlite"_s));
    OpenEngine();
    FSavedOptions = AIAssistantOptions;
    FSavedProgramOptions = DeverirOptions;
    // The editor's colours and fonts as the program starts with them.
    ReadStoredOptions();
    AIAssistantOptions.AIAssistantEnable = true;
    AIAssistantOptions.AIAssistantChatZoom = 100;
    AIAssistantOptions.AIAssistantEnterKeyAction = 0;
    AddConfig(AIAssistantProviderOpenAI_Compatible, u"Local"_s);
    ForgetLastSession();
  }
  void TearDown() override
  {
    CloseFrame();
    CloseEngine();
    Engine::SetAIChatFile({});
    AIAssistantOptions = FSavedOptions;
    DeverirOptions = FSavedProgramOptions;
    VisibleAIAssistantConfigs.clear();
    AIAssistantConfigs.clear();
    ForgetLastSession();
    Engine::SetAIStallSeconds(60);
  }

  void OpenEngine()
  {
    FFacade = std::make_unique<TFacadeContext>();
    ASSERT_TRUE(FFacade->IsOpen());
    RegisterEngineCallbacks();
    FCenters.Start(FFacade->Handle());
    PushOptionsToLibcc();
  }
  void CloseEngine()
  {
    FService.reset();
    FCenters.Stop();
    TCCDeverir::registerCloudHttpTransport(nullptr);
    FFacade.reset();
  }
  // The program ends and starts again on the same chat file.
  void Restart()
  {
    CloseFrame();
    CloseEngine();
    OpenEngine();
  }

  // Stores a new chat of count messages, requests and answers in turn, created a second apart
  // and answered by the first configuration, the text of each from text(i); its UUID, empty when
  // the store refused it.
  QString StoreChat(int count, const std::function<QString(int)>& text, const QString& name = {})
  {
    Engine::TAISessionStore store(FFolder.filePath(u"chats.sqlite"_s));
    EXPECT_TRUE(store.Open());
    const QString config = AIAssistantConfigs.front()->FUUID_Cache;
    const std::optional<Engine::TAIStoredSession> session = store.AddSession(name, config);
    EXPECT_TRUE(session);
    if (!session)
      return {};
    for (int i = 0; i < count; ++i) {
      Engine::TAIStoredMessage message;
      message.Kind = i % 2 ? Engine::TAIMessageKind::Response : Engine::TAIMessageKind::Request;
      message.Text = text(i);
      message.ConfigUuid = config;
      message.ConfigName = u"Local"_s;
      message.Created = 1000 + i;
      if (!store.AddMessage(session->Uuid, message)) {
        ADD_FAILURE() << "message " << i << " was not stored";
        return {};
      }
    }
    return session->Uuid;
  }

  TCMAIAssistantConfig* AddConfig(TCMAIAssistantProvider provider, const QString& name)
  {
    auto config = NewAIAssistantConfig(provider, name, {});
    config->FUUID_Cache = u"{config-%1}"_s.arg(AIAssistantConfigs.size() + 1);
    config->FAPIHost_Cache = FProvider.Host();
    config->FAPIKey_Cache = QString::fromLatin1(TestKey);
    config->FModel_Cache = u"test-model"_s;
    AIAssistantConfigs.push_back(std::move(config));
    VisibleAIAssistantConfigs.push_back(AIAssistantConfigs.back().get());
    if (FFacade)
      PushOptionsToLibcc();
    return AIAssistantConfigs.back().get();
  }

  static void ForgetLastSession()
  {
    TDeverirRegistry registry;
    if (registry.OpenKey(ObtainAIAssistantRegistryKey(), true)) {
      registry.DeleteValue(u"LastSession"_s);
      registry.DeleteValue(u"AlreadyShowForkHint"_s);
    }
  }

  void OpenFrame()
  {
    if (!FService)
      FService = std::make_unique<TAIChatEngineService>();
    FWindow = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(FWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    FFrame = new TAIAssistantFrame(*FService, FWindow.get());
    layout->addWidget(FFrame);
    FFrame->ApplyTheme();
    FFrame->PrepareShow();
    FWindow->resize(420, 640);
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  }

  void CloseFrame()
  {
    FFrame = nullptr;
    FWindow.reset();
    if (FService)
      FService->Join();
  }

  TAIAssistantChatSessionPanel* Panel() const { return FFrame->SessionPanel(); }

  // Session operations run on a worker: waits until the frame has the result.
  void WaitForSessionOperations() { QTRY_VERIFY_WITH_TIMEOUT(!FFrame->Preparing(), 10000); }
  void NewChat()
  {
    FFrame->NewChat();
    WaitForSessionOperations();
  }

  // Types the request and sends it with Enter, as the user does.
  void Ask(const QString& text)
  {
    QPlainTextEdit* input = Panel()->InputBox();
    input->setFocus();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
  }

  // Waits until the request of the current chat ended and the transcript shows it.
  void WaitForAnswer()
  {
    QTRY_VERIFY_WITH_TIMEOUT(!Panel()->Waiting() && !FService->IsRequestRunning(Panel()->Session().Uuid), 20000);
  }

  QList<TAIChatMessage> Stored() const { return *FService->Messages(Panel()->Session().Uuid); }

  // The list of chats with its check boxes, as its Manage and Edit buttons open it.
  void ManageChats()
  {
    QTest::mouseClick(FFrame->ManageButton(), Qt::LeftButton);
    QTest::mouseClick(FFrame->ChatListEdit(), Qt::LeftButton);
    ASSERT_EQ(FFrame->Mode(), afmChatListManage);
  }

  // The next message box is answered with OK, or Cancel, as it comes; its text goes to text.
  static void AnswerNextBox(QString& text, bool ok)
  {
    OnModalDialog<TWDialogForm>([&text, ok](TWDialogForm& box) {
      text = box.laMessage->text();
      ok ? box.btOK->click() : box.btCancel->click();
    });
  }

  // A chat of count messages stored and opened at its newest part, the find bar opened with
  // Ctrl+F and the text typed, once the newest match is selected.
  void OpenChatAndFind(int count, const std::function<QString(int)>& text, const QString& find, const QString& newest)
  {
    ASSERT_FALSE(StoreChat(count, text).isEmpty());
    OpenFrame();
    ASSERT_NE(Panel(), nullptr);
    QTRY_COMPARE(Panel()->Messages().size(), 50);
    QTest::keyClick(Panel()->InputBox(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(FFrame->FindBox(), find);
    QTRY_COMPARE(FoundText(), newest);
  }

  // The find box in the colour of a text found nowhere in the chat.
  bool FindBoxSaysNotFound() const
  {
    return FFrame->FindBox()->palette().color(QPalette::Base) ==
           ThemeQColor(TThemeColor::ChatFindNotFound, themeWindows);
  }

  // Shift+F3 in the find box: the previous match.
  void FindPrevious() { QTest::keyClick(FFrame->FindBox(), Qt::Key_F3, Qt::ShiftModifier); }

  // A backward find past the oldest loaded message of a chat of 120 (matches at 5 and 100) whose
  // search loaded the older history into the chat but is held before the window hears of it;
  // meanwhile the chat is cleared, or its history read again as when an answer starts. The find
  // ends with nothing found, and once the search let go no message shows twice.
  void ChangeChatWhileItsFindsOlderHistoryComesIn(bool clear)
  {
    ASSERT_NO_FATAL_FAILURE(OpenChatAndFind(
      120,
      [](int i) {
        return i == 5     ? u"An early walrus."_s
               : i == 100 ? u"A late walrus."_s
                          : u"Message %1 with a few words."_s.arg(i);
      },
      u"walrus"_s, u"A late walrus."_s));
    FService->HoldSearches(true);
    auto release = qScopeGuard([&] { FService->ReleaseSearches(); });
    FindPrevious();
    QTRY_COMPARE(FService->HeldSearches(), 1);
    if (clear) {
      QString asked;
      AnswerNextBox(asked, true);
      FFrame->ClearSession();
      WaitForSessionOperations();
    } else {
      emit FService->MessagesChanged(Panel()->Session().Uuid);
    }
    QTRY_VERIFY(FindBoxSaysNotFound());
    FService->ReleaseSearches();
    QTRY_COMPARE(FService->HeldSearches(), 0);
    FService->Join();
    // The search's answer was queued to the window as the worker ended.
    QCoreApplication::processEvents();
    QSet<QString> texts;
    for (const TAIChatMessage& message : Panel()->Messages())
      texts.insert(message.RawMessage);
    EXPECT_EQ(texts.size(), Panel()->Messages().size()) << "no message twice";
  }

  // The text of the message the last find selected; empty for none.
  QString FoundText() const
  {
    const TAIAssistantChatMessagePanel* found = Panel()->ActiveMessagePanel();
    return found && found->Message() ? found->Message()->RawMessage : QString();
  }

  // The area of the widget where a picture of the test window has it.
  QRect InWindow(const QWidget* widget, const QRect& area) const
  {
    return QRect(widget->mapTo(FWindow.get(), area.topLeft()), area.size());
  }

  // Pictures of the test window in both themes, also at twice the ratio when asked, kept under
  // test-output/ai: each theme is applied to the frame, then relayout runs.
  std::vector<TMendShot> ShootWindow(const QString& name, bool twoRatios, const std::function<void()>& relayout = {})
  {
    return ShootMend(
      FWindow.get(), name,
      [&](bool) {
        FFrame->ApplyTheme();
        if (relayout)
          relayout();
      },
      twoRatios, {}, u"ai"_s);
  }

  TAIProviderTestService FProvider;
  std::unique_ptr<TFacadeContext> FFacade;
  TProgramCenters FCenters;
  QTemporaryDir FFolder;
  TAIAssistantOptions FSavedOptions;
  TDeverirOptions FSavedProgramOptions;
  std::unique_ptr<TAIChatEngineService> FService;
  std::unique_ptr<QWidget> FWindow;
  TAIAssistantFrame* FFrame = nullptr;
};

TEST_F(AIAssistantFrameTest, TheEmptyPanelAsksToEnableTheAssistantThenWelcomesAndNewChatsAreNumbered)
{
  AIAssistantOptions.AIAssistantEnable = false;
  OpenFrame();
  EXPECT_TRUE(FFrame->EmptyPanel()->isVisible());
  EXPECT_TRUE(FFrame->EmptyLabel()->text().contains(u"enable AI Assistant in Options first"_s));
  EXPECT_TRUE(FFrame->EmptyButton()->isVisible());
  EXPECT_FALSE(FFrame->NewButton()->isEnabled());
  QSignalSpy options(FFrame, &TAIAssistantFrame::OptionsRequested);
  FFrame->EmptyButton()->click();
  EXPECT_EQ(options.count(), 1);
  CloseFrame();

  AIAssistantOptions.AIAssistantEnable = true;
  OpenFrame();
  EXPECT_TRUE(FFrame->EmptyLabel()->text().startsWith(u"Welcome to AI Assistant!"_s));
  EXPECT_FALSE(FFrame->EmptyButton()->isVisible());
  ASSERT_TRUE(FFrame->NewButton()->isEnabled());
  for (const QString& name : {u"Chat 1"_s, u"Chat 2"_s, u"Chat 3"_s}) {
    QTest::mouseClick(FFrame->NewButton(), Qt::LeftButton);
    WaitForSessionOperations();
    ASSERT_NE(FFrame->CurrentSession(), nullptr);
    EXPECT_EQ(FFrame->CurrentSession()->Name, name);
    EXPECT_EQ(FFrame->ChatList()->currentText(), name);
  }
  EXPECT_FALSE(FFrame->EmptyPanel()->isVisible());
  EXPECT_TRUE(Panel()->isVisible());
}

TEST_F(AIAssistantFrameTest, EachWireFormatStreamsItsAnswerIntoTheTranscriptInOrderAndEndsIt)
{
  const TCMAIAssistantProvider providers[] = {AIAssistantProviderOpenAI_Compatible, AIAssistantProviderAnthropic,
                                              AIAssistantProviderGoogle, AIAssistantProviderOllama};
  OpenFrame();
  for (TCMAIAssistantProvider provider : providers) {
    TCMAIAssistantConfig* config = provider == AIAssistantProviderOpenAI_Compatible ? AIAssistantConfigs.front().get()
                                                                                    : AddConfig(provider, u"Other"_s);
    NewChat();
    ASSERT_NE(Panel(), nullptr);
    // As the configuration picker under the input box chooses it.
    emit Panel()->ConfigChosen(config->FUUID_Cache);
    WaitForSessionOperations();
    ASSERT_EQ(Panel()->Session().ConfigUuid, config->FUUID_Cache);

    QStringList grown;
    QObject::connect(FService.get(), &TAIChatService::AnswerGrew, FFrame,
            [&](const QString&, const QString& answer) { grown.append(answer); });
    Ask(u"Which customers are there?"_s);
    WaitForAnswer();
    const QString whole = TAIProviderTestService::DefaultAnswer().join(QString());
    ASSERT_FALSE(grown.isEmpty()) << provider;
    for (qsizetype i = 1; i < grown.size(); ++i)
      EXPECT_TRUE(grown[i].startsWith(grown[i - 1])) << provider << ": each piece adds to the end";
    EXPECT_TRUE(whole.startsWith(grown.last())) << provider << ": the whole answer comes with its end";

    const QList<TAIChatMessage> stored = Stored();
    ASSERT_EQ(stored.size(), 2) << provider;
    EXPECT_EQ(stored[0].Type, AIAssistantChatMessageTypeRequest);
    EXPECT_EQ(stored[0].RawMessage, u"Which customers are there?"_s);
    EXPECT_EQ(stored[1].Type, AIAssistantChatMessageTypeResponse);
    EXPECT_EQ(stored[1].RawMessage, whole);
    EXPECT_EQ(stored[1].State, TAIChatAnswerState::Complete);

    ASSERT_EQ(Panel()->MessagePanels().size(), 2);
    const TAIAssistantChatMessagePanel* answer = Panel()->MessagePanels()[1];
    ASSERT_EQ(answer->ValuePanels().size(), 3) << "prose, the code block, prose";
    const TAIAssistantChatMessageValuePanel* code = answer->ValuePanels()[1];
    EXPECT_EQ(code->MessageValue().Type, AIAssistantChatMessageValueTypeCodeBlock);
    EXPECT_EQ(code->MessageValue().Text, u"SELECT name\n  FROM customers;"_s);
    auto* editor = qobject_cast<TEEMemo*>(code->ValueControl());
    ASSERT_NE(editor, nullptr) << "the newest answer is on screen";
    EXPECT_EQ(editor->GetLanguage(), CodeMYSQL);
    EXPECT_TRUE(Panel()->InputBox()->toPlainText().isEmpty()) << "the sent text leaves the box";
    QObject::disconnect(FService.get(), &TAIChatService::AnswerGrew, FFrame, nullptr);
  }
}

TEST_F(AIAssistantFrameTest, StopEndsTheAnswerAtOnceAndKeepsThePartThatArrivedMarked)
{
  OpenFrame();
  NewChat();
  FProvider.FailNext(TAIProviderFault::Stalled);
  Ask(u"Tell me more"_s);
  QTRY_VERIFY_WITH_TIMEOUT(Panel()->StopButton()->isVisible() && Panel()->StopButton()->isEnabled(), 10000);
  QTRY_VERIFY_WITH_TIMEOUT(FProvider.PiecesSent() >= 2, 10000);
  EXPECT_FALSE(Panel()->SendButton()->isVisible()) << "Stop stands in Send's place while the answer arrives";
  QTest::mouseClick(Panel()->StopButton(), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!Panel()->Waiting(), 2000);
  const QList<TAIChatMessage> stored = Stored();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[1].State, TAIChatAnswerState::Stopped);
  EXPECT_FALSE(stored[1].RawMessage.isEmpty()) << "the part that arrived stays";
  ASSERT_EQ(Panel()->MessagePanels().size(), 2);
  EXPECT_TRUE(Panel()->MessagePanels()[1]->StoppedLabel()->isVisible());
  EXPECT_TRUE(Panel()->SendButton()->isVisible());
}

TEST_F(AIAssistantFrameTest, AFailureShowsItsTextAsAnErrorAndRetryAnswersAgain)
{
  struct Case {
    TAIProviderFault Fault;
    const char* Name;
  };
  const Case cases[] = {{TAIProviderFault::Unauthorized, "401"}, {TAIProviderFault::RateLimited, "429"},
                        {TAIProviderFault::ServerError, "500"},  {TAIProviderFault::MalformedPiece, "malformed"},
                        {TAIProviderFault::Dropped, "dropped"},  {TAIProviderFault::Stalled, "stalled"}};
  Engine::SetAIStallSeconds(1);
  OpenFrame();
  for (const Case& c : cases) {
    NewChat();
    FProvider.FailNext(c.Fault);
    Ask(u"Count the orders"_s);
    WaitForAnswer();
    const QList<TAIChatMessage> stored = Stored();
    ASSERT_FALSE(stored.isEmpty()) << c.Name;
    const TAIChatMessage& error = stored.last();
    ASSERT_EQ(error.Type, AIAssistantChatMessageTypeError) << c.Name;
    EXPECT_FALSE(error.RawMessage.trimmed().isEmpty()) << c.Name;
    EXPECT_FALSE(error.RawMessage.contains(QLatin1StringView(TestKey))) << c.Name << ": the key is never shown";

    TAIAssistantChatMessagePanel* shown = Panel()->MessagePanels().last();
    ASSERT_EQ(shown->ValuePanels().size(), 1) << c.Name;
    QToolButton* retry = shown->ValuePanels()[0]->RetryButton();
    ASSERT_NE(retry, nullptr) << c.Name;
    ASSERT_TRUE(retry->isEnabled()) << c.Name;
    QTest::mouseClick(retry, Qt::LeftButton);
    WaitForAnswer();
    const QList<TAIChatMessage> again = Stored();
    ASSERT_EQ(again.size(), 2) << c.Name << ": the failed answer gives way to the new one";
    EXPECT_EQ(again[1].Type, AIAssistantChatMessageTypeResponse) << c.Name;
    EXPECT_EQ(again[1].State, TAIChatAnswerState::Complete) << c.Name;
  }
}

TEST_F(AIAssistantFrameTest, ForkingAnAnswerOpensANewChatWithTheConversationUpToIt)
{
  OpenFrame();
  NewChat();
  const QString original = FFrame->CurrentSession()->Uuid;
  for (const QString& request : {u"first"_s, u"second"_s}) {
    Ask(request);
    WaitForAnswer();
  }
  ASSERT_EQ(Panel()->MessagePanels().size(), 4);
  // The user works in the window: hints show over the active window only.
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  TAIAssistantChatMessagePanel* answer = Panel()->MessagePanels()[1];
  EXPECT_EQ(answer->ForkButton(), nullptr) << "the buttons show only while the mouse is over the answer";
  const int height = answer->height();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), answer->mapToGlobal(QPointF(5, 5)));
  QCursor::setPos(answer->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(answer, &enter);
  QTRY_VERIFY(answer->ForkButton() != nullptr);
  EXPECT_EQ(answer->ForkButton()->toolTip(), u"Fork Conversation"_s);
  // The one-time hint points at the fork button until the user forks.
  ASSERT_NE(FFrame->ForkHint(), nullptr);
  QTRY_VERIFY(FFrame->ForkHint()->isVisible());
  EXPECT_EQ(FFrame->ForkHint()->FeatureLabel()->text(), u"You can now fork the conversation."_s);
  EXPECT_EQ(FFrame->ForkHint()->HintInfo()->Target, answer->ForkButton());
  EXPECT_EQ(answer->height(), height) << "the buttons take no room of the transcript's own";
  QTest::mouseClick(answer->ForkButton(), Qt::LeftButton);
  WaitForSessionOperations();

  ASSERT_NE(FFrame->CurrentSession(), nullptr);
  EXPECT_NE(FFrame->CurrentSession()->Uuid, original);
  QTRY_COMPARE(FFrame->ForkHint(), nullptr);
  EXPECT_TRUE(THintPopover::AlreadyShow(ObtainAIAssistantRegistryKey(), u"AlreadyShowForkHint"_s));
  const QList<TAIChatMessage> forked = Stored();
  ASSERT_EQ(forked.size(), 2) << "the messages up to and including the answer";
  EXPECT_EQ(forked[0].RawMessage, u"first"_s);
  EXPECT_EQ(forked[1].Type, AIAssistantChatMessageTypeResponse);
  EXPECT_EQ(FFrame->SessionList().size(), 2);
  EXPECT_EQ(FFrame->SessionList().first().Uuid, FFrame->CurrentSession()->Uuid) << "the fork is the newest chat";
  const QString fork = FFrame->CurrentSession()->Uuid;

  // The original chat keeps its conversation and ends with a note that leads to the fork, also
  // after a restart.
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted);
    if (restarted) {
      Restart();
      OpenFrame();
      EXPECT_EQ(FFrame->ForkHint(), nullptr) << "the hint is never made again";
    }
    FFrame->SelectSession(original);
    const QList<TAIChatMessage> kept = Stored();
    ASSERT_EQ(kept.size(), 5);
    EXPECT_EQ(kept[3].Type, AIAssistantChatMessageTypeResponse);
    EXPECT_EQ(kept[4].Type, AIAssistantChatMessageTypeSystemMessage);
    EXPECT_EQ(kept[4].RawMessage, u"The conversation continues in \"Chat 2\"."_s);
    EXPECT_EQ(kept[4].DestinationSessionUuid, fork);
    QTRY_COMPARE(Panel()->MessagePanels().size(), 5);
    TAIAssistantChatMessagePanel* note = Panel()->MessagePanels().last();
    ASSERT_FALSE(note->ValuePanels().isEmpty());
    Panel()->Transcript()->ensureWidgetVisible(note);
    QWidget* text = note->ValuePanels().first()->ValueControl();
    ASSERT_NE(text, nullptr);
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(text) ? qobject_cast<QAbstractScrollArea*>(text)->viewport() : text;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->rect().center());
    ASSERT_NE(FFrame->CurrentSession(), nullptr);
    EXPECT_EQ(FFrame->CurrentSession()->Uuid, fork) << "a click on the note shows the fork";
  }
}

TEST_F(AIAssistantFrameTest, TheEnterKeySendsOrBreaksTheLineAsTheOptionSays)
{
  struct Case {
    int32_t Action; // 0 sends on Enter, 1 starts a new line
    Qt::KeyboardModifiers Modifiers;
    bool Sends;
    bool Breaks;
  };
  const Case cases[] = {
    {0, Qt::NoModifier, true, false},      {0, Qt::ShiftModifier, false, true},
    {0, Qt::ControlModifier, false, true}, {0, Qt::AltModifier, false, false},
    {1, Qt::NoModifier, false, true},      {1, Qt::ShiftModifier, false, true},
    {1, Qt::ControlModifier, true, false}, {1, Qt::AltModifier, false, false},
  };
  OpenFrame();
  NewChat();
  for (const Case& c : cases) {
    AIAssistantOptions.AIAssistantEnterKeyAction = c.Action;
    QPlainTextEdit* input = Panel()->InputBox();
    input->clear();
    input->setFocus();
    QTest::keyClicks(input, u"line"_s);
    const qsizetype before = Stored().size();
    QTest::keyClick(input, Qt::Key_Return, c.Modifiers);
    if (c.Sends) {
      QTRY_COMPARE_WITH_TIMEOUT(input->toPlainText(), QString(), 2000);
      WaitForAnswer();
      EXPECT_EQ(Stored().size(), before + 2) << c.Action << " " << int(c.Modifiers);
    } else {
      EXPECT_EQ(input->toPlainText(), c.Breaks ? u"line\n"_s : u"line"_s) << c.Action << " " << int(c.Modifiers);
      EXPECT_EQ(Stored().size(), before);
    }
  }
}

TEST_F(AIAssistantFrameTest, CtrlUpAndDownStepThroughEarlierRequestsAndBringTheTypedTextBack)
{
  OpenFrame();
  NewChat();
  for (const QString& request : {u"first question"_s, u"second question"_s}) {
    Ask(request);
    WaitForAnswer();
  }
  QPlainTextEdit* input = Panel()->InputBox();
  QTest::keyClicks(input, u"half typed"_s);
  const struct {
    int Key;
    QString Shown;
  } steps[] = {{Qt::Key_Up, u"second question"_s},  {Qt::Key_Up, u"first question"_s},
               {Qt::Key_Up, u"first question"_s},   {Qt::Key_Down, u"second question"_s},
               {Qt::Key_Down, u"half typed"_s},     {Qt::Key_Down, u"half typed"_s}};
  for (const auto& step : steps) {
    QTest::keyClick(input, Qt::Key(step.Key), Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), step.Shown);
    EXPECT_EQ(input->textCursor().position(), step.Shown.size()) << "the caret goes to the end";
  }
}

TEST_F(AIAssistantFrameTest, ThePickerShowsFiveSessionsTheCurrentOneAndMore)
{
  OpenFrame();
  for (int i = 0; i < 7; ++i)
    NewChat();
  const QList<TAIChatSession> sessions = FFrame->SessionList();
  ASSERT_EQ(sessions.size(), 7);
  struct Case {
    int Current;
    int Items;
    bool More;
  };
  // The sessions come newest first; the picker lists the first five and the current one.
  for (const Case& c : {Case{6, 7, true}, Case{1, 6, true}}) {
    FFrame->SelectSession(sessions[c.Current].Uuid);
    TAIAssistantComboBox* picker = FFrame->ChatList();
    ASSERT_EQ(picker->count(), c.Items) << c.Current;
    EXPECT_EQ(picker->itemText(picker->count() - 1) == u"More..."_s, c.More);
    EXPECT_EQ(picker->currentText(), sessions[c.Current].Name);
    EXPECT_EQ(picker->CheckedIndex(), picker->currentIndex());
  }
  FFrame->ChatList()->activated(0);
  EXPECT_EQ(FFrame->CurrentSession()->Uuid, FFrame->SessionList().first().Uuid) << "picking a session opens it";
}

TEST_F(AIAssistantFrameTest, TheLastSessionIsCurrentAgainAfterARestart)
{
  OpenFrame();
  NewChat();
  const QString first = FFrame->CurrentSession()->Uuid;
  Ask(u"remember me"_s);
  WaitForAnswer();
  NewChat();
  FFrame->SelectSession(first);
  Restart();
  OpenFrame();
  ASSERT_NE(FFrame->CurrentSession(), nullptr);
  EXPECT_EQ(FFrame->CurrentSession()->Uuid, first);
  ASSERT_EQ(Panel()->MessagePanels().size(), 2) << "the chat is read back from its file";
  EXPECT_EQ(Panel()->MessagePanels()[0]->Message()->RawMessage, u"remember me"_s);

  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ObtainAIAssistantRegistryKey(), true));
  ASSERT_TRUE(registry.WriteString(u"LastSession"_s, u"{gone}"_s));
  CloseFrame();
  OpenFrame();
  ASSERT_NE(FFrame->CurrentSession(), nullptr) << "a last session that is gone makes the first one current";
  EXPECT_EQ(FFrame->CurrentSession()->Uuid, FFrame->SessionList().first().Uuid);
}

TEST_F(AIAssistantFrameTest, AChatWhoseConfigurationWasDeletedSaysSoAndSendsNothing)
{
  OpenFrame();
  NewChat();
  // The options drop the chat's configuration.
  VisibleAIAssistantConfigs.clear();
  AIAssistantConfigs.clear();
  PushOptionsToLibcc();
  Panel()->UpdateControls();
  EXPECT_TRUE(Panel()->DeletedConfigBar()->isVisible());
  EXPECT_EQ(Panel()->DeletedConfigBar()->Message(),
            u"AI Assistant associated with this chat is deleted. Sending message in this chat is disabled."_s);
  QTest::keyClicks(Panel()->InputBox(), u"anyone there?"_s);
  EXPECT_FALSE(Panel()->SendButton()->isEnabled());
  QTest::keyClick(Panel()->InputBox(), Qt::Key_Return);
  EXPECT_TRUE(Stored().isEmpty());
  EXPECT_EQ(Panel()->InputBox()->toPlainText(), u"anyone there?"_s) << "nothing typed is lost";
}

TEST_F(AIAssistantFrameTest, ZoomStepsThroughItsValuesAndEnlargesTheTranscript)
{
  OpenFrame();
  NewChat();
  Ask(u"Zoom me"_s);
  WaitForAnswer();
  struct Case {
    int From;
    bool In;
    int To;
  };
  const Case cases[] = {{100, true, 110}, {110, true, 125}, {125, true, 150}, {150, true, 150}, {115, true, 125},
                        {115, false, 110}, {150, false, 125}, {100, false, 100}, {90, true, 100}};
  for (const Case& c : cases) {
    AIAssistantOptions.AIAssistantChatZoom = c.From;
    c.In ? FFrame->ZoomIn() : FFrame->ZoomOut();
    EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, c.To) << c.From << (c.In ? " in" : " out");
  }
  FFrame->SetChatZoom(100);
  const int normal = Panel()->MessagePanels()[0]->height();
  QTest::keyClick(Panel()->InputBox(), Qt::Key_Equal, Qt::ControlModifier);
  QTest::keyClick(Panel()->InputBox(), Qt::Key_Equal, Qt::ControlModifier);
  QTest::keyClick(Panel()->InputBox(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, 150);
  EXPECT_GT(Panel()->MessagePanels()[0]->height(), normal) << "the request's text grows";
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(ObtainAIAssistantRegistryKey()));
  EXPECT_EQ(registry.ReadDword(u"AIAssistantChatZoom"_s), 150u);
  QTest::keyClick(Panel()->InputBox(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, 125);
  QTest::keyClick(Panel()->InputBox(), Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, 125) << "Ctrl+Shift does not zoom";
}

// A long chat opens with its newest part; scrolling to the top loads the next older part in
// front, the view staying on the messages it showed, until the start is reached.
TEST_F(AIAssistantFrameTest, ALongChatLoadsItsOlderPartsWhenScrolledToTheTop)
{
  ASSERT_FALSE(StoreChat(120, [](int i) { return u"message %1"_s.arg(i); }, u"Long"_s).isEmpty());
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  const auto firstShown = [&] { return Panel()->Messages().first().RawMessage; };
  QTRY_COMPARE(Panel()->Messages().size(), 50);
  EXPECT_EQ(firstShown(), u"message 70"_s) << "the newest part";
  EXPECT_EQ(Panel()->Messages().last().RawMessage, u"message 119"_s);
  QScrollBar* bar = Panel()->Transcript()->verticalScrollBar();
  for (const auto& [count, first] : {std::pair(100, u"message 20"_s), std::pair(120, u"message 0"_s)}) {
    SCOPED_TRACE(count);
    bar->setValue(0);
    ASSERT_NE(Panel()->MessagePanels().first(), nullptr) << "the top of the transcript is in view";
    QPointer<TAIAssistantChatMessagePanel> top = Panel()->MessagePanels().first();
    QTRY_COMPARE(Panel()->Messages().size(), count);
    EXPECT_EQ(firstShown(), first);
    ASSERT_FALSE(top.isNull());
    const int seen = top->y() - bar->value();
    EXPECT_TRUE(seen >= 0 && seen < Panel()->Transcript()->viewport()->height())
      << seen << ": the message that was at the top stays in view";
    EXPECT_EQ(Panel()->MessagePanels().first(), nullptr) << "the older part gets its panels as it comes near";
  }
  bar->setValue(0);
  QTRY_VERIFY(Panel()->ChatHistoryFetched());
  EXPECT_EQ(Panel()->Messages().size(), 120);
  ASSERT_NE(Panel()->MessagePanels().first(), nullptr);
  EXPECT_EQ(Panel()->MessagePanels().first()->Message()->RawMessage, u"message 0"_s);
}

// An answer awaited before its first piece turns its dots every half second; the first piece
// ends them.
TEST_F(AIAssistantFrameTest, TheAwaitedAnswerTurnsItsDotsUntilItsFirstPieceArrives)
{
  QWidget window;
  TAIAssistantChatMessagePanel panel(&window);
  panel.SetArrivingAnswer({}, u"Local"_s, AIAssistantProviderOllama, u"test-model"_s);
  const auto shown = [&] { return panel.ValuePanels().value(0)->MessageValue().Text; };
  EXPECT_EQ(shown(), u"."_s);
  for (const QString& dots : {u".."_s, u"..."_s, u"."_s})
    QTRY_COMPARE_WITH_TIMEOUT(shown(), dots, 2000);
  panel.SetArrivingAnswer(u"Here"_s, u"Local"_s, AIAssistantProviderOllama, u"test-model"_s);
  EXPECT_EQ(shown(), u"Here"_s);
  EXPECT_EQ(panel.findChild<QTimer*>(), nullptr) << "the dots stop with the first piece";
}

// View Instructions shows what the next request sends, read by the engine while the dialog says
// it is preparing; Escape closes it.
TEST_F(AIAssistantFrameTest, ViewInstructionsShowsWhatTheNextRequestSends)
{
  AIAssistantConfigs.front()->FUserInstructions_Cache = u"Answer in short sentences."_s;
  PushOptionsToLibcc();
  OpenFrame();
  QAction* view = FFrame->MoreMenu()->findChild<QAction*>(u"miViewInstructions"_s);
  ASSERT_NE(view, nullptr);
  NewChat();
  QTest::mouseClick(FFrame->MoreButton(), Qt::LeftButton);
  QTRY_VERIFY(FFrame->MoreMenu()->isVisible());
  ASSERT_TRUE(view->isEnabled());
  view->trigger();
  FFrame->MoreMenu()->hide();
  auto* dialog = Panel()->findChild<TAIAssistantInstructionsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), u"View Instructions"_s);
  EXPECT_TRUE(dialog->Preparing());
  EXPECT_TRUE(dialog->PreparingLabel()->isVisible());
  EXPECT_EQ(dialog->PreparingLabel()->text(), u"Preparing..."_s);
  QTRY_VERIFY(!dialog->Preparing());
  EXPECT_FALSE(dialog->PreparingLabel()->isVisible());
  EXPECT_TRUE(dialog->InstructionsBox()->isVisible());
  EXPECT_TRUE(dialog->InstructionsBox()->isReadOnly());
  EXPECT_EQ(dialog->InstructionsBox()->toPlainText(), u"Answer in short sentences."_s);
  QPointer<TAIAssistantInstructionsDialog> open = dialog;
  QTest::keyClick(dialog->InstructionsBox(), Qt::Key_Escape);
  QTRY_VERIFY(!open);
}

// The wheel over the chat scrolls it, also over a code block's editor; with Ctrl it zooms the
// chat; over the top bar it does nothing.
TEST_F(AIAssistantFrameTest, TheWheelScrollsTheChatZoomsItWithCtrlAndLeavesTheTopBarAlone)
{
  OpenFrame();
  NewChat();
  for (const QString& request : {u"first"_s, u"second"_s, u"third"_s}) {
    Ask(request);
    WaitForAnswer();
  }
  QScrollBar* bar = Panel()->Transcript()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the chat is longer than its pane";
  QWidget* code = nullptr;
  for (TAIAssistantChatMessagePanel* message : Panel()->MessagePanels())
    for (TAIAssistantChatMessageValuePanel* value : message ? message->ValuePanels() : QList<TAIAssistantChatMessageValuePanel*>())
      if (value->MessageValue().Type == AIAssistantChatMessageValueTypeCodeBlock && value->ValueControl() &&
          value->ValueControl()->isVisible())
        code = value->ValueControl();
  ASSERT_NE(code, nullptr);
  const auto wheel = [](QWidget* over, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(over, &event);
  };
  struct Case {
    const char* Over;
    int Delta;
    Qt::KeyboardModifiers Modifiers;
    bool Scrolls;
    int Zoom;
  };
  const Case cases[] = {
    {"transcript", 120, Qt::NoModifier, true, 100},      {"code block", 120, Qt::NoModifier, true, 100},
    {"transcript", 120, Qt::ControlModifier, false, 110}, {"code block", -120, Qt::ControlModifier, false, 100},
    {"top bar", 120, Qt::NoModifier, false, 100},         {"top bar", 120, Qt::ControlModifier, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Over);
    AIAssistantOptions.AIAssistantChatZoom = 100;
    Panel()->UpdateControls();
    bar->setValue(bar->maximum());
    const std::string over = c.Over;
    QWidget* target = over == "transcript" ? Panel()->Transcript()->viewport()
                      : over == "code block" ? code
                                             : static_cast<QWidget*>(FFrame->ChatList()->parentWidget());
    wheel(target, c.Delta, c.Modifiers);
    EXPECT_EQ(bar->value() < bar->maximum(), c.Scrolls);
    EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, c.Zoom);
  }
}

TEST_F(AIAssistantFrameTest, FindMarksMatchesAcrossTheChatAndCtrlFTakesTheSelection)
{
  OpenFrame();
  NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  QTest::keyClick(Panel()->InputBox(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(FFrame->Mode(), afmChatFind);
  EXPECT_TRUE(FFrame->FindBox()->isVisible());
  QTest::keyClicks(FFrame->FindBox(), u"customers"_s);
  QTRY_VERIFY(Panel()->MessagePanels()[0]->ValuePanels()[0]->FindTextFound());
  EXPECT_TRUE(Panel()->MessagePanels()[1]->ValuePanels()[1]->FindTextFound()) << "the code block holds it too";
  QTest::keyClick(FFrame->FindBox(), Qt::Key_Escape);
  EXPECT_EQ(FFrame->Mode(), afmChat);
  EXPECT_FALSE(Panel()->MessagePanels()[0]->ValuePanels()[0]->FindTextFound());
}

TEST_F(AIAssistantFrameTest, TheChatWithAStreamedCodeBlockInBothThemes)
{
  OpenFrame();
  NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  const TAIAssistantChatMessagePanel* request = Panel()->MessagePanels()[0];
  const TAIAssistantChatMessagePanel* answer = Panel()->MessagePanels()[1];
  const TAIAssistantChatMessageValuePanel* code = answer->ValuePanels()[1];
  const std::vector<TMendShot> shots = ShootWindow(u"ai-chat-code-block"_s, false, [&] { Panel()->UpdateControls(); });
  ASSERT_EQ(shots.size(), 2u);
  for (const TMendShot& shot : shots) {
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    const QRect bubble = InWindow(request->ValuePanels()[0], request->ValuePanels()[0]->rect());
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, bubble)), ThemeQColor(TThemeColor::ChatRequestBack, theme))
      << ShotName(shot) << ": the request's bubble";
    const QRect bar = InWindow(code, code->MetaRect());
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, bar)),
              ThemeQColor(TThemeColor::ChatResponseBlockHeader, theme))
      << ShotName(shot) << ": the bar over the code block";
    EXPECT_GE(AreaContrast(shot.Image, bar), MarkContrastMinimum) << ShotName(shot) << ": the language on the bar";
    const QRect text = InWindow(answer->ValuePanels()[0], answer->ValuePanels()[0]->rect());
    EXPECT_GE(AreaContrast(shot.Image, text), TextContrastMinimum) << ShotName(shot) << ": the answer's text";
    const QRect codeText = InWindow(code, code->MemoRect());
    EXPECT_TRUE(HasPaintedPixel(shot.Image.copy(DeviceArea(shot.Image, codeText)))) << ShotName(shot);
    EXPECT_GE(AreaContrast(shot.Image, codeText), TextContrastMinimum) << ShotName(shot) << ": the code";
    EXPECT_EQ(shot.Image.devicePixelRatio(), FWindow->devicePixelRatioF());
  }
}

// The text of a request sits 8 pixels inside its bubble's sides and 6 below its top (and the
// top of its line), and the bubble ends 6 below it: the text's own box adds no margin.
TEST_F(AIAssistantFrameTest, ARequestsTextSitsAtTheBubblesInnerPaddingInBothThemes)
{
  OpenFrame();
  NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  const TAIAssistantChatMessagePanel* request = Panel()->MessagePanels()[0];
  const QFontMetrics metrics(request->ValuePanels()[0]->font());
  // Glyphs start a little inside their advance; the first letter's top lies below the line's,
  // which the chat's fixed line height puts lower still.
  const int bearing = 2;
  const int lineTop = TMarkdownHelper::LineHeight(request->ValuePanels()[0]->font()) - metrics.height() +
                      metrics.ascent() - metrics.tightBoundingRect(u"W"_s).height();
  const std::vector<TMendShot> shots = ShootWindow(u"ai-chat-request-padding"_s, true, [&] { Panel()->UpdateControls(); });
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    const QRect frame = DeviceArea(shot.Image, InWindow(request, request->FrameRect()));
    const QColor fill = DominantColor(shot.Image, frame);
    QRect ink;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
      for (int x = frame.left(); x <= frame.right(); ++x)
        if (ContrastRatio(shot.Image.pixelColor(x, y), fill) >= 3)
          ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << ShotName(shot);
    const auto logical = [&](int device) { return device / shot.Ratio; };
    const double left = logical(ink.left() - frame.left()), right = logical(frame.right() - ink.right());
    const double top = logical(ink.top() - frame.top()), bottom = logical(frame.bottom() - ink.bottom());
    EXPECT_GE(left, 8 - 1) << ShotName(shot);
    EXPECT_LE(left, 8 + bearing) << ShotName(shot);
    EXPECT_GE(right, 8 - 1) << ShotName(shot);
    EXPECT_LE(right, 8 + bearing + 1) << ShotName(shot);
    EXPECT_GE(top, 6 - 1) << ShotName(shot);
    EXPECT_LE(top, 6 + lineTop + 1) << ShotName(shot);
    EXPECT_GE(bottom, 6 - 1) << ShotName(shot);
  }
}

} // namespace

namespace {

TEST_F(AIAssistantFrameTest, ADamagedChatFileIsNamedInThePaneAndNothingElseIsTouched)
{
  const QString file = FFolder.filePath(u"chats.sqlite"_s);
  {
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
  }
  const QByteArray before = [&] {
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
  }();
  OpenFrame();
  EXPECT_TRUE(FFrame->EmptyPanel()->isVisible());
  EXPECT_TRUE(FFrame->EmptyLabel()->text().contains(u"chats.sqlite"_s)) << FFrame->EmptyLabel()->text().toStdString();
  EXPECT_TRUE(FFrame->EmptyLabel()->text().contains(u"damaged"_s)) << FFrame->EmptyLabel()->text().toStdString();
  EXPECT_FALSE(FFrame->NewButton()->isEnabled());
  NewChat();
  EXPECT_EQ(FFrame->SessionPanel(), nullptr);
  QFile read(file);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  EXPECT_EQ(read.readAll(), before) << "the damaged file is left as it was";
}

TEST_F(AIAssistantFrameTest, OnlyTheValuesNearTheVisiblePartOfALongChatHoldControls)
{
  ASSERT_FALSE(
    StoreChat(60, [](int i) { return u"Message %1 with a few words to wrap onto its lines."_s.arg(i); }).isEmpty());
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  ASSERT_EQ(Panel()->MessagePanels().size(), 50) << "the newest part of the history";
  const auto shown = [&] {
    int count = 0;
    for (const TAIAssistantChatMessagePanel* panel : Panel()->MessagePanels())
      for (const TAIAssistantChatMessageValuePanel* value : panel ? panel->ValuePanels() : QList<TAIAssistantChatMessageValuePanel*>())
        count += value->ValueControl() != nullptr;
    return count;
  };
  const auto made = [&] { return Panel()->MessagePanels().size() - Panel()->MessagePanels().count(nullptr); };
  const int atBottom = shown();
  EXPECT_GT(atBottom, 0);
  EXPECT_LT(atBottom, 40) << "the chat opens at its newest messages and shows only those near them";
  EXPECT_LT(made(), 40) << "only the messages near the view have panels";
  EXPECT_NE(Panel()->MessagePanels().last()->ValuePanels()[0]->ValueControl(), nullptr);
  EXPECT_EQ(Panel()->MessagePanels().first(), nullptr) << "the oldest is far from the view";
  QScrollBar* bar = Panel()->Transcript()->verticalScrollBar();
  bar->setValue(0);
  ASSERT_NE(Panel()->MessagePanels().first(), nullptr);
  EXPECT_NE(Panel()->MessagePanels().first()->ValuePanels()[0]->ValueControl(), nullptr) << "scrolling up shows the oldest";
  EXPECT_EQ(Panel()->MessagePanels().last()->ValuePanels()[0]->ValueControl(), nullptr) << "and gives the newest back";

  QToolButton* toBottom = Panel()->ScrollToBottomButton();
  ASSERT_TRUE(toBottom->isVisible()) << "scrolled up, the button to the newest message shows";
  QTest::mouseClick(toBottom, Qt::LeftButton);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_FALSE(toBottom->isVisible());
  EXPECT_NE(Panel()->MessagePanels().last()->ValuePanels()[0]->ValueControl(), nullptr);
}

} // namespace

namespace {

TEST_F(AIAssistantFrameTest, SearchFindsChatsAndMessagesAcrossSessionsAndDropsLateResults)
{
  OpenFrame();
  const QStringList requests = {u"orders by region"_s, u"customers of the north"_s, u"orders in total"_s};
  for (const QString& request : requests) {
    NewChat();
    Ask(request);
    WaitForAnswer();
  }
  // A found message reads as its chat's name over its text; the headers are left out.
  const auto rows = [&] {
    QStringList texts;
    for (int i = 0; i < FFrame->SearchList()->count(); ++i) {
      const QListWidgetItem* row = FFrame->SearchList()->item(i);
      if (row->data(TAIChatListDelegate::HeaderRowRole).toBool())
        continue;
      texts.append(row->data(TAIChatListDelegate::HitRowRole).toBool()
                     ? row->text() + u"\n"_s + row->data(TAIChatListDelegate::HitTextRole).toString()
                     : row->text());
    }
    return texts;
  };
  QTest::mouseClick(FFrame->ManageButton(), Qt::LeftButton);
  EXPECT_EQ(FFrame->Mode(), afmChatList);
  EXPECT_EQ(rows(), (QStringList{u"Chat 3"_s, u"Chat 2"_s, u"Chat 1"_s})) << "every chat, the one changed last first";

  FService->HoldSearches();
  QTest::keyClicks(FFrame->SearchBox(), u"orders"_s);
  QTRY_COMPARE(FFrame->SearchesRunning(), 1);
  FFrame->SearchBox()->clear();
  QTest::keyClicks(FFrame->SearchBox(), u"customers"_s);
  QTRY_COMPARE(FFrame->SearchesRunning(), 2);
  FService->ReleaseSearches();
  QTRY_COMPARE(FFrame->SearchesRunning(), 0);
  EXPECT_EQ(FFrame->Mode(), afmChatSearch);
  const QStringList found = rows();
  ASSERT_FALSE(found.isEmpty());
  EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](const QString& row) { return row.contains(u"customers"_s); }))
    << found.join(u" | "_s).toStdString() << ": the late results of the first text are dropped";
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const QString& row) { return row.startsWith(u"Chat 2\n"_s); }));

  FFrame->SearchBox()->clear();
  QTest::keyClicks(FFrame->SearchBox(), u"Chat 1"_s);
  QTRY_COMPARE(rows().value(0), u"Chat 1"_s);
  QTRY_COMPARE(FFrame->SearchesRunning(), 0);
  EXPECT_EQ(rows().value(0), u"Chat 1"_s) << "a chat whose name holds the text";
  ASSERT_TRUE(FFrame->SearchList()->item(0)->data(TAIChatListDelegate::HeaderRowRole).toBool());
  QListWidgetItem* chat = FFrame->SearchList()->item(1);
  ASSERT_TRUE(chat->data(TAIChatListDelegate::ChatRowRole).toBool());
  QTest::mouseClick(FFrame->SearchList()->viewport(), Qt::LeftButton, {},
                    FFrame->SearchList()->visualItemRect(FFrame->SearchList()->item(0)).center());
  EXPECT_EQ(FFrame->Mode(), afmChatSearch) << "a header leads nowhere";
  QTest::mouseClick(FFrame->SearchList()->viewport(), Qt::LeftButton, {},
                    FFrame->SearchList()->visualItemRect(chat).center());
  EXPECT_EQ(FFrame->Mode(), afmChat);
  EXPECT_EQ(FFrame->CurrentSession()->Name, u"Chat 1"_s);
}

} // namespace

namespace {

// A chat of the frame attaches database objects of the local project's connections: a SQLite
// file made by the statements, listed as the connection "Shop".
class AIAssistantFrameAttachTest : public AIAssistantFrameTest {
protected:
  void SetUp() override
  {
    AIAssistantFrameTest::SetUp();
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    RegisterDbObjectTypeRows();
    FContext.setCCHandle(CCDeverir->getContext());
    ForgetIncludeOptions();
  }
  void TearDown() override
  {
    ForgetIncludeOptions();
    AIAssistantFrameTest::TearDown();
    UnregisterDbObjectTypeRows();
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  static void ForgetIncludeOptions()
  {
    TDeverirRegistry registry;
    if (registry.OpenKey(ObtainAIAssistantRegistryKey(), true))
      for (const QString& name : {u"IncludeFieldTypes"_s, u"IncludeForeignKeys"_s, u"IncludePrimaryKeys"_s})
        registry.DeleteValue(name);
  }

  // The attach-schema dialog, opened as the attach menu does; nil when none came.
  TAIAssistantAttachSchemaDialog* OpenSchemaDialog()
  {
    Panel()->AttachSchemas();
    auto* dialog = Panel()->findChild<TAIAssistantAttachSchemaDialog*>();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Cancels the dialog and waits until it is gone.
  static void CancelSchemaDialog(TAIAssistantAttachSchemaDialog* dialog)
  {
    const QPointer<TAIAssistantAttachSchemaDialog> open = dialog;
    dialog->reject();
    QTRY_VERIFY(!open);
  }

  TDeverirHandle AddSqliteConnection(const QString& name, const QStringList& statements)
  {
    return AddLocalSqliteConnection(FFacade->Handle(), name, FFolder.filePath(name + u".sqlite"_s), statements);
  }

  // The wrappers of the connection's schema and of its tables and views, as the navigator has them.
  struct TListed {
    TCMSchema* Schema = nullptr;
    QHash<QString, TCMBase*> Objects;
  };
  TListed List(TDeverirHandle server)
  {
    TListed listed;
    EXPECT_TRUE(Engine::FetchServerChildren(FFacade->Handle(), server));
    const Engine::TObjectList schemas = Engine::ReadChildren(server, Engine::ServerChildrenPropertyOf(server));
    EXPECT_EQ(schemas.size(), 1u);
    if (schemas.empty())
      return listed;
    listed.Schema = dynamic_cast<TCMSchema*>(ObtainCMBase(schemas.front(), true));
    FetchPropertiesUnderReadAccess(listed.Schema);
    EXPECT_TRUE(Engine::FetchTables(FFacade->Handle(), schemas.front(), 1));
    for (const int32_t list : {Engine::SqliteProp::SchemaTables, Engine::SqliteProp::SchemaViews})
      for (const TDeverirHandle object : Engine::ReadChildren(schemas.front(), list)) {
        TCMBase* wrapper = ObtainCMBase(object, true);
        FetchPropertiesUnderReadAccess(wrapper);
        listed.Objects.insert(wrapper->FName_Cache, wrapper);
      }
    return listed;
  }

  void OpenAttachingFrame()
  {
    OpenFrame();
    FFrame->SetCMContext(&FContext);
    NewChat();
  }

  TAIAssistantChatAttachmentPanel* Strip() const { return Panel()->AttachmentPanel(); }

  static QStringList Captions(const QList<TAIAssistantChatAttachmentBubble*>& bubbles)
  {
    QStringList captions;
    for (const TAIAssistantChatAttachmentBubble* bubble : bubbles)
      captions.append(bubble->Caption());
    return captions;
  }

  QString LastRequestBody() const { return QString::fromUtf8(FProvider.Requests().back().Body); }

  TCMContext FContext;
};

const QStringList ShopTables = {
  u"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"_s,
  u"CREATE TABLE orders (id INTEGER, line INTEGER, customer_id INTEGER REFERENCES customers (id), total REAL, "
  "PRIMARY KEY (id, line))"_s,
  u"CREATE TABLE items (id INTEGER PRIMARY KEY, title TEXT)"_s,
  u"CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100"_s,
};

QStandardItem* ChildNamed(QStandardItem* parent, const QString& text)
{
  for (int row = 0; parent && row < parent->rowCount(); ++row)
    if (parent->child(row)->text() == text)
      return parent->child(row);
  return nullptr;
}

QStringList ChildTexts(QStandardItem* parent)
{
  QStringList texts;
  for (int row = 0; parent && row < parent->rowCount(); ++row)
    texts.append(parent->child(row)->text());
  return texts;
}

// The user attaches one table through the dialog, with the types left out on the Advanced page:
// the connection and its schema open on workers as they are expanded, the table's bubble shows
// under the input box, the provider's request carries the table as the options say, the request
// shows what was attached, and once the bubble is detached nothing goes any more.
TEST_F(AIAssistantFrameAttachTest, ATableAttachedThroughTheDialogReachesTheProvidersRequest)
{
  AddSqliteConnection(u"Shop"_s, ShopTables);
  OpenAttachingFrame();
  ASSERT_TRUE(Panel()->AttachButton()->isVisible());
  ASSERT_TRUE(Panel()->AttachButton()->isEnabled());
  QAction* attachSchemas = Panel()->AttachMenu()->findChild<QAction*>(u"miAttachSchemas"_s);
  QAction* attachTabs = Panel()->AttachMenu()->findChild<QAction*>(u"miAttachForms"_s);
  ASSERT_NE(attachSchemas, nullptr);
  ASSERT_NE(attachTabs, nullptr);
  QTest::mouseClick(Panel()->AttachButton(), Qt::LeftButton);
  QTRY_VERIFY(Panel()->AttachMenu()->isVisible());
  EXPECT_FALSE(attachTabs->isVisible()) << "no open tab offers itself";
  attachSchemas->trigger();
  Panel()->AttachMenu()->hide();
  auto* dialog = Panel()->findChild<TAIAssistantAttachSchemaDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTRY_VERIFY(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), u"Attach Schema"_s);
  EXPECT_FALSE(dialog->AttachButton()->isEnabled());
  QTreeView* tree = dialog->findChild<QTreeView*>();
  QStandardItem* root = dialog->Model()->invisibleRootItem();
  // Without a cloud the local project's connections stand at the top.
  ASSERT_EQ(ChildTexts(root), QStringList{u"Shop"_s});
  QStandardItem* shop = root->child(0);
  tree->expand(shop->index());
  QTRY_VERIFY_WITH_TIMEOUT(ChildNamed(shop, u"main"_s) != nullptr, 10000);
  QStandardItem* main = ChildNamed(shop, u"main"_s);
  EXPECT_TRUE(main->isCheckable());
  tree->expand(main->index());
  EXPECT_EQ(ChildTexts(main), (QStringList{u"Tables"_s, u"Views"_s}));
  QStandardItem* tables = ChildNamed(main, u"Tables"_s);
  QTRY_VERIFY_WITH_TIMEOUT(tables->rowCount() == 3, 10000);
  EXPECT_EQ(ChildTexts(tables), (QStringList{u"customers"_s, u"items"_s, u"orders"_s}));
  QTRY_COMPARE(dialog->LoadingCount(), 0);

  dialog->Model()->setData(ChildNamed(tables, u"orders"_s)->index(), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(tables->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(main->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(dialog->AttachButton()->isEnabled());
  dialog->Pages()->setCurrentIndex(1);
  EXPECT_TRUE(dialog->FieldTypesBox()->isChecked());
  QTest::mouseClick(dialog->FieldTypesBox(), Qt::LeftButton, {}, QPoint(6, dialog->FieldTypesBox()->height() / 2));
  EXPECT_FALSE(dialog->FieldTypesBox()->isChecked());
  QPointer<TAIAssistantAttachSchemaDialog> open = dialog;
  QTest::mouseClick(dialog->AttachButton(), Qt::LeftButton);
  QTRY_VERIFY(!open);

  ASSERT_EQ(Captions(Strip()->ObjectBubbles()), QStringList{u"orders"_s});
  EXPECT_TRUE(Strip()->isVisible());
  EXPECT_TRUE(Strip()->ObjectBubbles().front()->DetachButton()->isVisible());
  EXPECT_EQ(Strip()->ObjectBubbles().front()->toolTip(), u"My Connections/Shop/main/orders"_s);
  Ask(u"Which customers order most?"_s);
  WaitForAnswer();
  const QString body = LastRequestBody();
  EXPECT_TRUE(body.contains(u"- table orders: id, line, customer_id, total; primary key (id, line); foreign key "
                            "(customer_id) references customers (id)"_s))
    << body.toStdString();
  EXPECT_FALSE(body.contains(u"INTEGER"_s));

  // The request shows what went with it.
  const TAIAssistantChatMessagePanel* request = Panel()->MessagePanels()[0];
  ASSERT_TRUE(request->IsRequest());
  ASSERT_NE(request->AttachmentButton(), nullptr);
  EXPECT_TRUE(request->AttachmentButton()->isVisible());
  QTest::mouseClick(request->AttachmentButton(), Qt::LeftButton);
  auto* shown = request->findChild<TAIAssistantInstructionsDialog*>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), u"Attachments"_s);
  EXPECT_TRUE(shown->InstructionsBox()->toPlainText().contains(u"- table orders: id, line"_s));
  QPointer<TAIAssistantInstructionsDialog> attachmentOpen = shown;
  QTest::keyClick(shown->InstructionsBox(), Qt::Key_Escape);
  QTRY_VERIFY(!attachmentOpen);

  QTest::mouseClick(Strip()->ObjectBubbles().front()->DetachButton(), Qt::LeftButton);
  QTRY_VERIFY(Strip()->ObjectBubbles().isEmpty());
  EXPECT_FALSE(Strip()->isVisible());
  Ask(u"And now?"_s);
  WaitForAnswer();
  EXPECT_FALSE(LastRequestBody().contains(u"table orders"_s));
  EXPECT_EQ(Panel()->MessagePanels()[2]->AttachmentButton(), nullptr);
}

// The dialog's tree says when there is nothing to attach, and when a search hides every node.
TEST_F(AIAssistantFrameAttachTest, TheTreeSaysThatNoSchemaIsOpenOrThatTheSearchFoundNothing)
{
  OpenAttachingFrame();
  TAIAssistantAttachSchemaDialog* dialog = OpenSchemaDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->SchemaTree()->VTree->ShownEmptyMessage(), u"No opened schema"_s);
  CancelSchemaDialog(dialog);

  AddSqliteConnection(u"Shop"_s, ShopTables);
  dialog = OpenSchemaDialog();
  ASSERT_NE(dialog, nullptr);
  TDeverirTreeView* tree = dialog->SchemaTree()->VTree;
  ASSERT_EQ(dialog->Model()->rowCount(), 1);
  EXPECT_EQ(tree->ShownEmptyMessage(), QString());
  QTest::keyClicks(dialog->SchemaTree()->beTextFilter, u"zzz"_s);
  QTRY_COMPARE(tree->ShownEmptyMessage(), u"No items found"_s);
  dialog->SchemaTree()->beTextFilter->clear();
  QTRY_COMPARE(tree->ShownEmptyMessage(), QString());
  CancelSchemaDialog(dialog);
}

// The options chosen with Attach are what the next dialog starts with; Cancel stores nothing.
TEST_F(AIAssistantFrameAttachTest, TheDialogStartsWithTheOptionsOfTheLastAttach)
{
  AddSqliteConnection(u"Shop"_s, ShopTables);
  OpenAttachingFrame();
  const auto states = [](TAIAssistantAttachSchemaDialog* dialog) {
    return std::array{dialog->FieldTypesBox()->isChecked(), dialog->ForeignKeysBox()->isChecked(),
                      dialog->PrimaryKeysBox()->isChecked()};
  };
  TAIAssistantAttachSchemaDialog* dialog = OpenSchemaDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(states(dialog), (std::array{true, true, true}));
  dialog->ForeignKeysBox()->setChecked(false);
  CancelSchemaDialog(dialog);
  dialog = OpenSchemaDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(states(dialog), (std::array{true, true, true})) << "Cancel stores nothing";
  dialog->PrimaryKeysBox()->setChecked(false);
  QStandardItem* shop = dialog->Model()->invisibleRootItem()->child(0);
  dialog->SchemaTree()->VTree->expand(shop->index());
  QTRY_VERIFY_WITH_TIMEOUT(ChildNamed(shop, u"main"_s) != nullptr, 10000);
  // A schema checked whole goes as one object, though it was never expanded.
  dialog->Model()->setData(ChildNamed(shop, u"main"_s)->index(), Qt::Checked, Qt::CheckStateRole);
  ASSERT_EQ(dialog->SelectedObjects().size(), 1);
  EXPECT_NE(dynamic_cast<TCMSchema*>(dialog->SelectedObjects().front()), nullptr);
  const QPointer<TAIAssistantAttachSchemaDialog> open = dialog;
  QTest::mouseClick(dialog->AttachButton(), Qt::LeftButton);
  QTRY_VERIFY(!open);
  EXPECT_EQ(Captions(Strip()->ObjectBubbles()), QStringList{u"main"_s});
  EXPECT_FALSE(Strip()->IncludePrimaryKeys);
  dialog = OpenSchemaDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(states(dialog), (std::array{true, true, false}));
  dialog->reject();
}

// Objects attached together make one bubble per kind, tables before views; the same single object
// is not attached twice; the active schema is offered as a dashed suggestion that one click attaches.
TEST_F(AIAssistantFrameAttachTest, ObjectsAreGroupedByKindAndTheActiveSchemaIsSuggested)
{
  const TListed shop = List(AddSqliteConnection(u"Shop"_s, ShopTables));
  ASSERT_NE(shop.Schema, nullptr);
  OpenAttachingFrame();
  TAIAssistantChatAttachmentPanel* strip = Strip();
  EXPECT_FALSE(strip->isVisible()) << "nothing attached, nothing suggested";

  strip->AttachObjects({shop.Objects[u"big_orders"_s], shop.Objects[u"orders"_s], shop.Objects[u"customers"_s],
                        shop.Objects[u"items"_s]});
  EXPECT_EQ(Captions(strip->ObjectBubbles()), (QStringList{u"3 Table"_s, u"big_orders"_s}));
  EXPECT_EQ(strip->ObtainAttachedObjectHandles(),
            (QList<TDeverirHandle>{shop.Objects[u"orders"_s]->CCHandle(), shop.Objects[u"customers"_s]->CCHandle(),
                                   shop.Objects[u"items"_s]->CCHandle(), shop.Objects[u"big_orders"_s]->CCHandle()}));
  EXPECT_EQ(strip->ObjectBubbles().front()->toolTip(),
            u"My Connections/Shop/main/orders\r\nMy Connections/Shop/main/customers\r\nMy Connections/Shop/main/items"_s);
  strip->AttachObjects({shop.Objects[u"big_orders"_s]});
  EXPECT_EQ(strip->ObjectBubbles().size(), 2) << "the view alone is attached already";

  FFrame->SetActiveHolder(shop.Schema);
  TAIAssistantChatAttachmentBubble* suggestion = strip->ActiveSchemaBubble();
  ASSERT_TRUE(suggestion->isVisible());
  EXPECT_FALSE(suggestion->Checked());
  EXPECT_FALSE(suggestion->DetachButton()->isVisible());
  EXPECT_EQ(suggestion->toolTip(), u"Attach Database \"main\""_s);
  QTest::mouseClick(suggestion, Qt::LeftButton);
  EXPECT_EQ(Captions(strip->ObjectBubbles()), (QStringList{u"main"_s, u"3 Table"_s, u"big_orders"_s}));
  EXPECT_FALSE(suggestion->isVisible()) << "the schema is attached now";
  // A narrow strip wraps its bubbles onto further rows.
  const int oneRow = strip->height();
  FWindow->resize(220, FWindow->height());
  QTRY_VERIFY(strip->height() > oneRow);
  const QList<TAIAssistantChatAttachmentBubble*> bubbles = strip->ObjectBubbles();
  EXPECT_GT(bubbles.back()->y(), bubbles.front()->y());
  for (const TAIAssistantChatAttachmentBubble* bubble : bubbles)
    EXPECT_LE(bubble->geometry().right(), strip->width()) << bubble->Caption().toStdString();
}

// A schema whose text passes the bound is not sent: the transcript says so and the chat goes on.
TEST_F(AIAssistantFrameAttachTest, AnAttachedSchemaTooLargeEndsTheRequestWithTheBound)
{
  QStringList statements;
  const QString column = QString(200, u'c');
  for (int table = 0; table < 20; ++table) {
    QStringList columns;
    for (int i = 0; i < 80; ++i)
      columns.append(u"%1_%2 TEXT"_s.arg(column).arg(i));
    statements.append(u"CREATE TABLE t%1 (%2)"_s.arg(table).arg(columns.join(u", "_s)));
  }
  const TListed wide = List(AddSqliteConnection(u"Wide"_s, statements));
  OpenAttachingFrame();
  FFrame->SetActiveHolder(wide.Schema);
  QTest::mouseClick(Strip()->ActiveSchemaBubble(), Qt::LeftButton);
  const qsizetype before = FProvider.Requests().size();
  Ask(u"Describe these tables."_s);
  WaitForAnswer();
  const QList<TAIChatMessage> stored = Stored();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored.back().Type, AIAssistantChatMessageTypeError);
  EXPECT_TRUE(stored.back().RawMessage.startsWith(u"The attached schemas come to more than 256 KB"_s))
    << stored.back().RawMessage.toStdString();
  EXPECT_EQ(FProvider.Requests().size(), before);
  EXPECT_TRUE(Panel()->MessagePanels().back()->ValuePanels().front()->MessageValue().Text.contains(u"256 KB"_s));
  // Detached, the next request goes out.
  QTest::mouseClick(Strip()->ObjectBubbles().front()->DetachButton(), Qt::LeftButton);
  Ask(u"Hello?"_s);
  WaitForAnswer();
  EXPECT_EQ(FProvider.Requests().size(), before + 1);
}

// The strip in both themes: an attached bubble is filled with the attachment colour and framed,
// a suggestion shows the input area's colour inside its dashed frame.
TEST_F(AIAssistantFrameAttachTest, TheAttachmentStripInBothThemes)
{
  const TListed shop = List(AddSqliteConnection(u"Shop"_s, ShopTables));
  OpenAttachingFrame();
  Strip()->AttachObjects({shop.Objects[u"orders"_s]});
  FFrame->SetActiveHolder(shop.Schema);
  TAIAssistantChatAttachmentBubble* attached = Strip()->ObjectBubbles().front();
  TAIAssistantChatAttachmentBubble* suggestion = Strip()->ActiveSchemaBubble();
  ASSERT_TRUE(suggestion->isVisible());
  const std::vector<TMendShot> shots = ShootWindow(u"ai-chat-attachments"_s, true, [&] { Strip()->SetupControls(); });
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    // Inside the bubble, between its frame and its text.
    const QRect fill = InWindow(attached, QRect(attached->height() / 2, 2, 4, attached->height() - 4));
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, fill)), ThemeQColor(TThemeColor::ChatAttachBack, theme))
      << ShotName(shot) << ": the attached bubble";
    const QRect border = InWindow(attached, QRect(attached->width() / 2, 0, 4, 1));
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, border)),
              ThemeQColor(TThemeColor::ChatAttachBorder, theme))
      << ShotName(shot) << ": its frame";
    const QRect inside = InWindow(suggestion, QRect(suggestion->height() / 2, 2, 4, suggestion->height() - 4));
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, inside)), ThemeQColor(TThemeColor::ChatBack, theme))
      << ShotName(shot) << ": the suggestion";
    const QRect caption = InWindow(attached, QRect(8 + 18, 2, attached->width() - 8 - 18 - 22, attached->height() - 4));
    EXPECT_GE(AreaContrast(shot.Image, caption), TextContrastMinimum) << ShotName(shot) << ": the caption";
  }
}

} // namespace

namespace {

// Under the last answer the other configurations are offered, the default one first and three
// until "More"; a click asks the same request of that configuration, whose answer follows the
// first without the request shown again, and the offer then leaves out both that answered.
TEST_F(AIAssistantFrameTest, TheComparePanelAsksOtherConfigurationsTheSameRequest)
{
  for (const QString& name : {u"Second"_s, u"Third"_s, u"Fourth"_s, u"Fifth"_s, u"Sixth"_s})
    AddConfig(AIAssistantProviderOpenAI_Compatible, name);
  AIAssistantConfigs.back()->FModel_Cache.clear();
  const TScopedEntry<TCMAIAssistantConfig*> defaultConfig(DefaultAIAssistantConfig, AIAssistantConfigs.back().get());
  PushOptionsToLibcc();
  OpenFrame();
  NewChat();
  EXPECT_EQ(Panel()->ComparePanel(), nullptr) << "nothing asked yet";
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  TAIAssistantChatComparePanel* compare = Panel()->ComparePanel();
  ASSERT_NE(compare, nullptr);
  EXPECT_TRUE(compare->isVisible());
  EXPECT_EQ(compare->TitleLabel()->text(), u"You can compare this answer with..."_s);
  const auto shown = [&] {
    QStringList texts;
    for (const TAIAssistantChatOptionPanel* option : Panel()->ComparePanel()->ConfigPanels())
      if (option->isVisible())
        texts.append(option->Text + (option->Text2.isEmpty() ? QString() : u" "_s + option->Text2));
    return texts;
  };
  EXPECT_EQ(shown(), (QStringList{u"Sixth"_s, u"Second (test-model)"_s, u"Third (test-model)"_s}));
  EXPECT_TRUE(compare->MorePanel()->isVisible());
  EXPECT_GT(compare->geometry().top(), Panel()->MessagePanels().back()->geometry().bottom());
  QTest::mouseClick(compare->MorePanel(), Qt::LeftButton);
  EXPECT_EQ(shown().size(), 5);
  EXPECT_FALSE(compare->MorePanel()->isVisible());

  const qsizetype before = FProvider.Requests().size();
  TAIAssistantChatOptionPanel* third = Panel()->ComparePanel()->ConfigPanels()[2];
  ASSERT_EQ(third->Text, u"Third"_s);
  QTest::mouseClick(third, Qt::LeftButton);
  QTRY_VERIFY(FService->IsRequestRunning(Panel()->Session().Uuid) || FProvider.Requests().size() > before);
  WaitForAnswer();
  ASSERT_EQ(FProvider.Requests().size(), before + 1);
  EXPECT_TRUE(QString::fromUtf8(FProvider.Requests().back().Body).contains(u"Which customers are there?"_s));
  const QList<TAIAssistantChatMessagePanel*>& panels = Panel()->MessagePanels();
  ASSERT_EQ(panels.size(), 3);
  EXPECT_TRUE(panels[0]->IsRequest());
  EXPECT_EQ(panels[2]->Message()->ConfigName, u"Third"_s);
  ASSERT_NE(Panel()->ComparePanel(), nullptr);
  EXPECT_EQ(Panel()->ComparePanel()->ExistingConfigUUIDList.size(), 2);
  EXPECT_FALSE(shown().contains(u"Third (test-model)"_s));
  EXPECT_EQ(shown().size(), 3);

  // Switched off, the offer goes.
  AIAssistantOptions.AIAssistantEnableCompareAI = false;
  Panel()->UpdateControls();
  EXPECT_EQ(Panel()->ComparePanel(), nullptr);
}

// A sample question wraps within its bubble; a configuration's name that does not fit ends in an
// ellipsis; the picture keeps its own size at 100 % and grows with the zoom.
TEST(AIChatOptionPanel, BubblesFitTheirTextAtTheZoom)
{
  QWidget parent;
  const struct {
    TAIAssistantChatOptionType Type;
    int Zoom;
    bool Picture;
    int IconSide;
  } cases[] = {{otSample, 100, false, 0}, {otConfig, 100, true, 16}, {otConfig, 150, true, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type) * 1000 + c.Zoom);
    TAIAssistantChatOptionPanel option(&parent);
    option.OptionType = c.Type;
    option.Text = QString(u"a rather long text that needs more room than the bubble has "_s).repeated(3);
    option.ResourceName = c.Picture ? ObtainAIProviderImageName(AIAssistantProviderOllama) : QString();
    option.resize(200, 10);
    option.SetupControls(c.Zoom);
    EXPECT_LE(option.width(), 200);
    EXPECT_EQ(option.IconRect().width(), c.IconSide);
    const QFontMetrics metrics(option.font());
    if (c.Type == otSample)
      EXPECT_GT(option.TextRect().height(), 2 * metrics.height()) << "the question wraps";
    else
      EXPECT_EQ(option.TextRect().height(), metrics.height()) << "the name stays on one line";
    EXPECT_LE(option.TextRect().right(), option.width() - 8);
  }
}

} // namespace

namespace {

QStringList SessionNames(const QList<TAIChatSession>& sessions)
{
  QStringList names;
  for (const TAIChatSession& session : sessions)
    names.append(session.Name);
  return names;
}

// Edit turns the list of chats into one with check boxes: a click on a row checks it, Select All
// and Unselect All take turns, the search box waits while chats are checked, Delete asks once for
// all checked chats and deletes them; Escape is Done and leaves nothing checked.
TEST_F(AIAssistantFrameTest, ManagingTheChatListDeletesTheCheckedChatsTogether)
{
  OpenFrame();
  for (int i = 0; i < 4; ++i)
    NewChat();
  QTest::mouseClick(FFrame->ManageButton(), Qt::LeftButton);
  ASSERT_EQ(FFrame->Mode(), afmChatList);
  EXPECT_TRUE(FFrame->ChatListEdit()->isVisible());
  EXPECT_FALSE(FFrame->ChatListDelete()->isVisible());
  QTest::mouseClick(FFrame->ChatListEdit(), Qt::LeftButton);
  ASSERT_EQ(FFrame->Mode(), afmChatListManage);
  EXPECT_FALSE(FFrame->ChatListEdit()->isVisible());
  EXPECT_TRUE(FFrame->ChatListDone()->isVisible());
  EXPECT_TRUE(FFrame->ChatListDelete()->isVisible());
  EXPECT_FALSE(FFrame->ChatListDelete()->isEnabled());
  // The captions read as links: underlined under the mouse, Delete only while it can be used.
  const auto hover = [](QWidget* label, bool enter) {
    QEnterEvent entered(QPointF(2, 2), QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)));
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(label, enter ? static_cast<QEvent*>(&entered) : &left);
    return label->font().underline();
  };
  EXPECT_TRUE(hover(FFrame->ChatListSelectAll(), true));
  EXPECT_FALSE(hover(FFrame->ChatListSelectAll(), false));
  EXPECT_FALSE(hover(FFrame->ChatListDelete(), true)) << "nothing to delete yet";
  hover(FFrame->ChatListDelete(), false);
  QListWidget* list = FFrame->SearchList();
  ASSERT_EQ(list->count(), 4);
  const auto row = [list](const QString& name) {
    return list->findItems(name, Qt::MatchExactly).value(0);
  };
  const auto clickRow = [list](QListWidgetItem* item) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  };
  const auto checked = [list] {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked)
        names.append(list->item(i)->text());
    return names;
  };
  clickRow(row(u"Chat 1"_s));
  EXPECT_EQ(checked(), QStringList{u"Chat 1"_s});
  clickRow(row(u"Chat 1"_s));
  EXPECT_TRUE(checked().isEmpty()) << "a second click unchecks";
  for (const QString& name : {u"Chat 1"_s, u"Chat 2"_s, u"Chat 3"_s})
    clickRow(row(name));
  EXPECT_TRUE(FFrame->ChatListDelete()->isEnabled());
  EXPECT_TRUE(FFrame->ChatListSelectAll()->isVisible()) << "three of four checked";
  EXPECT_FALSE(FFrame->SearchBox()->isEnabled());
  QTest::mouseClick(FFrame->ChatListSelectAll(), Qt::LeftButton);
  EXPECT_EQ(checked().size(), 4);
  EXPECT_FALSE(FFrame->ChatListSelectAll()->isVisible());
  EXPECT_TRUE(FFrame->ChatListUnselectAll()->isVisible());
  QTest::mouseClick(FFrame->ChatListUnselectAll(), Qt::LeftButton);
  EXPECT_TRUE(checked().isEmpty());
  EXPECT_TRUE(FFrame->SearchBox()->isEnabled());

  // One chat: asked by its name; cancelled, nothing goes.
  clickRow(row(u"Chat 3"_s));
  QString asked;
  AnswerNextBox(asked, false);
  QTest::mouseClick(FFrame->ChatListDelete(), Qt::LeftButton);
  QTRY_VERIFY(!asked.isEmpty());
  WaitForSessionOperations();
  EXPECT_EQ(asked, u"Are you sure you want to delete \"Chat 3\"?"_s);
  EXPECT_EQ(FFrame->SessionList().size(), 4);
  EXPECT_EQ(FFrame->Mode(), afmChatListManage);

  clickRow(row(u"Chat 1"_s));
  asked.clear();
  AnswerNextBox(asked, true);
  list->setFocus();
  QSignalSpy operations(FService.get(), &TAIChatService::SessionOperationDone);
  QTest::keyClick(list, Qt::Key_Delete);
  QTRY_VERIFY(!asked.isEmpty());
  WaitForSessionOperations();
  EXPECT_EQ(asked, u"Are you sure you want to delete the 2 selected items?"_s);
  EXPECT_EQ(operations.count(), 1) << "the checked chats go in one operation";
  EXPECT_EQ(SessionNames(FFrame->SessionList()), (QStringList{u"Chat 4"_s, u"Chat 2"_s}));
  EXPECT_EQ(FFrame->Mode(), afmChatList);
  EXPECT_EQ(list->count(), 2);

  QTest::mouseClick(FFrame->ChatListEdit(), Qt::LeftButton);
  clickRow(row(u"Chat 2"_s));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_EQ(FFrame->Mode(), afmChatList);
  EXPECT_TRUE(checked().isEmpty());
  EXPECT_TRUE(FFrame->ChatListEdit()->isVisible());
}

// While no chat is checked, Delete shows its picture at half its opacity (not the style's grey or
// its fainter dark-theme fade): every pixel of the picture lies halfway between the background
// and the enabled picture's pixel, in both themes and at 1x and 2x.
TEST_F(AIAssistantFrameTest, TheDisabledDeleteShowsItsPictureAtHalfOpacity)
{
  // The program's pictures, as start-up makes them.
  const bool ownImages = !ImageCollection16x16;
  if (ownImages)
    InitializeImageCollections();
  const auto freeImages = qScopeGuard([&] {
    CloseFrame();
    if (ownImages)
      FinalizeImageCollections();
  });
  OpenFrame();
  ASSERT_FALSE(FFrame->ChatListDelete()->icon().isNull());
  NewChat();
  NewChat();
  ManageChats();
  QListWidget* list = FFrame->SearchList();
  QToolButton* remove = FFrame->ChatListDelete();
  ASSERT_FALSE(remove->isEnabled());
  const auto toggleFirst = [list] {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  };
  // The same button enabled, shot at both ratios while each theme is on.
  std::vector<TMendShot> enabledShots;
  const std::vector<TMendShot> shots = ShootMend(
    remove, u"ai-chat-list-delete-disabled"_s, [&](bool) { FFrame->ApplyTheme(); }, true,
    [&](bool dark) {
      toggleFirst();
      QCoreApplication::processEvents();
      for (const qreal ratio : {1.0, 2.0}) {
        enabledShots.push_back({dark, ratio, GrabAtRatio(remove, ratio)});
        enabledShots.back().Image.save(TestOutputFolder(u"ai"_s) + u"/ai-chat-list-delete-enabled-%1%2.png"_s.arg(
                                         dark ? u"dark"_s : u"light"_s, ratio > 1 ? u"@2x"_s : QString()));
      }
      EXPECT_TRUE(remove->isEnabled());
      toggleFirst();
      EXPECT_FALSE(remove->isEnabled());
    },
    u"ai"_s);
  ASSERT_EQ(shots.size(), 4u);
  ASSERT_EQ(enabledShots.size(), 4u);
  const int pictureWidth = remove->iconSize().width() + 4;
  for (size_t i = 0; i < shots.size(); ++i) {
    const QImage disabled = shots[i].Image.convertToFormat(QImage::Format_RGB32);
    const QImage enabled = enabledShots[i].Image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(disabled.size(), enabled.size()) << ShotName(shots[i]);
    const QColor back = disabled.pixelColor(0, 0);
    ASSERT_EQ(enabled.pixelColor(0, 0), back) << ShotName(shots[i]);
    // The picture's part of the button, left of its caption.
    const QRect picture = DeviceArea(disabled, QRect(0, 0, pictureWidth, remove->height()));
    int inked = 0, halfway = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
      for (int x = picture.left(); x <= picture.right(); ++x) {
        const QColor on = enabled.pixelColor(x, y);
        if (std::max({std::abs(on.red() - back.red()), std::abs(on.green() - back.green()),
                      std::abs(on.blue() - back.blue())}) < 32)
          continue;
        ++inked;
        const QColor off = disabled.pixelColor(x, y);
        const auto half = [](int a, int b) { return (a + b) / 2; };
        halfway += std::abs(off.red() - half(on.red(), back.red())) <= 3 &&
                   std::abs(off.green() - half(on.green(), back.green())) <= 3 &&
                   std::abs(off.blue() - half(on.blue(), back.blue())) <= 3;
      }
    EXPECT_GT(inked, 0) << ShotName(shots[i]) << ": the picture is drawn";
    EXPECT_EQ(halfway, inked) << ShotName(shots[i]) << ": every pixel of the picture halfway to the background";
  }
}

} // namespace

namespace {

// An empty chat offers the engine's sample questions over its transcript: right-aligned, the
// first lowest just above the input area, the others stacked upwards under the caption; a click
// asks the question as if typed and sent, and the offer goes with the first message.
TEST_F(AIAssistantFrameTest, AnEmptyChatOffersSampleQuestionsAndAClickAsksOne)
{
  OpenFrame();
  NewChat();
  ASSERT_NE(Panel(), nullptr);
  QTRY_VERIFY(Panel()->SamplePanel()->isVisible());
  const QStringList questions = Engine::AIChatSampleQuestions();
  ASSERT_GE(questions.size(), 2);
  const QList<TAIAssistantChatOptionPanel*>& bubbles = Panel()->SampleBubbles();
  ASSERT_EQ(bubbles.size(), questions.size());
  const QWidget* sample = Panel()->SamplePanel();
  EXPECT_EQ(sample->geometry(), Panel()->Transcript()->geometry()) << "the offer stands over the transcript";
  int below = sample->height() - 4;
  for (qsizetype i = 0; i < bubbles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bubbles[i]->Text, questions[i]);
    EXPECT_EQ(bubbles[i]->OptionType, otSample);
    EXPECT_TRUE(bubbles[i]->isVisible());
    EXPECT_EQ(bubbles[i]->geometry().right() + 1, sample->width() - 16) << "right-aligned";
    EXPECT_EQ(bubbles[i]->geometry().bottom() + 1, below - 8) << "stacked upwards from the bottom";
    EXPECT_GE(bubbles[i]->x(), sample->width() / 5) << "at most four fifths of the width";
    below = bubbles[i]->y();
  }
  const QLabel* caption = Panel()->SampleLabel();
  EXPECT_EQ(caption->text(), u"Here are some questions you can try:"_s);
  EXPECT_TRUE(caption->isVisible());
  EXPECT_EQ(caption->geometry().bottom() + 1, below - 8);
  EXPECT_EQ(caption->geometry().right() + 1, sample->width() - 16);

  // A narrower window wraps a question onto more lines; the stack still ends above the input.
  const int oneLine = bubbles.front()->height();
  FWindow->resize(260, FWindow->height());
  QTRY_COMPARE(sample->width(), Panel()->Transcript()->width());
  QTRY_VERIFY(bubbles.front()->height() > oneLine);
  EXPECT_EQ(bubbles.front()->geometry().bottom() + 1, sample->height() - 4 - 8);
  EXPECT_LE(bubbles.front()->width(), sample->width() - sample->width() / 5 - 16);

  QTest::mouseClick(bubbles[1], Qt::LeftButton, {}, bubbles[1]->rect().center());
  QTRY_VERIFY(!Panel()->SamplePanel()->isVisible());
  WaitForAnswer();
  const QList<TAIChatMessage> stored = Stored();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].Type, AIAssistantChatMessageTypeRequest);
  EXPECT_EQ(stored[0].RawMessage, questions[1]);
  EXPECT_TRUE(Panel()->InputBox()->toPlainText().isEmpty());
  EXPECT_FALSE(Panel()->SamplePanel()->isVisible()) << "a chat with messages offers none";
}

// A chat whose configuration is gone offers nothing to ask.
TEST_F(AIAssistantFrameTest, AChatWithoutItsConfigurationOffersNoSampleQuestions)
{
  OpenFrame();
  NewChat();
  QTRY_VERIFY(Panel()->SamplePanel()->isVisible());
  VisibleAIAssistantConfigs.clear();
  AIAssistantConfigs.clear();
  PushOptionsToLibcc();
  Panel()->UpdateControls();
  EXPECT_FALSE(Panel()->SamplePanel()->isVisible());
  EXPECT_TRUE(Panel()->DeletedConfigBar()->isVisible());
}

TEST_F(AIAssistantFrameTest, TheSampleQuestionsInBothThemes)
{
  OpenFrame();
  NewChat();
  QTRY_VERIFY(Panel()->SamplePanel()->isVisible());
  const std::vector<TMendShot> shots = ShootWindow(u"ai-chat-sample-questions"_s, true, [&] { Panel()->UpdateControls(); });
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    for (const TAIAssistantChatOptionPanel* bubble : Panel()->SampleBubbles()) {
      const QRect border = InWindow(bubble, QRect(bubble->width() / 2, 0, 4, 1));
      EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, border)),
                ThemeQColor(TThemeColor::ChatSampleBorder, theme))
        << ShotName(shot) << ": the frame of " << bubble->Text.toStdString();
      const QRect fill = InWindow(bubble, QRect(2, 2, 4, bubble->height() - 4));
      EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, fill)), ThemeQColor(TThemeColor::ChatBack, theme))
        << ShotName(shot) << ": inside the frame";
      EXPECT_GE(AreaContrast(shot.Image, InWindow(bubble, bubble->TextRect())), TextContrastMinimum)
        << ShotName(shot) << ": " << bubble->Text.toStdString();
    }
    const QLabel* caption = Panel()->SampleLabel();
    EXPECT_GE(AreaContrast(shot.Image, InWindow(caption, caption->rect())), TextContrastMinimum)
      << ShotName(shot) << ": the caption";
  }
}

} // namespace

namespace {

// Find walks the whole loaded chat: a message far above the view, which has no panel yet, gets
// one when it holds the text, and the view goes to its match; messages without it stay unmade.
TEST_F(AIAssistantFrameTest, FindReachesAMessageFarAboveTheViewAndBringsItIntoView)
{
  ASSERT_FALSE(StoreChat(50, [](int i) {
                 return i == 2 ? u"Where is the walrus of the north?"_s : u"Message %1 with a few words to wrap."_s.arg(i);
               }).isEmpty());
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  ASSERT_EQ(Panel()->Messages().size(), 50);
  ASSERT_EQ(Panel()->MessagePanels()[2], nullptr) << "far above the view";
  QTest::keyClick(Panel()->InputBox(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(FFrame->FindBox(), u"walrus"_s);
  QTest::keyClick(FFrame->FindBox(), Qt::Key_Return);
  QTRY_VERIFY(Panel()->MessagePanels()[2] && Panel()->MessagePanels()[2]->ValuePanels()[0]->FindTextFound());
  const TAIAssistantChatMessagePanel* found = Panel()->MessagePanels()[2];
  const QScrollBar* bar = Panel()->Transcript()->verticalScrollBar();
  QTRY_VERIFY(found->y() - bar->value() < Panel()->Transcript()->viewport()->height() &&
              found->y() + found->height() - bar->value() > 0);
  EXPECT_EQ(Panel()->MessagePanels()[20], nullptr) << "a message between without the text is not made";
}

} // namespace

namespace {

// A tab that offers itself to a chat, as a form with a form service does.
class TOfferedTab : public TBaseForm {
public:
  TOfferedTab(const QString& title, bool offered) : FOffered(offered) { setWindowTitle(title); }

  STAIChatAttachFormInfo ObtainAIChatAttachmentInfo(bool) override
  {
    STAIChatAttachFormInfo info;
    if (!FOffered)
      return info;
    info.BubbleCaption = windowTitle();
    info.Form = this;
    info.FormServiceHandle = this;
    return info;
  }

private:
  bool FOffered;
};

// Attach Tabs lists the open tabs that offer themselves, each with a check box: Attach waits for a
// checked one, the checked tab gets its bubble under the input box, and when the dialog opens again
// the attached tab stands checked and cannot be unchecked; closing the tab takes its bubble away.
TEST_F(AIAssistantFrameTest, AttachTabsListsTheOfferedTabsAndAttachesTheCheckedOne)
{
  auto sales = std::make_unique<TOfferedTab>(u"Sales Query"_s, true);
  auto plain = std::make_unique<TOfferedTab>(u"Start Page"_s, false);
  auto stock = std::make_unique<TOfferedTab>(u"Stock Report"_s, true);
  OpenFrame();
  FFrame->SetOpenTabs([&] { return QList<TBaseForm*>{sales.get(), plain.get(), stock.get()}; });
  NewChat();
  QAction* attachTabs = Panel()->AttachMenu()->findChild<QAction*>(u"miAttachForms"_s);
  ASSERT_NE(attachTabs, nullptr);
  QTest::mouseClick(Panel()->AttachButton(), Qt::LeftButton);
  QTRY_VERIFY(Panel()->AttachMenu()->isVisible());
  EXPECT_TRUE(attachTabs->isVisible()) << "open tabs offer themselves";
  EXPECT_EQ(attachTabs->text(), u"Attach Tabs..."_s);
  attachTabs->trigger();
  Panel()->AttachMenu()->hide();
  QPointer<TAIAssistantAttachFormsDialog> dialog = Panel()->findChild<TAIAssistantAttachFormsDialog*>();
  ASSERT_FALSE(dialog.isNull());
  QTRY_VERIFY(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), u"Attach Tabs"_s);
  QStandardItemModel* model = dialog->Model();
  ASSERT_EQ(model->rowCount(), 2) << "the tab that offers nothing is left out";
  EXPECT_EQ(model->item(0)->text(), u"Sales Query"_s);
  EXPECT_EQ(model->item(1)->text(), u"Stock Report"_s);
  EXPECT_FALSE(dialog->AttachButton()->isEnabled()) << "nothing checked yet";
  QTreeView* tree = dialog->FormTree()->VTree;
  tree->setFocus();
  tree->setCurrentIndex(model->index(1, 0));
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(model->item(1)->checkState(), Qt::Checked);
  ASSERT_TRUE(dialog->AttachButton()->isEnabled());
  QTest::mouseClick(dialog->AttachButton(), Qt::LeftButton);
  QTRY_VERIFY(dialog.isNull());
  TAIAssistantChatAttachmentPanel* strip = Panel()->AttachmentPanel();
  ASSERT_EQ(strip->FormBubbles().size(), 1);
  EXPECT_EQ(strip->FormBubbles().front()->Caption(), u"Stock Report"_s);
  EXPECT_EQ(strip->ObtainAttachedForms(true), QList<TBaseForm*>{stock.get()});

  Panel()->AttachTabs();
  dialog = Panel()->findChild<TAIAssistantAttachFormsDialog*>();
  ASSERT_FALSE(dialog.isNull());
  model = dialog->Model();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->item(1)->checkState(), Qt::Checked) << "the attached tab stands checked";
  EXPECT_FALSE(model->item(1)->isEnabled()) << "and only its bubble detaches it";
  EXPECT_EQ(model->item(0)->checkState(), Qt::Unchecked);
  QTest::keyClick(dialog->FormTree()->VTree, Qt::Key_Escape);
  QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
  EXPECT_EQ(strip->FormBubbles().size(), 1) << "Escape changes nothing";

  Panel()->RemoveAttachedForm(stock.get());
  EXPECT_TRUE(strip->FormBubbles().isEmpty()) << "a closed tab's bubble goes";
}

} // namespace

namespace {

QStringList SortedNames(QList<TCMBase*> objects)
{
  std::stable_sort(objects.begin(), objects.end(), [](TCMBase* a, TCMBase* b) {
    return TAIAssistantAttachSchemaDialog::CompareNodeObjects(a, b) < 0;
  });
  QStringList names;
  for (TCMBase* object : objects)
    names.append(object->FDisplayName_Cache);
  return names;
}

// The attach-schema tree lists the public cloud first, the private clouds by name and the local
// project last; under a cloud its own projects come before those others shared, connections
// before projects, names in natural order.
TEST(AIAttachSchemaDialog, CloudsProjectsAndConnectionsStandInTheirRanks)
{
  TCMPublicCloud publicCloud;
  TCMPrivateCloud beta, alpha;
  TCMProject local, own, archive, shared;
  TCMServer_SQLITE shop9, shop10;
  const std::pair<TCMBase*, QString> named[] = {
    {&publicCloud, u"Zeta Cloud"_s}, {&beta, u"Beta"_s},      {&alpha, u"alpha"_s},     {&local, u"My Connections"_s},
    {&own, u"Sales"_s},              {&archive, u"Archive"_s}, {&shared, u"Support"_s},  {&shop9, u"Shop 9"_s},
    {&shop10, u"Shop 10"_s}};
  for (const auto& [object, name] : named)
    object->FName_Cache = object->FDisplayName_Cache = name;
  shared.FCloudProjectIsSharedByOthers_Cache = true;
  shared.FCloudOwnerFullName_Cache = u"Other User"_s;
  shared.FCloudOwnerUserID_Cache = u"other@example.com"_s;
  const struct {
    const char* Where;
    QList<TCMBase*> Given;
    QStringList Expected;
  } cases[] = {
    {"the top", {&local, &beta, &publicCloud, &alpha}, {u"Zeta Cloud"_s, u"alpha"_s, u"Beta"_s, u"My Connections"_s}},
    {"a cloud's projects", {&shared, &own, &archive}, {u"Archive"_s, u"Sales"_s, u"Support"_s}},
    {"a project's children", {&own, &shop10, &shop9}, {u"Shop 9"_s, u"Shop 10"_s, u"Sales"_s}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SortedNames(c.Given), c.Expected) << c.Where;
}

} // namespace

namespace {

// The rows of the list of chats are drawn by the list's delegate: the provider's picture, the
// name and the time on the top line, the latest message in grey below. A right click on a chat
// offers Delete Chat and Rename Chat in the list; managing, it offers Select All, Unselect All and
// Invert Selection instead.
TEST_F(AIAssistantFrameTest, TheChatListsRowsShowEachChatAndItsMenuActsOnIt)
{
  OpenFrame();
  for (int i = 0; i < 3; ++i)
    NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  QTest::mouseClick(FFrame->ManageButton(), Qt::LeftButton);
  ASSERT_EQ(FFrame->Mode(), afmChatList);
  QListWidget* list = FFrame->SearchList();
  ASSERT_EQ(list->count(), 3);
  QListWidgetItem* asked = list->findItems(u"Chat 3"_s, Qt::MatchExactly).value(0);
  ASSERT_NE(asked, nullptr);
  const QString answer = TAIProviderTestService::DefaultAnswer().join(QString());
  QTRY_COMPARE(asked->data(TAIChatListDelegate::PreviewRole).toString(), answer);
  EXPECT_TRUE(list->findItems(u"Chat 1"_s, Qt::MatchExactly).value(0)->data(TAIChatListDelegate::PreviewRole).toString().isEmpty());
  const QRect rowRect = list->visualItemRect(asked);
  EXPECT_GE(rowRect.height(), 2 * 8 + 32) << "the provider's picture and two lines";

  const auto menuActions = [&](QListWidgetItem* row) {
    const QPoint at = row ? list->visualItemRect(row).center() : QPoint(4, list->viewport()->height() - 4);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &click);
    QStringList shown;
    for (QAction* action : FFrame->ChatListMenu()->actions())
      if (action->isVisible())
        shown.append(action->objectName());
    FFrame->ChatListMenu()->hide();
    return shown;
  };
  EXPECT_EQ(menuActions(asked), (QStringList{u"miChatListDelete"_s, u"miChatListRename"_s}));
  EXPECT_FALSE(FFrame->ChatListMenu()->isVisible());

  // Rename through the row's menu.
  menuActions(asked);
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
    box.edUserInput->setText(u"Customers"_s);
    box.btOK->click();
  });
  FFrame->ChatListMenu()->findChild<QAction*>(u"miChatListRename"_s)->trigger();
  QTRY_VERIFY(!list->findItems(u"Customers"_s, Qt::MatchExactly).isEmpty());
  EXPECT_TRUE(SessionNames(FFrame->SessionList()).contains(u"Customers"_s));

  // Delete through another row's menu, confirmed.
  QListWidgetItem* first = list->findItems(u"Chat 1"_s, Qt::MatchExactly).value(0);
  ASSERT_NE(first, nullptr);
  menuActions(first);
  QString question;
  AnswerNextBox(question, true);
  FFrame->ChatListMenu()->findChild<QAction*>(u"miChatListDelete"_s)->trigger();
  QTRY_VERIFY(!question.isEmpty());
  WaitForSessionOperations();
  EXPECT_EQ(question, u"Are you sure you want to delete \"Chat 1\"?"_s);
  EXPECT_EQ(SessionNames(FFrame->SessionList()), (QStringList{u"Customers"_s, u"Chat 2"_s}));
  EXPECT_EQ(list->count(), 2);

  // Managing, the menu checks.
  QTest::mouseClick(FFrame->ChatListEdit(), Qt::LeftButton);
  ASSERT_EQ(FFrame->Mode(), afmChatListManage);
  QListWidgetItem* second = list->findItems(u"Chat 2"_s, Qt::MatchExactly).value(0);
  EXPECT_EQ(menuActions(second),
            (QStringList{u"miChatListSelectAll"_s, u"miChatListUnselectAll"_s, u"miChatListInvertSelection"_s}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(second).center());
  ASSERT_EQ(second->checkState(), Qt::Checked);
  FFrame->ChatListMenu()->findChild<QAction*>(u"miChatListInvertSelection"_s)->trigger();
  EXPECT_EQ(second->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->findItems(u"Customers"_s, Qt::MatchExactly).value(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(FFrame->ChatListDelete()->isEnabled());
  FFrame->ChatListMenu()->findChild<QAction*>(u"miChatListSelectAll"_s)->trigger();
  EXPECT_EQ(second->checkState(), Qt::Checked);
  FFrame->ChatListMenu()->findChild<QAction*>(u"miChatListUnselectAll"_s)->trigger();
  EXPECT_EQ(second->checkState(), Qt::Unchecked);
  EXPECT_FALSE(FFrame->ChatListDelete()->isEnabled());
}

TEST_F(AIAssistantFrameTest, TheChatListsRowsInBothThemes)
{
  OpenFrame();
  NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  NewChat();
  ManageChats();
  QListWidget* list = FFrame->SearchList();
  QListWidgetItem* asked = list->findItems(u"Chat 1"_s, Qt::MatchExactly).value(0);
  ASSERT_NE(asked, nullptr);
  QTRY_VERIFY(!asked->data(TAIChatListDelegate::PreviewRole).toString().isEmpty());
  // The other chat checked: its row shows the check as the selection; the clicked row is
  // current, which shows nothing of its own while the list has check boxes.
  QListWidgetItem* checked = list->findItems(u"Chat 2"_s, Qt::MatchExactly).value(0);
  ASSERT_NE(checked, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(checked).center());
  ASSERT_EQ(checked->checkState(), Qt::Checked);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(asked).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(asked).center());
  ASSERT_EQ(asked->checkState(), Qt::Unchecked);
  ASSERT_TRUE(asked->isSelected());
  const std::vector<TMendShot> shots = ShootWindow(u"ai-chat-list-rows"_s, true);
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    const QRect row = list->visualItemRect(asked);
    const auto place = [&](const QRect& area) { return InWindow(list->viewport(), area); };
    const QFontMetrics metrics(list->font());
    // The name's line and the preview's line right of the picture, the check box left of it.
    const QRect name(row.left() + 80, row.top() + 8, 60, metrics.height());
    const QRect preview(row.left() + 80, row.bottom() + 1 - 8 - metrics.height(), 120, metrics.height());
    EXPECT_GE(AreaContrast(shot.Image, place(name)), TextContrastMinimum) << ShotName(shot) << ": the name";
    EXPECT_TRUE(HasPaintedPixel(shot.Image.copy(DeviceArea(shot.Image, place(preview))))) << ShotName(shot);
    EXPECT_GE(AreaContrast(shot.Image, place(preview)), TextContrastMinimum) << ShotName(shot) << ": the preview";
    const QRect time(row.right() - 12 - 40, row.top() + 8, 40, metrics.height());
    EXPECT_GE(AreaContrast(shot.Image, place(time)), TextContrastMinimum) << ShotName(shot) << ": the time";
    const QColor listBack = DominantColor(shot.Image, DeviceArea(shot.Image, place(QRect(0, list->viewport()->height() - 40, 40, 30))));
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, place(row.adjusted(0, 0, 0, -1)))), listBack)
      << ShotName(shot) << ": an unchecked row, current or not, is not drawn as selected";
    const QRect checkedRow = list->visualItemRect(checked);
    const QColor selection = DominantColor(shot.Image, DeviceArea(shot.Image, place(checkedRow.adjusted(0, 0, 0, -1))));
    EXPECT_GE(ContrastRatio(selection, listBack), 1.2) << ShotName(shot) << ": the checked row stands out";
    const QRect checkedName(checkedRow.left() + 80, checkedRow.top() + 8, 40, metrics.height());
    const QRect checkedTime(checkedRow.right() - 12 - 40, checkedRow.top() + 8, 40, metrics.height());
    EXPECT_GE(AreaContrast(shot.Image, place(checkedName)), TextContrastMinimum) << ShotName(shot) << ": a checked name";
    EXPECT_GE(AreaContrast(shot.Image, place(checkedTime)), TextContrastMinimum) << ShotName(shot) << ": a checked time";
    // A line under each row, across it.
    const QRect line = DeviceArea(shot.Image, place(QRect(row.left() + 4, row.bottom(), row.width() - 8, 1)));
    EXPECT_NE(DominantColor(shot.Image, line), listBack) << ShotName(shot) << ": the line under the row";
  }
}

} // namespace

namespace {

// What a row of the search list shows: its kind and its texts.
QString SearchRowText(const QListWidgetItem* row)
{
  if (row->data(TAIChatListDelegate::HeaderRowRole).toBool())
    return u"header: "_s + row->text();
  if (row->data(TAIChatListDelegate::ChatRowRole).toBool())
    return u"chat: "_s + row->text();
  if (!row->data(TAIChatListDelegate::HitRowRole).toBool())
    return u"note: "_s + row->text();
  const bool answer = row->data(TAIChatListDelegate::MessageTypeRole).toInt() == AIAssistantChatMessageTypeResponse;
  return (answer ? u"answer in "_s : u"request in "_s) + row->text() + u": "_s +
         row->data(TAIChatListDelegate::HitTextRole).toString();
}

TEST_F(AIAssistantFrameTest, TheSearchListsFoundChatsAndMessagesUnderHeadersAndDrawsTheirMarks)
{
  OpenFrame();
  NewChat();
  FProvider.SetAnswer({u"This chat "_s, u"answers it."_s});
  Ask(u"Which chat is the longest?"_s);
  WaitForAnswer();
  QTest::mouseClick(FFrame->ManageButton(), Qt::LeftButton);
  ASSERT_EQ(FFrame->Mode(), afmChatList);
  QListWidget* list = FFrame->SearchList();
  QTest::keyClicks(FFrame->SearchBox(), u"chat"_s);
  const auto shown = [list] {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
      texts.append(SearchRowText(list->item(i)));
    return texts;
  };
  QTRY_COMPARE(shown().size(), 5);
  QTRY_COMPARE(FFrame->SearchesRunning(), 0);
  QStringList rows = shown();
  EXPECT_EQ(rows.mid(0, 3), (QStringList{u"header: Chats"_s, u"chat: Chat 1"_s, u"header: Messages"_s}));
  QStringList hits = rows.mid(3);
  hits.sort();
  EXPECT_EQ(hits, (QStringList{u"answer in Chat 1: This chat answers it."_s,
                               u"request in Chat 1: Which chat is the longest?"_s}));
  QListWidgetItem* header = list->item(0);
  EXPECT_FALSE(header->flags() & Qt::ItemIsSelectable) << "a header is no choice";
  QListWidgetItem* answer = nullptr;
  for (int i = 3; i < list->count(); ++i)
    if (list->item(i)->data(TAIChatListDelegate::MessageTypeRole).toInt() == AIAssistantChatMessageTypeResponse)
      answer = list->item(i);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(list->visualItemRect(header).height(), 36);
  EXPECT_GE(list->visualItemRect(answer).height(), 2 * 8 + 32);
  list->setCurrentItem(nullptr);
  list->clearSelection();

  const std::vector<TMendShot> shots = ShootWindow(u"ai-chat-search-rows"_s, true);
  ASSERT_EQ(shots.size(), 4u);
  const QFontMetrics metrics(list->font());
  for (const TMendShot& shot : shots) {
    const auto place = [&](const QRect& area) { return InWindow(list->viewport(), area); };
    const QRect headerRow = list->visualItemRect(header);
    EXPECT_GE(AreaContrast(shot.Image, place(QRect(headerRow.left() + 8, headerRow.top() + 4, 60, headerRow.height() - 8))),
              TextContrastMinimum)
      << ShotName(shot) << ": the header's name";
    const QRect row = list->visualItemRect(answer);
    const QRect name(row.left() + 8, row.top() + 8, 40, metrics.height());
    EXPECT_GE(AreaContrast(shot.Image, place(name)), TextContrastMinimum) << ShotName(shot) << ": the chat's name";
    const QRect bottom(row.left() + 8, row.bottom() + 1 - 8 - metrics.height(), row.width() - 20, metrics.height());
    const QRect picture(bottom.left(), bottom.top() + (bottom.height() - 16) / 2, 16, 16);
    const QRect devicePicture = DeviceArea(shot.Image, place(picture));
    const QColor rowBack = DominantColor(shot.Image, DeviceArea(shot.Image, place(row)));
    EXPECT_LT(PixelsNear(shot.Image, devicePicture, rowBack), devicePicture.width() * devicePicture.height() * 9 / 10)
      << ShotName(shot) << ": the answering provider's picture";
    // "This chat answers it.": the match after "This " stands on the mark in the mark's ink.
    const int textLeft = picture.right() + 1 + 4;
    const QRect mark(textLeft + metrics.horizontalAdvance(u"This "_s), bottom.top(),
                     metrics.horizontalAdvance(u"chat"_s), bottom.height());
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    const QRect deviceMark = DeviceArea(shot.Image, place(mark));
    EXPECT_EQ(DominantColor(shot.Image, deviceMark), ThemeQColor(TThemeColor::ChatFindHighlight, theme))
      << ShotName(shot) << ": the match's mark";
    EXPECT_GT(PixelsNear(shot.Image, deviceMark, ThemeQColor(TThemeColor::ChatSearchHitText, theme)), 0)
      << ShotName(shot) << ": the match's ink";
    const QRect before(textLeft, bottom.top(), metrics.horizontalAdvance(u"This"_s), bottom.height());
    EXPECT_EQ(PixelsNear(shot.Image, DeviceArea(shot.Image, place(before)), ThemeQColor(TThemeColor::ChatFindHighlight, theme)), 0)
      << ShotName(shot) << ": the text before the match is not marked";
    EXPECT_GE(AreaContrast(shot.Image, place(before)), TextContrastMinimum) << ShotName(shot) << ": the grey text";
  }

  // A found message leads to its chat.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(answer).center());
  EXPECT_EQ(FFrame->Mode(), afmChat);
  EXPECT_EQ(FFrame->CurrentSession()->Name, u"Chat 1"_s);
}

} // namespace

namespace {

// A found message far back in a long chat (older than the part the chat opens with): a click on
// its row opens the chat scrolled to it, with the search text marked inside it where the user
// sees it.
TEST_F(AIAssistantFrameTest, AClickOnAFoundMessageScrollsItsChatToItAndMarksTheText)
{
  const QString longChat = StoreChat(120, [](int i) {
    return i == 11 ? u"The walrus of the north eats the orders of the south."_s
                   : u"Message %1 with a few words to wrap onto its lines."_s.arg(i);
  });
  ASSERT_FALSE(longChat.isEmpty());
  ASSERT_FALSE(StoreChat(0, {}).isEmpty());
  OpenFrame();
  ASSERT_EQ(FFrame->SessionList().size(), 2);
  for (const TAIChatSession& session : FFrame->SessionList())
    if (session.Uuid != longChat)
      FFrame->SelectSession(session.Uuid);
  QTest::mouseClick(FFrame->ManageButton(), Qt::LeftButton);
  QTest::keyClicks(FFrame->SearchBox(), u"walrus"_s);
  QListWidget* list = FFrame->SearchList();
  const auto hitRow = [list]() -> QListWidgetItem* {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(TAIChatListDelegate::HitRowRole).toBool())
        return list->item(i);
    return nullptr;
  };
  QTRY_VERIFY(hitRow() != nullptr);
  QTRY_COMPARE(FFrame->SearchesRunning(), 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(hitRow()).center());

  EXPECT_EQ(FFrame->Mode(), afmChat);
  ASSERT_EQ(FFrame->CurrentSession()->Uuid, longChat);
  // The message stands in the older history, which is read on a worker.
  QTRY_VERIFY(Panel()->ActiveMessagePanel() != nullptr);
  EXPECT_EQ(Panel()->Messages().size(), 120) << "the parts up to the message came at once";
  const TAIAssistantChatMessagePanel* found = Panel()->ActiveMessagePanel();
  ASSERT_TRUE(found->Message());
  EXPECT_EQ(found->Message()->UnixTimestamp, 1011) << "the message that was clicked";
  // Made as it came near the view, the answer still shows who answered, above its text.
  ASSERT_FALSE(found->ValuePanels().isEmpty());
  EXPECT_TRUE(found->HeaderLabel()->isVisible());
  EXPECT_LT(found->HeaderLabel()->geometry().bottom(), found->ValuePanels().front()->y());
  QWidget* viewport = Panel()->Transcript()->viewport();
  const QRect shown(found->mapTo(viewport, QPoint(0, 0)), found->size());
  EXPECT_TRUE(viewport->rect().contains(shown)) << "the message stands whole in the view";
  // The view as the user sees it: the mark is there, inside the message.
  const TAIAssistantChatMessageValuePanel* value = found->ActiveValuePanel();
  ASSERT_NE(value, nullptr);
  ASSERT_NE(value->ValueControl(), nullptr);
  EXPECT_TRUE(value->ValueControl()->hasFocus()) << "the message's text takes the focus";
  // The view as the user sees it: the match stands selected inside the message, and nothing
  // else in view is marked.
  const QImage view = viewport->grab().toImage();
  const QColor selected = value->ValueControl()->palette().color(QPalette::Highlight);
  const QColor mark = ThemeQColor(TThemeColor::ChatFindHighlight, themeWindows);
  const QRect inMessage = DeviceArea(view, shown & viewport->rect());
  EXPECT_GT(PixelsNear(view, inMessage, selected), 100) << "the found text is selected in the message";
  const QRect outside = DeviceArea(view, QRect(0, shown.bottom() + 1, viewport->width(), viewport->height()));
  EXPECT_EQ(PixelsNear(view, outside, selected) + PixelsNear(view, outside, mark), 0) << "and nothing below it";
}

} // namespace

namespace {

// Every text of a chat reads on its background in both themes at 1x and 2x: the answering
// configuration and time over an answer, a request in its bubble, an answer, its "Stopped", an
// error, a system note, and the configuration with its model under the input box.
TEST_F(AIAssistantFrameTest, EveryTextOfAChatReadsInBothThemes)
{
  {
    Engine::TAISessionStore store(FFolder.filePath(u"chats.sqlite"_s));
    ASSERT_TRUE(store.Open());
    const auto session = store.AddSession({}, AIAssistantConfigs.front()->FUUID_Cache);
    ASSERT_TRUE(session);
    const struct {
      Engine::TAIMessageKind Kind;
      QString Text;
      Engine::TAIMessageState State;
    } messages[] = {
      {Engine::TAIMessageKind::Request, u"Which orders are large?"_s, Engine::TAIMessageState::Complete},
      {Engine::TAIMessageKind::Response, u"These orders are large."_s, Engine::TAIMessageState::Stopped},
      {Engine::TAIMessageKind::Request, u"And the small ones?"_s, Engine::TAIMessageState::Complete},
      {Engine::TAIMessageKind::Error, u"The provider refused the request."_s, Engine::TAIMessageState::Complete},
      {Engine::TAIMessageKind::SystemMessage, u"This chat was forked."_s, Engine::TAIMessageState::Complete},
    };
    int created = 1000;
    for (const auto& given : messages) {
      Engine::TAIStoredMessage message;
      message.Kind = given.Kind;
      message.Text = given.Text;
      message.State = given.State;
      message.ConfigUuid = AIAssistantConfigs.front()->FUUID_Cache;
      message.ConfigName = u"Local"_s;
      message.Model = u"test-model"_s;
      message.Created = created++;
      ASSERT_TRUE(store.AddMessage(session->Uuid, message));
    }
  }
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  ASSERT_EQ(Panel()->MessagePanels().size(), 5);
  EXPECT_GE(FFrame->ChatList()->width(), FFrame->ChatList()->ObtainFitWidth())
    << "the picker shows the chat's whole name, made before the frame had its width";
  QWidget* window = FWindow.get();
  const auto places = [&] {
    QList<TContrastPlace> found = LabelPlaces(Panel()->Transcript()->widget(), window);
    for (const TAIAssistantChatMessagePanel* message : Panel()->MessagePanels())
      for (const TAIAssistantChatMessageValuePanel* value : message ? message->ValuePanels() : QList<TAIAssistantChatMessageValuePanel*>())
        if (const QWidget* control = value->ValueControl())
          found.append({"text \"" + message->Message()->RawMessage.toStdString() + '"',
                        QRect(control->mapTo(window, QPoint(0, 0)), control->size()) & window->rect()});
    const TAIAssistantComboBox* configs = Panel()->ConfigBox();
    const QFontMetrics metrics(configs->font());
    const int modelLeft = 4 + 16 + 4 + metrics.horizontalAdvance(u"Local"_s) + 4 + metrics.horizontalAdvance(u"("_s);
    found.append({"the model of the configuration",
                  QRect(configs->mapTo(window, QPoint(modelLeft, 2)),
                        QSize(metrics.horizontalAdvance(u"test-model"_s), configs->height() - 4))});
    return found;
  };
  ExpectContrastInShots(window, u"ai-chat-texts"_s, places, [&](bool) {
    FFrame->ApplyTheme();
    Panel()->UpdateControls();
  }, u"ai"_s);

  // A chat whose configuration is hidden shows its requests in grey bubbles: their text reads too.
  AIAssistantConfigs.front()->FIsHidden_Cache = true;
  const auto requests = [&] {
    QList<TContrastPlace> found;
    for (const TAIAssistantChatMessagePanel* message : Panel()->MessagePanels())
      if (message && message->IsRequest())
        for (const TAIAssistantChatMessageValuePanel* value : message->ValuePanels())
          if (const QWidget* control = value->ValueControl())
            found.append({"request \"" + message->Message()->RawMessage.toStdString() + '"',
                          QRect(control->mapTo(window, QPoint(0, 0)), control->size())});
    return found;
  };
  const std::vector<TMendShot> grey = ExpectContrastInShots(window, u"ai-chat-grey-requests"_s, requests, [&](bool dark) {
    FFrame->ApplyTheme();
    Panel()->UpdateControls();
    EXPECT_EQ(Panel()->MessagePanels()[0]->ValuePanels()[0]->PanelColor(),
              ThemeQColor(TThemeColor::ChatRequestGreyBack, dark ? themeDark : themeWindows));
  }, u"ai"_s);
  EXPECT_EQ(grey.size(), 4u);
}

// How a conversation looks: a request is a rounded bubble at the right, a request under an
// answer starts a new turn further down than a message under a request, a note is a rounded
// pill in the middle, and an answer's header shows the provider's picture, the configuration and
// how long ago it came, the model only while the mouse is over it; the times move on.
TEST_F(AIAssistantFrameTest, MessagesStandInRoundedFramesUnderAHeaderOfWhoAnsweredAndWhen)
{
  const qint64 answered = QDateTime::currentSecsSinceEpoch() - 57;
  {
    Engine::TAISessionStore store(FFolder.filePath(u"chats.sqlite"_s));
    ASSERT_TRUE(store.Open());
    const auto session = store.AddSession({}, AIAssistantConfigs.front()->FUUID_Cache);
    ASSERT_TRUE(session);
    const std::pair<Engine::TAIMessageKind, QString> messages[] = {
      {Engine::TAIMessageKind::Request, u"Which orders are large?"_s},
      {Engine::TAIMessageKind::Response, u"These orders are large."_s},
      {Engine::TAIMessageKind::Request, u"And the small ones?"_s},
      {Engine::TAIMessageKind::Request, u"Any at all?"_s},
      {Engine::TAIMessageKind::SystemMessage, u"This chat was forked."_s},
    };
    for (const auto& [kind, text] : messages) {
      Engine::TAIStoredMessage message;
      message.Kind = kind;
      message.Text = text;
      message.ConfigUuid = AIAssistantConfigs.front()->FUUID_Cache;
      message.ConfigName = u"Local"_s;
      message.Provider = AIAssistantProviderOpenAI_Compatible;
      message.Model = u"test-model"_s;
      message.Created = answered;
      ASSERT_TRUE(store.AddMessage(session->Uuid, message));
    }
  }
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  const QList<TAIAssistantChatMessagePanel*>& panels = Panel()->MessagePanels();
  ASSERT_EQ(panels.size(), 5);
  for (const TAIAssistantChatMessagePanel* panel : panels)
    ASSERT_NE(panel, nullptr);
  TAIAssistantChatMessagePanel* answer = panels[1];

  const auto gapAbove = [&](int i) { return panels[i]->y() - (panels[i - 1]->geometry().bottom() + 1); };
  EXPECT_EQ(gapAbove(1), 4) << "an answer under its request";
  EXPECT_EQ(gapAbove(2), 20) << "a request under an answer starts a new turn";
  EXPECT_EQ(gapAbove(3), 4) << "a request under a request";
  for (const int i : {0, 2, 3})
    EXPECT_EQ(panels[i]->FrameRect().right() + 1, panels[i]->width()) << "request " << i << " hugs the right edge";
  const QRect note = panels[4]->FrameRect();
  EXPECT_LE(std::abs(note.center().x() - panels[4]->width() / 2), 1) << "the note stands in the middle";
  EXPECT_EQ(panels[4]->FrameDiameter(), 24);
  EXPECT_EQ(panels[0]->FrameDiameter(), 10);

  // The header: the provider's picture, then the configuration, then the time.
  EXPECT_FALSE(answer->ProviderIcon()->pixmap().isNull());
  EXPECT_EQ(answer->HeaderLabel()->text(), u"Local"_s);
  EXPECT_LT(answer->ProviderIcon()->geometry().right(), answer->HeaderLabel()->x());
  EXPECT_LT(answer->HeaderLabel()->geometry().right(), answer->TimeLabel()->x());
  EXPECT_LT(answer->TimeLabel()->geometry().bottom(), answer->FrameRect().top());
  if (QDateTime::currentSecsSinceEpoch() - answered < 59)
    EXPECT_EQ(answer->TimeLabel()->text(), u"Just now  "_s);
  for (const int i : {0, 4})
    EXPECT_TRUE(panels[i]->TimeLabel()->isHidden()) << "requests and notes have no header";
  QCursor::setPos(answer->mapToGlobal(QPoint(5, 5)));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), answer->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(answer, &enter);
  QTRY_VERIFY(answer->TimeLabel()->text().endsWith(u"  test-model"_s));
  QCursor::setPos(FWindow->mapToGlobal(QPoint(FWindow->width() - 2, 2)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(answer, &leave);
  QTRY_VERIFY(!answer->TimeLabel()->text().contains(u"test-model"_s));
  EXPECT_EQ(FFrame->ElapsedTimer()->interval(), 15000);
  EXPECT_TRUE(FFrame->ElapsedTimer()->isActive());
  FFrame->hide();
  EXPECT_FALSE(FFrame->ElapsedTimer()->isActive()) << "no clock while the pane is hidden";
  FFrame->show();
  EXPECT_TRUE(FFrame->ElapsedTimer()->isActive());
  QTRY_COMPARE_WITH_TIMEOUT((FFrame->RefreshElapsedTime(), answer->TimeLabel()->text()), u"1 minute ago  "_s, 10000);

  const std::vector<TMendShot> shots =
    ShootWindow(u"ai-chat-message-frames"_s, true, [&] { Panel()->UpdateControls(); });
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    const QColor back = ThemeQColor(TThemeColor::ChatBack, theme);
    const auto pixel = [&](const QWidget* widget, QPoint at) {
      const QRect device = DeviceArea(shot.Image, InWindow(widget, QRect(at, QSize(1, 1))));
      return QColor(shot.Image.pixel(device.topLeft()));
    };
    for (const auto& [panel, fill] : {std::pair{panels[0], TThemeColor::ChatRequestBack},
                                      std::pair{panels[4], TThemeColor::ChatSystemBack}}) {
      const QRect frame = panel->FrameRect();
      EXPECT_EQ(pixel(panel, QPoint(frame.left() + 4, frame.center().y())), ThemeQColor(fill, theme))
        << ShotName(shot) << ": inside the frame at its left";
      EXPECT_EQ(pixel(panel, frame.topLeft()), back) << ShotName(shot) << ": the frame's corner is round";
      EXPECT_EQ(pixel(panel, frame.bottomRight()), back) << ShotName(shot) << ": and so is the opposite one";
    }
    const QRect icon = InWindow(answer->ProviderIcon(), answer->ProviderIcon()->rect());
    EXPECT_GE(AreaContrast(shot.Image, icon), MarkContrastMinimum) << ShotName(shot) << ": the provider's picture";
    EXPECT_GE(AreaContrast(shot.Image, InWindow(answer->TimeLabel(), answer->TimeLabel()->rect())), TextContrastMinimum)
      << ShotName(shot) << ": the time";
  }
}

} // namespace

namespace {

// A saved AI action's conversation continued in a new chat: the frame leaves the list of chats
// and shows the new chat, which holds the action's request and its answer.
TEST_F(AIAssistantFrameTest, AnAIQueryContinuedInANewChatOpensThatChatWithItsConversation)
{
  OpenFrame();
  NewChat();
  const QString first = FFrame->CurrentSession()->Uuid;
  FFrame->EnterSearchMode();
  ASSERT_NE(FFrame->Mode(), afmChat);

  Engine::TAIQueryValues values;
  values.Name = u"Customers"_s;
  values.QueryType = 9;
  values.ResultType = 2;
  values.Request = u"List the customers."_s;
  QString error;
  const TDeverirHandle query =
    Engine::AddAIQuery(FFacade->Handle(), Engine::ContextLocalProjectOf(FFacade->Handle()), values, error);
  ASSERT_NE(query, 0u) << error.toStdString();
  const TDeverirHandle config = AIAssistantConfigs.front()->FCCHandle;
  ASSERT_NE(config, 0u);
  // The run and the continue go on workers, as the action's panel does them.
  const auto onWorker = [](const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
      work();
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    worker.join();
  };
  TDeverirHandle result = 0;
  onWorker([&] {
    QMap<int32_t, TDeverirHandle> inputs{{2, CCDeverir->variantCreateString(u"SELECT 1"_s)}};
    result = CCDeverir->aiAssistantExecuteQuery(0, query, config, inputs);
    for (const TDeverirHandle input : inputs)
      CCDeverir->variantDelete(input);
  });
  ASSERT_NE(result, 0u);
  onWorker([&] { CCDeverir->aiAssistantContinueQuerySession(result); });

  QTRY_VERIFY(FFrame->CurrentSession() && FFrame->CurrentSession()->Uuid != first);
  EXPECT_EQ(FFrame->Mode(), afmChat);
  EXPECT_TRUE(FFrame->SearchBox()->text().isEmpty());
  EXPECT_EQ(FFrame->SessionList().size(), 2);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Panel()->isVisible());
  QTRY_COMPARE(Panel()->Messages().size(), 2);
  EXPECT_EQ(Panel()->Messages()[0].Type, AIAssistantChatMessageTypeRequest);
  EXPECT_TRUE(Panel()->Messages()[0].RawMessage.startsWith(u"List the customers."_s));
  EXPECT_EQ(Panel()->Messages()[1].Type, AIAssistantChatMessageTypeResponse);
  EXPECT_EQ(Panel()->Messages()[1].RawMessage, TAIProviderTestService::DefaultAnswer().join(QString()));
  CCDeverir->aiAssistantFreeQueryResult(result);
}

} // namespace

namespace {

// The pane follows the options as the options dialog's OK hands them over: turned off, the
// assistant leaves the list of chats for the panel that asks to enable it; a configuration added
// is offered by the open chat, and the chat whose configuration went says so.
TEST_F(AIAssistantFrameTest, ThePaneFollowsTheOptionsWhenTheDialogChangesThem)
{
  OpenFrame();
  NewChat();
  ASSERT_NE(Panel(), nullptr);
  FFrame->EnterSearchMode();
  ASSERT_EQ(FFrame->Mode(), afmChatList);

  AIAssistantOptions.AIAssistantEnable = false;
  UpdateOptionsToLibCC();
  QTRY_VERIFY(FFrame->EmptyPanel()->isVisible());
  EXPECT_EQ(FFrame->Mode(), afmChat);
  EXPECT_TRUE(FFrame->EmptyLabel()->text().contains(u"enable AI Assistant in Options first"_s));
  EXPECT_FALSE(FFrame->NewButton()->isEnabled());

  AIAssistantOptions.AIAssistantEnable = true;
  UpdateOptionsToLibCC();
  QTRY_VERIFY(Panel() && Panel()->isVisible());
  EXPECT_TRUE(FFrame->NewButton()->isEnabled());

  TCMAIAssistantConfig* chatConfig = AIAssistantConfigs.front().get();
  AddConfig(AIAssistantProviderOllama, u"Other"_s);
  UpdateOptionsToLibCC();
  QTRY_COMPARE(Panel()->ConfigBox()->count(), 2);
  EXPECT_FALSE(Panel()->DeletedConfigBar() && Panel()->DeletedConfigBar()->isVisible());

  std::erase(VisibleAIAssistantConfigs, chatConfig);
  if (DefaultAIAssistantConfig == chatConfig)
    DefaultAIAssistantConfig = nullptr;
  std::erase_if(AIAssistantConfigs, [&](const auto& config) { return config.get() == chatConfig; });
  UpdateOptionsToLibCC();
  QTRY_VERIFY(Panel()->DeletedConfigBar() && Panel()->DeletedConfigBar()->isVisible());
  EXPECT_EQ(Panel()->ConfigBox()->count(), 1);
  EXPECT_FALSE(Panel()->SendButton()->isEnabled());
}

} // namespace

namespace {

// Find in a long chat goes back into the history not loaded yet: the newest match first, then
// the one in the older history, which is loaded in front of the transcript and brought into view.
TEST_F(AIAssistantFrameTest, FindGoesBackIntoTheOlderHistoryNotLoadedYet)
{
  // Typing finds back from the newest message.
  ASSERT_NO_FATAL_FAILURE(OpenChatAndFind(
    160,
    [](int i) {
      return i == 5     ? u"The first WALRUS came early."_s
             : i == 150 ? u"A late walrus."_s
                        : u"Message %1 with a few words."_s.arg(i);
    },
    u"walrus"_s, u"A late walrus."_s));
  EXPECT_EQ(Panel()->Messages().size(), 50) << "the newest match is loaded already";

  FindPrevious();
  QTRY_COMPARE(FoundText(), u"The first WALRUS came early."_s);
  EXPECT_GE(Panel()->Messages().size(), 155) << "the history from the match on came in front";
  EXPECT_EQ(Panel()->Messages().last().RawMessage, u"Message 159 with a few words."_s);
  const TAIAssistantChatMessagePanel* found = Panel()->ActiveMessagePanel();
  const QScrollBar* bar = Panel()->Transcript()->verticalScrollBar();
  QTRY_VERIFY(found->y() - bar->value() < Panel()->Transcript()->viewport()->height() &&
              found->y() + found->height() - bar->value() > 0);

  // Round again: back at the newest match, nothing more to load.
  FindPrevious();
  QTRY_COMPARE(FoundText(), u"A late walrus."_s);
}

// Going back past the oldest loaded message, the older history is searched on the service's
// worker: while that search is held the window goes on (its timers run) and the find box does
// not say "nothing found" (a text nowhere in the chat colours it once the search answered); once
// the search comes the find goes on, each Shift+F3 reaching the next older match, then round to
// the newest.
TEST_F(AIAssistantFrameTest, ABackwardFindSearchesTheOlderHistoryOnAWorkerAndGoesBackInOrder)
{
  const QList<int> matches = {3, 40, 90, 130, 185};
  ASSERT_FALSE(StoreChat(200, [&](int i) {
                 return matches.contains(i) ? u"Walrus number %1."_s.arg(i) : u"Message %1 with a few words."_s.arg(i);
               }).isEmpty());
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  QTRY_COMPARE(Panel()->Messages().size(), 50);
  FService->HoldSearches();
  auto release = qScopeGuard([&] { FService->ReleaseSearches(); });
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  QTest::keyClick(Panel()->InputBox(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(FFrame->FindBox(), u"narwhal"_s);
  QTRY_COMPARE(FService->HeldSearches(), 1);
  const int ticksAtHold = ticks;
  QTRY_VERIFY(ticks >= ticksAtHold + 5);
  EXPECT_FALSE(FindBoxSaysNotFound()) << "nothing is known before the older history answered";
  FService->ReleaseSearches();
  QTRY_VERIFY(FindBoxSaysNotFound());
  EXPECT_EQ(Panel()->Messages().size(), 50) << "no older message holds the text";

  QTest::keyClick(FFrame->FindBox(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(FFrame->FindBox(), u"walrus"_s);
  ASSERT_EQ(FFrame->FindBox()->text(), u"walrus"_s);
  QTRY_COMPARE(FoundText(), u"Walrus number 185."_s);
  EXPECT_FALSE(FindBoxSaysNotFound());

  FService->HoldSearches();
  FindPrevious();
  QTRY_COMPARE(FService->HeldSearches(), 1);
  EXPECT_EQ(Panel()->Messages().size(), 50) << "the search is still held";
  EXPECT_FALSE(FindBoxSaysNotFound());
  // Asked again while the search runs, the find waits for the same search.
  FindPrevious();
  EXPECT_EQ(FService->HeldSearches(), 1);
  FService->ReleaseSearches();
  QTRY_COMPARE(FoundText(), u"Walrus number 130."_s);

  for (const int expected : {90, 40, 3, 185}) {
    FindPrevious();
    QTRY_COMPARE(FoundText(), u"Walrus number %1."_s.arg(expected));
    EXPECT_FALSE(FindBoxSaysNotFound());
  }
  EXPECT_EQ(Panel()->Messages().last().RawMessage, u"Message 199 with a few words."_s);
}

// A chat cleared while the older history is searched for its find: the find ends there, with
// nothing found, and the chat stays empty.
TEST_F(AIAssistantFrameTest, AChatClearedWhileItsFindSearchesTheOlderHistoryEndsTheFindWithNothingFound)
{
  ASSERT_NO_FATAL_FAILURE(OpenChatAndFind(
    120,
    [](int i) {
      return i == 5     ? u"An early walrus."_s
             : i == 100 ? u"A late walrus."_s
                        : u"Message %1 with a few words."_s.arg(i);
    },
    u"walrus"_s, u"A late walrus."_s));
  // Back from there: past the oldest loaded message, with the newer ones still to go round to.
  FService->HoldSearches();
  auto release = qScopeGuard([&] { FService->ReleaseSearches(); });
  FindPrevious();
  QTRY_COMPARE(FService->HeldSearches(), 1);

  QString asked;
  AnswerNextBox(asked, true);
  FFrame->ClearSession();
  WaitForSessionOperations();
  QTRY_VERIFY(Panel()->Messages().isEmpty());
  FService->ReleaseSearches();
  QTRY_VERIFY(FindBoxSaysNotFound());
  EXPECT_TRUE(Panel()->Messages().isEmpty());
  EXPECT_EQ(FoundText(), QString());
}

// The older history a backward find searched is loaded into the chat before the window hears of
// it: when the chat's history is read again in between (an answer starting or ending) or the chat
// is cleared, the find ends with nothing found, no message shows twice, a cleared chat stays
// empty, and the next find goes on from the right message.
TEST_F(AIAssistantFrameTest, AChatReadAgainWhileItsFindsOlderHistoryComesInShowsEachMessageOnce)
{
  ASSERT_NO_FATAL_FAILURE(ChangeChatWhileItsFindsOlderHistoryComesIn(false));
  EXPECT_EQ(Panel()->Messages().size(), 115) << "the chat from the early match on";
  FindPrevious();
  QTRY_COMPARE(FoundText(), u"An early walrus."_s);
  FindPrevious();
  QTRY_COMPARE(FoundText(), u"A late walrus."_s);
}

TEST_F(AIAssistantFrameTest, AChatClearedWhileItsFindsOlderHistoryComesInStaysEmpty)
{
  ASSERT_NO_FATAL_FAILURE(ChangeChatWhileItsFindsOlderHistoryComesIn(true));
  EXPECT_TRUE(Panel()->Messages().isEmpty());
  EXPECT_EQ(FoundText(), QString());
}

// Older messages fetched as the transcript scrolls to its top come in front of the selected match,
// which stays on its message: the next find goes on from there.
TEST_F(AIAssistantFrameTest, TheSelectedMatchStaysOnItsMessageAsTheOlderHistoryComesInFront)
{
  ASSERT_NO_FATAL_FAILURE(OpenChatAndFind(
    120,
    [](int i) { return i == 80 || i == 110 ? u"Walrus number %1."_s.arg(i) : u"Message %1 with a few words."_s.arg(i); },
    u"walrus"_s, u"Walrus number 110."_s));
  Panel()->Transcript()->verticalScrollBar()->setValue(0);
  QTRY_VERIFY(Panel()->Messages().size() > 50);
  EXPECT_EQ(FoundText(), u"Walrus number 110."_s);
  FindPrevious();
  QTRY_COMPARE(FoundText(), u"Walrus number 80."_s);
}

} // namespace

namespace {

// A new chat is made on a worker: while another program holds the chat file locked the window
// goes on (its timers run), New and the picker wait and the pane says it is preparing; the chat
// comes once the file is free, and a lock that outlasts the store's patience is named in a box.
TEST_F(AIAssistantFrameTest, ALockedChatFileNeverFreezesTheWindow)
{
  OpenFrame();
  ASSERT_EQ(FFrame->CurrentSession(), nullptr);
  const QString connection = u"other-program"_s;
  {
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    other.setDatabaseName(FFolder.filePath(u"chats.sqlite"_s));
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    ASSERT_TRUE(lock.exec(u"BEGIN EXCLUSIVE"_s));
    QTest::mouseClick(FFrame->NewButton(), Qt::LeftButton);
    EXPECT_TRUE(FFrame->Preparing());
    EXPECT_FALSE(FFrame->NewButton()->isEnabled());
    EXPECT_FALSE(FFrame->ChatList()->isEnabled());
    EXPECT_EQ(FFrame->EmptyLabel()->text(), u"Preparing..."_s);
    QTRY_VERIFY(ticks >= 5);
    EXPECT_TRUE(FFrame->Preparing()) << "the store still waits for the file";
    lock.exec(u"ROLLBACK"_s);
    WaitForSessionOperations();
    ASSERT_NE(FFrame->CurrentSession(), nullptr);
    EXPECT_EQ(FFrame->CurrentSession()->Name, u"Chat 1"_s);
    EXPECT_TRUE(FFrame->NewButton()->isEnabled());

    ASSERT_TRUE(lock.exec(u"BEGIN EXCLUSIVE"_s));
    QString told;
    AnswerNextBox(told, true);
    QTest::mouseClick(FFrame->NewButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 20000);
    EXPECT_TRUE(told.contains(u"is locked by another program"_s)) << told.toStdString();
    WaitForSessionOperations();
    EXPECT_EQ(FFrame->SessionList().size(), 1) << "no chat was made";
    EXPECT_EQ(FFrame->CurrentSession()->Name, u"Chat 1"_s);
    lock.exec(u"ROLLBACK"_s);
    lock.finish();
    other.close();
  }
  QSqlDatabase::removeDatabase(connection);
}

} // namespace

namespace {

// The keys of the list of chats and its search box: a character typed in the list goes on in the
// search box as its whole text (the list's own "+" stays with it), Backspace takes the box's last
// character; Escape in the box clears its text, then leaves the list, and managing, is Done.
TEST_F(AIAssistantFrameTest, KeysTypedInTheListOfChatsGoOnInItsSearchBox)
{
  OpenFrame();
  NewChat();
  NewChat();
  FFrame->EnterSearchMode();
  ASSERT_EQ(FFrame->Mode(), afmChatList);
  QListWidget* list = FFrame->SearchList();
  QLineEdit* box = FFrame->SearchBox();
  const struct {
    const char* Name;
    QString Before;
    Qt::Key Key;
    QString Typed;
    QString After;
  } cases[] = {
    {"a letter replaces the text", u"old"_s, Qt::Key_W, u"w"_s, u"w"_s},
    {"a digit too", {}, Qt::Key_2, u"2"_s, u"2"_s},
    {"the list's plus stays with it", u"old"_s, Qt::Key_Plus, u"+"_s, u"old"_s},
    {"Backspace takes the last character", u"chat"_s, Qt::Key_Backspace, {}, u"cha"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      const QSignalBlocker quiet(box);
      box->setText(c.Before);
    }
    list->setFocus();
    QKeyEvent press(QEvent::KeyPress, c.Key, Qt::NoModifier, c.Typed);
    QApplication::sendEvent(list, &press);
    EXPECT_EQ(box->text(), c.After);
    EXPECT_EQ(box->hasFocus(), c.After != c.Before);
  }
  QTRY_COMPARE(FFrame->Mode(), afmChatSearch);

  box->setFocus();
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(box->text().isEmpty());
  QTRY_COMPARE(FFrame->Mode(), afmChatList);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(FFrame->Mode(), afmChat);

  FFrame->EnterSearchMode();
  FFrame->EnterManageMode();
  ASSERT_EQ(FFrame->Mode(), afmChatListManage);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(FFrame->Mode(), afmChatList) << "Escape is Done";
}

} // namespace

namespace {

// Dragging the pane's edge sends a run of sizes: the transcript is laid out once, at the last
// one, after they settle; the floating button follows each size at once.
TEST_F(AIAssistantFrameTest, AResizedPaneLaysItsTranscriptOutOnceTheSizesSettle)
{
  OpenFrame();
  NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  const TAIAssistantChatMessagePanel* answer = Panel()->MessagePanels().value(1);
  ASSERT_NE(answer, nullptr);
  const int before = answer->width();
  const QToolButton* bottom = Panel()->ScrollToBottomButton();
  for (const int width : {400, 380, 360, 340})
    FWindow->resize(width, FWindow->height());
  EXPECT_EQ(answer->width(), before) << "not laid out at each size";
  EXPECT_EQ(bottom->geometry().right() + 1 + 12, Panel()->Transcript()->viewport()->geometry().right() + 1)
    << "the floating button follows at once";
  QTRY_VERIFY(answer->width() < before);
  EXPECT_EQ(answer->width(), Panel()->Transcript()->viewport()->width() - 2 * 16);
}

} // namespace

namespace {

// Scrolled into the middle of a chat, a floating button left of the one to the newest message
// brings the message cut by the view's top edge into view from its start; at the top or the
// bottom of the chat it is not offered.
TEST_F(AIAssistantFrameTest, TheJumpButtonBringsTheMessageCutByTheTopIntoView)
{
  ASSERT_FALSE(
    StoreChat(30, [](int i) { return u"Message %1.\n\nWith a second paragraph.\n\nAnd a third one."_s.arg(i); })
      .isEmpty());
  OpenFrame();
  ASSERT_NE(Panel(), nullptr);
  QScrollBar* bar = Panel()->Transcript()->verticalScrollBar();
  QToolButton* jump = Panel()->ScrollToAboveButton();
  QTRY_VERIFY(bar->maximum() > 0);
  EXPECT_FALSE(jump->isVisible()) << "at the bottom";
  bar->setValue(0);
  EXPECT_FALSE(jump->isVisible()) << "at the top";

  // A place where a message stands across the top edge.
  const TAIAssistantChatMessagePanel* cut = nullptr;
  for (const TAIAssistantChatMessagePanel* panel : Panel()->MessagePanels())
    if (panel && panel->y() > bar->maximum() / 3 && panel->height() > 20) {
      cut = panel;
      break;
    }
  ASSERT_NE(cut, nullptr);
  bar->setValue(cut->y() + cut->height() / 2);
  ASSERT_TRUE(jump->isVisible());
  EXPECT_TRUE(Panel()->ScrollToBottomButton()->isVisible());
  EXPECT_EQ(jump->geometry().right() + 1 + 12, Panel()->ScrollToBottomButton()->x());
  EXPECT_EQ(jump->y(), Panel()->ScrollToBottomButton()->y());
  QTest::mouseClick(jump, Qt::LeftButton);
  EXPECT_GE(cut->y(), bar->value()) << "its start is in view";
  EXPECT_LT(cut->y(), bar->value() + Panel()->Transcript()->viewport()->height());
}

} // namespace

namespace {

// The top bar's last button offers to widen the pane while it is narrower than 600 pixels and
// to narrow it from 600 on; what it does is the host's, told by the frame's signal.
// Copy to New Query on a streamed answer's code block hands the block's text, and only it, to
// the host, which opens a query editor tab with it; each click opens one more.
TEST_F(AIAssistantFrameTest, CopyToNewQueryOpensTheHostsQueryEditorTabWithTheCodeBlock)
{
  OpenFrame();
  auto* tabs = new QTabWidget(FWindow.get());
  FWindow->layout()->addWidget(tabs);
  QObject::connect(FFrame, &TAIAssistantFrame::NewQueryRequested, tabs, [tabs](const QString& text) {
    auto* editor = new QPlainTextEdit(text);
    tabs->setCurrentIndex(tabs->addTab(editor, u"New Query"_s));
  });
  NewChat();
  Ask(u"Which customers are there?"_s);
  WaitForAnswer();
  TAIAssistantChatMessageValuePanel* code = Panel()->MessagePanels()[1]->ValuePanels()[1];
  ASSERT_EQ(code->MessageValue().Type, AIAssistantChatMessageValueTypeCodeBlock);

  const QPoint centre = code->rect().center();
  QCursor::setPos(code->mapToGlobal(centre));
  QEnterEvent enter(centre, centre, code->mapToGlobal(centre));
  QApplication::sendEvent(code, &enter);
  QTRY_COMPARE(code->CodeBlockButtons().size(), 2);
  QToolButton* copy = code->CodeBlockButtons()[1];
  ASSERT_EQ(copy->toolTip(), u"Copy to New Query"_s);
  for (int opened = 1; opened <= 2; ++opened) {
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_EQ(tabs->count(), opened);
    const auto* editor = qobject_cast<QPlainTextEdit*>(tabs->currentWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), u"SELECT name\n  FROM customers;"_s) << "the block alone, without its fence";
  }
}

TEST_F(AIAssistantFrameTest, TheExpandButtonOffersWhatTheWidthCalls)
{
  OpenFrame();
  NewChat();
  QToolButton* button = FFrame->ExpandButton();
  const struct {
    int Width;
    QString Hint;
  } cases[] = {{420, u"Expand"_s}, {599, u"Expand"_s}, {600, u"Collapse"_s}, {800, u"Collapse"_s}, {599, u"Expand"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    FWindow->resize(c.Width, FWindow->height());
    QTRY_COMPARE(FFrame->width(), c.Width);
    EXPECT_EQ(button->toolTip(), c.Hint);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->isVisible());
  }
  int asked = 0;
  QObject::connect(FFrame, &TAIAssistantFrame::ExpandCollapseClicked, [&] { ++asked; });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
}

} // namespace
