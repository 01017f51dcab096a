// The PostgreSQL wrappers of databases (catalogs), schemas, tables, table fields, views,
// materialized views, index fields, triggers, checks, exclusion constraints with their elements
// and rewrite rules.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

// The numbers are the ones read from pnDBCompatibility and also the positions in
// PgCompatibilityName's table, so they must not be renumbered. Default has an empty name there.
enum TCMCompatibleDatabaseType_PGSQL : int32_t {
  CompatibleDatabaseTypeDefault_PGSQL = 0,
  CompatibleDatabaseTypeOracle_PGSQL = 1,
  CompatibleDatabaseTypeMySQL_PGSQL = 2,
  CompatibleDatabaseTypeTeradata_PGSQL = 3,
  CompatibleDatabaseTypePostgreSQL_PGSQL = 4,
  CompatibleDatabaseTypeMCompatibility_PGSQL = 5,
};

// Names the numbers for how a table is partitioned. FPartitioningStrategy_Cache holds its value as
// a plain integer, without a check against this enum.
enum TCMTablePartitioningStrategy : int32_t {
  TablePartitioningStrategyNone = 0,
  TablePartitioningStrategyList = 1,
  TablePartitioningStrategyRange = 2,
  TablePartitioningStrategyHash = 3,
};

// The first two named forms are identity columns. The last is PostgreSQL's GENERATED ALWAYS AS
// (expression) STORED, a column computed from others, so code that tests for "not None" takes in
// both sorts.
enum TCMIdentityGeneration_PGSQL : int32_t {
  IdentityGenerationNone_PGSQL = 0,
  IdentityGenerationGeneratedAlwaysAsIdentity_PGSQL = 1,
  IdentityGenerationGeneratedByDefaultAsIdentity_PGSQL = 2,
  IdentityGenerationGeneratedAlwaysAsStored_PGSQL = 3,
};

// A database with its copied properties. The copies are plain public members: writing to one
// changes nothing in the object itself, and the next fetchProperties overwrites it.
class TCMCatalog_PGSQL : public TCMCatalog {
public:
// Names the property table that the following include expands into this class. The macro is
// defined anew for later classes without an #undef here, so the included file has to drop it after
// use.
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgCatalog.tbl"
#include "model/PropertyMembers.inc"
  TCMCatalog_PGSQL();

  // Zero is PostgreSQL's invalid OID, so it cannot be mistaken for a real object before the first
  // fetch.
  uint32_t FOID_Cache = 0;
  bool FAllowConn_Cache = true;
  QString FComment_Cache, FOwner_Cache, FEncodingName_Cache, FCollationOrder_Cache, FTablespace_Cache;
  // Starts at -1, which formatToStringHandle shows as "N/A", rather than at 0, which would read as
  // a real limit.
  int32_t FConnectionLimit_Cache = -1;
  TCMCompatibleDatabaseType_PGSQL FDBCompatibility_Cache = CompatibleDatabaseTypeDefault_PGSQL;

  // The extensions the server offers and those installed in the database, inserted at an index
  // and removed at one.
  void insertAvailableExtension(TDeverirHandle extension, int64_t index)
  {
    // The caller brings an existing object's handle and the position, unlike the table's add
    // methods, which create the object themselves.
    insertObject(pnAvailableExtensions, extension, index);
  }
  void insertExtension(TDeverirHandle extension, int64_t index) { insertObject(pnExtensions, extension, index); }
  void removeAvailableExtensionAtIndex(int64_t index) { removeObjectAtIndex(pnAvailableExtensions, index, true); }
  void removeExtensionAtIndex(int64_t index) { removeObjectAtIndex(pnExtensions, index, true); }
  // The display name, with " (Disallowed)" when the database takes no connections.
  QString GetDisplayName() override;
  // Returns the copy, so the result is 0 until fetchProperties has run.
  uint32_t GetOID_Cache() override { return FOID_Cache; }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// Adds the OID, owner, comment, charset and collation to the shared schema class. The object lists
// are reached through the numbers given to TCMSchema in the constructor.
class TCMSchema_PGSQL : public TCMSchema {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgSchema.tbl"
#include "model/PropertyMembers.inc"
  TCMSchema_PGSQL();

  uint32_t FOID_Cache = 0;
  QString FComment_Cache, FOwner_Cache, FCharset_Cache, FCollation_Cache;

