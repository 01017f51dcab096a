/*
 * Runs the transcript and the input area of one AI chat on top of a service that signals what
 * happens to the messages. FMessages and FMessagePanels run in parallel, with null standing for a
 * message whose panel has not been made. PrepareShow loads both, and scrolling and most updates
 * wait for it. Service signals reload or extend the lists, then UpdateMessagePanels places the
 * panels, puts the scroll position back and makes the panels that came into the band. Older
 * history comes by a fetch near the top, by a text search or by a read up to one message; the last
 * two are answered later under a number.
 */
#include "ai/AIChatSessionPanel.h"

#include "ai/AIAssistantComboBox.h"
#include "ai/AIAttachFormsDialog.h"
#include "ai/AIAttachSchemaDialog.h"
#include "ai/AIChatAttachmentPanel.h"
#include "ai/AIChatInputPanel.h"
#include "ai/AIChatMessagePanel.h"
#include "ai/AIChatOptionPanel.h"
#include "ai/AIChatRoutines.h"
#include "ai/AIInstructionsDialog.h"
#include "core/FormRoutines.h"
#include "forms/MainThreadSteps.h"
#include "model/AIAssistantOptions.h"
#include "model/UsageStatistics.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Left, right and top margin of the transcript: in a view 600 wide a message panel is set up for
// 600 - 2 * 16 = 568.
constexpr int TranscriptMargin = 16;
// Room kept above and below a message scrolled into view.
constexpr int ViewMargin = 12;
// A request under an answer starts a new turn of the conversation: it stands further down than
// a message under a request or a note.
constexpr int TurnGap = 20;
constexpr int MessageGap = 4;
// Values this far above and below the visible band are shown too, so that scrolling finds them
// ready; messages this far away get their panels.
constexpr int ShowAhead = 400;
// The height a message not yet made into a panel is given until it is, when no panel was measured.
constexpr int UnmeasuredHeight = 60;
// Making the panels that came into the band may bring others into it (their measures differ from
// the guess); this many rounds settle it.
constexpr int LayoutRounds = 4;

} // namespace

QList<TAIChatMessage> TAIAssistantChatSessionPanel::Shown(const QList<TAIChatMessage>& messages) const
{
  // A request sent with another configuration (to compare answers) is not shown: its answer
  // follows the request it repeats. A query's conversation shows its answers alone.
  QList<TAIChatMessage> shown;
  for (const TAIChatMessage& message : messages) {
    const bool request = message.Type == AIAssistantChatMessageTypeRequest;
    // A query's conversation drops requests and system messages; a chat drops only the ad hoc
    // requests and keeps their answers.
    if (FIsQuerySession ? !request && message.Type != AIAssistantChatMessageTypeSystemMessage
                        : !request || !message.IsAdhoc)
      shown.append(message);
  }
  return shown;
}

// Has to come before PrepareShow: a message panel is told the flag only when it is made, and the
// history is filtered by it as it is loaded.
void TAIAssistantChatSessionPanel::SetIsQuerySession(bool value)
{
  FIsQuerySession = value;
  FInputPanel->setHidden(value);
  // Nothing older is read: the run holds its whole conversation.
  FChatHistoryFetched = value;
}

// The compare panel and the message panels take their zoom from here, so a query's answers stay at
// 100 whatever the chat option says.
int TAIAssistantChatSessionPanel::Zoom() const { return FIsQuerySession ? 100 : AIAssistantOptions.AIAssistantChatZoom; }

QList<STAICodeBlockAction> TAIAssistantChatSessionPanel::CodeBlockActions() const
{
  // The callback goes first; an empty list from it counts as no answer, and the active form is
  // asked next.
  if (FOnGetCodeBlockActions)
    if (QList<STAICodeBlockAction> actions = FOnGetCodeBlockActions(); !actions.isEmpty())
      return actions;
  if (FActiveForm)
    if (const std::unique_ptr<QList<STAICodeBlockAction>> actions = FActiveForm->ObtainAICodeBlockActions())
      return *actions;
  return {};
}

// Only builds the widgets and the connections; configurations and messages are loaded by
// PrepareShow. The service's signals are not limited to this chat, so the handlers compare the
// session's UUID or the number of the read before they act.
TAIAssistantChatSessionPanel::TAIAssistantChatSessionPanel(TAIChatService& service, const TAIChatSession& session,
                                                           QWidget* parent)
    : QWidget(parent), FService(service), FSession(session), FPanelID(NewChatPanelID()), FAhead(ShowAhead)
{
  auto* layout = NewColumnLayout(this);
  FOutput = new QScrollArea(this);
  FOutput->setObjectName(u"sbOutput"_s);
  FOutput->setFrameShape(QFrame::NoFrame);
  FOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // PlaceMessagePanels gives the transcript its size; a resizable widget would be stretched to the
  // view instead.
  FOutput->setWidgetResizable(false);
  FTranscript = new QWidget;
  FTranscript->setObjectName(u"plTranscript"_s);
  FTranscript->setAutoFillBackground(true);
  FOutput->setWidget(FTranscript);
  layout->addWidget(FOutput, 1);
  BuildInput();
  layout->addWidget(FInputPanel);
  // Over the transcript while the chat is empty.
  FSamplePanel = NewNamedPanel(this, u"plSample"_s);
  // Stands in no layout: UpdateSampleQuestions lays it exactly over the scroll area each time it
  // is shown.
  FSamplePanel->setAutoFillBackground(true);
  FSamplePanel->hide();
  FSampleLabel = new QLabel(u"Here are some questions you can try:"_s, FSamplePanel);
  FSampleLabel->setObjectName(u"laSample"_s);
  FResizeTimer = new QTimer(this);
  FResizeTimer->setSingleShot(true);
  // Each resize starts the timer again, so the layout runs 40 ms after the last one.
  FResizeTimer->setInterval(40);
  connect(FResizeTimer, &QTimer::timeout, this, &TAIAssistantChatSessionPanel::UpdateControls);
  // The floating buttons are children of the scroll area and not of the transcript, so they stay
  // in their corner while the messages scroll.
  FScrollToBottom = SetUpChatButton(new QToolButton(FOutput), u"btOutputScrollToBottom"_s, {}, u"SCROLL_BOTTOM"_s);
  FScrollToBottom->setFixedSize(20, 20);
  FScrollToBottom->setCursor(Qt::PointingHandCursor);
  FScrollToBottom->hide();
  connect(FScrollToBottom, &QToolButton::clicked, this, &TAIAssistantChatSessionPanel::ScrollToLastMessage);
  FScrollToAbove = SetUpChatButton(new QToolButton(FOutput), u"btOutputScrollToAboveMessage"_s, {}, u"TB_JUMP"_s);
  FScrollToAbove->setFixedSize(20, 20);
  FScrollToAbove->setCursor(Qt::PointingHandCursor);
  FScrollToAbove->hide();
  connect(FScrollToAbove, &QToolButton::clicked, this, &TAIAssistantChatSessionPanel::ScrollToAboveMessage);
  connect(FOutput->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // UpdateMessagePanels sets the scroll value several times in one pass and does the work below
    // itself at its end. Without this test each setting would start another layout inside the
    // running one.
    if (FLayingOut || FLayoutOnShow)
      return;
    // The full layout ends with the same three updates as below, so nothing is left to do after
    // it.
    if (FPrepareShowDone && BandLacksPanels()) {
      UpdateMessagePanels();
      return;
    }
    UpdateNeedShow();
    UpdateOverlayButtons();
    FetchWhenNearTop();
  });
  connect(&FService, &TAIChatService::RequestStarted, this, &TAIAssistantChatSessionPanel::FollowRequestStarted);
  connect(&FService, &TAIChatService::AnswerGrew, this, &TAIAssistantChatSessionPanel::FollowAnswer);
  connect(&FService, &TAIChatService::RequestCompleted, this, &TAIAssistantChatSessionPanel::FollowRequestCompleted);
  connect(&FService, &TAIChatService::OptionsChanged, this, &TAIAssistantChatSessionPanel::FollowOptionsChanged);
  connect(&FService, &TAIChatService::OlderMessagesRead, this, &TAIAssistantChatSessionPanel::FollowOlderMessagesRead);
  connect(&FService, &TAIChatService::MessagesChanged, this, [this](const QString& sessionUuid) {
    // Before PrepareShow nothing has been loaded that could be out of date; the first load will
    // read the messages as they then are.
    if (sessionUuid != FSession.Uuid || !FPrepareShowDone)
      return;
    LoadChatHistory();
    UpdateControls();
  });
}

