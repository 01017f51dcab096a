// The join tree of a data source: its nodes (tables, views, queries, files), the joins that
// attach a node to its parent, and the conditions of a join.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

class TCMChartsDataSourceJoin : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/Join.tbl"
#include "PropertyEnumerators.inc"
  };

  QString LeftObjectDisplayName() { return GetStringProperty(pnLeftObjectDisplayName); }
  void SetLeftObjectDisplayName(const QString& value) { SetStringProperty(pnLeftObjectDisplayName, value); }
  QString RightObjectDisplayName() { return GetStringProperty(pnRightObjectDisplayName); }
  void SetRightObjectDisplayName(const QString& value) { SetStringProperty(pnRightObjectDisplayName, value); }
  TCMChartsDataSourceJoinType JoinType() { return TCMChartsDataSourceJoinType(GetIntProperty(pnJoinType)); }
  void SetJoinType(TCMChartsDataSourceJoinType value) { SetIntProperty(pnJoinType, value); }
  uint32_t JoinConditionsCount() { return GetListCountProperty(pnJoinConditions); }
  TDeverirHandle GetJoinCondition(int64_t index) { return readObject(pnJoinConditions, index); }

  // Inside a read-write bracket. A new condition at the index (-1 appends), its handle; removed
  // conditions go to the core library's garbage.
  TDeverirHandle addJoinCondition(int64_t index);
  void removeJoinConditionAtIndex(int64_t index);
  void removeAllJoinCondition();
};

// One condition of a join. A side names a table and field or carries a condition text.
class TCMChartsDataSourceJoinCondition : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/JoinCondition.tbl"
#include "PropertyEnumerators.inc"
  };

  QString LeftTableName() { return GetStringProperty(pnLeftTableName); }
  void SetLeftTableName(const QString& value) { SetStringProperty(pnLeftTableName, value); }
  QString LeftFieldName() { return GetStringProperty(pnLeftFieldName); }
  void SetLeftFieldName(const QString& value) { SetStringProperty(pnLeftFieldName, value); }
  QString LeftCustomCondition() { return GetStringProperty(pnLeftCustomCondition); }
  void SetLeftCustomCondition(const QString& value) { SetStringProperty(pnLeftCustomCondition, value); }
  QString CompareOperator() { return GetStringProperty(pnCompareOperator); }
  void SetCompareOperator(const QString& value) { SetStringProperty(pnCompareOperator, value); }
  QString RightTableName() { return GetStringProperty(pnRightTableName); }
  void SetRightTableName(const QString& value) { SetStringProperty(pnRightTableName, value); }
  QString RightFieldName() { return GetStringProperty(pnRightFieldName); }
  void SetRightFieldName(const QString& value) { SetStringProperty(pnRightFieldName, value); }
  QString RightCustomCondition() { return GetStringProperty(pnRightCustomCondition); }
  void SetRightCustomCondition(const QString& value) { SetStringProperty(pnRightCustomCondition, value); }
};

class TCMChartsDataSourceJoinTreeNode : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/JoinTreeNode.tbl"
#include "PropertyEnumerators.inc"
  };

  TCMChartsDataSourceJoinTreeNode();

  TCMChartsDataSourceJoinTreeNodeType NodeType()
  {
    return TCMChartsDataSourceJoinTreeNodeType(GetIntProperty(pnNodeType));
  }
  void SetNodeType(TCMChartsDataSourceJoinTreeNodeType value) { SetIntProperty(pnNodeType, value); }
  TDeverirHandle Join() { return GetObjectProperty(pnJoin); }
  TCCConnType ServerConnType() { return GetConnTypeProperty(pnServerConnType); }
  QString CatalogName() { return GetStringProperty(pnCatalogName); }
  QString SchemaName() { return GetStringProperty(pnSchemaName); }
  QString ObjectName() { return GetStringProperty(pnObjectName); }
  QString DatasetUUID() { return GetStringProperty(pnDatasetUUID); }
  void SetDatasetUUID(const QString& value) { SetStringProperty(pnDatasetUUID, value); }
};

// The node objects of a data source's join tree, in the order the engine keeps them.
QList<TDeverirHandle> JoinTreeNodesOfDataSource(TDeverirHandle source);
