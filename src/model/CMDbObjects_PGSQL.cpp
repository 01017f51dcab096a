#include "model/CMDbObjects_PGSQL.h"

#include "model/CMObjectType.h"

using namespace Qt::StringLiterals;

namespace {

QString PgCompatibilityName(int32_t value)
{
  static const char* const names[] = {"", "Oracle", "MySQL", "Teradata", "PostgreSQL", "M-Compatibility"};
  return value >= 0 && value <= 5 ? QString::fromLatin1(names[value]) : QString();
}

QString PgDistributedTypeName(int32_t value)
{
  static const char* const names[] = {"", "Replication", "Hash", "Range", "List", "Round Robin"};
  return value >= 0 && value <= 5 ? QString::fromLatin1(names[value]) : QString();
}

QString PgTriggerTypeName(int32_t value)
{
  switch (value) {
  case TableTypeNormalTable_PGSQL:
    return u"TABLE"_s;
  case TableTypeForeignTable_PGSQL:
    return u"FOREIGN TABLE"_s;
  case TableTypeView_PGSQL:
    return u"VIEW"_s;
  default:
    return QString();
  }
}

struct TPgTableType {
  const char* Short;
  const char* Long;
};

TPgTableType PgTableType(TCMObjectType type)
{
  switch (type) {
  case TCMObjectType::TableForeign_PGSQL:
    return {"Foreign", "Foreign Table"};
  case TCMObjectType::TablePartitioned_PGSQL:
    return {"Partitioned", "Partitioned Table"};
  case TCMObjectType::TableRedshiftExternal_PGSQL:
    return {"External", "External Table"};
  default:
    return {"Normal", "Table"};
  }
}

QString PgFillFactorText(int32_t value) { return value > 0 ? QString::number(value) : QString(); }

TCMColumnValue PgText(const QString& text) { return {text, text}; }
TCMColumnValue PgFlag(bool value) { return {YesNoText(value), value}; }
template <class TNumber>
TCMColumnValue PgNumber(TNumber value)
{
  return {QString::number(value), QVariant::fromValue(value)};
}

// The kind's property numbers.

const TCMCatalogNumbers PgsqlCatalogNumbers{
  .SavedQueries = true,
  .Lists = {{TCMCatalogList::Casts, 23}, {TCMCatalogList::ForeignServers, 24}, {TCMCatalogList::Languages, 25}},
};

const TCMSchemaNumbers PgsqlSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .Reports = true,
  .TableProfiles = true,
  .Charset = 43,
  .Collation = 44,
  .Lists =
    {
      {TCMSchemaList::Table, 17},
      {TCMSchemaList::View, 18},
      {TCMSchemaList::MaterializedView, 19},
      {TCMSchemaList::Function, 20},
      {TCMSchemaList::Aggregate, 21},
      {TCMSchemaList::Conversion, 22},
      {TCMSchemaList::Domain, 23},
      {TCMSchemaList::Index, 24},
      {TCMSchemaList::Operator, 25},
      {TCMSchemaList::OperatorClass, 26},
      {TCMSchemaList::Package, 27},
      {TCMSchemaList::Sequence, 28},
      {TCMSchemaList::Synonym, 29},
      {TCMSchemaList::Trigger, 30},
      {TCMSchemaList::Type, 31},
      {TCMSchemaList::TableImportProfile, 32},
      {TCMSchemaList::TableExportProfile, 33},
      {TCMSchemaList::ViewExportProfile, 34},
      {TCMSchemaList::MaterializedViewExportProfile, 35},
      {TCMSchemaList::BackupProfile, 36},
      {TCMSchemaList::TableVGroup, 37},
      {TCMSchemaList::ViewVGroup, 38},
      {TCMSchemaList::MaterializedViewVGroup, 39},
      {TCMSchemaList::FunctionVGroup, 40},
      {TCMSchemaList::IndexVGroup, 41},
      {TCMSchemaList::TriggerVGroup, 42},
    },
};

