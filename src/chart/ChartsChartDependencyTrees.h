// The Using and Used By trees of the chart designer's info pane: the relations of the chart that
// the core library reported last, with a menu and a double click that ask for the designer of a
// related data source or dashboard (DesignRequested). The controller owns the trees, their
// captions, their models and the relations shown; the tab gives the workspace window's form
// service through TChartsChartDependencyTreesHost. Main thread only.
#pragma once

#include "chart/ChartsChartRelations.h"
#include "widgets/ChartsDesignerHost.h"

#include <QObject>

class QLabel;
class QMenu;
class QPoint;
class QTreeView;
class QWidget;

class TChartsChartDependencyTreesHost {
public:
  virtual ~TChartsChartDependencyTreesHost() = default;
  // The workspace window's form service, which names the related objects and draws their images.
  virtual TDeverirHandle DependencyFormService() const = 0;
};

class TChartsChartDependencyTrees : public QObject {
  Q_OBJECT
public:
  TChartsChartDependencyTrees(TChartsChartDependencyTreesHost& host, QObject* parent);

  // The captions and trees, added at the end of the page's vertical layout.
  void Create(QWidget* page);
  // The relations reported last take the trees' place.
  void SetRelations(const std::pair<TChartsObjectRelationNode, TChartsObjectRelationNode>& trees);
  // The trees shown anew from the relations held.
  void Refresh();

  QTreeView* UsingTree() const { return FVTUsing; }
  QTreeView* UsedByTree() const { return FVTUsedBy; }

signals:
  // The user asked for the designer of a related object.
  void DesignRequested(TChartsDesignKind kind, TDeverirHandle object);

private:
  void RightClickMenuPopup(QTreeView* tree, const QPoint& point);
  void DesignSelected(QTreeView* tree);

  TChartsChartDependencyTreesHost& FHost;
  TChartsObjectRelationNode FUsingNode;
  TChartsObjectRelationNode FUsedByNode;
  QTreeView* FVTUsing = nullptr;
  QTreeView* FVTUsedBy = nullptr;
  TChartsRelationTreeModel* FVTUsingModel = nullptr;
  TChartsRelationTreeModel* FVTUsedByModel = nullptr;
  QLabel* laUsing = nullptr;
  QLabel* laUsedBy = nullptr;
  QMenu* FRightClickMenu = nullptr;
};
