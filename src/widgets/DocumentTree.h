// The document tree: one dataset row as an indented tree of keys and typed values, documents and
// arrays opening below their line, on the virtual nested list (row widgets only near the visible
// band). Every node is bound to a node of the engine's tree of that row; every edit (key, value,
// type, GUID, add, insert, delete, paste) is written into that tree at once, and saving hands the
// tree to the host, which writes it into the row. Expanded nodes are remembered by their paths
// across rows.
//
// Main thread only.
#pragma once

#include "engine/CCDatasetTypes.h"
#include "engine/CMChartsTypes.h"
#include "widgets/SearchTargets.h"
#include "widgets/VirtualNestedList.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class QMenu;
class QToolButton;
class TExEditorForm;

// The in-place editor of a key or a value: a memo, so that a value of several lines is edited
// where it shows (Shift+Enter or Ctrl+Enter starts a new line). Its font is never bold, and it
// never takes a Tab as text: the list walks to the next place on Tab.
class TTreeViewMemo : public QPlainTextEdit {
public:
  explicit TTreeViewMemo(QWidget* parent);
  void SetText(const QString& text);
  QString Text() const { return toPlainText(); }
  // The selected part of the text, lines joined by line feeds; empty without a selection.
  QString HighlightedText() const;
  // The caret is on the first line, or on the line of the last character.
  bool CaretOnFirstLine() const;
  bool CaretOnLastLine() const;
  bool WholeTextSelected() const;

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The panel the list places over the key or value being edited: the memo, and for a date and
// time value a "..." button at its right that opens the date-time pop-out (a double click on the
// memo does too). It keeps the text it was opened with, which Escape puts back, and reports every
// change of the text and every key to the list.
class TTreeViewEditor : public QWidget {
public:
  explicit TTreeViewEditor(QWidget* parent);
  // Loads the text (not a change of it), the font and whether the "..." button shows.
  void PrepareShow(const QString& text, const QFont& font, bool supportExternalEdit);
  TTreeViewMemo* Memo() const { return FMemo; }
  QToolButton* ExternalEditButton() const { return FExternalEditButton; }
  bool ExternalEditShown() const { return !FExternalEditButtonPanel->isHidden(); }
  // The text changed since PrepareShow.
  bool Modified = false;
  QString RecoveryText() const { return FRecoveryText; }
  // The selected part of the text; empty without a selection.
  QString HighlightedText() const { return FMemo->HighlightedText(); }
  // Opens the date-time pop-out below the "..." button, filled from the text (today and now for
  // a text that is no date); its OK writes the picked date and time as typed text would.
  TExEditorForm* ExternalEditButtonClick();
  // The open pop-out; nil once it has closed.
  TExEditorForm* PopOut() const;

  // After every change of the text, and after Escape has put the first text back.
  std::function<void(TTreeViewEditor*)> OnEditorChange;
  // Every key the memo receives, Escape included; true when the list has taken it.
  std::function<bool(TTreeViewEditor*, QKeyEvent*)> OnEditorKeyDown;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void MemoChange();

  TTreeViewMemo* FMemo;
  QWidget* FExternalEditButtonPanel;
  QToolButton* FExternalEditButton;
  QString FRecoveryText;
  QPointer<TExEditorForm> FPopOut;
};

class TTreeViewVirtualNestedListDataNode : public TVirtualNestedListDataNode {
public:
  TDeverirHandle NodeHandle = 0;
  bool IsNewNode = true;
  // The children are read from the engine's node the first time they are needed (the node opens,
  // or a search, a path or a save's failing node goes below it); a new node has none to read.
  bool ChildNodesLoaded = true;
  bool KeyModified = false;
  bool ValueModified = false;

