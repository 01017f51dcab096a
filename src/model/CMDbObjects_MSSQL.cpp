/*
 * Fits SQL Server databases, schemas, tables, columns, views, index columns, triggers and checks
 * into the shared model classes. The tables of property numbers tell the base classes which number
 * holds which list or value; a few constructors set the index members directly instead.
 * fetchProperties copies the properties into cached members and, for objects with an information
 * pane, registers the members' addresses under their property numbers. The pane then asks
 * formatToStringHandle for special texts, and lists ask ColumnValue for a text with its sort
 * value. Both rely on an earlier fetch, whereas a database's display name is built from the
 * properties at each call.
 */
#include "model/CMDbObjects_MSSQL.h"

#include "model/CMColumnValues.h"
#include "model/CMObjectType.h"
#include "model/CMTimeTexts.h"

#include "core/SizeDateTexts.h"

using namespace Qt::StringLiterals;

namespace {

// The number travels beside its text as the sort value, which puts 9 before 10; compared as texts
// they would come the other way round.
TCMColumnValue MsNumber(int64_t value) { return {QString::number(value), qlonglong(value)}; }
// The sort value stays the unformatted number, so two sizes that format to the same text can still
// be told apart.
TCMColumnValue MsKiloBytes(int64_t value) { return {FormatKiloBytes(value), qlonglong(value)}; }
TCMColumnValue MsTime(TDateTime value) { return {ObjectTimeText(value), value}; }

// "INSERT OR UPDATE OR DELETE" of the events the trigger fires on, in that order.
QString SqlServerTriggerEvents(bool insert, bool update, bool deleted)
{
  // Collecting the words first keeps the separator between entries only: insert and delete without
  // update give "INSERT OR DELETE", and no event at all gives an empty string.
  QStringList events;
  if (insert)
    events.append(u"INSERT"_s);
  if (update)
    events.append(u"UPDATE"_s);
  if (deleted)
    events.append(u"DELETE"_s);
  return events.join(u" OR "_s);
}

// For the information rows only: a time of 0 shows as "--". The list columns go through MsTime,
// which makes no such exception.
QString InfoTime(TDateTime value) { return value == 0 ? u"--"_s : ObjectTimeText(value); }

// The kind's property numbers.

const TCMCatalogNumbers MssqlCatalogNumbers{
  .SavedQueries = true,
  .Lists =
    {
      {TCMCatalogList::ApplicationRoles, TCMCatalog_MSSQL::pnApplicationRoles},
      {TCMCatalogList::Assemblies, TCMCatalog_MSSQL::pnAssemblies},
      {TCMCatalogList::DatabaseTriggers, TCMCatalog_MSSQL::pnDatabaseTriggers},
      {TCMCatalogList::PartitionFunctions, TCMCatalog_MSSQL::pnPartitionFunctions},
      {TCMCatalogList::PartitionSchemes, TCMCatalog_MSSQL::pnPartitionSchemes},
      {TCMCatalogList::DatabaseUsers, TCMCatalog_MSSQL::pnDatabaseUsers},
      {TCMCatalogList::DatabaseRoles, TCMCatalog_MSSQL::pnDatabaseRoles},
      {TCMCatalogList::SQLServerBackups, TCMCatalog_MSSQL::pnSQLServerBackups},
      {TCMCatalogList::SQLServerBackupProfiles, TCMCatalog_MSSQL::pnSQLServerBackupProfiles},
      {TCMCatalogList::SQLServerBackupVGroups, TCMCatalog_MSSQL::pnSQLServerBackupVirtualGroups},
    },
};

const TCMSchemaNumbers MssqlSchemaNumbers{
  .SavedQueries = true,
  .Reports = true,
  .TableProfiles = true,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_MSSQL::pnTables},
      {TCMSchemaList::View, TCMSchema_MSSQL::pnViews},
      {TCMSchemaList::Function, TCMSchema_MSSQL::pnFunctions},
      {TCMSchemaList::Index, TCMSchema_MSSQL::pnIndexes},
      {TCMSchemaList::Trigger, TCMSchema_MSSQL::pnTriggers},
      {TCMSchemaList::Synonym, TCMSchema_MSSQL::pnSynonyms},
      {TCMSchemaList::TableImportProfile, TCMSchema_MSSQL::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_MSSQL::pnTableExportProfiles},
      {TCMSchemaList::ViewExportProfile, TCMSchema_MSSQL::pnViewExportProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_MSSQL::pnTableVirtualGroups},
      {TCMSchemaList::ViewVGroup, TCMSchema_MSSQL::pnViewVirtualGroups},
      {TCMSchemaList::FunctionVGroup, TCMSchema_MSSQL::pnFunctionVirtualGroups},
      {TCMSchemaList::IndexVGroup, TCMSchema_MSSQL::pnIndexVirtualGroups},
      {TCMSchemaList::TriggerVGroup, TCMSchema_MSSQL::pnTriggerVirtualGroups},
    },
};

