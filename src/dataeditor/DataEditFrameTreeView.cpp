// The tree view: the current record as the document tree (its columns, JSON documents opened as
// fields and elements). Each finished edit is written into the record's cached edits at once,
// so the pending-changes bar counts it and Apply or Discard handle it with the grid's edits.
// While the tree shows, Ctrl+F opens the find bar on its keys and values, and the side pane's
// editors show and write the selected value. The JSON view shows every record as JSON text, its
// caret and the current record kept together; Ctrl+F there searches the text.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditJsonView.h"

#include "dataeditor/DataEditFormView.h"
#include "dataeditor/KDBNavigator.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "widgets/DocumentTreeFrame.h"
#include "widgets/SearchBar2Handlers.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// Rows looked at for documents: the first ones read.
constexpr int DocumentProbeRows = 20;

// The find bar over the tree: a replace-all holds the dataset's posting back until the bar's
// Apply (which then saves, as the grid's does) or Cancel (which takes the replacements back and
// keeps the edits made before).
class TTreeSearchHandler final : public TSearchBar2HandlerForMemoAndTreeView {
public:
  TTreeSearchHandler(TSearchBar2Frame* bar, TDataEditFrame& frame)
      : TSearchBar2HandlerForMemoAndTreeView(bar), FFrame(frame)
  {
  }

  void Replace(bool ReplaceAll) override
  {
    TSearchBar2HandlerForMemoAndTreeView::Replace(ReplaceAll);
    if (ReplaceAllMode() && !FHeld && FFrame.CCDatasetForDisplay()) {
      FHeld = FFrame.CCDatasetForDisplay();
      FHeld->SetDisablePostAll(true);
    }
  }

  void Apply(bool Close) override
  {
    const bool pending = ReplaceAllMode();
    TSearchBar2HandlerForMemoAndTreeView::Apply(Close);
    Release();
    if (pending)
      FFrame.SaveDataset(Close, false);
  }

  void Cancel(bool ResetData) override
  {
    // The base takes the replaced keys and values back in the tree (places edited since keep
    // theirs); the tree then goes into the row as it stands: the replacements leave the row, the
    // edits made before stay, and a column back at its value as read holds no edit.
    TSearchBar2HandlerForMemoAndTreeView::Cancel(ResetData);
    Release();
    FFrame.SaveTreeView();
    FFrame.ShowHidePostAllPanel();
  }

private:
  void Release()
  {
    if (FHeld)
      FHeld->SetDisablePostAll(false);
    FHeld = nullptr;
  }

  TDataEditFrame& FFrame;
  QPointer<TCCDataset> FHeld;
};

} // namespace

TTreeViewVirtualNestedList* TDataEditFrame::TreeView()
{
  SetupTreeView();
  return FTreeViewFrame->TreeViewList();
}

