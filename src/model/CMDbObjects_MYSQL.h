// The MySQL and MariaDB wrappers of databases (schemas), tables, views, index fields, triggers,
// checks and table fields. The two kinds are twins: one implementation per sort of object,
// told apart by their property numbers, detail columns and which engines count rows only
// roughly; each kind has its own class, so that objects of the two never sort against each other.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

#include <span>

struct TCMMySqlSchemaNumbers {
  int32_t Sequence, Table, View, Function, Event;
};

class TCMMySqlFamilySchema : public TCMSchema {
public:
  // Holds the numbers both kinds share, such as charset and collation. A kind's own TProperty
  // hides this enum's name but not its enumerators, so pnCharset stays reachable from either.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilySchema.tbl"
#include "PropertyEnumerators.inc"
  };
  // The numbers come in as an argument because the base constructor needs them before the kind's
  // own part exists, when a virtual call could not reach it.
  explicit TCMMySqlFamilySchema(const TCMMySqlSchemaNumbers& numbers);

  QString FCharset_Cache;
  QString FCollation_Cache;

  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMSchema_MYSQL : public TCMMySqlFamilySchema {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlSchema.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_MYSQL();
};

class TCMSchema_MARIADB : public TCMMySqlFamilySchema {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbSchema.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_MARIADB();
};

// What a table of one of the two kinds numbers and shows differently.
struct TCMMySqlTableKind {
  // The members are filled by position in the two kind constants, so a new or moved member has to
  // be matched there in the same place, for both kinds.
  int32_t RowFormat, CreateTime, UpdateTime, IndexLength, DataLength, Rows, RowsLastUpdate, MaxDataLength, DataFree,
    CheckTime, CreateOptions, DimensionalRole, DataVaultComponent;
  // The engines whose row counts are estimates.
  std::span<const char* const> EstimatingEngines;
  TLvMainColumn Group, RowsColumn, DataLengthColumn, IndexLengthColumn, MaxDataLengthColumn, DataFreeColumn, Type,
    RowFormatColumn, UpdateTimeColumn, CreateTimeColumn, AutoIncValue, CheckTimeColumn, Collation, CreateOptionsColumn,
    Comment;
};

// The family class, not the two kinds, goes into the templates, so both kinds share one
// ColumnValue, which tells them apart through FKind.
class TCMMySqlFamilyTable
    : public TCMColumnsOfKind<TCMMySqlFamilyTable, TCMTableOfKind<TCMMySqlFamilyTable, TCMTable>> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyTable.tbl"
#include "model/PropertyMembers.inc"
  explicit TCMMySqlFamilyTable(const TCMMySqlTableKind& kind);

  QString FEngine_Cache;
  uint64_t FAutoIncrement_Cache = 0;
  // The times stay text and go to the list columns unchanged; the row count's time below is a
  // TDateTime instead, as RowCountText is given one.
  QString FRowFormat_Cache, FCreateTime_Cache, FUpdateTime_Cache;
  uint64_t FIndexLength_Cache = 0, FDataLength_Cache = 0, FRows_Cache = 0;
  TDateTime FRowsLastUpdate_Cache = 0;
  uint64_t FMaxDataLength_Cache = 0, FDataFree_Cache = 0;
  QString FCheckTime_Cache, FCollation_Cache, FCreateOptions_Cache;

  // Takes the number from FKind, as the family's own property table is shared and cannot hold a
  // separate number for each kind.
  int32_t GetDimensionalRoleTypePropertyIndex() override { return FKind.DimensionalRole; }
  int32_t GetDataVaultComponentTypePropertyIndex() override { return FKind.DataVaultComponent; }

  // These accessors read the object through readString and readUInt64 at the call and leave the
  // caches alone. After a change they can therefore differ from the _Cache fields until
  // fetchProperties runs again.
  QString RowFormat() { return readString(FKind.RowFormat, -1); }
  QString CreateTime() { return readString(FKind.CreateTime, -1); }
  QString UpdateTime() { return readString(FKind.UpdateTime, -1); }
  QString CheckTime() { return readString(FKind.CheckTime, -1); }
  QString CreateOptions() { return readString(FKind.CreateOptions, -1); }
  uint64_t DataLength() { return readUInt64(FKind.DataLength, -1); }
  uint64_t DataFree() { return readUInt64(FKind.DataFree, -1); }
  uint64_t IndexLength() { return readUInt64(FKind.IndexLength, -1); }
  uint64_t MaxDataLength() { return readUInt64(FKind.MaxDataLength, -1); }
  uint64_t Rows() { return readUInt64(FKind.Rows, -1); }
  TDateTime RowsLastUpdate() { return ParseDateTimeString(readString(FKind.RowsLastUpdate, -1)); }
  // Whether the table's row count is an estimate of its engine.
  bool RowsAreEstimated() const;

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);