// Nullability has no key here because this kind stores it with three states;
// TCMTableField_MSSQL::fetchProperties reads it and sets the general flag itself.
const TCMTableFieldNumbers MssqlTableFieldNumbers{
  .Keys = {{fkFieldType, TCMTableField_MSSQL::pnFieldType},
           {fkSize, TCMTableField_MSSQL::pnSize},
           {fkScale, TCMTableField_MSSQL::pnScale},
           {fkComment, TCMTableField_MSSQL::pnComment},
           {fkDefaultValue, TCMTableField_MSSQL::pnDefaultValue}},
  .DefaultValueType = TCMTableField_MSSQL::pnDefaultValueType,
};

// The base class gets its view properties through these keys, and TCMView_MSSQL::fetchProperties
// registers their caches as rows. The definition has a key but no row, so a new property that
// should also be visible needs an entry in both places.
const TCMViewNumbers MssqlViewNumbers{
  .VirtualGroup = TCMView_MSSQL::pnVirtualGroup,
  .Keys =
    {
      {vkComment, TCMView_MSSQL::pnComment},
      {vkDefinition, TCMView_MSSQL::pnDefinition},
      {vkOID, TCMView_MSSQL::pnOID},
      {vkCreateTime, TCMView_MSSQL::pnCreateTime},
      {vkModifyTime, TCMView_MSSQL::pnModifyTime},
      {vkEncrypted, TCMView_MSSQL::pnEncrypted},
      {vkSchemaBound, TCMView_MSSQL::pnSchemaBound},
      {vkViewMetadata, TCMView_MSSQL::pnViewMetadata},
      {vkWithCheckOption, TCMView_MSSQL::pnWithCheckOption},
      {vkHasIndex, TCMView_MSSQL::pnHasIndex},
      {vkHasReplicationFilter, TCMView_MSSQL::pnHasReplicationFilter},
      {vkIndexable, TCMView_MSSQL::pnIndexable},
      {vkIsSystemView, TCMView_MSSQL::pnIsSystemView},
      {vkReplicated, TCMView_MSSQL::pnReplicated},
      {vkUsesAnsiNulls, TCMView_MSSQL::pnUsesAnsiNulls},
      {vkUsesQuotedIdentifier, TCMView_MSSQL::pnUsesQuotedIdentifier},
    },
};

// The replication flag is not among the keys, which is why TCMCheck_MSSQL::fetchProperties reads
// it separately.
const TCMCheckNumbers MssqlCheckNumbers{
  .Names = {.Name = TCMCheck_MSSQL::pnName,
            .OldName = TCMCheck_MSSQL::pnOldName,
            .DisplayName = TCMCheck_MSSQL::pnDisplayName},
  .Keys = {{ckExpression, TCMCheck_MSSQL::pnExpression},
           {ckComment, TCMCheck_MSSQL::pnComment},
           {ckIsEnabled, TCMCheck_MSSQL::pnIsEnabled}},
};

} // namespace

