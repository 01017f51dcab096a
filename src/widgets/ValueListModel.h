// The table of the value-list grid: one row per line of key and value. A Boolean row checks its
// value cell, a colour row shows a swatch of its colour; an edit of an attribute row is written
// into every edited object, then every value shows what the objects hold.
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

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  QStringList TitleCaptions = {tr("Key"), tr("Value")};

private:
  bool IsBooleanRow(int row) const;
  bool IsColorRow(int row) const;

  TValueListAttributes FAttributes;
};
