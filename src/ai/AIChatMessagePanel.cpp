/*
 * Keeps one message on screen: its text is cut into values, each value gets a child panel, and
 * these are laid out under a header and inside a painted frame. SetMessage and SetArrivingAnswer
 * settle FType and the header, then pass the text to RebuildValues, which matches FValuePanels to
 * it. Sizes and places come later, from SetupControls(width), so new content, zoom or a missing
 * configuration needs a layout after it. That layout leaves FFrameRect behind, which the painting
 * and the buttons under the frame both read.
 */
#include "ai/AIChatMessagePanel.h"

#include "ai/AIChatRoutines.h"
#include "ai/AIInstructionsDialog.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QEnterEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Between the values inside the frame, and from the frame's edges to them.
constexpr int Gap = 6;
constexpr int FramePad = 8;
// The header's top, and from the header to the frame.
constexpr int HeaderTop = 4;
constexpr int HeaderGap = 6;
// Between the provider's picture, the configuration's name and the time.
constexpr int IconGap = 6;
constexpr int NameGap = 8;
constexpr int HeaderIconSide = 16;
constexpr int QueryAnswerTop = 2;
// Under the frame: room for the copy and fork buttons, whether they show or not.
constexpr int ActionRow = 24;
// The painting halves these two, so a frame's corners have a radius of 5 and a note's a radius of
// 12.
constexpr int FrameCornerDiameter = 10;
constexpr int NoteCornerDiameter = 24;

} // namespace

TAIAssistantChatMessagePanel::TAIAssistantChatMessagePanel(QWidget* parent) : QWidget(parent)
{
  FHeader = new QLabel(this);
  FHeader->setObjectName(u"laHeader"_s);
  // As plain text, a configuration name with angle brackets shows as written instead of being read
  // as markup.
  FHeader->setTextFormat(Qt::PlainText);
  FProviderIcon = new QLabel(this);
  FProviderIcon->setObjectName(u"laProviderIcon"_s);
  // LayoutHeader zooms the picture through the label's geometry alone, which works because the
  // label scales its contents.
  FProviderIcon->setScaledContents(true);
  FTime = new QLabel(this);
  FTime->setObjectName(u"laTime"_s);
  FTime->setTextFormat(Qt::PlainText);
  BindThemeColor(FTime, QPalette::WindowText, TThemeColor::ChatListSecondaryText);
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
  // Stopped before the values are rebuilt: a later tick would write the dots over the message's
  // text.
  SetupWaitingTimer(false);
  FType = message->Type;
  // An error stands in an answer's place and gets the header too; requests, notes and a query's
  // conversation go without.
  const bool answer =
    !FQuerySession && (FType == AIAssistantChatMessageTypeResponse || FType == AIAssistantChatMessageTypeError);
  for (QWidget* header : {static_cast<QWidget*>(FHeader), static_cast<QWidget*>(FProviderIcon), static_cast<QWidget*>(FTime)})
    header->setVisible(answer);
  SetHeader(message->ConfigName, message->ConfigProvider, message->ConfigModel, message->UnixTimestamp);
  FStopped->setVisible(FType == AIAssistantChatMessageTypeResponse && message->State == TAIChatAnswerState::Stopped);
  const bool attached = FType == AIAssistantChatMessageTypeRequest && !message->Attachment.isEmpty();
  // The button outlives a change from one request with an attachment to another: ShowAttachment
  // reads FMessage at the click, not when the button is made.
  if (attached && !FAttachmentButton) {
    FAttachmentButton = SetUpChatButton(new QToolButton(this), u"btAttachment"_s, u"Attachments"_s, u"AI_ATTACH"_s);
    connect(FAttachmentButton, &QToolButton::clicked, this, &TAIAssistantChatMessagePanel::ShowAttachment);
  } else if (!attached && FAttachmentButton) {
    // The QPointer empties itself on the delete, so later tests for the button see none.
    delete FAttachmentButton;
  }
  RebuildValues(message->RawMessage);
}