// Takes the stored number, 0 or 1; another value gives an empty string, so an unknown type shows
// blank and not under a wrong label. The fire and definition type texts below follow the same
// rule.
QString SQLServerTriggerTypeText(int32_t value) { return value == 0 ? u"Table"_s : value == 1 ? u"View"_s : QString(); }

QString SQLServerTriggerFireText(int32_t value)
{
  return value == 0 ? u"AFTER"_s : value == 1 ? u"INSTEAD OF"_s : QString();
}

QString SQLServerTriggerDefinitionTypeText(int32_t value)
{
  return value == 0 ? u"SQL Statement"_s : value == 1 ? u"Assembly"_s : QString();
}

// The user matters only in the custom user mode, where the name itself becomes the text; the other
// modes ignore it, and an unknown mode gives an empty string.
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

// Adds the states that restrict the database in brackets after the name, in a fixed order: state,
// access, read-only. An offline single-user database named Sales that is also read-only becomes
// "Sales (Offline, Single User, Read Only)"; with no marker the name stays bare. The properties
// are read directly, so the result does not depend on fetchProperties having run. Being decorated,
// it must not be used where the plain name is needed.
QString TCMCatalog_MSSQL::GetDisplayName()
{
  QString name = readString(FDisplayNamePropertyIndex, -1);
  QStringList markers;
  // State and access each add one marker at most; a value outside the cases tested adds none.
  const int32_t state = readInt(pnCatalogState, -1);
  if (state == CatalogStateOffline_MSSQL)
    markers.append(u"Offline"_s);
  else if (state == CatalogStateEmergency_MSSQL)
    markers.append(u"Emergency"_s);
  const int32_t access = readInt(pnUserAccess, -1);
  if (access == CatalogUserAccessSingleUser_MSSQL)
    markers.append(u"Single User"_s);
  else if (access == CatalogUserAccessRestrictedUser_MSSQL)
    markers.append(u"Restricted User"_s);
  if (readBool(pnIsReadOnly, -1))
    markers.append(u"Read Only"_s);
  if (!markers.isEmpty())
    name += u" ("_s + markers.join(u", "_s) + u')';
  return name;
}

void TCMCatalog_MSSQL::fetchProperties()
{
  TCMCatalog::fetchProperties();
  // The same three properties that GetDisplayName reads are cached here as well, so a change to
  // how one is read has to be made in both methods.
  FIsReadOnly_Cache = readBool(pnIsReadOnly, -1);
  FCatalogState_Cache = static_cast<TCMCatalogState_MSSQL>(readInt(pnCatalogState, -1));
  FUserAccess_Cache = static_cast<TCMCatalogUserAccess_MSSQL>(readInt(pnUserAccess, -1));
  FRecoveryModel_Cache = static_cast<TCMCatalogRecoveryModel_MSSQL>(readInt(pnRecoveryModel, -1));
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
}

// Schemas.

TCMSchema_MSSQL::TCMSchema_MSSQL() : TCMSchema(MssqlSchemaNumbers) {}

void TCMSchema_MSSQL::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
}

// Tables.

TCMTable_MSSQL::TCMTable_MSSQL()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

