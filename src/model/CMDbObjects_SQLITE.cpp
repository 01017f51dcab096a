/*
 * Wraps SQLite databases, tables, views, columns, index columns, triggers and checks for display.
 * The constants tie general keys and lists to SQLite's property numbers, and the constructors pass
 * them to the base classes or assign the numbers directly. The fetch methods run a parent's fetch
 * first, then fill the _Cache members and register the addresses of those to be shown.
 * formatToStringHandle and ColumnValue later turn the caches into text, so they depend on an
 * earlier fetch. A trigger's column list is the exception: it is read and written through
 * CCDeverir without a cache.
 */
#include "model/CMDbObjects_SQLITE.h"

#include "model/CMColumnValues.h"

#include "engine/CCDeverir.h"

using namespace Qt::StringLiterals;

namespace {

// The first SQLite version (3.0.0) that renames tables and views.
constexpr int32_t SqliteRenameVersion = 30000;

// The kind's property numbers.

const TCMSchemaNumbers SqliteSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .Reports = true,
  .TableProfiles = true,
  .AsDatabase = true,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_SQLITE::pnTables},
      {TCMSchemaList::View, TCMSchema_SQLITE::pnViews},
      {TCMSchemaList::Index, TCMSchema_SQLITE::pnIndexes},
      {TCMSchemaList::Trigger, TCMSchema_SQLITE::pnTriggers},
      {TCMSchemaList::TableImportProfile, TCMSchema_SQLITE::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_SQLITE::pnTableExportProfiles},
      {TCMSchemaList::ViewExportProfile, TCMSchema_SQLITE::pnViewExportProfiles},
      {TCMSchemaList::BackupProfile, TCMSchema_SQLITE::pnBackupProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_SQLITE::pnTableVirtualGroups},
      {TCMSchemaList::ViewVGroup, TCMSchema_SQLITE::pnViewVirtualGroups},
      {TCMSchemaList::IndexVGroup, TCMSchema_SQLITE::pnIndexVirtualGroups},
      {TCMSchemaList::TriggerVGroup, TCMSchema_SQLITE::pnTriggerVirtualGroups},
    },
};

// The definition is the only keyed property of a SQLite view; owner and comment, which Snowflake
// views map, have no entry.
const TCMViewNumbers SqliteViewNumbers{.VirtualGroup = TCMView_SQLITE::pnVirtualGroup,
                                       .Keys = {{vkDefinition, TCMView_SQLITE::pnDefinition}}};

// The length goes under fkSize here, while the ODBC and Snowflake tables use fkLength. There is no
// fkIsNullable entry, which is why the column's fetch works out that flag itself.
const TCMTableFieldNumbers SqliteTableFieldNumbers{
  .Keys = {{fkFieldType, TCMTableField_SQLITE::pnFieldType},
           {fkSize, TCMTableField_SQLITE::pnSize},
           {fkScale, TCMTableField_SQLITE::pnScale},
           {fkDefaultValue, TCMTableField_SQLITE::pnDefaultValue}},
  .DefaultValueType = TCMTableField_SQLITE::pnDefaultValueType,
};

// A check receives its name numbers inside this table, so its constructor needs no
// AssignNameNumbers call as the trigger's does.
const TCMCheckNumbers SqliteCheckNumbers{
  .Names = {.Name = TCMCheck_SQLITE::pnName,
            .OldName = TCMCheck_SQLITE::pnOldName,
            .DisplayName = TCMCheck_SQLITE::pnDisplayName},
  .Keys = {{ckExpression, TCMCheck_SQLITE::pnExpression}},
};

} // namespace

// Databases.

TCMSchema_SQLITE::TCMSchema_SQLITE() : TCMSchema(SqliteSchemaNumbers) {}

void TCMSchema_SQLITE::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsMainDatabase_Cache = readBool(pnIsMainDatabase, -1);
}

// Tables.

TCMTable_SQLITE::TCMTable_SQLITE()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// The bound itself is included: 30000 allows renaming, 29999 does not.
bool TCMTable_SQLITE::GetCanRename() { return GetServerVersion() >= SqliteRenameVersion; }

void TCMTable_SQLITE::fetchProperties()
{
  TCMTable::fetchProperties();
  // The database name is taken from the parent object's handle and copied, so a later change of
  // that name shows only after another fetch.
  FDBName_Cache = FetchNameOfHandle(GetCCParent());
  FRootPage_Cache = readInt(pnRootPage, -1);
  FHasIndexes_Cache = readBool(pnHasIndexes, -1);
  FHasTriggers_Cache = readBool(pnHasTriggers, -1);
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  // Registers the group's handle, not its name; formatToStringHandle below supplies the name for
  // this number.
  addObjectInfoDict(pnVirtualGroup, &FVirtualGroupHandle_Cache);
  addObjectInfoDict(pnRootPage, &FRootPage_Cache);
  addObjectInfoDict(pnHasIndexes, &FHasIndexes_Cache);
  addObjectInfoDict(pnHasTriggers, &FHasTriggers_Cache);
  addObjectInfoDict(pnDatabaseName, &FDBName_Cache);
}

// Only the group needs a conversion, since its cache is a handle. For other numbers the result is
// false and HandledString stays unchanged.
bool TCMTable_SQLITE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != pnVirtualGroup)
    return false;
  HandledString = GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache);
  return true;
}

void TCMTable_SQLITE::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMTable_SQLITE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupSQLITE:
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableHasIndexesSQLITE:
    return TextColumnValue(YesNoText(FHasIndexes_Cache));
  case loTableHasTriggersSQLITE:
    return TextColumnValue(YesNoText(FHasTriggers_Cache));
  case loTableRootPageSQLITE:
    // Sorts by the page number, so page 9 comes before page 10, which a comparison of the texts
    // would reverse.
    return TCMColumnValue{QString::number(FRootPage_Cache), FRootPage_Cache};
  default:
    return std::nullopt;
  }
}

