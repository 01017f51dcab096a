/*
 * Reads the properties of PostgreSQL objects into members ending in _Cache and turns those members
 * into text for an object's info and for list columns. The constructors give the base classes the
 * property numbers of this kind, which the reads then go through. fetchProperties copies the
 * values and registers the addresses of the members to be shown, under their property numbers.
 * formatToStringHandle and ColumnValue work almost wholly from the copies, so they show defaults
 * or older values until fetchProperties has run again.
 */
#include "model/CMDbObjects_PGSQL.h"

#include "model/CMColumnValues.h"
#include "model/CMObjectType.h"

using namespace Qt::StringLiterals;

namespace {

// The value is the index into the name table: 3 gives "Teradata", 0 gives an empty text. The range
// test keeps an unknown number, such as 6, from reading past the six entries and returns a null
// string instead. A new name needs both a new entry and a higher bound.
QString PgCompatibilityName(int32_t value)
{
  static const char* const names[] = {"", "Oracle", "MySQL", "Teradata", "PostgreSQL", "M-Compatibility"};
  return value >= 0 && value <= 5 ? QString::fromLatin1(names[value]) : QString();
}

// Works like PgCompatibilityName, with the number as index: 2 gives "Hash" and 5 gives "Round
// Robin". The order is not that of TCMTablePartitioningStrategy, where Hash is 3, so the two sets
// of numbers can't share a name table.
QString PgDistributedTypeName(int32_t value)
{
  static const char* const names[] = {"", "Replication", "Hash", "Range", "List", "Round Robin"};
  return value >= 0 && value <= 5 ? QString::fromLatin1(names[value]) : QString();
}

// Gives the SQL words for the relation a trigger belongs to. A value without a case here gives a
// null string, which shows as blank.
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

// Two wordings for one table type: Short fills FTableTypeStr_Cache, Long is what
// GetObjectTypeString returns. Both point at string literals, which live as long as the program,
// so the struct can be copied freely and frees nothing.
struct TPgTableType {
  const char* Short;
  const char* Long;
};

// The default branch takes in every type not named above it, not just plain tables, so a caller
// that may hold an object of unknown type has to test for that first, as GetObjectTypeString does.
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

// Zero and negative values mean that no fill factor is set and give a blank: 70 gives "70", 0
// gives an empty text.
QString PgFillFactorText(int32_t value) { return value > 0 ? QString::number(value) : QString(); }

// Pairs the decimal text with the number itself. The variant keeps the type passed in, so a row
// count stays an unsigned 64-bit value beside its text.
template <class TNumber>
TCMColumnValue PgNumber(TNumber value)
{
  return {QString::number(value), QVariant::fromValue(value)};
}

// The kind's property numbers.

const TCMCatalogNumbers PgsqlCatalogNumbers{
  .SavedQueries = true,
  .Lists = {{TCMCatalogList::Casts, TCMCatalog_PGSQL::pnCasts},
            {TCMCatalogList::ForeignServers, TCMCatalog_PGSQL::pnForeignServers},
            {TCMCatalogList::Languages, TCMCatalog_PGSQL::pnLanguages}},
};

// Ties the list kinds shared by the schema classes to the property numbers of a PostgreSQL schema.
// A list kind and its number must stay side by side in one pair, and the designated initializers
// must keep the order in which TCMSchemaNumbers declares its members, or the code won't compile.
const TCMSchemaNumbers PgsqlSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .Reports = true,
  .TableProfiles = true,
  .Charset = TCMSchema_PGSQL::pnCharset,
  .Collation = TCMSchema_PGSQL::pnCollation,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_PGSQL::pnTables},
      {TCMSchemaList::View, TCMSchema_PGSQL::pnViews},
      {TCMSchemaList::MaterializedView, TCMSchema_PGSQL::pnMaterializedViews},
      {TCMSchemaList::Function, TCMSchema_PGSQL::pnFunctions},
      {TCMSchemaList::Aggregate, TCMSchema_PGSQL::pnAggregates},
      {TCMSchemaList::Conversion, TCMSchema_PGSQL::pnConversions},
      {TCMSchemaList::Domain, TCMSchema_PGSQL::pnDomains},
      {TCMSchemaList::Index, TCMSchema_PGSQL::pnIndexes},
      {TCMSchemaList::Operator, TCMSchema_PGSQL::pnOperators},
      {TCMSchemaList::OperatorClass, TCMSchema_PGSQL::pnOperatorClass},
      {TCMSchemaList::Package, TCMSchema_PGSQL::pnPackages},
      {TCMSchemaList::Sequence, TCMSchema_PGSQL::pnSequences},
      {TCMSchemaList::Synonym, TCMSchema_PGSQL::pnSynonyms},
      {TCMSchemaList::Trigger, TCMSchema_PGSQL::pnTriggers},
      {TCMSchemaList::Type, TCMSchema_PGSQL::pnTypes},
      {TCMSchemaList::TableImportProfile, TCMSchema_PGSQL::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_PGSQL::pnTableExportProfiles},
      {TCMSchemaList::ViewExportProfile, TCMSchema_PGSQL::pnViewExportProfiles},
      {TCMSchemaList::MaterializedViewExportProfile, TCMSchema_PGSQL::pnMaterializedViewExportProfiles},
      {TCMSchemaList::BackupProfile, TCMSchema_PGSQL::pnBackupProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_PGSQL::pnTableVGroups},
      {TCMSchemaList::ViewVGroup, TCMSchema_PGSQL::pnViewVGroups},
      {TCMSchemaList::MaterializedViewVGroup, TCMSchema_PGSQL::pnMaterializedViewVGroups},
      {TCMSchemaList::FunctionVGroup, TCMSchema_PGSQL::pnFunctionVGroups},
      {TCMSchemaList::IndexVGroup, TCMSchema_PGSQL::pnIndexVGroups},
      {TCMSchemaList::TriggerVGroup, TCMSchema_PGSQL::pnTriggerVGroups},
    },
};

