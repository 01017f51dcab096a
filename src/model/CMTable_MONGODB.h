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
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbCollection.tbl"
#include "PropertyEnumerators.inc"
  };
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

  bool IsSystemItem() { return readBool(pnIsSystemItem, -1); }
  // Statistics (-1: not known) and storage settings.
  int64_t Count() { return readInt64(pnCount, -1); }
  void SetCount(int64_t value) { writeInt64(pnCount, value, -1); }
  int64_t Size() { return readInt64(pnSize, -1); }
  void SetSize(int64_t value) { writeInt64(pnSize, value, -1); }
  int64_t AvgObjSize() { return readInt64(pnAvgObjSize, -1); }
  void SetAvgObjSize(int64_t value) { writeInt64(pnAvgObjSize, value, -1); }
  int64_t StorageSize() { return readInt64(pnStorageSize, -1); }
  void SetStorageSize(int64_t value) { writeInt64(pnStorageSize, value, -1); }
  int64_t NIndexes() { return readInt64(pnNIndexes, -1); }
  void SetNIndexes(int64_t value) { writeInt64(pnNIndexes, value, -1); }
  int64_t TotalIndexSize() { return readInt64(pnTotalIndexSize, -1); }
  void SetTotalIndexSize(int64_t value) { writeInt64(pnTotalIndexSize, value, -1); }
  bool Capped() { return readBool(pnCapped, -1); }
  void SetCapped(bool value) { writeBool(pnCapped, value, -1); }
  bool AutoIndexId() { return readBool(pnAutoIndexId, -1); }
  void SetAutoIndexId(bool value) { writeBool(pnAutoIndexId, value, -1); }
  QString CappedSize() { return readString(pnCappedSize, -1); }
  void SetCappedSize(const QString& value) { writeString(pnCappedSize, value, -1); }
  QString CappedMax() { return readString(pnCappedMax, -1); }
  void SetCappedMax(const QString& value) { writeString(pnCappedMax, value, -1); }
  bool UsePowerOf2Sizes() { return readBool(pnUsePowerOf2Sizes, -1); }
  void SetUsePowerOf2Sizes(bool value) { writeBool(pnUsePowerOf2Sizes, value, -1); }
  bool NoPadding() { return readBool(pnNoPadding, -1); }
  void SetNoPadding(bool value) { writeBool(pnNoPadding, value, -1); }
  QString StorageEngine() { return readString(pnStorageEngine, -1); }
  void SetStorageEngine(const QString& value) { writeString(pnStorageEngine, value, -1); }
  // Validation.
  TCMTableValidatorType_MONGODB ValidatorType() { return TCMTableValidatorType_MONGODB(readInt(pnValidatorType, -1)); }
  void SetValidatorType(TCMTableValidatorType_MONGODB value) { writeInt(pnValidatorType, int32_t(value), -1); }
  QString Validator() { return readString(pnValidator, -1); }
  void SetValidator(const QString& value) { writeString(pnValidator, value, -1); }
  TDeverirHandle RootJSONSchemaProperty() { return readObject(pnRootJSONSchemaProperty, -1); }
  QString ValidationLevel() { return readString(pnValidationLevel, -1); }
  void SetValidationLevel(const QString& value) { writeString(pnValidationLevel, value, -1); }
  QString ValidationAction() { return readString(pnValidationAction, -1); }
  void SetValidationAction(const QString& value) { writeString(pnValidationAction, value, -1); }
  QString IndexOptionDefaults() { return readString(pnIndexOptionDefaults, -1); }
  void SetIndexOptionDefaults(const QString& value) { writeString(pnIndexOptionDefaults, value, -1); }
  // Collation.
  QString Locale() { return readString(pnLocale, -1); }
  void SetLocale(const QString& value) { writeString(pnLocale, value, -1); }
  TCMCollationCaseLevel_MONGODB CaseLevel() { return TCMCollationCaseLevel_MONGODB(readInt(pnCaseLevel, -1)); }
  void SetCaseLevel(TCMCollationCaseLevel_MONGODB value) { writeInt(pnCaseLevel, int32_t(value), -1); }
  QString CaseFirst() { return readString(pnCaseFirst, -1); }
  void SetCaseFirst(const QString& value) { writeString(pnCaseFirst, value, -1); }
  int32_t Strength() { return readInt(pnStrength, -1); }
  void SetStrength(int32_t value) { writeInt(pnStrength, value, -1); }
  TCMCollationNumericOrdering_MONGODB NumericOrdering()
  {
    return TCMCollationNumericOrdering_MONGODB(readInt(pnNumericOrdering, -1));
  }
  void SetNumericOrdering(TCMCollationNumericOrdering_MONGODB value)
  {
    writeInt(pnNumericOrdering, int32_t(value), -1);
  }
  QString Alternate() { return readString(pnAlternate, -1); }
  void SetAlternate(const QString& value) { writeString(pnAlternate, value, -1); }
  QString MaxVariable() { return readString(pnMaxVariable, -1); }
  void SetMaxVariable(const QString& value) { writeString(pnMaxVariable, value, -1); }
  TCMCollationBackwards_MONGODB Backwards() { return TCMCollationBackwards_MONGODB(readInt(pnBackwards, -1)); }
  void SetBackwards(TCMCollationBackwards_MONGODB value) { writeInt(pnBackwards, int32_t(value), -1); }
  TCMCollationNormalization_MONGODB Normalization()
  {
    return TCMCollationNormalization_MONGODB(readInt(pnNormalization, -1));
  }
  void SetNormalization(TCMCollationNormalization_MONGODB value) { writeInt(pnNormalization, int32_t(value), -1); }
  // Time series, clustering, expiry and change stream images.
  QString TimeField() { return readString(pnTimeField, -1); }
  void SetTimeField(const QString& value) { writeString(pnTimeField, value, -1); }
  QString MetaField() { return readString(pnMetaField, -1); }
  void SetMetaField(const QString& value) { writeString(pnMetaField, value, -1); }
  TCMTableTimeseriesGranularity_MONGODB Granularity()
  {
    return TCMTableTimeseriesGranularity_MONGODB(readInt(pnGranularity, -1));
  }
  void SetGranularity(TCMTableTimeseriesGranularity_MONGODB value) { writeInt(pnGranularity, int32_t(value), -1); }
  int64_t BucketMaxSpanSeconds() { return readInt64(pnBucketMaxSpanSeconds, -1); }
  void SetBucketMaxSpanSeconds(int64_t value) { writeInt64(pnBucketMaxSpanSeconds, value, -1); }
  int64_t BucketRoundingSeconds() { return readInt64(pnBucketRoundingSeconds, -1); }
  void SetBucketRoundingSeconds(int64_t value) { writeInt64(pnBucketRoundingSeconds, value, -1); }
  bool Clustered() { return readBool(pnClustered, -1); }
  void SetClustered(bool value) { writeBool(pnClustered, value, -1); }
  QString ClusteredIndexName() { return readString(pnClusteredIndexName, -1); }
  void SetClusteredIndexName(const QString& value) { writeString(pnClusteredIndexName, value, -1); }
  bool EnableExpireAfterSeconds() { return readBool(pnEnableExpireAfterSeconds, -1); }
  void SetEnableExpireAfterSeconds(bool value) { writeBool(pnEnableExpireAfterSeconds, value, -1); }
  int64_t ExpireAfterSeconds() { return readInt64(pnExpireAfterSeconds, -1); }
  void SetExpireAfterSeconds(int64_t value) { writeInt64(pnExpireAfterSeconds, value, -1); }
  bool PreAndPostImagesEnabled() { return readBool(pnPreAndPostImagesEnabled, -1); }
  void SetPreAndPostImagesEnabled(bool value) { writeBool(pnPreAndPostImagesEnabled, value, -1); }
  uint32_t OriginalFieldsCount() { return readListCount(pnOriginalFields); }
  TDeverirHandle GetOriginalField(int64_t index) { return readObject(pnOriginalFields, index); }
  uint32_t ValidatorJSONSchemaPropertiesCount() { return readListCount(pnValidatorJSONSchemaProperties); }
  TDeverirHandle GetValidatorJSONSchemaProperty(int64_t index)
  {
    return readObject(pnValidatorJSONSchemaProperties, index);
  }
  // The placeholders of the sample document, each a range of its text (TCMRange).
  uint32_t SampleDocumentPlaceholderRangesCount() { return readListCount(pnSampleDocumentPlaceholderRanges); }
  TDeverirHandle GetSampleDocumentPlaceholderRange(int64_t index)
  {
    return readObject(pnSampleDocumentPlaceholderRanges, index);
  }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  QString GetObjectTypeString() override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};
