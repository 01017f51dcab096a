// The instructions the AI assistant sends with the next request of a chat: the configuration's
// own, then the attached database objects as text. The engine reads them on a worker (reading
// attached schemas asks their databases) while the dialog says it is preparing. The same dialog
// shows what was attached to one sent request.
#pragma once

#include "ai/AIChatService.h"
#include "forms/BaseForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TAIAssistantInstructionsDialog : public TBaseForm {
  Q_OBJECT
public:
  explicit TAIAssistantInstructionsDialog(QWidget* owner);

  // Starts reading the session's instructions with its attachments.
  void PrepareShow(TAIChatService& service, const QString& sessionUuid, const TAIChatAttachments& attachments);
  // Shows the text attached to a sent request at once.
  void PrepareShow(const QString& attachment);
  bool Preparing() const { return FPreparing; }
  QPlainTextEdit* InstructionsBox() const { return FInstructions; }
  QLabel* PreparingLabel() const { return FPreparingLabel; }
  QPushButton* CloseButton() const { return FClose; }

private:
  void UpdateControls();

  bool FPreparing = false;
  uint64_t FAwaited = 0;
  QLabel* FPreparingLabel = nullptr;
  QPlainTextEdit* FInstructions = nullptr;
  QPushButton* FClose = nullptr;
};
