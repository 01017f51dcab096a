/*
 * Fills wrapper objects with the state of core library objects reached over ODBC, plain or
 * Snowflake, and turns that state into texts and sortable values. The constants at the top tie
 * general keys and list kinds to each class's property numbers, and the constructors hand them to
 * the base classes. The Snowflake fetchProperties methods run a parent's fetch, copy their own
 * properties into _Cache members and register the members' addresses with addObjectInfoDict. The
 * formatting, column and comparison methods work from those caches, so they give defaults before
 * the first fetch and old values until the next one.
 */
#include "model/CMDbObjects_SNOWFLAKE.h"

#include "model/CMColumnValues.h"
#include "model/CMObjectType.h"

#include "core/SizeDateTexts.h"

using namespace Qt::StringLiterals;

namespace {

QString OnOffText(bool value) { return value ? u"On"_s : u"Off"_s; }

// Copies a list property in index order. The index i takes the place that the fetch methods below
// fill with -1 when they read a property that is not a list. A count of 0 gives an empty list.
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

// An ODBC schema maps just these two lists; the members not named here keep the defaults of
// TCMSchemaNumbers.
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
  .Lists = {{TCMCatalogList::DatabaseRoles, TCMCatalog_SNOWFLAKE::pnDatabaseRoles}},
};

// Designated initializers must follow the order in which TCMSchemaNumbers declares its members, so
// a new flag has to be put in its declared place, not simply appended. A list kind that is missing
// here has no Snowflake property number in this table.
const TCMSchemaNumbers SnowflakeSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .TableProfiles = true,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_SNOWFLAKE::pnTables},
      {TCMSchemaList::MaterializedView, TCMSchema_SNOWFLAKE::pnMaterializedViews},
      {TCMSchemaList::View, TCMSchema_SNOWFLAKE::pnViews},
      {TCMSchemaList::Sequence, TCMSchema_SNOWFLAKE::pnSequences},
      {TCMSchemaList::DroppedTable, TCMSchema_SNOWFLAKE::pnDroppedTables},
      {TCMSchemaList::Function, TCMSchema_SNOWFLAKE::pnFunctions},
      {TCMSchemaList::TableImportProfile, TCMSchema_SNOWFLAKE::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_SNOWFLAKE::pnTableExportProfiles},
      {TCMSchemaList::BackupProfile, TCMSchema_SNOWFLAKE::pnBackupProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_SNOWFLAKE::pnTableVirtualGroups},
      {TCMSchemaList::ViewVGroup, TCMSchema_SNOWFLAKE::pnViewVirtualGroups},
      {TCMSchemaList::MaterializedViewVGroup, TCMSchema_SNOWFLAKE::pnMaterializedViewVirtualGroups},
      {TCMSchemaList::FunctionVGroup, TCMSchema_SNOWFLAKE::pnFunctionVirtualGroups},
    },
};

// Owner and comment get their numbers here, which is why TCMView_SNOWFLAKE::fetchProperties
// registers FOwner_Cache and FComment_Cache without reading them itself.
const TCMViewNumbers SnowflakeViewNumbers{
  .VirtualGroup = TCMView_SNOWFLAKE::pnVirtualGroup,
  .Keys = {{vkDefinition, TCMView_SNOWFLAKE::pnDefinition},
           {vkOwner, TCMView_SNOWFLAKE::pnOwner},
           {vkComment, TCMView_SNOWFLAKE::pnComment}},
};

// The driver's type name has the field type's number.
const TCMTableFieldNumbers SnowflakeTableFieldNumbers{
  .Keys = {{fkFieldType, TCMTableField_SNOWFLAKE::pnFieldType},
           {fkLength, TCMTableField_SNOWFLAKE::pnSize},
           {fkScale, TCMTableField_SNOWFLAKE::pnScale},
           {fkIsNullable, TCMTableField_SNOWFLAKE::pnIsNullable},
           {fkComment, TCMTableField_SNOWFLAKE::pnComment},
           {fkDefaultValue, TCMTableField_SNOWFLAKE::pnDefaultValue}},
  .DefaultValueType = TCMTableField_SNOWFLAKE::pnDefaultValueType,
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

// Fills the general caches one by one and does not call a parent's fetchProperties. The Snowflake
// table starts its own fetch with this method, so a property added to TCMTable's fetch reaches
// neither kind unless it is read here too.
void TCMTable_ODBC::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FComment_Cache = Comment();
  FetchModelingInfo();
}

TCMView_ODBC::TCMView_ODBC() : TCMView(OdbcViewNumbers) {}

TCMTableField_ODBC::TCMTableField_ODBC() : TCMTableField_ODBC(OdbcTableFieldNumbers, pnFieldTypeName) {}

