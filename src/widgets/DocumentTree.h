// The document tree: one dataset row as an indented tree of keys and typed values, documents and
// arrays opening below their line, on the virtual nested list (row widgets only near the visible
// band). Every node is bound to a node of the engine's tree of that row; every edit (key, value,
// type, GUID, add, insert, delete, paste) is written into that tree at once, and saving hands the
// tree to the host, which writes it into the row. Expanded nodes are remembered by their paths
// across rows.
//
// Main thread only.
#pragma once

#include "engine/CMChartsTypes.h"
#include "widgets/VirtualNestedList.h"

#include <QSet>
#include <QStringList>

#include <functional>

class QLineEdit;
class QMenu;

class TTreeViewVirtualNestedListDataNode : public TVirtualNestedListDataNode {
public:
  TDeverirHandle NodeHandle = 0;
  bool IsNewNode = true;
  bool KeyModified = false;
  bool ValueModified = false;

  const QString& Key() const { return FKey; }
  const QString& Value() const { return FValue; }
  TCMDatasetValueType ValueType() const { return FValueType; }
  // Each writes the field, then the engine's node when there is one.
  void SetKey(const QString& key);
  void SetValue(const QString& value);
  // Drops the children; the value becomes the engine's display value of the new type.
  void SetValueType(TCMDatasetValueType valueType);
  // A new GUID through QUuid, in the form asked for.
  void SetGUIDValue(bool withHyphen = true, bool upperCase = false);
  void SetRawValue(const QByteArray& data);
  void LoadDataFromNodeHandle();

  QString ValueTypeString() const;
  bool IsContainer() const { return FValueType == DatasetValueTypeDocument || FValueType == DatasetValueTypeArray; }
  bool IsBinaryType() const;
  // A stored document's own "_id" at the top level.
  bool IsIDField() const;
  // The keys from the top level down, joined by "."; a "\", ".", '"' or white space inside a
  // key is escaped with "\" so that paths of different nodes never read the same.
  QString NodePath() const;
  bool CanEditKey() const;
  bool CanEditValue() const;
  TTreeViewVirtualNestedListDataNode* Child(int index) const
  {
    return static_cast<TTreeViewVirtualNestedListDataNode*>(GetChildNodeAtIndex(index));
  }

private:
  QString FKey;
  QString FValue;
  TCMDatasetValueType FValueType = DatasetValueTypeString;
};

// The places of a line that editing and find step through.
enum TTreeViewRowPosition { tpNone, tpStart, tpKey, tpValue, tpEnd };

// Row type 0 is a node's key-value line; 1 the add line closing an expanded container (or the
// whole list, for the root).
class TTreeViewVirtualNestedListRowInfo : public TVirtualNestedListRowInfo {
public:
  using TVirtualNestedListRowInfo::TVirtualNestedListRowInfo;
  TTreeViewVirtualNestedListDataNode* Node() const { return static_cast<TTreeViewVirtualNestedListDataNode*>(DataNode); }
  bool IsDataRow() const override { return RowType == 0; }
  bool CanDeleteRow() const override;
  bool CanEditKey() const;
  bool CanEditValue() const;
  void CalculateDisplayRect() override;
  // Where the key and the value cells stand in the row (left, width), set by CalculateDisplayRect.
  int KeyLeft = 0;
  int KeyWidth = 0;
  int ValueLeft = 0;
  int ValueWidth = 0;
};

class TTreeViewVirtualNestedList : public TVirtualNestedList {
  Q_OBJECT
public:
  explicit TTreeViewVirtualNestedList(QWidget* parent = nullptr);
  ~TTreeViewVirtualNestedList() override;

  // The row shown; the tree belongs to the host.
  TDeverirHandle DatasetTree = 0;
  int DatasetRowIndex = -1;
  // Writes the tree into the row; false with the failing node (0 when none is named).
  std::function<bool(int rowIndex, TDeverirHandle& errorNode)> TreeViewOnSave;

  TTreeViewVirtualNestedListDataNode* Root() const
  {
    return static_cast<TTreeViewVirtualNestedListDataNode*>(RootNode());
  }
  TTreeViewVirtualNestedListRowInfo* Line(int index) const
  {
    return static_cast<TTreeViewVirtualNestedListRowInfo*>(RowInfos().value(index));
  }
  TTreeViewVirtualNestedListRowInfo* DataRowOf(const TTreeViewVirtualNestedListDataNode* node) const
  {
    return static_cast<TTreeViewVirtualNestedListRowInfo*>(ObtainRowInfo(node, 0));
  }
  const QStringList& ExpandedNodePaths() const { return FExpandedNodePaths; }

  // Builds the tree of DatasetTree and shows it; the expanded paths open again.
  void LoadListData();
  // Ends an edit; when the tree changed, asks the host to write it. On failure (or without a
  // host) the list stays changed and the failing node's value is opened for editing.
  bool SaveListData();
  void ExpandDataNode(TTreeViewVirtualNestedListDataNode* node, bool expandAll);
  void CollapseDataNode(TTreeViewVirtualNestedListDataNode* node, bool collapseAll);
  void ToggleDataNode(TTreeViewVirtualNestedListRowInfo* rowInfo);

