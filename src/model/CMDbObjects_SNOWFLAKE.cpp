#include "model/CMDbObjects_SNOWFLAKE.h"

#include "model/CMObjectType.h"

#include "core/SizeDateTexts.h"

using namespace Qt::StringLiterals;

namespace {

TCMColumnValue SfText(const QString& text) { return {text, text}; }
TCMColumnValue SfFlag(bool value) { return {YesNoText(value), value}; }
QString OnOffText(bool value) { return value ? u"On"_s : u"Off"_s; }

QStringList ReadTexts(TCMObject& object, int32_t list)
{
  QStringList texts;
  const uint32_t count = object.readListCount(list);
  for (uint32_t i = 0; i < count; ++i)
    texts.append(object.readString(list, i));
  return texts;
}

// The property numbers of ODBC and Snowflake.

const TCMCatalogNumbers OdbcCatalogNumbers{};

const TCMSchemaNumbers OdbcSchemaNumbers{
  .Lists = {{TCMSchemaList::Table, TCMSchema_ODBC::pnTables}, {TCMSchemaList::View, TCMSchema_ODBC::pnViews}}};

const TCMViewNumbers OdbcViewNumbers{.Keys = {{vkComment, TCMView_ODBC::pnComment}}};

const TCMTableFieldNumbers OdbcTableFieldNumbers{
  .Keys = {{fkFieldType, TCMTableField_ODBC::pnFieldType},
           {fkLength, TCMTableField_ODBC::pnLength},
           {fkScale, TCMTableField_ODBC::pnScale},
           {fkIsNullable, TCMTableField_ODBC::pnIsNullable},
           {fkComment, TCMTableField_ODBC::pnComment},
           {fkDefaultValue, TCMTableField_ODBC::pnDefaultValue}},
  .DefaultValueType = TCMTableField_ODBC::pnDefaultValueType,
};

const TCMCatalogNumbers SnowflakeCatalogNumbers{
  .SavedQueries = true,
  .Lists = {{TCMCatalogList::DatabaseRoles, 7}},
};

const TCMSchemaNumbers SnowflakeSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .TableProfiles = true,
  .Lists =
    {
      {TCMSchemaList::Table, 13},
      {TCMSchemaList::MaterializedView, 14},
      {TCMSchemaList::View, 15},
      {TCMSchemaList::Sequence, 16},
      {TCMSchemaList::DroppedTable, 17},
      {TCMSchemaList::Function, 18},
      {TCMSchemaList::TableImportProfile, 19},
      {TCMSchemaList::TableExportProfile, 20},
      {TCMSchemaList::BackupProfile, 23},
      {TCMSchemaList::TableVGroup, 24},
      {TCMSchemaList::ViewVGroup, 25},
      {TCMSchemaList::MaterializedViewVGroup, 26},
      {TCMSchemaList::FunctionVGroup, 27},
    },
};

const TCMViewNumbers SnowflakeViewNumbers{
  .VirtualGroup = 3,
  .Keys = {{vkDefinition, 4}, {vkOwner, 11}, {vkComment, 13}},
};

// The driver's type name is 3, like the field type.
const TCMTableFieldNumbers SnowflakeTableFieldNumbers{
  .Keys = {{fkFieldType, 3}, {fkLength, 4}, {fkScale, 5}, {fkIsNullable, 6}, {fkComment, 7}, {fkDefaultValue, 9}},
  .DefaultValueType = 8,
};

} // namespace

// ODBC.

TCMCatalog_ODBC::TCMCatalog_ODBC() : TCMCatalog(OdbcCatalogNumbers) {}

TCMSchema_ODBC::TCMSchema_ODBC() : TCMSchema(OdbcSchemaNumbers) {}

TCMTable_ODBC::TCMTable_ODBC()
{
  AssignNameNumbers(*this);
  FComment_Cache.clear();
}

void TCMTable_ODBC::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FComment_Cache = Comment();
}

