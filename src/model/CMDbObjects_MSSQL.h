// The SQL Server wrappers of databases (catalogs), schemas, tables, columns, views, index
// columns, triggers and checks. No window of this build connects to SQL Server; the wrappers
// read what the core library's objects hold.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

// The numbers agree with the state column of SQL Server's sys.databases, 0 for online up to 6 for
// offline, so they must not be renumbered. The enum is unscoped, which puts its enumerators in the
// surrounding namespace; the _MSSQL ending keeps them apart from those of other servers.
enum TCMCatalogState_MSSQL : int32_t {
  CatalogStateOnline_MSSQL = 0,
  CatalogStateRestoring_MSSQL = 1,
  CatalogStateRecovering_MSSQL = 2,
  CatalogStateRecovery_Pending_MSSQL = 3,
  CatalogStateSuspect_MSSQL = 4,
  CatalogStateEmergency_MSSQL = 5,
  CatalogStateOffline_MSSQL = 6,
};

enum TCMCatalogUserAccess_MSSQL : int32_t {
  CatalogUserAccessMultiUser_MSSQL = 0,
  CatalogUserAccessSingleUser_MSSQL = 1,
  CatalogUserAccessRestrictedUser_MSSQL = 2,
};

enum TCMCatalogRecoveryModel_MSSQL : int32_t {
  CatalogRecoveryModelDefault_MSSQL = 0,
  CatalogRecoveryModelFull_MSSQL = 1,
  CatalogRecoveryModelBulk_Logged_MSSQL = 2,
  CatalogRecoveryModelSimple_MSSQL = 3,
};

// Not interchangeable with bool: No is 2, so a plain conversion would turn both Yes and No into
// true and Default into false. Compare against the enumerators instead.
enum TCMSQLServerTriStateBool : int32_t {
  SQLServerTriStateBoolDefault = 0,
  SQLServerTriStateBoolYes = 1,
  SQLServerTriStateBoolNo = 2,
};

enum TCMTriggerType_MSSQL : int32_t { TriggerTypeTable_MSSQL = 0, TriggerTypeView_MSSQL = 1 };
// SQL Server has no BEFORE triggers, hence two choices. INSTEAD OF is the one that a view can
// carry; AFTER triggers belong to tables.
enum TCMTriggerFire_MSSQL : int32_t { TriggerFireAfter_MSSQL = 0, TriggerFireInsteadOf_MSSQL = 1 };
// CustomUser does not say by itself whose rights apply. The name travels separately, as
// FExecuteAsUser_Cache in the trigger and as the second argument of SQLServerTriggerExecuteAsText.
enum TCMTriggerExecuteAs_MSSQL : int32_t {
  TriggerExecuteAsNone_MSSQL = 0,
  TriggerExecuteAsCaller_MSSQL = 1,
  TriggerExecuteAsOwner_MSSQL = 2,
  TriggerExecuteAsSelf_MSSQL = 3,
  TriggerExecuteAsCustomUser_MSSQL = 4,
};
enum TCMTriggerDefinitionType_MSSQL : int32_t {
  TriggerDefinitionTypeSQLStatements_MSSQL = 0,
  TriggerDefinitionTypeAssemblyMethod_MSSQL = 1,
};

QString SQLServerTriggerTypeText(int32_t value);
QString SQLServerTriggerFireText(int32_t value);
QString SQLServerTriggerDefinitionTypeText(int32_t value);
QString SQLServerTriggerExecuteAsText(int32_t value, const QString& user);

class TCMCatalog_MSSQL : public TCMCatalog {
public:
// DEVERIR_PROPERTY_TABLE gets a new path ahead of each include of a property file in this header,
// so a define and its include must stay next to each other. PropertyMembers.inc is included
// straight in the class body, PropertyEnumerators.inc inside an enum.
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerCatalog.tbl"
#include "model/PropertyMembers.inc"
  TCMCatalog_MSSQL();