TCMTableField_ODBC::TCMTableField_ODBC(const TCMTableFieldNumbers& numbers, int32_t typeNameNumber)
    : TCMTableField(numbers), FTypeNamePropertyIndex(typeNameNumber)
{}

// Answers the one key this class adds and passes the rest to the parent. The number comes from the
// constructor, so key 100 gives pnFieldTypeName for an ODBC column and the Snowflake pnFieldType
// for a Snowflake one.
int32_t TCMTableField_ODBC::GetPropertyIndex(int32_t key)
{
  return key == FieldTypeNameKey ? FTypeNamePropertyIndex : TCMTableField::GetPropertyIndex(key);
}

// Snowflake databases.

TCMCatalog_SNOWFLAKE::TCMCatalog_SNOWFLAKE() : TCMCatalog(SnowflakeCatalogNumbers) {}

// The number is used as an index into the words, so their order has to match
// TCMCatalogType_SNOWFLAKE and the bound 3 has to grow with the array. For pnCatalogType, 3 gives
// "Application Package", while 4 or -1 gives an empty string, as does any other property number.
QString TCMCatalog_SNOWFLAKE::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"Standard", "Share", "Application", "Application Package"};
  return objectEnum == pnCatalogType && convertEnum >= 0 && convertEnum <= 3 ? QString::fromLatin1(types[convertEnum])
                                                                             : QString();
}