// TCMTableField_PGSQL::fetchProperties registers the nullable flag, default value and comment
// without reading them itself. It leaves that to its base class, which is given these numbers.
const TCMTableFieldNumbers PgsqlTableFieldNumbers{
  .Keys = {{fkFieldType, TCMTableField_PGSQL::pnFieldType},
           {fkLength, TCMTableField_PGSQL::pnLength},
           {fkDecimals, TCMTableField_PGSQL::pnDecimals},
           {fkIsNullable, TCMTableField_PGSQL::pnIsNullable},
           {fkComment, TCMTableField_PGSQL::pnComment},
           {fkDefaultValue, TCMTableField_PGSQL::pnDefaultValue}},
  .DefaultValueType = TCMTableField_PGSQL::pnDefaultValueType,
};

// The view's OID, owner, definition, ACL and comment are not read in
// TCMView_PGSQL::fetchProperties, which calls the base class for them, so their numbers have to be
// handed over here.
const TCMViewNumbers PgsqlViewNumbers{
  .VirtualGroup = TCMView_PGSQL::pnVirtualGroup,
  .Keys = {{vkDefinition, TCMView_PGSQL::pnDefinition},
           {vkComment, TCMView_PGSQL::pnComment},
           {vkOwner, TCMView_PGSQL::pnOwner},
           {vkSecurityBarrier, TCMView_PGSQL::pnSecurityBarrier},
           {vkCheckOption, TCMView_PGSQL::pnCheckOption},
           {vkOID, TCMView_PGSQL::pnOID},
           {vkACL, TCMView_PGSQL::pnACL},
           {vkSchemaName, TCMView_PGSQL::pnSchemaName}},
};

// TCMCheck_PGSQL has no reading code of its own; these three numbers are what it passes to
// TCMCheck.
const TCMCheckNumbers PgsqlCheckNumbers{
  .Keys = {{ckExpression, TCMCheck_PGSQL::pnExpression},
           {ckComment, TCMCheck_PGSQL::pnComment},
           {ckIsNoInherit, TCMCheck_PGSQL::pnIsNoInherit}},
};

} // namespace

// Databases.

TCMCatalog_PGSQL::TCMCatalog_PGSQL() : TCMCatalog(PgsqlCatalogNumbers) {}

