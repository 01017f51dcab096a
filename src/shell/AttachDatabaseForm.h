// Attaches a further SQLite database file to an SQLite connection under a database name. With the
// connection open, OK attaches the file at once on a worker and closes only when that worked;
// with the connection closed, OK closes at once and the caller keeps the attachment for the next
// open. The caller reads the four inputs after OK.
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCMServer;

class TAttachDatabaseForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TAttachDatabaseForm(QWidget* owner = nullptr);

  TCMServer* CMServer() const { return FCMServer; }
  void SetCMServer(TCMServer* server) { FCMServer = server; }
  void PrepareShow();
  // The name the file is attached under: the typed one, else the file's base name, else the
  // file text itself.
  QString DatabaseName() const;
  // Fills the file and, from its base name, the database name.
  void ChooseFile(const QString& path);
  void OK();
  bool IsAttaching() const { return FAttaching; }

  QLabel* laFileName;
  QLineEdit* edFileName;
  QPushButton* btOpenFile;
  QLabel* laDatabaseName;
  QLineEdit* edDatabaseName;
  QCheckBox* ckEncrypted;
  QLabel* laPassword;
  QLineEdit* edPassword;
  QPushButton* btOK;
  QPushButton* btCancel;

private:
  void OpenFileDialog();

  TCMServer* FCMServer = nullptr;
  bool FAttaching = false;
};
