#include "ai/AIChatMessagePanel.h"

#include "ai/AIChatRoutines.h"
#include "ai/AIInstructionsDialog.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QEnterEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int Gap = 6;
constexpr int HeaderGap = 4;
constexpr int ActionRow = 2 + 22;

QString AnsweredBy(const QString& configName, const QString& model)
{
  return model.isEmpty() ? configName : configName + u" ("_s + model + u")"_s;
}

} // namespace

TAIAssistantChatMessagePanel::TAIAssistantChatMessagePanel(QWidget* parent) : QWidget(parent)
{
  FHeader = new QLabel(this);
  FHeader->setObjectName(u"laHeader"_s);
  FStopped = new QLabel(u"Stopped"_s, this);
  FStopped->setObjectName(u"laStopped"_s);
  FStopped->hide();
}

void TAIAssistantChatMessagePanel::SetMessage(const std::optional<TAIChatMessage>& message)
{
  FMessage = message;
  if (!message) {
    SetArrivingAnswer({}, {}, 0, {});
    return;
  }
  SetupWaitingTimer(false);
  FType = message->Type;
  const bool answer = FType == AIAssistantChatMessageTypeResponse || FType == AIAssistantChatMessageTypeError;
  FHeader->setVisible(answer);
  FHeader->setText(AnsweredBy(message->ConfigName, message->ConfigModel) + u"  "_s +
                   QDateTime::fromSecsSinceEpoch(message->UnixTimestamp).toString(u"HH:mm"_s));
  FStopped->setVisible(FType == AIAssistantChatMessageTypeResponse && message->State == TAIChatAnswerState::Stopped);
  const bool attached = FType == AIAssistantChatMessageTypeRequest && !message->Attachment.isEmpty();
  if (attached && !FAttachmentButton) {
    FAttachmentButton = SetUpChatButton(new QToolButton(this), u"btAttachment"_s, u"Attachments"_s, u"AI_ATTACH"_s);
    connect(FAttachmentButton, &QToolButton::clicked, this, &TAIAssistantChatMessagePanel::ShowAttachment);
  } else if (!attached && FAttachmentButton) {
    delete FAttachmentButton;
  }
  RebuildValues(message->RawMessage);
}

void TAIAssistantChatMessagePanel::ShowAttachment()
{
  if (!FMessage)
    return;
  auto* dialog = new TAIAssistantInstructionsDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->PrepareShow(FMessage->Attachment);
  dialog->open();
}

void TAIAssistantChatMessagePanel::SetArrivingAnswer(const QString& text, const QString& configName, int32_t provider,
                                                     const QString& model)
{
  Q_UNUSED(provider);
  FMessage.reset();
  FType = AIAssistantChatMessageTypeResponse;
  FHeader->setVisible(true);
  FHeader->setText(AnsweredBy(configName, model));
  FStopped->hide();
  delete FAttachmentButton;
  SetupWaitingTimer(text.isEmpty());
  RebuildValues(text.isEmpty() ? QString(FWaitingDots, u'.') : text);
}

void TAIAssistantChatMessagePanel::SetupWaitingTimer(bool waiting)
{
  if (!waiting) {
    delete FWaitingTimer;
    FWaitingTimer = nullptr;
    return;
  }
  if (FWaitingTimer)
    return;
  FWaitingDots = 1;
  FWaitingTimer = new QTimer(this);
  FWaitingTimer->setInterval(500);
  connect(FWaitingTimer, &QTimer::timeout, this, [this] {
    FWaitingDots = FWaitingDots % 3 + 1;
    RebuildValues(QString(FWaitingDots, u'.'));
    if (!FValuePanels.isEmpty())
      FValuePanels.front()->update();
  });
  FWaitingTimer->start();
}

void TAIAssistantChatMessagePanel::SetRetryEnabled(bool enabled)
{
  FRetryEnabled = enabled;
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels)
    panel->SetRetryEnabled(enabled);
}