// Asks AllowConn() directly instead of using FAllowConn_Cache, so the suffix is right even before
// fetchProperties has run.
QString TCMCatalog_PGSQL::GetDisplayName()
{
  QString name = TCMCatalog::GetDisplayName();
  // The fallback comes before the suffix is added; afterwards the text might no longer be empty
  // and the plain name would be lost. With no display name, a database "sales" that refuses
  // connections becomes "sales (Disallowed)".
  if (name.isEmpty())
    name = GetName();
  if (!AllowConn())
    name += u" (Disallowed)"_s;
  return name;
}

void TCMCatalog_PGSQL::fetchProperties()
{
  // The base class reads its share first. In the reads below, -1 stands in the place where reads
  // from a list, such as GetRule, pass an index.
  TCMCatalog::fetchProperties();
  FOID_Cache = OID();
  FIsSystemItem_Cache = IsSystemItem();
  FAllowConn_Cache = AllowConn();
  FComment_Cache = readString(pnComment, -1);
  FOwner_Cache = readString(pnOwner, -1);
  FEncodingName_Cache = readString(pnEncodingName, -1);
  FCollationOrder_Cache = readString(pnCollationOrder, -1);
  FTablespace_Cache = readString(pnTablespace, -1);
  FConnectionLimit_Cache = readInt(pnConnectionLimit, -1);
  // The cast does not check the range. An unknown number is kept as it is and comes out as a null
  // string in PgCompatibilityName.
  FDBCompatibility_Cache = static_cast<TCMCompatibleDatabaseType_PGSQL>(readInt(pnDBCompatibility, -1));
  // What is registered is the address of the member, not its value. The system flag and the
  // connection flag are read above but not registered here.
  addObjectInfoDict(pnOID, &FOID_Cache);
  addObjectInfoDict(pnOwner, &FOwner_Cache);
  addObjectInfoDict(pnTablespace, &FTablespace_Cache);
  addObjectInfoDict(pnEncodingName, &FEncodingName_Cache);
  addObjectInfoDict(pnCollationOrder, &FCollationOrder_Cache);
  addObjectInfoDict(pnConnectionLimit, &FConnectionLimit_Cache);
  addObjectInfoDict(pnDBCompatibility, &FDBCompatibility_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Returns true when it has written HandledString and false, with the string untouched, for a
// property that needs no special text. The field pointer is left unnamed because the text comes
// straight from the members.
bool TCMCatalog_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnConnectionLimit:
    // PostgreSQL stores -1 for a database without a connection limit, so a negative number shows
    // as "N/A". Zero is a real limit and shows as "0".
    HandledString = FConnectionLimit_Cache < 0 ? u"N/A"_s : QString::number(FConnectionLimit_Cache);
    return true;
  case pnOID:
    HandledString = QString::number(FOID_Cache);
    return true;
  case pnDBCompatibility:
    HandledString = PgCompatibilityName(FDBCompatibility_Cache);
    return true;
  default:
    return false;
  }
}

// Schemas.

TCMSchema_PGSQL::TCMSchema_PGSQL() : TCMSchema(PgsqlSchemaNumbers) {}

