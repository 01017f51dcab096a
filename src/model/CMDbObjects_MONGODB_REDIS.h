// The MongoDB wrappers of databases, index keys, validator fields and views, and the Redis
// wrappers of databases (with their keyspace: keys, keys with an expiry, average time to live)
// and of data views (saved views of keys, kept as files).
#pragma once

#include "PropertyNumbers.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"
#include "model/CMFile.h"
#include "model/CMTable_MONGODB.h"

// An average time to live of milliseconds as the information pane shows it: "90 s (90,000)",
// "60 mins (3,600,000)", "2 hrs (7,200,000)", "3 days (259,200,000)"; empty for 0. Whole
// seconds are rounded half to even first.
QString RedisAverageTTLText(uint64_t milliseconds);

class TCMSchema_MONGODB : public TCMSchema {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbDatabase.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_MONGODB();

  QString FMongoName_Cache;
  bool FIsVirtual_Cache = false;
  void fetchProperties() override;
};

class TCMIndexField_MONGODB : public TCMIndexField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbIndexField.tbl"
#include "model/PropertyMembers.inc"
  TCMIndexField_MONGODB();
};

class TCMTableField_MONGODB : public TCMTableField {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbField.tbl"
#include "model/PropertyMembers.inc"
  TCMTableField_MONGODB();

  // A validator field is required unless it allows null.
  bool FMongoIsNullable_Cache = true;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMView_MONGODB : public TCMColumnsOfKind<TCMView_MONGODB, TCMView> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbView.tbl"
#include "model/PropertyMembers.inc"
  TCMView_MONGODB();

  QString FViewOn_Cache;

  // Puts a stage into the pipeline at the index (-1 appends); the caller holds read-write access.
  void setPipelineStageAtIndex(TDeverirHandle value, int64_t index) { insertObject(pnPipelineStages, value, index); }

  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};

class TCMSchema_REDIS : public TCMSchema {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisDatabase.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMSchema_REDIS();

  uint64_t FKeysCount_Cache = 0, FExpiresCount_Cache = 0, FAvgTTL_Cache = 0;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

// A Redis data view: a saved view of keys, with or without a profile.
class TCMTable_REDIS : public TCMFile {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisDataView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMTable_REDIS();

  TDeverirHandle FProfile_Cache = 0;
  uint64_t FKeys_Cache = 0, FExpires_Cache = 0, FAvgTTL_Cache = 0;

  bool GetCanRename() override { return FProfile_Cache != 0; }
  int32_t GetImageIndex() override { return FProfile_Cache != 0 ? 160 : 455; }
  QString GetImage64Str() override;
  QString GetImagePaneStr() override { return QStringLiteral("INFO_PANE_TABLE"); }
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};
