// The Dameng wrappers of schemas, tables, views, columns, triggers and checks. No window of this
// build connects to Dameng; the wrappers read what the core library's objects hold.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

// The values double as indexes into the words of DamengStatusText, so renumbering them changes the
// text shown.
enum TCMDamengStatus : int32_t {
  DamengStatusValid = 0,
  DamengStatusInvalid = 1,
  DamengStatusNotAvailable = 2,
};

// Values are cast straight from the stored integer, so the numbers must match what the property
// holds.
enum TCMViewConstraintType_DAMENG : int32_t {
  ViewConstraintTypeNone_DAMENG = 0,
  ViewConstraintTypeWithLocalCheckOption_DAMENG = 1,
  ViewConstraintTypeWithCascadedCheckOption_DAMENG = 2,
  ViewConstraintTypeWithReadOnly_DAMENG = 3,
};

// The number selects the word in enumToString and the form of the target in TargetText; both need
// a change when a type is added.
enum TCMTriggerType_DAMENG : int32_t {
  TriggerTypeTable_DAMENG = 0,
  TriggerTypeView_DAMENG = 1,
  TriggerTypeSchema_DAMENG = 2,
  TriggerTypeDatabase_DAMENG = 3,
};

// None has no word: enumToString returns a null string for it.
enum TCMTriggerFireTime_DAMENG : int32_t {
  TriggerFireTimeNone_DAMENG = 0,
  TriggerFireTimeBefore_DAMENG = 1,
  TriggerFireTimeAfter_DAMENG = 2,
  TriggerFireTimeInsteadOf_DAMENG = 3,
};

class TCMSchema_DAMENG : public TCMSchema {
public:
  // The macro names the property table for the include that follows it, so the two lines must stay
  // together and in this order. The enumerators are scoped to the class, which lets pnOwner exist
  // in both the schema and the table.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengSchema.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_DAMENG();

  QString FOwner_Cache;
  void fetchProperties() override;
  // Information is added without the IsIncompatible test that tables and views make first.
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// The class passes itself as a template argument, so the shared templates can reach its
// ColumnValue, which is not marked as an override, through the static type.
class TCMTable_DAMENG : public TCMColumnsOfKind<TCMTable_DAMENG, TCMTableOfKind<TCMTable_DAMENG, TCMTable>> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengTable.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTable_DAMENG();

  QString FOwner_Cache, FTablespaceName_Cache;
  bool FHasTableLock_Cache = false, FHasRowMovement_Cache = false, FIsPartitioned_Cache = false;
  int64_t FRows_Cache = 0, FBlocks_Cache = 0;
  // Empty until a fetch fills it, so a new object shows blank row and block counts instead of the
  // default 0.
  QString FLastAnalyzeTime_Cache;

  void fetchProperties() override;
  // Rows and blocks of a table never analysed are unknown: empty.
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMView_DAMENG : public TCMColumnsOfKind<TCMView_DAMENG, TCMView> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMView_DAMENG();

  // A view that has not been fetched yet reads "N/A" here, not "Valid", although "Valid" is the
  // zero value.
  TCMDamengStatus FDamengStatus_Cache = DamengStatusNotAvailable;
  TCMViewConstraintType_DAMENG FConstraintType_Cache = ViewConstraintTypeNone_DAMENG;

  // Views permit renaming, while TCMTrigger_DAMENG refuses it.
  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMTableField_DAMENG : public TCMTableFieldWithDefault {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengTableField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTableField_DAMENG();
};

class TCMTrigger_DAMENG : public TCMColumnsOfKind<TCMTrigger_DAMENG, TCMTrigger> {
public:
// Unlike the other kinds, the trigger includes PropertyMembers.inc directly in the class body,
// with no enum written around it.
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengTrigger.tbl"
#include "model/PropertyMembers.inc"
  TCMTrigger_DAMENG();

  TCMTriggerType_DAMENG FTriggerType_Cache = TriggerTypeTable_DAMENG;
  TCMTriggerFireTime_DAMENG FFireTime_Cache = TriggerFireTimeNone_DAMENG;
  QString FTableOwner_Cache, FTableName_Cache, FReferencingOld_Cache, FReferencingNew_Cache;
  // With all three still false, EventsText gives "NONE", which is also the text before the first
  // fetch.
  bool FIsDeleteEvent_Cache = false, FIsInsertEvent_Cache = false, FIsUpdateEvent_Cache = false;

  // The words of the trigger type and fire-time values.
  static QString enumToString(int32_t objectEnum, int32_t convertEnum);
  // Table and view triggers: owner "." name; schema triggers: the owner; otherwise empty.
  static QString TargetText(int32_t type, const QString& owner, const QString& name);
  // "DELETE,INSERT,UPDATE" of the set flags; "NONE" when none is set.
  static QString EventsText(bool isDelete, bool isInsert, bool isUpdate);

  bool GetCanRename() override { return false; }
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

// Adds property numbers and a constructor; reading the values is left to TCMCheck.
class TCMCheck_DAMENG : public TCMCheck {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengCheck.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMCheck_DAMENG();
};