void TCMTable_MSSQL::fetchProperties()
{
  TCMTable::fetchProperties();
  FIsSystemItem_Cache = readBool(pnIsSystemTable, -1);
  FRows_Cache = readInt(pnNumberOfRows, -1);
  FOID_Cache = readInt64(pnObjectID, -1);
  // Both dates stay as the text that was read, unlike those of a trigger, which are parsed. The
  // date columns therefore hand over text and no time value.
  FCreatedData_Cache = readString(pnCreateTime, -1);
  FModifiedData_Cache = readString(pnModifyTime, -1);
  FDataLength_Cache = readInt64(pnDataLength, -1);
  FIndexLength_Cache = readInt64(pnIndexLength, -1);
  FTotalSpace_Cache = readInt64(pnTotalSpace, -1);
  FUnusedSpace_Cache = readInt64(pnUnusedSpace, -1);
  FComment_Cache = Comment();
  // Each row pairs a property number with the address of a member. The member's type matters too:
  // formatToStringHandle formats a row only if its pointer leads to an int64_t.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnComment, &FComment_Cache},         {pnCreateTime, &FCreatedData_Cache},
    {pnModifyTime, &FModifiedData_Cache}, {pnObjectID, &FOID_Cache},
    {pnNumberOfRows, &FRows_Cache},       {pnDataLength, &FDataLength_Cache},
    {pnIndexLength, &FIndexLength_Cache}, {pnTotalSpace, &FTotalSpace_Cache},
    {pnUnusedSpace, &FUnusedSpace_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMTable_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  // As gives null when the field has another type, so text rows such as the comment leave here
  // before the value is dereferenced. Changing the type of a size member would make its row lose
  // the special format without a compile error.
  const int64_t* value = objectPointer.As<int64_t>();
  if (!value)
    return false;
  if (objectEnum == pnObjectID) {
    HandledString = QString::number(*value);
    return true;
  }
  if (objectEnum == pnDataLength || objectEnum == pnIndexLength || objectEnum == pnTotalSpace ||
      objectEnum == pnUnusedSpace) {
    // The pane shows a size together with its bytes, while ColumnValue formats the same cached
    // numbers as kilobytes.
    HandledString = FormatByteSizeWithBytes(*value);
    return true;
  }
  // The row count has no special text, so even as an int64_t it ends here and is declined.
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
    // Resolved from the handle at each call, so the group's name is not part of the cached state.
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsMSSQL:
    return MsNumber(FRows_Cache);
  case loTableOIDMSSQL:
    return MsNumber(FOID_Cache);
  case loTableCreateDateMSSQL:
    return TextColumnValue(FCreatedData_Cache);
  case loTableModifyDateMSSQL:
    return TextColumnValue(FModifiedData_Cache);
  case loTableReservedSpaceMSSQL:
    return MsKiloBytes(FTotalSpace_Cache);
  case loTableDataSpaceMSSQL:
    return MsKiloBytes(FDataLength_Cache);
  case loTableIndexSpaceMSSQL:
    return MsKiloBytes(FIndexLength_Cache);
  case loTableUnusedSpaceMSSQL:
    return MsKiloBytes(FUnusedSpace_Cache);
  case loTableCommentMSSQL:
    return TextColumnValue(FComment_Cache);
  default:
    // No value means that the column is not answered by this class, which is different from a
    // column whose text is empty.
    return std::nullopt;
  }
}

// Columns.

TCMTableField_MSSQL::TCMTableField_MSSQL() : TCMTableField(MssqlTableFieldNumbers) {}

