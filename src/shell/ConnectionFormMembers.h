// The member list of the connection dialog's General page: the hosts of a cluster or a replica
// set, each with its port, edited in place (TMemberEditorMove says where a key typed into a cell
// leads), with Add, Remove and MongoDB's Discover. The controller owns the panel and its rows and
// reads and writes the settings' member entries it is given. Main thread only.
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

  // The rows of the settings' member entries; the caller holds the settings' read access.
  void Load(TCMServerSettings& settings);
  // The entries written anew from the rows (none unless several), a row without a host left out.
  void Save(TCMServerSettings& settings, bool several);

signals:
  // A row was added, removed or edited: the connection changed.
  void Changed();

private:
  std::function<QString()> FDefaultPort;
  QWidget* FPanel = nullptr;
  QTableWidget* FList = nullptr;
  QPushButton *btInsertServer = nullptr, *btRemoveServer = nullptr, *btDiscoverServer_MONGODB = nullptr;
};
