/*
 * Presents the lines of TValueListAttributes as a two-column Qt table and routes edits back to
 * them. Edits arrive in setData, which sends plain lines to WriteLine and attribute rows to
 * ApplyAttribute, where the edited objects are written. With no lines rowCount still reports one
 * row, so row 0 can exist in a view without a line behind it, and code that reads a line must
 * check the count first. Row changes stand between Qt's begin and end calls, which keep views and
 * persistent indexes in step.
 */
#include "widgets/ValueListModel.h"

#include <QColor>

TValueListModel::TValueListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TValueListModel::Reload(const std::function<void(TValueListAttributes&)>& change)
{
  beginResetModel();
  change(FAttributes);
  endResetModel();
}

const TItemProp* TValueListModel::RowProp(int row) const
{
  // The empty row has no entry in the strings, and FindItemProp throws on an index out of range.
  // The pointer stays owned by the strings.
  return row >= 0 && row < LineCount() ? FAttributes.Strings().FindItemProp(row) : nullptr;
}

bool TValueListModel::IsBlankLine(int row) const
{
  const TValueListStrings& strings = FAttributes.Strings();
  return row >= 0 && row < strings.Count() && strings.Key(row).isEmpty() && strings.Value(row).isEmpty();
}

bool TValueListModel::InsertLine(int row, const QString& key, const QString& value)
{
  // Checked before beginInsertRows, because an announced insertion has to take place. The -1 says
  // that no existing line owns the key. row must lie in 0..LineCount(), as the views are told this
  // very number.
  const QString error = FAttributes.Strings().KeyError(key, -1);
  if (!error.isEmpty()) {
    emit KeyRefused(error);
    return false;
  }
  // The first line takes the place of the empty row.
  const bool grows = LineCount() > 0;
  if (grows)
    beginInsertRows(QModelIndex(), row, row);
  FAttributes.InsertLine(row, key, value);
  if (grows)
    endInsertRows();
  else
    emit dataChanged(index(0, 0), index(0, 1));
  return true;
}

void TValueListModel::DeleteLine(int row)
{
  // The last line leaves the empty row behind.
  const bool shrinks = LineCount() > 1;
  // Going from two lines to one drops a row; going from one to none keeps rowCount at 1, so just
  // the cells are reported as changed.
  if (shrinks)
    beginRemoveRows(QModelIndex(), row, row);
  FAttributes.DeleteLine(row);
  if (shrinks)
    endRemoveRows();
  else
    emit dataChanged(index(0, 0), index(0, 1));
}

bool TValueListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                               const QModelIndex& destinationParent, int destinationChild)
{
  // Qt's beginMoveRows refuses a destination equal to the source row or the one after it, as both
  // leave the line where it is.
  if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0 ||
      sourceRow >= LineCount() || destinationChild < 0 || destinationChild > LineCount() ||
      destinationChild == sourceRow || destinationChild == sourceRow + 1)
    return false;
  beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild);
  // destinationChild counts rows before the line is taken out: moving row 1 before row 4 ends at
  // index 3, moving row 4 before row 1 ends at index 1.
  FAttributes.MoveLine(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
  endMoveRows();
  return true;
}

int TValueListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : std::max(1, LineCount());
}

int TValueListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

bool TValueListModel::IsBooleanRow(int row) const { return RowType(row).TypeName == u"Boolean"; }

bool TValueListModel::IsColorRow(int row) const
{
  const QString typeName = RowType(row).TypeName;
  return typeName == u"TColor" || typeName == u"TColorAlpha";
}

QVariant TValueListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || !checkIndex(index))
    return {};
  const TValueListStrings& strings = FAttributes.Strings();
  const int row = index.row();
  if (row >= strings.Count())
    return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant();
  if (index.column() == 0) {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
      return {};
    const TItemProp* prop = RowProp(row);
    // The description is for display; an editor gets the real key, which would otherwise be
    // overwritten by its description.
    return prop && !prop->KeyDesc.isEmpty() && role == Qt::DisplayRole ? prop->KeyDesc : strings.Key(row);
  }
  const QString value = strings.Value(row);
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return value;
  case Qt::CheckStateRole:
    // Anything but the exact text "True" is unchecked, including the empty text that stands for
    // objects with different values.
    return IsBooleanRow(row) ? QVariant(value == u"True" ? Qt::Checked : Qt::Unchecked) : QVariant();
  case Qt::DecorationRole:
    if (IsColorRow(row) && !value.isEmpty()) {
      const TColor color = ParseColorAttribute(value, RowType(row).TypeName == u"TColorAlpha");
      return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
    }
    return {};
  default:
    return {};
  }
}

bool TValueListModel::WriteLine(int row, const QString& key, const QString& value)
{
  TValueListStrings& strings = FAttributes.Strings();
  QString error;
  // The empty row becomes a real line without beginInsertRows, since rowCount is 1 before and
  // after. Leaving both cells empty adds no line and still counts as success.
  if (row < strings.Count())
    error = strings.Put(row, key, value);
  else if (!key.isEmpty() || !value.isEmpty())
    error = FAttributes.InsertLine(row, key, value);
  if (!error.isEmpty()) {
    emit KeyRefused(error);
    return false;
  }
  emit dataChanged(index(row, 0), index(row, 1));
  return true;
}

bool TValueListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid() || !checkIndex(index) || !(flags(index) & Qt::ItemIsEditable))
    return false;
  const int row = index.row();
  const TValueListStrings& strings = FAttributes.Strings();
  const QString key = row < strings.Count() ? strings.Key(row) : QString();
  const QString oldValue = row < strings.Count() ? strings.Value(row) : QString();
  if (index.column() == 0)
    return role == Qt::EditRole && (value.toString() == key || WriteLine(row, value.toString(), oldValue));
  QString text;
  if (role == Qt::CheckStateRole && IsBooleanRow(row))
    text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
  else if (role == Qt::EditRole)
    text = value.toString();
  else
    return false;
  // Unchanged text is skipped for plain rows alone. An attribute row is applied even then, because
  // its empty text may stand for objects that differ.
  if (RowType(row).Name.isEmpty())
    return text == oldValue || WriteLine(row, key, text);
  FAttributes.ApplyAttribute(RowType(row), key, text);
  // Every value is read back from the objects.
  emit dataChanged(this->index(0, 1), this->index(rowCount() - 1, 1));
  return true;
}

Qt::ItemFlags TValueListModel::flags(const QModelIndex& index) const
{
  if (!index.isValid() || !checkIndex(index))
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int row = index.row();
  const TItemProp* prop = RowProp(row);
  if (index.column() == 0) {
    if (FKeysEditable && RowType(row).Name.isEmpty())
      flags |= Qt::ItemIsEditable;
  } else if (!(prop && prop->ReadOnly)) {
    flags |= IsBooleanRow(row) ? Qt::ItemIsUserCheckable | Qt::ItemIsEditable : Qt::ItemIsEditable;
  }
  return flags;
}

QVariant TValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return TitleCaptions.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}
