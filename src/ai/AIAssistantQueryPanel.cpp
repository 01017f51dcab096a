/*
 * Runs one saved query for the panel and moves it between the loading, result and error states.
 * Execute hands the call to a worker thread, and a queued step brings the result back to
 * ResultArrived. The text of a failure takes a separate way, through a notification to
 * FailureArrived, so PrepareShow must have registered the observer before a run. FStopped decides
 * which of the two ends a failed run: FailureArrived normally, ResultArrived after Stop. The run
 * state is shared between the worker and the cancelling thread, so neither needs the panel to be
 * alive.
 */
#include "ai/AIAssistantQueryPanel.h"

#include "ai/AIAssistantComboBox.h"
#include "ai/AIAssistantQueryDesignForm.h"
#include "ai/AIAssistantQueryManager.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "theme/CopyToClipboardButton.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/AIAssistantOptions.h"
#include "model/CONotificationCenter.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// PrepareShow registers this handler by its name in a string, so a rename has to be made in both
// places.
DEVERIR_NOTIFICATION_TABLE(TAIAssistantQueryPanel, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TAIAssistantQueryPanel,
                                                        OnCSAIAssistantCenterExecuteQueryFailed))

void TAIQueryRunState::Finish()
{
  // The flag is set under the same lock the waiter holds when it tests it, so a wake-up cannot
  // fall between its test and its wait.
  const std::lock_guard guard(FLock);
  FFinished = true;
  FChanged.notify_all();
}

// Returns true once the run has finished and false when the bound passes first. Because the
// predicate is tested before waiting, a Finish that came earlier returns at once, and a spurious
// wake-up does not count as the end.
bool TAIQueryRunState::WaitFinished(std::chrono::milliseconds bound)
{
  std::unique_lock guard(FLock);
  return FChanged.wait_for(guard, bound, [this] { return FFinished; });
}

namespace {

void SetPicture(QLabel* label, int imageIndex)
{
  const int size = ScaleValue(label, 16);
  label->setFixedSize(size, size);
  label->setPixmap(TNotificationBar::CollectionImage(imageIndex, label));
}

QPushButton* NewButton(const QString& caption, QWidget* parent)
{
  auto* button = new QPushButton(Translate(caption), parent);
  button->setMinimumWidth(ScaleValue(parent, 75));
  return button;
}

void PanelColors(QWidget* panel)
{
  // A child widget does not paint its Window colour by itself; without this the bound theme colour
  // would not show.
  panel->setAutoFillBackground(true);
  BindThemeColor(panel, QPalette::Window, TThemeColor::AIQueryPanel);
}

} // namespace