void TAIAssistantChatMessagePanel::RebuildValues(const QString& raw)
{
  if (raw == FRaw && !FValuePanels.isEmpty())
    return;
  FRaw = raw;
  const bool cut = FType == AIAssistantChatMessageTypeRequest || FType == AIAssistantChatMessageTypeResponse;
  QList<TAIChatValue> values = cut ? SplitChatMessageValues(raw) : QList<TAIChatValue>{{AIAssistantChatMessageValueTypePlainText, raw, {}}};
  if (values.isEmpty())
    values.append({AIAssistantChatMessageValueTypePlainText, QString(), {}});
  // The panels of the values that stay are kept: an arriving answer grows only at its end.
  while (FValuePanels.size() > values.size()) {
    TAIAssistantChatMessageValuePanel* panel = FValuePanels.takeLast();
    if (panel == FActiveValuePanel)
      FActiveValuePanel = nullptr;
    delete panel;
  }
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i == FValuePanels.size() || FValuePanels[i]->MessageValue().Type != values[i].Type) {
      auto* panel = new TAIAssistantChatMessageValuePanel(this);
      panel->SetCodeBlockActions(FActions);
      connect(panel, &TAIAssistantChatMessageValuePanel::Entered, this, [this, panel] {
        emit Entered();
        if (FActiveValuePanel && FActiveValuePanel != panel)
          FActiveValuePanel->ClearSelection();
        FActiveValuePanel = panel;
      });
      connect(panel, &TAIAssistantChatMessageValuePanel::RetryClicked, this, [this] {
        if (FMessage)
          emit RetryClicked(FMessage->Id);
      });
      connect(panel, &TAIAssistantChatMessageValuePanel::JumpClicked, this, [this] {
        if (FMessage && !FMessage->DestinationSessionUuid.isEmpty())
          emit JumpClicked(FMessage->DestinationSessionUuid);
      });
      connect(panel, &TAIAssistantChatMessageValuePanel::CopyRawMessageClicked, this,
              &TAIAssistantChatMessagePanel::CopyRawMessage);
      connect(panel, &TAIAssistantChatMessageValuePanel::ScrollRectIntoView, this,
              [this, panel](const QRect& rect) { emit ScrollRectIntoView(rect.translated(panel->pos())); });
      if (i < FValuePanels.size()) {
        delete FValuePanels[i];
        FValuePanels[i] = panel;
      } else {
        FValuePanels.append(panel);
      }
    }
    FValuePanels[i]->SetLeadsAway(FMessage && !FMessage->DestinationSessionUuid.isEmpty());
    FValuePanels[i]->SetMessageType(FType);
    FValuePanels[i]->SetMessageValue(values[i]);
    FValuePanels[i]->SetRetryEnabled(FRetryEnabled);
  }
}

void TAIAssistantChatMessagePanel::SetupControls(int width)
{
  const QFont font = QApplication::font();
  FHeader->setFont(font);
  int y = 0;
  if (!FHeader->isHidden()) {
    FHeader->setGeometry(0, 0, width, FHeader->sizeHint().height());
    y = FHeader->height() + HeaderGap;
  }
  const bool request = IsRequest();
  const int valueWidth = request ? width * 4 / 5 : width;
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels) {
    panel->SetZoom(FZoom);
    panel->SetConfigMissing(FConfigMissing);
    panel->resize(valueWidth, panel->height());
    panel->SetupControls(request, false);
    panel->move(request ? width - panel->width() : 0, y);
    panel->show();
    y += panel->height() + Gap;
  }
  if (!FStopped->isHidden()) {
    FStopped->setGeometry(0, y, width, FStopped->sizeHint().height());
    y += FStopped->height() + Gap;
  }
  FFrameRect = QRect(0, 0, width, std::max(y - Gap, 0));
  // The row of the copy and fork buttons under the message keeps its room, so that hovering does
  // not move the transcript.
  resize(width, FFrameRect.height() + (HasActions() ? ActionRow : 0));
  UpdateActionButtons();
}

bool TAIAssistantChatMessagePanel::HasActions() const
{
  return FMessage && (FType == AIAssistantChatMessageTypeRequest || FType == AIAssistantChatMessageTypeResponse);
}