  // Until they are filled, these fields describe a writable, online, multi-user database, so the
  // starting values cannot be told from real ones.
  bool FIsReadOnly_Cache = false;
  TCMCatalogState_MSSQL FCatalogState_Cache = CatalogStateOnline_MSSQL;
  TCMCatalogUserAccess_MSSQL FUserAccess_Cache = CatalogUserAccessMultiUser_MSSQL;
  TCMCatalogRecoveryModel_MSSQL FRecoveryModel_Cache = CatalogRecoveryModelDefault_MSSQL;

  // The display name with the database's state, access and read-only markers, read from the
  // object at the call: "Sales (Offline, Read Only)".
  QString GetDisplayName() override;
  void fetchProperties() override;
};

class TCMSchema_MSSQL : public TCMSchema {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerSchema.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_MSSQL();
  void fetchProperties() override;
};

// The class passes itself to its base templates, which lets shared code reach this class's own
// members, such as ColumnValue, without a virtual call. A copy of this line for another class must
// name that class in both places.
class TCMTable_MSSQL : public TCMColumnsOfKind<TCMTable_MSSQL, TCMTableOfKind<TCMTable_MSSQL, TCMTable>> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerTable.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTable_MSSQL();

  int32_t FRows_Cache = 0;
  int64_t FOID_Cache = 0;
  QString FCreatedData_Cache, FModifiedData_Cache;
  int64_t FDataLength_Cache = 0, FIndexLength_Cache = 0, FTotalSpace_Cache = 0, FUnusedSpace_Cache = 0;

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMTableField_MSSQL : public TCMTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_MSSQL();

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;

private:
  // Three states, so that a column which says nothing about null stays distinct from one that says
  // No; a bool could not hold the difference.
  TCMSQLServerTriStateBool FSQLServerIsNullable_Cache = SQLServerTriStateBoolDefault;
};

class TCMView_MSSQL : public TCMColumnsOfKind<TCMView_MSSQL, TCMView> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMView_MSSQL();

  bool GetCanRename() override { return true; }
  bool GetIsSystemItem_Cache() override { return FIsSystemView_Cache; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMIndexField_MSSQL : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_MSSQL();
};

class TCMTrigger_MSSQL : public TCMColumnsOfKind<TCMTrigger_MSSQL, TCMTrigger> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerTrigger.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTrigger_MSSQL();

  TCMTriggerType_MSSQL FTriggerType_Cache = TriggerTypeTable_MSSQL;
  QString FSchemaName_Cache, FObjectName_Cache;
  TCMTriggerFire_MSSQL FFires_Cache = TriggerFireAfter_MSSQL;
  TCMTriggerExecuteAs_MSSQL FExecuteAs_Cache = TriggerExecuteAsNone_MSSQL;
  QString FExecuteAsUser_Cache;
  TCMTriggerDefinitionType_MSSQL FDefinitionType_Cache = TriggerDefinitionTypeSQLStatements_MSSQL;
  QString FDefinition_Cache, FAssemblyMethod_Cache;
  TDateTime FCreateTime_Cache = 0, FModifyTime_Cache = 0;
  QString FComment_Cache;
  uint32_t FOID_Cache = 0;
  // One trigger can react to several of insert, update and delete at once, so the events are three
  // flags rather than one enum value. Before the fields are filled, a trigger reads as disabled
  // and tied to no event.
  bool FIsEnabled_Cache = false, FIsEventInsert_Cache = false, FIsEventUpdate_Cache = false,
       FIsEventDelete_Cache = false;
  QString FEventsString_Cache;
  bool FIsEncrypted_Cache = false, FIsNotForReplication_Cache = false, FIsWithAppend_Cache = false;
  TCMObjectInfoList FSchemaPropertyDict;

  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMCheck_MSSQL : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMCheck_MSSQL();

  // In SQL Server a check marked NOT FOR REPLICATION is not applied to rows that a replication
  // agent writes.
  bool FIsNotForReplication_Cache = false;
  void fetchProperties() override;
};
