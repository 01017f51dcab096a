// One chat session: the transcript of its messages above the input area (the request box, the
// configuration picker, the attach button and Send or Stop). Requests go to the chat service on
// its worker; the panel follows the session through the service's signals and never waits for
// an answer. Values are shown only while they are near the visible part of the transcript.
#pragma once

#include "ai/AIChatService.h"
#include "forms/BaseForm.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QToolButton;
class TAIAssistantChatAttachmentPanel;
class TAIAssistantChatComparePanel;
class TAIAssistantChatInputPanel;
class TAIAssistantChatMessagePanel;
class TAIAssistantChatOptionPanel;
class TAIAssistantComboBox;
class TBaseForm;
class TCMAIAssistantConfig;
class TCMContext;
class TCMHolder;
class TNotificationBar;

class TAIAssistantChatSessionPanel : public QWidget {
  Q_OBJECT
public:
  TAIAssistantChatSessionPanel(TAIChatService& service, const TAIChatSession& session, QWidget* parent);
  ~TAIAssistantChatSessionPanel() override;

  const TAIChatSession& Session() const { return FSession; }
  // Shows the conversation of an AI query run read-only: its answers only, without the input
  // area, headers, fork buttons or the chat's zoom, from the top. Set before PrepareShow.
  void SetIsQuerySession(bool value);
  bool IsQuerySession() const { return FIsQuerySession; }
  // The host's own actions on code blocks; when it gives none, the active tab's are offered.
  void SetOnGetCodeBlockActions(std::function<QList<STAICodeBlockAction>()> actions)
  {
    FOnGetCodeBlockActions = std::move(actions);
  }
  // The session's name or configuration changed in the store.
  void SetSession(const TAIChatSession& session);
  uint32_t PanelID() const { return FPanelID; }
  bool Waiting() const { return FWaiting; }

  void ApplyTheme();
  // Loads the configuration and the history once, then scrolls to the newest message.
  void PrepareShow();
  // Lays the transcript out again (after a zoom or a change of the configurations).
  void UpdateControls();
  // Writes the relative times over the answers again.
  void RefreshElapsedTime();
  void LoadChatHistory();
  // Loads the next older part of the history in front of the transcript, keeping the view on
  // the messages it showed; nothing once the start was reached.
  void FetchChatHistory();
  bool ChatHistoryFetched() const { return FChatHistoryFetched; }

  void SendRequest();
  // Opens the dialog with the instructions the next request sends.
  void ShowInstructions();
  // Where attachments come from: the connections (the attach-schema dialog lists them), the
  // host's open tabs, and the tab and holder the host works on (the suggestions).
  void SetCMContext(TCMContext* context) { FCMContext = context; }
  void SetOpenTabs(std::function<QList<TBaseForm*>()> openTabs) { FOpenTabs = std::move(openTabs); }
  void SetActiveForm(TBaseForm* form);
  void SetActiveHolder(TCMHolder* holder);
  // The host closes the tab.
  void RemoveAttachedForm(TBaseForm* form);
  // The attach-schema and attach-tabs dialogs.
  void AttachSchemas();
  void AttachTabs();
  void CancelRequest();
  void Retry(int64_t messageId);

  // Marks the matches in the transcript and, with a text, selects the next one in the direction.
  // A backward find that goes past the oldest loaded message waits for the older history, read
  // on the service's worker, and tells with FindFinished what it found then; true meanwhile.
  bool FindText(const QString& text, bool forward, bool restart);
  // Goes to the message of the time and text, scrolls it into view, marks searchText across the
  // transcript and selects its occurrence of that index inside the message, which takes the
  // focus. A message not loaded yet is looked for in the older history on the service's worker
  // and gone to once it came; false when the chat holds no such message as far as it knows.
  bool FindMessage(const QString& rawMessage, int64_t unixTimestamp, const QString& searchText, int searchTextIndex);
  // The message panel of the last match found or gone to; nil for none.
  TAIAssistantChatMessagePanel* ActiveMessagePanel() const;
  QString ObtainSelectedText() const;

