// "Change File Path": points a file source of a data source (a SQLite file connection) at another
// file; on a MongoDB connection that reads a folder of collection files ("Edit Connection"), the
// same dialog points it at another folder. It shows the file the source reads now (saying so when that file cannot be found), lets the author type or browse for another and
// asks the core library to re-link the source on a worker; the core library checks the file (it
// exists, is a readable SQLite file holding the tables the data source reads) before anything
// changes and reports a refusal through its error callbacks. The dialog closes with Accepted only
// when the core library took the new path; a refused path keeps the dialog open with the path.
//
// Main thread only. The controls stay disabled while the worker runs; its answer is dropped once
// the dialog is gone. It shares the custom-field editors' button bar and is built beside it in
// CustomFieldEditing.cpp.
#pragma once

#include "DeverirAbi.h"
#include "forms/BaseForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TChartsDataSourceChangeLinkedFilePathForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceChangeLinkedFilePathForm(QWidget* owner = nullptr);

  // Binds the dialog to the source's file connection and shows its file.
  void PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TDeverirHandle fileServer);
  // Asks the core library to link the file in the path box (as it stands, empty too).
  void ChangeFilePath();
  // The file dialog for another file, preset with the file name of the path box (for a folder,
  // the folder dialog at the folder of the path box).
  void BrowseFilePath();

  // Says which file cannot be found, while the connection's file is missing; hidden otherwise.
  QLabel* MissingFileLabel() const { return FMissingFile; }
  QLineEdit* FilePathEdit() const { return FFilePath; }
  QPushButton* BrowseButton() const { return FBrowse; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }

  void ApplyTheme() override;

signals:
  // The core library answered OK.
  void ChangeAnswered(bool taken);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void SetEditing(bool enabled);

  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FDataSourceHandle = 0;
  TDeverirHandle FFileServerHandle = 0;
  bool FFolder = false;
  QLabel* FMissingFile = nullptr;
  QLabel* FLabel = nullptr;
  QLineEdit* FFilePath = nullptr;
  QPushButton* FBrowse = nullptr;
  QWidget* FSeparator = nullptr;
  QWidget* FBottom = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
};
