/*
 * Works out which charts, dashboards and data sources depend on each other by reading the charts
 * object afresh for each tree. Using finds direct dependencies, UsedBy inverts it by a scan, and
 * BuildNode recurses over both, registering each node as an engine item so that nodes are linked
 * by handles alone. Build keeps the root in FTrees under FLock and lets the oldest trees go. The
 * static readers take no lock themselves, so a caller holds Lock while walking a tree.
 */
#include "EngineChartsObjectRelations.h"

#include "EngineChartsWorkspace.h"
#include "EngineObjects.h"
#include "EngineVectors.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {

enum class TDirection { Using, UsedBy, Both };

class TRelationItem final : public TEngineItem {
public:
  TRelationItem(TDeverirHandle object) : Object(object), UsingList(PtrVectorCreate()), UsedByList(PtrVectorCreate()) {}
  // A node knows its children only by handle, so it must take them out of the item registry before
  // it frees the vectors holding those handles.
  ~TRelationItem() override
  {
    for (const TDeverirHandle list : {UsingList, UsedByList}) {
      for (int64_t i = 0; i < PtrVectorCount(list); ++i)
        TakeItem(PtrVectorItem(list, i));
      PtrVectorFree(list);
    }
  }
  const TDeverirHandle Object;
  const TDeverirHandle UsingList;
  const TDeverirHandle UsedByList;
};

// An object in neither list, such as a data source, gets an empty result, and that is what ends
// the recursion downwards.
TObjectList Using(TDeverirHandle charts, TDeverirHandle object)
{
  TObjectList used;
  const auto add = [&used](TDeverirHandle handle) {
    // Skips items with no source and repeats: a dashboard showing charts A, B, A gives A, B.
    if (handle && std::find(used.begin(), used.end(), handle) == used.end())
      used.push_back(handle);
  };
  const TObjectList charts_ = ReadChildren(charts, ChartsProp::Charts);
  if (std::find(charts_.begin(), charts_.end(), object) != charts_.end())
    add(ReadHandle(object, ChartProp::DataSource));
  const TObjectList dashboards = ReadChildren(charts, ChartsProp::Dashboards);
  if (std::find(dashboards.begin(), dashboards.end(), object) != dashboards.end())
    for (const TDeverirHandle item : ReadChildren(object, DashboardProp::DashboardCharts))
      add(ReadHandle(item, DashboardChartProp::SourceChart));
  return used;
}

// Tests each chart, then each dashboard, through Using: 3 charts and 2 dashboards mean five calls,
// each rereading both lists.
TObjectList UsedBy(TDeverirHandle charts, TDeverirHandle object)
{
  TObjectList users;
  for (const int32_t list : {ChartsProp::Charts, ChartsProp::Dashboards})
    for (const TDeverirHandle candidate : ReadChildren(charts, list)) {
      const TObjectList used = Using(charts, candidate);
      if (std::find(used.begin(), used.end(), object) != used.end())
        users.push_back(candidate);
    }
  return users;
}

// Only the root looks both ways. If dashboard D shows chart C, which reads source S, the root for
// C lists S and D, but the node for S leaves its UsedByList empty. Passing Both down would bounce
// between C and S without end.
TDeverirHandle BuildNode(TDeverirHandle charts, TDeverirHandle object, TDirection direction)
{
  auto item = std::make_shared<TRelationItem>(object);
  if (direction != TDirection::UsedBy)
    for (const TDeverirHandle used : Using(charts, object))
      PtrVectorAppend(item->UsingList, BuildNode(charts, used, TDirection::Using));
  if (direction != TDirection::Using)
    for (const TDeverirHandle user : UsedBy(charts, object))
      PtrVectorAppend(item->UsedByList, BuildNode(charts, user, TDirection::UsedBy));
  return AddItem(item);
}

} // namespace

TChartsObjectRelations::~TChartsObjectRelations()
{
  for (const TDeverirHandle tree : FTrees)
    TakeItem(tree);
}

TDeverirHandle TChartsObjectRelations::Build(TDeverirHandle charts, TDeverirHandle object)
{
  const TDeverirHandle root = BuildNode(charts, object, TDirection::Both);
  // The tree is built before locking, so readers wait only for the list update. The mutex is
  // recursive, so a thread already holding Lock can call Build.
  const std::lock_guard lock(FLock);
  FTrees.push_back(root);
  // The 17th tree pushes out the first; the root being returned is at the back and stays.
  while (FTrees.size() > KeptTrees) {
    TakeItem(FTrees.front());
    FTrees.pop_front();
  }
  return root;
}

TDeverirHandle TChartsObjectRelations::ObjectOf(TDeverirHandle relation)
{
  const auto item = Find<TRelationItem>(relation);
  return item ? item->Object : 0;
}

TDeverirHandle TChartsObjectRelations::UsingListOf(TDeverirHandle relation)
{
  const auto item = Find<TRelationItem>(relation);
  return item ? item->UsingList : 0;
}

TDeverirHandle TChartsObjectRelations::UsedByListOf(TDeverirHandle relation)
{
  const auto item = Find<TRelationItem>(relation);
  return item ? item->UsedByList : 0;
}

} // namespace Engine