TCMView_ODBC::TCMView_ODBC() : TCMView(OdbcViewNumbers) {}

TCMTableField_ODBC::TCMTableField_ODBC() : TCMTableField_ODBC(OdbcTableFieldNumbers, pnFieldTypeName) {}

TCMTableField_ODBC::TCMTableField_ODBC(const TCMTableFieldNumbers& numbers, int32_t typeNameNumber)
    : TCMTableField(numbers), FTypeNamePropertyIndex(typeNameNumber)
{}

int32_t TCMTableField_ODBC::GetPropertyIndex(int32_t key)
{
  return key == FieldTypeNameKey ? FTypeNamePropertyIndex : TCMTableField::GetPropertyIndex(key);
}

// Snowflake databases.

TCMCatalog_SNOWFLAKE::TCMCatalog_SNOWFLAKE() : TCMCatalog(SnowflakeCatalogNumbers) {}

QString TCMCatalog_SNOWFLAKE::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"Standard", "Share", "Application", "Application Package"};
  return objectEnum == 8 && convertEnum >= 0 && convertEnum <= 3 ? QString::fromLatin1(types[convertEnum]) : QString();
}

void TCMCatalog_SNOWFLAKE::fetchProperties()
{
  TCMCatalog::fetchProperties();
  FCatalogType_Cache = static_cast<TCMCatalogType_SNOWFLAKE>(readInt(8, -1));
  FIsPrimaryReplication_Cache = readBool(9, -1);
  FReplicationAllowedAccountNames_Cache = ReadTexts(*this, 10);
  FFailoverAllowedAccountNames_Cache = ReadTexts(*this, 11);
  FComment_Cache = readString(25, -1);
  addObjectInfoDict(8, &FCatalogType_Cache);
  addObjectInfoDict(9, &FIsPrimaryReplication_Cache);
  addObjectInfoDict(25, &FComment_Cache);
}

bool TCMCatalog_SNOWFLAKE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 8:
    HandledString = enumToString(8, FCatalogType_Cache);
    return true;
  case 9:
    HandledString = FIsPrimaryReplication_Cache ? u"Primary"_s : u"Secondary"_s;
    return true;
  default:
    return false;
  }
}

// Snowflake schemas.

TCMSchema_SNOWFLAKE::TCMSchema_SNOWFLAKE() : TCMSchema(SnowflakeSchemaNumbers) {}

void TCMSchema_SNOWFLAKE::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsSystemItem_Cache = readBool(12, -1);
  FComment_Cache = readString(39, -1);
  addObjectInfoDict(39, &FComment_Cache);
}

// Snowflake tables.

TCMTable_SNOWFLAKE::TCMTable_SNOWFLAKE() { FVirtualGroupPropertyIndex = 3; }

QString TCMTable_SNOWFLAKE::DurationText(int32_t duration)
{
  static const char* const names[] = {"Default", "Permanent", "Transient", "Temporary"};
  return duration >= 0 && duration <= 3 ? QString::fromLatin1(names[duration]) : QString();
}

int32_t TCMTable_SNOWFLAKE::GetImageIndex() { return FIsDropped_Cache ? 460 : TCMTable_ODBC::GetImageIndex(); }

QString TCMTable_SNOWFLAKE::GetImage64Str()
{
  return FIsDropped_Cache ? u"TABLE_DROPPED_64"_s : TCMTable_ODBC::GetImage64Str();
}

QString TCMTable_SNOWFLAKE::GetObjectTypeString()
{
  if (IsIncompatible())
    return u"Unknown"_s;
  switch (static_cast<TCMObjectType>(GetObjectType())) {
  case TCMObjectType::Table_SNOWFLAKE:
    return u"Standard Table"_s;
  case TCMObjectType::TableHybrid_SNOWFLAKE:
    return u"Hybrid Table"_s;
  case TCMObjectType::TableDynamic_SNOWFLAKE:
    return u"Dynamic Table"_s;
  default:
    return u"Table"_s;
  }
}

