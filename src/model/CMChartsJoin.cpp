/*
 * Edits the condition list of a join and reads the node list of a data source's join tree. The
 * edits work on the join wrapper's own handle, inside a bracket the caller holds. The node reader
 * instead puts a temporary wrapper on the given handle and opens its own read access.
 */
#include "model/CMChartsJoin.h"

#include "model/CMObject.h"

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

namespace {

// The engine keeps a data source's join tree nodes in a list property of its own.
class TJoinTreeNodeList : public TCMObject {
public:
  explicit TJoinTreeNodeList(TDeverirHandle source) { setCCHandle(source); }
  QList<TDeverirHandle> Read()
  {
    // Held until the function returns, so the counts and the node reads share one bracket.
    const TCMReadAccess access(*this);
    QList<TDeverirHandle> nodes;
    for (uint32_t i = 0; i < readListCount(NodesProperty); ++i)
      nodes << readObject(NodesProperty, i);
    return nodes;
  }

private:
  static constexpr int32_t NodesProperty = 1000;
};

} // namespace

QList<TDeverirHandle> JoinTreeNodesOfDataSource(TDeverirHandle source) { return TJoinTreeNodeList(source).Read(); }
