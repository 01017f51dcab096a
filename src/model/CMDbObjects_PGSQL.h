// The PostgreSQL wrappers of databases (catalogs), schemas, tables, table fields, views,
// materialized views, index fields, triggers, checks, exclusion constraints with their elements
// and rewrite rules.
#pragma once

#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

enum TCMCompatibleDatabaseType_PGSQL : int32_t {
  CompatibleDatabaseTypeDefault_PGSQL = 0,
  CompatibleDatabaseTypeOracle_PGSQL = 1,
  CompatibleDatabaseTypeMySQL_PGSQL = 2,
  CompatibleDatabaseTypeTeradata_PGSQL = 3,
  CompatibleDatabaseTypePostgreSQL_PGSQL = 4,
  CompatibleDatabaseTypeMCompatibility_PGSQL = 5,
};

class TCMCatalog_PGSQL : public TCMCatalog {
public:
  TCMCatalog_PGSQL();

  uint32_t FOID_Cache = 0;
  bool FAllowConn_Cache = true;
  QString FComment_Cache, FOwner_Cache, FEncodingName_Cache, FCollationOrder_Cache, FTablespace_Cache;
  int32_t FConnectionLimit_Cache = -1;
  TCMCompatibleDatabaseType_PGSQL FDBCompatibility_Cache = CompatibleDatabaseTypeDefault_PGSQL;

