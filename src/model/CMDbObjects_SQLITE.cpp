#include "model/CMDbObjects_SQLITE.h"

using namespace Qt::StringLiterals;

namespace {

// The first SQLite version (3.0.0) that renames tables and views.
constexpr int32_t SqliteRenameVersion = 30000;

TCMColumnValue SqliteTextColumn(const QString& text) { return {text, text}; }

// The kind's property numbers.

const TCMSchemaNumbers SqliteSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .Reports = true,
  .TableProfiles = true,
  .AsDatabase = true,
  .Lists =
    {
      {TCMSchemaList::Table, 15},
      {TCMSchemaList::View, 16},
      {TCMSchemaList::Index, 17},
      {TCMSchemaList::Trigger, 18},
      {TCMSchemaList::TableImportProfile, 19},
      {TCMSchemaList::TableExportProfile, 20},
      {TCMSchemaList::ViewExportProfile, 21},
      {TCMSchemaList::BackupProfile, 22},
      {TCMSchemaList::TableVGroup, 23},
      {TCMSchemaList::ViewVGroup, 24},
      {TCMSchemaList::IndexVGroup, 25},
      {TCMSchemaList::TriggerVGroup, 26},
    },
};

const TCMViewNumbers SqliteViewNumbers{.VirtualGroup = 3, .Keys = {{vkDefinition, 4}}};

const TCMTableFieldNumbers SqliteTableFieldNumbers{
  .Keys = {{fkFieldType, 3}, {fkSize, 4}, {fkScale, 5}, {fkDefaultValue, 7}},
  .DefaultValueType = 8,
};

const TCMCheckNumbers SqliteCheckNumbers{
  .Names = {.Name = 0, .OldName = 2, .DisplayName = 1},
  .Keys = {{ckExpression, 3}},
};

} // namespace

// Databases.

TCMSchema_SQLITE::TCMSchema_SQLITE() : TCMSchema(SqliteSchemaNumbers) {}

void TCMSchema_SQLITE::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsMainDatabase_Cache = readBool(12, -1);
}

// Tables.

TCMTable_SQLITE::TCMTable_SQLITE()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = 3;
}

bool TCMTable_SQLITE::GetCanRename() { return GetServerVersion() >= SqliteRenameVersion; }

void TCMTable_SQLITE::fetchProperties()
{
  TCMBase::fetchProperties();
  FDBName_Cache = FetchNameOfHandle(GetCCParent());
  FRootPage_Cache = readInt(12, -1);
  FHasIndexes_Cache = readBool(14, -1);
  FHasTriggers_Cache = readBool(15, -1);
  FIsSystemItem_Cache = readBool(4, -1);
  addObjectInfoDict(3, &FVirtualGroupHandle_Cache);
  addObjectInfoDict(12, &FRootPage_Cache);
  addObjectInfoDict(14, &FHasIndexes_Cache);
  addObjectInfoDict(15, &FHasTriggers_Cache);
  addObjectInfoDict(21, &FDBName_Cache);
}

bool TCMTable_SQLITE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 3)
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
    return SqliteTextColumn(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableHasIndexesSQLITE:
    return SqliteTextColumn(YesNoText(FHasIndexes_Cache));
  case loTableHasTriggersSQLITE:
    return SqliteTextColumn(YesNoText(FHasTriggers_Cache));
  case loTableRootPageSQLITE:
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
  TCMTableField::fetchProperties();
  // The column's own nullability, which the general cache has no number for here.
  FIsNullable_Cache = SQLiteIsNullable() != SQLiteTriStateBoolNo;
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  FIsVirtual_Cache = GeneratedType() == FieldGeneratedTypeVirtual_SQLITE;
  addObjectInfoDict(3, &FFormattedFieldType_Cache);
  addObjectInfoDict(6, &FIsNullable_Cache);
  addObjectInfoDict(7, &FDefaultValue_Cache);
  addObjectInfoDict(12, &FIsVirtual_Cache);
}

bool TCMTableField_SQLITE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 6:
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  case 12:
    HandledString = YesNoText(FIsVirtual_Cache);
    return true;
  case 7:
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
  FVirtualGroupPropertyIndex = 3;
}

QString TCMTrigger_SQLITE::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"None", "Table", "View"};
  static const char* const fires[] = {"", "BEFORE", "AFTER", "INSTEAD OF"};
  static const char* const events[] = {"", "Delete", "Insert", "Update"};
  if (objectEnum == 4 && convertEnum >= 0 && convertEnum <= 2)
    return QString::fromLatin1(types[convertEnum]);
  if (objectEnum == 6 && convertEnum >= 0 && convertEnum <= 3)
    return QString::fromLatin1(fires[convertEnum]);
  if (objectEnum == 7 && convertEnum >= 0 && convertEnum <= 3)
    return QString::fromLatin1(events[convertEnum]);
  return QString();
}

void TCMTrigger_SQLITE::fetchProperties()
{
  TCMBase::fetchProperties();
  FTriggerType_Cache = static_cast<TCMTriggerType_SQLITE>(readInt(4, -1));
  FObjectName_Cache = readString(5, -1);
  FTriggerFire_Cache = static_cast<TCMTriggerFire_SQLITE>(readInt(6, -1));
  FTriggerEvent_Cache = static_cast<TCMTriggerEvent_SQLITE>(readInt(7, -1));
  addObjectInfoDict(4, &FTriggerType_Cache);
  addObjectInfoDict(5, &FObjectName_Cache);
  addObjectInfoDict(6, &FTriggerFire_Cache);
  addObjectInfoDict(7, &FTriggerEvent_Cache);
}

bool TCMTrigger_SQLITE::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  const int32_t values[] = {FTriggerType_Cache, 0, FTriggerFire_Cache, FTriggerEvent_Cache};
  if (objectEnum != 4 && objectEnum != 6 && objectEnum != 7)
    return false;
  HandledString = enumToString(objectEnum, values[objectEnum - 4]);
  return true;
}

std::optional<TCMColumnValue> TCMTrigger_SQLITE::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypeSQLITE:
    return SqliteTextColumn(enumToString(4, FTriggerType_Cache));
  case loTriggerTableNameSQLITE:
    return SqliteTextColumn(FObjectName_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_SQLITE::TCMCheck_SQLITE() : TCMCheck(SqliteCheckNumbers) { addObjectInfoDict(3, &FExpression_Cache); }