// Follows the same pattern as the catalog: base class first, then the copies, then registration.
// The system flag is copied but not registered.
void TCMSchema_PGSQL::fetchProperties()
{
  TCMSchema::fetchProperties();
  FOID_Cache = readUInt(pnOID, -1);
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  FComment_Cache = readString(pnComment, -1);
  FOwner_Cache = readString(pnOwner, -1);
  FCharset_Cache = Charset();
  FCollation_Cache = Collation();
  addObjectInfoDict(pnOID, &FOID_Cache);
  addObjectInfoDict(pnCollation, &FCollation_Cache);
  addObjectInfoDict(pnCharset, &FCharset_Cache);
  addObjectInfoDict(pnOwner, &FOwner_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMSchema_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  // The OID is the one schema property turned into text here; for the others, false leaves
  // HandledString as it was.
  if (objectEnum != pnOID)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}

// Tables.

TCMTable_PGSQL::TCMTable_PGSQL()
{
  // Tables pass a display name number of their own, while materialized views, index fields and
  // triggers below leave that argument at its default.
  AssignNameNumbers(*this, pnDisplayName);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// Asks the object on each call, so the text follows changes to the list at once, while
// FInheritTable_Cache keeps the text of the last fetch.
QString TCMTable_PGSQL::InheritTableText()
{
  QStringList names;
  // The count is read once, so the list must not change during the loop. With no parents the
  // result is empty; with "a" and "b" it is "a, b".
  const uint32_t count = InheritFromTablesCount();
  for (uint32_t i = 0; i < count; ++i)
    names.append(GetInheritFromTables(i));
  return names.join(u", "_s);
}

QString TCMTable_PGSQL::GetObjectTypeString()
{
  // This test must come first: PgTableType would otherwise take an incompatible object for a plain
  // "Table" through its default branch.
  if (IsIncompatible())
    return u"Unknown"_s;
  return QString::fromLatin1(PgTableType(GetObjectType()).Long);
}

// The values fall into two groups: those registered at the end, and those kept for ColumnValue or
// other callers, such as the inheritance flag and count, the parent's schema and the partitioning
// strategy. A new property needs its read here, and also a registration if it is to appear in the
// object's info.
void TCMTable_PGSQL::fetchProperties()
{
  TCMTable::fetchProperties();
  FOID_Cache = OID();
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  FOwner_Cache = Owner();
  FComment_Cache = Comment();
  FRows_Cache = static_cast<uint64_t>(Rows());
  FFillFactor_Cache = readInt(pnFillFactor, -1);
  FHasOIDs_Cache = readBool(pnHasOIDs, -1);
  FInheritFromTablesCount_Cache = InheritFromTablesCount();
  FIsInheritTables_Cache = readBool(pnIsInheritTables, -1);
  FTablespace_Cache = readString(pnTablespace, -1);
  FACL_Cache = readString(pnACL, -1);
  // Orientation, storage type and column version are put into upper case, so "row" and "ROW" are
  // shown alike. Code that compares these three members must use upper-case words.
  FOrientation_Cache = readString(pnOrientation, -1).toUpper();
  FStorageType_Cache = readString(pnStorageType, -1).toUpper();
  FColVersion_Cache = readString(pnColVersion, -1).toUpper();
  FCharset_Cache = readString(pnCharset, -1);
  FCollation_Cache = readString(pnCollation, -1);
  FForeignServer_Cache = readString(pnForeignServer, -1);
  FForeignTableOptions_Cache = readString(pnForeignTableOptions, -1);
  FPartitionOfSchema_Cache = readString(pnPartitionOfSchema, -1);
  FPartitionOfTable_Cache = readString(pnPartitionOfTable, -1);
  FIsPartition_Cache = readBool(pnIsPartition, -1);
  FPartitioningStrategy_Cache = readInt(pnPartitioningStrategy, -1);
  FDistributedType_Cache = readInt(pnDistributedType, -1);
  // The type word and the parent list are derived texts rather than plain property reads. They are
  // made here so that they have members whose addresses can be registered.
  FTableTypeStr_Cache = QString::fromLatin1(PgTableType(GetObjectType()).Short);
  FInheritTable_Cache = InheritTableText();
  addObjectInfoDict(pnOID, &FOID_Cache);
  addObjectInfoDict(pnOwner, &FOwner_Cache);
  addObjectInfoDict(pnRows, &FRows_Cache);
  addObjectInfoDict(pnTableTypeStr, &FTableTypeStr_Cache);
  addObjectInfoDict(pnForeignServer, &FForeignServer_Cache);
  addObjectInfoDict(pnForeignTableOptions, &FForeignTableOptions_Cache);
  addObjectInfoDict(pnOrientation, &FOrientation_Cache);
  addObjectInfoDict(pnStorageType, &FStorageType_Cache);
  addObjectInfoDict(pnColVersion, &FColVersion_Cache);
  addObjectInfoDict(pnCharset, &FCharset_Cache);
  addObjectInfoDict(pnCollation, &FCollation_Cache);
  addObjectInfoDict(pnDistributedType, &FDistributedType_Cache);
  addObjectInfoDict(pnPartitionOfTable, &FPartitionOfTable_Cache);
  addObjectInfoDict(pnTablespace, &FTablespace_Cache);
  // The property is a list of strings, but the member registered for it is the joined text, so the
  // parents appear as one entry.
  addObjectInfoDict(pnInheritFromTables, &FInheritTable_Cache);
  addObjectInfoDict(pnHasOIDs, &FHasOIDs_Cache);
  addObjectInfoDict(pnFillFactor, &FFillFactor_Cache);
  addObjectInfoDict(pnACL, &FACL_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Handles the properties whose member is a bare number or a derived word. An unset fill factor and
// a distribution type of 0 both come out blank.
bool TCMTable_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnTableTypeStr:
    HandledString = FTableTypeStr_Cache;
    return true;
  case pnOID:
    HandledString = QString::number(FOID_Cache);
    return true;
  case pnFillFactor:
    HandledString = PgFillFactorText(FFillFactor_Cache);
    return true;
  case pnDistributedType:
    HandledString = PgDistributedTypeName(FDistributedType_Cache);
    return true;
  default:
    return false;
  }
}

void TCMTable_PGSQL::getObjectInfo(TCMInfoLines& AInfo)
{
  // For an incompatible object AInfo stays as it was passed in.
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

// An empty optional means that the column is not handled here, which differs from a handled column
// with blank text. Apart from the group name and the type number, the values come from the last
// fetchProperties.
std::optional<TCMColumnValue> TCMTable_PGSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupPGSQL:
    // The copy holds the group's handle, not its name, so the name is looked up on each call.
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsPGSQL:
    return PgNumber(FRows_Cache);
  case loTableInheritsTablesPGSQL:
    return FlagColumnValue(FIsInheritTables_Cache);
  case loTableInheritedCountPGSQL:
    return PgNumber(FInheritFromTablesCount_Cache);
  case loTableHasOIDPGSQL:
    return FlagColumnValue(FHasOIDs_Cache);
  case loTableSystemTablePGSQL:
    return FlagColumnValue(FIsSystemItem_Cache);
  case loTableFillFactorPGSQL:
    // Text and value differ on purpose: a fill factor of 0 shows as blank while the value beside
    // it is still 0.
    return TCMColumnValue{PgFillFactorText(FFillFactor_Cache), FFillFactor_Cache};
  case loTableOwnerPGSQL:
    return TextColumnValue(FOwner_Cache);
  case loTableOIDPGSQL:
    return PgNumber(FOID_Cache);
  case loTableTypePGSQL:
    // The text is the short type word and the value is the number of the object type, so a
    // partitioned table shows "Partitioned" beside that number.
    return TCMColumnValue{FTableTypeStr_Cache, int32_t(GetObjectType())};
  case loTablePartitionOfPGSQL:
    return TextColumnValue(FPartitionOfTable_Cache);
  case loTableCommentPGSQL:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Table fields.

TCMTableField_PGSQL::TCMTableField_PGSQL() : TCMTableField(PgsqlTableFieldNumbers) {}

void TCMTableField_PGSQL::fetchProperties()
{
  TCMTableField::fetchProperties();
  // Made after the base class has read the field, then registered under pnFieldType, so the
  // formatted type is shown for that property.
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  addObjectInfoDict(pnFieldType, &FFormattedFieldType_Cache);
  addObjectInfoDict(pnIsNullable, &FIsNullable_Cache);
  addObjectInfoDict(pnDefaultValue, &FDefaultValue_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMTableField_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == pnIsNullable) {
    // The flag is turned round before it becomes text: a nullable field passes false to YesNoText,
    // a field that refuses nulls passes true.
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  }
  if (objectEnum == pnDefaultValue) {
    // The text depends on the kind of default as well as on its value, so the value alone would
    // not be enough here.
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  }
  return false;
}

// Views.

TCMView_PGSQL::TCMView_PGSQL() : TCMColumnsOfKind(PgsqlViewNumbers) {}

// Reads just the system flag itself. The members registered below belong to the base class and are
// filled before this point through PgsqlViewNumbers.
void TCMView_PGSQL::fetchProperties()
{
  TCMView::fetchProperties();
  FIsSystemItem_Cache = IsSystemItem();
  addObjectInfoDict(pnOID, &FOID_Cache);
  addObjectInfoDict(pnOwner, &FOwner_Cache);
  addObjectInfoDict(pnDefinition, &FDefinition_Cache);
  addObjectInfoDict(pnACL, &FACL_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Needed because FOID_Cache is a number; the view's other registered properties are already texts.
bool TCMView_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != pnOID)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}

void TCMView_PGSQL::getObjectInfo(TCMInfoLines& AInfo)
{
  // Like the table, an incompatible view adds no lines.
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

// Works like the table's method: the group name is looked up from its handle, the rest comes from
// the copies, and an empty optional marks a column not handled here.
std::optional<TCMColumnValue> TCMView_PGSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewGroupPGSQL:
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loViewOwnerPGSQL:
    return TextColumnValue(FOwner_Cache);
  case loViewOIDPGSQL:
    return PgNumber(FOID_Cache);
  case loViewCommentPGSQL:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Materialized views.

TCMMaterializedView_PGSQL::TCMMaterializedView_PGSQL()
{
  // Materialized views set the base class's property indexes one by one here, where plain views
  // hand over a table of numbers. The indexes have to be in place before the first fetch.
  AssignNameNumbers(*this);
  FDefinitionPropertyIndex = pnDefinition;
  FCommentPropertyIndex = pnComment;
  FFieldListPropertyIndex = pnFieldList;
}

void TCMMaterializedView_PGSQL::fetchProperties()
{
  // Definition and comment are registered below without being read here; the base class reads them
  // through the indexes set in the constructor. Owner and the populated flag are read by this
  // class itself.
  TCMMaterializedView::fetchProperties();
  FOwner_Cache = Owner();
  FIsPopulated_Cache = IsPopulated();
  addObjectInfoDict(pnOwner, &FOwner_Cache);
  addObjectInfoDict(pnDefinition, &FDefinition_Cache);
  addObjectInfoDict(pnIsPopulated, &FIsPopulated_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Index fields.

TCMIndexField_PGSQL::TCMIndexField_PGSQL()
{
  AssignNameNumbers(*this);
  FOrderPropertyIndex = pnOrder;
}

// Triggers.

TCMTrigger_PGSQL::TCMTrigger_PGSQL()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

QString TCMTrigger_PGSQL::TriggerEventsText()
{
  // The order of this array fixes the order of the words, whatever order the trigger was written
  // in. Insert and update together give "INSERT or UPDATE"; a trigger without a set flag gives an
  // empty text.
  const std::pair<int32_t, const char*> events[] = {{pnIsEventInsert, "INSERT"},
                                                    {pnIsEventDelete, "DELETE"},
                                                    {pnIsEventUpdate, "UPDATE"},
                                                    {pnIsEventTruncate, "TRUNCATE"}};
  QStringList fired;
  for (const auto& [number, word] : events)
    if (readBool(number, -1))
      fired.append(QString::fromLatin1(word));
  return fired.join(u" or "_s);
}

void TCMTrigger_PGSQL::fetchProperties()
{
  // Calls TCMBase directly instead of TCMTrigger, so a fetchProperties in a class between the two
  // would not run. That is why the trigger's own properties are read one by one below.
  TCMBase::fetchProperties();
  FOID_Cache = readUInt(pnOID, -1);
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  FTriggerType_Cache = static_cast<TCMTableType_PGSQL>(readInt(pnTriggerType, -1));
  FTableName_Cache = readString(pnTableName, -1);
  FFireTime_Cache = readString(pnFireTime, -1);
  // Four separate flags become one text, registered below under pnTriggerEvents.
  FTriggerEvents_Cache = TriggerEventsText();
  FIsConstraint_Cache = readBool(pnIsConstraint, -1);
  FFunctionName_Cache = readString(pnFunctionName, -1);
  FFunctionArgument_Cache = readString(pnFunctionArgument, -1);
  FForeach_Cache = readString(pnForeach, -1);
  FIsDeferrable_Cache = readBool(pnIsDeferrable, -1);
  FComment_Cache = readString(pnComment, -1);
  addObjectInfoDict(pnOID, &FOID_Cache);
  addObjectInfoDict(pnTriggerType, &FTriggerType_Cache);
  addObjectInfoDict(pnTableName, &FTableName_Cache);
  addObjectInfoDict(pnForeach, &FForeach_Cache);
  addObjectInfoDict(pnFireTime, &FFireTime_Cache);
  addObjectInfoDict(pnTriggerEvents, &FTriggerEvents_Cache);
  addObjectInfoDict(pnIsConstraint, &FIsConstraint_Cache);
  addObjectInfoDict(pnFunctionName, &FFunctionName_Cache);
  addObjectInfoDict(pnFunctionArgument, &FFunctionArgument_Cache);
  addObjectInfoDict(pnIsDeferrable, &FIsDeferrable_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// The OID and the relation type are held as numbers and need words or digits; the remaining
// properties are left to the caller by returning false.
bool TCMTrigger_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == pnOID) {
    HandledString = QString::number(FOID_Cache);
    return true;
  }
  if (objectEnum == pnTriggerType) {
    HandledString = PgTriggerTypeName(FTriggerType_Cache);
    return true;
  }
  return false;
}

// Covers the trigger's list columns. The events text and the OID have no column here and are
// reached through the registered properties instead.
std::optional<TCMColumnValue> TCMTrigger_PGSQL::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypePGSQL:
    return TextColumnValue(PgTriggerTypeName(FTriggerType_Cache));
  case loTriggerTableNamePGSQL:
    return TextColumnValue(FTableName_Cache);
  case loTriggerFirePGSQL:
    return TextColumnValue(FFireTime_Cache);
  case loTriggerIsConstraintPGSQL:
    return FlagColumnValue(FIsConstraint_Cache);
  case loTriggerFunctionNamePGSQL:
    return TextColumnValue(FFunctionName_Cache);
  case loTriggerFunctionArgumentsPGSQL:
    return TextColumnValue(FFunctionArgument_Cache);
  case loTriggerForEachPGSQL:
    return TextColumnValue(FForeach_Cache);
  case loTriggerDeferrablePGSQL:
    return FlagColumnValue(FIsDeferrable_Cache);
  case loTriggerCommentPGSQL:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_PGSQL::TCMCheck_PGSQL() : TCMCheck(PgsqlCheckNumbers)
{
  // Registered once in the constructor, as this class has no fetchProperties of its own. The
  // members belong to the base class and already exist when this body runs, so their addresses are
  // valid, though their values come later.
  addObjectInfoDict(pnExpression, &FExpression_Cache);
  addObjectInfoDict(pnIsNoInherit, &FIsNoInherit_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

// Exclusion constraints and rules: named objects without an old name, a group or a cloud state.

namespace {

void AssignNameAndDisplayNumbers(TCMBase& object)
{
  object.FNamePropertyIndex = CMDbObjectProperty::pnName;
  object.FDisplayNamePropertyIndex = CMDbObjectProperty::pnDisplayName;
}

// Stands in for the base class's fetchProperties, which the three classes below do not call. It
// relies on the two indexes set by AssignNameAndDisplayNumbers, so their constructors must call
// that first.
void FetchNames(TCMBase& object)
{
  object.FName_Cache = object.GetName();
  object.FDisplayName_Cache = object.GetDisplayName();
}

} // namespace

TCMExclude_PGSQL::TCMExclude_PGSQL() { AssignNameAndDisplayNumbers(*this); }

void TCMExclude_PGSQL::fetchProperties()
{
  // Just the names and the comment are copied; the elements stay in the object and are not read
  // here.
  FetchNames(*this);
  FComment_Cache = Comment();
  addObjectInfoDict(pnComment, &FComment_Cache);
}

TCMExcludeElement_PGSQL::TCMExcludeElement_PGSQL() { AssignNameAndDisplayNumbers(*this); }

// An element keeps no further copies, so there is nothing to register.
void TCMExcludeElement_PGSQL::fetchProperties() { FetchNames(*this); }

TCMRule_PGSQL::TCMRule_PGSQL() { AssignNameAndDisplayNumbers(*this); }

void TCMRule_PGSQL::fetchProperties()
{
  FetchNames(*this);
  // PostgreSQL OIDs are unsigned 32-bit numbers, so the cast loses nothing from a real one.
  FOID_Cache = static_cast<uint32_t>(OID());
  FIsEnabled_Cache = IsEnabled();
  FComment_Cache = Comment();
  addObjectInfoDict(pnOID, &FOID_Cache);
  addObjectInfoDict(pnIsEnabled, &FIsEnabled_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMRule_PGSQL::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  // The enabled flag and the comment are registered too but get no special text here.
  if (objectEnum != pnOID)
    return false;
  HandledString = QString::number(FOID_Cache);
  return true;
}
