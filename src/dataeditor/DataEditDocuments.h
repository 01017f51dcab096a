// The document dialog of a collection's rows: a document (an element in an opened array) added or
// edited as JSON text. The dialog's text is prepared on a worker (the row's JSON, or for a new
// document of a collection its sample document with the places to type marked) under the
// hourglass. Add or Update writes the text into the cached edits; in the root dataset the
// collection is then saved on a worker and the dialog closes once it is, or stays open with the
// reason (a document that could not be added leaves the cache). An element is saved with its
// document. The controller owns the open dialog and its two workers; the frame gives it the rows,
// the collection and the form's identity through TDataEditDocumentsHost, shows the rows again
// when asked and hears what became of a save through the signals. Main thread only, but for the
// workers, whose steps come back only while the form lives.
#pragma once

#include "dataeditor/ManipulateDocumentForm.h"
#include "DeverirAbi.h"

#include <QObject>
#include <QPointer>

class TCCDataset;

class TDataEditDocumentsHost {
public:
  virtual ~TDataEditDocumentsHost() = default;
  // The rows shown when they are a collection's documents or an opened array's elements, else nil.
  virtual TCCDataset* DocumentsDataset() const = 0;
  // The collection the root rows are read from; 0 when the frame's object is not one.
  virtual TDeverirHandle DocumentsCollection() const = 0;
  virtual uint32_t DocumentsFormID() const = 0;
  // The current record (0-based), -1 without one.
  virtual int DocumentsCurrentRow() const = 0;
  // The host's editor for the dialog's text; unset, a plain box.
  virtual TDocumentEditorFactory DocumentEditorFactory() const = 0;
  // Shows the rows of the dataset anew with the record (0-based) current, the grid keeping its
  // column and its place; the JSON text stays as it is.
  virtual void ShowDocumentsAgain(int row) = 0;
  // A save's failure for the host's status line.
  virtual void DocumentsFailed(const QString& message) = 0;
};

class TDataEditDocuments : public QObject {
  Q_OBJECT
public:
  TDataEditDocuments(TDataEditDocumentsHost& host, QWidget* owner);

  // Opens the dialog for a new document or the current one; nothing without documents shown,
  // on read-only rows, during a save or while a dialog is open. Edit without a current record
  // says "There is no document to edit".
  void Insert();
  void Edit();
  // The dialog while it is open; nil once it has closed.
  TManipulateDocumentMONGODBForm* Form() const { return FForm; }

signals:
  // The text of a record (0-based) reached the rows: saved with the collection in the root
  // dataset, or written into its document for an element.
  void Saved(TManipulateDocumentMode mode, int row, bool root);
  // The save failed; the rows keep the edit that could not be saved (an added document left).
  void SaveFailed();
  // The dialog has closed.
  void Closed();

private:
  void Open(TManipulateDocumentMode mode);
  void Save(TManipulateDocumentMode mode);
  void SaveEnded(TManipulateDocumentMode mode, int row, bool saved, const QString& message);

  TDataEditDocumentsHost& FHost;
  QWidget* FOwner;
  QPointer<TManipulateDocumentMONGODBForm> FForm;
};