const TCMTableFieldNumbers PgsqlTableFieldNumbers{
  .Keys = {{fkFieldType, 4}, {fkLength, 8}, {fkDecimals, 9}, {fkIsNullable, 13}, {fkComment, 16}, {fkDefaultValue, 15}},
  .DefaultValueType = 14,
};

const TCMViewNumbers PgsqlViewNumbers{
  .VirtualGroup = 3,
  .Keys = {{vkDefinition, 5},
           {vkComment, 4},
           {vkOwner, 6},
           {vkSecurityBarrier, 7},
           {vkCheckOption, 8},
           {vkOID, 10},
           {vkACL, 12},
           {vkSchemaName, 13}},
};

const TCMCheckNumbers PgsqlCheckNumbers{
  .Keys = {{ckExpression, 3}, {ckComment, 4}, {ckIsNoInherit, 5}},
};

} // namespace

// Databases.

TCMCatalog_PGSQL::TCMCatalog_PGSQL() : TCMCatalog(PgsqlCatalogNumbers) {}

QString TCMCatalog_PGSQL::GetDisplayName()
{
  QString name = TCMCatalog::GetDisplayName();
  if (name.isEmpty())
    name = GetName();
  if (!AllowConn())
    name += u" (Disallowed)"_s;
  return name;
}

void TCMCatalog_PGSQL::fetchProperties()
{
  TCMCatalog::fetchProperties();
  FOID_Cache = OID();
  FIsSystemItem_Cache = IsSystemItem();
  FAllowConn_Cache = AllowConn();
  FComment_Cache = readString(14, -1);
  FOwner_Cache = readString(7, -1);
  FEncodingName_Cache = readString(11, -1);
  FCollationOrder_Cache = readString(17, -1);
  FTablespace_Cache = readString(8, -1);
  FConnectionLimit_Cache = readInt(12, -1);
  FDBCompatibility_Cache = static_cast<TCMCompatibleDatabaseType_PGSQL>(readInt(28, -1));
  addObjectInfoDict(15, &FOID_Cache);
  addObjectInfoDict(7, &FOwner_Cache);
  addObjectInfoDict(8, &FTablespace_Cache);
  addObjectInfoDict(11, &FEncodingName_Cache);
  addObjectInfoDict(17, &FCollationOrder_Cache);
  addObjectInfoDict(12, &FConnectionLimit_Cache);
  addObjectInfoDict(28, &FDBCompatibility_Cache);
  addObjectInfoDict(14, &FComment_Cache);
}

bool TCMCatalog_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 12:
    HandledString = FConnectionLimit_Cache < 0 ? u"N/A"_s : QString::number(FConnectionLimit_Cache);
    return true;
  case 15:
    HandledString = QString::number(FOID_Cache);
    return true;
  case 28:
    HandledString = PgCompatibilityName(FDBCompatibility_Cache);
    return true;
  default:
    return false;
  }
}

// Schemas.

TCMSchema_PGSQL::TCMSchema_PGSQL() : TCMSchema(PgsqlSchemaNumbers) {}

void TCMSchema_PGSQL::fetchProperties()
{
  TCMSchema::fetchProperties();
  FOID_Cache = readUInt(15, -1);
  FIsSystemItem_Cache = readBool(16, -1);
  FComment_Cache = readString(14, -1);
  FOwner_Cache = readString(12, -1);
  FCharset_Cache = Charset();
  FCollation_Cache = Collation();
  addObjectInfoDict(15, &FOID_Cache);
  addObjectInfoDict(44, &FCollation_Cache);
  addObjectInfoDict(43, &FCharset_Cache);
  addObjectInfoDict(12, &FOwner_Cache);
  addObjectInfoDict(14, &FComment_Cache);
}

bool TCMSchema_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 15)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}

// Tables.

TCMTable_PGSQL::TCMTable_PGSQL()
{
  AssignNameNumbers(*this, 3);
  FVirtualGroupPropertyIndex = 4;
}

QString TCMTable_PGSQL::InheritTableText()
{
  QStringList names;
  const uint32_t count = InheritFromTablesCount();
  for (uint32_t i = 0; i < count; ++i)
    names.append(GetInheritFromTables(i));
  return names.join(u", "_s);
}