void TDataEditFrame::SetupTreeView()
{
  if (FTreeViewFrame)
    return;
  FTreeViewFrame = new TTreeViewVirtualNestedListFrame(FViews);
  FTreeViewFrame->ApplyTheme();
  FViews->addWidget(FTreeViewFrame);
  FTreeViewFrame->TreeViewOnSave = [this](int row, TDeverirHandle& errorNode) {
    if (!FDataset || !FDatasetTree)
      return false;
    const bool saved = CCDeverir->saveDatasetTreeToRow(FDataset->CCHandle(), row, FDatasetTree, errorNode);
    FCollectionTreeSaved = FCollectionTreeSaved || (saved && HasDocumentFields());
    if (!saved && OnActionUpdateStatusBar) {
      const QString reason = FDataset->ReadOnly() ? FDataset->ReadOnlyReason()
                                                  : CCDeverir->obtainDatasetEditError(FDataset->CCHandle());
      OnActionUpdateStatusBar(FDataset.get(), reason.isEmpty() ? tr("The record could not be changed.") : reason, true);
    }
    FGrid->viewport()->update();
    ShowHidePostAllPanel();
    FNavigator->EnableBtnsAll();
    return saved;
  };
  // An empty dataset: a new row, whose tree the list then shows.
  FTreeViewFrame->TreeViewOnEmptyDatasetEdit = [this](TDeverirHandle& tree, int& rowIndex,
                                                      TCCDatasetRowStatusFlag& status) {
    const int64_t row = FDataset && !FDataset->ReadOnly() ? FDataset->AppendRow() : -1;
    if (row < 0)
      return false;
    MoveToRow(int(row));
    if (!FDatasetTree)
      ShowTreeRow(int(row));
    tree = FDatasetTree;
    rowIndex = int(row);
    status = FDataset->RecordStatus(row);
    return tree != 0;
  };
  // A finished change goes into the row once control is back in the event loop (a refused one
  // may open an editor, which must not happen inside a focus change); a value being typed waits
  // for its editor to close.
  const auto saveSoon = [this] {
    QTimer::singleShot(0, this, [this] {
      if (FViewMode == vmTree && !TreeView()->EditingRowInfo() && TreeView()->NestedListChanged)
        SaveTreeView();
    });
  };
  connect(FTreeViewFrame, &TTreeViewVirtualNestedListFrame::TreeViewOnChange, this, saveSoon);
  connect(TreeView(), &TTreeViewVirtualNestedList::EditFinished, this, saveSoon);
  // A value that cannot take the chosen type keeps its own; the status bar says why.
  connect(TreeView(), &TTreeViewVirtualNestedList::ValueTypeRefused, this, [this] {
    if (!FDataset || !OnActionUpdateStatusBar)
      return;
    const QString reason = CCDeverir->obtainDatasetEditError(FDataset->CCHandle());
    OnActionUpdateStatusBar(FDataset.get(), reason.isEmpty() ? tr("The value cannot take that type.") : reason, true);
  });
  // The side pane follows the selected value and what is typed into it.
  const auto reloadSide = [this] { FSidePane->SetEditor(true); };
  connect(FTreeViewFrame, &TTreeViewVirtualNestedListFrame::TreeViewOnSelectionChange, this, reloadSide);
  connect(FTreeViewFrame, &TTreeViewVirtualNestedListFrame::TreeViewOnValueEditing, this, reloadSide);
  connect(FTreeViewFrame, &TTreeViewVirtualNestedListFrame::TreeViewOnShowAssistantEditor, this, [this] {
    FSidePane->SetShowActiveEditor(aetText);
    QPlainTextEdit* text = FSidePane->TextEditor();
    text->setFocus();
    text->moveCursor(QTextCursor::End);
  });
}

bool TDataEditFrame::CarriesDocuments() const
{
  if (!FDataset || !FDataset->Active())
    return false;
  const int64_t rows = std::min<int64_t>(FDataset->RecordCount(), DocumentProbeRows);
  for (int32_t row = 0; row < rows; ++row) {
    if (!FDataset->CellExists(0, row))
      continue;
    const TDeverirHandle tree = CCDeverir->constructDatasetTreeFromRow(FDataset->CCHandle(), row);
    bool found = false;
    for (int i = 0; i < CCDeverir->obtainChildNodesCountFromDatasetNode(tree) && !found; ++i) {
      const TCMDatasetValueType type =
        CCDeverir->obtainValueTypeFromDatasetNode(CCDeverir->obtainChildNodeFromDatasetNode(tree, i));
      found = type == DatasetValueTypeDocument || type == DatasetValueTypeArray;
    }
    CCDeverir->freeDatasetTree(tree);
    if (found)
      return true;
  }
  return false;
}

void TDataEditFrame::ShowTreeView()
{
  if (!FDataset || FViewMode == vmTree)
    return;
  if (FViewMode == vmForm && !FFormView->PostFocusedEditor())
    return;
  if (!FGrid->PostEditor())
    return;
  FlushPendingCellEdit();
  LeaveJsonView();
  SetupTreeView();
  FViewMode = vmTree;
  FViews->setCurrentWidget(FTreeViewFrame);
  CheckViewButton(vmTree);
  ShowTreeRow(CurrentRow());
  // The grid's current column becomes the tree's current line.
  const int column = FGrid->currentIndex().column();
  if (TTreeViewVirtualNestedListDataNode* root = TreeView()->Root(); column >= 0 && column < root->ChildNodesCount())
    FTreeViewFrame->SelectDataRowByNodePath(root->Child(column)->NodePath());
  if (!FTreeSearchHandler) {
    auto handler = std::make_unique<TTreeSearchHandler>(SearchBar(), *this);
    handler->TreeViewFrame = FTreeViewFrame;
    handler->OnCustomCloseFind = [this] { FFindBar->CloseFind(); };
    FTreeSearchHandler = std::move(handler);
  }
  FFindBar->Attach(FTreeSearchHandler.get());
  TSideEditorPane::TValueSource source;
  source.Bytes = [this] {
    const TTreeViewVirtualNestedListDataNode* node = FTreeViewFrame->SelectedDataNode();
    return node ? TreeView()->NodeText(node).toUtf8() : QByteArray();
  };
  source.ReadOnly = [this] {
    const TTreeViewVirtualNestedListDataNode* node = FTreeViewFrame->SelectedDataNode();
    return FTreeViewFrame->ReadOnly() || !node || !node->CanEditValue();
  };
  source.Write = [this](const QByteArray& bytes) { FTreeViewFrame->SetBackTreeViewValueData(bytes); };
  FSidePane->SetValueSource(std::move(source));
  UpdatePageRecordViewControls();
  FNavigator->EnableBtnsAll();
}

