// TManipulateDocumentMONGODBForm: the dialog in which a collection's document (or an element of
// an opened array) is added or edited as JSON text, with Validate, Add or Update, and Cancel. The
// text is edited in the editor the host makes (the script editor, with MongoDB's colours, where
// the window has it; a plain box otherwise). The data edit frame opens it (InsertDocument,
// EditDocument), fills its text from a worker and runs the save behind Add or Update. Closing with
// changed text asks first; closing is refused while a save runs. Main thread only.
#pragma once

#include "forms/BaseForm.h"
#include "widgets/QueryTextEditor.h"

#include <functional>
#include <memory>
#include <utility>

class QPushButton;

// Makes the editor of a document in its parent; nil for the plain box.
using TDocumentEditorFactory = std::function<std::unique_ptr<TQueryTextEditor>(QWidget* parent)>;
// A byte range of a document's UTF-8 text: where the user is to type a value.
struct STPlaceholder {
  int64_t Location = 0;
  int64_t Length = 0;
  bool operator==(const STPlaceholder&) const = default;
};

enum TManipulateDocumentMode { mdmInsert = 0, mdmEdit = 1 };

class TManipulateDocumentMONGODBForm : public TBaseForm {
public:
  TManipulateDocumentMONGODBForm(QWidget* owner, const TDocumentEditorFactory& createEditor);
  ~TManipulateDocumentMONGODBForm() override;

  // The row edited (-1 for a new document), the title, the mode (the save button reads "Add" or
  // "Update") and what Add or Update runs once the text passes the check.
  void SetupForm(int rowIndex, const QString& title, TManipulateDocumentMode mode, std::function<void()> actionProc);
  // The prepared text, no unsaved change: the caret at its 7th byte, or the placeholders marked
  // and the first of them selected.
  void SetupTextAndPlaceholders(const QString& text, const QList<STPlaceholder>& placeholders = {});
  void DisableControls();
  void EnableControls();
  // "Preparing - Edit Document" while a status is set, else the title.
  void RefreshCaption();
  // "Document cannot be empty." for no text, else the core library's check; false when refused.
  bool CheckDocument();

  TQueryTextEditor* Editor() const { return FEditor.get(); }
  QPushButton* ValidateButton() const { return FValidate; }
  QPushButton* SaveButton() const { return FSave; }
  QPushButton* CancelButton() const { return FCancel; }
  int RowIndex() const { return FRowIndex; }
  QString Title() const { return FTitleCap; }

  bool QuitConfirm = false;
  bool SavingDocument = false;
  // The text is an element of an opened array: any value, not only a document.
  bool ElementValue = false;
  // While the text is prepared: "Preparing" before the title, the controls off and the
  // hourglass over the program, until the text comes or the dialog goes.
  void SetPreparing(bool preparing);
  bool Preparing = false;
  QString StatusCap;

  void ValidateClick();
  void SaveClick();
  // Cancel, Escape and the window's close: refused while saving; with changed text asks whether
  // to save (Save runs the save and stays, Don't Save closes, Cancel stays).
  void reject() override;

private:
  std::unique_ptr<TQueryTextEditor> FEditor;
  QPushButton* FValidate;
  QPushButton* FSave;
  QPushButton* FCancel;
  std::function<void()> FActionProc;
  int FRowIndex = -1;
  QString FTitleCap;
};
