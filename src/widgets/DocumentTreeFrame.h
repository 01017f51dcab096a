// The document tree's frame, what a host places: it holds a document tree list filling
// it, passes the list's events on as its own, reads the list's state for the host and hands the
// host's calls to the list. It is also what the find and replace bar searches (TSearchTree).
//
// Saving through a frame without a save handler is not a success: the list stays changed.
//
// Main thread only.
#pragma once

#include "widgets/DocumentTree.h"
#include "widgets/SearchTargets.h"

#include <QFrame>

#include <functional>

class TTreeViewVirtualNestedListFrame : public QFrame, public TSearchTree {
  Q_OBJECT
public:
  explicit TTreeViewVirtualNestedListFrame(QWidget* parent = nullptr);

  TTreeViewVirtualNestedList* TreeViewList() const { return FTreeViewList; }

  // Writes the tree into the row; false with the failing node (0 when none is named).
  std::function<bool(int rowIndex, TDeverirHandle& errorNode)> TreeViewOnSave;
  // Makes a row when the user starts one in an empty list: its tree, row index and status.
  std::function<bool(TDeverirHandle& tree, int& rowIndex, TCCDatasetRowStatusFlag& status)> TreeViewOnEmptyDatasetEdit;

  // The list's state.
  bool TreeViewActive() const { return FTreeViewList->Active(); }
  bool ReadOnly() const override { return FTreeViewList->ReadOnly; }
  TTreeViewVirtualNestedListDataNode* SelectedDataNode() const
  {
    return static_cast<TTreeViewVirtualNestedListDataNode*>(FTreeViewList->SelectedDataNode());
  }
  QString HighlightedText() const override { return FTreeViewList->HighlightedText(); }
  bool CanUpdateSelectedNodes() const { return FTreeViewList->CanUpdateSelectedNodes(); }
  bool CanDeleteSelectedNodes() const { return FTreeViewList->CanDeleteSelectedNodes(); }
  TCMDatasetValueType SelectedNodesValueType() const { return FTreeViewList->SelectedNodesValueType(); }
  // The tree changed, or the open editor holds a change.
  bool Modified() const { return FTreeViewList->NestedListChanged || FTreeViewList->IsEditorModified(); }

  // Shows the row's tree (owned by the host) and loads its lines.
  void PrepareShow(TDeverirHandle datasetTree, int datasetRowIndex, TCCDatasetRowStatusFlag datasetRowStatus,
                   bool readOnly);
  void ApplyTheme() { FTreeViewList->ApplyTheme(); }
  void FocusTreeView() override { FTreeViewList->FocusNestedList(); }
  void ExpandWholeTreeView() { FTreeViewList->ExpandDataNode(nullptr, true); }
  void CollapseWholeTreeView() { FTreeViewList->CollapseDataNode(nullptr, true); }
  void SetBackTreeViewValueData(const QByteArray& data) { FTreeViewList->SetBackTreeViewValueData(data); }
  bool SaveTreeViewData() { return FTreeViewList->SaveListData(); }
  void SelectDataRowByNodePath(const QString& nodePath) { FTreeViewList->SelectDataRowByNodePath(nodePath); }

  // Find and replace.
  QWidget* Control() const override { return FTreeViewList; }
  bool FindText(const QString& Text, bool IsSearchNext, bool IncludeCurrentFindPos, bool FindKey, bool FindValue,
                bool MatchCase, bool HighlightAll) override;
  void ReplaceText(const QString& Text, const QString& NewText, bool ReplaceKey, bool ReplaceValue, bool MatchCase,
                   bool ReplaceAll, STTreeViewReplaceResultInfo& Info) override;
  void ReplaceDone(bool CancelReplace) override { FTreeViewList->ReplaceDone(CancelReplace); }
  void RefreshFindHighlight(bool HighlightAll) override { FTreeViewList->RefreshFindHighlight(HighlightAll); }
  void EndFind() override { FTreeViewList->EndFind(); }

  // The host's actions on the selected lines.
  void SetEmptyString() { FTreeViewList->SetEmptyString(); }
  void SetNull() { FTreeViewList->SetNull(); }
  void SetGUID() { FTreeViewList->SetGUID(0); }
  void SetGUID(bool withHyphen, bool isUpperCase) { FTreeViewList->SetGUID(withHyphen ? (isUpperCase ? 2 : 1) : (isUpperCase ? 4 : 3)); }
  void ChangeType(TCMDatasetValueType valueType) { FTreeViewList->ChangeType(valueType); }
  void DeleteValue() { FTreeViewList->DeleteValue(); }
  void Copy() { FTreeViewList->Copy(); }
  void Paste() { FTreeViewList->Paste(); }

signals:
  void TreeViewOnSelectionChange();
  void TreeViewOnChange();
  void TreeViewOnValueEditing();
  void TreeViewOnShowAssistantEditor();

protected:
  // A move to a screen of another scale measures the lines again.
  bool event(QEvent* event) override;

private:
  TTreeViewVirtualNestedList* FTreeViewList;
};