// Views.

TCMView_SQLITE::TCMView_SQLITE() : TCMView(SqliteViewNumbers) {}

bool TCMView_SQLITE::GetCanRename() { return GetServerVersion() >= SqliteRenameVersion; }

// Columns.

TCMTableField_SQLITE::TCMTableField_SQLITE() : TCMTableField(SqliteTableFieldNumbers) {}

void TCMTableField_SQLITE::fetchProperties()
{
  // Has to come before the lines below, which set FIsNullable_Cache and FIsVirtual_Cache anew; run
  // afterwards, the general fetch could overwrite them.
  TCMTableField::fetchProperties();
  // The column's own nullability, which the general cache has no number for here.
  FIsNullable_Cache = SQLiteIsNullable() != SQLiteTriStateBoolNo;
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  // True for the virtual kind alone; any other generated type gives false.
  FIsVirtual_Cache = GeneratedType() == FieldGeneratedTypeVirtual_SQLITE;
  addObjectInfoDict(pnFieldType, &FFormattedFieldType_Cache);
  addObjectInfoDict(pnIsNullable, &FIsNullable_Cache);
  addObjectInfoDict(pnDefaultValue, &FDefaultValue_Cache);
  // The number is that of the generated type, but the registered cache is the flag derived from
  // it. The formatter therefore answers with yes or no and not with the name of a type.
  addObjectInfoDict(pnGeneratedType, &FIsVirtual_Cache);
}

bool TCMTableField_SQLITE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnIsNullable:
    // The flag is negated, so a column that accepts nulls gives the text for false.
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  case pnGeneratedType:
    HandledString = YesNoText(FIsVirtual_Cache);
    return true;
  case pnDefaultValue:
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  default:
    return false;
  }
}

// Index columns.

TCMIndexField_SQLITE::TCMIndexField_SQLITE() { AssignNameNumbers(*this); }

// Triggers.

TCMTrigger_SQLITE::TCMTrigger_SQLITE()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// Serves three properties, each with its own words and upper bound: 2 for the trigger type, 3 for
// the other two. With pnFire, 3 gives "INSTEAD OF"; with pnTriggerType, 3 fails the first test,
// matches no later one and ends in the empty string.
QString TCMTrigger_SQLITE::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"None", "Table", "View"};
  static const char* const fires[] = {"", "BEFORE", "AFTER", "INSTEAD OF"};
  static const char* const events[] = {"", "Delete", "Insert", "Update"};
  if (objectEnum == pnTriggerType && convertEnum >= 0 && convertEnum <= 2)
    return QString::fromLatin1(types[convertEnum]);
  if (objectEnum == pnFire && convertEnum >= 0 && convertEnum <= 3)
    return QString::fromLatin1(fires[convertEnum]);
  if (objectEnum == pnEvent && convertEnum >= 0 && convertEnum <= 3)
    return QString::fromLatin1(events[convertEnum]);
  return QString();
}

// Asks the core library on each call, using the object's handle and the server version, so the
// result needs no earlier fetch.
QString TCMTrigger_SQLITE::Columns()
{
  return CCDeverir->designFormObtainConcatedPropertiesString(FCCHandle, pnColumns, GetServerVersion());
}

// Writes straight through the handle, with no cache to refresh. The value comes before the
// property number here, unlike the order in Columns.
void TCMTrigger_SQLITE::SetColumns(const QString& value)
{
  CCDeverir->designFormSetConcatedPropertiesString(FCCHandle, value, pnColumns, GetServerVersion());
}

void TCMTrigger_SQLITE::fetchProperties()
{
  TCMBase::fetchProperties();
  FTriggerType_Cache = static_cast<TCMTriggerType_SQLITE>(readInt(pnTriggerType, -1));
  FObjectName_Cache = readString(pnObjectName, -1);
  FTriggerFire_Cache = static_cast<TCMTriggerFire_SQLITE>(readInt(pnFire, -1));
  FTriggerEvent_Cache = static_cast<TCMTriggerEvent_SQLITE>(readInt(pnEvent, -1));
  // Three of the four registered caches are enums whose raw numbers say little;
  // formatToStringHandle turns them into words. The object name is text already and is left to the
  // caller.
  addObjectInfoDict(pnTriggerType, &FTriggerType_Cache);
  addObjectInfoDict(pnObjectName, &FObjectName_Cache);
  addObjectInfoDict(pnFire, &FTriggerFire_Cache);
  addObjectInfoDict(pnEvent, &FTriggerEvent_Cache);
}

bool TCMTrigger_SQLITE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnTriggerType:
    HandledString = enumToString(objectEnum, FTriggerType_Cache);
    return true;
  case pnFire:
    HandledString = enumToString(objectEnum, FTriggerFire_Cache);
    return true;
  case pnEvent:
    HandledString = enumToString(objectEnum, FTriggerEvent_Cache);
    return true;
  default:
    return false;
  }
}

// Gives the two columns that SQLite triggers add. Event and timing are not among them and yield
// nullopt, although both are cached.
std::optional<TCMColumnValue> TCMTrigger_SQLITE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypeSQLITE:
    return TextColumnValue(enumToString(pnTriggerType, FTriggerType_Cache));
  case loTriggerTableNameSQLITE:
    return TextColumnValue(FObjectName_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_SQLITE::TCMCheck_SQLITE() : TCMCheck(SqliteCheckNumbers)
{
  // Registered once in the constructor and not in a fetch. This works because the address of the
  // member is fixed for the object's life, even while the expression is still empty.
  addObjectInfoDict(pnExpression, &FExpression_Cache);
}
