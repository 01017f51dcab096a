/*
 * Holds the field rows in FFields and reports each change to the attached views through the Qt
 * model signals. Append and MoveField are built on insertRows and moveRows, so the checks made
 * there hold for them too. Edits from a view come in through setData, which accepts the check mark
 * and the sub-part but not the name.
 */
#include "widgets/IndexFieldsModel.h"

bool TIndexFieldsModel::Append(const TIndexField& field)
{
  if (!insertRows(rowCount(), 1))
    return false;
  // The new row was announced blank, so after it is filled dataChanged makes the views read it
  // again.
  FFields.last() = field;
  const int row = rowCount() - 1;
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
  return true;
}

void TIndexFieldsModel::Clear()
{
  // An empty list would give the invalid row range 0 to -1.
  if (FFields.isEmpty())
    return;
  beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
  FFields.clear();
  endRemoveRows();
}

int TIndexFieldsModel::MoveField(int row, int delta)
{
  const int target = row + delta;
  if (row < 0 || row >= rowCount() || delta == 0 || target < 0 || target >= rowCount())
    return row;
  // Qt names the row to insert before, counted before the move. Moving row 0 down by one gives
  // target 1 but destination 2; moving row 2 up by one gives 1 for both.
  moveRows(QModelIndex(), row, 1, QModelIndex(), delta > 0 ? target + 1 : target);
  return target;
}

// Zero under a valid parent, as a table's cells have no children.
int TIndexFieldsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FFields.size()); }

int TIndexFieldsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TIndexFieldsModel::data(const QModelIndex& index, int role) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return {};
  const TIndexField& field = FFields[index.row()];
  switch (index.column()) {
  case colSelected:
    if (role == Qt::CheckStateRole)
      return field.Selected ? Qt::Checked : Qt::Unchecked;
    break;
  case colName:
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return field.Name;
    break;
  case colSubPart:
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return field.SubPart;
    break;
  default:
    break;
  }
  return {};
}

// A negative sub-part is refused, and a partly checked state is stored as not selected.
bool TIndexFieldsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return false;
  TIndexField& field = FFields[index.row()];
  if (index.column() == colSelected && role == Qt::CheckStateRole)
    field.Selected = value.toInt() == Qt::Checked;
  else if (index.column() == colSubPart && role == Qt::EditRole && value.toInt() >= 0)
    field.SubPart = value.toInt();
  else
    return false;
  emit dataChanged(index, index, {role});
  return true;
}

Qt::ItemFlags TIndexFieldsModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == colSelected)
    flags |= Qt::ItemIsUserCheckable;
  else if (index.column() == colSubPart)
    flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TIndexFieldsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
  case colSelected:
    return tr("Selected");
  case colName:
    return tr("Name");
  case colSubPart:
    return tr("SubPart");
  default:
    return {};
  }
}

bool TIndexFieldsModel::insertRows(int row, int count, const QModelIndex& parent)
{
  // A row equal to rowCount() is allowed and appends.
  if (DisableInsert || parent.isValid() || row < 0 || row > rowCount() || count <= 0)
    return false;
  beginInsertRows(QModelIndex(), row, row + count - 1);
  for (int i = 0; i < count; ++i)
    FFields.insert(row, TIndexField());
  endInsertRows();
  return true;
}

bool TIndexFieldsModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                 const QModelIndex& destinationParent, int destinationChild)
{
  // A destination of sourceRow or sourceRow + 1 would leave the row in place, which beginMoveRows
  // does not accept.
  if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0 || sourceRow >= rowCount() ||
      destinationChild < 0 || destinationChild > rowCount() || destinationChild == sourceRow ||
      destinationChild == sourceRow + 1)
    return false;
  beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild);
  // QList::move wants the final position, so a downward destination loses one: row 0 before row 2
  // becomes move(0, 1).
  FFields.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
  endMoveRows();
  return true;
}