TAIAssistantChatSessionPanel::~TAIAssistantChatSessionPanel()
{
  // The ID is given back before the request is cancelled: FollowRequestStarted does nothing once
  // the ID is no longer alive.
  ReleaseChatPanelID(FPanelID);
  if (FWaiting)
    FService.CancelRequest(FSession.Uuid);
}

void TAIAssistantChatSessionPanel::BuildInput()
{
  FInputPanel = new TAIAssistantChatInputPanel(this);
  FInputPanel->setObjectName(u"plInput"_s);
  FInputPanel->SetBorderPadding(QMargins(12, 12, 14, 12));
  auto* layout = new QVBoxLayout(FInputPanel);
  // The border's padding plus a space inside it of 8, at the bottom of 4: this gives 20, 20, 22
  // and 16.
  layout->setContentsMargins(12 + 8, 12 + 8, 14 + 8, 12 + 4);
  FInput = new QPlainTextEdit(FInputPanel);
  FInput->setObjectName(u"meInput"_s);
  FInput->setFrameShape(QFrame::NoFrame);
  FInput->setPlaceholderText(u"Ask AI Assistant..."_s);
  FInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control instead of putting a tab character into the request.
  FInput->setTabChangesFocus(true);
  // Keys reach InputKey through eventFilter before the editor sees them, which lets Enter send
  // instead of breaking the line.
  FInput->installEventFilter(this);
  layout->addWidget(FInput, 1);
  FAttachmentPanel = new TAIAssistantChatAttachmentPanel(FInputPanel);
  FAttachmentPanel->hide();
  layout->addWidget(FAttachmentPanel);
  connect(FAttachmentPanel, &TAIAssistantChatAttachmentPanel::Changed, this,
          &TAIAssistantChatSessionPanel::AttachmentsChanged);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  FConfigBox = new TAIAssistantComboBox(FInputPanel);
  FConfigBox->setObjectName(u"cbAIAssistant"_s);
  FConfigBox->SetDrawHover(true);
  FConfigBox->SetFlat(true);
  FConfigBox->SetNoItemString(u"No AI Assistant"_s);
  FConfigBox->SetNoItemSelectedString(u"Choose AI Assistant"_s);
  bottom->addWidget(FConfigBox);
  bottom->addStretch(1);
  FAttachButton = SetUpChatButton(new QToolButton(FInputPanel), u"btAttachSchema"_s, u"Attach"_s, u"AI_ATTACH"_s);
  FAttachMenu = new QMenu(FAttachButton);
  FAttachMenu->setObjectName(u"pmAttach"_s);
  QAction* schemas = FAttachMenu->addAction(u"Attach Schemas..."_s, this, &TAIAssistantChatSessionPanel::AttachSchemas);
  schemas->setObjectName(u"miAttachSchemas"_s);
  QAction* separator = FAttachMenu->addSeparator();
  separator->setObjectName(u"miAttachSeparator"_s);
  QAction* tabs = FAttachMenu->addAction(u"Attach Tabs..."_s, this, &TAIAssistantChatSessionPanel::AttachTabs);
  tabs->setObjectName(u"miAttachForms"_s);
  // Asked each time the menu opens, since tabs open and close while the chat stands. With no tab
  // to attach the separator goes too, or it would end the menu.
  connect(FAttachMenu, &QMenu::aboutToShow, this, [this, separator, tabs] {
    const bool offered = !AttachableTabs().isEmpty();
    separator->setVisible(offered);
    tabs->setVisible(offered);
  });
  // The menu drops below the button's bottom left corner.
  connect(FAttachButton, &QToolButton::clicked, this,
          [this] { FAttachMenu->popup(FAttachButton->mapToGlobal(FAttachButton->rect().bottomLeft())); });
  FSendButton = SetUpChatButton(new QToolButton(FInputPanel), u"btSendRequest"_s, u"Send"_s, u"SEND"_s);
  FStopButton = SetUpChatButton(new QToolButton(FInputPanel), u"btCancelRequest"_s, u"Stop"_s, u"AI_STOP_REQUEST"_s);
  bottom->addWidget(FAttachButton);
  bottom->addWidget(FSendButton);
  bottom->addWidget(FStopButton);
  layout->addLayout(bottom);
  connect(FInput, &QPlainTextEdit::textChanged, this, &TAIAssistantChatSessionPanel::UpdateInputControls);
  connect(FSendButton, &QToolButton::clicked, this, [this] { SendTypedRequest(u"Trigger:SendAIMessage:Button"_s); });
  connect(FStopButton, &QToolButton::clicked, this, &TAIAssistantChatSessionPanel::CancelRequest);
  // Qt emits activated for a choice of the user, not for an index set by code. The choice is only
  // passed on here; the chat's own configuration changes when SetSession brings the new session.
  connect(FConfigBox, &QComboBox::activated, this, [this](int index) {
    if (const TCMAIAssistantConfig* config = FConfigBox->ConfigAt(index); config && config->FUUID_Cache != FSession.ConfigUuid)
      emit ConfigChosen(config->FUUID_Cache);
  });
}

void TAIAssistantChatSessionPanel::SetSession(const TAIChatSession& session)
{
  // Compared before FSession is overwritten, since afterwards both would be the same.
  const bool configChanged = session.ConfigUuid != FSession.ConfigUuid;
  FSession = session;
  if (configChanged && FPrepareShowDone) {
    LoadConfigs();
    // No real width equals -1, so the next UpdateMessagePanels sets up all existing panels again
    // although neither width nor zoom changed. They need it here because they are told whether the
    // configuration is missing.
    FLaidOutWidth = -1;
    UpdateControls();
  }
}

const TCMAIAssistantConfig* TAIAssistantChatSessionPanel::Config() const
{
  // Looked up at each call instead of being kept: a configuration that was deleted gives null here
  // and not a pointer to something gone. An empty UUID matches nothing.
  for (const auto& config : AIAssistantConfigs)
    if (!FSession.ConfigUuid.isEmpty() && config->FUUID_Cache == FSession.ConfigUuid)
      return config.get();
  return nullptr;
}

void TAIAssistantChatSessionPanel::ApplyTheme()
{
  for (QWidget* widget : {static_cast<QWidget*>(this), FOutput->viewport(), FTranscript, static_cast<QWidget*>(FInputPanel),
                          static_cast<QWidget*>(FInput), FSamplePanel})
    BindThemeColor(widget, QPalette::Window, TThemeColor::ChatBack);
  BindThemeColor(FSampleLabel, QPalette::WindowText, TThemeColor::ChatResponseText);
  for (TAIAssistantChatOptionPanel* bubble : std::as_const(FSampleBubbles))
    bubble->update();
  BindThemeColor(FInput, QPalette::Base, TThemeColor::ChatBack);
  FInputPanel->SetBorderColor(ThemeQColor(TThemeColor::ChatInputBorder));
  FLaidOutWidth = -1;
  if (FPrepareShowDone)
    UpdateControls();
}

// Does its work once; later calls return at once. The first layout happens here when the panel is
// visible already, otherwise in showEvent.
void TAIAssistantChatSessionPanel::PrepareShow()
{
  if (FPrepareShowDone)
    return;
  LoadConfigs();
  LoadChatHistory();
  // Set before the controls are updated: the bar of a deleted configuration and the fetching of
  // older messages both wait for this flag.
  FPrepareShowDone = true;
  // A request may have been running before this panel was there to hear that it started. Without
  // asking, Send would be offered in the middle of it.
  FWaiting = FService.IsRequestRunning(FSession.Uuid);
  // What is in view comes first; the messages near it follow once it is painted.
  FAhead = 0;
  // Waits for the first paint, on which eventFilter widens the band from 0 to ShowAhead.
  FOutput->viewport()->installEventFilter(this);
  // The transcript's first layout makes the panels of what is in view, at the view's real size:
  // a panel not yet shown has none, and lays it out as it shows.
  FLayoutOnShow = !isVisible();
  if (FLayoutOnShow) {
    UpdateInputControls();
    return;
  }
  // Gives the scroll area its geometry now, so that the messages are measured at the width they
  // will really have.
  layout()->activate();
  UpdateControls();
  ScrollToStart();
}

