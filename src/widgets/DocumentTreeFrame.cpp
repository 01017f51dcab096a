/*
 * Joins a frame to the tree list it owns, in two ways. Questions that need an answer, saving and
 * starting a row in an empty list, reach the host's handlers through small lambdas, while plain
 * notifications run from signal to signal. PrepareShow hands over a row and then starts the load,
 * and the find and replace calls go straight to the list.
 */
#include "widgets/DocumentTreeFrame.h"

#include <QEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TTreeViewVirtualNestedListFrame::TTreeViewVirtualNestedListFrame(QWidget* parent)
    : QFrame(parent), FTreeViewList(new TTreeViewVirtualNestedList(this))
{
  setObjectName(u"TreeViewVirtualNestedListFrame"_s);
  resize(320, 360);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FTreeViewList);
  FTreeViewList->ParentFrame = this;
  // Without a save handler nothing is written, and that is no success.
  FTreeViewList->TreeViewOnSave = [this](int rowIndex, TDeverirHandle& errorNode) {
    // The frame's handler is looked up at each call, not copied, so the host may set or replace
    // TreeViewOnSave after construction. With no handler the result is false and errorNode is left
    // untouched.
    return TreeViewOnSave && TreeViewOnSave(rowIndex, errorNode);
  };
  FTreeViewList->TreeViewOnEmptyDatasetEdit = [this](TDeverirHandle& tree, int& rowIndex,
                                                     TCCDatasetRowStatusFlag& status) {
    return TreeViewOnEmptyDatasetEdit && TreeViewOnEmptyDatasetEdit(tree, rowIndex, status);
  };
  // Signals are connected to signals, so the frame needs no slots of its own to pass them on.
  connect(FTreeViewList, &TVirtualNestedList::SelectionChange, this,
          &TTreeViewVirtualNestedListFrame::TreeViewOnSelectionChange);
  connect(FTreeViewList, &TTreeViewVirtualNestedList::TreeViewOnChange, this,
          &TTreeViewVirtualNestedListFrame::TreeViewOnChange);
  connect(FTreeViewList, &TTreeViewVirtualNestedList::TreeViewOnValueEditing, this,
          &TTreeViewVirtualNestedListFrame::TreeViewOnValueEditing);
  connect(FTreeViewList, &TTreeViewVirtualNestedList::TreeViewOnShowAssistantEditor, this,
          &TTreeViewVirtualNestedListFrame::TreeViewOnShowAssistantEditor);
}

void TTreeViewVirtualNestedListFrame::PrepareShow(TDeverirHandle datasetTree, int datasetRowIndex,
                                                  TCCDatasetRowStatusFlag datasetRowStatus, bool readOnly)
{
  // The row's fields are set before LoadListData, so the load never runs with the previous row's
  // tree, status or read-only state.
  FTreeViewList->DatasetTree = datasetTree;
  FTreeViewList->DatasetRowIndex = datasetRowIndex;
  FTreeViewList->DatasetRowStatus = datasetRowStatus;
  FTreeViewList->ReadOnly = readOnly;
  FTreeViewList->LoadListData();
}

bool TTreeViewVirtualNestedListFrame::FindText(const QString& Text, bool IsSearchNext, bool IncludeCurrentFindPos,
                                               bool FindKey, bool FindValue, bool MatchCase, bool HighlightAll)
{
  return FTreeViewList->FindText(Text, IsSearchNext, IncludeCurrentFindPos, FindKey, FindValue, MatchCase,
                                 HighlightAll);
}

void TTreeViewVirtualNestedListFrame::ReplaceText(const QString& Text, const QString& NewText, bool ReplaceKey,
                                                  bool ReplaceValue, bool MatchCase, bool ReplaceAll,
                                                  STTreeViewReplaceResultInfo& Info)
{
  FTreeViewList->ReplaceText(Text, NewText, ReplaceKey, ReplaceValue, MatchCase, ReplaceAll, Info);
}

bool TTreeViewVirtualNestedListFrame::event(QEvent* event)
{
  // The base class handles the event first; measuring the lines again does not change the result
  // returned.
  const bool handled = QFrame::event(event);
  if (event->type() == QEvent::ScreenChangeInternal)
    FTreeViewList->UpdateAndCalDisplayRows();
  return handled;
}
