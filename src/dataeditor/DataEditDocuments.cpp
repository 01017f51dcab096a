/*
 * Carries a document from the grid into a JSON dialog and back into the cached rows. Insert and
 * Edit meet in Open, which shows the dialog at once while a worker fetches its text. The dialog
 * calls Save, which writes to the cache first and, for a root dataset, starts a second worker
 * whose outcome ends in SaveEnded. Handles, row and form id are read on the main thread and
 * captured by value; results return through Queue. FForm links the steps: it blocks a second
 * dialog and turns nil when the dialog finishes.
 */
#include "dataeditor/DataEditDocuments.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/MessageBoxes.h"
#include "forms/WDialogs.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "model/CMRange.h"
#include "model/CMTable_MONGODB.h"

namespace {

// The core library's sample document of a collection, made from what its validator asks for.
constexpr TCMMiscInfo MiscTableValidatorSampleDocument_MONGODB = 212;

// Where the sample document of the collection leaves values to type, each range read in its own
// bracket inside the collection's.
QList<STPlaceholder> SampleDocumentPlaceholders(TDeverirHandle collection)
{
  QList<STPlaceholder> placeholders;
  // Another kind of object fails the cast and gives an empty list, so the text is then shown
  // without marked places.
  auto* table = dynamic_cast<TCMTable_MONGODB*>(ObtainCMBase(collection, true));
  if (!table)
    return placeholders;
  const TCMReadAccess access(*table);
  TCMRange range;
  for (uint32_t i = 0; i < table->SampleDocumentPlaceholderRangesCount(); ++i) {
    // One range object is pointed at each handle in turn; rangeAccess ends with the loop body,
    // before the object moves on to the next handle.
    range.setCCHandle(table->GetSampleDocumentPlaceholderRange(i));
    const TCMReadAccess rangeAccess(range);
    placeholders.append({range.Location(), range.Length()});
  }
  return placeholders;
}

} // namespace

TDataEditDocuments::TDataEditDocuments(TDataEditDocumentsHost& host, QWidget* owner)
    : QObject(owner), FHost(host), FOwner(owner)
{
}

void TDataEditDocuments::Insert() { Open(mdmInsert); }

void TDataEditDocuments::Edit()
{
  // Checked here and not in Open, because an insert needs no current record.
  if (FHost.DocumentsCurrentRow() < 0) {
    WShowError(QStringLiteral("There is no document to edit"));
    return;
  }
  Open(mdmEdit);
}

void TDataEditDocuments::Open(TManipulateDocumentMode mode)
{
  TCCDataset* shown = FHost.DocumentsDataset();
  // FForm is a QPointer, so a dialog deleted elsewhere also counts as closed and does not block
  // the next one.
  if (!shown || shown->ReadOnly() || shown->PostAllThreadActive() || FForm)
    return;
  const TDeverirHandle dataset = shown->CCHandle();
  const bool root = CCDeverir->obtainStackedDatasetIsRoot(dataset);
  // A new document has no row yet, hence -1; Save works out its row after the insert.
  const int row = mode == mdmInsert ? -1 : FHost.DocumentsCurrentRow();
  const QString title = mode == mdmInsert ? (root ? QStringLiteral("Add Document") : QStringLiteral("Add Element"))
                                          : (root ? QStringLiteral("Edit Document") : QStringLiteral("Edit Element"));
  auto* form = new TManipulateDocumentMONGODBForm(FOwner, FHost.DocumentEditorFactory());
  FForm = form;
  form->ElementValue = !root;
  form->SetupForm(row, title, mode, [this, mode] { Save(mode); });
  form->SetPreparing(true);
  // The handler runs inside the form's own signal, so the form is released with deleteLater and
  // not deleted on the spot. FForm is cleared before Closed goes out, which lets a listener open
  // the next dialog straight away.
  connect(form, &QDialog::finished, this, [this, form] {
    form->SetPreparing(false);
    if (FForm == form)
      FForm = nullptr;
    form->deleteLater();
    emit Closed();
  });
  const uint32_t formID = FHost.DocumentsFormID();
  // The collection's sample and placeholders serve its own documents, not an opened array's.
  const TDeverirHandle collection = root ? FHost.DocumentsCollection() : 0;
  // The frame may go while its form stays: the steps coming back check both.
  const QPointer<TDataEditDocuments> self(this);
  DeverirThreadCenter->StartThread([this, self, formID, dataset, row, mode, collection] {
    // An insert starts with empty text, which the collection's sample replaces if there is one; a
    // new array element stays empty.
    QString text = mode == mdmEdit ? CCDeverir->obtainJsonStringFromDatasetRow(dataset, row) : QString();
    if (mode == mdmInsert && collection) {
      TStringItems samples;
      CCDeverir->obtainMiscList(collection, MiscTableValidatorSampleDocument_MONGODB, nullptr, false, false, &samples);
      if (!samples.isEmpty())
        text = samples.first().Text;
    }
    const QList<STPlaceholder> placeholders = collection ? SampleDocumentPlaceholders(collection) : QList<STPlaceholder>();
    DeverirThreadCenter->Queue([this, self, formID, text, placeholders] {
      // FForm is read through this, so self has to be tested before it. A dialog closed before its
      // text came leaves FForm nil and the text is dropped.
      if (!IsFormIDAlive(formID) || !self || !FForm)
        return;
      FForm->SetPreparing(false);
      FForm->SetupTextAndPlaceholders(text, placeholders);
    });
  });
  // open() returns at once, unlike exec(); the end of the dialog is heard through finished.
  form->open();
}

