// The sort builder list: the order of a data source's or chart's rows as a list of sort items
// (a field, a direction, whether it takes part), one row each; the first item orders first, the
// next breaks its ties. It loads a core-library sort list, lets the user add, insert, delete,
// reorder, switch, copy and paste items, and writes the items back.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "widgets/NestedList.h"

#include "ChartsEnums.h"
#include "DeverirAbi.h"

#include <QHash>
#include <QStringList>

class QMenu;
class TSortNestedList;

// An item as it travels between a node, the core library and the hosts.
struct STSortItem {
  QString FieldName;
  TCMTableColumnSortType SortType = cstAscending;
  bool Enable = true;
  QString SubInfo;
  bool operator==(const STSortItem&) const = default;
};

class TSortNestedListDataNode : public TNestedListWarningStatusDataNode {
public:
  QString FieldName;
  TCMTableColumnSortType SortType = cstAscending;
  // "ASC", "DESC", or empty for any other direction.
  QString SortTypeString = QStringLiteral("ASC");
  bool Enable = true;
  QString SubInfo;

  void LoadFromSortItem(const STSortItem& item);
  STSortItem SaveAsSortItem() const;
};

enum TSortRowType : int { srtExpression = 0, srtRowAdd = 1 };

class TSortNestedListRow : public TNestedListWarningStatusRow {
  Q_OBJECT
public:
  TSortNestedListRow(TSortNestedList* list, TSortRowType rowType);

  TSortRowType RowType() const { return FRowType; }
  TSortNestedListDataNode* SortNode() const { return static_cast<TSortNestedListDataNode*>(DataNode); }
  bool CanDeleteRow() const override { return FRowType == srtExpression; }
  void UpdateUIControls() override;
  void UpdateUIBackground() override;

  // The click actions, also reached by tests.
  void ToggleSortType();
  void ToggleEnable();
  void ChooseField(int fieldIndex);
  void SetCustomFieldName(const QString& name);

  TLabel* FieldNameLabel() const { return FFieldNameLabel; }
  TLabel* SortTypeLabel() const { return FSortTypeLabel; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new width lays the row out again: its delete icon sits at the right.
  void resizeEvent(QResizeEvent* event) override;

private:
  TSortNestedList* SortList() const;
  void ShowFieldMenu();
  void Changed();

  TSortRowType FRowType;
  TNestedListCheckBox* FEnableCheckBox;
  TLabel* FFieldNameLabel;
  TLabel* FSortTypeLabel;
  TLabel* FEmptyHintsLabel;
  TLabel* FAddImage;
};

class TSortNestedList : public TNestedList {
  Q_OBJECT
public:
  explicit TSortNestedList(QWidget* parent = nullptr);

  TDeverirHandle SortHandle = 0;
  TCCConnType ConnType = TCCConnType(0);
  bool AllowCustomFieldName = false;
  // The host form's identity, checked before the custom field name editor opens.
  uint32_t ParentFormID = 0;

  const QStringList& FieldList() const { return FFieldList; }
  const QStringList& FieldSubInfoList() const { return FFieldSubInfoList; }
  QColor KeywordFontColor() const { return FKeywordFontColor; }
  QColor HintsFontColor() const { return FHintsFontColor; }
  // Fields with one sub-information text each (may be empty); MongoDB's are kept sorted.
  void SetFieldList(const QStringList& fields, bool clearExisting, const QStringList& subInfos);

  void LoadListData();
  void LoadListDataWithHandle(TDeverirHandle sortsHandle);
  void SaveListData();
  void CollectSortedFields();
  bool IsSorted() const { return !FSortedFields.isEmpty(); }
  bool IsFieldSorted(const QString& fieldName) const;
  TCMTableColumnSortType ObtainFieldSortType(const QString& fieldName) const;
  QList<STSortItem> SortItems() const;
  void AddSortItem(const STSortItem& item, bool clearExistingSortItems);
  void RemoveAllSortItems();
  void AddNewSortNode(int index);
  void UpdateFieldNames(const QHash<QString, QString>& renames);
  void UpdateFieldWarnings(const QStringList& fields, const QStringList& messages, const QList<bool>& warnings);
  void MoveUpNodes() { MoveSelectedNodes(true); }
  void MoveDownNodes() { MoveSelectedNodes(false); }
  void EnableAllRows(bool enable);
  void ToggleSelectedRowsEnable();
  void CopySelectedSorts();
  void CopyAllSorts();
  bool PasteSorts();
  TSortNestedListRow* SortRow(int index) const;
  // The context menu as it opens over the row (nil: below the rows).
  void FillContextMenu(QMenu* menu, TSortNestedListRow* popupRow);

  bool HandleKeyDown(QKeyEvent* event) override;
  void ApplyTheme() override;

protected:
  std::unique_ptr<TNestedListDataNode> CreateRootNode() override;
  void AddRowsForNode(TNestedListDataNode* dataNode) override;
  void AddPlaceholderRows() override;
  void FillRowMenu(QMenu* menu, TNestedListRow* row) override
  {
    FillContextMenu(menu, static_cast<TSortNestedListRow*>(row));
  }
  // The items, as SortItems gives them.
  std::any CaptureNodes() const override { return SortItems(); }
  void RestoreNodes(const std::any& nodes) override { LoadItems(std::any_cast<const QList<STSortItem>&>(nodes)); }

private:
  // The items become the nodes, the first row selected.
  void LoadItems(const QList<STSortItem>& items);
  void RedrawAndSelect(const TNestedListDataNode* node);
  template <typename Work> void WithTemporarySorts(const QList<STSortItem>& items, Work work);

  QStringList FFieldList;
  QStringList FFieldSubInfoList;
  QStringList FSortedFields;
  QList<TCMTableColumnSortType> FSortedTypes;
  QColor FKeywordFontColor;
  QColor FHintsFontColor;
};

// Writes the items into a core-library sort list, replacing what it holds.
void WriteSortItems(TDeverirHandle sortsHandle, const QList<STSortItem>& items);
QList<STSortItem> ReadSortItems(TDeverirHandle sortsHandle);