  uint32_t OID() { return readUInt(15, -1); }
  bool IsSystemItem() { return readBool(16, -1); }
  bool AllowConn() { return readBool(19, -1); }
  // The extensions the server offers and those installed in the database: existing extension
  // objects, inserted at an index and removed at one.
  uint32_t AvailableExtensionsCount() { return readListCount(26); }
  TDeverirHandle GetAvailableExtension(int64_t index) { return readObject(26, index); }
  uint32_t ExtensionsCount() { return readListCount(27); }
  TDeverirHandle GetExtension(int64_t index) { return readObject(27, index); }
  void insertAvailableExtension(TDeverirHandle extension, int64_t index) { insertObject(26, extension, index); }
  void insertExtension(TDeverirHandle extension, int64_t index) { insertObject(27, extension, index); }
  void removeAvailableExtensionAtIndex(int64_t index) { removeObjectAtIndex(26, index, true); }
  void removeExtensionAtIndex(int64_t index) { removeObjectAtIndex(27, index, true); }
  // The display name, with " (Disallowed)" when the database takes no connections.
  QString GetDisplayName() override;
  uint32_t GetOID_Cache() override { return FOID_Cache; }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMSchema_PGSQL : public TCMSchema {
public:
  TCMSchema_PGSQL();

  uint32_t FOID_Cache = 0;
  QString FComment_Cache, FOwner_Cache, FCharset_Cache, FCollation_Cache;

  uint32_t GetOID_Cache() override { return FOID_Cache; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMTable_PGSQL : public TCMColumnsOfKind<TCMTable_PGSQL, TCMTable> {
public:
  TCMTable_PGSQL();

  int64_t FOID_Cache = 0;
  QString FOwner_Cache;
  uint64_t FRows_Cache = 0;
  int32_t FFillFactor_Cache = 0;
  bool FHasOIDs_Cache = false;
  uint32_t FInheritFromTablesCount_Cache = 0;
  bool FIsInheritTables_Cache = false;
  QString FTableTypeStr_Cache, FTablespace_Cache, FACL_Cache, FOrientation_Cache, FStorageType_Cache, FColVersion_Cache,
    FCharset_Cache, FCollation_Cache, FForeignServer_Cache, FForeignTableOptions_Cache, FInheritTable_Cache,
    FPartitionOfSchema_Cache, FPartitionOfTable_Cache;
  bool FIsPartition_Cache = false;
  int32_t FPartitioningStrategy_Cache = 0;
  int32_t FDistributedType_Cache = 0;

  int32_t GetCommentPropertyIndex() override { return 9; }
  int32_t GetFieldListPropertyIndex() override { return 16; }
  int32_t GetPrimaryKeyPropertyIndex() override { return 17; }
  int32_t GetIndexListPropertyIndex() override { return 22; }
  int32_t GetTriggerListPropertyIndex() override { return 23; }
  int32_t GetForeignKeyListPropertyIndex() override { return 18; }
  int32_t GetRuleListPropertyIndex() override { return 24; }
  int32_t GetUniqueListPropertyIndex() override { return 19; }
  int32_t GetCheckListPropertyIndex() override { return 20; }
  int32_t GetExcludeListPropertyIndex() override { return 21; }
  int32_t GetDimensionalRoleTypePropertyIndex() override { return 52; }
  int32_t GetDataVaultComponentTypePropertyIndex() override { return 53; }

  int64_t OID() { return readInt64(5, -1); }
  int64_t Rows() { return readInt64(10, -1); }
  QString Owner() { return readString(8, -1); }
  uint32_t InheritFromTablesCount() { return readListCount(11); }
  QString GetInheritFromTables(int64_t index) { return readString(11, index); }
  TDeverirHandle PrimaryKey() { return readObject(17, -1); }
  uint32_t ForeignOptionsCount() { return readListCount(26); }
  TDeverirHandle GetForeignOption(int64_t index) { return readObject(26, index); }
  uint32_t PartitionsCount() { return readListCount(34); }
  TDeverirHandle GetPartition(int64_t index) { return readObject(34, index); }
  uint32_t DistributedFieldsCount() { return readListCount(47); }
  QString GetDistributedField(int64_t index) { return readString(47, index); }

  // The table's lists, changed inside a read-write bracket; a new object comes back as its
  // handle, nil when the core library refuses it. Removed objects go to the core library's
  // garbage.
  TDeverirHandle insertPrimaryKey() { return insertNewObject(17, TCMObjectType::PrimaryKey_PGSQL, -1); }
  void removePrimaryKey() { removeObject(17, 0, true); }
  void addInheritFromTables(const QString& value) { insertString(11, value, -1); }
  void removeAllInheritFromTables() { removeAllStrings(11); }
  TDeverirHandle addForeignOption() { return insertNewObject(26, TCMObjectType::KeyValuePair, -1); }
  void removeForeignOptionAtIndex(int64_t index) { removeObjectAtIndex(26, index, true); }
  void removeAllForeignOptions() { removeAllObjects(26, true); }
  TDeverirHandle addPartition() { return insertNewObject(34, TCMObjectType::Partition_PGSQL, -1); }
  void removePartitionAtIndex(int64_t index) { removeObjectAtIndex(34, index, true); }
  void removePartition(TDeverirHandle partition) { removeObject(34, partition, true); }
  void removeAllPartition() { removeAllObjects(34, true); }
  void addDistributedField(const QString& value) { insertString(47, value, -1); }
  void removeAllDistributedField() { removeAllStrings(47); }
  // The names of the tables this one inherits from, separated by ", ".
  QString InheritTableText();

  uint32_t GetOID_Cache() override { return static_cast<uint32_t>(FOID_Cache); }
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMTableField_PGSQL : public TCMTableField {
public:
  TCMTableField_PGSQL();

  int64_t TypeOID() { return readInt64(3, -1); }
  int32_t Dimensions() { return readInt(10, -1); }
  QString Collation() { return readString(11, -1); }
  int32_t IdentityGeneration() { return readInt(19, -1); }
  // The options of a foreign table's column, each a key and value object.
  uint32_t ForeignOptionsCount() { return readListCount(18); }
  TDeverirHandle GetForeignOption(int64_t index) { return readObject(18, index); }
  TDeverirHandle addForeignOption() { return insertNewObject(18, TCMObjectType::KeyValuePair, -1); }
  void removeForeignOptionAtIndex(int64_t index) { removeObjectAtIndex(18, index, true); }
  void removeAllForeignOptions() { removeAllObjects(18, true); }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMView_PGSQL : public TCMColumnsOfKind<TCMView_PGSQL, TCMView> {
public:
  TCMView_PGSQL();

  bool IsSystemItem() { return readBool(11, -1); }
  uint32_t RulesCount() { return readListCount(9); }
  TDeverirHandle GetRule(int64_t index) { return readObject(9, index); }

  bool GetCanRename() override { return true; }
  uint32_t GetOID_Cache() override { return FOID_Cache; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

// A materialized view: the view's numbers and its columns.
class TCMMaterializedView_PGSQL : public TCMMaterializedView {
public:
  TCMMaterializedView_PGSQL();

  QString FOwner_Cache;
  bool FIsPopulated_Cache = false;

  QString Owner() { return readString(6, -1); }
  bool IsPopulated() { return readBool(20, -1); }

  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMIndexField_PGSQL : public TCMIndexField {
public:
  TCMIndexField_PGSQL();
};

enum TCMTableType_PGSQL : int32_t {
  TableTypeNormalTable_PGSQL = 0,
  TableTypeForeignTable_PGSQL = 1,
  TableTypePartitionedTable_PGSQL = 2,
  TableTypeView_PGSQL = 3,
};

class TCMTrigger_PGSQL : public TCMColumnsOfKind<TCMTrigger_PGSQL, TCMTrigger> {
public:
  TCMTrigger_PGSQL();

  uint32_t FOID_Cache = 0;
  TCMTableType_PGSQL FTriggerType_Cache = TableTypeNormalTable_PGSQL;
  QString FTableName_Cache, FFireTime_Cache, FTriggerEvents_Cache, FFunctionName_Cache, FFunctionArgument_Cache,
    FForeach_Cache, FComment_Cache;
  bool FIsConstraint_Cache = false, FIsDeferrable_Cache = false;

  // "INSERT or DELETE or UPDATE or TRUNCATE", of the events the trigger fires on.
  QString TriggerEventsText();
  // The columns an update trigger watches.
  uint32_t UpdateColumnsCount() { return readListCount(16); }
  void addUpdateColumn(const QString& value) { insertString(16, value, -1); }
  void removeAllUpdateColumns() { removeAllStrings(16); }
  QString getUpdateColumnAtIndex(int64_t index) { return readString(16, index); }

  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMCheck_PGSQL : public TCMCheck {
public:
  TCMCheck_PGSQL();
};

// An exclusion constraint: its elements and the index it is enforced by.
class TCMExclude_PGSQL : public TCMExclude {
public:
  TCMExclude_PGSQL();

  QString FComment_Cache;

  uint32_t ElementsCount() { return readListCount(3); }
  TDeverirHandle GetElement(int64_t index) { return readObject(3, index); }
  int32_t Method() { return readInt(4, -1); }
  void SetMethod(int32_t value) { writeInt(4, value, -1); }
  QString Buffering() { return readString(5, -1); }
  void SetBuffering(const QString& value) { writeString(5, value, -1); }
  int32_t FillFactor() { return readInt(6, -1); }
  void SetFillFactor(int32_t value) { writeInt(6, value, -1); }
  QString IndexTablespace() { return readString(7, -1); }
  void SetIndexTablespace(const QString& value) { writeString(7, value, -1); }
  QString Predicate() { return readString(8, -1); }
  void SetPredicate(const QString& value) { writeString(8, value, -1); }
  bool IsDeferrable() { return readBool(9, -1); }
  void SetIsDeferrable(bool value) { writeBool(9, value, -1); }
  bool IsDeferred() { return readBool(10, -1); }
  void SetIsDeferred(bool value) { writeBool(10, value, -1); }
  QString Comment() { return readString(11, -1); }
  void SetComment(const QString& value) { writeString(11, value, -1); }
  // A new element at the end; the caller holds read-write access.
  TDeverirHandle addElement() { return insertNewObject(3, TCMObjectType::ExcludeElement_PGSQL, -1); }
  void removeAllElements() { removeAllObjects(3, true); }

  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMExcludeElement_PGSQL : public TCMExcludeElement {
public:
  TCMExcludeElement_PGSQL();

  QString ExcludeOperatorSchema() { return readString(3, -1); }
  void SetExcludeOperatorSchema(const QString& value) { writeString(3, value, -1); }
  QString ExcludeOperator() { return readString(4, -1); }
  void SetExcludeOperator(const QString& value) { writeString(4, value, -1); }
  QString ExcludeOperatorClassSchema() { return readString(5, -1); }
  void SetExcludeOperatorClassSchema(const QString& value) { writeString(5, value, -1); }
  QString ExcludeOperatorClass() { return readString(6, -1); }
  void SetExcludeOperatorClass(const QString& value) { writeString(6, value, -1); }
  QString SortOrder() { return readString(7, -1); }
  void SetSortOrder(const QString& value) { writeString(7, value, -1); }
  QString NullOrder() { return readString(8, -1); }
  void SetNullOrder(const QString& value) { writeString(8, value, -1); }

  void fetchProperties() override;
};

class TCMRule_PGSQL : public TCMRule {
public:
  TCMRule_PGSQL();

  uint32_t FOID_Cache = 0;
  bool FIsEnabled_Cache = false;
  QString FComment_Cache;

  QString TableName() { return readString(3, -1); }
  void SetTableName(const QString& value) { writeString(3, value, -1); }
  QString Comment() { return readString(4, -1); }
  void SetComment(const QString& value) { writeString(4, value, -1); }
  QString Event() { return readString(5, -1); }
  void SetEvent(const QString& value) { writeString(5, value, -1); }
  bool DoInstead() { return readBool(6, -1); }
  void SetDoInstead(bool value) { writeBool(6, value, -1); }
  QString Condition() { return readString(7, -1); }
  void SetCondition(const QString& value) { writeString(7, value, -1); }
  QString Command() { return readString(8, -1); }
  void SetCommand(const QString& value) { writeString(8, value, -1); }
  bool IsEnabled() { return readBool(9, -1); }
  void SetIsEnabled(bool value) { writeBool(9, value, -1); }
  int64_t OID() { return readInt64(10, -1); }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};
