// The rules grid of the mapped field editor: a table model over the rules in their order (columns
// "Mapping Method", "Source Values", "Mapped Value"), the delegates that edit its cells, and the
// one-column value list's delegate of the source values popup.
//
// A row keeps its full list of source values whatever its method: switching a Many-to-One row to
// One-to-One shows its first value, switching back shows them all again. A NULL mapped value shows
// as a grey "(NULL)" and is kept as a flag (NullRole), so a typed text "(NULL)" stays a text.
//
// Main thread only.
#pragma once

#include "datasource/CustomMappingRules.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QAbstractItemView;

class TMappedRulesModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TColumn { ColumnMappingMethod = 0, ColumnSourceValues = 1, ColumnMappedValue = 2 };
  // The Mapped Value cell: true when the rule maps to NULL.
  static constexpr int NullRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

  const std::vector<TMappingRule>& Rules() const { return FRules; }
  const TMappingRule& Rule(int row) const { return FRules.at(size_t(row)); }
  void SetRules(std::vector<TMappingRule> rules);
  // Appends and returns the new row.
  int Append(const TMappingRule& rule);
  // The popup's answer for a row: its values and, for a range, the bounds' inclusiveness.
  void SetSourceValues(int row, const QStringList& values, bool includeLower, bool includeUpper);

private:
  std::vector<TMappingRule> FRules;
};

// An editable drop-down over a list of values (the source field's sample values) that the
// caller keeps up to date. With nullEntry the list's last entry stands for NULL: picking it sets
// the cell's NullRole.
class TMappingPickDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  TMappingPickDelegate(const QStringList* pickList, QObject* parent, bool nullEntry = false);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
  const QStringList* FPickList;
  bool FNullEntry;
};

// The rules grid's cells: the method as an editable drop-down of the three methods (an unknown
// text becomes One-to-One), a One-to-One value and the mapped value from the sample values, and
// on Many-to-One and Range rows a "..." button in the Source Values cell that, like a
// double-click there, asks OpenValues to edit them.
class TMappedRulesDelegate final : public TMappingPickDelegate {
  Q_OBJECT
public:
  TMappedRulesDelegate(const QStringList* pickList, QObject* parent);

  std::function<void(const QModelIndex&)> OpenValues;

  // The cell's "..." button, or an empty rectangle where it has none.
  static QRect EllipsisRect(const QStyleOptionViewItem& option, const QModelIndex& index);
  static bool HasEllipsis(const QModelIndex& index);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// Writes the value of an editor open in the view into its model and closes the editor.
void CommitOpenEditor(QAbstractItemView* view);
