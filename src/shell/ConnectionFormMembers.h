// The member list of the connection dialog's General page: the hosts of a cluster or a replica
// set, each with its port, edited in place (TMemberEditorMove says where a key typed into a cell
// leads), with Add, Remove and MongoDB's Discover. After a discovery each row also shows what the
// member said it is, with an image for a member that answered or did not, until the next edit.
// A row loaded from an entry keeps that entry's handle, so that a save updates the entry in
// place. The controller owns the panel and its rows and reads and writes the settings' member
// entries it is given. Main thread only.
#pragma once

#include "shell/ConnectionFormRules.h"

#include <QObject>
#include <QString>

#include <functional>

class QPushButton;
class QTableWidget;
class QWidget;
class TCMServerSettings;

class TConnectionFormMembers : public QObject {
  Q_OBJECT
public:
  // defaultPort gives the port a new row starts with (what the port edit holds).
  TConnectionFormMembers(std::function<QString()> defaultPort, QObject* parent);

  QWidget* Panel() const { return FPanel; }
  QTableWidget* List() const { return FList; }
  int RowCount() const;

  // A new row "localhost" with the default port, its host cell in edit.
  void AddRow();
  // The selected row goes; the row before it (the first, when the first went) is selected next.
  void RemoveRow();
  // Opens the editor where a key typed into the list led: a cell, or a new row.
  void OpenEditor(const TMemberEditorMove& move);
  // MongoDB's Discover, shown for the kinds that offer it and enabled while rows are listed.
  void ShowDiscover(bool shown);
  QPushButton* DiscoverButton() const { return btDiscoverServer_MONGODB; }

  // The rows of the settings' member entries, with their states while a discovery's are shown;
  // the caller holds the settings' read access.
  void Load(TCMServerSettings& settings);
  // A discovery left its members in the settings: they are listed with their states.
  void LoadDiscovered(TCMServerSettings& settings);
  // The states of the last discovery go: the rows changed since.
  void ClearMemberStates();
  // Without several, every entry goes. Otherwise the entry of each loaded row takes the row's
  // host and port, an entry whose row went is removed and each added row becomes a new entry;
  // an added row without a host is left out.
  void Save(TCMServerSettings& settings, bool several);

signals:
  // A row was added, removed or edited: the connection changed.
  void Changed();
  // Discover was clicked.
  void DiscoverClicked();

private:
  void ShowState(int row, int32_t status, const QString& state);

  std::function<QString()> FDefaultPort;
  bool FIsDiscover = false;
  // The status of each row's member while a discovery's states are shown.
  QList<int32_t> FStatusList;
  QWidget* FPanel = nullptr;
  QTableWidget* FList = nullptr;
  QPushButton *btInsertServer = nullptr, *btRemoveServer = nullptr, *btDiscoverServer_MONGODB = nullptr;
};
