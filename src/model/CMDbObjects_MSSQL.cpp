#include "model/CMDbObjects_MSSQL.h"

#include "model/CMObjectType.h"
#include "model/CMTimeTexts.h"

#include "core/SizeDateTexts.h"

using namespace Qt::StringLiterals;

namespace {

TCMColumnValue MsText(const QString& text) { return {text, text}; }
TCMColumnValue MsFlag(bool value) { return {YesNoText(value), value}; }
TCMColumnValue MsNumber(int64_t value) { return {QString::number(value), qlonglong(value)}; }
TCMColumnValue MsKiloBytes(int64_t value) { return {FormatKiloBytes(value), qlonglong(value)}; }
TCMColumnValue MsTime(TDateTime value) { return {ObjectTimeText(value), value}; }

// "INSERT OR UPDATE OR DELETE" of the events the trigger fires on, in that order.
QString SqlServerTriggerEvents(bool insert, bool update, bool deleted)
{
  QStringList events;
  if (insert)
    events.append(u"INSERT"_s);
  if (update)
    events.append(u"UPDATE"_s);
  if (deleted)
    events.append(u"DELETE"_s);
  return events.join(u" OR "_s);
}

QString InfoTime(TDateTime value) { return value == 0 ? u"--"_s : ObjectTimeText(value); }

// The kind's property numbers.

const TCMCatalogNumbers MssqlCatalogNumbers{
  .SavedQueries = true,
  .Lists =
    {
      {TCMCatalogList::ApplicationRoles, 47},
      {TCMCatalogList::Assemblies, 48},
      {TCMCatalogList::DatabaseTriggers, 49},
      {TCMCatalogList::PartitionFunctions, 50},
      {TCMCatalogList::PartitionSchemes, 51},
      {TCMCatalogList::DatabaseUsers, 56},
      {TCMCatalogList::DatabaseRoles, 57},
      {TCMCatalogList::SQLServerBackups, 58},
      {TCMCatalogList::SQLServerBackupProfiles, 59},
      {TCMCatalogList::SQLServerBackupVGroups, 60},
    },
};

const TCMSchemaNumbers MssqlSchemaNumbers{
  .SavedQueries = true,
  .Reports = true,
  .TableProfiles = true,
  .Lists =
    {
      {TCMSchemaList::Table, 15},
      {TCMSchemaList::View, 16},
      {TCMSchemaList::Function, 17},
      {TCMSchemaList::Index, 18},
      {TCMSchemaList::Trigger, 19},
      {TCMSchemaList::Synonym, 20},
      {TCMSchemaList::TableImportProfile, 21},
      {TCMSchemaList::TableExportProfile, 22},
      {TCMSchemaList::ViewExportProfile, 23},
      {TCMSchemaList::TableVGroup, 24},
      {TCMSchemaList::ViewVGroup, 25},
      {TCMSchemaList::FunctionVGroup, 26},
      {TCMSchemaList::IndexVGroup, 27},
      {TCMSchemaList::TriggerVGroup, 28},
    },
};

const TCMTableFieldNumbers MssqlTableFieldNumbers{
  .Keys = {{fkFieldType, 3}, {fkSize, 4}, {fkScale, 5}, {fkComment, 7}, {fkDefaultValue, 12}},
  .DefaultValueType = 13,
};

const TCMViewNumbers MssqlViewNumbers{
  .VirtualGroup = 3,
  .Keys =
    {
      {vkComment, 4},
      {vkDefinition, 5},
      {vkOID, 6},
      {vkCreateTime, 7},
      {vkModifyTime, 8},
      {vkEncrypted, 9},
      {vkSchemaBound, 10},
      {vkViewMetadata, 11},
      {vkWithCheckOption, 12},
      {vkHasIndex, 13},
      {vkHasReplicationFilter, 14},
      {vkIndexable, 15},
      {vkIsSystemView, 16},
      {vkReplicated, 17},
      {vkUsesAnsiNulls, 18},
      {vkUsesQuotedIdentifier, 19},
    },
};

const TCMCheckNumbers MssqlCheckNumbers{
  .Names = {.Name = 0, .OldName = 2, .DisplayName = 1},
  .Keys = {{ckExpression, 3}, {ckComment, 4}, {ckIsEnabled, 6}},
};

} // namespace