void TAIAssistantChatMessagePanel::ShowAttachment()
{
  if (!FMessage)
    return;
  auto* dialog = new TAIAssistantInstructionsDialog(this);
  // open() returns at once, so the dialog has to delete itself when it is closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->PrepareShow(FMessage->Attachment);
  dialog->open();
}

void TAIAssistantChatMessagePanel::SetArrivingAnswer(const QString& text, const QString& configName, int32_t provider,
                                                     const QString& model)
{
  // With no message bound, HasActions is false and clicks on retry, fork or a note send nothing,
  // as an unfinished answer has no id to send.
  FMessage.reset();
  FType = AIAssistantChatMessageTypeResponse;
  for (QWidget* header : {static_cast<QWidget*>(FHeader), static_cast<QWidget*>(FProviderIcon), static_cast<QWidget*>(FTime)})
    header->setVisible(true);
  SetHeader(configName, provider, model, 0);
  FStopped->hide();
  delete FAttachmentButton;
  // The timer comes first: starting it sets the count back to the one dot written next. Called
  // again during the wait, it leaves the count alone, so the dots go on instead of starting over.
  SetupWaitingTimer(text.isEmpty());
  RebuildValues(text.isEmpty() ? QString(FWaitingDots, u'.') : text);
}

void TAIAssistantChatMessagePanel::SetHeader(const QString& configName, int32_t provider, const QString& model,
                                             int64_t unixTimestamp)
{
  FHeader->setText(configName);
  BindThemePicture(FProviderIcon, ObtainAIProviderImageName(provider));
  // Both fields are set before RefreshElapsedTime, which builds the label's text from them.
  FConfigModel = model;
  FUnixTimestamp = unixTimestamp;
  RefreshElapsedTime();
}

void TAIAssistantChatMessagePanel::RefreshElapsedTime()
{
  QString text = ObtainChatRelativeTime(FUnixTimestamp);
  if (!text.isEmpty())
    text += u"  "_s;
  if (underMouse())
    text += FConfigModel;
  FTime->setText(text);
  // The text changes its length as the mouse comes and goes, so the label is resized here without
  // a new layout; its left edge and height stay as LayoutHeader set them.
  FTime->resize(FTime->sizeHint().width(), FTime->height());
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
    // Runs 1, 2, 3 and back to 1, as 3 % 3 + 1 is 1.
    FWaitingDots = FWaitingDots % 3 + 1;
    RebuildValues(QString(FWaitingDots, u'.'));
    if (!FValuePanels.isEmpty())
      FValuePanels.front()->update();
  });
  FWaitingTimer->start();
}

void TAIAssistantChatMessagePanel::SetRetryEnabled(bool enabled)
{
  // Remembered as well as passed on, because RebuildValues gives it to panels made later.
  FRetryEnabled = enabled;
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels)
    panel->SetRetryEnabled(enabled);
}