void TCMTableField_MSSQL::fetchProperties()
{
  // The base version goes first so that the nullability and the formatted type set below are the
  // values that remain.
  TCMTableField::fetchProperties();
  // The column's own three-state nullability, which the general cache has no number for here.
  FSQLServerIsNullable_Cache = SQLServerIsNullable();
  // Only the explicit No makes the column not nullable; the other states count as nullable. The
  // information row applies the same test, so the two must be changed together.
  FIsNullable_Cache = FSQLServerIsNullable_Cache != SQLServerTriStateBoolNo;
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  // The row is filed under the plain type's number but points to the formatted type, so the pane
  // shows the formatted one.
  addObjectInfoDict(pnFieldType, &FFormattedFieldType_Cache);
  addObjectInfoDict(pnIsNullable, &FSQLServerIsNullable_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
  addObjectInfoDict(pnDefaultValue, &FDefaultValue_Cache);
  addObjectInfoDict(pnDefaultValueType, &FDefaultValueType_Cache);
}

bool TCMTableField_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnIsNullable:
    HandledString = YesNoText(FSQLServerIsNullable_Cache != SQLServerTriStateBoolNo);
    return true;
  case pnDefaultValue:
  case pnDefaultValueType:
    // Type and value are two rows but give one combined text, since the value can only be
    // presented together with its kind.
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
  // The rows point to members, so the object must outlive their use, and a later fetch changes
  // what the same addresses hold.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnComment, &FComment_Cache},
    {pnOID, &FOID_Cache},
    {pnCreateTime, &FCreateTime_Cache},
    {pnModifyTime, &FModifyTime_Cache},
    {pnEncrypted, &FEncrypted_Cache},
    {pnSchemaBound, &FSchemaBound_Cache},
    {pnViewMetadata, &FViewMetadata_Cache},
    {pnWithCheckOption, &FWithCheckOption_Cache},
    {pnHasIndex, &FHasIndex_Cache},
    {pnHasReplicationFilter, &FHasReplicationFilter_Cache},
    {pnIndexable, &FIndexable_Cache},
    {pnIsSystemView, &FIsSystemView_Cache},
    {pnReplicated, &FReplicated_Cache},
    {pnUsesAnsiNulls, &FUsesAnsiNulls_Cache},
    {pnUsesQuotedIdentifier, &FUsesQuotedIdentifier_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMView_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != pnOID)
    return false;
  // The identifier is the one row with its own text here; the flags, times and comment are
  // declined with false.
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
    return TextColumnValue(FCreateTime_Cache);
  case loViewModifyDateMSSQL:
    return TextColumnValue(FModifyTime_Cache);
  case loViewCommentMSSQL:
    return TextColumnValue(FComment_Cache);
  case loViewSystemViewMSSQL:
    // The flags go through one shared helper, so the yes-or-no columns of views and triggers look
    // and sort alike.
    return FlagColumnValue(FIsSystemView_Cache);
  case loViewEncryptedMSSQL:
    return FlagColumnValue(FEncrypted_Cache);
  case loViewHasIndexMSSQL:
    return FlagColumnValue(FHasIndex_Cache);
  case loViewIndexableMSSQL:
    return FlagColumnValue(FIndexable_Cache);
  case loViewSchemaBoundMSSQL:
    return FlagColumnValue(FSchemaBound_Cache);
  case loViewUsesQuotedIdentifierMSSQL:
    return FlagColumnValue(FUsesQuotedIdentifier_Cache);
  case loViewUsesAnsiNullsMSSQL:
    return FlagColumnValue(FUsesAnsiNulls_Cache);
  case loViewReplicatedMSSQL:
    return FlagColumnValue(FReplicated_Cache);
  case loViewHasReplicationFilterMSSQL:
    return FlagColumnValue(FHasReplicationFilter_Cache);
  case loViewViewMetadataMSSQL:
    return FlagColumnValue(FViewMetadata_Cache);
  case loViewWithCheckOptionMSSQL:
    return FlagColumnValue(FWithCheckOption_Cache);
  default:
    return std::nullopt;
  }
}

// Index columns.

TCMIndexField_MSSQL::TCMIndexField_MSSQL()
{
  FNamePropertyIndex = pnName;
  FOldNamePropertyIndex = pnOldName;
  FDisplayNamePropertyIndex = pnDisplayName;
}

// Triggers.