  const QString& Key() const { return FKey; }
  const QString& Value() const { return FValue; }
  TCMDatasetValueType ValueType() const { return FValueType; }
  // Each writes the field, then the engine's node when there is one.
  void SetKey(const QString& key);
  void SetValue(const QString& value);
  // Drops the children (read again from the engine's node when needed); the value becomes the
  // engine's display value of the new type.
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
  // A date and time value, edited with the date-time pop-out beside the typed text.
  bool SupportExternalEdit() const;
  void CalculateDisplayRect() override;
  // Where the key and the value cells stand in the row (left, width), set by CalculateDisplayRect.
  int KeyLeft = 0;
  int KeyWidth = 0;
  int ValueLeft = 0;
  int ValueWidth = 0;
  // The height of the key-value line itself; the line is taller by the "Show in Text View"
  // button when the value does not fit (NeedShowMore).
  int LineHeight = 0;
  bool NeedShowMore = false;
};

// What a replace-all changed in one node, to take it back on cancel.
struct STTreeViewReplaceDataInfo {
  // tpKey and tpValue (as bits 1 << position) replaced and not edited since.
  int ReplacedPositionSet = 0;
  QString KeyBeforeReplace;
  QString ValueBeforeReplace;
  bool KeyModifiedBeforeReplace = false;
  bool ValueModifiedBeforeReplace = false;
};

class TTreeViewVirtualNestedList : public TVirtualNestedList {
  Q_OBJECT
public:
  explicit TTreeViewVirtualNestedList(QWidget* parent = nullptr);
  ~TTreeViewVirtualNestedList() override;

  // The row shown; the tree belongs to the host.
  TDeverirHandle DatasetTree = 0;
  int DatasetRowIndex = -1;
  TCCDatasetRowStatusFlag DatasetRowStatus = drsUnchange;
  // Writes the tree into the row; false with the failing node (0 when none is named).
  std::function<bool(int rowIndex, TDeverirHandle& errorNode)> TreeViewOnSave;
  // Asked when the user starts a row in a list without a tree: the host makes a row and answers
  // its tree, row index and status; false when it cannot.
  std::function<bool(TDeverirHandle& tree, int& rowIndex, TCCDatasetRowStatusFlag& status)> TreeViewOnEmptyDatasetEdit;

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

  // Builds the tree of DatasetTree and shows it; the expanded paths open again. A new row whose
  // documents are empty takes the keys and types of the documents of the row shown before.
  void LoadListData();
  // Ends an edit; when the tree changed, asks the host to write it. On failure (or without a
  // host) the list stays changed and the failing node's value is opened for editing.
  bool SaveListData();
  void ExpandDataNode(TTreeViewVirtualNestedListDataNode* node, bool expandAll);
  void CollapseDataNode(TTreeViewVirtualNestedListDataNode* node, bool collapseAll);
  void ToggleDataNode(TTreeViewVirtualNestedListRowInfo* rowInfo);
  // Measures every line again (after a change of the screen's scale) and keeps what shows.
  void UpdateAndCalDisplayRows();

  // In-place editing of a key or a value; every keystroke is written through.
  void BeginEdit(TTreeViewVirtualNestedListRowInfo* rowInfo, TTreeViewRowPosition position);
  void EndEdit();
  TTreeViewMemo* Editor() const { return FEditor->Memo(); }
  TTreeViewEditor* EditorPanel() const { return FEditor; }
  // The "..." button beside a date and time value being edited.
  QToolButton* ExternalEditButton() const { return FEditor->ExternalEditButton(); }
  // Opens the date-time pop-out for the value being edited; its OK writes the picked date and
  // time as typed text would. Nil when no date and time value is being edited.
  TExEditorForm* ShowExternalEditor();
  TTreeViewVirtualNestedListRowInfo* EditingRowInfo() const { return FEditingRowInfo; }
  TTreeViewRowPosition EditingPosition() const { return FEditingPosition; }
  // The editor's text changed since it opened (also while it is still open).
  bool IsEditorModified() const { return FEditor->Modified; }
  // The text selected in the open editor; empty when none.
  QString HighlightedText() const;

  // Tab: the next key or value place down the tree (Shift+Tab: up). After the last field of a
  // document that holds something a new field opens; a new field left empty is removed again.
  void TabWalk(bool forward);
  // The line's "Show in Text View": the line becomes current and the host is asked to show its
  // larger editor (TreeViewOnShowAssistantEditor).
  void ShowAssistantEditor(TTreeViewVirtualNestedListRowInfo* rowInfo);

  // A new empty field or element at index (-1: at the end); its key (or value) is opened.
  TTreeViewVirtualNestedListDataNode* AddChildDataNode(TTreeViewVirtualNestedListDataNode* parent, int index,
                                                       bool fromTab = false);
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
  // A side editor's bytes into the selected value: raw for binary values, else UTF-8 text up to
  // the first zero byte.
  void SetBackTreeViewValueData(const QByteArray& data);
  // Opens the nodes along a dotted path and makes the deepest one found current.
  void SelectDataRowByNodePath(const QString& nodePath);
  void MakeCurrentRow(TTreeViewVirtualNestedListRowInfo* rowInfo);