  QPlainTextEdit* InputBox() const { return FInput; }
  QToolButton* SendButton() const { return FSendButton; }
  QToolButton* StopButton() const { return FStopButton; }
  TAIAssistantComboBox* ConfigBox() const { return FConfigBox; }
  QScrollArea* Transcript() const { return FOutput; }
  // The bar that says the chat's configuration was deleted; made the first time it is needed.
  TNotificationBar* DeletedConfigBar() const { return FDeletedBar; }
  QToolButton* AttachButton() const { return FAttachButton; }
  QMenu* AttachMenu() const { return FAttachMenu; }
  TAIAssistantChatAttachmentPanel* AttachmentPanel() const { return FAttachmentPanel; }
  // The offer under the last answer to ask other configurations too; nil while there is none.
  TAIAssistantChatComparePanel* ComparePanel() const { return FComparePanel; }
  QToolButton* ScrollToBottomButton() const { return FScrollToBottom; }
  // The floating button left of it that brings the message cut by the view's top edge into view.
  QToolButton* ScrollToAboveButton() const { return FScrollToAbove; }
  // The questions offered over an empty chat, the first lowest, and the caption above them.
  QWidget* SamplePanel() const { return FSamplePanel; }
  QLabel* SampleLabel() const { return FSampleLabel; }
  const QList<TAIAssistantChatOptionPanel*>& SampleBubbles() const { return FSampleBubbles; }
  // One entry per message of the transcript, oldest first; nil for a message far from the
  // visible part, which gets its panel when it comes near.
  const QList<TAIAssistantChatMessagePanel*>& MessagePanels() const { return FMessagePanels; }
  const QList<TAIChatMessage>& Messages() const { return FMessages; }
  // The configuration of the session among the options' configurations; nil when it was deleted.
  const TCMAIAssistantConfig* Config() const;

signals:
  // The user picked another configuration for the session.
  void ConfigChosen(const QString& configUuid);
  // The user forks the conversation at the message.
  void ForkRequested(int64_t messageId);
  // The user clicked a note that leads to another chat.
  void JumpRequested(const QString& sessionUuid);
  // The user asked for a new query holding a code block's text.
  void NewQueryRequested(const QString& text);
  // An answer's fork button came (the mouse is over it) or went (nil).
  void ForkButtonChanged(QToolButton* button);
  // A find that waited for the older history went on: whether it selected a match.
  void FindFinished(bool found);
  // A key of the input box for the frame's shortcuts; handled when the frame took it.
  void KeyForFrame(QKeyEvent* event, bool& handled);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildInput();
  // Sends what the user typed, telling the usage statistics how (the button or the Enter key).
  void SendTypedRequest(const QString& usageEvent);
  bool InputKey(QKeyEvent* event);
  void InsertLineBreak();
  void StepHistory(bool back);
  void UpdateInputControls();
  void ShowDeletedConfigBar(bool shown);
  void UpdateMessagePanels();
  // Where a panel in view stood before a layout, so that the view stays on it.
  struct TViewAnchor {
    TAIAssistantChatMessagePanel* Panel = nullptr;
    int Offset = 0;
  };
  TViewAnchor ViewAnchor() const;
  void SetupMessagePanel(TAIAssistantChatMessagePanel* panel, int width);
  // Moves the panels to their places, a message without one taking the guessed height.
  void PlaceMessagePanels(int width);
  int GuessedHeight() const;
  QList<qsizetype> MessagesInBandWithoutPanel() const;
  bool BandLacksPanels() const;
  // Makes the panels of the messages near the visible part; whether there were any.
  bool MakePanelsInBand(int width);
  // Offers the sample questions while the chat has a configuration and no message at all.
  void UpdateSampleQuestions();
  void LayoutSampleQuestions();
  void UpdateNeedShow();
  void FetchWhenNearTop();
  void ScrollToLastMessage();
  // Where the transcript opens: the newest message of a chat, the start of a query's answer.
  void ScrollToStart();
  void ScrollToAboveMessage();
  // Scrolls until the whole panel is in view, or its top when it is taller than the view.
  void ScrollPanelIntoView(const TAIAssistantChatMessagePanel* panel);
  int MessageIndexOf(const QString& rawMessage, int64_t unixTimestamp) const;
  void FollowOlderMessagesRead(uint64_t number, const QList<TAIChatMessage>& messages, bool startReached);
  void ShowFoundMessage(int index, const QString& searchText, int searchTextIndex);
  // Walks steps messages from start in the direction, asking each to select its next match (the
  // first goes on from its selection when goOn), and past the oldest loaded one, when
  // searchOlder, waits for the older history holding the text; whether a match was selected or
  // is awaited.
  bool WalkFind(const QString& text, bool forward, int start, int steps, bool goOn, bool searchOlder);
  // Starts the search of the older history for a backward walk with steps left to go, or makes
  // the walk wait for the one running; false when there is nothing older to search.
  bool SearchOlderHistory(const QString& text, int steps);
  // Puts the messages the search loaded in front of the transcript and goes on with the walk
  // that waits for them.
  void FollowOlderSearch(const QList<TAIChatMessage>& messages);
  // Puts the older messages that the transcript lacks in front of it; how many came.
  int PrependOlderMessages(const QList<TAIChatMessage>& messages);
  // Forgets the reads of the older history under way, ending a find that waits for one.
  void DropOlderReads();
  // Takes what a forgotten read loaded and the chat still holds.
  void FollowDroppedRead(const QList<TAIChatMessage>& messages);
  // The floating button over the lower right corner that goes to the newest message, shown while
  // the transcript is scrolled up.
  void UpdateOverlayButtons();
  bool AtBottom() const;
  void LoadConfigs();
  void FollowOptionsChanged();
  void FollowRequestStarted(const QString& sessionUuid);
  void FollowAnswer(const QString& sessionUuid, const QString& answer);
  void FollowRequestCompleted(const QString& sessionUuid);
  TAIAssistantChatMessagePanel* NewMessagePanel();
  QList<STAICodeBlockAction> CodeBlockActions() const;
  // The transcript's zoom, per cent: a query's conversation takes none.
  int Zoom() const;
  // The messages the transcript shows of those read.
  QList<TAIChatMessage> Shown(const QList<TAIChatMessage>& messages) const;
  TAIAssistantChatMessagePanel* MakeMessagePanel(qsizetype index);
  // The open tabs that offer themselves as attachments.
  QList<TBaseForm*> AttachableTabs() const;
  void AttachmentsChanged();
  // Places the compare panel at y when the last answer has one; the height it takes.
  int UpdateComparePanel(int y, int width);