TCMTrigger_MSSQL::TCMTrigger_MSSQL()
{
  FNamePropertyIndex = pnName;
  FOldNamePropertyIndex = pnOldName;
  FDisplayNamePropertyIndex = pnDisplayName;
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

void TCMTrigger_MSSQL::fetchProperties()
{
  // No base version is called, so the name, display name and group handle have to be filled here
  // along with the trigger's own properties. Leaving one out would keep the value of an earlier
  // fetch, or the initial one.
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FTriggerType_Cache = static_cast<TCMTriggerType_MSSQL>(readInt(pnTriggerType, -1));
  // A table's trigger shows no schema; a view's the name of its schema.
  FSchemaName_Cache =
    dynamic_cast<TCMTable*>(ObtainCMBase(GetCCParent(), false)) ? QString() : FetchNameOfHandle(GetCCSchema());
  FObjectName_Cache = readString(pnObjectName, -1);
  FFires_Cache = static_cast<TCMTriggerFire_MSSQL>(readInt(pnFires, -1));
  FExecuteAs_Cache = static_cast<TCMTriggerExecuteAs_MSSQL>(readInt(pnExecuteAs, -1));
  FExecuteAsUser_Cache = readString(pnExecuteAsUser, -1);
  FDefinitionType_Cache = static_cast<TCMTriggerDefinitionType_MSSQL>(readInt(pnDefinitionType, -1));
  FDefinition_Cache = readString(pnDefinition, -1);
  FAssemblyMethod_Cache = readString(pnAssemblyMethod, -1);
  // Parsed to a time value, which lets the columns sort by time and lets InfoTime recognise 0.
  FCreateTime_Cache = ParseDateTimeString(readString(pnCreateTime, -1));
  FModifyTime_Cache = ParseDateTimeString(readString(pnModifyTime, -1));
  FComment_Cache = readString(pnComment, -1);
  FOID_Cache = readUInt(pnOID, -1);
  FIsEnabled_Cache = readBool(pnIsEnabled, -1);
  FIsEventInsert_Cache = readBool(pnIsEventInsert, -1);
  FIsEventUpdate_Cache = readBool(pnIsEventUpdate, -1);
  FIsEventDelete_Cache = readBool(pnIsEventDelete, -1);
  // Has to follow the three event flags, because the text is put together from their fresh values.
  // The flags have no rows of their own; this string stands for them in the pane.
  FEventsString_Cache = SqlServerTriggerEvents(FIsEventInsert_Cache, FIsEventUpdate_Cache, FIsEventDelete_Cache);
  FIsEncrypted_Cache = readBool(pnIsEncrypted, -1);
  FIsNotForReplication_Cache = readBool(pnIsNotForReplication, -1);
  FIsWithAppend_Cache = readBool(pnIsWithAppend, -1);
  // The custom user has no row either: its name appears in the execute-as row when that mode is
  // set.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnTriggerType, &FTriggerType_Cache},
    {pnObjectName, &FObjectName_Cache},
    {pnFires, &FFires_Cache},
    {pnExecuteAs, &FExecuteAs_Cache},
    {pnDefinitionType, &FDefinitionType_Cache},
    {pnDefinition, &FDefinition_Cache},
    {pnAssemblyMethod, &FAssemblyMethod_Cache},
    {pnCreateTime, &FCreateTime_Cache},
    {pnModifyTime, &FModifyTime_Cache},
    {pnComment, &FComment_Cache},
    {pnOID, &FOID_Cache},
    {pnIsEnabled, &FIsEnabled_Cache},
    {pnIsEncrypted, &FIsEncrypted_Cache},
    {pnIsNotForReplication, &FIsNotForReplication_Cache},
    {pnIsWithAppend, &FIsWithAppend_Cache},
    {pnEvents, &FEventsString_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
  // The schema's name goes into a separate dictionary under the general name number, since it
  // describes another object than the trigger. SubObjectPropertyHandle fetches it from there.
  addObjectCustomInfoDict(CMDbObjectProperty::pnName, &FSchemaName_Cache, FSchemaPropertyDict);
}

bool TCMTrigger_MSSQL::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  // Writes only for the schema's name, and only once fetchProperties has registered it; otherwise
  // HandledString keeps what the caller passed in. For a table's trigger the registered name is
  // empty, so the string is set to empty. The result is true in each of these cases, so it does
  // not tell whether anything was written.
  if (SubObjectIdentifer == int32_t(TCMObjectType::Schema_MSSQL) && objectEnum == CMDbObjectProperty::pnName)
    if (const QString* name = FSchemaPropertyDict.value(CMDbObjectProperty::pnName).As<QString>())
      HandledString = *name;
  return true;
}

bool TCMTrigger_MSSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnTriggerType:
    HandledString = SQLServerTriggerTypeText(FTriggerType_Cache);
    return true;
  case pnFires:
    HandledString = SQLServerTriggerFireText(FFires_Cache);
    return true;
  case pnExecuteAs:
    // Mode and user are cached apart and joined only here and in ColumnValue, so both must come
    // from the same fetch.
    HandledString = SQLServerTriggerExecuteAsText(FExecuteAs_Cache, FExecuteAsUser_Cache);
    return true;
  case pnDefinitionType:
    HandledString = SQLServerTriggerDefinitionTypeText(FDefinitionType_Cache);
    return true;
  case pnCreateTime:
    HandledString = InfoTime(FCreateTime_Cache);
    return true;
  case pnModifyTime:
    HandledString = InfoTime(FModifyTime_Cache);
    return true;
  case pnOID:
    HandledString = QString::number(FOID_Cache);
    return true;
  case pnIsEnabled:
    HandledString = EnabledDisabledText(FIsEnabled_Cache);
    return true;
  default:
    return false;
  }
}