  // What the host's actions may do with the selected lines: change them (data lines of values
  // that are not a stored "_id"; no container among several), delete them; the type they share
  // (Default when they differ).
  bool CanUpdateSelectedNodes() const;
  bool CanDeleteSelectedNodes() const;
  TCMDatasetValueType SelectedNodesValueType() const;
  // The host's actions: on the one selected line, or on every selected line.
  void SetEmptyString();
  void SetNull();
  void SetGUID(int tag);
  void ChangeType(TCMDatasetValueType valueType);
  void DeleteValue();
  void Copy();
  void Paste();

  // Search over keys and values, collapsed parts included, from the place last found or clicked;
  // every place is looked at once at most, so a search wraps around once.
  bool FindText(const QString& text, bool isSearchNext, bool includeCurrentFindPos, bool findKey, bool findValue,
                bool matchCase, bool highlightAll);
  // Replaces every occurrence inside the current match, or inside every matching place; a
  // replace-all keeps what it changed until ReplaceDone.
  void ReplaceText(const QString& text, const QString& replacement, bool replaceKey, bool replaceValue, bool matchCase,
                   bool replaceAll, STTreeViewReplaceResultInfo& result);
  // Keeps, or with cancelReplace takes back, what the last replace-all changed (places edited
  // since keep their edits).
  void ReplaceDone(bool cancelReplace);
  void RefreshFindHighlight(bool highlightAll);
  void EndFind();
  // The place was changed by other means: a cancelled replace-all leaves it alone.
  void ForgetReplacedPosition(TTreeViewVirtualNestedListDataNode* node, TTreeViewRowPosition position);
  bool HasPendingReplace() const { return !FReplacedDataInfoDict.isEmpty(); }
  TTreeViewVirtualNestedListRowInfo* CurrentFoundRowInfo() const { return FFoundRowInfo; }
  TTreeViewRowPosition CurrentFoundPosition() const { return FFoundPosition; }
  const QString& TextToFind() const { return FTextToFind; }
  // Whether the place is marked as a match of the running search (the current one, or any while
  // every match is highlighted).
  bool PlaceHighlighted(const TTreeViewVirtualNestedListRowInfo* rowInfo, TTreeViewRowPosition position) const;

