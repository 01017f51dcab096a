/*
 * Declares which properties the objects of a database have and of what kind each one is, for
 * SQLite, PostgreSQL, MySQL and MariaDB, and keeps lists of such objects in step with freshly
 * fetched ones. RegisterDbObjectTypes runs the declarations once per process; they refer to one
 * another by type number only, so a type may name another that is registered further down. A
 * fetched list goes to SyncChildren, which compares it with the list ChildrenOf reads and updates,
 * moves, inserts or removes children under one access to their holder. The helpers at the end read
 * or write single properties of an object by number.
 */
#include "sql/EngineDbObjects.h"

#include "sql/EngineMongoDbObjects.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineOdbcObjects.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineTexts.h"

#include "cc_engine.h"

#include <algorithm>
#include <mutex>

namespace Engine {

namespace {

// Takes its definitions by value, so the shared tables below can be passed in and stay as they
// were; the caller gets the enlarged copy back.
TPropertyDefs WithNames(TPropertyDefs defs)
{
  using enum TPropertyKind;
  // A map's insert leaves a number that is already defined as it is, so a type that brought its
  // own definition of one of the three would keep it.
  defs.insert({{DbProp::Name, {Text}}, {DbProp::OldName, {Text}}, {DbProp::DisplayName, {Text}}});
  return defs;
}

// An index: its table, its columns (index field objects of the type given), whether it is unique
// and its definition.
TPropertyDefs IndexDefs(int32_t indexFieldType)
{
  using enum TPropertyKind;
  // KeyFields holds objects, not names, because an index column carries settings of its own such
  // as its sort order. The element type comes from the caller since each database has its own
  // index field type.
  return WithNames({{DbProp::KeyTable, {Text}},
                    {DbProp::KeyFields, {Objects, TObjectType(indexFieldType)}},
                    {DbProp::KeyIsUnique, {Bool}},
                    {DbProp::KeyDefinition, {Text}}});
}

// A foreign, primary or unique key: its table and columns, and the table and columns it refers to
// with what a delete or an update there does.
TPropertyDefs KeyDefs()
{
  using enum TPropertyKind;
  // Here KeyFields is a list of plain names, unlike in IndexDefs, where the same property number
  // holds objects. Code that reads KeyFields must therefore know whether it has a key or an index
  // in hand.
  return WithNames({{DbProp::KeyTable, {Text}},
                    {DbProp::KeyFields, {TextList}},
                    {DbProp::KeyReferencedTable, {Text}},
                    {DbProp::KeyReferencedFields, {TextList}},
                    {DbProp::KeyOnDelete, {Text}},
                    {DbProp::KeyOnUpdate, {Text}}});
}

// The property names are brought in inside the function because SqliteProp, PgProp and MySqlProp
// share many of them, TableFields and FieldType among others; at file level those names would be
// ambiguous.
void RegisterSqliteTypes()
{
  using enum TPropertyKind;
  using namespace SqliteProp;
  // The schema holds its indexes and triggers as objects, side by side with its tables. A table
  // has only handle lists for them, so an index belongs to the schema's list and is merely pointed
  // at from its table.
  RegisterObjectType(ObjectTypeNumber::Schema_SQLITE,
                     WithNames({{SchemaIsMain, {Bool}},
                                {SchemaFile, {Text}},
                                {SchemaTables, {Objects, TObjectType(ObjectTypeNumber::Table_SQLITE)}},
                                {SchemaViews, {Objects, TObjectType(ObjectTypeNumber::View_SQLITE)}},
                                {SchemaIndexes, {Objects, TObjectType(ObjectTypeNumber::Index_SQLITE)}},
                                {SchemaTriggers, {Objects, TObjectType(ObjectTypeNumber::Trigger_SQLITE)}}}),
                     {TAncestorKind::Schema});
  // TablePrimaryKey is a single handle, while the primary key objects themselves are listed in
  // TableOwned. Fields, foreign keys, uniques and checks are object lists of the table itself;
  // TableIndexes and TableTriggers hold handles to objects in the schema's lists. The last
  // argument pairs column titles with the number of the property each one shows.
  RegisterObjectType(ObjectTypeNumber::Table_SQLITE,
                     WithNames({{TableVirtualGroup, {Handle}},
                                {TableIsSystem, {Bool}},
                                {TableFields, {Objects, TObjectType(ObjectTypeNumber::TableField_SQLITE)}},
                                {TablePrimaryKey, {Handle}},
                                {TableIndexes, {HandleList}},
                                {TableForeignKeys, {Objects, TObjectType(ObjectTypeNumber::ForeignKey_SQLITE)}},
                                {TableUniques, {Objects, TObjectType(ObjectTypeNumber::Unique_SQLITE)}},
                                {TableChecks, {Objects, TObjectType(ObjectTypeNumber::Check_SQLITE)}},
                                {TableTriggers, {HandleList}},
                                {TableRootPage, {Int32}},
                                {TableSql, {Text}},
                                {TableHasIndexes, {Bool}},
                                {TableHasTriggers, {Bool}},
                                {TableAutoIncrement, {Int32}},
                                {TableHasAutoIncrementInDB, {Bool}},
                                {TableIsWithoutRowID, {Bool}},
                                {TableDimensionalRoleType, {Int32}},
                                {TableDataVaultComponentType, {Int32}},
                                {TableOwned, {Objects, TObjectType(ObjectTypeNumber::PrimaryKey_SQLITE)}}}),
                     {},
                     {{"Root Page", TableRootPage, -1, 3},
                      {"Has Indexes", TableHasIndexes, -1, 1},
                      {"Has Triggers", TableHasTriggers, -1, 1},
                      {"Database", TableDatabaseName, -1, 2}});
  RegisterObjectType(ObjectTypeNumber::View_SQLITE,
                     WithNames({{ViewVirtualGroup, {Handle}}, {ViewDefinition, {Text}}}));
  // FieldIsNullable is an Int32 here but a Bool for PostgreSQL and MySQL fields, so code shared
  // between the databases can't read it as one kind. FormattedType is the property
  // ObtainFormattedFieldTypeString reads, which is why the field types of each database define it
  // under the same DbProp number.
  RegisterObjectType(ObjectTypeNumber::TableField_SQLITE,
                     WithNames({{FieldType, {Text}},
                                {FieldSize, {Int32}},
                                {FieldScale, {Int32}},
                                {FieldIsNullable, {Int32}},
                                {FieldDefault, {Text}},
                                {FieldDefaultType, {Int32}},
                                {FieldCollate, {Text}},
                                {FieldNotNullOnConflict, {Int32}},
                                {FieldIsAutoIncrement, {Bool}},
                                {FieldGeneratedType, {Int32}},
                                {FieldGeneratedAlwaysAsValue, {Text}},
                                {DbProp::FormattedType, {Text}}}),
                     {},
                     {{"Type", FieldType, -1, 2},
                      {"Not Null", FieldIsNullable, -1, 1},
                      {"Default", FieldDefault, -1, 2},
                      {"Virtual", FieldGeneratedType, -1, 1}});
  RegisterObjectType(ObjectTypeNumber::IndexField_SQLITE,
                     WithNames({{IndexFieldCollate, {Text}}, {IndexFieldOrder, {Int32}}}));
  // Time and event are numbers here, whereas the PostgreSQL trigger keeps its fire time as text
  // and has one flag per event. The trigger names its table or view by text in TriggerObjectName
  // and holds no handle to it.
  RegisterObjectType(ObjectTypeNumber::Trigger_SQLITE,
                     WithNames({{TriggerVirtualGroup, {Handle}},
                                {TriggerType, {Int32}},
                                {TriggerObjectName, {Text}},
                                {TriggerFire, {Int32}},
                                {TriggerEvent, {Int32}},
                                {TriggerCondition, {Text}},
                                {TriggerColumns, {TextList}},
                                {TriggerDefinition, {Text}},
                                {TriggerIsForEachRow, {Bool}}}),
                     {},
                     {{"Type", TriggerType, -1, 3},
                      {"Table", TriggerObjectName, -1, 2},
                      {"Fire", TriggerFire, -1, 3},
                      {"Event", TriggerEvent, -1, 3}});
  RegisterObjectType(ObjectTypeNumber::Check_SQLITE, WithNames({{CheckExpression, {Text}}}), {},
                     {{"Expression", CheckExpression, -1, 2}});
  // The index field type has to be the one registered above for SQLite, since it decides which
  // objects KeyFields takes.
  RegisterObjectType(ObjectTypeNumber::Index_SQLITE, IndexDefs(ObjectTypeNumber::IndexField_SQLITE));
  // One set of definitions serves the three key types, so a property added in KeyDefs reaches them
  // together. They stay separate types because a table lists each in a property of its own.
  const TPropertyDefs key = KeyDefs();
  RegisterObjectType(ObjectTypeNumber::ForeignKey_SQLITE, key);
  RegisterObjectType(ObjectTypeNumber::PrimaryKey_SQLITE, key);
  RegisterObjectType(ObjectTypeNumber::Unique_SQLITE, key);
}

// Serves as the element test of a PostgreSQL schema's table list, which mixes three table types
// and so can't name a single one. A further table type has to be added here and in the
// registration loop for tables, or the schema's list would not accept it.
bool IsPostgreSqlTableType(int32_t type)
{
  return type == ObjectTypeNumber::TableNormal_PGSQL || type == ObjectTypeNumber::TableForeign_PGSQL ||
         type == ObjectTypeNumber::TablePartitioned_PGSQL;
}

// The kind of an OID differs from type to type: UInt32 for catalogs, schemas and triggers, Int64
// for tables, views, rules and a field's type. A value has to be written and read in the kind its
// own type defines.
void RegisterPostgreSqlTypes()
{
  using enum TPropertyKind;
  using namespace PgProp;
  // Schemas are objects held by the catalog, while both extension lists are handle lists and only
  // point at objects kept elsewhere.
  RegisterObjectType(ObjectTypeNumber::Catalog_PGSQL,
                     WithNames({{CatalogSchemas, {Objects, TObjectType(ObjectTypeNumber::Schema_PGSQL)}},
                                {CatalogOwner, {Text}},
                                {CatalogTablespace, {Text}},
                                {CatalogEncodingName, {Text}},
                                {CatalogConnectionLimit, {Int32}},
                                {CatalogComment, {Text}},
                                {CatalogOID, {UInt32}},
                                {CatalogIsSystem, {Bool}},
                                {CatalogCollationOrder, {Text}},
                                {CatalogAllowConn, {Bool}},
                                {CatalogAvailableExtensions, {HandleList}},
                                {CatalogExtensions, {HandleList}}}),
                     {TAncestorKind::Catalog},
                     {{"OID", CatalogOID, -1, 3},
                      {"Owner", CatalogOwner, -1, 2},
                      {"Tablespace", CatalogTablespace, -1, 2},
                      {"Encoding", CatalogEncodingName, -1, 2},
                      {"Collation", CatalogCollationOrder, -1, 2},
                      {"Connection Limit", CatalogConnectionLimit, -1, 3},
                      {"Comment", CatalogComment, -1, 2}});
  // SchemaTables leaves its element type empty and gives the test function instead; the other
  // lists each take exactly one type. Materialized views have a list apart from plain views
  // because they are a type of their own.
  RegisterObjectType(
    ObjectTypeNumber::Schema_PGSQL,
    WithNames({{SchemaOwner, {Text}},
               {SchemaComment, {Text}},
               {SchemaOID, {UInt32}},
               {SchemaIsSystem, {Bool}},
               {SchemaTables, {Objects, {}, IsPostgreSqlTableType}},
               {SchemaViews, {Objects, TObjectType(ObjectTypeNumber::View_PGSQL)}},
               {SchemaMaterializedViews, {Objects, TObjectType(ObjectTypeNumber::MaterializedView_PGSQL)}},
               {SchemaIndexes, {Objects, TObjectType(ObjectTypeNumber::Index_PGSQL)}},
               {SchemaTriggers, {Objects, TObjectType(ObjectTypeNumber::Trigger_PGSQL)}}}),
    {TAncestorKind::Schema},
    {{"OID", SchemaOID, -1, 3}, {"Owner", SchemaOwner, -1, 2}, {"Comment", SchemaComment, -1, 2}});
  // Written out without WithNames because a PostgreSQL table has its own number for the display
  // name, TableDisplayName, in place of DbProp::DisplayName. Code that wants the display name of
  // objects of different types must allow for that.
  const TPropertyDefs table{{DbProp::Name, {Text}},
                            {DbProp::OldName, {Text}},
                            {TableTypeText, {Text}},
                            {TableDisplayName, {Text}},
                            {TableVirtualGroup, {Handle}},
                            {TableOID, {Int64}},
                            {TableIsSystem, {Bool}},
                            {TableOwner, {Text}},
                            {TableComment, {Text}},
                            {TableRows, {Int64}},
                            {TableInheritFrom, {TextList}},
                            {TableFillFactor, {Int32}},
                            {TableIsUnlogged, {Bool}},
                            {TableTablespace, {Text}},
                            {TableFields, {Objects, TObjectType(ObjectTypeNumber::TableField_PGSQL)}},
                            {TablePrimaryKey, {Handle}},
                            {TableForeignKeys, {Objects, TObjectType(ObjectTypeNumber::ForeignKey_PGSQL)}},
                            {TableUniques, {Objects, TObjectType(ObjectTypeNumber::Unique_PGSQL)}},
                            {TableChecks, {Objects, TObjectType(ObjectTypeNumber::Check_PGSQL)}},
                            {TableExcludes, {Objects, TObjectType(ObjectTypeNumber::Exclude_PGSQL)}},
                            {TableIndexes, {HandleList}},
                            {TableRules, {Objects, TObjectType(ObjectTypeNumber::Rule_PGSQL)}},
                            {TableTriggers, {HandleList}},
                            {TableIsPartition, {Bool}},
                            {TableCluster, {Text}},
                            {TableForeignServer, {Text}},
                            {TableForeignOptionText, {Text}},
                            {TableIsInheritTables, {Bool}},
                            {TablePartitioningStrategy, {Int32}},
                            {TablePartitionOfSchema, {Text}},
                            {TablePartitionOfTable, {Text}},
                            {TablePartitionKeys, {TextList}},
                            {TablePartitionListValues, {TextList}},
                            {TablePartitionRangeFrom, {TextList}},
                            {TablePartitionRangeTo, {TextList}},
                            {TableACL, {Text}},
                            {TableForeignOptions, {Objects, TObjectType(ObjectTypeNumber::KeyValuePair)}},
                            {TablePartitions, {Objects, TObjectType(ObjectTypeNumber::Partition_PGSQL)}},
                            {TableDistributedFields, {TextList}},
                            {TableOwned, {Objects, TObjectType(ObjectTypeNumber::PrimaryKey_PGSQL)}}};
  // The three table types share one definition, so a normal table also has the foreign server and
  // partition properties. Which of them mean something depends on the type of the object, not on
  // whether the property is defined.
  for (const int32_t type : {ObjectTypeNumber::TableNormal_PGSQL, ObjectTypeNumber::TableForeign_PGSQL,
                             ObjectTypeNumber::TablePartitioned_PGSQL})
    RegisterObjectType(type, table, {},
                       {{"OID", TableOID, -1, 4},
                        {"Owner", TableOwner, -1, 2},
                        {"Rows", TableRows, -1, 4},
                        {"Type", TableTypeText, -1, 2},
                        {"Tablespace", TableTablespace, -1, 2},
                        {"Inherits From", TableInheritFrom, -1, 2},
                        {"Comment", TableComment, -1, 2}});
  // Kept in a variable because the materialized view below starts from the same properties. Rules
  // are an object list here as they are for tables, so each view holds its own rule objects.
  const TPropertyDefs view = WithNames({{ViewVirtualGroup, {Handle}},
                                        {ViewComment, {Text}},
                                        {ViewDefinition, {Text}},
                                        {ViewOwner, {Text}},
                                        {ViewOID, {Int64}},
                                        {ViewIsSystem, {Bool}},
                                        {ViewSchemaName, {Text}},
                                        {ViewRules, {Objects, TObjectType(ObjectTypeNumber::Rule_PGSQL)}}});
  RegisterObjectType(ObjectTypeNumber::View_PGSQL, view, {},
                     {{"OID", ViewOID, -1, 3},
                      {"Owner", ViewOwner, -1, 2},
                      {"Definition", ViewDefinition, -1, 2},
                      {"Comment", ViewComment, -1, 2}});
  // A copy, so the two properties added next do not become part of the plain view. Anything added
  // to the view's definitions above reaches the materialized view as well, but the columns are
  // listed separately for each and have to be changed in both places.
  TPropertyDefs materialized = view;
  // The fields of a materialized view are of the same type as those of a table, so code that
  // handles PostgreSQL table fields meets them here too.
  materialized.insert({{MaterializedViewFields, {Objects, TObjectType(ObjectTypeNumber::TableField_PGSQL)}},
                       {MaterializedViewIsPopulated, {Bool}}});
  RegisterObjectType(ObjectTypeNumber::MaterializedView_PGSQL, materialized, {},
                     {{"Owner", ViewOwner, -1, 2},
                      {"Definition", ViewDefinition, -1, 2},
                      {"Populated", MaterializedViewIsPopulated, -1, 1},
                      {"Comment", ViewComment, -1, 2}});
  // A pair has neither a name nor an old name, only its key and value. Since SyncChildren matches
  // and writes by DbProp::Name, it is not the way to fill a list of these; tables and fields use
  // them for their foreign options.
  RegisterObjectType(ObjectTypeNumber::KeyValuePair, {{KeyValueKey, {Text}}, {KeyValueValue, {Text}}});
  // A partition has nothing but the three name properties. The partition's bounds are properties
  // of the table type, such as TablePartitionRangeFrom and TablePartitionRangeTo.
  RegisterObjectType(ObjectTypeNumber::Partition_PGSQL, WithNames({}));
  // The identity limits come with flags, FieldHasNoIdentityMinValue and
  // FieldHasNoIdentityMaxValue, because each Int64 is a valid limit and none could stand for "no
  // limit". FieldIdentityOld sits beside FieldIdentity much as OldName sits beside Name.
  RegisterObjectType(ObjectTypeNumber::TableField_PGSQL,
                     WithNames({{FieldTypeOID, {Int64}},
                                {FieldType, {Text}},
                                {FieldLength, {Int32}},
                                {FieldDecimals, {Int32}},
                                {FieldDimensions, {Int32}},
                                {FieldCollation, {Text}},
                                {FieldIsNullable, {Bool}},
                                {FieldDefaultType, {Int32}},
                                {FieldDefault, {Text}},
                                {FieldComment, {Text}},
                                {FieldIdentity, {Int32}},
                                {FieldIdentityOld, {Int32}},
                                {FieldObjectType, {Text}},
                                {FieldObjectTypeSchema, {Text}},
                                {FieldIsDomainType, {Bool}},
                                {FieldCollationSchema, {Text}},
                                {FieldIdentityStart, {Int64}},
                                {FieldIdentityIncrement, {Int64}},
                                {FieldIdentityMinimum, {Int64}},
                                {FieldHasNoIdentityMinValue, {Bool}},
                                {FieldIdentityMaximum, {Int64}},
                                {FieldHasNoIdentityMaxValue, {Bool}},
                                {FieldIsIdentityCycle, {Bool}},
                                {FieldIdentityCache, {Int64}},
                                {FieldGeneratedExpression, {Text}},
                                {FieldForeignOptions, {Objects, TObjectType(ObjectTypeNumber::KeyValuePair)}},
                                {DbProp::FormattedType, {Text}}}),
                     {},
                     {{"Type", FieldType, -1, 2},
                      {"Not Null", FieldIsNullable, -1, 1},
                      {"Default", FieldDefault, -1, 2},
                      {"Comment", FieldComment, -1, 2}});
  RegisterObjectType(ObjectTypeNumber::IndexField_PGSQL, WithNames({{IndexFieldOrder, {Int32}},
                                                                    {IndexFieldCollation, {Text}},
                                                                    {IndexFieldCollationSchema, {Text}},
                                                                    {IndexFieldOpClass, {Text}},
                                                                    {IndexFieldOpClassSchema, {Text}},
                                                                    {IndexFieldNullSort, {Text}}}));
  RegisterObjectType(ObjectTypeNumber::Index_PGSQL, IndexDefs(ObjectTypeNumber::IndexField_PGSQL));
  // The events are separate flags since one PostgreSQL trigger can fire on several of them, say on
  // insert and update together, which a single number per event could not hold.
  // TriggerUpdateColumns narrows only the update event.
  RegisterObjectType(ObjectTypeNumber::Trigger_PGSQL,
                     WithNames({{TriggerVirtualGroup, {Handle}},
                                {TriggerOID, {UInt32}},
                                {TriggerComment, {Text}},
                                {TriggerIsConstraint, {Bool}},
                                {TriggerTableType, {Int32}},
                                {TriggerTableName, {Text}},
                                {TriggerFireTime, {Text}},
                                {TriggerIsEventInsert, {Bool}},
                                {TriggerIsEventDelete, {Bool}},
                                {TriggerIsEventUpdate, {Bool}},
                                {TriggerIsEventTruncate, {Bool}},
                                {TriggerUpdateColumns, {TextList}},
                                {TriggerForEach, {Text}},
                                {TriggerFunction, {Text}},
                                {TriggerFunctionSchema, {Text}},
                                {TriggerIsDeferrable, {Bool}},
                                {TriggerIsDeferred, {Bool}},
                                {TriggerIsEnabled, {Bool}}}),
                     {},
                     {{"OID", TriggerOID, -1, 3},
                      {"Table Type", TriggerTableType, -1, 3},
                      {"Table", TriggerTableName, -1, 2},
                      {"For Each", TriggerForEach, -1, 2},
                      {"Fire", TriggerFireTime, -1, 2},
                      {"Events", TriggerEvents, -1, 2},
                      {"Constraint", TriggerIsConstraint, -1, 1},
                      {"Function", TriggerFunction, -1, 2},
                      {"Deferrable", TriggerIsDeferrable, -1, 1},
                      {"Comment", TriggerComment, -1, 2}});
  RegisterObjectType(
    ObjectTypeNumber::Check_PGSQL,
    WithNames({{CheckExpression, {Text}}, {CheckComment, {Text}}, {CheckNoInherit, {Bool}}}), {},
    {{"Expression", CheckExpression, -1, 2}, {"No Inherit", CheckNoInherit, -1, 1}, {"Comment", CheckComment, -1, 2}});
  // An exclusion constraint holds a list of element objects instead of column names, because each
  // element pairs with an operator of its own. That is also why it does not use KeyDefs.
  RegisterObjectType(ObjectTypeNumber::Exclude_PGSQL,
                     WithNames({{ExcludeElements, {Objects, TObjectType(ObjectTypeNumber::ExcludeElement_PGSQL)}},
                                {ExcludeMethod, {Int32}},
                                {ExcludeBuffering, {Text}},
                                {ExcludeFillFactor, {Int32}},
                                {ExcludeIndexTablespace, {Text}},
                                {ExcludePredicate, {Text}},
                                {ExcludeIsDeferrable, {Bool}},
                                {ExcludeIsDeferred, {Bool}},
                                {ExcludeComment, {Text}}}),
                     {}, {{"Comment", ExcludeComment, -1, 2}});
  // Operators and operator classes are stored with their schema in a property apart, since
  // PostgreSQL allows the same name in several schemas.
  RegisterObjectType(ObjectTypeNumber::ExcludeElement_PGSQL, WithNames({{ExcludeElementOperatorSchema, {Text}},
                                                                        {ExcludeElementOperator, {Text}},
                                                                        {ExcludeElementOperatorClassSchema, {Text}},
                                                                        {ExcludeElementOperatorClass, {Text}},
                                                                        {ExcludeElementSortOrder, {Text}},
                                                                        {ExcludeElementNullOrder, {Text}}}));
  RegisterObjectType(ObjectTypeNumber::Rule_PGSQL,
                     WithNames({{RuleTableName, {Text}},
                                {RuleComment, {Text}},
                                {RuleEvent, {Text}},
                                {RuleDoInstead, {Bool}},
                                {RuleCondition, {Text}},
                                {RuleCommand, {Text}},
                                {RuleIsEnabled, {Bool}},
                                {RuleOID, {Int64}}}),
                     {}, {{"OID", RuleOID, -1, 4}, {"Enabled", RuleIsEnabled, -1, 1}, {"Comment", RuleComment, -1, 2}});
  // Not const, unlike the SQLite and MySQL counterparts, because the PostgreSQL keys get one more
  // property before they are registered.
  TPropertyDefs key = KeyDefs();
  // KeyDefs leaves the definition text out, and IndexDefs includes it; with this line PostgreSQL
  // keys have it under the same number as indexes do.
  key.insert({DbProp::KeyDefinition, {Text}});
  for (const int32_t type :
       {ObjectTypeNumber::ForeignKey_PGSQL, ObjectTypeNumber::PrimaryKey_PGSQL, ObjectTypeNumber::Unique_PGSQL})
    RegisterObjectType(type, key);
}

// The properties only one kind of the two has, of those numbers its other leaves at -1.
TPropertyDefs WithOwn(TPropertyDefs defs, std::initializer_list<std::pair<int32_t, TPropertyKind>> own)
{
  // The check keeps the placeholder out of the map: without it the several -1 entries would fall
  // on one key and define a property numbered -1. For example, {{40, Text}, {-1, Bool}} adds
  // property 40 and nothing else. Assignment replaces a definition already under that number,
  // where insert would have kept it. Only the kind is carried, so a property that needs an element
  // type can't be passed this way.
  for (const auto& [number, kind] : own)
    if (number >= 0)
      defs[number] = {kind};
  return defs;
}

// Runs once for MySQL and once for MariaDB. What the two have under the same number comes from
// MySqlProp directly, what they have under different numbers comes from numbers, and what just one
// of them has comes from numbers.Only. A new property must go to the right one of the three, or
// one database's objects would get it under the wrong number.
void RegisterMySqlTypes(const DbType::TMySqlTypes& types, const TMySqlNumbers& numbers)
{
  using enum TPropertyKind;
  using namespace MySqlProp;
  // A reference into the caller's numbers, used for the table and field types below.
  const TMySqlNumbers::TOwn& only = numbers.Only;
  // There are no index or trigger lists at this level, unlike in the SQLite and PostgreSQL
  // schemas: here both belong to their table.
  RegisterObjectType(types.Schema,
                     WithNames({{SchemaCharset, {Text}},
                                {SchemaCollation, {Text}},
                                {numbers.SchemaTables, {Objects, TObjectType(types.Table)}},
                                {numbers.SchemaViews, {Objects, TObjectType(types.View)}}}),
                     {TAncestorKind::Schema},
                     {{"Character Set", SchemaCharset, -1, 2}, {"Collation", SchemaCollation, -1, 2}});
  // Indexes and triggers are object lists of the table here, not handle lists, so removing one
  // from the table's list concerns the object itself. The primary key is still split into the
  // handle in TablePrimaryKey and the object in TableOwned. Properties from only go through
  // WithOwn and have no column, since a column with the number -1 would refer to nothing.
  RegisterObjectType(types.Table,
                     WithOwn(WithNames({{TableVirtualGroup, {Handle}},
                                {TableFields, {Objects, TObjectType(types.TableField)}},
                                {TableIndexes, {Objects, TObjectType(types.Index)}},
                                {TableForeignKeys, {Objects, TObjectType(types.ForeignKey)}},
                                {TableChecks, {Objects, TObjectType(types.Check)}},
                                {TableTriggers, {Objects, TObjectType(types.Trigger)}},
                                {TablePrimaryKey, {Handle}},
                                {TableEngine, {Text}},
                                {TableAutoIncrement, {UInt64}},
                                {TableAvgRowLength, {UInt64}},
                                {TableCollation, {Text}},
                                {TableCharacterSet, {Text}},
                                {TableChecksum, {Bool}},
                                {TableComment, {Text}},
                                {numbers.TableDelayKeyWrite, {Bool}},
                                {numbers.TableKeyBlockSize, {UInt64}},
                                {numbers.TableMaxRows, {UInt64}},
                                {numbers.TableMinRows, {UInt64}},
                                {numbers.TablePackKeys, {Text}},
                                {numbers.TableStatsAutoRecalc, {Text}},
                                {numbers.TableStatsPersistent, {Text}},
                                {numbers.TableStatsSamplePages, {UInt32}},
                                {numbers.TablePartitionBy, {Text}},
                                {numbers.TablePartitionByExpr, {Text}},
                                {numbers.TablePartitions, {UInt32}},
                                {numbers.TableSubPartitionBy, {Text}},
                                {numbers.TableSubPartitionByExpr, {Text}},
                                {numbers.TableSubPartitions, {UInt32}},
                                {numbers.TableRowFormat, {Text}},
                                {numbers.TableCreateTime, {Text}},
                                {numbers.TableUpdateTime, {Text}},
                                {numbers.TableIndexLength, {UInt64}},
                                {numbers.TableDataLength, {UInt64}},
                                {numbers.TableRows, {UInt64}},
                                {numbers.TableMaxDataLength, {UInt64}},
                                {numbers.TableDataFree, {UInt64}},
                                {numbers.TableCheckTime, {Text}},
                                {numbers.TableCreateOptions, {Text}},
                                {numbers.TablePartitionKeyAlgorithm, {Text}},
                                {numbers.TableSubPartitionKeyAlgorithm, {Text}},
                                {TableOwned, {Objects, TObjectType(types.PrimaryKey)}}}),
                               {{only.TableCompression, Text},
                                {only.TableStorage, Text},
                                {only.TableSystemVersioningEnabled, Bool},
                                {only.TableSystemVersioningStartColumn, Text},
                                {only.TableSystemVersioningEndColumn, Text}}),
                     {},
                     {{"Rows", numbers.TableRows, -1, 4},
                      {"Engine", TableEngine, -1, 2},
                      {"Auto Increment", TableAutoIncrement, -1, 4},
                      {"Row Format", numbers.TableRowFormat, -1, 2},
                      {"Modify Date", numbers.TableUpdateTime, -1, 2},
                      {"Create Date", numbers.TableCreateTime, -1, 2},
                      {"Check Time", numbers.TableCheckTime, -1, 2},
                      {"Index Length", numbers.TableIndexLength, -1, 4},
                      {"Data Length", numbers.TableDataLength, -1, 4},
                      {"Max Data Length", numbers.TableMaxDataLength, -1, 4},
                      {"Data Free", numbers.TableDataFree, -1, 4},
                      {"Collation", TableCollation, -1, 2},
                      {"Create Options", numbers.TableCreateOptions, -1, 2},
                      {"Comment", TableComment, -1, 2}});
  RegisterObjectType(types.View,
                     WithNames({{ViewVirtualGroup, {Handle}},
                                {ViewSecurity, {Text}},
                                {ViewDefiner, {Text}},
                                {ViewCheckOption, {Text}},
                                {ViewDefinition, {Text}},
                                {ViewIsUpdatable, {Bool}},
                                {ViewRows, {UInt64}},
                                {ViewRowsLastUpdate, {Text}}}),
                     {},
                     {{"Rows", ViewRows, -1, 4},
                      {"Updatable", ViewIsUpdatable, -1, 1},
                      {"Definer", ViewDefiner, -1, 2},
                      {"Security", ViewSecurity, -1, 2},
                      {"Check Option", ViewCheckOption, -1, 2}});
  // As with the table, the properties only one of the two databases has pass through WithOwn, and
  // the rest are safe to list directly only while both number sets give them a real number.
  RegisterObjectType(types.TableField,
                     WithOwn(WithNames({{FieldType, {Text}},
                                {FieldLength, {Int32}},
                                {FieldDecimals, {Int32}},
                                {FieldIsUnsigned, {Bool}},
                                {FieldIsZeroFill, {Bool}},
                                {FieldIsOnUpdateCurrentTimestamp, {Bool}},
                                {FieldIsInvisible, {Bool}},
                                {numbers.FieldIsGeneratedAlways, {Bool}},
                                {numbers.FieldVirtualType, {Text}},
                                {FieldSetEnumValues, {Text}},
                                {FieldIsNullable, {Bool}},
                                {FieldDefaultType, {Int32}},
                                {FieldDefault, {Text}},
                                {FieldIsAutoIncrement, {Bool}},
                                {FieldComment, {Text}},
                                {numbers.FieldCharset, {Text}},
                                {numbers.FieldCollation, {Text}},
                                {numbers.FieldIsVirtual, {Bool}},
                                {numbers.FieldVirtualExpression, {Text}},
                                {numbers.FieldSRID, {Int64}},
                                {DbProp::FormattedType, {Text}}}),
                               {{only.FieldColumnFormat, Text},
                                {only.FieldStorage, Text},
                                {only.FieldIsSystemVersioningStartColumn, Bool},
                                {only.FieldIsSystemVersioningEndColumn, Bool},
                                {only.FieldIsWithoutSystemVersioning, Bool}}),
                     {},
                     {{"Type", FieldType, -1, 2},
                      {"Not Null", FieldIsNullable, -1, 1},
                      {"Default", FieldDefault, -1, 2},
                      {"Virtual", numbers.FieldIsVirtual, -1, 1},
                      {"Comment", FieldComment, -1, 2}});
  RegisterObjectType(types.IndexField, WithNames({{IndexFieldKeyLength, {Int32}}, {IndexFieldOrder, {Int32}}}));
  // The index field type comes from the same set as the index, so a MariaDB index takes MariaDB
  // index fields and not those of MySQL.
  RegisterObjectType(types.Index, IndexDefs(types.IndexField));
  RegisterObjectType(types.Trigger,
                     WithNames({{numbers.TriggerTime, {Text}},
                                {numbers.TriggerEvent, {Text}},
                                {numbers.TriggerTableName, {Text}},
                                {numbers.TriggerBody, {Text}}}),
                     {}, {{"Time", numbers.TriggerTime, -1, 2}, {"Event", numbers.TriggerEvent, -1, 2}});
  RegisterObjectType(types.Check, WithNames({{CheckExpression, {Text}}}), {}, {{"Expression", CheckExpression, -1, 2}});
  // Only foreign and primary keys are registered with it. There is no type for unique keys here;
  // uniqueness shows in the KeyIsUnique flag of an index.
  const TPropertyDefs key = KeyDefs();
  RegisterObjectType(types.ForeignKey, key);
  RegisterObjectType(types.PrimaryKey, key);
}

} // namespace

// May be called from several places and threads; whoever comes first does the work, and the others
// return only when it is finished.
void RegisterDbObjectTypes()
{
  static std::once_flag once;
  // Callers that arrive during the first run wait for it, so none goes on with half of the types
  // registered. Should the function throw, the flag stays unset and the next call starts again
  // from the first registration.
  std::call_once(once, [] {
    RegisterSqliteTypes();
    RegisterPostgreSqlTypes();
    // The type set and the number set must belong to the same database; both calls have the same
    // shape, so a mixed pair would compile and register wrong numbers.
    RegisterMySqlTypes(DbType::MySqlTypes, MySqlNumbers);
    RegisterMySqlTypes(DbType::MariaDbTypes, MariaDbNumbers);
    RegisterOtherKindObjectTypes();
    RegisterDbMiscLists();
    using namespace TableColumnProp;
    // Columns and their list are described with the same registry as database objects, but without
    // the name properties: a column has its ColumnName instead of DbProp::Name.
    RegisterObjectType(ObjectTypeNumber::TableColumn, {{ColumnName, {TPropertyKind::Text}},
                                                       {ColumnIndex, {TPropertyKind::Int32}},
                                                       {ColumnVisible, {TPropertyKind::Bool}}});
    RegisterObjectType(ObjectTypeNumber::TableColumns,
                       {{Columns, {TPropertyKind::Objects, TObjectType(ObjectTypeNumber::TableColumn)}}});
  });
}

// Compares type numbers alone and opens no object. The level differs by database: catalogs for
// PostgreSQL and ODBC, schemas for the others. A PostgreSQL schema therefore gives false, since it
// hangs below a catalog. A new kind of database needs its top type added here.
bool IsServerChildType(int32_t type)
{
  return type == ObjectTypeNumber::Schema_SQLITE || type == ObjectTypeNumber::Catalog_PGSQL ||
         type == DbType::MySqlTypes.Schema || type == DbType::MariaDbTypes.Schema ||
         type == ObjectTypeNumber::Schema_REDIS || type == ObjectTypeNumber::Catalog_ODBC ||
         type == ObjectTypeNumber::Schema_MONGODB;
}

// Returns a copy of the list, which later changes to the holder do not touch. SyncChildren relies
// on this and repeats its own changes on the copy.
TObjectList ChildrenOf(TDeverirHandle holder, int32_t property)
{
  const std::optional<TPropertyValue> held = ReadObjectProperty(holder, property);
  // The pointer is null when the property could not be read and also when it holds some other kind
  // of value; both cases end as an empty list. It points into held, so the list is copied out
  // before held goes away.
  const TObjectList* list = held ? std::get_if<TObjectList>(&*held) : nullptr;
  return list ? *list : TObjectList{};
}

// For callers that still need their list afterwards: the other overload moves the values out of
// the one it is given.
std::vector<TDeverirHandle> SyncChildren(TDeverirHandle context, TDeverirHandle holder, int32_t property,
                                         const TFetchedList& fetched)
{
  // The explicit copy is a temporary and so selects the overload that takes an rvalue. Passing
  // fetched as it is would call this same function again without end.
  return SyncChildren(context, holder, property, TFetchedList(fetched));
}

// Makes the holder's list match fetched in content and order while keeping the objects that are in
// both, so their handles stay valid. With A, B, C held and C, A, D fetched, C moves from 2 to 0, A
// is already at 1, D is inserted at 2, and B, pushed to 3, is removed at the end. The result holds
// the children in fetched order.
std::vector<TDeverirHandle> SyncChildren(TDeverirHandle context, TDeverirHandle holder, int32_t property,
                                         TFetchedList&& fetched)
{
  std::vector<TDeverirHandle> result;
  // One access covers the moves, insertions and removals of the whole list. When it is refused
  // nothing has been changed and the result is empty, which looks the same as the result for an
  // empty fetch.
  const TDeverirHandle accessor = BeginAccess(holder, TAccessKind::ReadWrite);
  if (!accessor)
    return result;
  // The list as it stands, kept in step with every change made to it below.
  TObjectList current = ChildrenOf(holder, property);
  // The type is part of the key because one list can mix types, as the PostgreSQL table list does.
  // Names compare with case, so "Foo" and "foo" are two children. An object renamed on the server
  // matches nothing: its old entry is removed and a new one inserted.
  std::map<std::pair<int32_t, QString>, TDeverirHandle> byName;
  for (const TDeverirHandle child : current)
    byName.emplace(std::pair(ObjectTypeOf(child), ObjectNameOf(child)), child);
  // The index in fetched is also the place the child is to have in the holder's list, so the
  // entries are handled strictly from front to back.
  for (size_t position = 0; position < fetched.size(); ++position) {
    TFetchedObject& object = fetched[position];
    // Moved out to avoid a copy; from here on the fetched object keeps only its type and name,
    // which the lookup below still needs.
    TValueMap values = std::move(object.Values);
    // Set after the move so that the name used for matching is also the one stored, even if the
    // fetched values brought a different one.
    values[DbProp::Name] = object.Name;
    TDeverirHandle child = 0;
    if (const auto kept = byName.find({object.Type, object.Name}); kept != byName.end()) {
      child = kept->second;
      // Taken out of the map so that it is not removed at the end. A second fetched object with
      // the same type and name then finds no match and gets an object of its own.
      byName.erase(kept);
      const auto at = std::find(current.begin(), current.end(), child);
      // A child already in place is not moved, so an unchanged list causes no reordering at all.
      // The holder is changed first because the erase on the copy invalidates the iterator that
      // gives the old place. In the example above, C goes from 2 to 0 and the copy becomes C, A,
      // B, which is where A's place is then looked up.
      if (size_t(at - current.begin()) != position) {
        ReorderValue(accessor, property, TPropertyKind::Objects, at - current.begin(), int64_t(position));
        current.erase(at);
        current.insert(current.begin() + int64_t(position), child);
      }
      // The values belong to the child, so it needs an access of its own besides the one to the
      // holder. It is ended right after the write and not held open while the other children are
      // handled.
      const TDeverirHandle writer = BeginAccess(child, TAccessKind::ReadWrite);
      WriteValues(writer, values);
      EndAccess(writer);
    } else {
      child = InsertNewObjectWith(accessor, property, object.Type, int64_t(position), std::move(values));
      // An object that could not be made is left out, so the result can be shorter than fetched;
      // callers should not pair the two by index without comparing their sizes.
      if (!child)
        continue;
      current.insert(current.begin() + int64_t(position), child);
    }
    result.push_back(child);
  }
  // What is left in the map was held before but not fetched now. An empty fetched list therefore
  // removes the children found above, so a caller whose fetch failed must not pass its empty list
  // on. The access to the holder is still open here because the removal works through it.
  for (const auto& [key, gone] : byName)
    RemoveObject(context, accessor, property, gone, false);
  EndAccess(accessor);
  return result;
}

// Leaves *result untouched when the object has no such text, so the caller has to set it to null
// beforehand to tell the cases apart. An empty type text still counts as text and gives an empty
// string.
void ObtainFormattedFieldTypeString(TDeverirHandle hCMBase, char** result)
{
  const std::optional<TPropertyValue> type = ReadObjectProperty(hCMBase, DbProp::FormattedType);
  const QString* text = type ? std::get_if<QString>(&*type) : nullptr;
  if (result && text)
    *result = DuplicateText(text->toUtf8());
}

// The writer is a temporary that is gone at the end of the statement, so each call is a write by
// itself. For several values on one object a single writer kept in a variable, as in
// SetHandleList, does with one.
void WriteObjectValue(TDeverirHandle object, int32_t property, const TPropertyValue& value)
{
  TObjectWriter(object).Set(property, value);
}

void SetHandleList(TDeverirHandle holder, int32_t property, const TObjectList& objects)
{
  TObjectWriter writer(holder);
  // Cleared first so that handles from an earlier call do not remain beside the new ones; with no
  // objects given the list simply ends up empty. The objects are only referred to, which suits
  // properties of the kind HandleList such as a table's indexes, while lists of the kind Objects
  // go through SyncChildren.
  writer.ClearHandles(property);
  for (const TDeverirHandle object : objects)
    writer.Add(property, THandleRef{object});
}

} // namespace Engine
