// The wrapper of a MongoDB collection: its statistics (documents, sizes, indexes, capped), -1
// where they are not known, which shows as an empty text in the information pane and in the
// collection list's columns; the list sorts by the numbers (and by capped as a flag), only among
// collections.
#pragma once

#include "model/CMDbObjects.h"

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