void TAIAssistantChatMessagePanel::UpdateActionButtons()
{
  const QToolButton* oldFork = FForkButton.data();
  UpdateHoverButtons();
  if (FForkButton.data() != oldFork)
    emit ForkButtonChanged(FForkButton.data());
}

void TAIAssistantChatMessagePanel::UpdateHoverButtons()
{
  // The attachment button stays, whether the mouse is over the message or not.
  if (FAttachmentButton) {
    FAttachmentButton->move(FFrameRect.right() + 1 - FAttachmentButton->width(), FFrameRect.bottom() + 1 + 2);
    FAttachmentButton->show();
  }
  const bool hovered = underMouse() && HasActions();
  const auto make = [this](QPointer<QToolButton>& button, const QString& name, const QString& hint,
                           const QString& picture) {
    if (button)
      return false;
    button = AIAssistantChatControlPool().AcquirePngSpeedButton();
    button->setParent(this);
    SetUpChatButton(button, name, hint, picture);
    return true;
  };
  const auto release = [](QPointer<QToolButton>& button) {
    if (!button)
      return;
    QToolButton* released = button.data();
    button = nullptr;
    BindThemePicture(released, {});
    released->disconnect();
    released->hide();
    released->setParent(nullptr);
    AIAssistantChatControlPool().ReleaseControl(released);
  };
  if (!hovered) {
    release(FCopyRawButton);
    release(FForkButton);
    return;
  }
  if (make(FCopyRawButton, u"btCopyRawMessage"_s, u"Copy Raw Message"_s, u"BTN_COPY_TO_CLIPBOARD"_s))
    connect(FCopyRawButton, &QToolButton::clicked, this, &TAIAssistantChatMessagePanel::CopyRawMessage);
  if (FType == AIAssistantChatMessageTypeResponse) {
    if (make(FForkButton, u"btFork"_s, u"Fork Conversation"_s, u"TB_FORK"_s))
      connect(FForkButton, &QToolButton::clicked, this, [this] {
        if (FMessage)
          emit ForkClicked(FMessage->Id);
      });
  } else {
    release(FForkButton);
  }
  const int top = FFrameRect.bottom() + 1 + 2;
  if (IsRequest()) {
    const int right = FAttachmentButton ? FAttachmentButton->x() - 4 : FFrameRect.right() + 1;
    FCopyRawButton->move(right - FCopyRawButton->width(), top);
  } else {
    FForkButton->move(0, top);
    FCopyRawButton->move(FForkButton->geometry().right() + 1 + 4, top);
  }
  for (QToolButton* button : {FForkButton.data(), FCopyRawButton.data()})
    if (button)
      button->show();
}

void TAIAssistantChatMessagePanel::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  UpdateActionButtons();
}

void TAIAssistantChatMessagePanel::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  UpdateActionButtons();
}

void TAIAssistantChatMessagePanel::UpdateNeedShow(const QRect& visible)
{
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels) {
    const bool shown = panel->geometry().intersects(visible);
    if (shown != panel->NeedShow()) {
      panel->SetNeedShow(shown);
      if (shown)
        panel->SetupControls(IsRequest(), false);
    }
  }
}

bool TAIAssistantChatMessagePanel::FindText(const QString& text, bool selection, bool forward, bool restart)
{
  bool found = false;
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels) {
    const bool selects = selection && !found;
    const bool hit = panel->FindText(text, selects, forward, restart);
    if (selects && hit)
      FActiveValuePanel = panel;
    found = hit || found;
  }
  return found;
}

QString TAIAssistantChatMessagePanel::ObtainSelectedText() const
{
  return FActiveValuePanel ? FActiveValuePanel->ObtainSelectedText() : QString();
}

void TAIAssistantChatMessagePanel::ClearSelection()
{
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels)
    panel->ClearSelection();
}

void TAIAssistantChatMessagePanel::CopyRawMessage()
{
  emit Entered();
  if (!FMessage)
    return;
  QString raw = FMessage->RawMessage;
  raw.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
  QGuiApplication::clipboard()->setText(raw);
}

void TAIAssistantChatMessagePanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), ThemeQColor(TThemeColor::ChatBack));
}
