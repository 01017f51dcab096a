// The join tree of a data source: its nodes (tables, views, queries, files), the joins that
// attach a node to its parent, and the conditions of a join.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

class TCMChartsDataSourceJoin : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/Join.tbl"
#include "model/PropertyMembers.inc"

  // Inside a read-write bracket. A new condition at the index (-1 appends), its handle; removed
  // conditions go to the core library's garbage.
  TDeverirHandle addJoinCondition(int64_t index);
  void removeJoinConditionAtIndex(int64_t index);
  void removeAllJoinCondition();
};

// One condition of a join. A side names a table and field or carries a condition text.
class TCMChartsDataSourceJoinCondition : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/JoinCondition.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsDataSourceJoinTreeNode : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/JoinTreeNode.tbl"
#include "model/PropertyMembers.inc"

  TCMChartsDataSourceJoinTreeNode();
};

// The node objects of a data source's join tree, in the order the engine keeps them.
QList<TDeverirHandle> JoinTreeNodesOfDataSource(TDeverirHandle source);
