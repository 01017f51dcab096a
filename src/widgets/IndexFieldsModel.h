// The fields of an index as a popup editor lists them: whether each is part of the index, its
// name (fixed) and its sub-part length (a prefix length; 0 for the whole field). Rows are added by
// the caller; with DisableInsert a row insert is refused. A row moves up or down only by a whole
// step.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

struct TIndexField {
  bool Selected = false;
  QString Name;
  int SubPart = 0;

  bool operator==(const TIndexField&) const = default;
};

class TIndexFieldsModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TColumn { colSelected, colName, colSubPart, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  bool DisableInsert = false;
  const QList<TIndexField>& Fields() const { return FFields; }
  // False when inserts are disabled.
  bool Append(const TIndexField& field);
  void Clear();
  // Moves the row by delta (-1 up, +1 down) when it can go the whole way; answers where it is.
  int MoveField(int row, int delta);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                int destinationChild) override;

private:
  QList<TIndexField> FFields;
};
