// The Oracle wrappers of schemas, tables with their storage clause (physical attributes), views,
// columns, index columns, triggers with their FOLLOWS/PRECEDES entries, and checks. No window
// of this build connects to Oracle; the wrappers read what the core library's objects hold.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

// The values are positions in the word list of OracleTableTypeText and must stay 0 to 2 without
// gaps.
enum TCMTableType_ORA : int32_t {
  TableTypeNormal_ORA = 0,
  TableTypeExternal_ORA = 1,
  TableTypeIndexOrganized_ORA = 2,
};

// Default is kept apart from No in the cache, although the display code asks only whether the
// value is Yes.
enum TCMOracleTriStateBool : int32_t {
  OracleTriStateBoolDefault = 0,
  OracleTriStateBoolYes = 1,
  OracleTriStateBoolNo = 2,
};

// OracleTriggerTargetText branches on these values and TCMTrigger_ORA::enumToString uses them as
// positions in its word list, so a new type has to be added to both.
enum TCMTriggerType_ORA : int32_t {
  TriggerTypeTable_ORA = 0,
  TriggerTypeView_ORA = 1,
  TriggerTypeSchema_ORA = 2,
  TriggerTypeDatabase_ORA = 3,
};

// Cached by the trigger but not turned into words here; the text that lists show comes from
// FFireDisplay_Cache.
enum TCMTriggerFireTime_ORA : int32_t {
  TriggerFireTimeNone_ORA = 0,
  TriggerFireTimeBefore_ORA = 1,
  TriggerFireTimeAfter_ORA = 2,
  TriggerFireTimeInsteadOf_ORA = 3,
};

enum TCMTriggerForEach_ORA : int32_t {
  TriggerForEachNone_ORA = 0,
  TriggerForEachRow_ORA = 1,
  TriggerForEachStatement_ORA = 2,
};

// Zero means that the trigger has no ordering and is shown as an empty text; 1 and 2 are positions
// in the word list of enumToString.
enum TCMTriggerOrdering_ORA : int32_t {
  TriggerOrderingNone_ORA = 0,
  TriggerOrderingPrecedes_ORA = 1,
  TriggerOrderingFollows_ORA = 2,
};

// Follows the same pattern as the ordering: zero is shown as an empty text, and the values double
// as positions in a word list.
enum TCMTriggerEdition_ORA : int32_t {
  TriggerEditionNone_ORA = 0,
  TriggerEditionForward_ORA = 1,
  TriggerEditionReverse_ORA = 2,
};

// "Normal", "External", "Index Organized"; empty for any other value.
QString OracleTableTypeText(int32_t type);
// "Valid", "Invalid", "N/A"; empty for any other value.
QString OracleStatusText(int32_t status);
// Table and view triggers: owner "." name; schema triggers: the owner; otherwise empty.
QString OracleTriggerTargetText(int32_t type, const QString& owner, const QString& name);

class TCMSchema_ORA : public TCMSchema {
public:
// The macro names the table that the following include expands, so it has to be defined directly
// before it. The next class defines it again with another value, which requires that the include
// leaves it undefined.
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleSchema.tbl"
#include "model/PropertyMembers.inc"
  TCMSchema_ORA();

  // Whether the schema is the connected user's own.
  bool FIsCurrentUser_Cache = false;
  // FIsCurrentUser_Cache stays false until this has run, and that blocks renaming of the schema's
  // views.
  void fetchProperties() override;
};

class TCMPhysicalAttributes : public TCMBase {
public:
  int32_t GetImageIndex() override { return 173; }
};

// The table creates such a wrapper for a moment to read its storage clause. The enum is used there
// too, both for the reads and as keys of the table's second dictionary.
class TCMPhysicalAttributes_ORA : public TCMPhysicalAttributes {
public:
  enum TProperty : int32_t {
// This include supplies bare enumerators and so stands inside an enum body, while
// PropertyMembers.inc is included at class level.
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OraclePhysicalAttributes.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMPhysicalAttributes_ORA();
  // Caches nothing but the name; TCMTable_ORA reads the storage values straight from the
  // properties and keeps them itself.
  void fetchProperties() override { FName_Cache = GetName(); }
};

// The class passes itself to its base templates, which lets them reach members such as ColumnValue
// through the concrete type without a virtual call.
class TCMTable_ORA : public TCMColumnsOfKind<TCMTable_ORA, TCMTableOfKind<TCMTable_ORA, TCMTable>> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTable.tbl"
#include "model/PropertyMembers.inc"
  TCMTable_ORA();

