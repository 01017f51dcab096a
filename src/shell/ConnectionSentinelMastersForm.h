// Asking a Redis connection's sentinel through the connection dialog's form service: the
// instance groups (masters) it watches, and the other sentinels of one group. The core library
// connects, asks for passwords that are not saved through the callback and pops its own errors
// up; an answer of nothing is an empty list.
//
// "Select Redis Instance Group" (TConnectionSentinelMastersREDISForm) lists the groups a
// sentinel knows, discovered on a worker while the list and OK wait, and gives back the name of
// the chosen one.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

#include <QString>

#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;
class TCMServer;

struct TSentinelRow {
  QString Name; // a group's name; empty for a sentinel
  QString Ip;
  QString Port;
};

// Worker threads only: they wait while a password is asked on the main thread. Without a master
// the groups the main sentinel watches, else the sentinels of that group; profile nil means the
// active settings.
std::vector<TSentinelRow> DiscoverRedisSentinels(TDeverirHandle formService, TDeverirHandle profile,
                                                 const std::optional<QString>& master);

// The password questions of the core library asked on the main thread while a worker waits.
uint8_t AskPasswordFromWorker(TDeverirHandle generalInfo, TDeverirHandle passwordInfos);

class TConnectionSentinelMastersREDISForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TConnectionSentinelMastersREDISForm(QWidget* owner = nullptr);

  TCMServer* FCMServer = nullptr;
  TDeverirHandle FCMServerSettingsHandle = 0;
  TDeverirHandle FCSFormHandle = 0;
  QString FMasterName;

  // Starts the discovery; MastersDiscovered is emitted once the list shows what came back.
  void PrepareShow();
  // The selected group's name; empty when nothing is selected.
  QString MasterName() const;
  QTreeWidget* MasterList() const { return lvMasters; }
  QPushButton* OKButton() const { return btOK; }

signals:
  void MastersDiscovered(int count);

private:
  void MastersArrived(const std::vector<TSentinelRow>& rows);
  void UpdateCaption(const QString& status);

  QTreeWidget* lvMasters = nullptr;
  QPushButton *btOK = nullptr, *btCancel = nullptr;
  bool FDiscovering = false;
};
