// The projection builder list: the fields a data source or a MongoDB projection stage passes on
// (or leaves out) as a flat list of projection items (a field, whether it takes part), one row
// each. It loads a core-library projection list, lets the user add, insert, delete, reorder,
// switch, copy and paste items, and writes the items back.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "widgets/NestedList.h"

#include "DeverirAbi.h"

#include <QHash>
#include <QStringList>

class QMenu;
class TProjectionNestedList;

// An item as it travels between a node and the core library.
struct STProjectionItem {
  bool Enable = true;
  QString FieldName;
  // Kept as loaded: no edit of the builder changes it.
  bool IsCustom = false;
  bool operator==(const STProjectionItem&) const = default;
};

class TProjectionNestedListDataNode : public TNestedListWarningStatusDataNode {
public:
  bool Enable = true;
  QString FieldName;
  bool IsCustom = false;

  void LoadFromProjectionItem(const STProjectionItem& item);
  STProjectionItem SaveAsProjectionItem() const { return {Enable, FieldName, IsCustom}; }
};

enum TProjectionRowType : int { prtItem = 0, prtFooter = 1 };

class TProjectionNestedListRow : public TNestedListWarningStatusRow {
  Q_OBJECT
public:
  TProjectionNestedListRow(TProjectionNestedList* list, TProjectionRowType rowType);

  TProjectionRowType RowType() const { return FRowType; }
  TProjectionNestedListDataNode* ProjectionNode() const
  {
    return static_cast<TProjectionNestedListDataNode*>(DataNode);
  }
  bool CanDeleteRow() const override { return FRowType == prtItem; }
  void UpdateUIControls() override;
  void UpdateUIBackground() override;

  // The click actions, also reached by tests.
  void ToggleEnable();
  void ChooseField(int fieldIndex);
  void SetCustomFieldName(const QString& name);

  TLabel* FieldNameLabel() const { return FFieldNameLabel; }
  TLabel* AddImage() const { return FAddImage; }
  TLabel* WarningImage() const { return FWarningImage; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new width lays the row out again: its delete icon sits at the right.
  void resizeEvent(QResizeEvent* event) override;

private:
  TProjectionNestedList* ProjectionList() const;
  void ShowFieldMenu();
  void Changed();

  TProjectionRowType FRowType;
  TNestedListCheckBox* FEnableCheckBox;
  TLabel* FFieldNameLabel;
  TLabel* FEmptyHintsLabel;
  TLabel* FAddImage;
};

class TProjectionNestedList : public TNestedList {
  Q_OBJECT
public:
  explicit TProjectionNestedList(QWidget* parent = nullptr);

  TDeverirHandle ProjectionHandle = 0;
  TCCConnType ConnType = TCCConnType(0);
  bool AllowCustomFieldName = false;
  // The host form's identity, checked before the custom field name editor opens.
  uint32_t ParentFormID = 0;

  const QStringList& FieldList() const { return FFieldList; }
  QColor KeywordFontColor() const { return FKeywordFontColor; }
  QColor HintsFontColor() const { return FHintsFontColor; }
  // New names only (case ignored); MongoDB's "_id" is left to the frame's switch, and MongoDB's
  // fields are kept sorted.
  void SetFieldList(const QStringList& fields, bool clearExisting);

  void LoadListData();
  void LoadListDataWithHandle(TDeverirHandle projectionsHandle);
  void SaveListData();
  void CollectProjectedFields();
  bool IsProjected() const { return !FProjectedFields.isEmpty(); }
  const QStringList& ProjectedFields() const { return FProjectedFields; }
  QList<STProjectionItem> ProjectionItems() const;
  void AddNewProjectionNode(int index);
  void RemoveAllProjectionItems() { RemoveAllNodes(); }
  void EnableAllNodes() { SetAllNodesEnabled(true); }
  void DisableAllNodes() { SetAllNodesEnabled(false); }
  void ToggleSelectedNodesEnabled();
  void MoveUpNodes() { MoveSelectedNodes(true); }
  void MoveDownNodes() { MoveSelectedNodes(false); }
  void UpdateFieldNames(const QHash<QString, QString>& renames);
  void UpdateFieldWarnings(const QStringList& fields, const QStringList& messages, const QList<bool>& warnings);
  void CopySelectedProjections();
  void CopyAllProjections();
  bool PasteProjections();
  TProjectionNestedListRow* ProjectionRow(int index) const;
  // The context menu as it opens over the row (nil: below the rows).
  void FillContextMenu(QMenu* menu, TProjectionNestedListRow* popupRow);

  bool HandleKeyDown(QKeyEvent* event) override;
  void ApplyTheme() override;

protected:
  std::unique_ptr<TNestedListDataNode> CreateRootNode() override;
  void AddRowsForNode(TNestedListDataNode* dataNode) override;
  void AddPlaceholderRows() override;
  int ObtainTopPadding() override { return 0; }
  void FillRowMenu(QMenu* menu, TNestedListRow* row) override
  {
    FillContextMenu(menu, static_cast<TProjectionNestedListRow*>(row));
  }

private:
  void LoadItems(TDeverirHandle projectionsHandle);
  void SetAllNodesEnabled(bool enable);
  void CopyItems(const QList<STProjectionItem>& items);

  QStringList FFieldList;
  QStringList FProjectedFields;
  QColor FKeywordFontColor;
  QColor FHintsFontColor;
};

// Writes the items into a core-library projection list, replacing those it holds (its include or
// exclude choice and "_id" switch stay).
void WriteProjectionItems(TDeverirHandle projectionsHandle, const QList<STProjectionItem>& items);
QList<STProjectionItem> ReadProjectionItems(TDeverirHandle projectionsHandle);