void TDataEditDocuments::Save(TManipulateDocumentMode mode)
{
  TManipulateDocumentMONGODBForm* form = FForm;
  TCCDataset* shown = FHost.DocumentsDataset();
  if (!form || !shown)
    return;
  const TDeverirHandle dataset = shown->CCHandle();
  const bool root = CCDeverir->obtainStackedDatasetIsRoot(dataset);
  TCCTextResult error;
  const TCCTextArg document(form->Editor()->Text());
  const bool written = mode == mdmInsert
                         ? CCDeverir->insertDocumentInDataset(dataset, document, error.Out())
                         : CCDeverir->updateDocumentInDataset(dataset, form->RowIndex(), document, error.Out());
  // A refused write leaves the dialog open with its text, and no save is started.
  if (!written) {
    WShowError(error.Text());
    return;
  }
  // An insert is taken to land at the end: with 5 rows before, the count is now 6 and the new row
  // is 5.
  const int row = mode == mdmInsert ? int(CCDeverir->obtainNumberOfRows(dataset)) - 1 : form->RowIndex();
  FHost.ShowDocumentsAgain(row);
  // An element changes the document holding it, which is saved with it from the root.
  if (!root) {
    form->QuitConfirm = false;
    form->accept();
    emit Saved(mode, row, false);
    return;
  }
  // Both settings last while the worker runs; SaveEnded takes them back on success and on failure.
  form->SavingDocument = true;
  form->DisableControls();
  const uint32_t formID = FHost.DocumentsFormID();
  const QPointer<TDataEditDocuments> self(this);
  DeverirThreadCenter->StartThread([this, self, formID, dataset, mode, row] {
    TCCTextResult failure;
    const bool saved = CCDeverir->saveCollectionDataset(dataset, failure.Out());
    const QString message = failure.Text();
    DeverirThreadCenter->Queue([this, self, formID, dataset, mode, row, saved, message] {
      // A closed dialog does not stop this step: the outcome still has to reach the host, and
      // SaveEnded tests FForm itself.
      if (!IsFormIDAlive(formID) || !self)
        return;
      // Done before SaveEnded shows the rows again, so the removed row is not drawn. A failed edit
      // stays in the cache.
      if (!saved && mode == mdmInsert) {
        // The document that could not be added leaves the cache; the dialog keeps its text.
        TCCTextResult ignored;
        CCDeverir->deleteDocumentInDataset(dataset, row, ignored.Out());
      }
      SaveEnded(mode, row, saved, message);
    });
  });
}

void TDataEditDocuments::SaveEnded(TManipulateDocumentMode mode, int row, bool saved, const QString& message)
{
  if (FForm) {
    FForm->SavingDocument = false;
    FForm->EnableControls();
  }
  if (!saved) {
    // The failed insert's row is gone, so the one before it becomes current: 5 gives 4, and 0 in
    // an empty collection gives -1, no record.
    FHost.ShowDocumentsAgain(mode == mdmInsert ? row - 1 : row);
    FHost.DocumentsFailed(message);
    emit SaveFailed();
    WShowError(message);
    return;
  }
  if (FForm) {
    FForm->QuitConfirm = false;
    FForm->accept();
  }
  FHost.ShowDocumentsAgain(row);
  emit Saved(mode, row, true);
}