void TAIAssistantChatSessionPanel::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  if (!FLayoutOnShow)
    return;
  // Cleared before the layout: while it is set the scroll bar's handler returns at once, and
  // scrolling to the start needs that handler to make panels that come into view.
  FLayoutOnShow = false;
  UpdateControls();
  ScrollToStart();
}

void TAIAssistantChatSessionPanel::ScrollToStart()
{
  // A chat opens on its newest message, a query's answer at its beginning.
  if (FIsQuerySession)
    FOutput->verticalScrollBar()->setValue(0);
  else
    ScrollToLastMessage();
}

void TAIAssistantChatSessionPanel::LoadConfigs()
{
  FConfigBox->LoadConfigList(&VisibleAIAssistantConfigs);
  FConfigBox->SetItemIndex(FConfigBox->IndexOfConfig(FSession.ConfigUuid));
  FConfigBox->update();
}

void TAIAssistantChatSessionPanel::LoadChatHistory()
{
  // No value leaves the transcript as it is, whereas an empty list clears it.
  const std::optional<QList<TAIChatMessage>> messages = FService.Messages(FSession.Uuid);
  if (!messages)
    return;
  // Reads still under way were asked for in relation to the old list, so they are dropped before
  // it is replaced.
  DropOlderReads();
  const QList<TAIChatMessage> shown = Shown(*messages);
  // Older messages the chat loaded meanwhile come in front: the panels stay on their messages.
  if (!FMessages.isEmpty()) {
    // With messages 5 and 6 shown and 3, 4, 5, 6 read, the old first message is found at 2: two
    // empty slots go in front, and a match on panel 0 moves to 2. When the old first message is
    // gone the panels stay where they are and take over other messages.
    const auto first = std::find_if(shown.cbegin(), shown.cend(),
                                    [&](const TAIChatMessage& message) { return message.Id == FMessages.first().Id; });
    if (const qsizetype ahead = first - shown.cbegin(); first != shown.cend() && ahead > 0) {
      FMessagePanels = QList<TAIAssistantChatMessagePanel*>(ahead, nullptr) + FMessagePanels;
      if (FFindPanel >= 0)
        FFindPanel += int(ahead);
    }
  }
  FMessages = shown;
  // Panels are reused in order; only the ones past the new history go. A message gets its panel
  // once it comes near the visible part of the transcript.
  while (FMessagePanels.size() > FMessages.size()) {
    // The slot may be empty: taking null out of the set and deleting it do nothing. A real panel
    // has to leave FUnplaced before it dies, or the set would keep a dead pointer.
    TAIAssistantChatMessagePanel* gone = FMessagePanels.takeLast();
    FUnplaced.remove(gone);
    delete gone;
  }
  // Pads with empty slots, as the layout and the find use one index for both lists.
  while (FMessagePanels.size() < FMessages.size())
    FMessagePanels.append(nullptr);
  // The kept panels get their message again, since the whole list was replaced and a slot may now
  // stand for another message.
  for (qsizetype i = 0; i < FMessages.size(); ++i)
    if (FMessagePanels[i])
      FMessagePanels[i]->SetMessage(FMessages[i]);
  FLaidOutWidth = -1;
}

TAIAssistantChatMessagePanel* TAIAssistantChatSessionPanel::MakeMessagePanel(qsizetype index)
{
  TAIAssistantChatMessagePanel* panel = NewMessagePanel();
  panel->SetMessage(FMessages[index]);
  // A panel made in the middle of a find is told the text too, as the panels that existed when the
  // find began were.
  if (!FFindText.isEmpty())
    panel->FindText(FFindText, false, true, false);
  FMessagePanels[index] = panel;
  return panel;
}

TAIAssistantChatMessagePanel* TAIAssistantChatSessionPanel::NewMessagePanel()
{
  auto* panel = new TAIAssistantChatMessagePanel(FTranscript);
  panel->SetQuerySession(FIsQuerySession);
  // Passed as a function and not as a list, because the actions depend on the form active when
  // they are asked for.
  panel->SetCodeBlockActions([this] { return CodeBlockActions(); });
  // A new panel has no meaningful position until PlaceMessagePanels moves it; until then
  // ViewAnchor must not hold the view by it.
  FUnplaced.insert(panel);
  connect(panel, &TAIAssistantChatMessagePanel::RetryClicked, this, &TAIAssistantChatSessionPanel::Retry);
  connect(panel, &TAIAssistantChatMessagePanel::ForkClicked, this, &TAIAssistantChatSessionPanel::ForkRequested);
  connect(panel, &TAIAssistantChatMessagePanel::JumpClicked, this, &TAIAssistantChatSessionPanel::JumpRequested);
  connect(panel, &TAIAssistantChatMessagePanel::CopyToNewQueryClicked, this,
          &TAIAssistantChatSessionPanel::NewQueryRequested);
  connect(panel, &TAIAssistantChatMessagePanel::ForkButtonChanged, this,
          &TAIAssistantChatSessionPanel::ForkButtonChanged);
  // The rectangle comes in the panel's coordinates. Its centre is made visible with half its
  // height plus 20 around it: for a height of 100 that is 70 each way, which leaves 20 free above
  // and below.
  connect(panel, &TAIAssistantChatMessagePanel::ScrollRectIntoView, this, [this, panel](const QRect& rect) {
    const QRect inTranscript = rect.translated(panel->pos());
    FOutput->ensureVisible(inTranscript.center().x(), inTranscript.center().y(), 0, inTranscript.height() / 2 + 20);
  });
  return panel;
}

void TAIAssistantChatSessionPanel::UpdateControls()
{
  UpdateInputControls();
  UpdateMessagePanels();
  UpdateSampleQuestions();
}

void TAIAssistantChatSessionPanel::UpdateSampleQuestions()
{
  // An empty list alone does not mean an empty chat, since older messages may still be unread: the
  // samples wait until the history is known to be read to its start.
  const bool shown = !FIsQuerySession && Config() && FChatHistoryFetched && FMessages.isEmpty() && !FArriving;
  FSamplePanel->setVisible(shown);
  if (!shown)
    return;
  FSamplePanel->setGeometry(FOutput->geometry());
  FSamplePanel->raise();
  // The bubbles are made at the first showing and kept; later showings only lay them out again.
  if (FSampleBubbles.isEmpty())
    for (const QString& question : FService.SampleQuestions()) {
      auto* bubble = new TAIAssistantChatOptionPanel(FSamplePanel);
      bubble->setObjectName(u"plSampleQuestion"_s);
      bubble->OptionType = otSample;
      bubble->Text = question;
      connect(bubble, &TAIAssistantChatOptionPanel::Clicked, this, [this, question] {
        // Takes the same way as typed text. If the request cannot be sent, the question stays in
        // the input.
        FInput->setPlainText(question);
        SendRequest();
      });
      FSampleBubbles.append(bubble);
    }
  LayoutSampleQuestions();
}

void TAIAssistantChatSessionPanel::LayoutSampleQuestions()
{
  // The first question sits lowest; the others stack upwards, all at the right.
  const int width = FSamplePanel->width();
  const int zoom = AIAssistantOptions.AIAssistantChatZoom;
  // The bottom bubble ends 12 above the panel's edge: 4 here and the 8 taken off for each bubble.
  int y = FSamplePanel->height() - 4;
  for (TAIAssistantChatOptionPanel* bubble : std::as_const(FSampleBubbles)) {
    const int left = width / 5;
    // Limits left from an earlier layout would hold back the resize below.
    bubble->setMinimumSize(0, 0);
    bubble->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    bubble->resize(std::max(width - left - 16, 1), bubble->height());
    bubble->SetupControls(zoom);
    // Placed only after SetupControls, from the size the bubble then has. In a panel 500 wide the
    // bubble is given 500 - 100 - 16 = 384, so at that width it starts at 100, a fifth of the
    // panel.
    bubble->move(width - bubble->width() - 16, y - bubble->height() - 8);
    bubble->show();
    y = bubble->y();
  }
  // Starts from the panel's own font each time, so repeated layouts do not multiply the zoom: 9
  // points at 150 give 13.5, rounded to 14.
  QFont font = this->font();
  font.setPointSizeF(std::round(font.pointSizeF() * zoom / 100.0));
  FSampleLabel->setFont(font);
  FSampleLabel->adjustSize();
  FSampleLabel->move(width - FSampleLabel->width() - 16, y - FSampleLabel->height() - 8);
}

