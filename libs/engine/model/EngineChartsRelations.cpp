/*
 * Answers what a charts object uses and what uses it, reading the object store afresh on each
 * call. Using follows an object's own references, while UsedBy scans the lists of the charts
 * object for references that point back. BuildList and BuildNode call each other to follow one
 * direction until nothing further is related, and BuildRelationTree joins both directions under
 * one root. A finished tree is a picture of that moment and stays until FreeRelationTree, which
 * walks down it the same way through FreeList.
 */
#include "model/EngineChartsRelations.h"

#include "model/EngineChartsWorkspace.h"
#include "store/EngineObjects.h"
#include "cc_engine.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {

class TRelationNode final : public TEngineItem {
public:
  TDeverirHandle Object = 0;
  // A nil list means the direction was not followed; a direction followed without finding anything
  // has an empty vector instead.
  TDeverirHandle UsingList = 0;
  TDeverirHandle UsedByList = 0;
};

enum class TDirection { Using, UsedBy };

// Drops nil handles and keeps the first place of a repeated one, so a dashboard that shows one
// chart on two pages lists it once.
void AddOnce(TObjectList& list, TDeverirHandle object)
{
  if (object && std::find(list.begin(), list.end(), object) == list.end())
    list.push_back(object);
}

TObjectList Using(TDeverirHandle object)
{
  TObjectList used;
  switch (ObjectTypeOf(object)) {
  case ChartsType::Chart:
    AddOnce(used, ReadHandle(object, ChartProp::DataSource));
    break;
  case ChartsType::Dashboard:
    for (const TDeverirHandle item : ReadChildren(object, DashboardProp::DashboardCharts))
      AddOnce(used, ReadHandle(item, DashboardChartProp::SourceChart));
    break;
  default:
    break;
  }
  return used;
}

TObjectList UsedBy(TDeverirHandle charts, TDeverirHandle object)
{
  TObjectList users;
  switch (ObjectTypeOf(object)) {
  case ChartsType::DataSource:
    for (const TDeverirHandle chart : ReadChildren(charts, ChartsProp::Charts))
      if (ReadHandle(chart, ChartProp::DataSource) == object)
        AddOnce(users, chart);
    break;
  case ChartsType::Chart:
    for (const TDeverirHandle dashboard : ReadChildren(charts, ChartsProp::Dashboards)) {
      const TObjectList used = Using(dashboard);
      if (std::find(used.begin(), used.end(), object) != used.end())
        AddOnce(users, dashboard);
    }
    break;
  default:
    break;
  }
  return users;
}

// Declared ahead because it and BuildNode call each other. No check for cycles is needed: Using
// only leads from dashboard to chart to data source and UsedBy only the other way, so a branch
// ends after three levels at most.
TDeverirHandle BuildList(TDeverirHandle charts, TDeverirHandle object, TDirection direction);

TDeverirHandle BuildNode(TDeverirHandle charts, TDeverirHandle object, TDirection direction)
{
  auto node = std::make_shared<TRelationNode>();
  node->Object = object;
  (direction == TDirection::Using ? node->UsingList : node->UsedByList) = BuildList(charts, object, direction);
  return AddItem(node);
}

TDeverirHandle BuildList(TDeverirHandle charts, TDeverirHandle object, TDirection direction)
{
  const TDeverirHandle list = PtrVectorCreate();
  // An object reached by two ways gets a node for each: a dashboard with two charts on one data
  // source has that source under both charts.
  for (const TDeverirHandle related : direction == TDirection::Using ? Using(object) : UsedBy(charts, object))
    PtrVectorAppend(list, BuildNode(charts, related, direction));
  return list;
}

void FreeList(TDeverirHandle list)
{
  for (int64_t i = 0; i < PtrVectorCount(list); ++i)
    FreeRelationTree(PtrVectorItem(list, i));
  PtrVectorFree(list);
}

} // namespace

TDeverirHandle BuildRelationTree(TDeverirHandle charts, TDeverirHandle object)
{
  // Types without a top list are refused here. A parameter has one, so it gets a root, with two
  // empty vectors.
  const int32_t list = TopListOf(ObjectTypeOf(object));
  if (list < 0)
    return 0;
  const TObjectList tops = ReadChildren(charts, list);
  if (std::find(tops.begin(), tops.end(), object) == tops.end())
    return 0;
  auto root = std::make_shared<TRelationNode>();
  root->Object = object;
  root->UsingList = BuildList(charts, object, TDirection::Using);
  root->UsedByList = BuildList(charts, object, TDirection::UsedBy);
  return AddItem(root);
}

std::vector<TDeverirHandle> DirectRelations(TDeverirHandle charts, TDeverirHandle object)
{
  TObjectList related = Using(object);
  for (const TDeverirHandle user : UsedBy(charts, object))
    AddOnce(related, user);
  return related;
}

void FreeRelationTree(TDeverirHandle node)
{
  const auto found = Find<TRelationNode>(node);
  if (!found)
    return;
  TakeItem(node);
  if (found->UsingList)
    FreeList(found->UsingList);
  if (found->UsedByList)
    FreeList(found->UsedByList);
}

TDeverirHandle RelationObject(TDeverirHandle node)
{
  const auto found = Find<TRelationNode>(node);
  return found ? found->Object : 0;
}

TDeverirHandle RelationUsingList(TDeverirHandle node)
{
  const auto found = Find<TRelationNode>(node);
  return found ? found->UsingList : 0;
}

TDeverirHandle RelationUsedByList(TDeverirHandle node)
{
  const auto found = Find<TRelationNode>(node);
  return found ? found->UsedByList : 0;
}

} // namespace Engine