  // The context menu for the line (nil: below the lines), filled as it would pop up.
  void FillRightClickMenu(QMenu* menu, TTreeViewVirtualNestedListRowInfo* rowInfo);
  void KeyboardContextMenu();
  // The value-type menu of the node, each item checked for its type; nested: the rarer types in
  // an "Other Types" submenu, else after a separator.
  void FillTypeMenu(QMenu* menu, TTreeViewVirtualNestedListDataNode* node, bool nested);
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
  // The text of a value is being typed.
  void TreeViewOnValueEditing();
  // The user asked for the larger editor of the selected value.
  void TreeViewOnShowAssistantEditor();
  // An in-place edit closed.
  void EditFinished();
  // The engine kept a value's type when it was asked for another (the value cannot become it).
  void ValueTypeRefused();

protected:
  TVirtualNestedListRow* CreateRow() override;
  std::unique_ptr<TVirtualNestedListRowInfo> CreateRowInfo(TNestedListDataNode* dataNode, int rowType) override;
  void AddLines() override;
  void AfterChildNodeRemoved(TNestedListDataNode* parent) override;
  void AfterDisplayRowsUpdated() override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void AddNodeLines(TTreeViewVirtualNestedListDataNode* node);
  void LoadChildNodes(TTreeViewVirtualNestedListDataNode* parent);
  void LoadWholeTree(TTreeViewVirtualNestedListDataNode* node);
  // The children read, or else the engine's count of them.
  int ChildCount(const TTreeViewVirtualNestedListDataNode* node) const;
  void ExpandBelow(TTreeViewVirtualNestedListDataNode* node);
  void CopyStructure(TTreeViewVirtualNestedListDataNode* from, TTreeViewVirtualNestedListDataNode* to);
  bool CopyStructureIntoNewRow(TTreeViewVirtualNestedListDataNode* oldRoot);
  void ReloadFromHandles(TTreeViewVirtualNestedListDataNode* parent);
  void MarkExpanded(TTreeViewVirtualNestedListDataNode* node);
  void ShowNode(TTreeViewVirtualNestedListDataNode* node);
  void NotifyChanged();
  bool ConfirmContainerLoss(const TTreeViewVirtualNestedListDataNode* node);
  // The common end of a value operation on one node.
  void AfterValueChanged(TTreeViewVirtualNestedListDataNode* node, bool rebuild);
  // Row infos about to be freed and nodes no longer in the tree are no longer pointed at.
  void ForgetRemovedPlaces();
  void EditorTextChanged();
  void EditorEscape();
  // The list's keys of an edit: Escape, Enter, Tab and the arrows that leave the text.
  bool EditorKeyDown(QKeyEvent* key);
  // The next line up or down whose key (or value) can be edited takes the edit.
  void MoveEdit(bool down);
  void PlaceEditor();
  QList<TTreeViewVirtualNestedListDataNode*> SelectedDataNodes() const;
  void UpdateSelectedNodes(const std::function<void(TTreeViewVirtualNestedListDataNode*)>& change);
  // The menu while several lines are selected.
  void FillMultiRowMenu(QMenu* menu);
  void FillTypeMenu(QMenu* menu, TCMDatasetValueType checkedType,
                    const std::function<void(TCMDatasetValueType)>& choose, bool nested);
  // "Generate UUID": a new UUID for a UUID value, a submenu of text forms for a string, nothing
  // for other types.
  void AddGUIDItem(QMenu* menu, TCMDatasetValueType type, bool enabled, const std::function<void(int)>& generate);
  bool PlaceMatches(const TTreeViewVirtualNestedListDataNode* node, TTreeViewRowPosition position, bool findKey,
                    bool findValue, bool matchCase) const;
  TTreeViewVirtualNestedListDataNode* SearchNodes(TTreeViewVirtualNestedListDataNode* startNode,
                                                  TTreeViewRowPosition startPosition, bool forward, bool includeStart,
                                                  bool findKey, bool findValue, bool matchCase,
                                                  TTreeViewRowPosition& foundPosition) const;
  TTreeViewVirtualNestedListRowInfo* ObtainNearestDataRow(TTreeViewVirtualNestedListRowInfo* start, bool forward) const;
  bool ReplaceInNode(TTreeViewVirtualNestedListDataNode* node, TTreeViewRowPosition position,
                     const QString& replacement);
  void SetCurrentMatch(TTreeViewVirtualNestedListRowInfo* rowInfo, TTreeViewRowPosition position);

  // The row whose tree was loaded last; -1 for none.
  int FLoadedRowIndex = -1;
  QStringList FExpandedNodePaths;
  // The same paths, for lookups.
  QSet<QString> FExpandedPathSet;
  TTreeViewEditor* FEditor = nullptr;
  bool FRecoveryKeyModified = false;
  bool FRecoveryValueModified = false;
  TTreeViewVirtualNestedListRowInfo* FEditingRowInfo = nullptr;
  TTreeViewRowPosition FEditingPosition = tpNone;
  // Where Tab goes on from when no edit runs.
  TTreeViewVirtualNestedListRowInfo* FLastEditRowInfo = nullptr;
  TTreeViewRowPosition FLastEditPosition = tpNone;
  // A field Tab made that nobody has typed into yet.
  TTreeViewVirtualNestedListDataNode* FTabCreatedDataNode = nullptr;
  QString FTextToFind;
  bool FMatchCase = false;
  bool FFindWithKey = true;
  bool FFindWithValue = true;
  bool FHighlightFindText = false;
  TTreeViewVirtualNestedListRowInfo* FFindStartRowInfo = nullptr;
  TTreeViewRowPosition FFindStartPosition = tpStart;
  TTreeViewVirtualNestedListRowInfo* FFoundRowInfo = nullptr;
  TTreeViewRowPosition FFoundPosition = tpNone;
  QHash<TTreeViewVirtualNestedListDataNode*, STTreeViewReplaceDataInfo> FReplacedDataInfoDict;
  QColor FEditColor;
  QColor FFindHighlightColor;
  QColor FBooleanValueColor;
  QColor FStringValueColor;
  QColor FNumberValueColor;
};
