// The statement history of a data view as the history pane shows it: a tree of three columns
// ("Query", "Message", "Timestamp") in which quick runs of one kind of statement form a group.
// A statement joins the group of the one read before it when both are of the same known kind,
// neither is an error and their timestamps lie less than 6 seconds apart; otherwise it starts a
// top-level row. A group's first statement is its top-level row, the others its children.
//
// A group is open or closed by the pane's own toggle (SetGroupOpen); a closed group shows its
// last statement with the count before it ("(3) "), an open one its first. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

// One statement of the history, read from the core library's item.
struct THistoryEntry {
  TDeverirHandle Handle = 0;
  QString Query;
  int32_t QueryType = 0; // TCMTableViewHistoryQueryType
  QString Message;
  bool IsError = false;
  QString Timestamp; // "yyyy-MM-dd hh:mm:ss"
};

// The pane's counters.
struct THistoryCounts {
  int Total = 0;
  int Select = 0;
  int Insert = 0;
  int Update = 0;
  int Delete = 0;
  int Errors = 0;
  bool operator==(const THistoryCounts&) const = default;
};

// Whether current joins the group of previous (the entry read just before it).
bool HistoryEntriesGroup(const THistoryEntry& previous, const THistoryEntry& current);
THistoryCounts CountHistory(const QList<THistoryEntry>& entries);

// The items of the history filter, by their number: "All", the four kinds, "Errors".
enum THistoryFilter { hfAll = 0, hfSelect = 1, hfInsert = 2, hfUpdate = 3, hfDelete = 4, hfErrors = 5 };
bool HistoryEntryPasses(const THistoryEntry& entry, int filter);

class THistoryModel : public QAbstractItemModel {
  Q_OBJECT
public:
  enum TColumn { hcQuery = 0, hcMessage = 1, hcTimestamp = 2, hcCount };
  enum TRole { IsErrorRole = Qt::UserRole + 1, FullTextRole };

  explicit THistoryModel(QObject* parent = nullptr);

  // Replaces the entries; a group stays open when the same statement heads it again.
  void SetEntries(const QList<THistoryEntry>& entries);
  const QList<THistoryEntry>& Entries() const { return FEntries; }

  bool IsGroup(const QModelIndex& index) const;
  bool IsGroupOpen(const QModelIndex& index) const;
  void SetGroupOpen(const QModelIndex& index, bool open);
  // The top-level row of the group the row belongs to (itself for a top-level row).
  QModelIndex GroupOf(const QModelIndex& index) const;
  // The entry that stands for the row: a closed group's last statement, else the row's own.
  const THistoryEntry* ShownEntry(const QModelIndex& index) const;
  const THistoryEntry* OwnEntry(const QModelIndex& index) const;
  // The cell's text as shown and copied: a closed group's count before its query, line breaks
  // made plain "\n".
  QString CellText(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  struct TGroup {
    QList<int> Entries; // indexes into FEntries, the head first
    bool Open = false;
  };

  QList<THistoryEntry> FEntries;
  QList<TGroup> FGroups;
};