QString SQLServerTriggerTypeText(int32_t value)
{
  return value == 0 ? u"Table"_s : value == 1 ? u"View"_s : QString();
}

QString SQLServerTriggerFireText(int32_t value)
{
  return value == 0 ? u"AFTER"_s : value == 1 ? u"INSTEAD OF"_s : QString();
}

QString SQLServerTriggerDefinitionTypeText(int32_t value)
{
  return value == 0 ? u"SQL Statement"_s : value == 1 ? u"Assembly"_s : QString();
}

QString SQLServerTriggerExecuteAsText(int32_t value, const QString& user)
{
  switch (value) {
  case TriggerExecuteAsCaller_MSSQL:
    return u"Caller"_s;
  case TriggerExecuteAsOwner_MSSQL:
    return u"Owner"_s;
  case TriggerExecuteAsSelf_MSSQL:
    return u"Self"_s;
  case TriggerExecuteAsCustomUser_MSSQL:
    return user;
  default:
    return QString();
  }
}

// Databases.

TCMCatalog_MSSQL::TCMCatalog_MSSQL() : TCMCatalog(MssqlCatalogNumbers) {}

QString TCMCatalog_MSSQL::GetDisplayName()
{
  QString name = readString(FDisplayNamePropertyIndex, -1);
  QStringList markers;
  const int32_t state = readInt(23, -1);
  if (state == CatalogStateOffline_MSSQL)
    markers.append(u"Offline"_s);
  else if (state == CatalogStateEmergency_MSSQL)
    markers.append(u"Emergency"_s);
  const int32_t access = readInt(24, -1);
  if (access == CatalogUserAccessSingleUser_MSSQL)
    markers.append(u"Single User"_s);
  else if (access == CatalogUserAccessRestrictedUser_MSSQL)
    markers.append(u"Restricted User"_s);
  if (readBool(22, -1))
    markers.append(u"Read Only"_s);
  if (!markers.isEmpty())
    name += u" ("_s + markers.join(u", "_s) + u')';
  return name;
}

void TCMCatalog_MSSQL::fetchProperties()
{
  TCMCatalog::fetchProperties();
  FIsReadOnly_Cache = readBool(22, -1);
  FCatalogState_Cache = static_cast<TCMCatalogState_MSSQL>(readInt(23, -1));
  FUserAccess_Cache = static_cast<TCMCatalogUserAccess_MSSQL>(readInt(24, -1));
  FRecoveryModel_Cache = static_cast<TCMCatalogRecoveryModel_MSSQL>(readInt(13, -1));
  FIsSystemItem_Cache = readBool(8, -1);
}

// Schemas.

TCMSchema_MSSQL::TCMSchema_MSSQL() : TCMSchema(MssqlSchemaNumbers) {}

void TCMSchema_MSSQL::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsSystemItem_Cache = readBool(13, -1);
}

// Tables.

TCMTable_MSSQL::TCMTable_MSSQL()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = 3;
}