void TCMCatalog_SNOWFLAKE::fetchProperties()
{
  TCMCatalog::fetchProperties();
  // The enum has int32_t as its fixed underlying type, so a number without an enumerator survives
  // the cast unchanged and is caught later by the range check in enumToString.
  FCatalogType_Cache = static_cast<TCMCatalogType_SNOWFLAKE>(readInt(pnCatalogType, -1));
  FIsPrimaryReplication_Cache = readBool(pnIsPrimaryReplication, -1);
  // The two account lists are only cached; unlike the three properties registered below, they get
  // no entry in the info dictionary.
  FReplicationAllowedAccountNames_Cache = ReadTexts(*this, pnReplicationAllowedAccountNames);
  FFailoverAllowedAccountNames_Cache = ReadTexts(*this, pnFailoverAllowedAccountNames);
  FComment_Cache = readString(pnComment, -1);
  addObjectInfoDict(pnCatalogType, &FCatalogType_Cache);
  addObjectInfoDict(pnIsPrimaryReplication, &FIsPrimaryReplication_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Gives words for the properties whose raw value is an enum or a flag. False means that no text
// was made and HandledString was left as it came, which is the case for the registered comment.
bool TCMCatalog_SNOWFLAKE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnCatalogType:
    HandledString = enumToString(pnCatalogType, FCatalogType_Cache);
    return true;
  case pnIsPrimaryReplication:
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
  // Read into the cache but not registered, so the comment is the only entry this method adds to
  // the info dictionary.
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  FComment_Cache = readString(pnComment, -1);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Snowflake tables.

TCMTable_SNOWFLAKE::TCMTable_SNOWFLAKE() { FVirtualGroupPropertyIndex = pnVirtualGroup; }

// The words stand in the order of TCMTableDuration_SNOWFLAKE, because the number is the index: 2
// gives "Transient". Numbers outside 0 to 3 give an empty string instead of reading past the
// array.
QString TCMTable_SNOWFLAKE::DurationText(int32_t duration)
{
  static const char* const names[] = {"Default", "Permanent", "Transient", "Temporary"};
  return duration >= 0 && duration <= 3 ? QString::fromLatin1(names[duration]) : QString();
}

// A dropped table gets the same number here as in GetRoleImageIndex; change both together.
int32_t TCMTable_SNOWFLAKE::GetImageIndex() { return FIsDropped_Cache ? 460 : TCMTable_ODBC::GetImageIndex(); }

QString TCMTable_SNOWFLAKE::GetImage64Str()
{
  return FIsDropped_Cache ? u"TABLE_DROPPED_64"_s : TCMTable_ODBC::GetImage64Str();
}

QString TCMTable_SNOWFLAKE::GetObjectTypeString()
{
  // This test comes first, so an incompatible table is "Unknown" whatever its object type says.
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

// The cast yields null for a null pointer and for an object of another class, and both count as
// unequal. The dropped flag comes from the cache, so both tables must have been fetched for the
// answer to hold.
bool TCMTable_SNOWFLAKE::typeEquals(TCMBase* AObject)
{
  const auto* other = dynamic_cast<TCMTable_SNOWFLAKE*>(AObject);
  return other && other->FIsDropped_Cache == FIsDropped_Cache;
}

void TCMTable_SNOWFLAKE::fetchProperties()
{
  // Has to run first: it fills FComment_Cache, which is registered below but not read again in
  // this method.
  TCMTable_ODBC::fetchProperties();
  // The table kind is derived from the object type, not from a property, so it has no number to
  // register and reaches the user through ColumnValue. GetObjectTypeString switches over the same
  // types; a new table type needs a case in both.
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
  FDuration_Cache = static_cast<TCMTableDuration_SNOWFLAKE>(readInt(pnTableDuration, -1));
  // Needs FDuration_Cache from the line before. The text is what gets registered and shown, so
  // code that changes the enum alone leaves the old word in place.
  FDurationStr_Cache = DurationText(FDuration_Cache);
  FClusterBy_Cache = readString(pnClusterBy, -1);
  FCreatedOn_Cache = readString(pnCreatedOn, -1);
  FRows_Cache = readUInt64(pnRows, -1);
  FBytes_Cache = readUInt64(pnBytes, -1);
  FOwner_Cache = readString(pnOwner, -1);
  FRetentionTime_Cache = readString(pnRetentionTime, -1);
  FAutomaticClustering_Cache = readBool(pnAutomaticClustering, -1);
  FChangeTracking_Cache = readBool(pnChangeTracking, -1);
  FEnableSchemaEvolution_Cache = readBool(pnEnableSchemaEvolution, -1);
  FOwnerRoleType_Cache = readString(pnOwnerRoleType, -1);
  FSearchOptimizationEnabled_Cache = readBool(pnSearchOptimizationEnabled, -1);
  FSearchOptimizationProgress_Cache = readUInt64(pnSearchOptimizationProgress, -1);
  FSearchOptimizationBytes_Cache = readUInt64(pnSearchOptimizationBytes, -1);
  FIsDropped_Cache = readBool(pnIsDropped, -1);
  FDroppedOn_Cache = readString(pnDroppedOn, -1);
  // Pairs each property number with the address of its cache, not with a value. The addresses
  // point into this object, so they are good only as long as it lives.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnComment, &FComment_Cache},
    {pnTableDuration, &FDurationStr_Cache},
    {pnEnableSchemaEvolution, &FEnableSchemaEvolution_Cache},
    {pnChangeTracking, &FChangeTracking_Cache},
    {pnClusterBy, &FClusterBy_Cache},
    {pnCreatedOn, &FCreatedOn_Cache},
    {pnRows, &FRows_Cache},
    {pnBytes, &FBytes_Cache},
    {pnOwner, &FOwner_Cache},
    {pnRetentionTime, &FRetentionTime_Cache},
    {pnAutomaticClustering, &FAutomaticClustering_Cache},
    {pnOwnerRoleType, &FOwnerRoleType_Cache},
    {pnSearchOptimizationEnabled, &FSearchOptimizationEnabled_Cache},
    {pnSearchOptimizationProgress, &FSearchOptimizationProgress_Cache},
    {pnSearchOptimizationBytes, &FSearchOptimizationBytes_Cache},
    {pnDroppedOn, &FDroppedOn_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

// Turns the duration, three switches, two sizes and the progress into text. The remaining
// registered rows, among them pnEnableSchemaEvolution, return false and leave HandledString
// untouched.
bool TCMTable_SNOWFLAKE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnTableDuration:
    HandledString = FDurationStr_Cache;
    return true;
  case pnChangeTracking:
    HandledString = OnOffText(FChangeTracking_Cache);
    return true;
  case pnAutomaticClustering:
    HandledString = OnOffText(FAutomaticClustering_Cache);
    return true;
  case pnSearchOptimizationEnabled:
    HandledString = OnOffText(FSearchOptimizationEnabled_Cache);
    return true;
  case pnBytes:
    // The text made here uses FormatByteSizeWithBytes, whereas ColumnValue uses FormatByteSize for
    // the same number, so the two places can differ in form.
    HandledString = FormatByteSizeWithBytes(int64_t(FBytes_Cache));
    return true;
  case pnSearchOptimizationBytes:
    HandledString = FormatByteSizeWithBytes(int64_t(FSearchOptimizationBytes_Cache));
    return true;
  case pnSearchOptimizationProgress:
    // The number is taken as a percentage already and is not scaled: 75 becomes "75%".
    HandledString = QString::number(FSearchOptimizationProgress_Cache) + u'%';
    return true;
  default:
    return false;
  }
}

// Gives a column's text together with the value to sort by, and nullopt for a column that is not a
// Snowflake table column. compareWith relies on both parts.
std::optional<TCMColumnValue> TCMTable_SNOWFLAKE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableRowsSNOWFLAKE:
    // The sort value stays a number. As texts "1000" would come before "200"; as numbers 200 comes
    // before 1000.
    return TCMColumnValue{QString::number(FRows_Cache), qulonglong(FRows_Cache)};
  case loTableBytesSNOWFLAKE:
    return TCMColumnValue{FormatByteSize(int64_t(FBytes_Cache)), qulonglong(FBytes_Cache)};
  case loTableTypeSNOWFLAKE:
    return TextColumnValue(FTableType_Cache);
  case loTableDurationSNOWFLAKE:
    return TextColumnValue(FDurationStr_Cache);
  case loTableRetentionTimeSNOWFLAKE:
    return TextColumnValue(FRetentionTime_Cache);
  case loTableCommentSNOWFLAKE:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

QString TCMTable_SNOWFLAKE::getDetailViewValue(TLvMainColumn ALvMainColumn) { return ColumnText(*this, ALvMainColumn); }

// Returns a negative, zero or positive order. Objects that are not Snowflake tables compare as
// equal, and so does a column that ColumnValue does not know.
int32_t TCMTable_SNOWFLAKE::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  auto* other = dynamic_cast<TCMTable_SNOWFLAKE*>(AObject);
  if (!other)
    return 0;
  // With no column chosen the dropped tables come after the live ones.
  if (ASortColumn == loNone)
    return int32_t(FIsDropped_Cache) - int32_t(other->FIsDropped_Cache);
  // Both sides are asked for the same column, so their sort values are of the same kind. Only Sort
  // is compared; the display text plays no part.
  const std::optional<TCMColumnValue> mine = ColumnValue(ASortColumn);
  const std::optional<TCMColumnValue> theirs = other->ColumnValue(ASortColumn);
  return mine && theirs ? CompareVariants(mine->Sort, theirs->Sort) : 0;
}

// Snowflake views.

TCMView_SNOWFLAKE::TCMView_SNOWFLAKE() : TCMColumnsOfKind(SnowflakeViewNumbers) {}

void TCMView_SNOWFLAKE::fetchProperties()
{
  TCMView::fetchProperties();
  FIsSecure_Cache = readBool(pnIsSecure, -1);
  FIsRecursive_Cache = readBool(pnIsRecursive, -1);
  FChangeTracking_Cache = readBool(pnChangeTracking, -1);
  FOwnerRoleType_Cache = readString(pnOwnerRoleType, -1);
  FCreatedOn_Cache = readString(pnCreatedOn, -1);
  // Owner and comment were filled by the parent's fetch, so that call has to stay ahead of any use
  // of their values.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnIsSecure, &FIsSecure_Cache},
    {pnIsRecursive, &FIsRecursive_Cache},
    {pnChangeTracking, &FChangeTracking_Cache},
    {pnCreatedOn, &FCreatedOn_Cache},
    {pnOwner, &FOwner_Cache},
    {pnOwnerRoleType, &FOwnerRoleType_Cache},
    {pnComment, &FComment_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

// An incompatible view adds no lines at all.
void TCMView_SNOWFLAKE::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_SNOWFLAKE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewGroupSNOWFLAKE:
    // The cache holds the group's handle; its name is looked up each time the column is asked for.
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loViewIsSecureSNOWFLAKE:
    return FlagColumnValue(FIsSecure_Cache);
  case loViewIsRecursiveSNOWFLAKE:
    return FlagColumnValue(FIsRecursive_Cache);
  case loViewChangeTrackingSNOWFLAKE:
    return FlagColumnValue(FChangeTracking_Cache);
  case loViewOwnerSNOWFLAKE:
    return TextColumnValue(FOwner_Cache);
  case loViewOwnerRoleTypeSNOWFLAKE:
    return TextColumnValue(FOwnerRoleType_Cache);
  case loViewCreateDateSNOWFLAKE:
    return TextColumnValue(FCreatedOn_Cache);
  case loViewCommentSNOWFLAKE:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Snowflake columns.

TCMTableField_SNOWFLAKE::TCMTableField_SNOWFLAKE() : TCMTableField_ODBC(SnowflakeTableFieldNumbers, pnFieldType) {}

void TCMTableField_SNOWFLAKE::fetchProperties()
{
  // Names TCMTableField directly. TCMTableField_ODBC has no fetch of its own, but if it gains one,
  // this call will pass it by.
  TCMTableField::fetchProperties();
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  FIsVirtual_Cache = readBool(pnIsVirtual, -1);
  // The formatted text is registered under the field type's number, so the row shows the composed
  // type and not the raw property.
  addObjectInfoDict(pnFieldType, &FFormattedFieldType_Cache);
  addObjectInfoDict(pnIsNullable, &FIsNullable_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
  addObjectInfoDict(pnDefaultValue, &FDefaultValue_Cache);
  addObjectInfoDict(pnIsVirtual, &FIsVirtual_Cache);
}

bool TCMTableField_SNOWFLAKE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnIsNullable:
    // The flag is negated: a nullable column gives the text for false, a column that refuses nulls
    // the text for true.
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  case pnDefaultValue:
    // The default's type and its value are passed together, because the text is made from both
    // caches.
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  default:
    return false;
  }
}

TCMIndexField_SNOWFLAKE::TCMIndexField_SNOWFLAKE() { AssignNameNumbers(*this); }
