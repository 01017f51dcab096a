// The host picker of a SQL Server connection ("..." beside its host), "Select Server": while it is
// open it lists the SQL Server instances that answer a SQL Server Browser request (one byte 0x02
// over UDP to port 1434), searched on a thread of its own, and gives back the name of the row
// the user picks: the server, or the server, a backslash and the instance.
#pragma once

#include "forms/BaseForm.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// One instance of a Browser answer.
struct TSqlServerInstance {
  QString ServerName;
  QString InstanceName; // empty for the default instance
  QString Version;
  bool IsClustered = false;
  quint16 Port = 0;
  QString NamedPipe;
  QString Key; // Base64 of the MD5 of the instance's record: the same answer twice is one row
};

// The instances of one Browser answer without its 3-byte header: each record ends with ";;"
// (text after the last one is dropped) and holds name;value pairs.
QList<TSqlServerInstance> ParseSqlServerBrowserReply(const QByteArray& text);

// Where the search sends its request.
struct TSqlServerBrowserTarget {
  QByteArray Address; // IPv4, dotted
  quint16 Port;
};

// Every machine of the local network; tests point the search at their own loopback browser.
inline QList<TSqlServerBrowserTarget> SqlServerBrowserTargets = {{"255.255.255.255", 1434}};

// Sends the request to each target, then hands every instance of every answer to deliver on the
// main thread, until EndUpdate; a socket that cannot be made or a request that cannot be sent is
// told to fail on the main thread, and the search goes on with what it has.
class TListThread : public QThread {
  Q_OBJECT
public:
  using TDeliver = std::function<void(const TSqlServerInstance& instance, const QString& address)>;
  using TFail = std::function<void(const QString& reason)>;
  TListThread(QObject* receiver, QList<TSqlServerBrowserTarget> targets, TDeliver deliver, TFail fail);
  void EndUpdate() { FDoUpdate = false; }

protected:
  void run() override;

private:
  void Post(std::function<void()> call);
  QObject* FReceiver;
  QList<TSqlServerBrowserTarget> FTargets;
  TDeliver FDeliver;
  TFail FFail;
  std::atomic<bool> FDoUpdate{true};
};

class TListMSSQLServerForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TListMSSQLServerForm(QWidget* owner = nullptr);
  ~TListMSSQLServerForm() override;

  void PrepareShow();
  // Starts the search at SqlServerBrowserTargets.
  void ThreadOpen();
  // A close asked while the search runs waits for its end and then closes with that result.
  void done(int result) override;

  // The current row's name; empty when the list is empty.
  QString SelectedName() const;
  bool Searching() const { return FListThread != nullptr; }
  QTableView* Grid() const { return nGrid; }
  QLabel* Description() const { return laDescription; }

  enum TColumn { colName, colVersion, colIPAddress, colPort, colIsClustered, colNamedPipe, colMD5, colCount };

private:
  void AddServerRow(const TSqlServerInstance& instance, const QString& address);
  void ShowSearchError(const QString& reason);
  void ThreadEnded();

  QLabel* laDescription;
  QTableView* nGrid;
  QStandardItemModel* mdServerList;
  QPushButton* btOK;
  QPushButton* btCancel;
  TListThread* FListThread = nullptr;
  int FModalResult = 0;
  bool FCloseAsked = false;
};

// Shows the picker modally: the picked name on OK (empty when the list is empty), nothing on Cancel.
std::optional<QString> PickSqlServerHost(QWidget* owner);