void TCMTable_MSSQL::fetchProperties()
{
  TCMBase::fetchProperties();
  FIsSystemItem_Cache = readBool(13, -1);
  FRows_Cache = readInt(17, -1);
  FOID_Cache = readInt64(16, -1);
  FCreatedData_Cache = readString(14, -1);
  FModifiedData_Cache = readString(15, -1);
  FDataLength_Cache = readInt64(22, -1);
  FIndexLength_Cache = readInt64(23, -1);
  FTotalSpace_Cache = readInt64(27, -1);
  FUnusedSpace_Cache = readInt64(28, -1);
  FComment_Cache = Comment();
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {12, &FComment_Cache},     {14, &FCreatedData_Cache}, {15, &FModifiedData_Cache},
    {16, &FOID_Cache},         {17, &FRows_Cache},        {22, &FDataLength_Cache},
    {23, &FIndexLength_Cache}, {27, &FTotalSpace_Cache},  {28, &FUnusedSpace_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMTable_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  const int64_t* value = objectPointer.As<int64_t>();
  if (!value)
    return false;
  if (objectEnum == 16) {
    HandledString = QString::number(*value);
    return true;
  }
  if (objectEnum == 22 || objectEnum == 23 || objectEnum == 27 || objectEnum == 28) {
    HandledString = FormatByteSizeWithBytes(*value);
    return true;
  }
  return false;
}

void TCMTable_MSSQL::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMTable_MSSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupMSSQL:
    return MsText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsMSSQL:
    return MsNumber(FRows_Cache);
  case loTableOIDMSSQL:
    return MsNumber(FOID_Cache);
  case loTableCreateDateMSSQL:
    return MsText(FCreatedData_Cache);
  case loTableModifyDateMSSQL:
    return MsText(FModifiedData_Cache);
  case loTableReservedSpaceMSSQL:
    return MsKiloBytes(FTotalSpace_Cache);
  case loTableDataSpaceMSSQL:
    return MsKiloBytes(FDataLength_Cache);
  case loTableIndexSpaceMSSQL:
    return MsKiloBytes(FIndexLength_Cache);
  case loTableUnusedSpaceMSSQL:
    return MsKiloBytes(FUnusedSpace_Cache);
  case loTableCommentMSSQL:
    return MsText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Columns.

TCMTableField_MSSQL::TCMTableField_MSSQL() : TCMTableField(MssqlTableFieldNumbers) {}

void TCMTableField_MSSQL::fetchProperties()
{
  TCMTableField::fetchProperties();
  // The column's own three-state nullability, which the general cache has no number for here.
  FSQLServerIsNullable_Cache = SQLServerIsNullable();
  FIsNullable_Cache = FSQLServerIsNullable_Cache != SQLServerTriStateBoolNo;
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  addObjectInfoDict(3, &FFormattedFieldType_Cache);
  addObjectInfoDict(6, &FSQLServerIsNullable_Cache);
  addObjectInfoDict(7, &FComment_Cache);
  addObjectInfoDict(12, &FDefaultValue_Cache);
  addObjectInfoDict(13, &FDefaultValueType_Cache);
}

bool TCMTableField_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 6:
    HandledString = YesNoText(FSQLServerIsNullable_Cache != SQLServerTriStateBoolNo);
    return true;
  case 12:
  case 13:
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  default:
    return false;
  }
}

// Views.

TCMView_MSSQL::TCMView_MSSQL() : TCMColumnsOfKind(MssqlViewNumbers) {}

void TCMView_MSSQL::fetchProperties()
{
  TCMView::fetchProperties();
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {4, &FComment_Cache},           {6, &FOID_Cache},          {7, &FCreateTime_Cache},
    {8, &FModifyTime_Cache},        {9, &FEncrypted_Cache},    {10, &FSchemaBound_Cache},
    {11, &FViewMetadata_Cache},     {12, &FWithCheckOption_Cache}, {13, &FHasIndex_Cache},
    {14, &FHasReplicationFilter_Cache}, {15, &FIndexable_Cache}, {16, &FIsSystemView_Cache},
    {17, &FReplicated_Cache},       {18, &FUsesAnsiNulls_Cache}, {19, &FUsesQuotedIdentifier_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMView_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 6)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}