void TAIAssistantChatSessionPanel::ShowDeletedConfigBar(bool shown)
{
  // The bar is made when it is first needed; a chat whose configuration stays never gets one.
  if (!FDeletedBar && !shown)
    return;
  if (!FDeletedBar) {
    FDeletedBar = new TNotificationBar(this);
    FDeletedBar->setObjectName(u"nbDeletedConfig"_s);
    FDeletedBar->SetStyle(nbsInfo);
    FDeletedBar->SetMessage(
      u"AI Assistant associated with this chat is deleted. Sending message in this chat is disabled."_s);
    FDeletedBar->SetShowCopyButton(false);
    FDeletedBar->SetShowDismissButton(false);
    FDeletedBar->SetWordWrap(true);
    // Just below the transcript, above the input area.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(FOutput) + 1, FDeletedBar);
  }
  FDeletedBar->setVisible(shown);
}

void TAIAssistantChatSessionPanel::UpdateInputControls()
{
  if (FIsQuerySession)
    return;
  const TCMAIAssistantConfig* config = Config();
  // A hidden configuration stops sending and attaching just as a deleted one does, but only the
  // deleted one brings up the bar.
  const bool usable = config && !config->FIsHidden_Cache;
  ShowDeletedConfigBar(!config && FPrepareShowDone);
  FConfigBox->setEnabled(!FWaiting);
  FAttachButton->setEnabled(usable && !FWaiting);
  FSendButton->setEnabled(usable && !FWaiting && !FInput->toPlainText().trimmed().isEmpty());
  FStopButton->setEnabled(config && FWaiting);
  FSendButton->setVisible(!FWaiting);
  FStopButton->setVisible(FWaiting);
  // Leaves 120 of the row to the buttons but keeps at least 60 for the box: a panel 300 wide
  // allows up to 180, one 150 wide allows 60.
  FConfigBox->setFixedWidth(std::min(FConfigBox->ObtainFitWidth(), std::max(width() - 120, 60)));
  FConfigBox->SetDropDownWidth(std::min(FConfigBox->ObtainFitDropDownWidth(), std::max(width(), 200)));
  const QFontMetrics metrics(FInput->font());
  // Counts the paragraphs typed, not the lines a long one wraps into. Three of them at a line
  // spacing of 16 give 3 * 16 + 12 = 60; from the tenth on the height stays and the editor
  // scrolls.
  const int lines = std::clamp(int(FInput->document()->blockCount()), 1, 10);
  FInput->setFixedHeight(lines * metrics.lineSpacing() + 12);
}

// The one place that lays out the transcript. It can be called after any change to the lists, but
// not before both have the same length, since the placing reads them by one index.
void TAIAssistantChatSessionPanel::UpdateMessagePanels()
{
  // A chat scrolled to its end follows its growing end; a query's answer does not grow.
  const bool pinned = !FIsQuerySession && AtBottom();
  // Taken before anything is set up or moved; afterwards the old positions are lost.
  const TViewAnchor anchor = ViewAnchor();
  const int width = FOutput->viewport()->width();
  const int zoom = Zoom();
  const bool relayout = width != FLaidOutWidth || zoom != FLaidOutZoom;
  // Holds off the scroll bar's handler until the pass is complete.
  FLayingOut = true;
  // Measuring a panel again is needed only when width or zoom changed; panels made during this
  // pass are set up as they are made.
  if (relayout)
    for (TAIAssistantChatMessagePanel* panel : std::as_const(FMessagePanels))
      if (panel)
        SetupMessagePanel(panel, width);
  // Set up on each pass, because its text grows while width and zoom stay the same.
  if (FArriving)
    SetupMessagePanel(FArriving, width);
  for (int round = 0; round < LayoutRounds; ++round) {
    PlaceMessagePanels(width);
    QScrollBar* bar = FOutput->verticalScrollBar();
    // The range has to fit the new height before the value is set, or the value would be cut off
    // at the old end.
    bar->setRange(0, std::max(FTranscript->height() - FOutput->viewport()->height(), 0));
    // The anchor keeps its distance to the view's top edge: a panel that stood at 500 with the
    // view at 530 has the offset 30, so when it moves to 800 the view goes to 830. Without an
    // anchor the value stays.
    if (pinned)
      bar->setValue(bar->maximum());
    else if (anchor.Panel)
      bar->setValue(anchor.Panel->y() + anchor.Offset);
    // New panels differ in height from the guess, so the messages have to be placed once more; a
    // round that made none ends the work.
    if (!MakePanelsInBand(width))
      break;
  }
  FLaidOutWidth = width;
  FLaidOutZoom = zoom;
  FLayingOut = false;
  // Makes up for what the scroll bar's handler skipped during the pass.
  UpdateNeedShow();
  UpdateOverlayButtons();
  FetchWhenNearTop();
}

void TAIAssistantChatSessionPanel::FollowOptionsChanged()
{
  if (!FPrepareShowDone)
    return;
  // The configurations offered, the bar of a deleted one, the grey of a hidden one's requests,
  // Retry of the errors and the configurations to compare with all follow the options.
  LoadConfigs();
  FLaidOutWidth = -1;
  UpdateControls();
}

void TAIAssistantChatSessionPanel::RefreshElapsedTime()
{
  for (TAIAssistantChatMessagePanel* panel : FMessagePanels)
    if (panel)
      panel->RefreshElapsedTime();
}

void TAIAssistantChatSessionPanel::SetupMessagePanel(TAIAssistantChatMessagePanel* panel, int width)
{
  const TCMAIAssistantConfig* config = Config();
  panel->SetZoom(Zoom());
  panel->SetConfigMissing(!config || config->FIsHidden_Cache);
  // A panel without a stored message, or a message without a configuration, gets an empty UUID and
  // with it no Retry.
  const QString uuid = panel->Message() ? panel->Message()->ConfigUUID : QString();
  panel->SetRetryEnabled(std::any_of(AIAssistantConfigs.begin(), AIAssistantConfigs.end(),
                                     [&](const auto& c) { return !uuid.isEmpty() && c->FUUID_Cache == uuid; }));
  // Comes last, so that the panel is laid out with the zoom and states set above.
  panel->SetupControls(std::max(width - 2 * TranscriptMargin, 100));
}

int TAIAssistantChatSessionPanel::GuessedHeight() const
{
  // Averages the panels made so far: heights of 120, 80 and 100 give 100 for each message still
  // without one.
  int measured = 0, count = 0;
  for (const TAIAssistantChatMessagePanel* panel : FMessagePanels)
    if (panel) {
      measured += panel->height();
      ++count;
    }
  return count > 0 ? measured / count : UnmeasuredHeight;
}

void TAIAssistantChatSessionPanel::PlaceMessagePanels(int width)
{
  const int guess = GuessedHeight();
  // The first message adds MessageGap again, so it stands at TranscriptMargin, 16.
  int y = TranscriptMargin - MessageGap;
  FMessageTops.resize(FMessages.size());
  for (qsizetype i = 0; i < FMessagePanels.size(); ++i) {
    const bool turn = i > 0 && FMessages[i].Type == AIAssistantChatMessageTypeRequest &&
                      FMessages[i - 1].Type == AIAssistantChatMessageTypeResponse;
    y += turn ? TurnGap : MessageGap;
    // Kept for messages without a panel as well: the search for gaps in the band relies on it.
    FMessageTops[i] = y;
    TAIAssistantChatMessagePanel* panel = FMessagePanels[i];
    if (panel) {
      panel->move(TranscriptMargin, y);
      panel->show();
      // From here on the panel has a real position and may serve as the anchor of the view.
      FUnplaced.remove(panel);
    }
    y += panel ? panel->height() : guess;
  }
  if (FArriving) {
    y += MessageGap;
    FArriving->move(TranscriptMargin, y);
    FArriving->show();
    FUnplaced.remove(FArriving);
    y += FArriving->height();
  }
  // The compare panel takes part in the height only when it is shown; otherwise 0 comes back.
  y += UpdateComparePanel(y, width);
  FTranscript->resize(width, y + MessageGap);
}

