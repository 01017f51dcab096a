// The wrapper of a MongoDB collection: its statistics (documents, sizes, indexes, capped), -1
// where they are not known, which shows as an empty text in the information pane and in the
// collection list's columns; the list sorts by the numbers (and by capped as a flag), only among
// collections. Its settings (validation, collation, time series, clustering, expiry) are read and
// written inside an access bracket; the enumerated ones cross as integers.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMDbObjects.h"

enum TCMTableValidatorType_MONGODB : int32_t {
  TableValidatorTypeJSONSchema_MONGODB = 0,
  TableValidatorTypeQuery_MONGODB = 1,
};
enum TCMTableTimeseriesGranularity_MONGODB : int32_t {
  TableTimeseriesGranularityDefault_MONGODB = 0,
  TableTimeseriesGranularitySeconds_MONGODB = 1,
  TableTimeseriesGranularityMinutes_MONGODB = 2,
  TableTimeseriesGranularityHours_MONGODB = 3,
  TableTimeseriesGranularityCustom_MONGODB = 4,
};
enum TCMCollationCaseLevel_MONGODB : int32_t {
  CollationCaseLevelDefault_MONGODB = 0,
  CollationCaseLevelOff_MONGODB = 1,
  CollationCaseLevelOn_MONGODB = 2,
};
enum TCMCollationNumericOrdering_MONGODB : int32_t {
  CollationNumericOrderingDefault_MONGODB = 0,
  CollationNumericOrderingOff_MONGODB = 1,
  CollationNumericOrderingOn_MONGODB = 2,
};
enum TCMCollationBackwards_MONGODB : int32_t {
  CollationBackwardsDefault_MONGODB = 0,
  CollationBackwardsOff_MONGODB = 1,
  CollationBackwardsOn_MONGODB = 2,
};
enum TCMCollationNormalization_MONGODB : int32_t {
  CollationNormalizationDefault_MONGODB = 0,
  CollationNormalizationOff_MONGODB = 1,
  CollationNormalizationOn_MONGODB = 2,
};

class TCMTable_MONGODB : public TCMColumnsOfKind<TCMTable_MONGODB, TCMTable> {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbCollection.tbl"
#include "model/PropertyMembers.inc"
  TCMTable_MONGODB();

  int64_t FCount_Cache = -1, FSize_Cache = -1, FAvgObjSize_Cache = -1, FStorageSize_Cache = -1, FNIndexes_Cache = -1,
          FTotalIndexSize_Cache = -1;
  bool FCapped_Cache = false;

  int32_t GetFieldListPropertyIndex() override { return pnFieldList; }
  int32_t GetPrimaryKeyPropertyIndex() override { return pnPrimaryKey; }
  int32_t GetIndexListPropertyIndex() override { return pnIndexList; }
  int32_t GetForeignKeyListPropertyIndex() override { return pnForeignKeyList; }
  int32_t GetDimensionalRoleTypePropertyIndex() override { return pnDimensionalRoleType; }
  int32_t GetDataVaultComponentTypePropertyIndex() override { return pnDataVaultComponentType; }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  QString GetObjectTypeString() override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};
