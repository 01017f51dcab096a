// The workspace window's information pane: what is selected in the object list (an object, a
// count of objects, or the workspace itself) with its General page and the dependency trees of
// what the object uses and what uses it, filled from the relations the core library computes.
// The controller owns the pages, the trees and the last relations; the window tells it what is
// selected and hands on the relation notifications. A row of a tree that is a chart or a dashboard
// asks for its designer with a signal.
//
// Threads: the pane lives on the main thread. The relation trees are read on a worker that
// captures the window's form id; its result is applied only while the window lives and the same
// object is still the one selected.
#pragma once

#include "chart/ChartsChartRelations.h"

#include "DeverirAbi.h"

#include <QObject>

#include <functional>
#include <optional>

class QEvent;
class QMenu;
class QTreeView;
class QWidget;
class TBaseForm;
class TCMBase;
class TCMChartsObject;
class TChartsObjectInfoFrame;
class TInfoPage;
class TInfoPageControlFrame;

class TChartsWorkspaceInfoPane : public QObject {
  Q_OBJECT
public:
  // Lays the pane out in container; window: whose form id the workers check; service answers the
  // window's form service now; selectedObject the handle of the one selected object (0 when none
  // or several are).
  TChartsWorkspaceInfoPane(QWidget* container, TBaseForm* window, std::function<TDeverirHandle()> service,
                           std::function<TDeverirHandle()> selectedObject);

  // Several objects are selected.
  void ShowSelectedCount(int count);
  // One object is selected: its title, its General page, and its relations fetched anew.
  void ShowObject(TCMChartsObject* object);
  // Nothing is selected: the workspace itself, named name; share, when given, offers the workspace's
  // URI; object, when given, fills the General page.
  void ShowWorkspace(const QString& name, std::function<void()> share, TCMBase* object);
  // The core library computed the relations of object; the trees follow when it is still selected.
  void RelationFetched(TDeverirHandle relation, TDeverirHandle object);
  // Forgets the shown object and its relations (the workspace closes).
  void Clear();
  void ApplyTheme(bool dark);

  // The pane's controls, built on first access.
  TInfoPageControlFrame* PageControl() { return Built(plInfoPageControl); }
  TChartsObjectInfoFrame* ObjectInfoFrame() { return Built(FObjectInfoFrame); }
  TInfoPage* UsingInfoPane() { return Built(FVTUsingInfoPane); }
  TInfoPage* UsedByInfoPane() { return Built(FVTUsedByInfoPane); }
  QTreeView* UsedByTree() { return Built(FVTUsedBy); }
  QTreeView* UsingTree() { return Built(FVTUsing); }
  QMenu* DependencyTreeMenu() { return Built(FDependencyTreeRightClickMenu); }

  // The dependency trees shown as one flat list of every object (the default) or as trees.
  bool IsFlattenTree() const { return FIsFlattenTree; }
  void SetIsFlattenTree(bool value);
  // Fills the context menu of tree for its current row.
  void DependencyTreePopup(QTreeView* tree);

protected:
  // The controls are built when the container first shows.
  bool eventFilter(QObject* watched, QEvent* event) override;

signals:
  // A chart or dashboard row of a dependency tree is to be opened in its designer.
  void OpenObjectRequested(TDeverirHandle handle);

private:
  // Builds the controls once: a window's pane stays hidden until a workspace's object list shows,
  // so a window that never lists objects never pays for them.
  void Build();
  template <typename T> T* Built(T* const& control)
  {
    Build();
    return control;
  }
  void HideRelationPages();
  void RebuildObjectRelationTrees();
  void FillDependencyTree(QTreeView* tree, TInfoPage* page, const TChartsObjectRelationNode& root, bool usingSide,
                          const QString& emptyText);

  QWidget* FContainer;
  TBaseForm* FWindow;
  std::function<TDeverirHandle()> FService;
  std::function<TDeverirHandle()> FSelectedObject;
  TInfoPageControlFrame* plInfoPageControl = nullptr;
  TChartsObjectInfoFrame* FObjectInfoFrame = nullptr;
  QTreeView* FVTUsing = nullptr;
  QTreeView* FVTUsedBy = nullptr;
  TInfoPage* FObjectInfoGeneralPane = nullptr;
  TInfoPage* FVTUsingInfoPane = nullptr;
  TInfoPage* FVTUsedByInfoPane = nullptr;
  TInfoPage* FOldActiveInfoPane = nullptr;
  QMenu* FDependencyTreeRightClickMenu = nullptr;
  bool FIsFlattenTree = true;
  // The theme last applied, for controls built after it.
  std::optional<bool> FDark;
  std::optional<TChartsObjectRelationNode> FObjectRelationUsingNode;
  std::optional<TChartsObjectRelationNode> FObjectRelationUsedByNode;
};
