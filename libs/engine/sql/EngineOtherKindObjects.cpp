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
  TDefs() { Add(Text, {DbProp::Name, DbProp::OldName, DbProp::DisplayName}); }
  TDefs& Add(TPropertyKind kind, std::initializer_list<int32_t> numbers)
  {
    for (const int32_t number : numbers)
      FDefs[number] = {kind};
    return *this;
  }
  TDefs& Children(int32_t number, int32_t type)
  {
    FDefs[number] = {Objects, TObjectType(type)};
    return *this;
  }
  operator TPropertyDefs() const { return FDefs; }

private:
  TPropertyDefs FDefs;
};

// Value kinds of the information lines: 1 Boolean, 2 text, 3 32-bit, 4 and 8 64-bit integers.
constexpr int32_t InfoBool = 1, InfoText = 2, InfoInt = 3, InfoInt64 = 4, InfoUInt64 = 8;

void RegisterOracleTypes()
{
  using namespace OracleProp;
  RegisterObjectType(OracleType::Schema, TDefs().Add(Bool, {SchemaIsCurrentUser}), {TAncestorKind::Schema});
  RegisterObjectType(OracleType::PhysicalAttributes,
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
  const TPropertyDefs table =
    TDefs()
      .Add(Handle, {TableVirtualGroup, TablePrimaryKey, TablePhysicalAttributes, TableIOTOverflowPhysicalAttributes})
      .Children(TableFields, OracleType::TableField)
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
  const TObjectInfoRows tableInfo{{"Group", TableVirtualGroup, -1, InfoText},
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
                                  {"PCT Free", AttributesPercentageFree, OracleType::PhysicalAttributes, InfoText},
                                  {"Initial Extent", AttributesInitialExtent, OracleType::PhysicalAttributes, InfoText},
                                  {"Buffer Pool", AttributesBufferPool, OracleType::PhysicalAttributes, InfoText},
                                  {"Comment", TableComment, -1, InfoText}};
  for (const int32_t type :
       {OracleType::Table, OracleType::TableNormal, OracleType::TableExternal, OracleType::TableIndexOrganized})
    RegisterObjectType(type, table, {}, tableInfo);
  RegisterObjectType(OracleType::View,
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
  RegisterObjectType(OracleType::TableField,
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
  RegisterObjectType(OracleType::IndexField,
                     TDefs().Add(Text, {IndexFieldTableName, IndexFieldAlias}).Add(Int32, {IndexFieldOrder}));
  RegisterObjectType(OracleType::TriggerOrderingReference, TDefs());
  RegisterObjectType(
    OracleType::Trigger,
    TDefs()
      .Add(Handle, {TriggerVirtualGroup})
      .Add(Int32, {TriggerStatus, TriggerTriggerType, TriggerFireTime, TriggerForEach, TriggerOrdering, TriggerEdition})
      .Add(Text, {TriggerOwner, TriggerFireDisplay, TriggerTableOwner, TriggerTableName, TriggerNestedColumnName,
                  TriggerReferencingOld, TriggerReferencingNew, TriggerReferencingParent, TriggerCondition,
                  TriggerDefinition, TriggerActionType, TriggerDescription})
      .Add(Bool, {TriggerDebug, TriggerIsDeleteEvent, TriggerIsInsertEvent, TriggerIsUpdateEvent, TriggerIsCompound,
                  TriggerIsEnable})
      .Add(TextList, {TriggerUpdateColumns, TriggerDDLEvents, TriggerDatabaseEvents})
      .Children(TriggerOrderingReferences, OracleType::TriggerOrderingReference),
    {},
    {{"Status", TriggerStatus, -1, InfoInt},
     {"Owner", TriggerOwner, -1, InfoText},
     {"Type", TriggerTriggerType, -1, InfoInt},
     {"Target", TriggerTarget, -1, InfoText},
     {"Fire", TriggerFireDisplay, -1, InfoText},
     {"Events", TriggerTriggerEvents, -1, InfoText},
     {"DDL Events", TriggerDDLEvents, -1, InfoText},
     {"Enabled", TriggerIsEnable, -1, InfoBool}});
  RegisterObjectType(OracleType::Check,
                     TDefs()
                       .Add(Text, {CheckExpression})
                       .Add(Bool, {CheckIsEnabled})
                       .Add(Int32, {CheckIsRely, CheckIsValidate, CheckIsDeferrable, CheckIsDeferred}),
                     {}, {{"Expression", CheckExpression, -1, InfoText}, {"Enabled", CheckIsEnabled, -1, InfoBool}});
}

void RegisterSqlServerTypes()
{
  RegisterObjectType(43,
                     TDefs()
                       .Children(3, 784)
                       .Add(Bool, {8,  15, 16, 17, 18, 19, 20, 21, 22, 25, 27, 28, 29, 30,
                                   31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46})
                       .Add(Text, {9, 10, 12})
                       .Add(Int32, {13, 14, 23, 24, 26, 40, 61, 62})
                       .Add(UInt32, {39})
                       .Add(HandleList, {52, 53, 54}),
                     {TAncestorKind::Catalog});
  RegisterObjectType(784, TDefs().Add(Text, {12, 14}).Add(Bool, {13}).Children(15, 892).Children(16, 989),
                     {TAncestorKind::Schema});
  RegisterObjectType(892,
                     TDefs()
                       .Add(Handle, {3, 5, 24})
                       .Children(4, 899)
                       .Add(HandleList, {6, 7, 8, 9, 10})
                       .Add(Text, {11, 12, 14, 15})
                       .Add(Bool, {13, 19, 20})
                       .Add(Int64, {16, 22, 23, 27, 28})
                       .Add(Int32, {17, 18, 25, 26}),
                     {},
                     {{"Rows", 17, -1, InfoInt},
                      {"Object ID", 16, -1, InfoInt64},
                      {"Create Time", 14, -1, InfoText},
                      {"Modify Time", 15, -1, InfoText},
                      {"Data Length", 22, -1, InfoInt64},
                      {"Index Length", 23, -1, InfoInt64},
                      {"Total Space", 27, -1, InfoInt64},
                      {"Unused Space", 28, -1, InfoInt64},
                      {"Comment", 12, -1, InfoText}});
  RegisterObjectType(899,
                     TDefs()
                       .Add(Text, {3, 7, 8, 9, 11, 12, 14, 15, 16, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 6, 13, 25, 26})
                       .Add(Bool, {10, 17, 18, 19, 20, 21, 22, 23, 27}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Allow Null", 6, -1, InfoInt},
                      {"Default", 12, -1, InfoText},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(989,
                     TDefs()
                       .Add(Handle, {3})
                       .Add(Text, {4, 5, 7, 8})
                       .Add(Int64, {6})
                       .Add(Bool, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
                     {},
                     {{"OID", 6, -1, InfoInt64},
                      {"Create Time", 7, -1, InfoText},
                      {"Modify Time", 8, -1, InfoText},
                      {"Encrypted", 9, -1, InfoBool},
                      {"Schema Bound", 10, -1, InfoBool},
                      {"Comment", 4, -1, InfoText}});
  RegisterObjectType(529, TDefs().Add(Int32, {3}));
  RegisterObjectType(936,
                     TDefs()
                       .Add(Int32, {3, 5, 6, 8})
                       .Add(Text, {4, 7, 9, 10, 11, 12, 13})
                       .Add(UInt32, {14})
                       .Add(Bool, {16, 17, 18, 19, 20, 21, 22})
                       .Add(Handle, {23}),
                     {},
                     {{"Type", 3, -1, InfoInt},
                      {"Schema", 0, 784, InfoText},
                      {"Table", 4, -1, InfoText},
                      {"Fires", 5, -1, InfoInt},
                      {"Execute As", 6, -1, InfoInt},
                      {"Definition Type", 8, -1, InfoInt},
                      {"Events", 24, -1, InfoText},
                      {"Create Time", 11, -1, InfoText},
                      {"Modify Time", 12, -1, InfoText},
                      {"OID", 14, -1, InfoInt},
                      {"Enabled", 16, -1, InfoBool},
                      {"Comment", 13, -1, InfoText}});
  RegisterObjectType(186, TDefs().Add(Text, {3, 4}).Add(Bool, {5, 6}), {},
                     {{"Expression", 3, -1, InfoText},
                      {"Not For Replication", 5, -1, InfoBool},
                      {"Enabled", 6, -1, InfoBool},
                      {"Comment", 4, -1, InfoText}});
}

void RegisterDamengTypes()
{
  RegisterObjectType(782, TDefs().Add(Text, {12}).Add(HandleList, {13, 14, 21}), {TAncestorKind::Schema},
                     {{"Owner", 12, -1, InfoText}});
  const TPropertyDefs table = TDefs()
                                .Add(Handle, {3, 6})
                                .Children(4, 895)
                                .Add(HandleList, {5, 7, 8, 9, 10})
                                .Add(Bool, {11, 35, 38, 42, 62})
                                .Add(Text, {12, 15, 16, 37, 63, 64, 65, 66, 67, 69, 70, 71, 73})
                                .Add(Int32, {13, 14})
                                .Add(Int64, {23, 24, 68, 72});
  for (const int32_t type : {866, 867, 868})
    RegisterObjectType(type, table, {},
                       {{"Owner", 12, -1, InfoText},
                        {"Tablespace", 16, -1, InfoText},
                        {"Partitioned", 38, -1, InfoBool},
                        {"Rows", 23, -1, InfoInt64},
                        {"Blocks", 24, -1, InfoInt64},
                        {"Last Analyzed", 37, -1, InfoText},
                        {"Comment", 15, -1, InfoText}});
  RegisterObjectType(980, TDefs().Add(Handle, {3}).Add(Int32, {4, 9}).Add(Text, {5, 6}).Add(Int64, {7}), {},
                     {{"Status", 4, -1, InfoInt},
                      {"Read Only", 9, -1, InfoInt},
                      {"Definition", 6, -1, InfoText},
                      {"Text Length", 7, -1, InfoInt64},
                      {"Comment", 5, -1, InfoText}});
  RegisterObjectType(895,
                     TDefs()
                       .Add(Text, {3, 7, 8, 10, 13, 14, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 9, 11, 12, 16, 17, 18})
                       .Add(Bool, {6, 15}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Not Null", 6, -1, InfoBool},
                      {"Default", 8, -1, InfoText},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(930,
                     TDefs()
                       .Add(Handle, {3})
                       .Add(Text, {4, 6, 14, 15, 16, 17, 21, 22})
                       .Add(Int32, {5, 8, 18, 19})
                       .Add(Bool, {7, 9, 10, 11, 12})
                       .Add(TextList, {13})
                       .Add(HandleList, {20}),
                     {},
                     {{"Type", 5, -1, InfoInt},
                      {"Target", 27, -1, InfoInt},
                      {"Fire Time", 8, -1, InfoInt},
                      {"Events", 28, -1, InfoBool},
                      {"Table Owner", 14, -1, InfoText},
                      {"Table", 15, -1, InfoText},
                      {"Referencing Old", 16, -1, InfoText},
                      {"Referencing New", 17, -1, InfoText}});
  RegisterObjectType(191, TDefs().Add(Text, {3}).Add(Bool, {4}), {},
                     {{"Expression", 3, -1, InfoText}, {"Enabled", 4, -1, InfoBool}});
}

void RegisterSnowflakeTypes()
{
  RegisterObjectType(46,
                     TDefs()
                       .Children(3, 781)
                       .Add(Int32, {8, 16, 17})
                       .Add(Bool, {9, 12, 15, 20})
                       .Add(TextList, {10, 11})
                       .Add(Text, {13, 14, 18, 19, 21, 22, 23, 24, 25}),
                     {TAncestorKind::Catalog},
                     {{"Type", 8, -1, InfoInt}, {"Replication", 9, -1, InfoBool}, {"Comment", 25, -1, InfoText}});
  RegisterObjectType(781,
                     TDefs()
                       .Add(Bool, {12, 28, 29, 34})
                       .Add(HandleList, {13, 15, 17})
                       .Add(Int32, {30, 31})
                       .Add(Text, {32, 33, 35, 36, 37, 38, 39}),
                     {TAncestorKind::Schema}, {{"Comment", 39, -1, InfoText}});
  const TPropertyDefs table = TDefs()
                                .Add(Handle, {3, 5})
                                .Children(4, 904)
                                .Add(HandleList, {6, 7, 8})
                                .Add(Text, {9, 16, 17, 18, 21, 22, 24, 32, 36})
                                .Add(Int32, {11, 13, 14, 37, 38})
                                .Add(Bool, {12, 15, 23, 25, 35})
                                .Add(UInt64, {19, 20, 26, 27});
  for (const int32_t type : {888, 889, 890})
    RegisterObjectType(type, table, {},
                       {{"Rows", 19, -1, InfoUInt64},
                        {"Bytes", 20, -1, InfoUInt64},
                        {"Duration", 11, -1, InfoText},
                        {"Change Tracking", 15, -1, InfoBool},
                        {"Automatic Clustering", 23, -1, InfoBool},
                        {"Search Optimization", 25, -1, InfoBool},
                        {"Search Optimization Progress", 26, -1, InfoUInt64},
                        {"Owner", 21, -1, InfoText},
                        {"Retention Time", 22, -1, InfoText},
                        {"Dropped On", 36, -1, InfoText},
                        {"Comment", 9, -1, InfoText}});
  RegisterObjectType(
    987, TDefs().Add(Handle, {3}).Add(Text, {4, 9, 11, 12, 13}).Add(Bool, {6, 7, 8}).Add(HandleList, {14}), {},
    {{"Secure", 6, -1, InfoBool},
     {"Recursive", 7, -1, InfoBool},
     {"Created On", 9, -1, InfoText},
     {"Owner", 11, -1, InfoText},
     {"Comment", 13, -1, InfoText}});
  RegisterObjectType(904,
                     TDefs()
                       .Add(Text, {3, 7, 9, 11, 12, DbProp::FormattedType})
                       .Add(Int32, {4, 5, 8, 14, 15, 16})
                       .Add(Bool, {6, 10, 13}),
                     {},
                     {{"Type", 3, -1, InfoText},
                      {"Not Null", 6, -1, InfoBool},
                      {"Default", 9, -1, InfoText},
                      {"Virtual", 10, -1, InfoBool},
                      {"Comment", 7, -1, InfoText}});
  RegisterObjectType(531, TDefs().Add(Bool, {3}));
}

void RegisterMongoDbTypes()
{
  RegisterMongoDbCollectionType();
  using namespace MongoDbProp;
  RegisterObjectType(MongoDbType::Database,
                     TDefs()
                       .Add(Bool, {DatabaseIsVirtual, DatabaseIsSystemItem})
                       .Children(DatabaseCollections, MongoDbType::Collection)
                       .Add(HandleList, {DatabaseIndexes, DatabaseViews}),
                     {TAncestorKind::Schema});
  RegisterObjectType(MongoDbType::IndexField, TDefs().Add(Int32, {IndexFieldType}));
  RegisterObjectType(
    MongoDbType::Field,
    TDefs()
      .Add(Text, {FieldType, FieldComment, FieldEnumValues, FieldMaximum, FieldMinimum, FieldPattern, FieldMaxLength,
                  FieldMinLength, FieldMaxProperties, FieldMinProperties, FieldMaxItems, FieldMinItems})
      .Add(Bool, {FieldIsNullable, FieldIsArray, FieldExclusiveMaximum, FieldExclusiveMinimum, FieldUniqueItems,
                  FieldIsExpanded})
      .Add(Int32, {FieldLevel})
      .Add(Handle, {FieldUserDefinedType, FieldParentField, FieldUserDefinedTypeParentField}),
    {}, {{"Required", FieldIsNullable, -1, InfoBool}, {"Comment", FieldComment, -1, InfoText}});
  RegisterObjectType(MongoDbType::View,
                     TDefs()
                       .Add(Handle, {ViewVirtualGroup, ViewAggregationPipeline})
                       .Add(Text, {ViewOn, ViewLocale, ViewCaseFirst, ViewAlternate, ViewMaxVariable})
                       .Add(Int32, {ViewCaseLevel, ViewStrength, ViewNumericOrdering, ViewBackwards, ViewNormalization})
                       .Add(HandleList, {ViewPipelineStages}),
                     {}, {{"View On", ViewOn, -1, InfoText}});
}

void RegisterRedisTypes()
{
  RegisterObjectType(RedisType::Database,
                     TDefs()
                       .Add(UInt64, {RedisProp::Keys, RedisProp::Expires, RedisProp::AvgTTL})
                       .Add(Bool, {RedisProp::IsSystemItem})
                       .Add(HandleList, {RedisProp::DataViews}),
                     {TAncestorKind::Schema},
                     {{"Keys", RedisProp::Keys, -1, InfoUInt64},
                      {"Expires", RedisProp::Expires, -1, InfoUInt64},
                      {"Average TTL", RedisProp::AvgTTL, -1, InfoUInt64}});
  using namespace RedisDataViewProp;
  RegisterObjectType(RedisType::DataView,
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

void RegisterOtherKindObjectTypes()
{
  RegisterOracleTypes();
  RegisterSqlServerTypes();
  RegisterDamengTypes();
  RegisterSnowflakeTypes();
  RegisterMongoDbTypes();
  RegisterRedisTypes();
  RegisterOdbcObjectTypes();
}

} // namespace Engine
