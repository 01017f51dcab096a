// The flat field builders (sort, projection) as one kind of list: each item names a field and may
// be switched off, one row each; the last row carries the add icon, a row under the pointer its
// delete icon, and an empty list says how to add the first item. The builders add what their items
// hold beyond that (a sort's direction) and how the items travel to and from the core library.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "widgets/NestedList.h"

#include "DeverirAbi.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QMenu;
class TFieldItemNestedList;

class TFieldItemDataNode : public TNestedListWarningStatusDataNode {
public:
  QString FieldName;
  bool Enable = true;
};

// The items that nodes of one node type hold, each as that type saves it.
template <typename Node, typename Item>
QList<Item> SavedItems(const QList<const TFieldItemDataNode*>& nodes, Item (Node::*save)() const)
{
  QList<Item> items;
  for (const TFieldItemDataNode* node : nodes)
    items << (static_cast<const Node*>(node)->*save)();
  return items;
}

// The row types: an item's row, and the row that says how to add the first item of an empty list.
inline constexpr int FieldItemRowType = 0;
inline constexpr int FieldItemHintRowType = 1;

class TFieldItemNestedListRow : public TNestedListWarningStatusRow {
  Q_OBJECT
public:
  bool IsItemRow() const { return RowTypeValue == FieldItemRowType; }
  TFieldItemDataNode* FieldNode() const { return static_cast<TFieldItemDataNode*>(DataNode); }
  bool CanDeleteRow() const override { return IsItemRow(); }
  void UpdateUIControls() override;
  void UpdateUIBackground() override;

  // The click actions, also reached by tests.
  void ToggleEnable();
  void ChooseField(int fieldIndex);
  void SetCustomFieldName(const QString& name);

  TLabel* FieldNameLabel() const { return FFieldNameLabel; }
  TLabel* AddImage() const { return FAddImage; }

protected:
  // withDetailLabel: the row shows a second clickable label after the field's name (DetailText);
  // labelPadding: what each label adds to its text's width, in pixels at 1x.
  TFieldItemNestedListRow(TFieldItemNestedList* list, int rowType, const QString& emptyHint, bool withDetailLabel,
                          int labelPadding);

  TFieldItemNestedList* ItemList() const;
  virtual QString DetailText() const { return {}; }
  virtual void DetailClicked() {}
  // A field of the list's fields became the item's field.
  virtual void FieldChosen(int /*fieldIndex*/) {}
  void Changed();

  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new width lays the row out again: its delete icon sits at the right.
  void resizeEvent(QResizeEvent* event) override;

  TLabel* FDetailLabel = nullptr;

private:
  void ShowFieldMenu();

  TNestedListCheckBox* FEnableCheckBox;
  TLabel* FFieldNameLabel;
  TLabel* FEmptyHintsLabel;
  TLabel* FAddImage;
  int FLabelPadding;
};

class TFieldItemNestedList : public TNestedList {
  Q_OBJECT
public:
  TCCConnType ConnType = TCCConnType(0);
  bool AllowCustomFieldName = false;
  // The host form's identity, checked before the custom field name editor opens.
  uint32_t ParentFormID = 0;

  const QStringList& FieldList() const { return FFieldList; }
  QColor KeywordFontColor() const { return FKeywordFontColor; }
  QColor HintsFontColor() const { return FHintsFontColor; }

  // The items become the nodes of the core-library list, the first row selected; a change.
  virtual void LoadListDataWithHandle(TDeverirHandle itemsHandle) = 0;
  // A new item at index (-1: last) naming the first field no switched-on item names yet, else the
  // first field.
  void AddNewItemNode(int index);
  void SetAllItemsEnabled(bool enable);
  void ToggleSelectedItemsEnabled();
  void MoveUpNodes() { MoveSelectedNodes(true); }
  void MoveDownNodes() { MoveSelectedNodes(false); }
  void UpdateFieldNames(const QHash<QString, QString>& renames);
  void UpdateFieldWarnings(const QStringList& fields, const QStringList& messages, const QList<bool>& warnings);
  void CopySelectedItems();
  void CopyAllItems();
  bool PasteItems();
  TFieldItemNestedListRow* ItemRow(int index) const;
  // The context menu as it opens over the row (nil: below the rows).
  void FillContextMenu(QMenu* menu, TFieldItemNestedListRow* popupRow);

  bool HandleKeyDown(QKeyEvent* event) override;
  void ApplyTheme() override;

protected:
  explicit TFieldItemNestedList(QWidget* parent);

  virtual std::unique_ptr<TFieldItemDataNode> CreateItemNode() const = 0;
  virtual TFieldItemNestedListRow* CreateRow(int rowType) = 0;
  // What a new node takes from the field at fieldIndex beyond its name.
  virtual void TakeFieldDetails(TFieldItemDataNode& /*node*/, int /*fieldIndex*/) const {}
  // The field list after fields were renamed (old name to new name).
  virtual void RenameListFields(const QHash<QString, QString>& renames) = 0;
  virtual QString CopyAllCaption() const = 0;
  // The core library's kind of a detached list of these items, and the nodes written into one.
  virtual int32_t DetachedListType() const = 0;
  virtual void WriteNodes(TDeverirHandle itemsHandle, const QList<const TFieldItemDataNode*>& nodes) const = 0;

  QList<const TFieldItemDataNode*> ItemNodes() const;
  void RedrawAndSelect(const TNestedListDataNode* node);
  // The items become the nodes, each loaded by its node type, the first row selected.
  template <typename Node, typename Item>
  void ShowItems(const QList<Item>& items, void (Node::*load)(const Item&))
  {
    ReplaceRootNode();
    for (const Item& item : items) {
      auto node = std::make_unique<Node>();
      (node.get()->*load)(item);
      RootNode()->AddChildNode(std::move(node));
    }
    DrawAndSelectFirstRow();
  }
  // Writes the nodes into the list's own core-library list when the user changed them.
  void SaveChangedNodes(TDeverirHandle itemsHandle);

  std::unique_ptr<TNestedListDataNode> CreateRootNode() override { return CreateItemNode(); }
  void AddRowsForNode(TNestedListDataNode* dataNode) override;
  void AddPlaceholderRows() override;
  void FillRowMenu(QMenu* menu, TNestedListRow* row) override
  {
    FillContextMenu(menu, static_cast<TFieldItemNestedListRow*>(row));
  }

  QStringList FFieldList;

private:
  void DrawAndSelectFirstRow();
  template <typename Work> void WithDetachedList(const QList<const TFieldItemDataNode*>& nodes, Work work);
  void CopyNodes(const QList<const TFieldItemDataNode*>& nodes);

  QColor FKeywordFontColor;
  QColor FHintsFontColor;
};
