/*
 * Shows read-only text in a dialog with a single Close button: either the instructions, which
 * arrive later through a service signal while a placeholder label stands in, or an attachment's
 * text, which is there at once.
 */
#include "ai/AIInstructionsDialog.h"

#include "theme/ThemePalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The label and the text box get the same stretch, and UpdateControls shows just one of them, so
// whichever is visible fills the space above the button.
TAIAssistantInstructionsDialog::TAIAssistantInstructionsDialog(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"AIAssistantInstructionsDialog"_s);
  resize(GetScaledValue(600), GetScaledValue(600));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  FPreparingLabel = new QLabel(u"Preparing..."_s, this);
  FPreparingLabel->setObjectName(u"plInstructions"_s);
  FPreparingLabel->setAlignment(Qt::AlignCenter);
  BindThemeColor(FPreparingLabel, QPalette::WindowText, TThemeColor::InactiveTabText);
  layout->addWidget(FPreparingLabel, 1);
  FInstructions = new QPlainTextEdit(this);
  FInstructions->setObjectName(u"meInstructions"_s);
  FInstructions->setReadOnly(true);
  FInstructions->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  layout->addWidget(FInstructions, 1);
  FClose = new QPushButton(u"Close"_s, this);
  FClose->setObjectName(u"btClose"_s);
  FClose->setFixedSize(75, 25);
  FClose->setDefault(true);
  connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FClose);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  UpdateControls();
}

void TAIAssistantInstructionsDialog::PrepareShow(TAIChatService& service, const QString& sessionUuid,
                                                 const TAIChatAttachments& attachments)
{
  setWindowTitle(u"View Instructions"_s);
  FPreparing = true;
  UpdateControls();
  connect(&service, &TAIChatService::InstructionsRead, this, [this](uint64_t number, const QString& text) {
    // The signal carries the number of the read it answers; any other number belongs to a
    // different read and must not fill this box.
    if (number != FAwaited)
      return;
    FInstructions->setPlainText(text);
    // Cleared before UpdateControls, which would otherwise empty the box just filled.
    FPreparing = false;
    UpdateControls();
  });
  FAwaited = service.ReadInstructions(sessionUuid, attachments);
}

void TAIAssistantInstructionsDialog::PrepareShow(const QString& attachment)
{
  setWindowTitle(u"Attachments"_s);
  // A copy, since replace edits in place. Pairs go first: "a\r\nb\rc" becomes three lines, whereas
  // replacing lone carriage returns first would leave an empty line after "a".
  QString text = attachment;
  // Bare line feeds and carriage returns alike become lines of the box.
  FInstructions->setPlainText(text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n'));
  FPreparing = false;
  UpdateControls();
}

void TAIAssistantInstructionsDialog::UpdateControls()
{
  FPreparingLabel->setVisible(FPreparing);
  FInstructions->setVisible(!FPreparing);
  // Text from an earlier use must not linger while new text is awaited.
  if (FPreparing)
    FInstructions->clear();
  // The read-only box passes Enter and Escape on to the Close button.
  FClose->setFocus();
}