// Builds the page only: the buttons and the choice are connected by TAIAssistantQueryPanel, and
// the message and the list are filled in by its ShowErrorLayout.
TAIAssistantQueryErrorPanel::TAIAssistantQueryErrorPanel(QWidget* parent)
    : QFrame(parent), imgError(new QLabel(this)), laError(new QLabel(this)),
      btErrorCopy(new TCopyToClipboardButton(this)), laErrorConfig(new QLabel(Translate(u"AI Assistant"_s), this)),
      cbErrorConfig(new TAIAssistantComboBox(this)), btErrorRetry(NewButton(u"Retry"_s, this)),
      btErrorCancel(NewButton(u"Cancel"_s, this))
{
  PanelColors(this);
  const int m = ScaleValue(this, 16), g = ScaleValue(this, 8);
  SetPicture(imgError, ImageIndex16x16::OV_Error);
  laError->setWordWrap(true);
  laError->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btErrorCopy->SetRefControl(laError);
  btErrorCopy->hide();
  cbErrorConfig->SetNoItemString(Translate(u"No AI Assistant"_s));
  cbErrorConfig->SetNoItemSelectedString(Translate(u"Choose AI Assistant"_s));
  auto* message = new QHBoxLayout;
  message->setSpacing(g);
  message->addWidget(imgError, 0, Qt::AlignTop);
  message->addWidget(laError, 1);
  message->addWidget(btErrorCopy, 0, Qt::AlignTop);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(g);
  buttons->addStretch();
  buttons->addWidget(btErrorRetry);
  buttons->addWidget(btErrorCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(m, m, m, m);
  layout->setSpacing(g);
  layout->addLayout(message);
  layout->addSpacing(g);
  layout->addWidget(laErrorConfig);
  layout->addWidget(cbErrorConfig);
  layout->addSpacing(2 * g);
  layout->addLayout(buttons);
  layout->addStretch();
}

// Loads the list anew at each call, so configurations added or removed since the last error are
// taken into account.
void TAIAssistantQueryErrorPanel::SetupControls() { cbErrorConfig->LoadConfigList(&VisibleAIAssistantConfigs); }

TAIAssistantQueryLoadingPanel::TAIAssistantQueryLoadingPanel(QWidget* parent)
    : QFrame(parent), imgLoading(new QLabel(this)), laLoading(new QLabel(Translate(u"Asking AI"_s) + u"..."_s, this)),
      btLoadingStop(NewButton(u"Stop"_s, this))
{
  PanelColors(this);
  const int m = ScaleValue(this, 16), g = ScaleValue(this, 8);
  BindThemeColor(laLoading, QPalette::WindowText, TThemeColor::AIQueryLoadingText);
  SetPicture(imgLoading, ImageIndex16x16::OV_Loading_Indicator_01);
  // 40 ms a tick gives about 25 pictures a second.
  tiLoading.setInterval(40);
  connect(&tiLoading, &QTimer::timeout, this, &TAIAssistantQueryLoadingPanel::Tick);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(m, m, m, m);
  layout->setSpacing(g);
  layout->addWidget(imgLoading, 0, Qt::AlignVCenter);
  layout->addWidget(laLoading, 1, Qt::AlignVCenter);
  layout->addWidget(btLoadingStop, 0, Qt::AlignVCenter);
}

void TAIAssistantQueryLoadingPanel::Start()
{
  FTag = 0;
  tiLoading.start();
  // Draws the first picture at once instead of leaving the old one for the first 40 ms.
  Tick();
}

void TAIAssistantQueryLoadingPanel::Tick()
{
  ++FTag;
  // Frame() is added to the index of the first picture, so the indicator pictures must keep
  // consecutive indexes in the collection.
  SetPicture(imgLoading, ImageIndex16x16::OV_Loading_Indicator_01 + Frame());
}

TAIAssistantQueryPanel::TAIAssistantQueryPanel(QWidget* parent)
    : QFrame(parent), btExpandCollapse(new TAIAssistantQueryExpandCollapseButton(this)),
      plError(new TAIAssistantQueryErrorPanel(this)), plLoading(new TAIAssistantQueryLoadingPanel(this)),
      FPanelID(NewAIQueryPanelID())
{
  PanelColors(this);
  btExpandCollapse->hide();
  plError->hide();
  plLoading->hide();
  connect(plError->cbErrorConfig, &QComboBox::currentIndexChanged, this, &TAIAssistantQueryPanel::cbErrorConfigChange);
  connect(plError->btErrorRetry, &QPushButton::clicked, this, &TAIAssistantQueryPanel::btErrorRetryClick);
  connect(plError->btErrorCancel, &QPushButton::clicked, this, &TAIAssistantQueryPanel::Close);
  // The lambda is needed because clicked passes its checked flag, false for a plain button:
  // connected directly, it would call Stop(false) and leave the panel open.
  connect(plLoading->btLoadingStop, &QPushButton::clicked, this, [this] { Stop(true); });
}

TAIAssistantQueryPanel::~TAIAssistantQueryPanel()
{
  // The observer goes first so that no later notification is sent to a destroyed panel. Releasing
  // the ID then makes steps still in the queue drop their work, and the result handle, owned by
  // the panel, is freed last.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  ReleaseAIQueryPanelID(FPanelID);
  if (FQueryResult && FQueryResult->FCCHandle)
    CCDeverir->aiAssistantFreeQueryResult(FQueryResult->FCCHandle);
}

QSize TAIAssistantQueryPanel::GetDefaultSize() { return {ScaleValue(this, 800), ScaleValue(this, 600)}; }

QSize TAIAssistantQueryPanel::GetMaximumSize() { return {0, 0}; }

QSize TAIAssistantQueryPanel::GetMinimumSize() { return {ScaleValue(this, 600), ScaleValue(this, 400)}; }

void TAIAssistantQueryPanel::SetIsHistory(bool value)
{
  if (value == FIsHistory)
    return;
  FIsHistory = value;
  IsHistoryChanged();
}

// Setting the present state again does nothing. On a change the panel's own reaction comes before
// the signal, so listeners find the loading timer already started or stopped.
void TAIAssistantQueryPanel::SetState(TAIAssistantQueryState value)
{
  if (value == FState)
    return;
  FState = value;
  StateChangedEvent();
  emit StateChanged();
}

void TAIAssistantQueryPanel::StateChangedEvent()
{
  if (FState == aqsLoading)
    plLoading->Start();
  else
    plLoading->Stop();
}

// The panel works on its own clone, so a later change to the caller's object does not reach it.
// Null leaves the panel without user info, and ObtainConfig then finds no configuration.
void TAIAssistantQueryPanel::SetUserInfo(const TAIAssistantQueryUserInfo* value)
{
  FUserInfo = value ? value->Clone() : nullptr;
  UserInfoChanged();
}

// Looks the configuration up by UUID at each call rather than keeping a pointer, since it may have
// been deleted between two runs.
TCMAIAssistantConfig* TAIAssistantQueryPanel::ObtainConfig()
{
  return FUserInfo ? FindAIAssistantConfig(FUserInfo->ConfigUUID) : nullptr;
}

void TAIAssistantQueryPanel::Execute()
{
  if (!FQuery)
    return;
  TCMAIAssistantConfig* config = ObtainConfig();
  if (!config) {
    // Nothing can be asked: the error page says why and offers the configurations there are.
    FStopped = false;
    // Where configurations exist, the text stays empty: ShowErrorLayout then hides the copy button
    // and the user just picks one and retries.
    FailureArrived(VisibleAIAssistantConfigs.empty() ? AIAssistantUnavailableText() : QString());
    return;
  }
  // The host can call the run off here, before the state changes; OnExecuteEnd is then not called.
  // FUserInfo is set at this point, as ObtainConfig finds nothing without it.
  if (OnExecuteBegin) {
    bool stopNow = false;
    OnExecuteBegin(FUserInfo.get(), stopNow);
    if (stopNow)
      return;
  }
  SetState(aqsLoading);
  FStopped = false;
  // What the worker needs is copied out here, so that it never reads the panel's fields from its
  // own thread.
  const QString configUUID = config->FUUID_Cache;
  const TDeverirHandle configHandle = config->FCCHandle;
  const TDeverirHandle query = FQuery->FCCHandle;
  const TDeverirHandle usingObject = FUserInfo->UsingObjectHandle;
  const uint32_t panelID = FPanelID;
  // A handle other than 0 is what tells Stop that there is a run to cancel.
  FQueryExecutingHandle = query;
  FRun = std::make_shared<TAIQueryRunState>();
  QPointer<TAIAssistantQueryPanel> self(this);
  // ObtainInputs is evaluated here on the calling thread as the capture is made; from then on the
  // worker owns the inputs and frees them.
  DeverirThreadCenter->StartThread([=, run = FRun, inputs = ObtainInputs()]() mutable {
    const TDeverirHandle result = CCDeverir->aiAssistantExecuteQuery(usingObject, query, configHandle, inputs);
    // Comes right after the call returns, so that the cancelling thread stops asking as early as
    // possible.
    run->Finish();
    FreeAIQueryInputs(inputs);
    DeverirThreadCenter->Queue([=] {
      // With the panel gone nobody else would take the result, so its handle is freed here.
      if (!self || !IsAIQueryPanelIDAlive(panelID)) {
        if (result)
          CCDeverir->aiAssistantFreeQueryResult(result);
        return;
      }
      self->ResultArrived(result, configUUID);
    });
  });
}

void TAIAssistantQueryPanel::ResultArrived(TDeverirHandle result, const QString& configUUID)
{
  // From here on Stop finds nothing to cancel.
  FQueryExecutingHandle = 0;
  if (result) {
    if (FQueryResult && FQueryResult->FCCHandle)
      CCDeverir->aiAssistantFreeQueryResult(FQueryResult->FCCHandle);
    FQueryResult = std::make_unique<TCMAIAssistantQueryResult>();
    FQueryResult->setCCHandle(result);
    FQueryResultConfig.reset();
    if (const TCMAIAssistantConfig* used = FindAIAssistantConfig(configUUID)) {
      FQueryResultConfig = std::make_unique<TCMAIAssistantConfig>();
      // The handle is lent to the copy only while its properties are fetched and is set back to 0
      // below. The result thus keeps the configuration it was made with, even if that one is later
      // changed or deleted.
      FQueryResultConfig->setCCHandle(used->FCCHandle);
      {
        const TCMUnsafeAccess access(*FQueryResultConfig);
        FQueryResultConfig->fetchProperties();
      }
      FQueryResultConfig->setCCHandle(0);
    }
    // Hidden until the host has answered: with applyNow the panel applies and closes without first
    // showing the result.
    hide();
    SetState(aqsResult);
    bool applyNow = false;
    if (OnExecuteEnd)
      OnExecuteEnd(true, {}, applyNow);
    if (applyNow) {
      ApplyAndClose();
      return;
    }
    show();
    if (IsFocusWithin())
      SetDefaultFocus();
    return;
  }
  // No result and no Stop means a failure, which FailureArrived reports. After Stop that method
  // returns early, so the end of the run is reported here, with an empty error.
  if (FStopped) {
    SetState(aqsError);
    bool ignored = false;
    if (OnExecuteEnd)
      OnExecuteEnd(false, {}, ignored);
  }
}

void TAIAssistantQueryPanel::OnCSAIAssistantCenterExecuteQueryFailed(void*, const QString&, TDeverirHandle,
                                                                     void* ccUserInfo, void*)
{
  // The text is copied before queueing, so the queued step does not depend on how long the sender
  // keeps its buffer.
  const QString error = ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
  const uint32_t panelID = FPanelID;
  QPointer<TAIAssistantQueryPanel> self(this);
  DeverirThreadCenter->Queue([self, panelID, error] {
    if (self && IsAIQueryPanelIDAlive(panelID))
      self->FailureArrived(error);
  });
}

void TAIAssistantQueryPanel::FailureArrived(const QString& error)
{
  if (FStopped)
    return;
  // Stored before SetState, because a listener of StateChanged may already lay out the error page
  // from it.
  FQueryResultError = error;
  SetState(aqsError);
  bool ignored = false;
  if (OnExecuteEnd)
    OnExecuteEnd(false, error, ignored);
  show();
  if (IsFocusWithin())
    SetDefaultFocus();
}

void TAIAssistantQueryPanel::Stop(bool andClose)
{
  if (const TDeverirHandle query = FQueryExecutingHandle) {
    // Set before the cancel is sent, so that a failure caused by the cancel is already recognised
    // as the user's own.
    FStopped = true;
    // A cancel that comes before the core library has begun the run finds nothing to end: it is
    // asked again until the run has returned.
    DeverirThreadCenter->StartThread([query, run = FRun] {
      // Asks at least once, then about every 20 ms: a run that returns after 50 ms is asked at
      // roughly 0, 20 and 40 ms. Only the handle and the run state are captured, so the loop may
      // outlast the panel.
      do
        CCDeverir->aiAssistantCancelExecuteQuery(query);
      while (run && !run->WaitFinished(std::chrono::milliseconds(20)));
    });
  }
  if (andClose)
    Close();
}

void TAIAssistantQueryPanel::PrepareShow()
{
  // Observes one query at a time. For handle 7 the first call registers, a second call with 7
  // changes nothing, and a call with 9 drops the old registration before adding the new one.
  if (CONotificationCenter && FQuery && FObservedQuery != FQuery->FCCHandle) {
    CONotificationCenter->removeAllObserver(this);
    FObservedQuery = FQuery->FCCHandle;
    CONotificationCenter->addObserver(this, this, u"OnCSAIAssistantCenterExecuteQueryFailed"_s,
                                      u"CSAIAssistantCenterExecuteQueryFailed"_s, FObservedQuery, nullptr);
  }
  resize(ScaleValue(this, 600), ScaleValue(this, 400));
}

void TAIAssistantQueryPanel::Close()
{
  // FClosing turns away a nested Close coming from the apply step or a listener of Closed. The
  // design form is asked before anything is stopped, so its refusal leaves a run going.
  if (FClosing || !CloseQuery())
    return;
  if (FState == aqsLoading)
    Stop(false);
  FClosing = true;
  ApplyIfClosingWithApply();
  emit Closed();
  // Written after the signal, so a listener of Closed must not delete the panel directly;
  // deleteLater is fine.
  FClosing = false;
}

bool TAIAssistantQueryPanel::CloseQuery() { return !FQueryDesign || FQueryDesign->CloseQuery(); }

void TAIAssistantQueryPanel::ApplyIfClosingWithApply()
{
  if (FCloseWithApply)
    DoApply();
}

void TAIAssistantQueryPanel::ApplyAndClose()
{
  // Set before Close, which applies through ApplyIfClosingWithApply just before it emits Closed.
  FCloseWithApply = true;
  Close();
}

void TAIAssistantQueryPanel::SaveQuery()
{
  if (FQueryDesign)
    FQueryDesign->SaveAIAssistantQuery(false);
}

void TAIAssistantQueryPanel::SaveQueryAs()
{
  if (FQueryDesign)
    FQueryDesign->SaveAIAssistantQuery(true);
}

bool TAIAssistantQueryPanel::IsFocusWithin() const
{
  // The panel itself is compared separately because isAncestorOf is false for the widget itself.
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

void TAIAssistantQueryPanel::SetProgress(const QString& title, const QString& message)
{
  // Both texts are stored before the signal, so a listener reads a matching pair.
  FProgressLoadingTitle = title;
  FProgressLoadingMessage = message;
  emit ProgressUpdated();
}

void TAIAssistantQueryPanel::ShowErrorLayout()
{
  plError->laError->setText(FQueryResultError);
  plError->btErrorCopy->setVisible(!FQueryResultError.isEmpty());
  plError->SetupControls();
  // The configuration of the run stays chosen; one that is gone leaves the choice to the user.
  plError->cbErrorConfig->SetItemIndex(FUserInfo ? plError->cbErrorConfig->IndexOfConfig(FUserInfo->ConfigUUID) : -1);
  // Called by hand because the combo box sends no change signal when the index stays the same, and
  // Retry would then keep its old state.
  cbErrorConfigChange();
  plError->setGeometry(rect());
}

void TAIAssistantQueryPanel::ShowLoadingLayout() { plLoading->setGeometry(rect()); }

void TAIAssistantQueryPanel::cbErrorConfigChange()
{
  plError->btErrorRetry->setEnabled(plError->cbErrorConfig->ConfigAt(plError->cbErrorConfig->currentIndex()));
}

void TAIAssistantQueryPanel::btErrorRetryClick()
{
  const TCMAIAssistantConfig* config = plError->cbErrorConfig->ConfigAt(plError->cbErrorConfig->currentIndex());
  if (!config)
    return;
  // A panel that never got user info still can retry: a fresh one carries just the chosen
  // configuration, which is all ObtainConfig needs.
  if (!FUserInfo)
    FUserInfo = std::make_unique<TAIAssistantQueryUserInfo>();
  FUserInfo->ConfigUUID = config->FUUID_Cache;
  Execute();
}

bool TAIAssistantQueryPanel::event(QEvent* event)
{
  // Enter, Escape and Tab reach the panel's buttons only while the focus is inside it.
  if (event->type() == QEvent::ShortcutOverride && !IsFocusWithin())
    return false;
  return QFrame::event(event);
}