private:
  // Refers to one of two constants in the .cpp and is not owned. A reference cannot be rebound, so
  // the kind is fixed for the object's life, and tables cannot be copy-assigned.
  const TCMMySqlTableKind& FKind;
};

class TCMTable_MYSQL : public TCMMySqlFamilyTable {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlTable.tbl"
#include "model/PropertyMembers.inc"
  TCMTable_MYSQL();
};

class TCMTable_MARIADB : public TCMMySqlFamilyTable {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbTable.tbl"
#include "model/PropertyMembers.inc"
  TCMTable_MARIADB();
};

struct TCMMySqlViewColumns {
  TLvMainColumn Group, CheckOption, Definer, SecurityType, IsUpdatable;
};

class TCMMySqlFamilyView : public TCMColumnsOfKind<TCMMySqlFamilyView, TCMView> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyView.tbl"
#include "PropertyEnumerators.inc"
  };
  explicit TCMMySqlFamilyView(const TCMMySqlViewColumns& columns);

  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);

private:
  // Holds no copy, so the constructor's argument must outlive the view; both kinds pass
  // namespace-scope constants.
  const TCMMySqlViewColumns& FColumns;
};

class TCMView_MYSQL : public TCMMySqlFamilyView {
public:
  TCMView_MYSQL();
};

class TCMView_MARIADB : public TCMMySqlFamilyView {
public:
  TCMView_MARIADB();
};

class TCMIndexField_MYSQL : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_MYSQL();
};

// Adds nothing to the MySQL class, whose constructor also sets its order number. Because it
// derives from that class, a dynamic_cast to TCMIndexField_MYSQL succeeds for MariaDB fields too,
// so a type test that must tell them apart has to look for this class first.
class TCMIndexField_MARIADB : public TCMIndexField_MYSQL {};

class TCMMySqlFamilyTrigger : public TCMTrigger {
public:
  TCMMySqlFamilyTrigger(int32_t timeNumber, int32_t eventNumber);

  QString FTriggerTime_Cache;
  QString FTriggerEvent_Cache;

  QString TriggerTime() { return readString(FTimeNumber, -1); }
  QString TriggerEvent() { return readString(FEventNumber, -1); }

  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }

private:
  int32_t FTimeNumber, FEventNumber;
};

class TCMTrigger_MYSQL : public TCMMySqlFamilyTrigger {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlTrigger.tbl"
#include "model/PropertyMembers.inc"
  // pnTriggerTime and pnTriggerEvent are enumerators, so they can be used before any part of the
  // object is built. The MariaDB twin passes its own table's numbers the same way.
  TCMTrigger_MYSQL() : TCMMySqlFamilyTrigger(pnTriggerTime, pnTriggerEvent) {}
};

// How MariaDB triggers fire per row or statement.
enum TCMTriggerForEach_MARIADB : int32_t {
  TriggerForEachDefault_MARIADB = 0,
  TriggerForEachRow_MARIADB = 1,
  TriggerForEachStatement_MARIADB = 2,
};

class TCMTrigger_MARIADB : public TCMMySqlFamilyTrigger {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbTrigger.tbl"
#include "model/PropertyMembers.inc"
  TCMTrigger_MARIADB() : TCMMySqlFamilyTrigger(pnTriggerTime, pnTriggerEvent) {}
};

class TCMCheck_MYSQL : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyCheck.tbl"
#include "PropertyEnumerators.inc"
// The second table goes on in the same enum, so MySQL's entries follow the shared ones. The shared
// entries have to agree with those of TCMCheck_MARIADB, whose pnExpression stands for both kinds
// in MySqlFamilyCheckNumbers.
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMCheck_MYSQL();
  // The sense is negative: false, the starting value, means that the check is enforced.
  bool FNotEnforced_Cache = false;
  bool NotEnforced() { return readBool(pnNotEnforced, -1); }
  void fetchProperties() override;
};

class TCMCheck_MARIADB : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMCheck_MARIADB();
};

class TCMMySqlFamilyTableField : public TCMTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyTableField.tbl"
#include "model/PropertyMembers.inc"
  // The virtual flag's number sits in each kind's own table, out of the family's reach, so the
  // constructor takes it for IsVirtual() and fetchProperties to use.
  explicit TCMMySqlFamilyTableField(int32_t virtualNumber);

  bool IsVirtual() { return readBool(FVirtualNumber, -1); }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;

private:
  int32_t FVirtualNumber;
};

class TCMTableField_MYSQL : public TCMMySqlFamilyTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_MYSQL() : TCMMySqlFamilyTableField(pnIsVirtual) {}
};

class TCMTableField_MARIADB : public TCMMySqlFamilyTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MariaDbTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_MARIADB() : TCMMySqlFamilyTableField(pnIsVirtual) {}
};