void TDataEditFrame::LeaveTreeView()
{
  FreeTree();
  FFindBar->Detach(FTreeSearchHandler.get());
  if (FSidePane->HasValueSource())
    FSidePane->SetValueSource(std::nullopt);
}

void TDataEditFrame::ShowTreeRow(int row)
{
  if (TreeView()->DatasetRowIndex == row && FDatasetTree)
    return;
  // The edits of the row shown before go into it first; a refused one keeps that row shown.
  if (FDatasetTree && !SaveTreeView())
    return;
  if (!FDataset || row < 0) {
    FreeTree();
    return;
  }
  // The new tree shows before the old one goes: a new row takes the shape of the one before.
  const TDeverirHandle previous = FDatasetTree;
  FDatasetTree = CCDeverir->constructDatasetTreeFromRow(FDataset->CCHandle(), row);
  FTreeViewFrame->PrepareShow(FDatasetTree, row, FDataset->RecordStatus(row), FDataset->ReadOnly());
  if (previous)
    CCDeverir->freeDatasetTree(previous);
  if (TreeView()->NestedListChanged)
    SaveTreeView();
}

void TDataEditFrame::RefreshTreeView()
{
  if (FViewMode != vmTree || !FDataset)
    return;
  // The row shown stays shown while it exists; the grid's current row may be gone meanwhile.
  const int shown = TreeView()->DatasetRowIndex;
  FreeTree();
  ShowTreeRow(shown >= 0 && shown < FDataset->RecordCount() ? shown : CurrentRow());
  FSidePane->SetEditor(true);
}

bool TDataEditFrame::SaveTreeView()
{
  return !FTreeViewFrame || !FDatasetTree || FTreeViewFrame->SaveTreeViewData();
}

void TDataEditFrame::FreeTree()
{
  if (!FTreeViewFrame)
    return;
  FTreeViewFrame->PrepareShow(0, -1, drsUnchange, TreeView()->ReadOnly);
  if (FDatasetTree)
    CCDeverir->freeDatasetTree(FDatasetTree);
  FDatasetTree = 0;
}

void TDataEditFrame::CheckViewButton(TViewMode mode)
{
  FGridViewButton->setChecked(mode == vmGrid);
  FFormViewButton->setChecked(mode == vmForm);
  FTreeViewButton->setChecked(mode == vmTree);
  FJsonViewButton->setChecked(mode == vmJson);
}

QPlainTextEdit* TDataEditFrame::JsonView() { return FJsonView->Memo(); }

void TDataEditFrame::LeaveJsonView()
{
  FFindBar->Detach(FJsonSearchHandler.get());
}

void TDataEditFrame::ShowJsonView()
{
  if (!FDataset || FViewMode == vmJson)
    return;
  if (FViewMode == vmTree && !SaveTreeView())
    return;
  if (FViewMode == vmForm && !FFormView->PostFocusedEditor())
    return;
  if (!FGrid->PostEditor())
    return;
  FlushPendingCellEdit();
  SaveCurrentColProps();
  LeaveTreeView();
  // The text holds a collection's documents: an array opened from one goes back to them.
  if (HasDocumentFields() && !FDataset->ObtainStackedDatasetIsRoot())
    CollapseArrayDatasetAtRoot();
  FViewMode = vmJson;
  FJsonView->MarkForRefresh();
  FNavigator->SetIsFormView(false);
  FViews->setCurrentWidget(JsonView());
  if (!FJsonSearchHandler) {
    FJsonSearchMemo = std::make_unique<TPlainTextSearchMemo>(JsonView());
    auto handler = std::make_unique<TSearchBar2HandlerForEEMemo>(SearchBar());
    handler->EEMemo = FJsonSearchMemo.get();
    FJsonSearchHandler = std::move(handler);
  }
  FFindBar->Attach(FJsonSearchHandler.get());
  CheckViewButton(vmJson);
  FJsonView->Refresh(true);
  UpdatePageRecordViewControls();
  FNavigator->EnableBtnsAll();
}

