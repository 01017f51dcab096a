// The tree view: the current record as the document tree (its columns, JSON documents opened as
// fields and elements). Each finished edit is written into the record's cached edits at once,
// so the pending-changes bar counts it and Apply or Discard handle it with the grid's edits.
#include "dataeditor/DataEditFrame.h"

#include "dataeditor/DataEditFormView.h"
#include "dataeditor/KDBNavigator.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "widgets/DocumentTree.h"

#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Rows looked at for documents: the first ones read.
constexpr int DocumentProbeRows = 20;

} // namespace

void TDataEditFrame::SetupTreeView()
{
  FTreeViewList = new TTreeViewVirtualNestedList(FViews);
  FTreeViewList->ApplyTheme();
  FViews->addWidget(FTreeViewList);
  FTreeViewList->TreeViewOnSave = [this](int row, TDeverirHandle& errorNode) {
    if (!FDataset || !FDatasetTree)
      return false;
    const bool saved = CCDeverir->saveDatasetTreeToRow(FDataset->CCHandle(), row, FDatasetTree, errorNode);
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
  // A finished change goes into the row once control is back in the event loop (a refused one
  // may open an editor, which must not happen inside a focus change); a value being typed waits
  // for its editor to close.
  const auto saveSoon = [this] {
    QTimer::singleShot(0, this, [this] {
      if (FViewMode == vmTree && !FTreeViewList->EditingRowInfo() && FTreeViewList->NestedListChanged)
        SaveTreeView();
    });
  };
  connect(FTreeViewList, &TTreeViewVirtualNestedList::TreeViewOnChange, this, saveSoon);
  connect(FTreeViewList, &TTreeViewVirtualNestedList::EditFinished, this, saveSoon);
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
  FViewMode = vmTree;
  FTreeViewList->ReadOnly = FDataset->ReadOnly();
  FViews->setCurrentWidget(FTreeViewList);
  FGridViewButton->setChecked(false);
  FFormViewButton->setChecked(false);
  FTreeViewButton->setChecked(true);
  ShowTreeRow(CurrentRow());
  UpdatePageRecordViewControls();
  FNavigator->EnableBtnsAll();
}

void TDataEditFrame::ShowTreeRow(int row)
{
  if (FTreeViewList->DatasetRowIndex == row && FDatasetTree)
    return;
  // The edits of the row shown before go into it first; a refused one keeps that row shown.
  if (FDatasetTree && !SaveTreeView())
    return;
  FreeTree();
  if (!FDataset || row < 0)
    return;
  FDatasetTree = CCDeverir->constructDatasetTreeFromRow(FDataset->CCHandle(), row);
  FTreeViewList->DatasetTree = FDatasetTree;
  FTreeViewList->DatasetRowIndex = row;
  FTreeViewList->LoadListData();
}

bool TDataEditFrame::SaveTreeView()
{
  return !FTreeViewList || !FDatasetTree || FTreeViewList->SaveListData();
}

void TDataEditFrame::FreeTree()
{
  if (!FTreeViewList)
    return;
  FTreeViewList->DatasetTree = 0;
  FTreeViewList->DatasetRowIndex = -1;
  FTreeViewList->LoadListData();
  if (FDatasetTree)
    CCDeverir->freeDatasetTree(FDatasetTree);
  FDatasetTree = 0;
}