void TCMView_MSSQL::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_MSSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewOIDMSSQL:
    return MsNumber(FOID_Cache);
  case loViewCreateDateMSSQL:
    return MsText(FCreateTime_Cache);
  case loViewModifyDateMSSQL:
    return MsText(FModifyTime_Cache);
  case loViewCommentMSSQL:
    return MsText(FComment_Cache);
  case loViewSystemViewMSSQL:
    return MsFlag(FIsSystemView_Cache);
  case loViewEncryptedMSSQL:
    return MsFlag(FEncrypted_Cache);
  case loViewHasIndexMSSQL:
    return MsFlag(FHasIndex_Cache);
  case loViewIndexableMSSQL:
    return MsFlag(FIndexable_Cache);
  case loViewSchemaBoundMSSQL:
    return MsFlag(FSchemaBound_Cache);
  case loViewUsesQuotedIdentifierMSSQL:
    return MsFlag(FUsesQuotedIdentifier_Cache);
  case loViewUsesAnsiNullsMSSQL:
    return MsFlag(FUsesAnsiNulls_Cache);
  case loViewReplicatedMSSQL:
    return MsFlag(FReplicated_Cache);
  case loViewHasReplicationFilterMSSQL:
    return MsFlag(FHasReplicationFilter_Cache);
  case loViewViewMetadataMSSQL:
    return MsFlag(FViewMetadata_Cache);
  case loViewWithCheckOptionMSSQL:
    return MsFlag(FWithCheckOption_Cache);
  default:
    return std::nullopt;
  }
}

// Index columns.

TCMIndexField_MSSQL::TCMIndexField_MSSQL()
{
  FNamePropertyIndex = 0;
  FOldNamePropertyIndex = 2;
  FDisplayNamePropertyIndex = 1;
}

// Triggers.

TCMTrigger_MSSQL::TCMTrigger_MSSQL()
{
  FNamePropertyIndex = 0;
  FOldNamePropertyIndex = 2;
  FDisplayNamePropertyIndex = 1;
  FVirtualGroupPropertyIndex = 23;
}

void TCMTrigger_MSSQL::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FTriggerType_Cache = static_cast<TCMTriggerType_MSSQL>(readInt(3, -1));
  // A table's trigger shows no schema; a view's the name of its schema.
  FSchemaName_Cache = dynamic_cast<TCMTable*>(ObtainCMBase(GetCCParent(), false))
                        ? QString()
                        : FetchNameOfHandle(GetCCSchema());
  FObjectName_Cache = readString(4, -1);
  FFires_Cache = static_cast<TCMTriggerFire_MSSQL>(readInt(5, -1));
  FExecuteAs_Cache = static_cast<TCMTriggerExecuteAs_MSSQL>(readInt(6, -1));
  FExecuteAsUser_Cache = readString(7, -1);
  FDefinitionType_Cache = static_cast<TCMTriggerDefinitionType_MSSQL>(readInt(8, -1));
  FDefinition_Cache = readString(9, -1);
  FAssemblyMethod_Cache = readString(10, -1);
  FCreateTime_Cache = ParseDateTimeString(readString(11, -1));
  FModifyTime_Cache = ParseDateTimeString(readString(12, -1));
  FComment_Cache = readString(13, -1);
  FOID_Cache = readUInt(14, -1);
  FIsEnabled_Cache = readBool(16, -1);
  FIsEventInsert_Cache = readBool(17, -1);
  FIsEventUpdate_Cache = readBool(18, -1);
  FIsEventDelete_Cache = readBool(19, -1);
  FEventsString_Cache = SqlServerTriggerEvents(FIsEventInsert_Cache, FIsEventUpdate_Cache, FIsEventDelete_Cache);
  FIsEncrypted_Cache = readBool(20, -1);
  FIsNotForReplication_Cache = readBool(21, -1);
  FIsWithAppend_Cache = readBool(22, -1);
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {3, &FTriggerType_Cache},    {4, &FObjectName_Cache},     {5, &FFires_Cache},
    {6, &FExecuteAs_Cache},      {8, &FDefinitionType_Cache}, {9, &FDefinition_Cache},
    {10, &FAssemblyMethod_Cache}, {11, &FCreateTime_Cache},   {12, &FModifyTime_Cache},
    {13, &FComment_Cache},       {14, &FOID_Cache},           {16, &FIsEnabled_Cache},
    {20, &FIsEncrypted_Cache},   {21, &FIsNotForReplication_Cache}, {22, &FIsWithAppend_Cache},
    {24, &FEventsString_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
  addObjectCustomInfoDict(0, &FSchemaName_Cache, FSchemaPropertyDict);
}

