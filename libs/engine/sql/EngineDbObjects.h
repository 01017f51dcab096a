// The objects of a connection's database tree (databases, schemas, tables, views, columns,
// indexes, keys, triggers, checks) as the fetches build them, and the one way a fetch puts a
// list into the tree: an object that is still there keeps its handle, so that a tree refreshed
// in place keeps what the user expanded and selected.
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"
#include "store/EngineObjectStore.h"

#include <QString>

#include <map>
#include <vector>

namespace Engine {

// MySQL and MariaDB build one shape of tree; their object types, in that order.
namespace DbType {
struct TMySqlTypes {
  int32_t Schema, Table, View, TableField, IndexField, Trigger, Check, Index, ForeignKey, PrimaryKey;
};
#define DEVERIR_MYSQL_FAMILY_TYPES(kind)                                                                               \
  TMySqlTypes                                                                                                          \
  {                                                                                                                    \
    ObjectTypeNumber::Schema_##kind, ObjectTypeNumber::Table_##kind, ObjectTypeNumber::View_##kind,                    \
      ObjectTypeNumber::TableField_##kind, ObjectTypeNumber::IndexField_##kind, ObjectTypeNumber::Trigger_##kind,      \
      ObjectTypeNumber::Check_##kind, ObjectTypeNumber::Index_##kind, ObjectTypeNumber::ForeignKey_##kind,             \
      ObjectTypeNumber::PrimaryKey_##kind                                                                              \
  }
inline constexpr TMySqlTypes MySqlTypes = DEVERIR_MYSQL_FAMILY_TYPES(MYSQL);
inline constexpr TMySqlTypes MariaDbTypes = DEVERIR_MYSQL_FAMILY_TYPES(MARIADB);
#undef DEVERIR_MYSQL_FAMILY_TYPES
} // namespace DbType

namespace TableColumnProp {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableColumn.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableColumns.tbl"
#include "PropertyConstants.inc"
} // namespace TableColumnProp

// Properties that every keyed object of the tree shares, and those of every kind's keys.
namespace DbProp {
#define DEVERIR_PROPERTY_TABLE "properties/databases/DbObject.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/databases/DbKey.tbl"
#include "PropertyConstants.inc"
} // namespace DbProp

// SQLite: the numbers of its database (schema), table, view, column, index column, trigger and
// check objects.
namespace SqliteProp {
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteSchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteTableField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteIndexField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteTrigger.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteCheck.tbl"
#include "PropertyConstants.inc"
} // namespace SqliteProp

// PostgreSQL: databases (catalogs), schemas, tables, views, materialized views, columns, indexes,
// triggers and constraints.
namespace PgProp {
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgCatalog.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgSchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgMaterializedView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgTableField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgIndexField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgTrigger.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgCheck.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgExclude.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgExcludeElement.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgRule.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgKeyValue.tbl"
#include "PropertyConstants.inc"
} // namespace PgProp

// MySQL and MariaDB number most properties alike; where they differ, each has its own.
namespace MySqlProp {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilySchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyTableField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyIndexField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyCheck.tbl"
#include "PropertyConstants.inc"
} // namespace MySqlProp
namespace MySqlOwnProp {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlSchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlTableField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlTrigger.tbl"
#include "PropertyConstants.inc"
} // namespace MySqlOwnProp
namespace MariaDbOwnProp {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbSchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbTableField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbTrigger.tbl"
#include "PropertyConstants.inc"
} // namespace MariaDbOwnProp

// The numbers a kind gives its own.
struct TMySqlNumbers {
  int32_t SchemaTables, SchemaViews;
  int32_t TableRowFormat, TableCreateTime, TableUpdateTime, TableIndexLength, TableDataLength, TableRows,
    TableMaxDataLength, TableDataFree, TableCheckTime, TableCreateOptions;
  int32_t FieldCharset, FieldCollation, FieldIsVirtual, FieldVirtualExpression;
  int32_t TriggerTime, TriggerEvent, TriggerTableName, TriggerBody;
  int32_t TableDelayKeyWrite, TableKeyBlockSize, TableMaxRows, TableMinRows, TablePackKeys, TableStatsAutoRecalc,
    TableStatsPersistent, TableStatsSamplePages;
  int32_t TablePartitionBy, TablePartitionByExpr, TablePartitions, TableSubPartitionBy, TableSubPartitionByExpr,
    TableSubPartitions;
  int32_t FieldIsGeneratedAlways, FieldVirtualType;
  int32_t TablePartitionKeyAlgorithm, TableSubPartitionKeyAlgorithm, FieldSRID;
  // What only one of the two kinds has: -1 in the other.
  struct TOwn {
    int32_t TableCompression = -1, TableStorage = -1, FieldColumnFormat = -1, FieldStorage = -1;
    int32_t TableSystemVersioningEnabled = -1, TableSystemVersioningStartColumn = -1,
            TableSystemVersioningEndColumn = -1;
    int32_t FieldIsSystemVersioningStartColumn = -1, FieldIsSystemVersioningEndColumn = -1,
            FieldIsWithoutSystemVersioning = -1;
  } Only;
};
// The numbers of one kind's own namespace.
#define DEVERIR_MYSQL_NUMBERS(Own, only)                                                                               \
  TMySqlNumbers                                                                                                        \
  {                                                                                                                    \
    Own::SchemaTables, Own::SchemaViews, Own::TableRowFormat, Own::TableCreateTime, Own::TableUpdateTime,              \
      Own::TableIndexLength, Own::TableDataLength, Own::TableRows, Own::TableMaxDataLength, Own::TableDataFree,        \
      Own::TableCheckTime, Own::TableCreateOptions, Own::FieldCharset, Own::FieldCollation, Own::FieldIsVirtual,       \
      Own::FieldVirtualExpression, Own::TriggerTime, Own::TriggerEvent, Own::TriggerTableName, Own::TriggerBody,       \
      Own::TableDelayKeyWrite, Own::TableKeyBlockSize, Own::TableMaxRows, Own::TableMinRows, Own::TablePackKeys,       \
      Own::TableStatsAutoRecalc, Own::TableStatsPersistent, Own::TableStatsSamplePages, Own::TablePartitionBy,         \
      Own::TablePartitionByExpr, Own::TablePartitions, Own::TableSubPartitionBy, Own::TableSubPartitionByExpr,         \
      Own::TableSubPartitions, Own::FieldIsGeneratedAlways, Own::FieldVirtualType, Own::TablePartitionKeyAlgorithm,    \
      Own::TableSubPartitionKeyAlgorithm, Own::FieldSRID, only                                                         \
  }
inline constexpr TMySqlNumbers MySqlNumbers =
  DEVERIR_MYSQL_NUMBERS(MySqlOwnProp, (TMySqlNumbers::TOwn{.TableCompression = MySqlOwnProp::TableCompression,
                                                           .TableStorage = MySqlOwnProp::TableStorage,
                                                           .FieldColumnFormat = MySqlOwnProp::FieldColumnFormat,
                                                           .FieldStorage = MySqlOwnProp::FieldStorage}));
inline constexpr TMySqlNumbers MariaDbNumbers = DEVERIR_MYSQL_NUMBERS(
  MariaDbOwnProp,
  (TMySqlNumbers::TOwn{.TableSystemVersioningEnabled = MariaDbOwnProp::TableSystemVersioningEnabled,
                       .TableSystemVersioningStartColumn = MariaDbOwnProp::TableSystemVersioningStartColumn,
                       .TableSystemVersioningEndColumn = MariaDbOwnProp::TableSystemVersioningEndColumn,
                       .FieldIsSystemVersioningStartColumn = MariaDbOwnProp::FieldIsSystemVersioningStartColumn,
                       .FieldIsSystemVersioningEndColumn = MariaDbOwnProp::FieldIsSystemVersioningEndColumn,
                       .FieldIsWithoutSystemVersioning = MariaDbOwnProp::FieldIsWithoutSystemVersioning}));
#undef DEVERIR_MYSQL_NUMBERS

// TCMFieldDefaultEnum
enum TFieldDefault : int32_t {
  FieldDefaultNone = 0,
  FieldDefaultNull = 1,
  FieldDefaultEmpty = 2,
  FieldDefaultOthers = 3
};

// Redis: a database of a connection (numbered 0 to 15 by default) and its keyspace, and a data
// view, a saved view of keys.
namespace RedisProp {
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisDatabase.tbl"
#include "PropertyConstants.inc"
} // namespace RedisProp
namespace RedisDataViewProp {
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisDataView.tbl"
#include "PropertyConstants.inc"
} // namespace RedisDataViewProp

// Registers the tree's object types, and the lists of choices of its objects, once; later calls
// do nothing.
void RegisterDbObjectTypes();
// The object types of the kinds the tree holds no server of here (Oracle, SQL Server, Dameng,
// Snowflake) and of MongoDB's and Redis's databases: what their objects hold, by number.
void RegisterOtherKindObjectTypes();
// The lists of choices of the tree's objects (databases, schemas, tables, views, materialized
// views and their columns), each choice with its object's handle.
void RegisterDbMiscLists();
// Whether a connection's child list (databases or schemas) takes objects of the type.
bool IsServerChildType(int32_t type);

// One object of a fetched list: its name, type and plain values; lists of texts or integers
// replace what the object held.
struct TFetchedObject {
  QString Name;
  int32_t Type = 0;
  std::map<int32_t, TPropertyValue> Values;
};
using TFetchedList = std::vector<TFetchedObject>;

// Makes the holder's list property hold the fetched objects in their order: an object of the
// same name and type keeps its handle and takes the new values, others are made, and those no
// longer fetched leave the tree. The handles in the list's order.
std::vector<TDeverirHandle> SyncChildren(TDeverirHandle context, TDeverirHandle holder, int32_t property,
                                         const TFetchedList& fetched);
// The same taking the fetched objects' values over: a list the caller no longer reads.
std::vector<TDeverirHandle> SyncChildren(TDeverirHandle context, TDeverirHandle holder, int32_t property,
                                         TFetchedList&& fetched);
// The objects of a list property.
TObjectList ChildrenOf(TDeverirHandle holder, int32_t property);
// One plain property written in a bracket of its own.
void WriteObjectValue(TDeverirHandle object, int32_t property, const TPropertyValue& value);
// Points a handle list of the holder at the given objects.
void SetHandleList(TDeverirHandle holder, int32_t property, const TObjectList& objects);

} // namespace Engine
