// A flat table model whose rows move to a new list by relaying each change to its views instead
// of resetting them: rows whose key is no longer listed are removed (a run of neighbours at a
// time), the kept rows take their new value, newly listed keys are appended, and the rows then
// take the new order with the persistent indexes (the views' selection and current row) following
// them. A subclass says what a row's key is; keys are unique within a list.
//
// Main thread only, like the views.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>

template <typename TRow, typename TKey>
class TRelayedRowsModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  const QList<TRow>& Rows() const { return FRows; }
  // Every row's data is to be asked again (a state the rows show from their host changed).
  void RowsChanged()
  {
    if (!FRows.isEmpty() && columnCount() > 0)
      emit this->dataChanged(index(0, 0), index(int(FRows.size()) - 1, columnCount() - 1));
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override
  {
    return parent.isValid() ? 0 : int(FRows.size());
  }

protected:
  virtual TKey RowKey(const TRow& row) const = 0;

  void MoveRowsTo(const QList<TRow>& rows)
  {
    RemoveRowsNotIn(rows);
    KeepAndAppend(rows);
    Reorder(rows);
  }

private:
  void RemoveRowsNotIn(const QList<TRow>& rows)
  {
    QSet<TKey> listed;
    for (const TRow& row : rows)
      listed.insert(RowKey(row));
    for (int last = int(FRows.size()) - 1; last >= 0; --last) {
      if (listed.contains(RowKey(FRows[last])))
        continue;
      int first = last;
      while (first > 0 && !listed.contains(RowKey(FRows[first - 1])))
        --first;
      beginRemoveRows({}, first, last);
      FRows.remove(first, last - first + 1);
      endRemoveRows();
      last = first;
    }
  }

  void KeepAndAppend(const QList<TRow>& rows)
  {
    QHash<TKey, int> rowOf;
    for (int row = 0; row < FRows.size(); ++row)
      rowOf.insert(RowKey(FRows[row]), row);
    QList<TRow> added;
    for (const TRow& row : rows) {
      const auto kept = rowOf.constFind(RowKey(row));
      if (kept == rowOf.cend())
        added.append(row);
      else
        FRows[*kept] = row;
    }
    if (!FRows.isEmpty() && columnCount() > 0)
      emit this->dataChanged(index(0, 0), index(int(FRows.size()) - 1, columnCount() - 1));
    if (added.isEmpty())
      return;
    beginInsertRows({}, int(FRows.size()), int(FRows.size() + added.size()) - 1);
    FRows.append(added);
    endInsertRows();
  }

  // The kept rows are exactly the rows of the new list by now: only their order changes.
  void Reorder(const QList<TRow>& rows)
  {
    emit this->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QHash<TKey, int> newRowOf;
    for (int row = 0; row < rows.size(); ++row)
      newRowOf.insert(RowKey(rows[row]), row);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before) {
      const int row = newRowOf.value(RowKey(FRows.at(index.row())), -1);
      after.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    FRows = rows;
    changePersistentIndexList(before, after);
    emit this->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

protected:
  // A subclass changes it only between a begin and an end of its own (a reset).
  QList<TRow> FRows;
};