// Surplus panels at the end go, a panel whose value keeps its type is reused, and the rest are
// made new. When an answer of one text grows into a text and a code block, panel 0 takes the new
// text and panel 1 is added.
void TAIAssistantChatMessagePanel::RebuildValues(const QString& raw)
{
  // FRaw starts out empty, so without the second test a first message with an empty text would
  // return here and get no panel.
  if (raw == FRaw && !FValuePanels.isEmpty())
    return;
  FRaw = raw;
  // Errors and notes are not cut: a code fence inside them stays part of one plain text.
  const bool cut = FType == AIAssistantChatMessageTypeRequest || FType == AIAssistantChatMessageTypeResponse;
  QList<TAIChatValue> values = cut ? SplitChatMessageValues(raw) : QList<TAIChatValue>{{AIAssistantChatMessageValueTypePlainText, raw, {}}};
  if (values.isEmpty())
    values.append({AIAssistantChatMessageValueTypePlainText, QString(), {}});
  // The panels of the values that stay are kept: an arriving answer grows only at its end.
  while (FValuePanels.size() > values.size()) {
    TAIAssistantChatMessageValuePanel* panel = FValuePanels.takeLast();
    // FActiveValuePanel is a plain pointer, so it is cleared before the panel it points to is
    // deleted.
    if (panel == FActiveValuePanel)
      FActiveValuePanel = nullptr;
    delete panel;
  }
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i == FValuePanels.size() || FValuePanels[i]->MessageValue().Type != values[i].Type) {
      auto* panel = new TAIAssistantChatMessageValuePanel(this);
      panel->SetCodeBlockActions(FActions);
      // ObtainSelectedText asks the active panel alone, so entering another value clears the
      // selection of the one before.
      connect(panel, &TAIAssistantChatMessageValuePanel::Entered, this, [this, panel] {
        emit Entered();
        if (FActiveValuePanel && FActiveValuePanel != panel)
          FActiveValuePanel->ClearSelection();
        FActiveValuePanel = panel;
      });
      // A value panel does not know its message. The id is read from FMessage at the click, so a
      // reused panel sends the id of the message bound by then.
      connect(panel, &TAIAssistantChatMessageValuePanel::RetryClicked, this, [this] {
        if (FMessage)
          emit RetryClicked(FMessage->Id);
      });
      connect(panel, &TAIAssistantChatMessageValuePanel::JumpClicked, this, [this] {
        if (FMessage && !FMessage->DestinationSessionUuid.isEmpty())
          emit JumpClicked(FMessage->DestinationSessionUuid);
      });
      connect(panel, &TAIAssistantChatMessageValuePanel::CopyToNewQueryClicked, this,
              &TAIAssistantChatMessagePanel::CopyToNewQueryClicked);
      connect(panel, &TAIAssistantChatMessageValuePanel::CopyRawMessageClicked, this,
              &TAIAssistantChatMessagePanel::CopyRawMessage);
      // The value panel reports in its own coordinates; adding its position gives this panel's.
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
    // This marks the panel as out of date; its size is worked out at the next SetupControls.
    FValuePanels[i]->SetMessageValue(values[i]);
    FValuePanels[i]->SetRetryEnabled(FRetryEnabled);
  }
}

// Zoom and the missing configuration go to the values before anything is laid out, since the first
// sets the font they measure with and the second their colours.
void TAIAssistantChatMessagePanel::SetupControls(int width)
{
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels) {
    panel->SetZoom(FZoom);
    panel->SetConfigMissing(FConfigMissing);
  }
  int bottom = 0;
  if (FType == AIAssistantChatMessageTypeSystemMessage)
    bottom = LayoutSystemMessage(width);
  else
    bottom = LayoutValues(LayoutHeader(width), width);
  // The button row is part of the height from the start, so the messages below do not move when
  // the mouse brings the buttons.
  resize(width, FValuePanels.isEmpty() ? 0 : bottom + ActionRow);
  UpdateActionButtons();
  update();
}

int TAIAssistantChatMessagePanel::LayoutHeader(int width)
{
  // A query's answer starts a little lower than a chat's request, which has no header either.
  if (FHeader->isHidden())
    return FQuerySession ? QueryAnswerTop : 0;
  const QFont font = QApplication::font();
  FHeader->setFont(font);
  FTime->setFont(font);
  // At a zoom of 150 the picture is 24 pixels; the header's text keeps the application's font
  // size.
  const int icon = FZoom == 100 ? HeaderIconSide : int(std::lround(HeaderIconSide * FZoom / 100.0));
  const int height = std::max(QFontMetrics(font).boundingRect(u"Wp"_s).height(), icon);
  FProviderIcon->setGeometry(0, HeaderTop + (height - icon) / 2, icon, icon);
  const int nameLeft = icon + IconGap;
  const int nameWidth = std::min(FHeader->sizeHint().width(), std::max(width - nameLeft, 0));
  FHeader->setGeometry(nameLeft, HeaderTop, nameWidth, height);
  FTime->setGeometry(nameLeft + nameWidth + NameGap, HeaderTop, FTime->sizeHint().width(), height);
  return HeaderTop + height + HeaderGap;
}