  TAIChatService& FService;
  TAIChatSession FSession;
  uint32_t FPanelID = 0;
  QList<TAIChatMessage> FMessages;
  // One entry per message; nil until the message comes near the visible part of the transcript.
  QList<TAIAssistantChatMessagePanel*> FMessagePanels;
  QList<int> FMessageTops;
  // Panels made but not yet placed: their positions mean nothing yet.
  QSet<const TAIAssistantChatMessagePanel*> FUnplaced;
  bool FLayingOut = false;
  // How far above and below the view messages get their panels and values show their content.
  int FAhead;
  TAIAssistantChatMessagePanel* FArriving = nullptr;
  bool FWaiting = false;
  bool FPrepareShowDone = false;
  // Prepared while hidden: the transcript is laid out when the panel shows.
  bool FLayoutOnShow = false;
  bool FChatHistoryFetched = false;
  bool FChatHistoryFetching = false;
  int FLaidOutWidth = -1;
  int FLaidOutZoom = -1;
  QString FInputHistoryCache;
  int FInputHistoryCursor = -1;
  int FFindPanel = -1;
  QString FFindText;
  // The message FindMessage waits for while the older history is read.
  struct TPendingFind {
    uint64_t Number = 0;
    QString RawMessage;
    int64_t UnixTimestamp = 0;
    QString SearchText;
    int SearchTextIndex = 0;
  };
  std::optional<TPendingFind> FPendingFind;
  // The search of the older history running on the service's worker, and the backward find that
  // waits for it: its text and the messages it has still to walk past the oldest loaded one.
  std::optional<uint64_t> FOlderSearch;
  struct TFindResume {
    QString Text;
    int Steps = 0;
  };
  std::optional<TFindResume> FFindResume;
  // The reads of the older history forgotten while they ran.
  QSet<uint64_t> FDroppedReads;
  bool FIsQuerySession = false;
  std::function<QList<STAICodeBlockAction>()> FOnGetCodeBlockActions;
  QPointer<TBaseForm> FActiveForm;
  TCMContext* FCMContext = nullptr;
  std::function<QList<TBaseForm*>()> FOpenTabs;

  QScrollArea* FOutput = nullptr;
  QWidget* FTranscript = nullptr;
  TNotificationBar* FDeletedBar = nullptr;
  TAIAssistantChatInputPanel* FInputPanel = nullptr;
  QPlainTextEdit* FInput = nullptr;
  TAIAssistantComboBox* FConfigBox = nullptr;
  QToolButton* FAttachButton = nullptr;
  QMenu* FAttachMenu = nullptr;
  TAIAssistantChatAttachmentPanel* FAttachmentPanel = nullptr;
  TAIAssistantChatComparePanel* FComparePanel = nullptr;
  QToolButton* FSendButton = nullptr;
  QToolButton* FStopButton = nullptr;
  QToolButton* FScrollToBottom = nullptr;
  QToolButton* FScrollToAbove = nullptr;
  QTimer* FResizeTimer = nullptr;
  QWidget* FSamplePanel = nullptr;
  QLabel* FSampleLabel = nullptr;
  QList<TAIAssistantChatOptionPanel*> FSampleBubbles;
};
