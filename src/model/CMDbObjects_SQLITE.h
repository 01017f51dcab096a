// The SQLite wrappers of databases (the main one and attached ones, as schemas), tables, views,
// columns, index columns, triggers and checks.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

// Declares the data and overrides that SQLite adds to the general database object wrappers.
// Schemas, tables, columns, index columns and triggers pull their property members from a table
// through model/PropertyMembers.inc, while views and checks take only the numbers, inside a
// TProperty enumeration. The schema, table, column and trigger wrappers override fetchProperties,
// and the last three also turn raw values into display text with formatToStringHandle. In each
// enumeration 0 is the unset or default value.
class TCMSchema_SQLITE : public TCMSchema {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteSchema.tbl"
#include "model/PropertyMembers.inc"
  TCMSchema_SQLITE();

  bool FIsMainDatabase_Cache = false;
  void fetchProperties() override;
};

// The class passes itself as a template argument to both column and table bases, so they can reach
// its own non-virtual members, such as ColumnValue, without a virtual call.
class TCMTable_SQLITE : public TCMColumnsOfKind<TCMTable_SQLITE, TCMTableOfKind<TCMTable_SQLITE, TCMTable>> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteTable.tbl"
#include "model/PropertyMembers.inc"
  TCMTable_SQLITE();

  QString FDBName_Cache;
  int32_t FRootPage_Cache = 0;
  bool FHasIndexes_Cache = false;
  bool FHasTriggers_Cache = false;

  // Renaming needs SQLite 3.0 or later.
  bool GetCanRename() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // An empty optional is not the same as an empty text: the first means that no value is given for
  // the column, the second is a value.
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMView_SQLITE : public TCMView {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMView_SQLITE();
  bool GetCanRename() override;
};

// Test these values by name, not as a bool: No is 2 and would convert to true, while Default is 0
// and would convert to false.
enum TCMSQLiteTriStateBool : int32_t {
  SQLiteTriStateBoolDefault = 0,
  SQLiteTriStateBoolYes = 1,
  SQLiteTriStateBoolNo = 2,
};

enum TCMIndexOnConflict_SQLITE : int32_t {
  IndexOnConflictNone_SQLITE = 0,
  IndexOnConflictAbort_SQLITE = 1,
  IndexOnConflictFail_SQLITE = 2,
  IndexOnConflictIgnore_SQLITE = 3,
  IndexOnConflictReplace_SQLITE = 4,
  IndexOnConflictRollback_SQLITE = 5,
};

// In SQLite a STORED generated column is computed on writing and takes room in the file, while a
// VIRTUAL one is computed on reading.
enum TCMFieldGeneratedType_SQLITE : int32_t {
  FieldGeneratedTypeNone_SQLITE = 0,
  FieldGeneratedTypeStored_SQLITE = 1,
  FieldGeneratedTypeVirtual_SQLITE = 2,
};

class TCMTableField_SQLITE : public TCMTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_SQLITE();

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMIndexField_SQLITE : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_SQLITE();
};

// SQLite allows INSTEAD OF triggers only on views, and BEFORE and AFTER triggers only on tables,
// so this value and TCMTriggerFire_SQLITE restrict each other.
enum TCMTriggerType_SQLITE : int32_t {
  TriggerTypeNone_SQLITE = 0,
  TriggerTypeTable_SQLITE = 1,
  TriggerTypeView_SQLITE = 2,
};

enum TCMTriggerFire_SQLITE : int32_t {
  TriggerFireNone_SQLITE = 0,
  TriggerFireBefore_SQLITE = 1,
  TriggerFireAfter_SQLITE = 2,
  TriggerFireInsteadOf_SQLITE = 3,
};

enum TCMTriggerEvent_SQLITE : int32_t {
  TriggerEventNone_SQLITE = 0,
  TriggerEventDelete_SQLITE = 1,
  TriggerEventInsert_SQLITE = 2,
  TriggerEventUpdate_SQLITE = 3,
};

class TCMTrigger_SQLITE : public TCMColumnsOfKind<TCMTrigger_SQLITE, TCMTrigger> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteTrigger.tbl"
#include "model/PropertyMembers.inc"
  TCMTrigger_SQLITE();

  TCMTriggerType_SQLITE FTriggerType_Cache = TriggerTypeNone_SQLITE;
  QString FObjectName_Cache;
  TCMTriggerFire_SQLITE FTriggerFire_Cache = TriggerFireNone_SQLITE;
  TCMTriggerEvent_SQLITE FTriggerEvent_Cache = TriggerEventNone_SQLITE;

  // The columns of an UPDATE OF trigger as one text, the names between commas.
  QString Columns();
  void SetColumns(const QString& value);

  // The words of the type, fire and event values.
  static QString enumToString(int32_t objectEnum, int32_t convertEnum);

  // SQLite has no ALTER TRIGGER statement; a trigger gets another name only by being dropped and
  // created again.
  bool GetCanRename() override { return false; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMCheck_SQLITE : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlite/SqliteCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMCheck_SQLITE();
};
