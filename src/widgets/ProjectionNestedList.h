// The projection builder list: the fields a data source or a MongoDB projection stage passes on
// (or leaves out) as a flat list of projection items (a field, whether it takes part), one row
// each. It loads a core-library projection list, lets the user add, insert, delete, reorder,
// switch, copy and paste items, and writes the items back.
//
// Main thread only.
#pragma once

#include "widgets/FieldItemNestedList.h"

#include "DeverirAbi.h"

class TProjectionNestedList;

// An item as it travels between a node and the core library.
struct STProjectionItem {
  bool Enable = true;
  QString FieldName;
  // Kept as loaded: no edit of the builder changes it.
  bool IsCustom = false;
  bool operator==(const STProjectionItem&) const = default;
};

class TProjectionNestedListDataNode : public TFieldItemDataNode {
public:
  bool IsCustom = false;

  void LoadFromProjectionItem(const STProjectionItem& item);
  STProjectionItem SaveAsProjectionItem() const { return {Enable, FieldName, IsCustom}; }
};

enum TProjectionRowType : int { prtItem = FieldItemRowType, prtFooter = FieldItemHintRowType };

class TProjectionNestedListRow : public TFieldItemNestedListRow {
  Q_OBJECT
public:
  TProjectionNestedListRow(TProjectionNestedList* list, TProjectionRowType rowType);

  TProjectionRowType RowType() const { return TProjectionRowType(RowTypeValue); }
  TProjectionNestedListDataNode* ProjectionNode() const
  {
    return static_cast<TProjectionNestedListDataNode*>(DataNode);
  }
};

class TProjectionNestedList : public TFieldItemNestedList {
  Q_OBJECT
public:
  explicit TProjectionNestedList(QWidget* parent = nullptr);

  TDeverirHandle ProjectionHandle = 0;

  // New names only (case ignored); MongoDB's "_id" is left to the frame's switch, and MongoDB's
  // fields are kept sorted.
  void SetFieldList(const QStringList& fields, bool clearExisting);

  void LoadListData();
  void LoadListDataWithHandle(TDeverirHandle projectionsHandle) override;
  void SaveListData();
  void CollectProjectedFields();
  bool IsProjected() const { return !FProjectedFields.isEmpty(); }
  const QStringList& ProjectedFields() const { return FProjectedFields; }
  QList<STProjectionItem> ProjectionItems() const;
  void AddNewProjectionNode(int index) { AddNewItemNode(index); }
  void RemoveAllProjectionItems() { RemoveAllNodes(); }
  void EnableAllNodes() { SetAllItemsEnabled(true); }
  void DisableAllNodes() { SetAllItemsEnabled(false); }
  void ToggleSelectedNodesEnabled() { ToggleSelectedItemsEnabled(); }
  void CopySelectedProjections() { CopySelectedItems(); }
  void CopyAllProjections() { CopyAllItems(); }
  bool PasteProjections() { return PasteItems(); }
  TProjectionNestedListRow* ProjectionRow(int index) const
  {
    return static_cast<TProjectionNestedListRow*>(ItemRow(index));
  }

protected:
  std::unique_ptr<TFieldItemDataNode> CreateItemNode() const override
  {
    return std::make_unique<TProjectionNestedListDataNode>();
  }
  TFieldItemNestedListRow* CreateRow(int rowType) override
  {
    return new TProjectionNestedListRow(this, TProjectionRowType(rowType));
  }
  void RenameListFields(const QHash<QString, QString>& renames) override;
  QString CopyAllCaption() const override { return tr("Copy All Projections"); }
  int32_t DetachedListType() const override;
  void WriteNodes(TDeverirHandle projectionsHandle, const QList<const TFieldItemDataNode*>& nodes) const override;
  int ObtainTopPadding() override { return 0; }

private:
  void LoadItems(TDeverirHandle projectionsHandle);
  void SortMongoFields();

  QStringList FProjectedFields;
};

// Writes the items into a core-library projection list, replacing those it holds (its include or
// exclude choice and "_id" switch stay).
void WriteProjectionItems(TDeverirHandle projectionsHandle, const QList<STProjectionItem>& items);
QList<STProjectionItem> ReadProjectionItems(TDeverirHandle projectionsHandle);
