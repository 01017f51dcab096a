// The SQLite wrappers of databases (the main one and attached ones, as schemas), tables, views,
// columns, index columns, triggers and checks.
#pragma once

#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

class TCMSchema_SQLITE : public TCMSchema {
public:
  TCMSchema_SQLITE();

  bool FIsMainDatabase_Cache = false;
  void fetchProperties() override;
};

class TCMTable_SQLITE : public TCMColumnsOfKind<TCMTable_SQLITE, TCMTable> {
public:
  TCMTable_SQLITE();

  QString FDBName_Cache;
  int32_t FRootPage_Cache = 0;
  bool FHasIndexes_Cache = false;
  bool FHasTriggers_Cache = false;

  int32_t GetFieldListPropertyIndex() override { return 5; }
  int32_t GetPrimaryKeyPropertyIndex() override { return 6; }
  int32_t GetIndexListPropertyIndex() override { return 7; }
  int32_t GetForeignKeyListPropertyIndex() override { return 8; }
  int32_t GetUniqueListPropertyIndex() override { return 9; }
  int32_t GetCheckListPropertyIndex() override { return 10; }
  int32_t GetTriggerListPropertyIndex() override { return 11; }
  int32_t GetDimensionalRoleTypePropertyIndex() override { return 19; }
  int32_t GetDataVaultComponentTypePropertyIndex() override { return 20; }

  QString SQL() { return readString(13, -1); }
  bool IsWithoutRowID() { return readBool(18, -1); }

  // Renaming needs SQLite 3.0 or later.
  bool GetCanRename() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMView_SQLITE : public TCMView {
public:
  TCMView_SQLITE();
  bool GetCanRename() override;
};

enum TCMSQLiteTriStateBool : int32_t {
  SQLiteTriStateBoolDefault = 0,
  SQLiteTriStateBoolYes = 1,
  SQLiteTriStateBoolNo = 2,
};

enum TCMFieldGeneratedType_SQLITE : int32_t {
  FieldGeneratedTypeNone_SQLITE = 0,
  FieldGeneratedTypeStored_SQLITE = 1,
  FieldGeneratedTypeVirtual_SQLITE = 2,
};

class TCMTableField_SQLITE : public TCMTableField {
public:
  TCMTableField_SQLITE();

  // Whether the column takes NULL: by default and with "NULL" it does, with "NOT NULL" not.
  TCMSQLiteTriStateBool SQLiteIsNullable() { return static_cast<TCMSQLiteTriStateBool>(readInt(6, -1)); }
  TCMFieldGeneratedType_SQLITE GeneratedType() { return static_cast<TCMFieldGeneratedType_SQLITE>(readInt(12, -1)); }
  QString Collate() { return readString(9, -1); }
  bool IsAutoIncrement() { return readBool(11, -1); }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMIndexField_SQLITE : public TCMIndexField {
public:
  TCMIndexField_SQLITE();
  QString Collate() { return readString(3, -1); }
  int32_t SortOrder() { return readInt(4, -1); }
};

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
  TCMTrigger_SQLITE();

  TCMTriggerType_SQLITE FTriggerType_Cache = TriggerTypeNone_SQLITE;
  QString FObjectName_Cache;
  TCMTriggerFire_SQLITE FTriggerFire_Cache = TriggerFireNone_SQLITE;
  TCMTriggerEvent_SQLITE FTriggerEvent_Cache = TriggerEventNone_SQLITE;

  QString Definition() { return readString(10, -1); }
  bool IsForEachRow() { return readBool(11, -1); }
  uint32_t getColumnsCount() { return readListCount(9); }
  QString getColumnAtIndex(int64_t index) { return readString(9, index); }

  // The words of the type (4), fire (6) and event (7) values.
  static QString enumToString(int32_t objectEnum, int32_t convertEnum);

  bool GetCanRename() override { return false; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMCheck_SQLITE : public TCMCheck {
public:
  TCMCheck_SQLITE();
};
