// The further sentinels of a Redis connection (the dialog's Sentinels page): the other sentinels
// of the watched group, read from the main sentinel on a worker ("Refresh") and used while "Use
// extra sentinels" is on. An edit of the main sentinel or of the group throws them away
// (Discard): they belong to that sentinel's view of that group. The controller owns the page and
// its rows; the dialog gives what the read needs through TConnectionFormSentinelListHost. Main
// thread only.
#pragma once

#include "DeverirAbi.h"

#include <QObject>
#include <QString>

#include <vector>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QWidget;
class TCMServerSettings;
struct TSentinelRow;

class TConnectionFormSentinelListHost {
public:
  virtual ~TConnectionFormSentinelListHost() = default;
  // Whether the sentinels can be asked now: a Redis connection with settings and no other work.
  virtual bool SentinelsCanBeAsked() const = 0;
  // The group's name as typed.
  virtual QString SentinelsGroupName() const = 0;
  // Writes the pages into the settings shown and answers them; the settings shown, unwritten.
  virtual TDeverirHandle SaveSentinelsSettings() = 0;
  virtual TDeverirHandle SentinelsShownSettings() const = 0;
  virtual TDeverirHandle SentinelsFormService() const = 0;
  // The dialog's id, which the read's answer checks.
  virtual uint32_t SentinelsFormID() const = 0;
  // The dialog shows that the read runs, and that it ended.
  virtual void SentinelsReadStarted() = 0;
  virtual void SentinelsReadEnded() = 0;
  // The settings' own list of further sentinels emptied, before the read's rows take its place.
  virtual void ClearSettingsSentinels() = 0;
};

class TConnectionFormSentinelList : public QObject {
  Q_OBJECT
public:
  TConnectionFormSentinelList(TConnectionFormSentinelListHost& host, QObject* parent);

  // The page: the switch, the list (its host column hostColumnWidth wide) and Refresh.
  QWidget* CreatePage(int hostColumnWidth);

  // The rows of the settings' list, switched on when there are any; the caller holds the
  // settings' access.
  void Load(TCMServerSettings& settings);
  // The settings' list written anew from the rows while switched on, else emptied; the caller
  // holds the settings' write access.
  void Save(TCMServerSettings& settings) const;
  // The main sentinel or the group changed: switched off, the rows gone.
  void Discard();
  // Reads the further sentinels from the main sentinel on a worker; they replace the rows.
  void Refresh();

signals:
  // The user turned the switch: the connection changed.
  void Changed();
  // A read ended with this many rows listed.
  void Refreshed(int count);

private:
  void UseClicked();
  void UpdateControls();
  void Arrived(TDeverirHandle settings, const std::vector<TSentinelRow>& rows);

  TConnectionFormSentinelListHost& FHost;
  QCheckBox* ckUseExtraSentinels = nullptr;
  QTreeWidget* lvSentinels = nullptr;
  QPushButton* btRefreshSentinels = nullptr;
};
