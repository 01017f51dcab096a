// The chart designer's side of the Using and Used By trees (ChartsChartDependencyTrees.h): the
// relations the core library reports, read on the posting thread and shown on the main thread.
#include "chart/ChartsChartDesign.h"

#include "chart/ChartsChartDependencyTrees.h"

using namespace Qt::StringLiterals;

void TChartsChartDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  const auto root = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!root)
    return;
  // The relations of another object are not this chart's, and are not read.
  auto trees = FetchObjectRelationTrees(FWorkspaceDesignFormHandle, root, FChartHandle);
  if (!trees)
    return;
  QueueWhileAlive(
      [trees = std::move(*trees)](TChartsChartDesignForm* form) { form->FDependencyTrees->SetRelations(trees); });
}

QTreeView* TChartsChartDesignForm::UsingTree() const { return FDependencyTrees->UsingTree(); }

QTreeView* TChartsChartDesignForm::UsedByTree() const { return FDependencyTrees->UsedByTree(); }
