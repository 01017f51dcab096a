// The wrappers of the ODBC kind's tables, views and columns, and of Snowflake, which the core
// library reaches over ODBC: databases, schemas, tables (live and dropped), views, columns and
// clustering-key columns. No window of this build connects to Snowflake; the wrappers read what
// the core library's objects hold.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"

#include <QStringList>

class TCMCatalog_ODBC : public TCMCatalog {
public:
  TCMCatalog_ODBC();
};

class TCMSchema_ODBC : public TCMSchema {
public:
  // The enumerators belong to the class, so TCMSchema_ODBC::pnTables and
  // TCMSchema_SNOWFLAKE::pnTables are separate constants. Inside a method a bare pn name means the
  // number of the class that defines the method, not of the object's actual class.
  enum TProperty : int32_t {
// Names the table for the include that follows, so the define has to stand directly before it.
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcSchema.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_ODBC();
};

class TCMTable_ODBC : public TCMTableOfKind<TCMTable_ODBC, TCMTable> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcTable.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTable_ODBC();

  // ODBC tables refuse renaming; the Snowflake table overrides this again.
  bool GetCanRename() override { return false; }
  void fetchProperties() override;
};

// The Snowflake view does not derive from this class, unlike the Snowflake table and column, so
// changes here do not reach it.
class TCMView_ODBC : public TCMView {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMView_ODBC();

  bool GetCanRename() override { return false; }
  // Deliberately empty: an ODBC view adds no info lines.
  void getObjectInfo(TCMInfoLines&) override {}
};

class TCMTableField_ODBC : public TCMTableField {
public:
// This include stands in the class body and not inside an enum, so its content has to be complete
// member declarations, the pn numbers included.
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcTableField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_ODBC();

  // The class-local key of the driver's type name.
  static constexpr int32_t FieldTypeNameKey = 100;
  // Both constructors set this number. GetPropertyIndex tests FieldTypeNameKey before it asks the
  // parent, so a parent key with the value 100 would be hidden.
  int32_t FTypeNamePropertyIndex = -1;

  int32_t GetPropertyIndex(int32_t key) override;
  QString FieldTypeName() { return GetMappedStringProperty(FieldTypeNameKey); }

protected:
  // For derived kinds, which must bring their own numbers: the public constructor is bound to the
  // ODBC ones.
  TCMTableField_ODBC(const TCMTableFieldNumbers& numbers, int32_t typeNameNumber);
};

// The values serve as indexes into the words of enumToString and are cast straight from the stored
// property, so they must not be renumbered.
enum TCMCatalogType_SNOWFLAKE : int32_t {
  CatalogTypeStandard_SNOWFLAKE = 0,
  CatalogTypeShare_SNOWFLAKE = 1,
  CatalogTypeApplication_SNOWFLAKE = 2,
  CatalogTypeApplicationPackage_SNOWFLAKE = 3,
};

// The values are cast from the stored property and index the words of DurationText; keep all three
// in step.
enum TCMTableDuration_SNOWFLAKE : int32_t {
  TableDurationDefault_SNOWFLAKE = 0,
  TableDurationPermanent_SNOWFLAKE = 1,
  TableDurationTransient_SNOWFLAKE = 2,
  TableDurationTemporary_SNOWFLAKE = 3,
};

class TCMCatalog_SNOWFLAKE : public TCMCatalog {
public:
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeCatalog.tbl"
#include "model/PropertyMembers.inc"
  TCMCatalog_SNOWFLAKE();

  TCMCatalogType_SNOWFLAKE FCatalogType_Cache = CatalogTypeStandard_SNOWFLAKE;
  // Counts as primary until the first fetch.
  bool FIsPrimaryReplication_Cache = true;
  QStringList FReplicationAllowedAccountNames_Cache, FFailoverAllowedAccountNames_Cache;
  QString FComment_Cache;

  // The words of the database type.
  static QString enumToString(int32_t objectEnum, int32_t convertEnum);

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMSchema_SNOWFLAKE : public TCMSchema {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeSchema.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_SNOWFLAKE();

  QString FComment_Cache;
  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// Builds on the ODBC table and extends its fetch. The class passes itself to TCMTableOfKind, which
// lets the template work with the concrete type; its own TProperty hides the one inherited from
// TCMTable_ODBC.
class TCMTable_SNOWFLAKE : public TCMTableOfKind<TCMTable_SNOWFLAKE, TCMTable_ODBC> {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeTable.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTable_SNOWFLAKE();

  QString FTableType_Cache;
  TCMTableDuration_SNOWFLAKE FDuration_Cache = TableDurationPermanent_SNOWFLAKE;
  QString FDurationStr_Cache, FClusterBy_Cache, FCreatedOn_Cache;
  uint64_t FRows_Cache = 0, FBytes_Cache = 0;
  QString FOwner_Cache, FRetentionTime_Cache;
  bool FAutomaticClustering_Cache = false, FChangeTracking_Cache = false, FEnableSchemaEvolution_Cache = false;
  QString FOwnerRoleType_Cache;
  bool FSearchOptimizationEnabled_Cache = false;
  uint64_t FSearchOptimizationProgress_Cache = 0, FSearchOptimizationBytes_Cache = 0;
  // Decides the images, the right to rename, type equality and the order when no column is chosen.
  // It starts as false, so an unfetched table behaves as a live one.
  bool FIsDropped_Cache = false;
  QString FDroppedOn_Cache;

  int32_t GetRoleImageIndex() override { return FIsDropped_Cache ? 460 : 455; }

  // "Default", "Permanent", "Transient", "Temporary".
  static QString DurationText(int32_t duration);

  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetObjectTypeString() override;
  bool GetCanRename() override { return !FIsDropped_Cache; }
  // Dropped and live tables are never of one type.
  bool typeEquals(TCMBase* AObject) override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  // Not virtual: compareWith casts the other object to this class before calling it. A call
  // through a base pointer needs the same cast.
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

// Declares ColumnValue but no comparison or detail text of its own. As the class is an argument of
// TCMColumnsOfKind, the template can reach ColumnValue without a virtual call, so its name and
// signature matter.
class TCMView_SNOWFLAKE : public TCMColumnsOfKind<TCMView_SNOWFLAKE, TCMView> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeView.tbl"
#include "model/PropertyMembers.inc"
  TCMView_SNOWFLAKE();

  bool FIsSecure_Cache = false, FIsRecursive_Cache = false, FChangeTracking_Cache = false;
  QString FOwnerRoleType_Cache, FCreatedOn_Cache;

  // Depends on neither version nor state, while the Snowflake table refuses when it is dropped.
  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMTableField_SNOWFLAKE : public TCMTableField_ODBC {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeTableField.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTableField_SNOWFLAKE();

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMIndexField_SNOWFLAKE : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_SNOWFLAKE();
};
