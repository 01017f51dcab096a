#include "model/CMTable_MONGODB.h"

#include "core/SizeDateTexts.h"
#include "core/TextRoutines.h"
#include "model/CMObjectType.h"

#include <functional>

TCMTable_MONGODB::TCMTable_MONGODB()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = 3;
}

void TCMTable_MONGODB::fetchProperties()
{
  TCMBase::fetchProperties();
  FIsSystemItem_Cache = readBool(4, -1);
  FCount_Cache = readInt64(11, -1);
  FSize_Cache = readInt64(12, -1);
  FAvgObjSize_Cache = readInt64(13, -1);
  FStorageSize_Cache = readInt64(14, -1);
  FNIndexes_Cache = readInt64(15, -1);
  FTotalIndexSize_Cache = readInt64(16, -1);
  FCapped_Cache = readBool(17, -1);
  addObjectInfoDict(11, &FCount_Cache);
  addObjectInfoDict(17, &FCapped_Cache);
  addObjectInfoDict(12, &FSize_Cache);
  addObjectInfoDict(13, &FAvgObjSize_Cache);
  addObjectInfoDict(14, &FStorageSize_Cache);
  addObjectInfoDict(15, &FNIndexes_Cache);
  addObjectInfoDict(16, &FTotalIndexSize_Cache);
}

bool TCMTable_MONGODB::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 11:
  case 15: {
    // Counts not known show empty; known ones take the general formatting.
    const int64_t value = objectEnum == 11 ? FCount_Cache : FNIndexes_Cache;
    if (value != -1)
      return false;
    HandledString.clear();
    return true;
  }
  case 12:
  case 14:
  case 16: {
    const int64_t value = objectEnum == 12 ? FSize_Cache : objectEnum == 14 ? FStorageSize_Cache : FTotalIndexSize_Cache;
    HandledString = value == -1 ? QString() : FormatByteSizeWithBytes(value);
    return true;
  }
  default:
    return false;
  }
}

QString TCMTable_MONGODB::GetObjectTypeString()
{
  if (FForwardCompatibleState == JsonForwardCompatibleStateFullyIncompatible ||
      FForwardCompatibleState == JsonForwardCompatibleStateUnknown)
    return QStringLiteral("Unknown");
  return GetObjectType() == TCMObjectType::TableTimeSeries_MONGODB ? QStringLiteral("Time Series Collection")
                                                                     : QStringLiteral("Collection");
}

namespace {

// A statistic in a column: empty while it is not known (-1).
TCMColumnValue Statistic(int64_t value, const std::function<QString(int64_t)>& text)
{
  return {value == -1 ? QString() : text(value), QVariant::fromValue(value)};
}

QString Decimal(int64_t value) { return QString::number(value); }

} // namespace

std::optional<TCMColumnValue> TCMTable_MONGODB::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableCountMONGODB:
    return Statistic(FCount_Cache, Decimal);
  case loTableNIndexesMONGODB:
    return Statistic(FNIndexes_Cache, Decimal);
  case loTableSizeMONGODB:
    return Statistic(FSize_Cache, FormatKiloBytes);
  case loTableAvgObjSizeMONGODB:
    return Statistic(FAvgObjSize_Cache, FormatKiloBytes);
  case loTableStorageSizeMONGODB:
    return Statistic(FStorageSize_Cache, FormatKiloBytes);
  case loTableTotalIndexSizeMONGODB:
    return Statistic(FTotalIndexSize_Cache, FormatKiloBytes);
  case loTableCappedMONGODB:
    // Without statistics the flag is not known either.
    return TCMColumnValue{FSize_Cache == -1 ? QString() : YesNoText(FCapped_Cache), FCapped_Cache};
  default:
    return std::nullopt;
  }
}
