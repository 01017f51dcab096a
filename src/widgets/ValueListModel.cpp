#include "widgets/ValueListModel.h"

#include <QColor>

TValueListModel::TValueListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TValueListModel::Reload(const std::function<void(TValueListAttributes&)>& change)
{
  beginResetModel();
  change(FAttributes);
  endResetModel();
}

int TValueListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : FAttributes.Strings().Count();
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
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return {};
  const TValueListStrings& strings = FAttributes.Strings();
  const int row = index.row();
  if (index.column() == 0) {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
      return {};
    const TItemProp* prop = strings.FindItemProp(row);
    return prop && !prop->KeyDesc.isEmpty() && role == Qt::DisplayRole ? prop->KeyDesc : strings.Key(row);
  }
  const QString value = strings.Value(row);
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return value;
  case Qt::CheckStateRole:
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

bool TValueListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != 1)
    return false;
  const int row = index.row();
  QString text;
  if (role == Qt::CheckStateRole && IsBooleanRow(row))
    text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
  else if (role == Qt::EditRole)
    text = value.toString();
  else
    return false;
  TValueListStrings& strings = FAttributes.Strings();
  if (!RowType(row).Name.isEmpty())
    FAttributes.ApplyAttribute(RowType(row), strings.Key(row), text);
  else if (!strings.Put(row, strings.Key(row), text).isEmpty())
    return false;
  // Every value is read back from the objects.
  emit dataChanged(this->index(0, 1), this->index(rowCount() - 1, 1));
  return true;
}

Qt::ItemFlags TValueListModel::flags(const QModelIndex& index) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const TItemProp* prop = FAttributes.Strings().FindItemProp(index.row());
  if (index.column() == 1 && !(prop && prop->ReadOnly))
    flags |= IsBooleanRow(index.row()) ? Qt::ItemIsUserCheckable | Qt::ItemIsEditable : Qt::ItemIsEditable;
  return flags;
}

QVariant TValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return TitleCaptions.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}