  TCMTableType_ORA FTableType_Cache = TableTypeNormal_ORA;
  // Starts as valid, so a table that has not been fetched yet shows no error overlay.
  TCMOracleStatus FStatus_Cache = OracleStatusValid;
  int64_t FNumRows_Cache = 0;
  TCMOracleTriStateBool FHasLogging_Cache = OracleTriStateBoolDefault;
  bool FHasTableLock_Cache = false;
  TCMOracleTriStateBool FHasRowMovement_Cache = OracleTriStateBoolDefault;
  QString FCompression_Cache, FTablespaceName_Cache, FClusterName_Cache, FIOTName_Cache;
  bool FIsBackedup_Cache = false;
  int64_t FDegree_Cache = 0, FInstances_Cache = 0;
  TCMOracleTriStateBool FHasCache_Cache = OracleTriStateBoolDefault;
  QString FLastAnalyzeTime_Cache;
  bool FIsPartitioned_Cache = false;
  QString FIOTType_Cache;
  bool FIsTemporary_Cache = false, FIsGenerated_Cache = false, FIsSecondary_Cache = false, FIsNested_Cache = false;
  QString FBufferPool_Cache;
  bool FIsMonitoring_Cache = false;
  QString FClusterOwner_Cache;
  bool FHasDependencies_Cache = false;
  QString FOwner_Cache;
  // Numbers are kept as text here because SubObjectPropertyHandle expects a QString behind each
  // entry of FPhysicalAttributesInfoDict.
  QString FPercentageFree_Cache, FPercentageUsed_Cache, FInitialTransactions_Cache, FMaxTransactions_Cache,
    FInitialExtent_Cache, FNextExtent_Cache, FMinExtent_Cache, FMaxExtent_Cache, FPercentageIncrease_Cache,
    FFreeLists_Cache, FFreeListGroups_Cache;
  // All but FSampleSize_Cache are filled by one loop over consecutive property numbers; the sample
  // size has a read of its own.
  int64_t FBlocks_Cache = 0, FEmptyBlocks_Cache = 0, FAvgSpace_Cache = 0, FChainCnt_Cache = 0, FAvgRowLen_Cache = 0,
          FAvgSpaceFreelistBlocks_Cache = 0, FNumFreelistBlocks_Cache = 0, FSampleSize_Cache = 0;
  bool FHaveUserStats_Cache = false, FUseGlobalStats_Cache = false;
  QString FDuration_Cache;
  bool FIsSkipCorrupt_Cache = false;
  QString FDropStatus_Cache, FObjectIDType_Cache, FTableTypeOwner_Cache, FTableTypeStr_Cache;
  bool FIsDropped_Cache = false;
  QString FCompressFor_Cache;
  // Physical-attribute number to the cache that holds its text.
  TCMObjectInfoList FPhysicalAttributesInfoDict;

  int32_t GetRoleImageIndex() override;

  // The list image is the role image, so both change together with status and compatibility.
  int32_t GetImageIndex() override { return GetRoleImageIndex(); }
  QString GetImage64OverlayStr() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // Not an override: it is declared with the concrete class, which is what the template base is
  // given as its argument.
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);

private:
  // Called from within fetchProperties; it leaves the storage texts unchanged if no wrapper can be
  // made for the attributes.
  void FetchPhysicalAttributes();
};

// Declares no caches of its own. The status and the texts live in the base classes, and the
// constructor passes the number table that links them to Oracle properties.
class TCMView_ORA : public TCMColumnsOfKind<TCMView_ORA, TCMView> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMView_ORA();

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // Anything other than Valid gets 505, the same condition that brings up the error overlay.
  int32_t GetImageIndex() override { return FStatus_Cache != OracleStatusValid ? 505 : 503; }
  QString GetImage64Str() override { return QStringLiteral("VIEW_64"); }
  QString GetImage64OverlayStr() override;
  // Only in the connected user's own schema, and only while that schema has a wrapper.
  bool GetCanRename() override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMTableField_ORA : public TCMTableFieldWithDefault {
public:
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_ORA();
};