bool TCMTrigger_MSSQL::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  if (SubObjectIdentifer == int32_t(TCMObjectType::Schema_MSSQL) && objectEnum == 0)
    if (const QString* name = FSchemaPropertyDict.value(0).As<QString>())
      HandledString = *name;
  return true;
}

bool TCMTrigger_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 3:
    HandledString = SQLServerTriggerTypeText(FTriggerType_Cache);
    return true;
  case 5:
    HandledString = SQLServerTriggerFireText(FFires_Cache);
    return true;
  case 6:
    HandledString = SQLServerTriggerExecuteAsText(FExecuteAs_Cache, FExecuteAsUser_Cache);
    return true;
  case 8:
    HandledString = SQLServerTriggerDefinitionTypeText(FDefinitionType_Cache);
    return true;
  case 11:
    HandledString = InfoTime(FCreateTime_Cache);
    return true;
  case 12:
    HandledString = InfoTime(FModifyTime_Cache);
    return true;
  case 14:
    HandledString = QString::number(FOID_Cache);
    return true;
  case 16:
    HandledString = EnabledDisabledText(FIsEnabled_Cache);
    return true;
  default:
    return false;
  }
}

std::optional<TCMColumnValue> TCMTrigger_MSSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loNone:
  case loName:
    return TCMColumnValue{FName_Cache, FName_Cache};
  case loTriggerTypeMSSQL:
    return TCMColumnValue{SQLServerTriggerTypeText(FTriggerType_Cache), int32_t(FTriggerType_Cache)};
  case loTriggerTableSchemaMSSQL: {
    const QString schema = FetchNameOfHandle(GetCCSchema());
    return MsText(schema);
  }
  case loTriggerTableNameMSSQL:
    return MsText(FObjectName_Cache);
  case loTriggerFireMSSQL:
    return TCMColumnValue{SQLServerTriggerFireText(FFires_Cache), int32_t(FFires_Cache)};
  case loTriggerDefinitionTypeMSSQL:
    return TCMColumnValue{SQLServerTriggerDefinitionTypeText(FDefinitionType_Cache), int32_t(FDefinitionType_Cache)};
  case loTriggerExecuteAsMSSQL:
    // The mode, then within one mode the user.
    return TCMColumnValue{SQLServerTriggerExecuteAsText(FExecuteAs_Cache, FExecuteAsUser_Cache),
                          QString::number(int32_t(FExecuteAs_Cache)) + u'\t' + FExecuteAsUser_Cache};
  case loTriggerEncryptedMSSQL:
    return MsFlag(FIsEncrypted_Cache);
  case loTriggerNotForReplMSSQL:
    return MsFlag(FIsNotForReplication_Cache);
  case loTriggerWithAppendMSSQL:
    return MsFlag(FIsWithAppend_Cache);
  case loTriggerEnabledMSSQL:
    return TCMColumnValue{EnabledDisabledText(FIsEnabled_Cache), FIsEnabled_Cache};
  case loTriggerCreateTimeMSSQL:
    return MsTime(FCreateTime_Cache);
  case loTriggerModifyTimeMSSQL:
    return MsTime(FModifyTime_Cache);
  case loTriggerCommentMSSQL:
    return MsText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_MSSQL::TCMCheck_MSSQL() : TCMCheck(MssqlCheckNumbers) {}

void TCMCheck_MSSQL::fetchProperties()
{
  TCMCheck::fetchProperties();
  FIsNotForReplication_Cache = readBool(5, -1);
  addObjectInfoDict(3, &FExpression_Cache);
  addObjectInfoDict(4, &FComment_Cache);
  addObjectInfoDict(5, &FIsNotForReplication_Cache);
  addObjectInfoDict(6, &FIsEnabled_Cache);
}