QList<qsizetype> TAIAssistantChatSessionPanel::MessagesInBandWithoutPanel() const
{
  // With the view at 1000, 600 high, and 400 ahead the band runs from 600 to 2000. A message
  // placed at 590 with a guessed height of 60 reaches 650 and so belongs to it.
  const int top = FOutput->verticalScrollBar()->value() - FAhead;
  const int bottom = FOutput->verticalScrollBar()->value() + FOutput->viewport()->height() + FAhead;
  const int guess = GuessedHeight();
  QList<qsizetype> missing;
  // The positions date from the last layout and may be fewer than the panel slots while a new
  // history waits to be laid out.
  for (qsizetype i = 0; i < FMessagePanels.size() && i < FMessageTops.size(); ++i)
    if (!FMessagePanels[i] && FMessageTops[i] < bottom && FMessageTops[i] + guess > top)
      missing.append(i);
  return missing;
}

bool TAIAssistantChatSessionPanel::BandLacksPanels() const { return !MessagesInBandWithoutPanel().isEmpty(); }

bool TAIAssistantChatSessionPanel::MakePanelsInBand(int width)
{
  // Collected before the first panel is made, since each new panel changes the guessed height the
  // choice rests on.
  const QList<qsizetype> missing = MessagesInBandWithoutPanel();
  for (const qsizetype i : missing)
    SetupMessagePanel(MakeMessagePanel(i), width);
  return !missing.isEmpty();
}

TAIAssistantChatSessionPanel::TViewAnchor TAIAssistantChatSessionPanel::ViewAnchor() const
{
  // The first panel in view that was placed before keeps its place in the view.
  const int value = FOutput->verticalScrollBar()->value();
  const int bottom = value + FOutput->viewport()->height();
  for (TAIAssistantChatMessagePanel* panel : FMessagePanels)
    if (panel && !FUnplaced.contains(panel) && panel->y() + panel->height() > value && panel->y() < bottom)
      return {panel, value - panel->y()};
  // An empty anchor tells the layout to leave the scroll value alone.
  return {};
}

int TAIAssistantChatSessionPanel::UpdateComparePanel(int y, int width)
{
  int lastRequest = -1, lastAnswer = -1;
  for (int i = 0; i < FMessages.size(); ++i) {
    const TCMAIAssistantChatMessageType type = FMessages[i].Type;
    if (type == AIAssistantChatMessageTypeRequest)
      lastRequest = i;
    else if (type == AIAssistantChatMessageTypeResponse || type == AIAssistantChatMessageTypeError)
      lastAnswer = i;
  }
  // The answers have to follow the last request and end the chat. With a request at 4 and answers
  // at 5 and 6 of seven messages the panel is shown; a system message at 7 would hide it, and so
  // does a request under way.
  const bool shown = AIAssistantOptions.AIAssistantEnableCompareAI && !FWaiting && lastRequest >= 0 &&
                     lastAnswer > lastRequest && lastAnswer == FMessages.size() - 1;
  if (!shown) {
    delete FComparePanel;
    FComparePanel = nullptr;
    return 0;
  }
  if (!FComparePanel) {
    FComparePanel = new TAIAssistantChatComparePanel(FTranscript);
    BindThemeColor(FComparePanel, QPalette::Window, TThemeColor::ChatBack);
    connect(FComparePanel, &TAIAssistantChatComparePanel::CompareRequested, this,
            [this](const QString& configUuid, const QString& text) {
              if (!FWaiting)
                FService.SendRequest(FSession.Uuid, text, configUuid);
            });
    // The button is hidden while the view stands at the end or nothing scrolls, so it tells
    // whether to return to the end once the new height is laid out.
    connect(FComparePanel, &TAIAssistantChatComparePanel::HeightChanged, this, [this] {
      const bool pinned = !FScrollToBottom->isVisible();
      FLaidOutWidth = -1;
      UpdateMessagePanels();
      if (pinned)
        ScrollToLastMessage();
    });
  }
  // Built again on each layout, so that the panel knows the configurations that have answered the
  // last request by now, those with an error included.
  FComparePanel->ExistingConfigUUIDList.clear();
  for (int i = lastRequest + 1; i <= lastAnswer; ++i)
    FComparePanel->ExistingConfigUUIDList.append(FMessages[i].ConfigUUID);
  FComparePanel->RequestText = FMessages[lastRequest].RawMessage;
  FComparePanel->move(0, y + 1);
  FComparePanel->resize(width, FComparePanel->height());
  FComparePanel->SetupControls(Zoom());
  // Asks whether the panel itself is hidden and not whether it is on screen: a chat not yet shown
  // still keeps the room for it.
  return FComparePanel->isVisibleTo(FTranscript) ? FComparePanel->height() : 0;
}

void TAIAssistantChatSessionPanel::FetchWhenNearTop()
{
  // After the layout that brought the top near: fetching lays the transcript out again.
  if (FPrepareShowDone && !FChatHistoryFetched && !FChatHistoryFetching &&
      FOutput->verticalScrollBar()->value() < ShowAhead)
    QMetaObject::invokeMethod(this, &TAIAssistantChatSessionPanel::FetchChatHistory, Qt::QueuedConnection);
}

void TAIAssistantChatSessionPanel::FetchChatHistory()
{
  // Tested again because the call was queued: a search or a read may have started in the meantime,
  // or the start of the history been reached.
  if (FChatHistoryFetched || FChatHistoryFetching)
    return;
  // The layout below ends in FetchWhenNearTop, which would queue another fetch during this one;
  // the call at the end does so once the flag is cleared.
  FChatHistoryFetching = true;
  std::optional<QList<TAIChatMessage>> older = FService.OlderMessages(FSession.Uuid);
  FChatHistoryFetched = !older || older->isEmpty();
  // A batch may hold only messages that are not shown. It then adds nothing, yet is not the end of
  // the history, and the next one is fetched.
  if (!FChatHistoryFetched && PrependOlderMessages(*older) > 0)
    UpdateMessagePanels();
  FChatHistoryFetching = false;
  if (FChatHistoryFetched)
    UpdateSampleQuestions();
  FetchWhenNearTop();
}

void TAIAssistantChatSessionPanel::UpdateOverlayButtons()
{
  const QRect client = FOutput->viewport()->geometry();
  // The right edge of a QRect is its last pixel, hence the 1: a view 400 wide starting at 0 ends
  // at 399 and puts a button of 20 at 368, which leaves 12 beside it.
  FScrollToBottom->move(client.right() + 1 - FScrollToBottom->width() - 12,
                        client.bottom() + 1 - FScrollToBottom->height() - 8);
  const QScrollBar* bar = FOutput->verticalScrollBar();
  FScrollToBottom->setVisible(bar->maximum() > 0 && !AtBottom());
  FScrollToBottom->raise();
  FScrollToAbove->move(FScrollToBottom->x() - FScrollToAbove->width() - 12, FScrollToBottom->y());
  FScrollToAbove->setVisible(bar->maximum() > 0 && bar->value() != 0 && !AtBottom());
  FScrollToAbove->raise();
}

void TAIAssistantChatSessionPanel::UpdateNeedShow()
{
  const QRect band(0, FOutput->verticalScrollBar()->value() - FAhead, FTranscript->width(),
                   FOutput->viewport()->height() + 2 * FAhead);
  QList<TAIAssistantChatMessagePanel*> panels = FMessagePanels;
  if (FArriving)
    panels.append(FArriving);
  for (TAIAssistantChatMessagePanel* panel : panels)
    if (panel)
      panel->UpdateNeedShow(band.translated(-panel->pos()));
}

bool TAIAssistantChatSessionPanel::AtBottom() const
{
  // A few pixels short still count as the end. A transcript that fits the view counts too, so a
  // chat begins by following its newest message.
  const QScrollBar* bar = FOutput->verticalScrollBar();
  return bar->value() >= bar->maximum() - 4;
}

void TAIAssistantChatSessionPanel::ScrollToLastMessage()
{
  QScrollBar* bar = FOutput->verticalScrollBar();
  bar->setRange(0, std::max(FTranscript->height() - FOutput->viewport()->height(), 0));
  bar->setValue(bar->maximum());
}

