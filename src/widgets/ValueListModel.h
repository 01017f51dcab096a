// The table of the value-list grid: one row per line of key and value, and one empty row to type
// into while there are no lines. A Boolean row checks its value cell, a colour row shows a swatch
// of its colour; an edit of an attribute row is written into every edited object, then every
// value shows what the objects hold. Keys of plain lines are edited when the grid allows it; an
// attribute row keeps the name of its attribute.
#pragma once

#include "widgets/ValueListStrings.h"

#include <QAbstractTableModel>

class TValueListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TValueListModel(QObject* parent = nullptr);

  TValueListAttributes& Attributes() { return FAttributes; }
  // Changes the edited objects; the rows are read again.
  void Reload(const std::function<void(TValueListAttributes&)>& change);
  // The row's attribute type; empty for a row of plain text.
  TAttributeInfo RowType(int row) const { return FAttributes.RowType(row); }
  int LineCount() const { return FAttributes.Strings().Count(); }
  // A line with neither key nor value.
  bool IsBlankLine(int row) const;
  // The row's editing properties when it has any.
  const TItemProp* RowProp(int row) const;

  void SetKeysEditable(bool value) { FKeysEditable = value; }
  // False when the key was refused, which KeyRefused reports.
  bool InsertLine(int row, const QString& key = QString(), const QString& value = QString());
  void DeleteLine(int row);
  // One line moves before destinationChild, as QAbstractItemModel::moveRows counts it.
  bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                int destinationChild) override;
  // Writes a plain line, or the first one over the empty row.
  bool WriteLine(int row, const QString& key, const QString& value);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  QStringList TitleCaptions = {tr("Key"), tr("Value")};

signals:
  // A typed key was refused; the text says why.
  void KeyRefused(const QString& message);

private:
  bool IsBooleanRow(int row) const;
  bool IsColorRow(int row) const;

  bool FKeysEditable = false;
  TValueListAttributes FAttributes;
};