std::optional<TCMColumnValue> TCMTrigger_MSSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  // A call without a column is treated like one for the name, which gives the trigger a usable
  // default text and sort order.
  case loNone:
  case loName:
    return TCMColumnValue{FName_Cache, FName_Cache};
  case loTriggerTypeMSSQL:
    // The type's number is the sort value, so "Table" (0) and "View" (1) are ordered by their
    // stored values and not by their labels. The fire and definition type columns do the same.
    return TCMColumnValue{SQLServerTriggerTypeText(FTriggerType_Cache), int32_t(FTriggerType_Cache)};
  case loTriggerTableSchemaMSSQL: {
    // Looks up the schema anew and does not use FSchemaName_Cache, which is empty for a table's
    // trigger; the list shows the schema for these triggers too.
    const QString schema = FetchNameOfHandle(GetCCSchema());
    return TextColumnValue(schema);
  }
  case loTriggerTableNameMSSQL:
    return TextColumnValue(FObjectName_Cache);
  case loTriggerFireMSSQL:
    return TCMColumnValue{SQLServerTriggerFireText(FFires_Cache), int32_t(FFires_Cache)};
  case loTriggerDefinitionTypeMSSQL:
    return TCMColumnValue{SQLServerTriggerDefinitionTypeText(FDefinitionType_Cache), int32_t(FDefinitionType_Cache)};
  case loTriggerExecuteAsMSSQL:
    // The mode, then within one mode the user.
    return TCMColumnValue{SQLServerTriggerExecuteAsText(FExecuteAs_Cache, FExecuteAsUser_Cache),
                          QString::number(int32_t(FExecuteAs_Cache)) + u'\t' + FExecuteAsUser_Cache};
  case loTriggerEncryptedMSSQL:
    return FlagColumnValue(FIsEncrypted_Cache);
  case loTriggerNotForReplMSSQL:
    return FlagColumnValue(FIsNotForReplication_Cache);
  case loTriggerWithAppendMSSQL:
    return FlagColumnValue(FIsWithAppend_Cache);
  case loTriggerEnabledMSSQL:
    // Sorts by the flag itself, so the order does not depend on the wording of the two texts.
    return TCMColumnValue{EnabledDisabledText(FIsEnabled_Cache), FIsEnabled_Cache};
  case loTriggerCreateTimeMSSQL:
    return MsTime(FCreateTime_Cache);
  case loTriggerModifyTimeMSSQL:
    return MsTime(FModifyTime_Cache);
  case loTriggerCommentMSSQL:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_MSSQL::TCMCheck_MSSQL() : TCMCheck(MssqlCheckNumbers) {}

void TCMCheck_MSSQL::fetchProperties()
{
  // The expression, comment and enabled state are covered by MssqlCheckNumbers and belong to the
  // base class's part; only the replication flag is read here. The four rows are registered after
  // both steps, in the order expression, comment, replication, enabled.
  TCMCheck::fetchProperties();
  FIsNotForReplication_Cache = readBool(pnIsNotForReplication, -1);
  addObjectInfoDict(pnExpression, &FExpression_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
  addObjectInfoDict(pnIsNotForReplication, &FIsNotForReplication_Cache);
  addObjectInfoDict(pnIsEnabled, &FIsEnabled_Cache);
}