void TAIAssistantChatSessionPanel::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (!FPrepareShowDone || FLayoutOnShow)
    return;
  // Dragging the pane's edge sends many sizes: the floating buttons follow each, the transcript
  // is laid out once the sizes settle.
  UpdateOverlayButtons();
  FResizeTimer->start();
}

void TAIAssistantChatSessionPanel::SendTypedRequest(const QString& usageEvent)
{
  SendUsageEvent(usageEvent);
  SendRequest();
}

void TAIAssistantChatSessionPanel::SendRequest()
{
  const QString text = FInput->toPlainText();
  const TCMAIAssistantConfig* config = Config();
  // Enter comes here without asking whether the Send button is enabled, so the same conditions are
  // tested again. Trimming serves only the test; the text is sent as typed.
  if (text.trimmed().isEmpty() || FWaiting || !config || config->FIsHidden_Cache)
    return;
  // The attachments go to the service before the request they belong to.
  FService.SetAttachments(FSession.Uuid, FAttachmentPanel->Attachments());
  FService.SendRequest(FSession.Uuid, text, config->FUUID_Cache);
  FInput->clear();
  // The sent text ends any walk through earlier requests, so the next Ctrl+Up starts at the newest
  // one.
  FInputHistoryCache.clear();
  FInputHistoryCursor = -1;
  UpdateInputControls();
}

void TAIAssistantChatSessionPanel::ShowInstructions()
{
  auto* dialog = new TAIAssistantInstructionsDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->PrepareShow(FService, FSession.Uuid, FAttachmentPanel->Attachments());
  dialog->open();
}

void TAIAssistantChatSessionPanel::SetActiveForm(TBaseForm* form)
{
  FActiveForm = form;
  FAttachmentPanel->SetActiveForm(form);
  AttachmentsChanged();
}

void TAIAssistantChatSessionPanel::SetActiveHolder(TCMHolder* holder)
{
  FAttachmentPanel->SetActiveHolder(holder);
  FAttachmentPanel->SetupControls();
  UpdateInputControls();
}

void TAIAssistantChatSessionPanel::RemoveAttachedForm(TBaseForm* form) { FAttachmentPanel->DetachForm(form); }

QList<TBaseForm*> TAIAssistantChatSessionPanel::AttachableTabs() const
{
  QList<TBaseForm*> tabs;
  // Only tabs that name a service handle have something to attach; the others are left out, as are
  // null entries.
  if (FOpenTabs)
    for (TBaseForm* form : FOpenTabs())
      if (form && form->ObtainAIChatAttachmentInfo(true).FormServiceHandle)
        tabs.append(form);
  return tabs;
}

void TAIAssistantChatSessionPanel::AttachSchemas()
{
  auto* dialog = new TAIAssistantAttachSchemaDialog(this, FCMContext);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->SetActiveHolder(FAttachmentPanel->ActiveHolder());
  dialog->PrepareShow();
  // The dialog is opened without blocking, so its choices are read when it is accepted. It deletes
  // itself on closing through deleteLater and is still there at that moment.
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    FAttachmentPanel->IncludeFieldTypes = dialog->IncludeFieldTypes();
    FAttachmentPanel->IncludeForeignKeys = dialog->IncludeForeignKeys();
    FAttachmentPanel->IncludePrimaryKeys = dialog->IncludePrimaryKeys();
    FAttachmentPanel->AttachObjects(dialog->SelectedObjects());
    // The options alone may have changed.
    AttachmentsChanged();
  });
  dialog->open();
}

void TAIAssistantChatSessionPanel::AttachTabs()
{
  auto* dialog = new TAIAssistantAttachFormsDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->AttachedForms() = FAttachmentPanel->ObtainAttachedForms(true);
  dialog->PrepareShow(AttachableTabs());
  connect(dialog, &QDialog::accepted, this, [this, dialog] { FAttachmentPanel->AttachForms(dialog->NewAttachForms()); });
  dialog->open();
}

void TAIAssistantChatSessionPanel::AttachmentsChanged()
{
  // Whatever changes the attachments has to reach the service as well, not only the panel that
  // shows them.
  FAttachmentPanel->SetupControls();
  FService.SetAttachments(FSession.Uuid, FAttachmentPanel->Attachments());
  UpdateInputControls();
}

void TAIAssistantChatSessionPanel::CancelRequest()
{
  // Does not clear FWaiting: the chat goes on waiting until FollowRequestCompleted hears of the
  // end.
  if (FWaiting)
    FService.CancelRequest(FSession.Uuid);
}

void TAIAssistantChatSessionPanel::Retry(int64_t messageId)
{
  const auto failed = std::find_if(FMessages.cbegin(), FMessages.cend(),
                                   [messageId](const TAIChatMessage& message) { return message.Id == messageId; });
  if (FWaiting || failed == FMessages.cend())
    return;
  // An answer of another configuration than the chat's is asked of that configuration again, and
  // not at all once it is gone; the others of the request's own configuration.
  QString configUuid;
  if (failed->IsAdhoc) {
    const auto config = std::find_if(AIAssistantConfigs.cbegin(), AIAssistantConfigs.cend(),
                                     [&](const auto& c) { return c->FUUID_Cache == failed->ConfigUUID; });
    if (config == AIAssistantConfigs.cend())
      return;
    configUuid = (*config)->FUUID_Cache;
  }
  FService.Retry(FSession.Uuid, messageId, configUuid);
}

void TAIAssistantChatSessionPanel::FollowRequestStarted(const QString& sessionUuid)
{
  if (sessionUuid != FSession.Uuid || !IsChatPanelIDAlive(FPanelID))
    return;
  // Set before the controls are updated, so that Stop replaces Send and the compare panel goes.
  FWaiting = true;
  LoadChatHistory();
  // Stands outside FMessagePanels, because the answer has no stored message yet and so no index.
  if (!FArriving)
    FArriving = NewMessagePanel();
  const TCMAIAssistantConfig* config = Config();
  FArriving->SetArrivingAnswer({}, config ? config->FName_Cache : QString(), config ? config->FProvider_Cache : 0,
                               config ? config->FModel_Cache : QString());
  UpdateControls();
  ScrollToLastMessage();
}

void TAIAssistantChatSessionPanel::FollowAnswer(const QString& sessionUuid, const QString& answer)
{
  if (sessionUuid != FSession.Uuid || !FArriving)
    return;
  const TCMAIAssistantConfig* config = Config();
  FArriving->SetArrivingAnswer(answer, config ? config->FName_Cache : QString(), config ? config->FProvider_Cache : 0,
                               config ? config->FModel_Cache : QString());
  // Stays at the end only if the view was there, so a user reading further up is not pulled down
  // as the text grows.
  UpdateMessagePanels();
}

void TAIAssistantChatSessionPanel::FollowRequestCompleted(const QString& sessionUuid)
{
  if (sessionUuid != FSession.Uuid)
    return;
  FWaiting = false;
  // Read before the history is loaded and laid out, since the new heights change where the end is.
  const bool pinned = AtBottom();
  // The panel that showed the answer arriving goes on showing it stored: its values (their script
  // editors, their measures) stay as they are instead of being made again.
  if (FArriving) {
    // With six messages shown the panel takes slot 6, which is the answer's index once the history
    // is read. If the history read below holds no further message, the loading removes the panel
    // as one too many.
    FMessagePanels.append(FArriving);
    FArriving->resize(FArriving->width(), 0);
    FArriving = nullptr;
  }
  LoadChatHistory();
  UpdateControls();
  if (pinned)
    ScrollToLastMessage();
}

bool TAIAssistantChatSessionPanel::eventFilter(QObject* watched, QEvent* event)
{
  // True keeps the key from the editor, false lets the editor handle it.
  if (watched == FInput && event->type() == QEvent::KeyPress)
    return InputKey(static_cast<QKeyEvent*>(event));
  if (watched == FOutput->viewport() && event->type() == QEvent::Paint) {
    // Only the first paint matters; the filter on the input stays.
    FOutput->viewport()->removeEventFilter(this);
    // Queued so that what is in view reaches the screen before the panels around it are made.
    QueueStepOnNextTurn(this, [this] {
      FAhead = ShowAhead;
      UpdateMessagePanels();
    });
  }
  return QWidget::eventFilter(watched, event);
}