  // In-place editing of a key or a value; every keystroke is written through.
  void BeginEdit(TTreeViewVirtualNestedListRowInfo* rowInfo, TTreeViewRowPosition position);
  void EndEdit();
  QLineEdit* Editor() const { return FEditor; }
  TTreeViewVirtualNestedListRowInfo* EditingRowInfo() const { return FEditingRowInfo; }
  TTreeViewRowPosition EditingPosition() const { return FEditingPosition; }

  // A new empty field or element at index (-1: at the end); its key (or value) is opened.
  TTreeViewVirtualNestedListDataNode* AddChildDataNode(TTreeViewVirtualNestedListDataNode* parent, int index);
  // Each asks first when a container with children would lose them; false when declined.
  bool ChangeNodeType(TTreeViewVirtualNestedListDataNode* node, TCMDatasetValueType valueType);
  bool SetNodeNull(TTreeViewVirtualNestedListDataNode* node);
  bool SetNodeEmptyString(TTreeViewVirtualNestedListDataNode* node);
  // Tag 0: the default form; 1 hyphens, lower case; 2 hyphens, upper case; 3 and 4 without.
  bool SetNodeGUID(TTreeViewVirtualNestedListDataNode* node, int tag);
  void PasteNode(TTreeViewVirtualNestedListDataNode* node, const QString& text);
  // A container as its JSON text, a scalar as its value.
  QString NodeText(const TTreeViewVirtualNestedListDataNode* node) const;
  // The selected lines' texts joined by line breaks.
  QString SelectedNodesText() const;
  void SetBackTreeViewValueData(const QByteArray& data);
  // Opens the nodes along a dotted path and makes the deepest one found current.
  void SelectDataRowByNodePath(const QString& nodePath);
  void MakeCurrentRow(TTreeViewVirtualNestedListRowInfo* rowInfo);

  // Search over every key and value, collapsed parts included; wraps around once.
  bool FindText(const QString& text, bool forward, bool includeCurrent, bool matchCase);
  // Replaces in the current match (or in every match); answers (matched, replaced).
  QPair<int, int> ReplaceText(const QString& text, const QString& replacement, bool matchCase, bool replaceAll);
  void EndFind();
  TTreeViewVirtualNestedListRowInfo* CurrentFoundRowInfo() const { return FFoundRowInfo; }
  TTreeViewRowPosition CurrentFoundPosition() const { return FFoundPosition; }
  const QString& TextToFind() const { return FTextToFind; }

  // The context menu for the line (nil: below the lines), filled as it would pop up.
  void FillRightClickMenu(QMenu* menu, TTreeViewVirtualNestedListRowInfo* rowInfo);
  // The value-type menu of the node, each item checked for its type.
  void FillTypeMenu(QMenu* menu, TTreeViewVirtualNestedListDataNode* node);
  void ShowTypeMenu(TTreeViewVirtualNestedListRowInfo* rowInfo);

  void ApplyTheme() override;
  void HandleRowMouseDown(TVirtualNestedListRowInfo* rowInfo, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
  QColor ValueColor(TCMDatasetValueType type) const;
  QColor FindHighlightColor() const { return FFindHighlightColor; }
  QColor EditColor() const { return FEditColor; }

signals:
  // The tree was changed through the list.
  void TreeViewOnChange();
  // An in-place edit closed.
  void EditFinished();

protected:
  TVirtualNestedListRow* CreateRow() override;
  std::unique_ptr<TVirtualNestedListRowInfo> CreateRowInfo(TNestedListDataNode* dataNode, int rowType) override;
  void AddLines() override;
  void AfterChildNodeRemoved(TNestedListDataNode* parent) override;
  void AfterDisplayRowsUpdated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void AddNodeLines(TTreeViewVirtualNestedListDataNode* node);
  void LoadChildNodes(TTreeViewVirtualNestedListDataNode* parent);
  void ReloadFromHandles(TTreeViewVirtualNestedListDataNode* parent);
  void MarkExpanded(TTreeViewVirtualNestedListDataNode* node);
  void ShowNode(TTreeViewVirtualNestedListDataNode* node);
  void NotifyChanged();
  bool ConfirmContainerLoss(const TTreeViewVirtualNestedListDataNode* node);
  // The common end of a value operation on one node.
  void AfterValueChanged(TTreeViewVirtualNestedListDataNode* node, bool rebuild);
  void EditorTextChanged(const QString& text);
  void PlaceEditor();
  QList<TTreeViewVirtualNestedListDataNode*> SelectedDataNodes() const;

  QStringList FExpandedNodePaths;
  // The same paths, for lookups.
  QSet<QString> FExpandedPathSet;
  QLineEdit* FEditor = nullptr;
  QString FRecoveryText;
  bool FRecoveryKeyModified = false;
  bool FRecoveryValueModified = false;
  TTreeViewVirtualNestedListRowInfo* FEditingRowInfo = nullptr;
  TTreeViewRowPosition FEditingPosition = tpNone;
  QString FTextToFind;
  bool FMatchCase = false;
  TTreeViewVirtualNestedListRowInfo* FFoundRowInfo = nullptr;
  TTreeViewRowPosition FFoundPosition = tpNone;
  QColor FEditColor;
  QColor FFindHighlightColor;
  QColor FBooleanValueColor;
  QColor FStringValueColor;
  QColor FNumberValueColor;
};