QString TCMTable_PGSQL::GetObjectTypeString()
{
  if (IsIncompatible())
    return u"Unknown"_s;
  return QString::fromLatin1(PgTableType(GetObjectType()).Long);
}

void TCMTable_PGSQL::fetchProperties()
{
  TCMBase::fetchProperties();
  FOID_Cache = OID();
  FIsSystemItem_Cache = readBool(6, -1);
  FOwner_Cache = Owner();
  FComment_Cache = Comment();
  FRows_Cache = static_cast<uint64_t>(Rows());
  FFillFactor_Cache = readInt(12, -1);
  FHasOIDs_Cache = readBool(7, -1);
  FInheritFromTablesCount_Cache = InheritFromTablesCount();
  FIsInheritTables_Cache = readBool(28, -1);
  FTablespace_Cache = readString(14, -1);
  FACL_Cache = readString(40, -1);
  FOrientation_Cache = readString(41, -1).toUpper();
  FStorageType_Cache = readString(42, -1).toUpper();
  FColVersion_Cache = readString(49, -1).toUpper();
  FCharset_Cache = readString(50, -1);
  FCollation_Cache = readString(51, -1);
  FForeignServer_Cache = readString(25, -1);
  FForeignTableOptions_Cache = readString(27, -1);
  FPartitionOfSchema_Cache = readString(31, -1);
  FPartitionOfTable_Cache = readString(32, -1);
  FIsPartition_Cache = readBool(29, -1);
  FPartitioningStrategy_Cache = readInt(30, -1);
  FDistributedType_Cache = readInt(45, -1);
  FTableTypeStr_Cache = QString::fromLatin1(PgTableType(GetObjectType()).Short);
  FInheritTable_Cache = InheritTableText();
  addObjectInfoDict(5, &FOID_Cache);
  addObjectInfoDict(8, &FOwner_Cache);
  addObjectInfoDict(10, &FRows_Cache);
  addObjectInfoDict(2, &FTableTypeStr_Cache);
  addObjectInfoDict(25, &FForeignServer_Cache);
  addObjectInfoDict(27, &FForeignTableOptions_Cache);
  addObjectInfoDict(41, &FOrientation_Cache);
  addObjectInfoDict(42, &FStorageType_Cache);
  addObjectInfoDict(49, &FColVersion_Cache);
  addObjectInfoDict(50, &FCharset_Cache);
  addObjectInfoDict(51, &FCollation_Cache);
  addObjectInfoDict(45, &FDistributedType_Cache);
  addObjectInfoDict(32, &FPartitionOfTable_Cache);
  addObjectInfoDict(14, &FTablespace_Cache);
  addObjectInfoDict(11, &FInheritTable_Cache);
  addObjectInfoDict(7, &FHasOIDs_Cache);
  addObjectInfoDict(12, &FFillFactor_Cache);
  addObjectInfoDict(40, &FACL_Cache);
  addObjectInfoDict(9, &FComment_Cache);
}

bool TCMTable_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 2:
    HandledString = FTableTypeStr_Cache;
    return true;
  case 5:
    HandledString = QString::number(FOID_Cache);
    return true;
  case 12:
    HandledString = PgFillFactorText(FFillFactor_Cache);
    return true;
  case 45:
    HandledString = PgDistributedTypeName(FDistributedType_Cache);
    return true;
  default:
    return false;
  }
}

void TCMTable_PGSQL::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMTable_PGSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupPGSQL:
    return PgText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsPGSQL:
    return PgNumber(FRows_Cache);
  case loTableInheritsTablesPGSQL:
    return PgFlag(FIsInheritTables_Cache);
  case loTableInheritedCountPGSQL:
    return PgNumber(FInheritFromTablesCount_Cache);
  case loTableHasOIDPGSQL:
    return PgFlag(FHasOIDs_Cache);
  case loTableSystemTablePGSQL:
    return PgFlag(FIsSystemItem_Cache);
  case loTableFillFactorPGSQL:
    return TCMColumnValue{PgFillFactorText(FFillFactor_Cache), FFillFactor_Cache};
  case loTableOwnerPGSQL:
    return PgText(FOwner_Cache);
  case loTableOIDPGSQL:
    return PgNumber(FOID_Cache);
  case loTableTypePGSQL:
    return TCMColumnValue{FTableTypeStr_Cache, int32_t(GetObjectType())};
  case loTablePartitionOfPGSQL:
    return PgText(FPartitionOfTable_Cache);
  case loTableCommentPGSQL:
    return PgText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Table fields.