  uint32_t GetOID_Cache() override { return FOID_Cache; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// The class passes itself to TCMColumnsOfKind, so the template knows the exact type at compile
// time and can reach ColumnValue, which is not virtual.
class TCMTable_PGSQL : public TCMColumnsOfKind<TCMTable_PGSQL, TCMTable> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgTable.tbl"
#include "model/PropertyMembers.inc"
  TCMTable_PGSQL();

  // Wider here than in the other classes; GetOID_Cache narrows it to 32 bits, which is enough for
  // a PostgreSQL OID.
  int64_t FOID_Cache = 0;
  QString FOwner_Cache;
  uint64_t FRows_Cache = 0;
  // Zero means not set and is shown as blank by PgFillFactorText.
  int32_t FFillFactor_Cache = 0;
  bool FHasOIDs_Cache = false;
  // Kept beside the joined text in FInheritTable_Cache, because a quoted PostgreSQL name may
  // itself contain a comma and the text can't be counted reliably.
  uint32_t FInheritFromTablesCount_Cache = 0;
  bool FIsInheritTables_Cache = false;
  QString FTableTypeStr_Cache, FTablespace_Cache, FACL_Cache, FOrientation_Cache, FStorageType_Cache, FColVersion_Cache,
    FCharset_Cache, FCollation_Cache, FForeignServer_Cache, FForeignTableOptions_Cache, FInheritTable_Cache,
    FPartitionOfSchema_Cache, FPartitionOfTable_Cache;
  bool FIsPartition_Cache = false;
  // This and the distribution type stay raw numbers. They follow different numberings, and just
  // the distribution type has a name function in this class's code.
  int32_t FPartitioningStrategy_Cache = 0;
  int32_t FDistributedType_Cache = 0;

  // These overrides give shared table code the property numbers of this kind. Being virtual, they
  // are not reached from a base class's constructor, where calls still go to the base version.
  int32_t GetCommentPropertyIndex() override { return pnComment; }
  int32_t GetFieldListPropertyIndex() override { return pnFieldList; }
  int32_t GetPrimaryKeyPropertyIndex() override { return pnPrimaryKey; }
  int32_t GetIndexListPropertyIndex() override { return pnIndexList; }
  int32_t GetTriggerListPropertyIndex() override { return pnTriggerList; }
  int32_t GetForeignKeyListPropertyIndex() override { return pnForeignKeyList; }
  int32_t GetRuleListPropertyIndex() override { return pnRuleList; }
  int32_t GetUniqueListPropertyIndex() override { return pnUniqueList; }
  int32_t GetCheckListPropertyIndex() override { return pnCheckList; }
  int32_t GetExcludeListPropertyIndex() override { return pnExcludeList; }
  int32_t GetDimensionalRoleTypePropertyIndex() override { return pnDimensionalRoleType; }
  int32_t GetDataVaultComponentTypePropertyIndex() override { return pnDataVaultComponentType; }

  // The table's lists, changed inside a read-write bracket; a new object comes back as its
  // handle, nil when the core library refuses it. Removed objects go to the core library's
  // garbage.
  TDeverirHandle insertPrimaryKey() { return insertNewObject(pnPrimaryKey, TCMObjectType::PrimaryKey_PGSQL, -1); }
  // The 0 stands where removePartition passes a handle: a table has at most one primary key, so
  // none has to be picked.
  void removePrimaryKey() { removeObject(pnPrimaryKey, 0, true); }
  void addInheritFromTables(const QString& value) { insertString(pnInheritFromTables, value, -1); }
  // Parents are held as names and there is no method here to remove a single one, so a changed
  // list is cleared and then added again in order.
  void removeAllInheritFromTables() { removeAllStrings(pnInheritFromTables); }
  // Returns an option with no key or value set here; the caller must test the handle for nil
  // before filling it in.
  TDeverirHandle addForeignOption() { return insertNewObject(pnForeignOptions, TCMObjectType::KeyValuePair, -1); }
  void removeForeignOptionAtIndex(int64_t index) { removeObjectAtIndex(pnForeignOptions, index, true); }
  void removeAllForeignOptions() { removeAllObjects(pnForeignOptions, true); }
  TDeverirHandle addPartition() { return insertNewObject(pnPartitions, TCMObjectType::Partition_PGSQL, -1); }
  void removePartitionAtIndex(int64_t index) { removeObjectAtIndex(pnPartitions, index, true); }
  // Removing by handle still hits the right partition when earlier changes have moved its index.
  void removePartition(TDeverirHandle partition) { removeObject(pnPartitions, partition, true); }
  void removeAllPartition() { removeAllObjects(pnPartitions, true); }
  void addDistributedField(const QString& value) { insertString(pnDistributedFields, value, -1); }
  // As with the parents, a change to the distribution fields means clearing the list and adding
  // the names again.
  void removeAllDistributedField() { removeAllStrings(pnDistributedFields); }
  // The names of the tables this one inherits from, separated by ", ".
  QString InheritTableText();

  // The cast undoes the wider type of FOID_Cache to fit the shared signature.
  uint32_t GetOID_Cache() override { return static_cast<uint32_t>(FOID_Cache); }
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // Has to stay public and keep this signature, as it is found by name and not through a virtual
  // override.
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

// Declares no copies of its own: those that fetchProperties registers come from TCMTableField.
class TCMTableField_PGSQL : public TCMTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_PGSQL();

  // The options of a foreign table's column, each a key and value object.
  TDeverirHandle addForeignOption() { return insertNewObject(pnForeignOptions, TCMObjectType::KeyValuePair, -1); }
  void removeForeignOptionAtIndex(int64_t index) { removeObjectAtIndex(pnForeignOptions, index, true); }
  void removeAllForeignOptions() { removeAllObjects(pnForeignOptions, true); }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMView_PGSQL : public TCMColumnsOfKind<TCMView_PGSQL, TCMView> {
public:
  // Takes just the property numbers from the table, so the accessors this class needs are written
  // out below and the copied values live in TCMView.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMView_PGSQL();

  bool IsSystemItem() { return readBool(pnIsSystemItem, -1); }
  // Gives the upper bound for GetRule, whose index runs from 0 to one less than this count.
  uint32_t RulesCount() { return readListCount(pnRules); }
  TDeverirHandle GetRule(int64_t index) { return readObject(pnRules, index); }

  bool GetCanRename() override { return true; }
  uint32_t GetOID_Cache() override { return FOID_Cache; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // As in the table class, found through the template argument rather than a virtual call.
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

// A materialized view: the view's numbers and its columns.
class TCMMaterializedView_PGSQL : public TCMMaterializedView {
public:
  // Two property tables are expanded into one enum, so a name may appear in just one of them. The
  // macro has to be set again before the second include.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgView.tbl"
#include "PropertyEnumerators.inc"
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgMaterializedView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMMaterializedView_PGSQL();

  // Owner and the populated flag are declared here; the definition and comment copies come from
  // the base class.
  QString FOwner_Cache;
  bool FIsPopulated_Cache = false;

  QString Owner() { return readString(pnOwner, -1); }
  bool IsPopulated() { return readBool(pnIsPopulated, -1); }

  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// Adds no fetchProperties of its own; the constructor supplies the numbers, including the one for
// the sort order.
class TCMIndexField_PGSQL : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_PGSQL();
};

// The relation a trigger belongs to, as read from pnTriggerType. These numbers are separate from
// TCMObjectType, which PgTableType uses for tables, and the two must not be mixed.
enum TCMTableType_PGSQL : int32_t {
  TableTypeNormalTable_PGSQL = 0,
  TableTypeForeignTable_PGSQL = 1,
  TableTypePartitionedTable_PGSQL = 2,
  TableTypeView_PGSQL = 3,
};

// A trigger with its copied properties. The four event flags are not kept singly, just as the text
// in FTriggerEvents_Cache; code that needs one flag has to read the property.
class TCMTrigger_PGSQL : public TCMColumnsOfKind<TCMTrigger_PGSQL, TCMTrigger> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgTrigger.tbl"
#include "model/PropertyMembers.inc"
  TCMTrigger_PGSQL();

  uint32_t FOID_Cache = 0;
  TCMTableType_PGSQL FTriggerType_Cache = TableTypeNormalTable_PGSQL;
  QString FTableName_Cache, FFireTime_Cache, FTriggerEvents_Cache, FFunctionName_Cache, FFunctionArgument_Cache,
    FForeach_Cache, FComment_Cache;
  bool FIsConstraint_Cache = false, FIsDeferrable_Cache = false;

  // "INSERT or DELETE or UPDATE or TRUNCATE", of the events the trigger fires on.
  QString TriggerEventsText();
  // The columns an update trigger watches.
  void addUpdateColumn(const QString& value) { insertString(pnUpdateColumns, value, -1); }
  // Clears the whole list; a changed set of columns is then added again one by one, each at the
  // end.
  void removeAllUpdateColumns() { removeAllStrings(pnUpdateColumns); }

  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

// Supplies numbers and registrations alone; the copies and the reading belong to TCMCheck.
class TCMCheck_PGSQL : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMCheck_PGSQL();
};

// An exclusion constraint: its elements and the index it is enforced by.
class TCMExclude_PGSQL : public TCMExclude {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgExclude.tbl"
#include "model/PropertyMembers.inc"
  TCMExclude_PGSQL();

  QString FComment_Cache;

  // A new element at the end; the caller holds read-write access.
  TDeverirHandle addElement() { return insertNewObject(pnElements, TCMObjectType::ExcludeElement_PGSQL, -1); }
  // Empties the list but leaves the constraint and its copied comment as they are.
  void removeAllElements() { removeAllObjects(pnElements, true); }

  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// One element of an exclusion constraint, created through addElement. Its other properties are
// read from the object when needed, as just the names are copied.
class TCMExcludeElement_PGSQL : public TCMExcludeElement {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgExcludeElement.tbl"
#include "model/PropertyMembers.inc"
  TCMExcludeElement_PGSQL();

  void fetchProperties() override;
};

// A rewrite rule. Its fetchProperties does without the base class's version, so a property added
// to the rule must be read in this class.
class TCMRule_PGSQL : public TCMRule {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgRule.tbl"
#include "model/PropertyMembers.inc"
  TCMRule_PGSQL();

  uint32_t FOID_Cache = 0;
  // False until the first fetch, so before that it does not tell a disabled rule from one not yet
  // read.
  bool FIsEnabled_Cache = false;
  QString FComment_Cache;

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};
