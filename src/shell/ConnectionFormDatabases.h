// The Databases page of the connection dialog: the custom list of database names (each in one of
// the states of TCustomDbState, the server's own names read on a worker when the list is turned
// on), or, for SQLite, the attached database files. The controller owns the page and its state;
// it reads and writes the shown settings that the dialog gives through
// TConnectionFormDatabasesHost. Main thread only.
#pragma once

#include "DeverirAbi.h"
#include "shell/ConnectionFormRules.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCMServer;
class TCMServerSettings;

class TConnectionFormDatabasesHost {
public:
  virtual ~TConnectionFormDatabasesHost() = default;
  // The wrapper of the settings the pages show, and of the connection.
  virtual TCMServerSettings* DatabasesSettings() const = 0;
  virtual TCMServer* DatabasesServer() const = 0;
  virtual TDeverirHandle DatabasesFormService() const = 0;
  // The dialog's id, which the read's answer checks, and whether other work runs.
  virtual uint32_t DatabasesFormID() const = 0;
  virtual bool DatabasesBusy() const = 0;
  virtual void SaveControlsToSettings() = 0;
};

class TConnectionFormDatabases : public QObject {
  Q_OBJECT
public:
  TConnectionFormDatabases(TConnectionFormDatabasesHost& host, QWidget* dialog);

  QWidget* Page() const { return FPage; }
  QTreeWidget* CustomList() const { return FCustomList; }

  // SQLite shows its attached files, every other kind the custom list.
  void ShowKind(bool sqlite);
  // Between the settings and the page; the caller holds no access to the settings.
  void Load();
  void Save(bool sqlite);
  // Inside the caller's read or write access to the settings: the "use custom list" box.
  bool UsesCustomList() const;
  void SetUsesCustomList(bool use);

  // Adds a database to the custom list at its sorted place, in the given state; false for an
  // empty name or one the list holds already in any case.
  bool AddCustomDatabase(const QString& name, TCustomDbState state);
  static TCustomDbState CustomDatabaseState(const QTreeWidgetItem* item);
  // "Select All" puts every known name in the list (auto-open kept), "Unselect All" takes all out.
  void SelectAll(bool select);
  // Reads the server's databases on a worker with what is typed; they join the list. A failed
  // read adds nothing, leaves the custom list off and shows the reason.
  void FetchServerDatabases();

signals:
  // The read of the server's databases runs or came back; the dialog holds its test and OK
  // meanwhile. Then the read is over, the list and a failure's message shown.
  void FetchRunning(bool running);
  void FetchFinished(bool read);

private:
  void CreatePage();
  void SetCustomDatabaseState(QTreeWidgetItem* item, TCustomDbState state);
  void UpdateControls();
  void DatabasesArrived(TDeverirHandle settings, bool read, const QStringList& names, const QString& error);
  void AttachDatabaseClick();
  void LoadCustomList();
  void LoadAttachedList();
  void SaveCustomList();
  void SaveAttachedList();

  TConnectionFormDatabasesHost& FHost;
  QWidget* FDialog;
  QWidget* FPage = nullptr;
  QCheckBox* ckAdvDatabase = nullptr;
  QTreeWidget* FCustomList = nullptr;
  // SQLite: name, file, "Encrypted"; a loaded row holds its entry.
  QTreeWidget* FAttachedList = nullptr;
  QPushButton *btAddDB = nullptr, *btRemoveDB = nullptr, *btAttachDatabase = nullptr, *btDetachDatabase = nullptr;
  bool FFetching = false;
};