TCMTableField_PGSQL::TCMTableField_PGSQL() : TCMTableField(PgsqlTableFieldNumbers) {}

void TCMTableField_PGSQL::fetchProperties()
{
  TCMTableField::fetchProperties();
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  addObjectInfoDict(4, &FFormattedFieldType_Cache);
  addObjectInfoDict(13, &FIsNullable_Cache);
  addObjectInfoDict(15, &FDefaultValue_Cache);
  addObjectInfoDict(16, &FComment_Cache);
}

bool TCMTableField_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == 13) {
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  }
  if (objectEnum == 15) {
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  }
  return false;
}

// Views.

TCMView_PGSQL::TCMView_PGSQL() : TCMColumnsOfKind(PgsqlViewNumbers) {}

void TCMView_PGSQL::fetchProperties()
{
  TCMView::fetchProperties();
  FIsSystemItem_Cache = IsSystemItem();
  addObjectInfoDict(10, &FOID_Cache);
  addObjectInfoDict(6, &FOwner_Cache);
  addObjectInfoDict(5, &FDefinition_Cache);
  addObjectInfoDict(12, &FACL_Cache);
  addObjectInfoDict(4, &FComment_Cache);
}

bool TCMView_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 10)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}

void TCMView_PGSQL::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_PGSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewGroupPGSQL:
    return PgText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loViewOwnerPGSQL:
    return PgText(FOwner_Cache);
  case loViewOIDPGSQL:
    return PgNumber(FOID_Cache);
  case loViewCommentPGSQL:
    return PgText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Materialized views.

TCMMaterializedView_PGSQL::TCMMaterializedView_PGSQL()
{
  AssignNameNumbers(*this);
  FDefinitionPropertyIndex = 5;
  FCommentPropertyIndex = 4;
  FFieldListPropertyIndex = 16;
}

void TCMMaterializedView_PGSQL::fetchProperties()
{
  TCMMaterializedView::fetchProperties();
  FOwner_Cache = Owner();
  FIsPopulated_Cache = IsPopulated();
  addObjectInfoDict(6, &FOwner_Cache);
  addObjectInfoDict(5, &FDefinition_Cache);
  addObjectInfoDict(20, &FIsPopulated_Cache);
  addObjectInfoDict(4, &FComment_Cache);
}

// Index fields.

TCMIndexField_PGSQL::TCMIndexField_PGSQL()
{
  AssignNameNumbers(*this);
  FOrderPropertyIndex = 7;
}

// Triggers.

TCMTrigger_PGSQL::TCMTrigger_PGSQL()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = 3;
}

QString TCMTrigger_PGSQL::TriggerEventsText()
{
  const std::pair<int32_t, const char*> events[] = {{12, "INSERT"}, {13, "DELETE"}, {14, "UPDATE"}, {15, "TRUNCATE"}};
  QStringList fired;
  for (const auto& [number, word] : events)
    if (readBool(number, -1))
      fired.append(QString::fromLatin1(word));
  return fired.join(u" or "_s);
}