bool TCMTable_SNOWFLAKE::typeEquals(TCMBase* AObject)
{
  const auto* other = dynamic_cast<TCMTable_SNOWFLAKE*>(AObject);
  return other && other->FIsDropped_Cache == FIsDropped_Cache;
}

void TCMTable_SNOWFLAKE::fetchProperties()
{
  TCMTable_ODBC::fetchProperties();
  switch (static_cast<TCMObjectType>(GetObjectType())) {
  case TCMObjectType::Table_SNOWFLAKE:
    FTableType_Cache = u"Standard"_s;
    break;
  case TCMObjectType::TableHybrid_SNOWFLAKE:
    FTableType_Cache = u"Hybrid"_s;
    break;
  case TCMObjectType::TableDynamic_SNOWFLAKE:
    FTableType_Cache = u"Dynamic"_s;
    break;
  default:
    FTableType_Cache.clear();
  }
  FDuration_Cache = static_cast<TCMTableDuration_SNOWFLAKE>(readInt(11, -1));
  FDurationStr_Cache = DurationText(FDuration_Cache);
  FClusterBy_Cache = readString(17, -1);
  FCreatedOn_Cache = readString(18, -1);
  FRows_Cache = readUInt64(19, -1);
  FBytes_Cache = readUInt64(20, -1);
  FOwner_Cache = readString(21, -1);
  FRetentionTime_Cache = readString(22, -1);
  FAutomaticClustering_Cache = readBool(23, -1);
  FChangeTracking_Cache = readBool(15, -1);
  FEnableSchemaEvolution_Cache = readBool(12, -1);
  FOwnerRoleType_Cache = readString(24, -1);
  FSearchOptimizationEnabled_Cache = readBool(25, -1);
  FSearchOptimizationProgress_Cache = readUInt64(26, -1);
  FSearchOptimizationBytes_Cache = readUInt64(27, -1);
  FIsDropped_Cache = readBool(35, -1);
  FDroppedOn_Cache = readString(36, -1);
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {9, &FComment_Cache},
    {11, &FDurationStr_Cache},
    {12, &FEnableSchemaEvolution_Cache},
    {15, &FChangeTracking_Cache},
    {17, &FClusterBy_Cache},
    {18, &FCreatedOn_Cache},
    {19, &FRows_Cache},
    {20, &FBytes_Cache},
    {21, &FOwner_Cache},
    {22, &FRetentionTime_Cache},
    {23, &FAutomaticClustering_Cache},
    {24, &FOwnerRoleType_Cache},
    {25, &FSearchOptimizationEnabled_Cache},
    {26, &FSearchOptimizationProgress_Cache},
    {27, &FSearchOptimizationBytes_Cache},
    {36, &FDroppedOn_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMTable_SNOWFLAKE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 11:
    HandledString = FDurationStr_Cache;
    return true;
  case 15:
    HandledString = OnOffText(FChangeTracking_Cache);
    return true;
  case 23:
    HandledString = OnOffText(FAutomaticClustering_Cache);
    return true;
  case 25:
    HandledString = OnOffText(FSearchOptimizationEnabled_Cache);
    return true;
  case 20:
    HandledString = FormatByteSizeWithBytes(int64_t(FBytes_Cache));
    return true;
  case 27:
    HandledString = FormatByteSizeWithBytes(int64_t(FSearchOptimizationBytes_Cache));
    return true;
  case 26:
    HandledString = QString::number(FSearchOptimizationProgress_Cache) + u'%';
    return true;
  default:
    return false;
  }
}

