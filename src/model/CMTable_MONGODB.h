// The wrapper of a MongoDB collection: its statistics (documents, sizes, indexes, capped), -1
// where they are not known, which shows as an empty text in the information pane and in the
// collection list's columns; the list sorts by the numbers (and by capped as a flag), only among
// collections. Its settings (validation, collation, time series, clustering, expiry) are read and
// written inside an access bracket; the enumerated ones cross as integers.
#pragma once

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
  TCMTable_MONGODB();

  int64_t FCount_Cache = -1, FSize_Cache = -1, FAvgObjSize_Cache = -1, FStorageSize_Cache = -1, FNIndexes_Cache = -1,
          FTotalIndexSize_Cache = -1;
  bool FCapped_Cache = false;

  int32_t GetFieldListPropertyIndex() override { return 5; }
  int32_t GetPrimaryKeyPropertyIndex() override { return 7; }
  int32_t GetIndexListPropertyIndex() override { return 8; }
  int32_t GetForeignKeyListPropertyIndex() override { return 9; }
  int32_t GetDimensionalRoleTypePropertyIndex() override { return 52; }
  int32_t GetDataVaultComponentTypePropertyIndex() override { return 53; }

  bool IsSystemItem() { return readBool(4, -1); }
  // Statistics (-1: not known) and storage settings.
  int64_t Count() { return readInt64(11, -1); }
  void SetCount(int64_t value) { writeInt64(11, value, -1); }
  int64_t Size() { return readInt64(12, -1); }
  void SetSize(int64_t value) { writeInt64(12, value, -1); }
  int64_t AvgObjSize() { return readInt64(13, -1); }
  void SetAvgObjSize(int64_t value) { writeInt64(13, value, -1); }
  int64_t StorageSize() { return readInt64(14, -1); }
  void SetStorageSize(int64_t value) { writeInt64(14, value, -1); }
  int64_t NIndexes() { return readInt64(15, -1); }
  void SetNIndexes(int64_t value) { writeInt64(15, value, -1); }
  int64_t TotalIndexSize() { return readInt64(16, -1); }
  void SetTotalIndexSize(int64_t value) { writeInt64(16, value, -1); }
  bool Capped() { return readBool(17, -1); }
  void SetCapped(bool value) { writeBool(17, value, -1); }
  bool AutoIndexId() { return readBool(18, -1); }
  void SetAutoIndexId(bool value) { writeBool(18, value, -1); }
  QString CappedSize() { return readString(19, -1); }
  void SetCappedSize(const QString& value) { writeString(19, value, -1); }
  QString CappedMax() { return readString(20, -1); }
  void SetCappedMax(const QString& value) { writeString(20, value, -1); }
  bool UsePowerOf2Sizes() { return readBool(21, -1); }
  void SetUsePowerOf2Sizes(bool value) { writeBool(21, value, -1); }
  bool NoPadding() { return readBool(22, -1); }
  void SetNoPadding(bool value) { writeBool(22, value, -1); }
  QString StorageEngine() { return readString(23, -1); }
  void SetStorageEngine(const QString& value) { writeString(23, value, -1); }
  // Validation.
  TCMTableValidatorType_MONGODB ValidatorType() { return TCMTableValidatorType_MONGODB(readInt(24, -1)); }
  void SetValidatorType(TCMTableValidatorType_MONGODB value) { writeInt(24, int32_t(value), -1); }
  QString Validator() { return readString(25, -1); }
  void SetValidator(const QString& value) { writeString(25, value, -1); }
  TDeverirHandle RootJSONSchemaProperty() { return readObject(26, -1); }
  QString ValidationLevel() { return readString(28, -1); }
  void SetValidationLevel(const QString& value) { writeString(28, value, -1); }
  QString ValidationAction() { return readString(29, -1); }
  void SetValidationAction(const QString& value) { writeString(29, value, -1); }
  QString IndexOptionDefaults() { return readString(30, -1); }
  void SetIndexOptionDefaults(const QString& value) { writeString(30, value, -1); }
  // Collation.
  QString Locale() { return readString(31, -1); }
  void SetLocale(const QString& value) { writeString(31, value, -1); }
  TCMCollationCaseLevel_MONGODB CaseLevel() { return TCMCollationCaseLevel_MONGODB(readInt(32, -1)); }
  void SetCaseLevel(TCMCollationCaseLevel_MONGODB value) { writeInt(32, int32_t(value), -1); }
  QString CaseFirst() { return readString(33, -1); }
  void SetCaseFirst(const QString& value) { writeString(33, value, -1); }
  int32_t Strength() { return readInt(34, -1); }
  void SetStrength(int32_t value) { writeInt(34, value, -1); }
  TCMCollationNumericOrdering_MONGODB NumericOrdering() { return TCMCollationNumericOrdering_MONGODB(readInt(35, -1)); }
  void SetNumericOrdering(TCMCollationNumericOrdering_MONGODB value) { writeInt(35, int32_t(value), -1); }
  QString Alternate() { return readString(36, -1); }
  void SetAlternate(const QString& value) { writeString(36, value, -1); }
  QString MaxVariable() { return readString(37, -1); }
  void SetMaxVariable(const QString& value) { writeString(37, value, -1); }
  TCMCollationBackwards_MONGODB Backwards() { return TCMCollationBackwards_MONGODB(readInt(38, -1)); }
  void SetBackwards(TCMCollationBackwards_MONGODB value) { writeInt(38, int32_t(value), -1); }
  TCMCollationNormalization_MONGODB Normalization() { return TCMCollationNormalization_MONGODB(readInt(39, -1)); }
  void SetNormalization(TCMCollationNormalization_MONGODB value) { writeInt(39, int32_t(value), -1); }
  // Time series, clustering, expiry and change stream images.
  QString TimeField() { return readString(40, -1); }
  void SetTimeField(const QString& value) { writeString(40, value, -1); }
  QString MetaField() { return readString(41, -1); }
  void SetMetaField(const QString& value) { writeString(41, value, -1); }
  TCMTableTimeseriesGranularity_MONGODB Granularity() { return TCMTableTimeseriesGranularity_MONGODB(readInt(42, -1)); }
  void SetGranularity(TCMTableTimeseriesGranularity_MONGODB value) { writeInt(42, int32_t(value), -1); }
  int64_t BucketMaxSpanSeconds() { return readInt64(43, -1); }
  void SetBucketMaxSpanSeconds(int64_t value) { writeInt64(43, value, -1); }
  int64_t BucketRoundingSeconds() { return readInt64(44, -1); }
  void SetBucketRoundingSeconds(int64_t value) { writeInt64(44, value, -1); }
  bool Clustered() { return readBool(45, -1); }
  void SetClustered(bool value) { writeBool(45, value, -1); }
  QString ClusteredIndexName() { return readString(46, -1); }
  void SetClusteredIndexName(const QString& value) { writeString(46, value, -1); }
  bool EnableExpireAfterSeconds() { return readBool(47, -1); }
  void SetEnableExpireAfterSeconds(bool value) { writeBool(47, value, -1); }
  int64_t ExpireAfterSeconds() { return readInt64(48, -1); }
  void SetExpireAfterSeconds(int64_t value) { writeInt64(48, value, -1); }
  bool PreAndPostImagesEnabled() { return readBool(49, -1); }
  void SetPreAndPostImagesEnabled(bool value) { writeBool(49, value, -1); }
  uint32_t OriginalFieldsCount() { return readListCount(6); }
  TDeverirHandle GetOriginalField(int64_t index) { return readObject(6, index); }
  uint32_t ValidatorJSONSchemaPropertiesCount() { return readListCount(10); }
  TDeverirHandle GetValidatorJSONSchemaProperty(int64_t index) { return readObject(10, index); }
  // The placeholders of the sample document, each a range of its text (TCMRange).
  uint32_t SampleDocumentPlaceholderRangesCount() { return readListCount(51); }
  TDeverirHandle GetSampleDocumentPlaceholderRange(int64_t index) { return readObject(51, index); }

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  QString GetObjectTypeString() override;
  std::optional<TCMColumnValue> ColumnValue(TLvMainColumn column);
};