bool TAIAssistantChatSessionPanel::InputKey(QKeyEvent* event)
{
  bool handled = false;
  // The surrounding frame may claim the key first by setting handled; it then goes neither to the
  // chat nor to the editor.
  emit KeyForFrame(event, handled);
  if (handled)
    return true;
  // Enter on the numeric keypad carries this modifier and would otherwise not count as a plain
  // Enter.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // With 0 Enter sends and Ctrl+Enter breaks the line; other values swap the two. Shift+Enter
    // breaks the line in both cases, and further combinations are swallowed without effect.
    const bool submitOnEnter = AIAssistantOptions.AIAssistantEnterKeyAction == 0;
    const auto send = [this] { SendTypedRequest(u"Trigger:SendAIMessage:Keydown"_s); };
    if (modifiers == Qt::NoModifier)
      submitOnEnter ? send() : InsertLineBreak();
    else if (modifiers == Qt::ShiftModifier)
      InsertLineBreak();
    else if (modifiers == Qt::ControlModifier)
      submitOnEnter ? InsertLineBreak() : send();
    return true;
  }
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::ControlModifier) {
    StepHistory(key == Qt::Key_Up);
    return true;
  }
  return false;
}

// The line feed becomes a new paragraph in the document, which is what the input's height is
// counted by.
void TAIAssistantChatSessionPanel::InsertLineBreak() { FInput->textCursor().insertText(u"\n"_s); }

void TAIAssistantChatSessionPanel::StepHistory(bool back)
{
  const auto isRequest = [this](int i) { return FMessages[i].Type == AIAssistantChatMessageTypeRequest; };
  int found = -1;
  // With requests at 0 and 2 and answers at 1 and 3, going back from a draft shows 2 and then 0,
  // where it stops. Going forward shows 2 and then the draft again, with the cursor at -1.
  if (back) {
    if (FInputHistoryCursor == 0)
      return;
    for (int i = (FInputHistoryCursor < 0 ? int(FMessages.size()) : FInputHistoryCursor) - 1; i >= 0 && found < 0; --i)
      if (isRequest(i))
        found = i;
    if (found < 0)
      return;
    // The draft is saved only when the walk leaves it; later steps back would save an old request
    // in its place.
    if (FInputHistoryCursor < 0)
      FInputHistoryCache = FInput->toPlainText();
  } else {
    if (FInputHistoryCursor < 0)
      return;
    for (int i = FInputHistoryCursor + 1; i < FMessages.size() && found < 0; ++i)
      if (isRequest(i))
        found = i;
  }
  FInput->setPlainText(found < 0 ? FInputHistoryCache : FMessages[found].RawMessage);
  FInputHistoryCursor = found;
  FInput->moveCursor(QTextCursor::End);
}

// True means that a match is selected or that the older history is being searched; in the second
// case FindFinished tells the outcome later.
bool TAIAssistantChatSessionPanel::FindText(const QString& text, bool forward, bool restart)
{
  // A find asked now replaces one that waits for the older history.
  FFindResume.reset();
  // The comparison ignores case, so typing the same word in capitals goes on from the current
  // match instead of starting over.
  if (text.isEmpty() || text.compare(FFindText, Qt::CaseInsensitive) != 0) {
    for (TAIAssistantChatMessagePanel* panel : std::as_const(FMessagePanels))
      if (panel)
        panel->FindText(text, false, forward, false);
    FFindText = text;
    FFindPanel = -1;
    restart = true;
  }
  if (text.isEmpty() || FMessages.isEmpty())
    return false;
  const bool goOn = FFindPanel >= 0 && !restart;
  const int count = int(FMessages.size());
  // A fresh find starts at the newest message and walks towards older ones.
  return WalkFind(text, forward, goOn ? FFindPanel : (forward ? 0 : count - 1), count, goOn, true);
}

// Walks over at most steps messages from start, round the ends of the list. With goOn the first
// panel continues after its current match; searchOlder allows reading more history before going
// round.
bool TAIAssistantChatSessionPanel::WalkFind(const QString& text, bool forward, int start, int steps, bool goOn,
                                            bool searchOlder)
{
  const int count = int(FMessages.size());
  // The chat may have been cleared while the older history was searched.
  if (count == 0)
    return false;
  for (int step = 0;; ++step) {
    // Searching back past the oldest loaded message, the history not loaded yet comes before the
    // walk goes round to the newest message again (or ends, a fresh find having walked them
    // all); it is searched on the service's worker and the walk goes on once its messages came.
    if (!forward && searchOlder && start - step == -1 && SearchOlderHistory(text, steps - step))
      return true;
    // Stands after the question for older history on purpose: a fresh find over three messages
    // starts at 2 and reaches -1 at step 3, just when its steps are used up.
    if (step == steps)
      break;
    // The remainder of a negative number is negative in C++, so the count is added: of five
    // messages, -1 becomes 4. Starting at 1 and going back the order is 1, 0, 4, 3, 2.
    const int i = forward ? (start + step) % count : ((start - step) % count + count) % count;
    if (!FMessagePanels[i]) {
      // A message far from the view gets its panel only when it holds the text.
      if (!FMessages[i].RawMessage.contains(text, Qt::CaseInsensitive))
        continue;
      SetupMessagePanel(MakeMessagePanel(i), FOutput->viewport()->width());
      // Gives the new panel a position and keeps the view where it was.
      UpdateMessagePanels();
    }
    // Only the panel a continued find starts in goes on from its current match; the others are
    // searched from their beginning or end.
    const bool fresh = step > 0 || !goOn;
    if (FMessagePanels[i]->FindText(text, true, forward, fresh)) {
      FFindPanel = i;
      return true;
    }
  }
  FFindPanel = -1;
  return false;
}

bool TAIAssistantChatSessionPanel::SearchOlderHistory(const QString& text, int steps)
{
  // Another kind of read holding the flag means no search now, and the walk goes round without the
  // older messages. A search already running is joined instead.
  if (FChatHistoryFetched || (FChatHistoryFetching && !FOlderSearch))
    return false;
  if (!FOlderSearch) {
    const uint64_t number = FService.SearchOlderMessages(FSession.Uuid, text);
    // The service returns 0 when it gave the search no number, so there is nothing to wait for.
    if (number == 0)
      return false;
    FOlderSearch = number;
    FChatHistoryFetching = true;
  }
  // A search already running for an earlier find brings the messages this walk goes on over.
  FFindResume = TFindResume{text, steps};
  return true;
}

void TAIAssistantChatSessionPanel::FollowOlderSearch(const QList<TAIChatMessage>& messages)
{
  // Both are cleared before the walk below, which may start the next search.
  FOlderSearch.reset();
  FChatHistoryFetching = false;
  const int loaded = PrependOlderMessages(messages);
  if (loaded > 0)
    UpdateMessagePanels();
  // The find was given up in the meantime; the messages it brought stay in the transcript all the
  // same.
  if (!FFindResume)
    return;
  // Taken out before the walk goes on, since the walk may store a new one. If three steps were
  // left and ten messages came, it starts at 9 and has 13 steps: the ten new ones, then the three
  // newest of the chat.
  const TFindResume resume = *std::exchange(FFindResume, std::nullopt);
  // On from the newest message read, then round to the newest of the chat; the history older
  // still is searched again only when this search brought something.
  emit FindFinished(WalkFind(resume.Text, false, loaded - 1, resume.Steps + loaded, false, loaded > 0));
}

// Returns how many messages were really added and leaves the layout to the caller.
int TAIAssistantChatSessionPanel::PrependOlderMessages(const QList<TAIChatMessage>& messages)
{
  // A message the transcript has already (read again since the older ones were asked for) is not
  // shown twice.
  QSet<int64_t> shown;
  for (const TAIChatMessage& message : std::as_const(FMessages))
    shown.insert(message.Id);
  QList<TAIChatMessage> older;
  for (const TAIChatMessage& message : Shown(messages))
    if (!shown.contains(message.Id))
      older.append(message);
  const int count = int(older.size());
  // The messages in view keep their place; the older ones above get panels as they come near,
  // and the selected match stays on its message.
  FMessages = older + FMessages;
  // Both lists grow by the same count, and a match on panel 2 moves to 7 when five messages come
  // in front.
  FMessagePanels = QList<TAIAssistantChatMessagePanel*>(count, nullptr) + FMessagePanels;
  if (FFindPanel >= 0)
    FFindPanel += count;
  return count;
}