void TCMTrigger_PGSQL::fetchProperties()
{
  TCMBase::fetchProperties();
  FOID_Cache = readUInt(4, -1);
  FIsSystemItem_Cache = readBool(5, -1);
  FTriggerType_Cache = static_cast<TCMTableType_PGSQL>(readInt(9, -1));
  FTableName_Cache = readString(10, -1);
  FFireTime_Cache = readString(11, -1);
  FTriggerEvents_Cache = TriggerEventsText();
  FIsConstraint_Cache = readBool(8, -1);
  FFunctionName_Cache = readString(18, -1);
  FFunctionArgument_Cache = readString(20, -1);
  FForeach_Cache = readString(17, -1);
  FIsDeferrable_Cache = readBool(22, -1);
  FComment_Cache = readString(6, -1);
  addObjectInfoDict(4, &FOID_Cache);
  addObjectInfoDict(9, &FTriggerType_Cache);
  addObjectInfoDict(10, &FTableName_Cache);
  addObjectInfoDict(17, &FForeach_Cache);
  addObjectInfoDict(11, &FFireTime_Cache);
  addObjectInfoDict(27, &FTriggerEvents_Cache);
  addObjectInfoDict(8, &FIsConstraint_Cache);
  addObjectInfoDict(18, &FFunctionName_Cache);
  addObjectInfoDict(20, &FFunctionArgument_Cache);
  addObjectInfoDict(22, &FIsDeferrable_Cache);
  addObjectInfoDict(6, &FComment_Cache);
}

bool TCMTrigger_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == 4) {
    HandledString = QString::number(FOID_Cache);
    return true;
  }
  if (objectEnum == 9) {
    HandledString = PgTriggerTypeName(FTriggerType_Cache);
    return true;
  }
  return false;
}

std::optional<TCMColumnValue> TCMTrigger_PGSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypePGSQL:
    return PgText(PgTriggerTypeName(FTriggerType_Cache));
  case loTriggerTableNamePGSQL:
    return PgText(FTableName_Cache);
  case loTriggerFirePGSQL:
    return PgText(FFireTime_Cache);
  case loTriggerIsConstraintPGSQL:
    return PgFlag(FIsConstraint_Cache);
  case loTriggerFunctionNamePGSQL:
    return PgText(FFunctionName_Cache);
  case loTriggerFunctionArgumentsPGSQL:
    return PgText(FFunctionArgument_Cache);
  case loTriggerForEachPGSQL:
    return PgText(FForeach_Cache);
  case loTriggerDeferrablePGSQL:
    return PgFlag(FIsDeferrable_Cache);
  case loTriggerCommentPGSQL:
    return PgText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_PGSQL::TCMCheck_PGSQL() : TCMCheck(PgsqlCheckNumbers)
{
  addObjectInfoDict(3, &FExpression_Cache);
  addObjectInfoDict(5, &FIsNoInherit_Cache);
  addObjectInfoDict(4, &FComment_Cache);
}

// Exclusion constraints and rules: named objects without an old name, a group or a cloud state.

namespace {

void AssignNameAndDisplayNumbers(TCMBase& object)
{
  object.FNamePropertyIndex = 0;
  object.FDisplayNamePropertyIndex = 2;
}

void FetchNames(TCMBase& object)
{
  object.FName_Cache = object.GetName();
  object.FDisplayName_Cache = object.GetDisplayName();
}

} // namespace

TCMExclude_PGSQL::TCMExclude_PGSQL() { AssignNameAndDisplayNumbers(*this); }

void TCMExclude_PGSQL::fetchProperties()
{
  FetchNames(*this);
  FComment_Cache = Comment();
  addObjectInfoDict(11, &FComment_Cache);
}

TCMExcludeElement_PGSQL::TCMExcludeElement_PGSQL() { AssignNameAndDisplayNumbers(*this); }

void TCMExcludeElement_PGSQL::fetchProperties() { FetchNames(*this); }

TCMRule_PGSQL::TCMRule_PGSQL() { AssignNameAndDisplayNumbers(*this); }

void TCMRule_PGSQL::fetchProperties()
{
  FetchNames(*this);
  FOID_Cache = static_cast<uint32_t>(OID());
  FIsEnabled_Cache = IsEnabled();
  FComment_Cache = Comment();
  addObjectInfoDict(10, &FOID_Cache);
  addObjectInfoDict(9, &FIsEnabled_Cache);
  addObjectInfoDict(4, &FComment_Cache);
}

bool TCMRule_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 10)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}
