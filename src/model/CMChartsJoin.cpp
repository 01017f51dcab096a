#include "model/CMChartsJoin.h"

TDeverirHandle TCMChartsDataSourceJoin::addJoinCondition(int64_t index)
{
  return insertNewObject(pnJoinConditions, TCMObjectType::ChartsDataSourceJoinCondition, index);
}

void TCMChartsDataSourceJoin::removeJoinConditionAtIndex(int64_t index)
{
  removeObjectAtIndex(pnJoinConditions, index, true);
}

void TCMChartsDataSourceJoin::removeAllJoinCondition() { removeAllObjects(pnJoinConditions, true); }

TCMChartsDataSourceJoinTreeNode::TCMChartsDataSourceJoinTreeNode() { FDisplayNamePropertyIndex = pnDisplayName; }