void TAIAssistantChatSessionPanel::DropOlderReads()
{
  // What the worker reads for the history that is read again now is no longer the transcript's:
  // the chat may have been cleared meanwhile. A find waiting for it finds nothing.
  if (!FOlderSearch && !FPendingFind)
    return;
  // The answer to a dropped read may still arrive; its number is kept so that it is told apart
  // from reads asked for later.
  if (FOlderSearch)
    FDroppedReads.insert(*FOlderSearch);
  if (FPendingFind)
    FDroppedReads.insert(FPendingFind->Number);
  FOlderSearch.reset();
  FPendingFind.reset();
  FChatHistoryFetching = false;
  // Whoever waits for the find has to get an answer, or it would wait for a search that no longer
  // counts.
  if (FFindResume) {
    FFindResume.reset();
    emit FindFinished(false);
  }
}

void TAIAssistantChatSessionPanel::FollowDroppedRead(const QList<TAIChatMessage>& messages)
{
  // The worker loaded these into the chat after its history was read here: those the chat still
  // holds come in front, so that no message is missing between them and the older ones fetched
  // later; a cleared chat holds none of them.
  const std::optional<QList<TAIChatMessage>> held = FService.Messages(FSession.Uuid);
  if (!held)
    return;
  QSet<int64_t> heldIds;
  for (const TAIChatMessage& message : *held)
    heldIds.insert(message.Id);
  // If the worker brought 1 to 4, the chat holds 3 to 9 and the transcript shows 5 to 9, then 3
  // and 4 come in front.
  QList<TAIChatMessage> still;
  for (const TAIChatMessage& message : messages)
    if (heldIds.contains(message.Id))
      still.append(message);
  if (PrependOlderMessages(still) > 0)
    UpdateMessagePanels();
}

int TAIAssistantChatSessionPanel::MessageIndexOf(const QString& rawMessage, int64_t unixTimestamp) const
{
  // Time and text are compared together, as either may occur more than once; of several that agree
  // in both the newest is taken.
  for (qsizetype i = FMessages.size() - 1; i >= 0; --i)
    if (FMessages[i].UnixTimestamp == unixTimestamp && FMessages[i].RawMessage == rawMessage)
      return int(i);
  return -1;
}

// True means that the message is shown or that older history is being read to look for it; that
// read may still end without finding it.
bool TAIAssistantChatSessionPanel::FindMessage(const QString& rawMessage, int64_t unixTimestamp,
                                               const QString& searchText, int searchTextIndex)
{
  if (const int index = MessageIndexOf(rawMessage, unixTimestamp); index >= 0) {
    ShowFoundMessage(index, searchText, searchTextIndex);
    return true;
  }
  // False when there is nothing older, and also while another read is under way, since only one
  // runs for this transcript at a time.
  if (FChatHistoryFetched || FChatHistoryFetching)
    return false;
  // The older history is read on the service's worker up to the message, and laid out once.
  FChatHistoryFetching = true;
  FPendingFind = {FService.ReadOlderMessagesUntil(FSession.Uuid, rawMessage, unixTimestamp), rawMessage,
                  unixTimestamp, searchText, searchTextIndex};
  return true;
}

void TAIAssistantChatSessionPanel::FollowOlderMessagesRead(uint64_t number, const QList<TAIChatMessage>& messages,
                                                           bool startReached)
{
  // The signal names no session: a number this panel is not waiting for is ignored. Dropped
  // numbers are tested first and forgotten once answered.
  if (FDroppedReads.remove(number)) {
    FollowDroppedRead(messages);
    return;
  }
  if (FOlderSearch == number)
    FollowOlderSearch(messages);
  if (!FPendingFind || FPendingFind->Number != number)
    return;
  const TPendingFind find = *std::exchange(FPendingFind, std::nullopt);
  FChatHistoryFetching = false;
  // The read went back up to the message or to the start of the history; only in the second case
  // is nothing left to fetch.
  FChatHistoryFetched = startReached;
  PrependOlderMessages(messages);
  if (const int index = MessageIndexOf(find.RawMessage, find.UnixTimestamp); index >= 0)
    ShowFoundMessage(index, find.SearchText, find.SearchTextIndex);
  else
    UpdateMessagePanels();
}

void TAIAssistantChatSessionPanel::ShowFoundMessage(int index, const QString& searchText, int searchTextIndex)
{
  // The empty text takes the marks of an earlier find off the panels and gives up one that waits
  // for older history.
  FindText({}, false, false);
  // Set before a panel is made below, as MakeMessagePanel passes this text on.
  FFindText = searchText;
  for (TAIAssistantChatMessagePanel* panel : std::as_const(FMessagePanels))
    if (panel)
      panel->FindText(searchText, false, true, false);
  // The message gets its panel however far it is from the view, since there is nothing to scroll
  // to or search in without one.
  if (!FMessagePanels[index])
    SetupMessagePanel(MakeMessagePanel(index), FOutput->viewport()->width());
  // A new panel has its position only after this, so the scrolling has to follow it.
  UpdateMessagePanels();
  TAIAssistantChatMessagePanel* panel = FMessagePanels[index];
  FFindPanel = index;
  ScrollPanelIntoView(panel);
  // The occurrence the search found: the first, stepped on as often as the index says; a long
  // message scrolls on to it.
  bool selected = panel->FindText(searchText, true, true, true);
  // The index counts from 0: with 2 the first occurrence is selected above and two steps lead to
  // the third. If the panel runs out of matches, the loop ends early.
  for (int step = 0; selected && step < searchTextIndex; ++step)
    selected = panel->FindText(searchText, true, true, false);
  // The found text takes the focus, so that the keys go on from it.
  if (const TAIAssistantChatMessageValuePanel* value = panel->ActiveValuePanel())
    if (QWidget* control = value->ValueControl(); control && control->focusPolicy() != Qt::NoFocus)
      control->setFocus();
}

TAIAssistantChatMessagePanel* TAIAssistantChatSessionPanel::ActiveMessagePanel() const
{
  // Gives null when no match is selected.
  return FFindPanel >= 0 && FFindPanel < FMessagePanels.size() ? FMessagePanels[FFindPanel] : nullptr;
}

void TAIAssistantChatSessionPanel::ScrollPanelIntoView(const TAIAssistantChatMessagePanel* panel)
{
  // Scrolling makes the panels that come near at their own heights, which moves the ones below
  // them: a few rounds settle the panel in view.
  QScrollBar* bar = FOutput->verticalScrollBar();
  for (int round = 0; round < LayoutRounds; ++round) {
    const int view = FOutput->viewport()->height();
    const int top = panel->y() - ViewMargin;
    // A panel taller than the view counts only as far as it fits. In a view of 600 one of 900 at
    // 1000 counts as 576, so bottom is 1588, and bottom - view gives 988, the same as top: its
    // beginning is shown.
    const int bottom = panel->y() + std::min(panel->height(), view - 2 * ViewMargin) + ViewMargin;
    if (top >= bar->value() && bottom <= bar->value() + view)
      return;
    // Moves as little as needed: up to the panel's top, or down until its end is in view. The
    // position is read again in each round because this scrolling may lay out the transcript.
    bar->setValue(top < bar->value() ? top : bottom - view);
  }
}

void TAIAssistantChatSessionPanel::ScrollToAboveMessage()
{
  // The message cut by the view's top edge comes into view from its start.
  const int top = FOutput->verticalScrollBar()->value();
  for (const TAIAssistantChatMessagePanel* panel : std::as_const(FMessagePanels))
    if (panel && panel->y() < top && panel->y() + panel->height() >= top) {
      ScrollPanelIntoView(panel);
      return;
    }
}

QString TAIAssistantChatSessionPanel::ObtainSelectedText() const
{
  // Of several messages with a selection the uppermost one wins.
  for (TAIAssistantChatMessagePanel* panel : FMessagePanels)
    if (const QString text = panel ? panel->ObtainSelectedText() : QString(); !text.isEmpty())
      return text;
  return {};
}