class TCMIndexField_ORA : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_ORA();
};

// One entry of a trigger's FOLLOWS or PRECEDES list.
class TCMTriggerOrderingReference : public TCMBase {
public:
  // Both indexes are -1 until a derived constructor sets them, and the accessors do not check for
  // that. Only a derived class that assigns them can be read or written.
  int32_t FSchemaNamePropertyIndex = -1;
  int32_t FTriggerNamePropertyIndex = -1;
  // Reads the property on each call and keeps no copy, so a value just set is not held back by a
  // stale cache.
  QString SchemaName() { return readString(FSchemaNamePropertyIndex, -1); }
  void SetSchemaName(const QString& value) { writeString(FSchemaNamePropertyIndex, value, -1); }
  QString TriggerName() { return readString(FTriggerNamePropertyIndex, -1); }
  void SetTriggerName(const QString& value) { writeString(FTriggerNamePropertyIndex, value, -1); }
};

class TCMTriggerOrderingReference_ORA : public TCMTriggerOrderingReference {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTriggerOrderingReference.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTriggerOrderingReference_ORA();
};

// Properties come from the table below; words for the enums come from the static enumToString,
// which can be used without a trigger object.
class TCMTrigger_ORA : public TCMColumnsOfKind<TCMTrigger_ORA, TCMTrigger> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTrigger.tbl"
#include "model/PropertyMembers.inc"
  TCMTrigger_ORA();

  TCMOracleStatus FStatus_Cache = OracleStatusValid;
  QString FOwner_Cache;
  bool FDebug_Cache = false;
  TCMTriggerType_ORA FType_Cache = TriggerTypeTable_ORA;
  TCMTriggerFireTime_ORA FFireTime_Cache = TriggerFireTimeNone_ORA;
  QString FFireDisplay_Cache;
  // Serve as input for FTriggerEventsString_Cache, which fetchProperties builds right after
  // reading them.
  bool FIsDeleteEvent_Cache = false, FIsInsertEvent_Cache = false, FIsUpdateEvent_Cache = false;
  // Composed texts, not single properties: each is built during fetchProperties and does not
  // follow later changes to the lists or flags.
  QString FUpdateColumnsString_Cache, FTriggerEventsString_Cache, FDDLEventsString_Cache, FDatabaseEventsString_Cache;
  QString FTableOwner_Cache, FTableName_Cache, FNestedColumnName_Cache, FReferencingOld_Cache, FReferencingNew_Cache,
    FReferencingParent_Cache;
  TCMTriggerForEach_ORA FForEach_Cache = TriggerForEachNone_ORA;
  QString FCondition_Cache, FDefinition_Cache, FActionType_Cache, FDescription_Cache;
  bool FIsCompound_Cache = false;
  TCMTriggerOrdering_ORA FOrdering_Cache = TriggerOrderingNone_ORA;
  QString FOrderingReferencesString_Cache;
  // Starts as enabled until the first fetch replaces it with the stored value.
  bool FIsEnable_Cache = true;
  TCMTriggerEdition_ORA FEdition_Cache = TriggerEditionNone_ORA;

  // A new FOLLOWS/PRECEDES entry at the end of the list.
  void addOrderingReference(const QString& schemaName, const QString& triggerName);
  void removeAllOrderingReferences();
  QString UpdateColumnsString();
  QString OrderingReferencesString();

  // The words of the status, trigger type, ordering and edition values.
  static QString enumToString(int32_t objectEnum, int32_t convertEnum);

  int32_t GetImageIndex() override { return FStatus_Cache != OracleStatusValid ? 488 : 487; }
  QString GetImage64OverlayStr() override;
  // Not on the OceanBase Oracle-mode providers.
  bool GetCanRename() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  // Adds the general lines unconditionally, whereas tables and views first ask IsIncompatible.
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);

private:
  // Used for the DDL and database event lists, whose entries are plain strings.
  QString JoinedTexts(int32_t list);
};

class TCMCheck_ORA : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  // Also registers the expression and the enabled flag as info rows, which is why no
  // fetchProperties override is declared here.
  TCMCheck_ORA();
};
