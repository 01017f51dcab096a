// One request or answer of the transcript: a header (the provider's picture, the configuration
// that answered, how long ago, and the model while the mouse is over the message) over a rounded
// frame holding one value panel per value of the message. A request stands at the right as a
// bubble at most four fifths of the width; an answer fills the width; a system note is a pill in
// the middle. An answer still arriving shows what came so far; an answer the user stopped says
// so under it. Under the frame a row keeps room for the copy and fork buttons.
#pragma once

#include "ai/AIChatMessageValuePanel.h"
#include "ai/AIChatService.h"

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

class QLabel;
class QTimer;

class TAIAssistantChatMessagePanel : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatMessagePanel(QWidget* parent);

  // Binds the stored message; nothing for a placeholder of an answer being awaited.
  void SetMessage(const std::optional<TAIChatMessage>& message);
  const std::optional<TAIChatMessage>& Message() const { return FMessage; }
  // The answer so far of a request still running, shown in place of a placeholder.
  void SetArrivingAnswer(const QString& text, const QString& configName, int32_t provider, const QString& model);
  void SetConfigMissing(bool missing) { FConfigMissing = missing; }
  void SetRetryEnabled(bool enabled);
  void SetZoom(int zoom) { FZoom = zoom; }
  // An answer of an AI query's conversation: no header over it and no fork button under it.
  void SetQuerySession(bool value) { FQuerySession = value; }
  // Writes the header's relative time again ("Just now" turns into "1 minute ago").
  void RefreshElapsedTime();
  void SetCodeBlockActions(std::function<QList<STAICodeBlockAction>()> actions) { FActions = std::move(actions); }

  // Lays the values out at the width; the panel's height follows.
  void SetupControls(int width);
  // Shows the values that meet the band (in this panel's coordinates) and releases the others.
  void UpdateNeedShow(const QRect& visible);
  bool FindText(const QString& text, bool selection, bool forward, bool restart);
  QString ObtainSelectedText() const;
  void ClearSelection();

  const QList<TAIAssistantChatMessageValuePanel*>& ValuePanels() const { return FValuePanels; }
  TAIAssistantChatMessageValuePanel* ActiveValuePanel() const { return FActiveValuePanel; }
  QLabel* HeaderLabel() const { return FHeader; }
  // The provider's picture left of the configuration's name, and the time (and model) after it.
  QLabel* ProviderIcon() const { return FProviderIcon; }
  QLabel* TimeLabel() const { return FTime; }
  // The rounded frame around the values, and its corner's diameter.
  QRect FrameRect() const { return FFrameRect; }
  int FrameDiameter() const;
  QColor FrameColor() const;
  QLabel* StoppedLabel() const { return FStopped; }
  // The buttons under the message while the mouse is over it; nil while they are not shown.
  QToolButton* ForkButton() const { return FForkButton; }
  QToolButton* CopyRawButton() const { return FCopyRawButton; }
  // The button under a request that shows what was attached to it; nil for none.
  QToolButton* AttachmentButton() const { return FAttachmentButton; }
  bool IsRequest() const { return FType == AIAssistantChatMessageTypeRequest; }

signals:
  void RetryClicked(int64_t messageId);
  void ForkClicked(int64_t messageId);
  // The user clicked a note that leads to the chat of the UUID.
  void JumpClicked(const QString& sessionUuid);
  // The user asked for a new query holding a code block's text.
  void CopyToNewQueryClicked(const QString& text);
  // The fork button came (while the mouse is over an answer) or went (nil).
  void ForkButtonChanged(QToolButton* button);
  void Entered();
  void ScrollRectIntoView(const QRect& rect);

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  bool HasActions() const;
  void UpdateActionButtons();
  void UpdateHoverButtons();
  void SetHeader(const QString& configName, int32_t provider, const QString& model, int64_t unixTimestamp);
  int LayoutHeader(int width);
  int LayoutValues(int top, int width);
  int LayoutSystemMessage(int width);
  void RebuildValues(const QString& raw);
  void CopyRawMessage();
  void ShowAttachment();

  // Turns the dots of an awaited answer, one more every half second.
  void SetupWaitingTimer(bool waiting);

  std::optional<TAIChatMessage> FMessage;
  QTimer* FWaitingTimer = nullptr;
  int FWaitingDots = 1;
  TCMAIAssistantChatMessageType FType = AIAssistantChatMessageTypeResponse;
  QString FRaw;
  bool FConfigMissing = false;
  bool FRetryEnabled = false;
  int FZoom = 100;
  bool FQuerySession = false;
  std::function<QList<STAICodeBlockAction>()> FActions;
  QLabel* FHeader = nullptr;
  QLabel* FProviderIcon = nullptr;
  QLabel* FTime = nullptr;
  QString FConfigModel;
  int64_t FUnixTimestamp = 0;
  QLabel* FStopped = nullptr;
  QList<TAIAssistantChatMessageValuePanel*> FValuePanels;
  TAIAssistantChatMessageValuePanel* FActiveValuePanel = nullptr;
  QPointer<QToolButton> FForkButton;
  QPointer<QToolButton> FCopyRawButton;
  QPointer<QToolButton> FAttachmentButton;
  QRect FFrameRect;
};
