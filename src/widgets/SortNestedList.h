// The sort builder list: the order of a data source's or chart's rows as a list of sort items
// (a field, a direction, whether it takes part), one row each; the first item orders first, the
// next breaks its ties. It loads a core-library sort list, lets the user add, insert, delete,
// reorder, switch, copy and paste items, and writes the items back.
//
// Main thread only.
#pragma once

#include "widgets/FieldItemNestedList.h"

#include "ChartsEnums.h"
#include "DeverirAbi.h"

#include <any>

class TSortNestedList;

// An item as it travels between a node, the core library and the hosts.
struct STSortItem {
  QString FieldName;
  TCMTableColumnSortType SortType = cstAscending;
  bool Enable = true;
  QString SubInfo;
  bool operator==(const STSortItem&) const = default;
};

class TSortNestedListDataNode : public TFieldItemDataNode {
public:
  TCMTableColumnSortType SortType = cstAscending;
  // "ASC", "DESC", or empty for any other direction.
  QString SortTypeString = QStringLiteral("ASC");
  QString SubInfo;

  void LoadFromSortItem(const STSortItem& item);
  STSortItem SaveAsSortItem() const;
};

enum TSortRowType : int { srtExpression = FieldItemRowType, srtRowAdd = FieldItemHintRowType };

class TSortNestedListRow : public TFieldItemNestedListRow {
  Q_OBJECT
public:
  TSortNestedListRow(TSortNestedList* list, TSortRowType rowType);

  TSortRowType RowType() const { return TSortRowType(RowTypeValue); }
  TSortNestedListDataNode* SortNode() const { return static_cast<TSortNestedListDataNode*>(DataNode); }
  // Switches between ascending and descending; other directions stay.
  void ToggleSortType();
  TLabel* SortTypeLabel() const { return FDetailLabel; }

protected:
  QString DetailText() const override { return SortNode()->SortTypeString; }
  void DetailClicked() override { ToggleSortType(); }
  void FieldChosen(int fieldIndex) override;
};

class TSortNestedList : public TFieldItemNestedList {
  Q_OBJECT
public:
  explicit TSortNestedList(QWidget* parent = nullptr);

  TDeverirHandle SortHandle = 0;

  const QStringList& FieldSubInfoList() const { return FFieldSubInfoList; }
  // Fields with one sub-information text each (may be empty); MongoDB's are kept sorted.
  void SetFieldList(const QStringList& fields, bool clearExisting, const QStringList& subInfos);

  void LoadListData();
  void LoadListDataWithHandle(TDeverirHandle sortsHandle) override;
  void SaveListData();
  void CollectSortedFields();
  bool IsSorted() const { return !FSortedFields.isEmpty(); }
  bool IsFieldSorted(const QString& fieldName) const;
  TCMTableColumnSortType ObtainFieldSortType(const QString& fieldName) const;
  QList<STSortItem> SortItems() const;
  void AddSortItem(const STSortItem& item, bool clearExistingSortItems);
  void RemoveAllSortItems() { RemoveAllNodes(); }
  void AddNewSortNode(int index) { AddNewItemNode(index); }
  void EnableAllRows(bool enable) { SetAllItemsEnabled(enable); }
  void ToggleSelectedRowsEnable() { ToggleSelectedItemsEnabled(); }
  void CopySelectedSorts() { CopySelectedItems(); }
  void CopyAllSorts() { CopyAllItems(); }
  bool PasteSorts() { return PasteItems(); }
  TSortNestedListRow* SortRow(int index) const { return static_cast<TSortNestedListRow*>(ItemRow(index)); }

protected:
  std::unique_ptr<TFieldItemDataNode> CreateItemNode() const override
  {
    return std::make_unique<TSortNestedListDataNode>();
  }
  TFieldItemNestedListRow* CreateRow(int rowType) override { return new TSortNestedListRow(this, TSortRowType(rowType)); }
  void TakeFieldDetails(TFieldItemDataNode& node, int fieldIndex) const override;
  void RenameListFields(const QHash<QString, QString>& renames) override;
  QString CopyAllCaption() const override { return tr("Copy All Sorts"); }
  int32_t DetachedListType() const override;
  void WriteNodes(TDeverirHandle sortsHandle, const QList<const TFieldItemDataNode*>& nodes) const override;
  // The items, as SortItems gives them.
  std::any CaptureNodes() const override { return SortItems(); }
  void RestoreNodes(const std::any& nodes) override { LoadItems(std::any_cast<const QList<STSortItem>&>(nodes)); }

private:
  void LoadItems(const QList<STSortItem>& items) { ShowItems(items, &TSortNestedListDataNode::LoadFromSortItem); }

  QStringList FFieldSubInfoList;
  QStringList FSortedFields;
  QList<TCMTableColumnSortType> FSortedTypes;
};

// Writes the items into a core-library sort list, replacing what it holds.
void WriteSortItems(TDeverirHandle sortsHandle, const QList<STSortItem>& items);
QList<STSortItem> ReadSortItems(TDeverirHandle sortsHandle);
