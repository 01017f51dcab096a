// The document dialog of a collection's rows: the editor, Validate, Add or Update and Cancel, the
// question before changed text is dropped, and the hourglass while its text is prepared.
#include "dataeditor/ManipulateDocumentForm.h"

#include "core/DeverirOptions.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/FormPlacement.h"
#include "forms/WDialogs.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Where the dialog keeps its place and size.
QString DocumentFormPositionKey() { return ProductKey + QStringLiteral("\\MongoJsonEditor\\Pos"); }

// The caret's place once a text is shown: its 7th character, where a document's first value
// begins.
constexpr int FirstValuePosition = 7;

} // namespace

TManipulateDocumentMONGODBForm::TManipulateDocumentMONGODBForm(QWidget* owner,
                                                               const TDocumentEditorFactory& createEditor)
  : TBaseForm(owner)
{
  setObjectName(QStringLiteral("ManipulateDocumentMONGODBForm"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(ScaleValue(this, 550), ScaleValue(this, 390));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("PanelContent"));
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  // Both an empty factory and one that returns null end in the plain text editor, so FEditor is
  // set from here on.
  FEditor = createEditor ? createEditor(content) : nullptr;
  if (!FEditor)
    FEditor = CreatePlainQueryTextEditor(content);
  FEditor->SetScriptLanguage(ccMONGODB);
  // The document shows in the editor font of the options, as scripts do.
  if (const QFont& font = DeverirOptions.EditorFont; font.pointSizeF() > 0 || font.pixelSize() > 0)
    FEditor->Widget()->setFont(font);
  // Each modification arms the question in reject; SetupTextAndPlaceholders disarms it after
  // loading a text.
  FEditor->OnTextModified = [this] { QuitConfirm = true; };
  layout->addWidget(content, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(ScaleValue(this, 8), ScaleValue(this, 9), ScaleValue(this, 8), ScaleValue(this, 8));
  const auto button = [this, buttons](const QString& caption, const QString& name) {
    auto* made = new QPushButton(caption, this);
    made->setObjectName(name);
    // QDialog makes its push buttons auto-default, so Enter would press whichever has the focus.
    // With this off, Save stays the default button.
    made->setAutoDefault(false);
    buttons->addWidget(made);
    return made;
  };
  FValidate = button(QStringLiteral("Validate"), QStringLiteral("btValidate"));
  buttons->addStretch(1);
  FSave = button(QStringLiteral("Save"), QStringLiteral("btSave"));
  FSave->setDefault(true);
  FCancel = button(QStringLiteral("Cancel"), QStringLiteral("btCancel"));
  layout->addLayout(buttons);
  setWindowTitle(QStringLiteral("Add Document"));
  connect(FValidate, &QPushButton::clicked, this, &TManipulateDocumentMONGODBForm::ValidateClick);
  connect(FSave, &QPushButton::clicked, this, &TManipulateDocumentMONGODBForm::SaveClick);
  connect(FCancel, &QPushButton::clicked, this, &TManipulateDocumentMONGODBForm::reject);
  // The place is saved whichever way the dialog finishes, under the key that SetupForm restores
  // from.
  connect(this, &QDialog::finished, this, [this] { SaveFormPosition(DocumentFormPositionKey(), this); });
}

// Prepares the dialog for one row: the mode only picks the Save button's caption, and actionProc
// is what SaveClick runs once the document is valid.
void TManipulateDocumentMONGODBForm::SetupForm(int rowIndex, const QString& title, TManipulateDocumentMode mode,
                                               std::function<void()> actionProc)
{
  FRowIndex = rowIndex;
  FTitleCap = title;
  FSave->setText(mode == mdmInsert ? QStringLiteral("Add") : QStringLiteral("Update"));
  FActionProc = std::move(actionProc);
  RestoreFormPosition(DocumentFormPositionKey(), this, true);
  RefreshCaption();
}

void TManipulateDocumentMONGODBForm::SetupTextAndPlaceholders(const QString& text,
                                                             const QList<STPlaceholder>& placeholders)
{
  // A disabled editor cannot take the focus, as when the text arrives while SetPreparing(true)
  // still holds the controls.
  if (FEditor->Widget()->isEnabled())
    FEditor->InputWidget()->setFocus();
  // The ranges count bytes of the UTF-8 text; the editor counts characters.
  const QByteArray bytes = text.toUtf8();
  // Decodes the bytes before a position and counts the characters. In {"é": 1} the value is at
  // byte 7 but at character 6, as é takes two bytes. Positions outside the text are clamped to its
  // ends.
  const auto characters = [&bytes](int64_t position) {
    return QString::fromUtf8(bytes.left(qsizetype(std::clamp<int64_t>(position, 0, bytes.size())))).size();
  };
  QList<std::pair<qsizetype, qsizetype>> marks;
  // A mark's length is the difference of two converted positions, because a length in bytes cannot
  // be converted without knowing where it starts.
  for (const STPlaceholder& placeholder : placeholders)
    marks.append({characters(placeholder.Location),
                  characters(placeholder.Location + placeholder.Length) - characters(placeholder.Location)});
  // In a text shorter than the caret's place the clamp puts the caret at the end: {} gives 2.
  FEditor->LoadWithPlaceholders(text, text.isEmpty() ? 0 : characters(FirstValuePosition), marks);
  // Cleared after the load, so that a modification reported while loading does not count as the
  // user's change.
  QuitConfirm = false;
}

void TManipulateDocumentMONGODBForm::DisableControls()
{
  for (QWidget* control : {FEditor->Widget(), static_cast<QWidget*>(FValidate), static_cast<QWidget*>(FSave),
                           static_cast<QWidget*>(FCancel)})
    control->setEnabled(false);
}

void TManipulateDocumentMONGODBForm::EnableControls()
{
  for (QWidget* control : {FEditor->Widget(), static_cast<QWidget*>(FValidate), static_cast<QWidget*>(FSave),
                           static_cast<QWidget*>(FCancel)})
    control->setEnabled(true);
}

// The override cursor belongs to the whole application, so a dialog destroyed while preparing has
// to give it back.
TManipulateDocumentMONGODBForm::~TManipulateDocumentMONGODBForm() { SetPreparing(false); }

void TManipulateDocumentMONGODBForm::SetPreparing(bool preparing)
{
  // Override cursors stack up, so a repeated call must not push or pop a second one. The
  // destructor relies on this to call it in either state.
  if (preparing == Preparing)
    return;
  Preparing = preparing;
  StatusCap = preparing ? QStringLiteral("Preparing") : QString();
  RefreshCaption();
  if (preparing) {
    DisableControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    EnableControls();
    QApplication::restoreOverrideCursor();
  }
}

void TManipulateDocumentMONGODBForm::RefreshCaption()
{
  // While preparing, a title of "Add Document" reads "Preparing - Add Document".
  setWindowTitle(StatusCap.isEmpty() ? FTitleCap : StatusCap + QStringLiteral(" - ") + FTitleCap);
}

// Shared by Validate and Save; it tells the user what is wrong itself, so callers only act on the
// result.
bool TManipulateDocumentMONGODBForm::CheckDocument()
{
  const QString text = FEditor->Text();
  if (text.isEmpty()) {
    WShowWarning(QStringLiteral("Document cannot be empty."));
    return false;
  }
  // Receives the library's message when the validation fails. With ElementValue set, a text of 5
  // is checked as the value of a small wrapping document, {"v": 5 with the closing brace on the
  // next line; the editor's own text stays unchanged.
  TCCTextResult error;
  // An element is any value: it is valid when a document can hold it.
  const QString document = ElementValue ? QStringLiteral("{\"v\": ") + text + QStringLiteral("\n}") : text;
  if (CCDeverir->validateDocumentString(TCCTextArg(document), error.Out()))
    return true;
  WShowError(error.Text());
  return false;
}

void TManipulateDocumentMONGODBForm::ValidateClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableControls();
  const bool valid = CheckDocument();
  // The controls and the cursor are restored before the success message, so it does not open under
  // the hourglass.
  EnableControls();
  QApplication::restoreOverrideCursor();
  if (valid)
    WShowMessage(QStringLiteral("Document is valid."), StockIconInformation);
}

// An invalid document never reaches FActionProc. Nothing here closes the dialog or clears
// QuitConfirm, even after the action has run.
void TManipulateDocumentMONGODBForm::SaveClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableControls();
  const bool valid = CheckDocument();
  EnableControls();
  QApplication::restoreOverrideCursor();
  // The action runs after the controls and cursor are back, so it can start its own
  // SetPreparing(true) without this method undoing it.
  if (valid && FActionProc)
    FActionProc();
}

// Cancel comes here, as does QDialog's own handling of Escape, so the question guards more than
// the button.
void TManipulateDocumentMONGODBForm::reject()
{
  // While SavingDocument is set the dialog refuses to close and asks nothing.
  if (SavingDocument)
    return;
  if (QuitConfirm) {
    switch (WAskSaveChanges(QStringLiteral("Do you want to save your changes to the document?"))) {
    case mrYes:
      // Yes saves but does not go on to close the dialog here, so an invalid document leaves it
      // open with the text intact.
      SaveClick();
      return;
    case mrNo:
      // The changes are given up, so a later reject does not ask about them again.
      QuitConfirm = false;
      break;
    // Any other answer keeps the dialog open and the question armed.
    default:
      return;
    }
  }
  TBaseForm::reject();
}
