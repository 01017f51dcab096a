// The object types of the database kinds this build reaches no server of (Oracle, SQL Server,
// Dameng, Snowflake) and of the MongoDB and Redis databases: their properties by number and
// kind, and the lines their information panes list. Nothing fetches such objects from a server
// here; the types exist so that what the core library would hold can be built and read. ODBC's
// types, which its fetches fill, come along (EngineOdbcObjects.h).
#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"
#include "sql/EngineOtherKindObjects.h"

#include "store/EngineObjectTypes.h"
#include "sql/EngineOdbcObjects.h"

#include <initializer_list>

namespace Engine {

namespace {

using enum TPropertyKind;

// A property list written as runs of one kind.
class TDefs {
public:
  // Puts the three naming properties into the list before any run is added, so a type built from a
  // bare TDefs(), such as TriggerOrderingReference_ORA, still has them. The runs of the types
  // below therefore list just what is particular to the type; a run that repeated one of these
  // numbers would replace its Text entry.
  TDefs() { Add(Text, {DbProp::Name, DbProp::OldName, DbProp::DisplayName}); }
  // Gives one kind to a whole run of property numbers and returns the builder, so runs of
  // different kinds chain in one expression. For example, TDefs().Add(Int32, {IndexFieldOrder})
  // starts with the three Text entries of the constructor and then enters IndexFieldOrder as
  // Int32. The order of the runs matters only when a number occurs in two of them: the later run
  // wins.
  TDefs& Add(TPropertyKind kind, std::initializer_list<int32_t> numbers)
  {
    // Replaces the whole entry, not just its kind. An element type set by Children or the OrText
    // flag set by HandleOrText for the same number would be lost, so a number belongs in one run
    // only.
    for (const int32_t number : numbers)
      FDefs[number] = {kind};
    // Returned by reference, so a chain works on one builder throughout. In the registrations that
    // builder is a temporary which lives until the end of the full expression; keep the converted
    // TPropertyDefs, not the reference, beyond that.
    return *this;
  }
  // A handle that may hold its object's UUID as text instead.
  TDefs& HandleOrText(int32_t number)
  {
    // The entry has to be assigned before the flag is set: the assignment replaces the entry, so
    // in the opposite order OrText would fall back to its default and the property would accept a
    // plain handle only.
    FDefs[number] = {Handle};
    FDefs[number].OrText = true;
    return *this;
  }
  // Enters a property that holds a list of objects of one known type, unlike a HandleList run,
  // which names no element type. Only the type's number is recorded, so the element type may be
  // registered later: the Oracle table list names TableField_ORA before that type's own
  // registration further down.
  TDefs& Children(int32_t number, int32_t type)
  {
    // The type numbers are plain int32_t constants, hence the explicit conversion to TObjectType.
    // Passing a property number here by mistake would compile just as well, because both
    // parameters are int32_t; the property comes first, the type second.
    FDefs[number] = {Objects, TObjectType(type)};
    return *this;
  }
  // Lets a finished chain be passed straight to RegisterObjectType or stored in a const
  // TPropertyDefs. It returns a copy, so the result stays valid after the temporary builder is
  // gone. Being implicit, it needs no closing call at the end of a chain.
  operator TPropertyDefs() const { return FDefs; }

private:
  // Maps a property number to its kind, with the element type or the OrText flag where one
  // applies. It changes through the chained calls above and leaves the builder only as a copy.
  TPropertyDefs FDefs;
};

// Value kinds of the information lines: 1 Boolean, 2 text, 3 32-bit, 4 and 8 64-bit integers.
constexpr int32_t InfoBool = 1, InfoText = 2, InfoInt = 3, InfoInt64 = 4, InfoUInt64 = 8;

// Registers the Oracle types. The using directive stays inside the function because the kinds'
// namespaces share many names, such as TableOwner and FieldSize; opened side by side in one scope,
// those names would be ambiguous. Inside this function an unqualified property name thus means the
// Oracle number.
void RegisterOracleTypes()
{
  using namespace OracleProp;
  // The third argument gives the ancestor kinds a type stands for. In this file the catalog types
  // pass TAncestorKind::Catalog and the schema types TAncestorKind::Schema, while the types below
  // them pass an empty list or leave the argument out. A new schema type needs the same marking to
  // be registered like the others.
  RegisterObjectType(ObjectTypeNumber::Schema_ORA, TDefs().Add(Bool, {SchemaIsCurrentUser}), {TAncestorKind::Schema});
  // The storage settings form a type of their own, which tables refer to through handles: an
  // Oracle table has one for itself and one for its IOT overflow. The initial, next, maximum size
  // and optimal values are Int64 with their units in separate Text properties, so number and unit
  // have to be handled as a pair.
  RegisterObjectType(ObjectTypeNumber::PhysicalAttributes_ORA,
                     TDefs()
                       .Add(Int32, {AttributesPercentageFree, AttributesPercentageUsed, AttributesPercentageIncrease,
                                    AttributesInitialTransactions, AttributesMaxTransactions, AttributesFreelists,
                                    AttributesFreelistGroups})
                       .Add(Int64, {AttributesInitialExtent, AttributesNextExtent, AttributesMinExtent,
                                    AttributesMaxExtent, AttributesMaxSize, AttributesOptimal})
                       .Add(Text, {AttributesInitialExtentUnit, AttributesNextExtentUnit, AttributesMaxSizeUnit,
                                   AttributesOptimalUnit, AttributesBufferPool, AttributesFlashCache})
                       .Add(Bool, {AttributesHasNoMinExtent, AttributesHasNoMaxExtent, AttributesHasNoMaxSize,
                                   AttributesIsNullOptimal, AttributesIsEncrypt}));
  // One list is kept in a variable because four table types share it; a property added here
  // appears on all four. The columns are entered with Children, so their element type is fixed to
  // TableField_ORA, while indexes, keys, checks and triggers are plain handle lists.
  const TPropertyDefs table =
    TDefs()
      .Add(Handle, {TableVirtualGroup, TablePrimaryKey, TablePhysicalAttributes, TableIOTOverflowPhysicalAttributes})
      .Children(TableFields, ObjectTypeNumber::TableField_ORA)
      .Add(HandleList, {TableIndexes, TableForeignKeys, TableUniques, TableChecks, TableTriggers, TableLocations})
      .Add(Text, {TableOwner,
                  TableComment,
                  TableTablespaceName,
                  TableClusterName,
                  TableClusterOwner,
                  TableIOTName,
                  TableIOTType,
                  TableLastAnalyzeTime,
                  TableDuration,
                  TableCompression,
                  TableCompressFor,
                  TableDropStatus,
                  TableObjectIDType,
                  TableTableTypeOwner,
                  TableTableTypeStr,
                  TableDefaultDirectoryName,
                  TableAccessDriverType,
                  TableRejectLimit,
                  TableAccessParameters,
                  TableIOTOverflowColumn,
                  TableIOTOverflowTablespace})
      .Add(Int32, {TableTableType, TableStatus, TableHasLogging, TableHasCache, TableHasRowMovement,
                   TableIOTPercentageThreshold, TableIOTIsMappingTable, TableIOTOverflowHasLogging,
                   TableDimensionalRoleType, TableDataVaultComponentType})
      .Add(Bool, {TableIsBackedUp, TableIsParallel, TableHasTableLock, TableIsPartitioned, TableIsTemporary,
                  TableIsSecondary, TableIsNested, TableIsMonitoring, TableUseGlobalStats, TableHasUserStats,
                  TableIsSkipCorrupt, TableHasDependencies, TableIsDropped, TableIsGenerated, TableIsCLOB,
                  TableIOTIsKeyCompress, TableIOTIsOverflow})
      .Add(Int64, {TableNumRows, TableBlocks, TableEmptyBlocks, TableAvgSpace, TableChainCnt, TableAvgRowLen,
                   TableAvgSpaceFreelistBlocks, TableNumFreelistBlocks, TableDegree, TableInstances, TableSampleSize,
                   TableIOTKeyCompressValue});
  // A row holds the caption, the property number, the type the property belongs to and the value
  // kind. The type is -1 except where the property sits on another object: the PCT Free, Initial
  // Extent and Buffer Pool rows use numbers of PhysicalAttributes_ORA, which would be looked up
  // against the wrong list if they carried -1.
  const TObjectInfoRows tableInfo{
    {"Group", TableVirtualGroup, -1, InfoText},
    {"Owner", TableOwner, -1, InfoText},
    {"Type", TableTableType, -1, InfoInt},
    {"Status", TableStatus, -1, InfoInt},
    {"Rows", TableNumRows, -1, InfoInt64},
    {"Logging", TableHasLogging, -1, InfoInt},
    {"Chained Rows", TableChainCnt, -1, InfoInt64},
    {"Table Lock", TableHasTableLock, -1, InfoBool},
    {"Row Movement", TableHasRowMovement, -1, InfoInt},
    {"Tablespace", TableTablespaceName, -1, InfoText},
    {"Last Analyzed", TableLastAnalyzeTime, -1, InfoText},
    {"PCT Free", AttributesPercentageFree, ObjectTypeNumber::PhysicalAttributes_ORA, InfoText},
    {"Initial Extent", AttributesInitialExtent, ObjectTypeNumber::PhysicalAttributes_ORA, InfoText},
    {"Buffer Pool", AttributesBufferPool, ObjectTypeNumber::PhysicalAttributes_ORA, InfoText},
    {"Comment", TableComment, -1, InfoText}};
  // Registers the general table type and its normal, external and index-organized forms with
  // identical properties and rows. The external and IOT properties are therefore present on all
  // four types, whether or not a given form uses them. The empty braces fill the ancestor argument
  // so that the rows land in the fourth place.
  for (const int32_t type : {ObjectTypeNumber::Table_ORA, ObjectTypeNumber::TableNormal_ORA,
                             ObjectTypeNumber::TableExternal_ORA, ObjectTypeNumber::TableIndexOrganized_ORA})
    RegisterObjectType(type, table, {}, tableInfo);
  // The view's text, type text and OID text each have an Int64 length property beside the Text
  // one. They are separate numbers, so setting a text does not by itself set its length; whoever
  // fills such an object has to store both.
  RegisterObjectType(ObjectTypeNumber::View_ORA,
                     TDefs()
                       .Add(Handle, {ViewVirtualGroup})
                       .Add(Int32, {ViewStatus, ViewConstraintType})
                       .Add(Text, {ViewComment, ViewDefinition, ViewTypeText, ViewOIDText, ViewViewType,
                                   ViewViewTypeOwner, ViewSuperviewName, ViewConstraintName})
                       .Add(Int64, {ViewTextLength, ViewTypeTextLength, ViewOIDTextLength})
                       .Add(Bool, {ViewIsEditioningView, ViewIsReadOnly, ViewIsForceOnCreate}),
                     {},
                     {{"Status", ViewStatus, -1, InfoInt},
                      {"Definition", ViewDefinition, -1, InfoText},
                      {"Text Length", ViewTextLength, -1, InfoInt64},
                      {"Read Only", ViewIsReadOnly, -1, InfoBool},
                      {"Comment", ViewComment, -1, InfoText}});
  // FormattedType comes from DbProp rather than OracleProp. The column types of SQL Server, Dameng
  // and Snowflake enter the same number, so code that reads it needs no knowledge of the database
  // kind, unlike FieldFieldType, whose number is looked up in each kind's own namespace.
  RegisterObjectType(ObjectTypeNumber::TableField_ORA,
                     TDefs()
                       .Add(Text, {FieldFieldType, FieldComment, FieldDefaultValue, FieldUnit, FieldSchema,
                                   FieldUserDefinedType, DbProp::FormattedType})
                       .Add(Int32, {FieldSize, FieldScale, FieldDefaultValueType, FieldYearPrecision, FieldDayPrecision,
                                    FieldFractionalSecondsPrecision, FieldIsInvisible})
                       .Add(Bool, {FieldIsNullable}),
                     {},
                     {{"Type", FieldFieldType, -1, InfoText},
                      {"Not Null", FieldIsNullable, -1, InfoBool},
                      {"Default", FieldDefaultValue, -1, InfoText},
                      {"Comment", FieldComment, -1, InfoText}});
  // Registered without ancestors and information rows, so both arguments are left out and their
  // defaults apply. The index field types of SQL Server, Snowflake and MongoDB are registered the
  // same way.
  RegisterObjectType(ObjectTypeNumber::IndexField_ORA,
                     TDefs().Add(Text, {IndexFieldTableName, IndexFieldAlias}).Add(Int32, {IndexFieldOrder}));
  // Has no properties beyond the three naming ones, yet it needs a registration of its own because
  // the trigger type below names it as the element type of TriggerOrderingReferences.
  RegisterObjectType(ObjectTypeNumber::TriggerOrderingReference_ORA, TDefs());
  // The insert, update and delete events are three Bool properties, so a trigger can have several
  // of them at once, while DDL and database events are text lists of any length. The columns an
  // update event is limited to are a text list as well, holding names rather than handles to
  // column objects.
  RegisterObjectType(
    ObjectTypeNumber::Trigger_ORA,
    TDefs()
      .Add(Handle, {TriggerVirtualGroup})
      .Add(Int32, {TriggerStatus, TriggerTriggerType, TriggerFireTime, TriggerForEach, TriggerOrdering, TriggerEdition})
      .Add(Text, {TriggerOwner, TriggerFireDisplay, TriggerTableOwner, TriggerTableName, TriggerNestedColumnName,
                  TriggerReferencingOld, TriggerReferencingNew, TriggerReferencingParent, TriggerCondition,
                  TriggerDefinition, TriggerActionType, TriggerDescription})
      .Add(Bool, {TriggerDebug, TriggerIsDeleteEvent, TriggerIsInsertEvent, TriggerIsUpdateEvent, TriggerIsCompound,
                  TriggerIsEnable})
      .Add(TextList, {TriggerUpdateColumns, TriggerDDLEvents, TriggerDatabaseEvents})
      .Children(TriggerOrderingReferences, ObjectTypeNumber::TriggerOrderingReference_ORA),
    {},
    {{"Status", TriggerStatus, -1, InfoInt},
     {"Owner", TriggerOwner, -1, InfoText},
     {"Type", TriggerTriggerType, -1, InfoInt},
     {"Target", TriggerTarget, -1, InfoText},
     {"Fire", TriggerFireDisplay, -1, InfoText},
     {"Events", TriggerTriggerEvents, -1, InfoText},
     {"DDL Events", TriggerDDLEvents, -1, InfoText},
     {"Enabled", TriggerIsEnable, -1, InfoBool}});
  // Go by the kind given here and not by the name: CheckIsEnabled is a Bool, but CheckIsRely,
  // CheckIsValidate, CheckIsDeferrable and CheckIsDeferred are Int32 although their names also
  // begin with Is. Code that stores a Bool in one of those four would not match the registered
  // kind.
  RegisterObjectType(ObjectTypeNumber::Check_ORA,
                     TDefs()
                       .Add(Text, {CheckExpression})
                       .Add(Bool, {CheckIsEnabled})
                       .Add(Int32, {CheckIsRely, CheckIsValidate, CheckIsDeferrable, CheckIsDeferred}),
                     {}, {{"Expression", CheckExpression, -1, InfoText}, {"Enabled", CheckIsEnabled, -1, InfoBool}});
}

// Registers the SQL Server types. Here the whole path from catalog to schema to table to column is
// linked by Children, so each level's list states the type of the next one. In the Oracle types
// only tables and triggers have such typed lists.
void RegisterSqlServerTypes()
{
  using namespace SqlServerProp;
  // The retention period is split over two properties of different kinds: the amount is UInt32 and
  // its unit Int32. The files and file groups are handle lists without an element type, in
  // contrast to the schemas. No rows are passed, so this type adds no information lines of its
  // own.
  RegisterObjectType(
    ObjectTypeNumber::Catalog_MSSQL,
    TDefs()
      .Children(CatalogSchemas, ObjectTypeNumber::Schema_MSSQL)
      .Add(Bool, {CatalogIsSystemItem,
                  CatalogIsAutoClose,
                  CatalogIsAutoCreateStats,
                  CatalogIsAutoShrink,
                  CatalogIsAutoUpdateStats,
                  CatalogIsAutoUpdateStatsAsync,
                  CatalogIsCursorCloseOnCommit,
                  CatalogIsLocalCursorDefault,
                  CatalogIsReadOnly,
                  CatalogIsEncrypted,
                  CatalogIsANSINullDefault,
                  CatalogIsANSINulls,
                  CatalogIsANSIPadding,
                  CatalogIsANSIWarnings,
                  CatalogIsArithAbort,
                  CatalogIsConcatNullYieldsNull,
                  CatalogIsNumericRoundabort,
                  CatalogIsQuotedIdentifier,
                  CatalogIsRecursiveTriggers,
                  CatalogIsBrokerEnabled,
                  CatalogIsHonorBrokerPriority,
                  CatalogIsChangeTrackingEnabled,
                  CatalogIsAutoCleanupEnabled,
                  CatalogIsDateCorrelation,
                  CatalogIsDatabaseChaining,
                  CatalogIsTrustworthy,
                  CatalogIsParameterizationForced,
                  CatalogIsVarDecimalStorageFormat})
      .Add(Text, {CatalogOwner, CatalogComment, CatalogCollation})
      .Add(Int32, {CatalogRecoveryModel, CatalogCompatibilityLevel, CatalogCatalogState, CatalogUserAccess,
                   CatalogPageVerifyOption, CatalogRetentionPeriodUnit, CatalogAzureEdition, CatalogAzureMaximumSize})
      .Add(UInt32, {CatalogRetentionPeriod})
      .Add(HandleList, {CatalogFiles, CatalogFileGroups, CatalogFileStreamFileGroups}),
    {TAncestorKind::Catalog});
  // Tables and views are two separate typed lists, so an object of one type does not belong in the
  // other's list. This works with Children because SQL Server has a single table type here;
  // Snowflake, with three, uses a handle list for its tables.
  RegisterObjectType(ObjectTypeNumber::Schema_MSSQL,
                     TDefs()
                       .Add(Text, {SchemaOwner, SchemaComment})
                       .Add(Bool, {SchemaIsSystemItem})
                       .Children(SchemaTables, ObjectTypeNumber::Table_MSSQL)
                       .Children(SchemaViews, ObjectTypeNumber::View_MSSQL),
                     {TAncestorKind::Schema});
  // The number of rows is Int32 here and is listed as InfoInt, while the lengths and spaces are
  // Int64 and listed as InfoInt64. Oracle and Dameng keep their row counts as Int64 and Snowflake
  // as UInt64, so code that serves several kinds must not assume one width. A changed property
  // kind needs its row's value kind changed with it.
  RegisterObjectType(
    ObjectTypeNumber::Table_MSSQL,
    TDefs()
      .Add(Handle, {TableVirtualGroup, TablePrimaryKey, TableStorage})
      .Children(TableFields, ObjectTypeNumber::TableField_MSSQL)
      .Add(HandleList, {TableIndexes, TableForeignKeys, TableUniques, TableChecks, TableTriggers})
      .Add(Text, {TableOwner, TableComment, TableCreateTime, TableModifyTime})
      .Add(Bool, {TableIsSystemTable, TableIsChangeTracking, TableIsTrackColumnsUpdated})
      .Add(Int64, {TableObjectID, TableDataLength, TableIndexLength, TableTotalSpace, TableUnusedSpace})
      .Add(Int32, {TableNumberOfRows, TableIdentityCurrent, TableDimensionalRoleType, TableDataVaultComponentType}),
    {},
    {{"Rows", TableNumberOfRows, -1, InfoInt},
     {"Object ID", TableObjectID, -1, InfoInt64},
     {"Create Time", TableCreateTime, -1, InfoText},
     {"Modify Time", TableModifyTime, -1, InfoText},
     {"Data Length", TableDataLength, -1, InfoInt64},
     {"Index Length", TableIndexLength, -1, InfoInt64},
     {"Total Space", TableTotalSpace, -1, InfoInt64},
     {"Unused Space", TableUnusedSpace, -1, InfoInt64},
     {"Comment", TableComment, -1, InfoText}});
  // FieldIsNullable is an Int32 in SQL Server, and its row is InfoInt to match; the column types
  // of the other kinds in this file register a property of that name as Bool. A row copied from
  // another kind would therefore carry the wrong value kind.
  RegisterObjectType(
    ObjectTypeNumber::TableField_MSSQL,
    TDefs()
      .Add(Text, {FieldFieldType, FieldComment, FieldComputedBaseType, FieldComputedExpression, FieldDefaultConstraint,
                  FieldDefaultValue, FieldSchema, FieldUserDefinedType, FieldCollate, DbProp::FormattedType})
      .Add(Int32,
           {FieldSize, FieldScale, FieldIsNullable, FieldDefaultValueType, FieldIdentitySeed, FieldIdentityIncrement})
      .Add(Bool, {FieldIsDefaultConstraint, FieldIsWithValues, FieldIsIdentity, FieldIsFilestream, FieldIsColumnSet,
                  FieldIsPersisted, FieldIsSparse, FieldIsRowGUIDColumn, FieldIdentityIsNotForReplication}),
    {},
    {{"Type", FieldFieldType, -1, InfoText},
     {"Allow Null", FieldIsNullable, -1, InfoInt},
     {"Default", FieldDefaultValue, -1, InfoText},
     {"Comment", FieldComment, -1, InfoText}});
  // The view's OID is an Int64 and listed as InfoInt64, whereas the trigger type below keeps its
  // OID as UInt32. The two are different property numbers, so neither kind can be inferred from
  // the other.
  RegisterObjectType(ObjectTypeNumber::View_MSSQL,
                     TDefs()
                       .Add(Handle, {ViewVirtualGroup})
                       .Add(Text, {ViewComment, ViewDefinition, ViewCreateTime, ViewModifyTime})
                       .Add(Int64, {ViewOID})
                       .Add(Bool, {ViewEncrypted, ViewSchemaBound, ViewViewMetadata, ViewWithCheckOption, ViewHasIndex,
                                   ViewHasReplicationFilter, ViewIndexable, ViewIsSystemView, ViewReplicated,
                                   ViewUsesAnsiNulls, ViewUsesQuotedIdentifier}),
                     {},
                     {{"OID", ViewOID, -1, InfoInt64},
                      {"Create Time", ViewCreateTime, -1, InfoText},
                      {"Modify Time", ViewModifyTime, -1, InfoText},
                      {"Encrypted", ViewEncrypted, -1, InfoBool},
                      {"Schema Bound", ViewSchemaBound, -1, InfoBool},
                      {"Comment", ViewComment, -1, InfoText}});
  // Holds the sort order as an Int32, as Oracle's index field does, but without the table name and
  // alias texts found there.
  RegisterObjectType(ObjectTypeNumber::IndexField_MSSQL, TDefs().Add(Int32, {IndexFieldOrder}));
  // The Schema row asks for DbProp::Name, a number the trigger has as well. The type Schema_MSSQL
  // in the third place is what makes it the schema's name; with -1 the row would refer to the
  // trigger's own name. TriggerOID is UInt32 and is listed as InfoInt, the 32-bit value kind.
  RegisterObjectType(ObjectTypeNumber::Trigger_MSSQL,
                     TDefs()
                       .Add(Int32, {TriggerTriggerType, TriggerFires, TriggerExecuteAs, TriggerDefinitionType})
                       .Add(Text, {TriggerObjectName, TriggerExecuteAsUser, TriggerDefinition, TriggerAssemblyMethod,
                                   TriggerCreateTime, TriggerModifyTime, TriggerComment})
                       .Add(UInt32, {TriggerOID})
                       .Add(Bool, {TriggerIsEnabled, TriggerIsEventInsert, TriggerIsEventUpdate, TriggerIsEventDelete,
                                   TriggerIsEncrypted, TriggerIsNotForReplication, TriggerIsWithAppend})
                       .Add(Handle, {TriggerVirtualGroup}),
                     {},
                     {{"Type", TriggerTriggerType, -1, InfoInt},
                      {"Schema", DbProp::Name, ObjectTypeNumber::Schema_MSSQL, InfoText},
                      {"Table", TriggerObjectName, -1, InfoText},
                      {"Fires", TriggerFires, -1, InfoInt},
                      {"Execute As", TriggerExecuteAs, -1, InfoInt},
                      {"Definition Type", TriggerDefinitionType, -1, InfoInt},
                      {"Events", TriggerEvents, -1, InfoText},
                      {"Create Time", TriggerCreateTime, -1, InfoText},
                      {"Modify Time", TriggerModifyTime, -1, InfoText},
                      {"OID", TriggerOID, -1, InfoInt},
                      {"Enabled", TriggerIsEnabled, -1, InfoBool},
                      {"Comment", TriggerComment, -1, InfoText}});
  // Unlike Oracle's check, this one has a comment, and both of its switches are Bool, so their
  // rows use InfoBool throughout.
  RegisterObjectType(
    ObjectTypeNumber::Check_MSSQL,
    TDefs().Add(Text, {CheckExpression, CheckComment}).Add(Bool, {CheckIsNotForReplication, CheckIsEnabled}), {},
    {{"Expression", CheckExpression, -1, InfoText},
     {"Not For Replication", CheckIsNotForReplication, -1, InfoBool},
     {"Enabled", CheckIsEnabled, -1, InfoBool},
     {"Comment", CheckComment, -1, InfoText}});
}

// Registers the Dameng types. Several property names match Oracle's, but the kinds do not always:
// TableHasRowMovement is a Bool here and an Int32 there. Copying a run from one kind to the other
// therefore needs a look at each property.
void RegisterDamengTypes()
{
  using namespace DamengProp;
  // Tables, views and triggers are handle lists, so the schema's registration does not say which
  // type the handles lead to. That leaves room for the three table types registered below, which
  // one Children entry could not name together.
  RegisterObjectType(ObjectTypeNumber::Schema_DAMENG,
                     TDefs().Add(Text, {SchemaOwner}).Add(HandleList, {SchemaTables, SchemaViews, SchemaTriggers}),
                     {TAncestorKind::Schema}, {{"Owner", SchemaOwner, -1, InfoText}});
  // Shared by the general, normal and external table types. The properties for external data, such
  // as the directory, control file and delimiters, are thus part of a normal table's list too;
  // nothing in the list says which form they apply to.
  const TPropertyDefs table =
    TDefs()
      .Add(Handle, {TableVirtualGroup, TablePrimaryKey})
      .Children(TableFields, ObjectTypeNumber::TableField_DAMENG)
      .Add(HandleList, {TableIndexes, TableForeignKeys, TableUniques, TableChecks, TableTriggers})
      .Add(Bool, {TableIsSystemItem, TableHasTableLock, TableIsPartitioned, TableHasRowMovement, TableDataFile})
      .Add(Text, {TableOwner, TableComment, TableTablespaceName, TableLastAnalyzeTime, TableDirectoryName,
                  TableControlFileName, TableDataFileName, TableFieldDelimitedBy, TableRecordDelimitedBy,
                  TableBadFileName, TableLogName, TableNullString, TableCharacterCode})
      .Add(Int32, {TableTableType, TableTableSubType})
      .Add(Int64, {TableRows, TableBlocks, TableErrors, TableSkip});
  // The rows are written inside the loop, so each of the three types is registered with its own
  // equal set; a change here reaches all of them. Rows and Blocks are Int64 in the list above,
  // which is why they are listed as InfoInt64.
  for (const int32_t type :
       {ObjectTypeNumber::Table_DAMENG, ObjectTypeNumber::TableNormal_DAMENG, ObjectTypeNumber::TableExternal_DAMENG})
    RegisterObjectType(type, table, {},
                       {{"Owner", TableOwner, -1, InfoText},
                        {"Tablespace", TableTablespaceName, -1, InfoText},
                        {"Partitioned", TableIsPartitioned, -1, InfoBool},
                        {"Rows", TableRows, -1, InfoInt64},
                        {"Blocks", TableBlocks, -1, InfoInt64},
                        {"Last Analyzed", TableLastAnalyzeTime, -1, InfoText},
                        {"Comment", TableComment, -1, InfoText}});
  // The status number is ViewDamengStatus, an Int32 listed as InfoInt. The definition's length is
  // a property of its own, as with Oracle's views, and has to be stored along with the text.
  RegisterObjectType(ObjectTypeNumber::View_DAMENG,
                     TDefs()
                       .Add(Handle, {ViewVirtualGroup})
                       .Add(Int32, {ViewDamengStatus, ViewConstraintType})
                       .Add(Text, {ViewComment, ViewDefinition})
                       .Add(Int64, {ViewTextLength}),
                     {},
                     {{"Status", ViewDamengStatus, -1, InfoInt},
                      {"Read Only", ViewConstraintType, -1, InfoInt},
                      {"Definition", ViewDefinition, -1, InfoText},
                      {"Text Length", ViewTextLength, -1, InfoInt64},
                      {"Comment", ViewComment, -1, InfoText}});
  // Whether a column is an identity column is a Bool, while its current value, seed and increment
  // are separate Int32 properties. The numbers say nothing about the flag: a seed of 0 is an
  // ordinary value, so FieldIsIdentity is the property to test.
  RegisterObjectType(
    ObjectTypeNumber::TableField_DAMENG,
    TDefs()
      .Add(Text, {FieldFieldType, FieldComment, FieldDefaultValue, FieldUnit, FieldSchema, FieldUserDefinedType,
                  DbProp::FormattedType})
      .Add(Int32, {FieldSize, FieldScale, FieldDefaultValueType, FieldLeadingPrecision, FieldFractionalSecondsPrecision,
                   FieldIdentityCurrent, FieldIdentitySeed, FieldIdentityIncrement})
      .Add(Bool, {FieldIsNullable, FieldIsIdentity}),
    {},
    {{"Type", FieldFieldType, -1, InfoText},
     {"Not Null", FieldIsNullable, -1, InfoBool},
     {"Default", FieldDefaultValue, -1, InfoText},
     {"Comment", FieldComment, -1, InfoText}});
  // TriggerOrderingReferences is a handle list here, not a typed object list as in Oracle, so
  // there is no Dameng counterpart of TriggerOrderingReference_ORA to register. Code shared by
  // both kinds has to treat the two properties differently.
  RegisterObjectType(ObjectTypeNumber::Trigger_DAMENG,
                     TDefs()
                       .Add(Handle, {TriggerVirtualGroup})
                       .Add(Text, {TriggerOwner, TriggerDescription, TriggerTableOwner, TriggerTableName,
                                   TriggerReferencingOld, TriggerReferencingNew, TriggerCondition, TriggerDefinition})
                       .Add(Int32, {TriggerTriggerType, TriggerFireTime, TriggerForEach, TriggerOrdering})
                       .Add(Bool, {TriggerWithEncryption, TriggerIsLocal, TriggerIsDeleteEvent, TriggerIsInsertEvent,
                                   TriggerIsUpdateEvent})
                       .Add(TextList, {TriggerUpdateColumns})
                       .Add(HandleList, {TriggerOrderingReferences}),
                     {},
                     {{"Type", TriggerTriggerType, -1, InfoInt},
                      {"Target", TriggerTarget, -1, InfoInt},
                      {"Fire Time", TriggerFireTime, -1, InfoInt},
                      {"Events", TriggerTriggerEvents, -1, InfoBool},
                      {"Table Owner", TriggerTableOwner, -1, InfoText},
                      {"Table", TriggerTableName, -1, InfoText},
                      {"Referencing Old", TriggerReferencingOld, -1, InfoText},
                      {"Referencing New", TriggerReferencingNew, -1, InfoText}});
  // The smallest of the three check types: an expression and an enabled flag, both of which appear
  // as rows.
  RegisterObjectType(ObjectTypeNumber::Check_DAMENG, TDefs().Add(Text, {CheckExpression}).Add(Bool, {CheckIsEnabled}),
                     {}, {{"Expression", CheckExpression, -1, InfoText}, {"Enabled", CheckIsEnabled, -1, InfoBool}});
}

// Registers the Snowflake types. Catalogs list their schemas through Children, but from the
// schemas downwards to tables and views the lists are plain handle lists; typed lists resume with
// the columns of a table.
void RegisterSnowflakeTypes()
{
  using namespace SnowflakeProp;
  // The accounts allowed for replication and failover are text lists, so they hold names and refer
  // to no objects. The two retention settings are Int32 numbers of days, and the schema and table
  // types have their own properties for the same settings.
  RegisterObjectType(
    ObjectTypeNumber::Catalog_SNOWFLAKE,
    TDefs()
      .Children(CatalogSchemas, ObjectTypeNumber::Schema_SNOWFLAKE)
      .Add(Int32, {CatalogCatalogType, CatalogDataRetentionTimeInDays, CatalogMaxDataExtensionTimeInDays})
      .Add(Bool, {CatalogIsPrimaryReplication, CatalogCreateSecondaryDatabase, CatalogIsTransient,
                  CatalogReplaceInvalidCharacters})
      .Add(TextList, {CatalogReplicationAllowedAccountNames, CatalogFailoverAllowedAccountNames})
      .Add(Text, {CatalogPrimaryAccountName, CatalogPrimaryDatabaseName, CatalogExternalVolume,
                  CatalogCatalogIntegration, CatalogDefaultDDLCollation, CatalogLogLevel, CatalogTraceLevel,
                  CatalogStorageSerializationPolicy, CatalogComment}),
    {TAncestorKind::Catalog},
    {{"Type", CatalogCatalogType, -1, InfoInt},
     {"Replication", CatalogIsPrimaryReplication, -1, InfoBool},
     {"Comment", CatalogComment, -1, InfoText}});
  // Dropped tables have a list of their own beside SchemaTables, and the table list below has a
  // matching TableIsDropped flag and TableDroppedOn text. The flag is held on the table,
  // separately from the list it is in, so moving a table between the lists has to keep both in
  // step.
  RegisterObjectType(
    ObjectTypeNumber::Schema_SNOWFLAKE,
    TDefs()
      .Add(Bool, {SchemaIsSystemItem, SchemaIsTransient, SchemaWithManagedAccess, SchemaReplaceInvalidCharacters})
      .Add(HandleList, {SchemaTables, SchemaViews, SchemaDroppedTables})
      .Add(Int32, {SchemaDataRetentionTimeInDays, SchemaMaxDataExtensionTimeInDays})
      .Add(Text, {SchemaExternalVolume, SchemaCatalogIntegration, SchemaDefaultDDLCollation, SchemaLogLevel,
                  SchemaTraceLevel, SchemaStorageSerializationPolicy, SchemaComment}),
    {TAncestorKind::Schema}, {{"Comment", SchemaComment, -1, InfoText}});
  // Shared by the standard, hybrid and dynamic table types. Row, byte and search optimization
  // figures are UInt64, so values above the Int64 range fit; this is also why their rows below use
  // InfoUInt64 rather than InfoInt64 as for Oracle and Dameng.
  const TPropertyDefs table =
    TDefs()
      .Add(Handle, {TableVirtualGroup, TablePrimaryKey})
      .Children(TableFields, ObjectTypeNumber::TableField_SNOWFLAKE)
      .Add(HandleList, {TableForeignKeys, TableUniques, TableIndexes})
      .Add(Text, {TableComment, TableDefaultDDLCollation, TableClusterBy, TableCreatedOn, TableOwner,
                  TableRetentionTime, TableOwnerRoleType, TableQuery, TableDroppedOn})
      .Add(Int32, {TableTableDuration, TableDataRetentionTimeInDays, TableMaxDataExtensionTimeInDays,
                   TableDimensionalRoleType, TableDataVaultComponentType})
      .Add(Bool, {TableEnableSchemaEvolution, TableChangeTracking, TableAutomaticClustering,
                  TableSearchOptimizationEnabled, TableIsDropped})
      .Add(UInt64, {TableRows, TableBytes, TableSearchOptimizationProgress, TableSearchOptimizationBytes});
  // Registers the three table types with the same list and equal rows. A row that makes sense for
  // one form only still belongs to all three.
  for (const int32_t type : {ObjectTypeNumber::Table_SNOWFLAKE, ObjectTypeNumber::TableHybrid_SNOWFLAKE,
                             ObjectTypeNumber::TableDynamic_SNOWFLAKE})
    RegisterObjectType(type, table, {},
                       {{"Rows", TableRows, -1, InfoUInt64},
                        {"Bytes", TableBytes, -1, InfoUInt64},
                        {"Duration", TableTableDuration, -1, InfoText},
                        {"Change Tracking", TableChangeTracking, -1, InfoBool},
                        {"Automatic Clustering", TableAutomaticClustering, -1, InfoBool},
                        {"Search Optimization", TableSearchOptimizationEnabled, -1, InfoBool},
                        {"Search Optimization Progress", TableSearchOptimizationProgress, -1, InfoUInt64},
                        {"Owner", TableOwner, -1, InfoText},
                        {"Retention Time", TableRetentionTime, -1, InfoText},
                        {"Dropped On", TableDroppedOn, -1, InfoText},
                        {"Comment", TableComment, -1, InfoText}});
  // The view's columns are a handle list, whereas a table's are a typed list of
  // TableField_SNOWFLAKE. The view registration therefore does not tell which type its column
  // handles lead to.
  RegisterObjectType(ObjectTypeNumber::View_SNOWFLAKE,
                     TDefs()
                       .Add(Handle, {ViewVirtualGroup})
                       .Add(Text, {ViewDefinition, ViewCreatedOn, ViewOwner, ViewOwnerRoleType, ViewComment})
                       .Add(Bool, {ViewIsSecure, ViewIsRecursive, ViewChangeTracking})
                       .Add(HandleList, {ViewFields}),
                     {},
                     {{"Secure", ViewIsSecure, -1, InfoBool},
                      {"Recursive", ViewIsRecursive, -1, InfoBool},
                      {"Created On", ViewCreatedOn, -1, InfoText},
                      {"Owner", ViewOwner, -1, InfoText},
                      {"Comment", ViewComment, -1, InfoText}});
  // A virtual column has both a Bool flag and a Text expression, and an identity column a Bool
  // flag with Int32 start, increment and order. The flags decide, since an empty expression or a
  // zero start is still a valid stored value.
  RegisterObjectType(ObjectTypeNumber::TableField_SNOWFLAKE,
                     TDefs()
                       .Add(Text, {FieldFieldType, FieldComment, FieldDefaultValue, FieldVirtualExpr, FieldCollate,
                                   DbProp::FormattedType})
                       .Add(Int32, {FieldSize, FieldScale, FieldDefaultValueType, FieldIdentityStart,
                                    FieldIdentityIncrement, FieldIdentityOrder})
                       .Add(Bool, {FieldIsNullable, FieldIsVirtual, FieldIsIdentity}),
                     {},
                     {{"Type", FieldFieldType, -1, InfoText},
                      {"Not Null", FieldIsNullable, -1, InfoBool},
                      {"Default", FieldDefaultValue, -1, InfoText},
                      {"Virtual", FieldIsVirtual, -1, InfoBool},
                      {"Comment", FieldComment, -1, InfoText}});
  // The index field carries a single Bool instead of the Int32 sort order that Oracle and SQL
  // Server have.
  RegisterObjectType(ObjectTypeNumber::IndexField_SNOWFLAKE, TDefs().Add(Bool, {IndexFieldRawMode}));
}

// Registers the MongoDB types, with a database standing in the place a schema has elsewhere and a
// collection in that of a table. The using directive follows the collection call because that call
// needs none of the property names.
void RegisterMongoDbTypes()
{
  // The collection type is registered by its own function, apart from the lists here. The database
  // list below names Table_MONGODB as the element type of its collections without registering it.
  RegisterMongoDbCollectionType();
  using namespace MongoDbProp;
  // The database is marked with TAncestorKind::Schema, as the schema types of the SQL kinds are.
  // Its collections are typed children, while indexes and views are plain handle lists.
  RegisterObjectType(ObjectTypeNumber::Schema_MONGODB,
                     TDefs()
                       .Add(Bool, {DatabaseIsVirtual, DatabaseIsSystemItem})
                       .Children(DatabaseCollections, ObjectTypeNumber::Table_MONGODB)
                       .Add(HandleList, {DatabaseIndexes, DatabaseViews}),
                     {TAncestorKind::Schema});
  // FieldType of the index is an Int32 number here, unlike FieldType of a collection's field
  // below, which is Text.
  RegisterObjectType(ObjectTypeNumber::IndexField_MONGODB, TDefs().Add(Int32, {IndexFieldType}));
  // The bounds, such as maximum, minimum and the length limits, are Text, so an unset limit can
  // stay distinct from 0 and no numeric type is forced on them; the exclusive switches are Bool.
  // The parent field is a plain handle, but FieldUserDefinedTypeParentField may hold a UUID as
  // text, so a reader has to handle both forms.
  RegisterObjectType(
    ObjectTypeNumber::TableField_MONGODB,
    TDefs()
      .Add(Text, {FieldType, FieldComment, FieldEnumValues, FieldMaximum, FieldMinimum, FieldPattern, FieldMaxLength,
                  FieldMinLength, FieldMaxProperties, FieldMinProperties, FieldMaxItems, FieldMinItems})
      .Add(Bool, {FieldIsNullable, FieldIsArray, FieldExclusiveMaximum, FieldExclusiveMinimum, FieldUniqueItems,
                  FieldIsExpanded})
      .Add(Int32, {FieldLevel})
      .Add(Handle, {FieldUserDefinedType, FieldParentField})
      .HandleOrText(FieldUserDefinedTypeParentField),
    {}, {{"Required", FieldIsNullable, -1, InfoBool}, {"Comment", FieldComment, -1, InfoText}});
  // The aggregation pipeline is one handle, while its stages are a handle list on the view itself.
  // Case level, numeric ordering, backwards and normalization are Int32 and not Bool, so a reader
  // should not reduce them to two states without checking.
  RegisterObjectType(ObjectTypeNumber::View_MONGODB,
                     TDefs()
                       .Add(Handle, {ViewVirtualGroup, ViewAggregationPipeline})
                       .Add(Text, {ViewOn, ViewLocale, ViewCaseFirst, ViewAlternate, ViewMaxVariable})
                       .Add(Int32, {ViewCaseLevel, ViewStrength, ViewNumericOrdering, ViewBackwards, ViewNormalization})
                       .Add(HandleList, {ViewPipelineStages}),
                     {}, {{"View On", ViewOn, -1, InfoText}});
}

// Registers the two Redis types. RedisProp and RedisDataViewProp both define Keys, Expires and
// AvgTTL, so the database's numbers are written with their namespace and only the data view's
// names are opened. Opening both would make those three ambiguous.
void RegisterRedisTypes()
{
  // The database takes the place of a schema, and its data views are a handle list. The three
  // figures are UInt64 in the list and InfoUInt64 in the rows; change them together.
  RegisterObjectType(ObjectTypeNumber::Schema_REDIS,
                     TDefs()
                       .Add(UInt64, {RedisProp::Keys, RedisProp::Expires, RedisProp::AvgTTL})
                       .Add(Bool, {RedisProp::IsSystemItem})
                       .Add(HandleList, {RedisProp::DataViews}),
                     {TAncestorKind::Schema},
                     {{"Keys", RedisProp::Keys, -1, InfoUInt64},
                      {"Expires", RedisProp::Expires, -1, InfoUInt64},
                      {"Average TTL", RedisProp::AvgTTL, -1, InfoUInt64}});
  using namespace RedisDataViewProp;
  // From here the unqualified Keys, Expires and AvgTTL are the data view's own numbers, not those
  // of the database above. They are registered as properties but not listed as rows.
  RegisterObjectType(ObjectTypeNumber::Table_REDIS,
                     TDefs()
                       .Add(Handle, {VirtualGroup, Profile})
                       .Add(Text, {CreateTime, ModifyTime, Path})
                       .Add(UInt64, {Keys, Expires, AvgTTL}),
                     {},
                     {{"Create Time", CreateTime, -1, InfoText},
                      {"Modify Time", ModifyTime, -1, InfoText},
                      {"Path", Path, -1, InfoText}});
}

} // namespace

// Runs the registrations of all the kinds gathered here. Objects of these types rely on the lists
// registered by it, so it has to run before such objects are built or read.
void RegisterOtherKindObjectTypes()
{
  // Each of these functions registers types of its own kind and refers to other kinds' types
  // nowhere, so the calls do not depend on one another's order.
  RegisterOracleTypes();
  RegisterSqlServerTypes();
  RegisterDamengTypes();
  RegisterSnowflakeTypes();
  RegisterMongoDbTypes();
  RegisterRedisTypes();
  // This one may already have run for an ODBC connection; it registers its types once, so the
  // repeated call is harmless.
  RegisterOdbcObjectTypes();
}

} // namespace Engine