// Returns the first free line under the frame. A request takes two passes: the first lets each
// value shrink to its text and finds the widest, the second brings the others to that width. An
// answer's values take the full width in the first.
int TAIAssistantChatMessagePanel::LayoutValues(int top, int width)
{
  const bool request = IsRequest();
  // A request's bubble hugs the right edge and leaves at least a fifth of the width free.
  const int frameLeft = request ? width / 5 : 0;
  // With a request at width 500, frameLeft is 100 and 500 - 100 - 16 leaves 384 for a value.
  const int available = std::max(width - frameLeft - 2 * FramePad, 1);
  int widest = 0;
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels) {
    panel->resize(available, panel->height());
    panel->SetupControls(request, false);
    widest = std::max(widest, panel->width());
  }
  const int frameWidth = request ? std::min(widest, available) + 2 * FramePad : width;
  // If the widest value is 200 in that example, the frame is 216 wide and starts at 284. The lower
  // bound holds the frame in its four fifths.
  const int left = request ? std::max(width - frameWidth, frameLeft) : 0;
  // Each value is followed by a gap, and the last one is the frame's bottom padding. With top 28
  // and values 20 and 30 high, y runs 34, 60, 96 and the frame is 68 high.
  int y = top + Gap;
  for (TAIAssistantChatMessageValuePanel* panel : FValuePanels) {
    if (request && panel->width() != widest) {
      panel->resize(widest, panel->height());
      panel->SetupControls(false, false);
    }
    panel->move(left + FramePad, y);
    panel->show();
    y += panel->height() + Gap;
  }
  // isHidden() tells whether the label itself was hidden; isVisible() would also be false while a
  // parent is not shown yet, and the line would get no room.
  if (!FStopped->isHidden()) {
    FStopped->setGeometry(left + FramePad, y, width - left - 2 * FramePad, FStopped->sizeHint().height());
    y += FStopped->height() + Gap;
  }
  FFrameRect = QRect(left, top, frameWidth, y - top);
  // QRect::bottom() is the last row inside the rectangle, hence the one added here and wherever
  // something is placed after a frame.
  return FFrameRect.bottom() + 1;
}

int TAIAssistantChatMessagePanel::LayoutSystemMessage(int width)
{
  FFrameRect = QRect();
  if (FValuePanels.isEmpty())
    return 0;
  TAIAssistantChatMessageValuePanel* panel = FValuePanels.front();
  panel->resize(std::max(width - 2 * FramePad, 1), panel->height());
  panel->SetupControls(true, false);
  // At width 400 the note is offered 384; if it shrinks to 200 it starts at 100. The lower bound
  // keeps the frame, FramePad wider on each side, from starting left of 0.
  const int left = std::max((width - panel->width()) / 2, FramePad);
  panel->move(left, HeaderTop + 4);
  panel->show();
  FFrameRect = panel->geometry().adjusted(-FramePad, -4, FramePad, 4);
  return FFrameRect.bottom() + 1;
}

int TAIAssistantChatMessagePanel::FrameDiameter() const
{
  return FType == AIAssistantChatMessageTypeSystemMessage ? NoteCornerDiameter : FrameCornerDiameter;
}

// For notes and requests these are the roles TextColours takes in the value panels. Those paint
// their own background over the frame, so a role changed in one place alone would show as a box
// inside it.
QColor TAIAssistantChatMessagePanel::FrameColor() const
{
  if (FType == AIAssistantChatMessageTypeSystemMessage)
    return ThemeQColor(TThemeColor::ChatSystemBack);
  if (IsRequest())
    return ThemeQColor(FConfigMissing ? TThemeColor::ChatRequestGreyBack : TThemeColor::ChatRequestBack);
  return ThemeQColor(TThemeColor::ChatBack);
}