std::optional<TCMColumnValue> TCMTable_SNOWFLAKE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableRowsSNOWFLAKE:
    return TCMColumnValue{QString::number(FRows_Cache), qulonglong(FRows_Cache)};
  case loTableBytesSNOWFLAKE:
    return TCMColumnValue{FormatByteSize(int64_t(FBytes_Cache)), qulonglong(FBytes_Cache)};
  case loTableTypeSNOWFLAKE:
    return SfText(FTableType_Cache);
  case loTableDurationSNOWFLAKE:
    return SfText(FDurationStr_Cache);
  case loTableRetentionTimeSNOWFLAKE:
    return SfText(FRetentionTime_Cache);
  case loTableCommentSNOWFLAKE:
    return SfText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

QString TCMTable_SNOWFLAKE::getDetailViewValue(TLvMainColumn ALvMainColumn) { return ColumnText(*this, ALvMainColumn); }

int32_t TCMTable_SNOWFLAKE::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  auto* other = dynamic_cast<TCMTable_SNOWFLAKE*>(AObject);
  if (!other)
    return 0;
  // With no column chosen the dropped tables come after the live ones.
  if (ASortColumn == loNone)
    return int32_t(FIsDropped_Cache) - int32_t(other->FIsDropped_Cache);
  const std::optional<TCMColumnValue> mine = ColumnValue(ASortColumn);
  const std::optional<TCMColumnValue> theirs = other->ColumnValue(ASortColumn);
  return mine && theirs ? CompareVariants(mine->Sort, theirs->Sort) : 0;
}

// Snowflake views.

TCMView_SNOWFLAKE::TCMView_SNOWFLAKE() : TCMColumnsOfKind(SnowflakeViewNumbers) {}

void TCMView_SNOWFLAKE::fetchProperties()
{
  TCMView::fetchProperties();
  FIsSecure_Cache = readBool(6, -1);
  FIsRecursive_Cache = readBool(7, -1);
  FChangeTracking_Cache = readBool(8, -1);
  FOwnerRoleType_Cache = readString(12, -1);
  FCreatedOn_Cache = readString(9, -1);
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {6, &FIsSecure_Cache}, {7, &FIsRecursive_Cache},    {8, &FChangeTracking_Cache}, {9, &FCreatedOn_Cache},
    {11, &FOwner_Cache},   {12, &FOwnerRoleType_Cache}, {13, &FComment_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

void TCMView_SNOWFLAKE::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_SNOWFLAKE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewGroupSNOWFLAKE:
    return SfText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loViewIsSecureSNOWFLAKE:
    return SfFlag(FIsSecure_Cache);
  case loViewIsRecursiveSNOWFLAKE:
    return SfFlag(FIsRecursive_Cache);
  case loViewChangeTrackingSNOWFLAKE:
    return SfFlag(FChangeTracking_Cache);
  case loViewOwnerSNOWFLAKE:
    return SfText(FOwner_Cache);
  case loViewOwnerRoleTypeSNOWFLAKE:
    return SfText(FOwnerRoleType_Cache);
  case loViewCreateDateSNOWFLAKE:
    return SfText(FCreatedOn_Cache);
  case loViewCommentSNOWFLAKE:
    return SfText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Snowflake columns.

TCMTableField_SNOWFLAKE::TCMTableField_SNOWFLAKE() : TCMTableField_ODBC(SnowflakeTableFieldNumbers, 3) {}

void TCMTableField_SNOWFLAKE::fetchProperties()
{
  TCMTableField::fetchProperties();
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  FIsVirtual_Cache = readBool(10, -1);
  addObjectInfoDict(3, &FFormattedFieldType_Cache);
  addObjectInfoDict(6, &FIsNullable_Cache);
  addObjectInfoDict(7, &FComment_Cache);
  addObjectInfoDict(9, &FDefaultValue_Cache);
  addObjectInfoDict(10, &FIsVirtual_Cache);
}

bool TCMTableField_SNOWFLAKE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 6:
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  case 9:
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  default:
    return false;
  }
}

TCMIndexField_SNOWFLAKE::TCMIndexField_SNOWFLAKE() { AssignNameNumbers(*this); }
