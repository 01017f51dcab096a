// The objects of a connection's database tree (databases, schemas, tables, views, columns,
// indexes, keys, triggers, checks) as the fetches build them, and the one way a fetch puts a
// list into the tree: an object that is still there keeps its handle, so that a tree refreshed
// in place keeps what the user expanded and selected.
#pragma once

#include "store/EngineObjectStore.h"

#include <QString>

#include <map>
#include <vector>

namespace Engine {

// Object types of the tree, numbered as the core library numbers them where the program knows
// the number; the others lie in the gaps their names sort into.
namespace DbType {
inline constexpr int32_t SchemaSqlite = 783;
inline constexpr int32_t TableSqlite = 891;
inline constexpr int32_t ViewSqlite = 988;
inline constexpr int32_t TableFieldSqlite = 905;
inline constexpr int32_t IndexFieldSqlite = 528;
inline constexpr int32_t TriggerSqlite = 935;
inline constexpr int32_t CheckSqlite = 190;
inline constexpr int32_t IndexSqlite = 518;
inline constexpr int32_t ForeignKeySqlite = 437;
inline constexpr int32_t PrimaryKeySqlite = 693;
inline constexpr int32_t UniqueSqlite = 961;

inline constexpr int32_t CatalogPostgreSql = 45;
inline constexpr int32_t SchemaPostgreSql = 779;
inline constexpr int32_t TablePostgreSql = 883; // an ordinary table
inline constexpr int32_t ForeignTablePostgreSql = 884;
inline constexpr int32_t PartitionedTablePostgreSql = 885;
inline constexpr int32_t ViewPostgreSql = 986;
inline constexpr int32_t MaterializedViewPostgreSql = 597;
inline constexpr int32_t TableFieldPostgreSql = 903;
inline constexpr int32_t IndexPostgreSql = 516;
inline constexpr int32_t IndexFieldPostgreSql = 527;
inline constexpr int32_t TriggerPostgreSql = 934;
inline constexpr int32_t CheckPostgreSql = 189;
inline constexpr int32_t ForeignKeyPostgreSql = 434;
inline constexpr int32_t PrimaryKeyPostgreSql = 692;
inline constexpr int32_t UniquePostgreSql = 960;
inline constexpr int32_t ExcludePostgreSql = 374;
inline constexpr int32_t ExcludeElementPostgreSql = 375;
inline constexpr int32_t RulePostgreSql = 755;
inline constexpr int32_t PartitionPostgreSql = 631;
// A key and its value: an option of a foreign table or of its column.
inline constexpr int32_t KeyValuePair = 549;

// MySQL and MariaDB, in that order.
struct TMySqlTypes {
  int32_t Schema, Table, View, TableField, IndexField, Trigger, Check, Index, ForeignKey, PrimaryKey;
};
inline constexpr TMySqlTypes MySqlTypes{776, 871, 982, 900, 525, 932, 187, 513, 431, 691};
inline constexpr TMySqlTypes MariaDbTypes{774, 870, 981, 897, 524, 931, 185, 512, 430, 690};
// A grid's stored column layout: a list of columns, each with its name (0), its position (2) and
// whether it shows (3).
inline constexpr int32_t TableColumn = 893;
inline constexpr int32_t TableColumns = 894;
} // namespace DbType

// Properties that every keyed object of the tree shares.
namespace DbProp {
inline constexpr int32_t Name = 0;
inline constexpr int32_t OldName = 1;
inline constexpr int32_t DisplayName = 2;
// The engine's own, on every kind's table field: its type as the database writes it, with
// length, precision and scale ("character varying(20)", "decimal(10,2) unsigned").
inline constexpr int32_t FormattedType = 1002;
} // namespace DbProp

// SQLite: the numbers of its database (schema), table, view, column, trigger and check objects.
namespace SqliteProp {
inline constexpr int32_t SchemaIsMain = 12;
inline constexpr int32_t SchemaFile = 1000; // the engine's own: the attached database's file
inline constexpr int32_t SchemaTables = 15;
inline constexpr int32_t SchemaViews = 16;
inline constexpr int32_t SchemaIndexes = 17;
inline constexpr int32_t SchemaTriggers = 18;

inline constexpr int32_t TableIsSystem = 4;
inline constexpr int32_t TableFields = 5;
inline constexpr int32_t TablePrimaryKey = 6;
inline constexpr int32_t TableIndexes = 7;
inline constexpr int32_t TableForeignKeys = 8;
inline constexpr int32_t TableUniques = 9;
inline constexpr int32_t TableChecks = 10;
inline constexpr int32_t TableTriggers = 11;
inline constexpr int32_t TableRootPage = 12;
inline constexpr int32_t TableSql = 13;
inline constexpr int32_t TableHasIndexes = 14;
inline constexpr int32_t TableHasTriggers = 15;
inline constexpr int32_t TableIsWithoutRowID = 18;
inline constexpr int32_t TableOwned = 1001; // the engine's own: its primary key

inline constexpr int32_t ViewDefinition = 4;

inline constexpr int32_t FieldType = 3;
inline constexpr int32_t FieldSize = 4;
inline constexpr int32_t FieldScale = 5;
inline constexpr int32_t FieldIsNullable = 6; // 0 default, 1 yes, 2 no
inline constexpr int32_t FieldDefault = 7;
inline constexpr int32_t FieldDefaultType = 8; // TCMFieldDefaultEnum
inline constexpr int32_t FieldCollate = 9;
inline constexpr int32_t FieldIsAutoIncrement = 11;
inline constexpr int32_t FieldGeneratedType = 12; // 0 none, 1 stored, 2 virtual

inline constexpr int32_t TriggerType = 4; // 1 table, 2 view
inline constexpr int32_t TriggerObjectName = 5;
inline constexpr int32_t TriggerFire = 6;  // 1 before, 2 after, 3 instead of
inline constexpr int32_t TriggerEvent = 7; // 1 delete, 2 insert, 3 update
inline constexpr int32_t TriggerDefinition = 10;
inline constexpr int32_t TriggerIsForEachRow = 11;

inline constexpr int32_t CheckExpression = 3;

// Indexes, foreign keys, primary keys and uniques: the key's columns and what it refers to.
inline constexpr int32_t KeyTable = 3;
inline constexpr int32_t KeyFields = 4; // text list (index: IndexField objects)
inline constexpr int32_t KeyIsUnique = 5;
inline constexpr int32_t KeyReferencedTable = 6;
inline constexpr int32_t KeyReferencedFields = 7;
inline constexpr int32_t KeyOnDelete = 8;
inline constexpr int32_t KeyOnUpdate = 9;
inline constexpr int32_t KeyDefinition = 10;
inline constexpr int32_t IndexFieldOrder = 4; // 0 default, 1 ascending, 2 descending
} // namespace SqliteProp

// PostgreSQL: databases (catalogs), schemas, tables, views, materialized views, columns, indexes,
// triggers and constraints.
namespace PgProp {
inline constexpr int32_t CatalogSchemas = 3;
inline constexpr int32_t CatalogOwner = 7;
inline constexpr int32_t CatalogTablespace = 8;
inline constexpr int32_t CatalogEncodingName = 11;
inline constexpr int32_t CatalogConnectionLimit = 12;
inline constexpr int32_t CatalogComment = 14;
inline constexpr int32_t CatalogOID = 15;
inline constexpr int32_t CatalogIsSystem = 16;
inline constexpr int32_t CatalogCollationOrder = 17;
inline constexpr int32_t CatalogAllowConn = 19;
inline constexpr int32_t CatalogAvailableExtensions = 26;
inline constexpr int32_t CatalogExtensions = 27;

inline constexpr int32_t SchemaOwner = 12;
inline constexpr int32_t SchemaComment = 14;
inline constexpr int32_t SchemaOID = 15;
inline constexpr int32_t SchemaIsSystem = 16;
inline constexpr int32_t SchemaTables = 17;
inline constexpr int32_t SchemaViews = 18;
inline constexpr int32_t SchemaMaterializedViews = 19;
inline constexpr int32_t SchemaIndexes = 24;
inline constexpr int32_t SchemaTriggers = 30;

inline constexpr int32_t TableTypeText = 2;
inline constexpr int32_t TableDisplayName = 3;
inline constexpr int32_t TableOID = 5;
inline constexpr int32_t TableIsSystem = 6;
inline constexpr int32_t TableOwner = 8;
inline constexpr int32_t TableComment = 9;
inline constexpr int32_t TableRows = 10;
inline constexpr int32_t TableInheritFrom = 11;
inline constexpr int32_t TableFillFactor = 12;
inline constexpr int32_t TableIsUnlogged = 13;
inline constexpr int32_t TableTablespace = 14;
inline constexpr int32_t TableFields = 16;
inline constexpr int32_t TablePrimaryKey = 17;
inline constexpr int32_t TableForeignKeys = 18;
inline constexpr int32_t TableUniques = 19;
inline constexpr int32_t TableChecks = 20;
inline constexpr int32_t TableExcludes = 21;
inline constexpr int32_t TableIndexes = 22;
inline constexpr int32_t TableTriggers = 23;
inline constexpr int32_t TableRules = 24;
inline constexpr int32_t TableForeignOptions = 26;
inline constexpr int32_t TableIsPartition = 29;
inline constexpr int32_t TablePartitions = 34;
inline constexpr int32_t TableDistributedFields = 47;
inline constexpr int32_t TableOwned = 1001; // the engine's own: its primary key

inline constexpr int32_t ViewComment = 4;
inline constexpr int32_t ViewDefinition = 5;
inline constexpr int32_t ViewOwner = 6;
inline constexpr int32_t ViewOID = 10;
inline constexpr int32_t ViewIsSystem = 11;
inline constexpr int32_t ViewSchemaName = 13;
inline constexpr int32_t ViewRules = 9;
// A materialized view: the view's numbers, and its columns.
inline constexpr int32_t MaterializedViewFields = 16;
inline constexpr int32_t MaterializedViewIsPopulated = 20;

inline constexpr int32_t FieldTypeOID = 3;
inline constexpr int32_t FieldType = 4;
inline constexpr int32_t FieldLength = 8;
inline constexpr int32_t FieldDecimals = 9;
inline constexpr int32_t FieldDimensions = 10;
inline constexpr int32_t FieldCollation = 11;
inline constexpr int32_t FieldIsNullable = 13;
inline constexpr int32_t FieldDefaultType = 14;
inline constexpr int32_t FieldDefault = 15;
inline constexpr int32_t FieldComment = 16;
inline constexpr int32_t FieldForeignOptions = 18;
inline constexpr int32_t FieldIdentity = 19;

inline constexpr int32_t IndexFieldOrder = 7; // 1 ascending, 2 descending

inline constexpr int32_t TriggerOID = 4;
inline constexpr int32_t TriggerComment = 6;
inline constexpr int32_t TriggerIsConstraint = 8;
inline constexpr int32_t TriggerTableType = 9; // 0 table, 1 foreign, 2 partitioned, 3 view
inline constexpr int32_t TriggerTableName = 10;
inline constexpr int32_t TriggerFireTime = 11;
inline constexpr int32_t TriggerIsEventInsert = 12;
inline constexpr int32_t TriggerIsEventDelete = 13;
inline constexpr int32_t TriggerIsEventUpdate = 14;
inline constexpr int32_t TriggerIsEventTruncate = 15;
inline constexpr int32_t TriggerUpdateColumns = 16;
inline constexpr int32_t TriggerForEach = 17;
inline constexpr int32_t TriggerFunction = 18;
inline constexpr int32_t TriggerFunctionSchema = 19;
inline constexpr int32_t TriggerIsDeferrable = 22;
inline constexpr int32_t TriggerIsDeferred = 23;
inline constexpr int32_t TriggerIsEnabled = 26;

inline constexpr int32_t CheckExpression = 3;
inline constexpr int32_t CheckComment = 4;
inline constexpr int32_t CheckNoInherit = 5;

// An exclusion constraint: its elements, each a column with the operator it is compared by.
inline constexpr int32_t ExcludeElements = 3;
inline constexpr int32_t ExcludeMethod = 4;
inline constexpr int32_t ExcludeBuffering = 5;
inline constexpr int32_t ExcludeFillFactor = 6;
inline constexpr int32_t ExcludeIndexTablespace = 7;
inline constexpr int32_t ExcludePredicate = 8;
inline constexpr int32_t ExcludeIsDeferrable = 9;
inline constexpr int32_t ExcludeIsDeferred = 10;
inline constexpr int32_t ExcludeComment = 11;
inline constexpr int32_t ExcludeElementOperatorSchema = 3;
inline constexpr int32_t ExcludeElementOperator = 4;
inline constexpr int32_t ExcludeElementOperatorClassSchema = 5;
inline constexpr int32_t ExcludeElementOperatorClass = 6;
inline constexpr int32_t ExcludeElementSortOrder = 7;
inline constexpr int32_t ExcludeElementNullOrder = 8;

// A rewrite rule: its table, the event it rewrites (SELECT, UPDATE, INSERT, DELETE), whether it
// runs instead of the statement, its definition and whether it is enabled.
inline constexpr int32_t RuleTableName = 3;
inline constexpr int32_t RuleComment = 4;
inline constexpr int32_t RuleEvent = 5;
inline constexpr int32_t RuleDoInstead = 6;
inline constexpr int32_t RuleCondition = 7;
inline constexpr int32_t RuleCommand = 8;
inline constexpr int32_t RuleIsEnabled = 9;
inline constexpr int32_t RuleOID = 10;

inline constexpr int32_t KeyValueKey = 0;
inline constexpr int32_t KeyValueValue = 1;
} // namespace PgProp

// MySQL and MariaDB number most properties alike; where they differ, each has its own.
struct TMySqlNumbers {
  int32_t SchemaTables, SchemaViews;
  int32_t TableRowFormat, TableCreateTime, TableUpdateTime, TableIndexLength, TableDataLength, TableRows,
    TableMaxDataLength, TableDataFree, TableCheckTime, TableCreateOptions;
  int32_t FieldCharset, FieldCollation, FieldIsVirtual, FieldVirtualExpression;
  int32_t TriggerTime, TriggerEvent, TriggerTableName, TriggerBody;
};
inline constexpr TMySqlNumbers MySqlNumbers{15, 16, 30, 39, 47, 42, 40, 45, 43, 41, 37, 38, 10, 11, 20, 22, 9, 7, 5, 6};
inline constexpr TMySqlNumbers MariaDbNumbers{14, 15, 32, 42, 48, 45, 43, 47, 46, 44,
                                              40, 41, 9,  10, 19, 21, 4,  5,  7,  11};

namespace MySqlProp {
inline constexpr int32_t SchemaCharset = 12;
inline constexpr int32_t SchemaCollation = 13;

inline constexpr int32_t TableFields = 4;
inline constexpr int32_t TableIndexes = 5;
inline constexpr int32_t TableForeignKeys = 6;
inline constexpr int32_t TableChecks = 7;
inline constexpr int32_t TableTriggers = 8;
inline constexpr int32_t TablePrimaryKey = 10;
inline constexpr int32_t TableEngine = 11;
inline constexpr int32_t TableAutoIncrement = 12;
inline constexpr int32_t TableAvgRowLength = 13;
inline constexpr int32_t TableCollation = 16;
inline constexpr int32_t TableComment = 17;
inline constexpr int32_t TableOwned = 1001; // the engine's own: its primary key

inline constexpr int32_t ViewSecurity = 4;
inline constexpr int32_t ViewDefiner = 5;
inline constexpr int32_t ViewCheckOption = 7;
inline constexpr int32_t ViewDefinition = 8;
inline constexpr int32_t ViewIsUpdatable = 9;

inline constexpr int32_t FieldType = 3;
inline constexpr int32_t FieldLength = 4;
inline constexpr int32_t FieldDecimals = 5;
inline constexpr int32_t FieldIsUnsigned = 6;
inline constexpr int32_t FieldSetEnumValues = 8;
inline constexpr int32_t FieldIsNullable = 12;
inline constexpr int32_t FieldDefaultType = 13;
inline constexpr int32_t FieldDefault = 14;
inline constexpr int32_t FieldIsAutoIncrement = 16;
inline constexpr int32_t FieldComment = 17;

inline constexpr int32_t IndexFieldKeyLength = 3;
inline constexpr int32_t IndexFieldOrder = 4;

inline constexpr int32_t CheckExpression = 3;
} // namespace MySqlProp

// TCMFieldDefaultEnum
enum TFieldDefault : int32_t {
  FieldDefaultNone = 0,
  FieldDefaultNull = 1,
  FieldDefaultEmpty = 2,
  FieldDefaultOthers = 3
};

// Redis: a database of a connection (numbered 0 to 15 by default) and its keyspace.
namespace RedisType {
inline constexpr int32_t Database = 780;
} // namespace RedisType
namespace RedisProp {
inline constexpr int32_t Keys = 12;
inline constexpr int32_t Expires = 13;
inline constexpr int32_t AvgTTL = 14; // milliseconds
} // namespace RedisProp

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