bool TAIAssistantChatMessagePanel::HasActions() const
{
  return FMessage && (FType == AIAssistantChatMessageTypeRequest || FType == AIAssistantChatMessageTypeResponse);
}

void TAIAssistantChatMessagePanel::UpdateActionButtons()
{
  // Compared by address and not followed, since the button may have gone back to the pool in
  // between.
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
  // Gives true just when a button was taken from the pool, and the callers connect only then;
  // connecting at each mouse move over the message would make one click act several times.
  const auto make = [this](QPointer<QToolButton>& button, const QString& name, const QString& hint,
                           const QString& picture) {
    if (button)
      return false;
    button = AIAssistantChatControlPool().AcquirePngSpeedButton();
    button->setParent(this);
    SetUpChatButton(button, name, hint, picture);
    return true;
  };
  if (!hovered) {
    ReleasePooledChatButton(FCopyRawButton);
    ReleasePooledChatButton(FForkButton);
    return;
  }
  if (make(FCopyRawButton, u"btCopyRawMessage"_s, u"Copy Raw Message"_s, u"BTN_COPY_TO_CLIPBOARD"_s))
    connect(FCopyRawButton, &QToolButton::clicked, this, &TAIAssistantChatMessagePanel::CopyRawMessage);
  if (FType == AIAssistantChatMessageTypeResponse && !FQuerySession) {
    if (make(FForkButton, u"btFork"_s, u"Fork Conversation"_s, u"TB_FORK"_s))
      connect(FForkButton, &QToolButton::clicked, this, [this] {
        if (FMessage)
          emit ForkClicked(FMessage->Id);
      });
  } else {
    ReleasePooledChatButton(FForkButton);
  }
  const int top = FFrameRect.bottom() + 1 + 2;
  if (IsRequest()) {
    // A request's buttons are lined up from the right edge, the copy button 4 pixels left of the
    // attachment button if there is one. Under an answer they start at the left, with the fork
    // button first.
    const int right = FAttachmentButton ? FAttachmentButton->x() - 4 : FFrameRect.right() + 1;
    FCopyRawButton->move(right - FCopyRawButton->width(), top);
  } else {
    int left = FFrameRect.left();
    if (FForkButton) {
      FForkButton->move(left, top);
      left = FForkButton->geometry().right() + 1 + 4;
    }
    FCopyRawButton->move(left, top);
  }
  for (QToolButton* button : {FForkButton.data(), FCopyRawButton.data()})
    if (button)
      button->show();
}

void TAIAssistantChatMessagePanel::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  // Qt has already switched underMouse() when the event arrives, here and in leaveEvent, so both
  // calls see the new state.
  UpdateActionButtons();
  RefreshElapsedTime();
}

void TAIAssistantChatMessagePanel::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  UpdateActionButtons();
  RefreshElapsedTime();
}

// Values outside the band give up their controls, which keeps a long transcript light. A panel may
// refuse while it holds the focus or a match; it then still counts as shown and is asked again
// next time.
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
    // The first value with a hit takes the selection, but the others are searched too, so that
    // their occurrences get marked.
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
  // Line ends are first brought down to a bare newline, or an existing CR LF would come out as CR
  // CR LF. "a\r\nb\nc" ends as "a\r\nb\r\nc".
  raw.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
  QGuiApplication::clipboard()->setText(raw);
}

void TAIAssistantChatMessagePanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // The whole panel is filled first, since the rounded corners and the button row are not covered
  // by the frame.
  painter.fillRect(rect(), ThemeQColor(TThemeColor::ChatBack));
  if (FFrameRect.isEmpty())
    return;
  // Filled on the half pixel, so that the anti-aliased edge sits on the frame's outline.
  const qreal radius = FrameDiameter() / 2.0;
  const QColor color = FrameColor();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(QRectF(FFrameRect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
