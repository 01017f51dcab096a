// The relations of a charts object as the chart designer shows them: the objects it uses (a
// chart its data source) and the objects that use it (a chart the dashboards that hold it), each
// direction followed to its end, copied out of the core library's relation tree, and a tree
// model over one direction for the Using and Used By trees of the chart designer and of the
// workspace window's information pane.
//
// FetchObjectRelationTrees runs on any thread (the posting thread of the relation notification);
// the model lives on the main thread.
#pragma once

#include "model/CMObjectType.h"

#include "DeverirAbi.h"

#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One object of a relation tree and the objects related to it in the tree's direction; the root
// of a fetch carries both directions.
struct TChartsObjectRelationNode {
  TDeverirHandle cmObject = 0;
  std::vector<TChartsObjectRelationNode> usingList;
  std::vector<TChartsObjectRelationNode> usedByList;
};

// The using tree and the used-by tree of a root relation handle when the relation is the
// object's, read while the core library's relations of the form service are locked; for the
// relations of another object nothing but the relation's object is read.
std::optional<std::pair<TChartsObjectRelationNode, TChartsObjectRelationNode>>
FetchObjectRelationTrees(TDeverirHandle formService, TDeverirHandle rootRelation, TDeverirHandle object);

// One row of a relation tree.
struct TChartsObjectRelationInfo {
  TDeverirHandle FCMBase = 0;
  QString FName;
  int32_t FObjectType = 0;
  int FImageIndex = -1;
  bool FIsLoading = false;
  TChartsObjectRelationInfo* Parent = nullptr;
  std::vector<std::unique_ptr<TChartsObjectRelationInfo>> Children;
};

class QMenu;
class QTreeView;

// Fills the pop-up menu of a relation tree anew for the tree's current row: "Design Data Source",
// "Design Chart" or "Design Dashboard" on a row of one of the designable types (design opens the
// object of that type) with a separator after, "Expand All" and "Collapse All" (off in the flat
// list), and "Flatten Object List", checked while flat, which toggleFlat flips.
void FillRelationTreeMenu(QMenu* menu, QTreeView* tree, bool flat,
                          const std::function<void(TDeverirHandle object, int32_t objectType)>& design,
                          const std::function<void()>& toggleFlat,
                          std::initializer_list<TCMObjectType> designable = {TCMObjectType::ChartsChart,
                                                                             TCMObjectType::ChartsDashboard});

class TChartsRelationTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  using QAbstractItemModel::QAbstractItemModel;

  // The rows of the root's list in the direction, data sources before charts before dashboards,
  // each kind in natural order of names, at every level. Names and images come from the core
  // library through formService. Flat: every object of the tree once, as a top-level row.
  void SetRoot(const TChartsObjectRelationNode& root, bool usingDirection, TDeverirHandle formService,
               bool flat = false);
  void Clear();
  const TChartsObjectRelationInfo* Info(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  std::vector<std::unique_ptr<TChartsObjectRelationInfo>> FRows;
};
