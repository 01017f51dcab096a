/*
 * Fills a collection's statistics caches from the core object and turns them into text for the
 * information pane and the list columns. fetchProperties must run first: formatToStringHandle and
 * ColumnValue work from the caches alone. In both, -1 stands for a statistic that is not known,
 * while 0 is a real value. The two use different size formats, one with the byte count and one in
 * kilobytes.
 */
#include "model/CMTable_MONGODB.h"

#include "core/SizeDateTexts.h"
#include "core/TextRoutines.h"
#include "model/CMObjectType.h"

#include <functional>

TCMTable_MONGODB::TCMTable_MONGODB()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

void TCMTable_MONGODB::fetchProperties()
{
  TCMTable::fetchProperties();
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  FCount_Cache = readInt64(pnCount, -1);
  FSize_Cache = readInt64(pnSize, -1);
  FAvgObjSize_Cache = readInt64(pnAvgObjSize, -1);
  FStorageSize_Cache = readInt64(pnStorageSize, -1);
  FNIndexes_Cache = readInt64(pnNIndexes, -1);
  FTotalIndexSize_Cache = readInt64(pnTotalIndexSize, -1);
  FCapped_Cache = readBool(pnCapped, -1);
  addObjectInfoDict(pnCount, &FCount_Cache);
  addObjectInfoDict(pnCapped, &FCapped_Cache);
  addObjectInfoDict(pnSize, &FSize_Cache);
  addObjectInfoDict(pnAvgObjSize, &FAvgObjSize_Cache);
  addObjectInfoDict(pnStorageSize, &FStorageSize_Cache);
  addObjectInfoDict(pnNIndexes, &FNIndexes_Cache);
  addObjectInfoDict(pnTotalIndexSize, &FTotalIndexSize_Cache);
}

bool TCMTable_MONGODB::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnCount:
  case pnNIndexes: {
    // Counts not known show empty; known ones take the general formatting.
    const int64_t value = objectEnum == pnCount ? FCount_Cache : FNIndexes_Cache;
    // A count of 0 is known too, so it returns false with HandledString untouched; only -1 clears
    // the text and reports it as handled.
    if (value != -1)
      return false;
    HandledString.clear();
    return true;
  }
  case pnSize:
  case pnStorageSize:
  case pnTotalIndexSize: {
    const int64_t value = objectEnum == pnSize          ? FSize_Cache
                          : objectEnum == pnStorageSize ? FStorageSize_Cache
                                                        : FTotalIndexSize_Cache;
    // Sizes are handled here in both cases, unlike the counts above: -1 gives an empty text and 0
    // is still formatted.
    HandledString = value == -1 ? QString() : FormatByteSizeWithBytes(value);
    return true;
  }
  default:
    return false;
  }
}

QString TCMTable_MONGODB::GetObjectTypeString()
{
  // Tested before the object type, so a time series collection in either of these states is also
  // called Unknown.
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
  // The number goes along even when the text is empty: an unknown statistic carries -1 and so
  // compares below a known 0.
  return {value == -1 ? QString() : text(value), QVariant::fromValue(value)};
}

QString Decimal(int64_t value) { return QString::number(value); }

} // namespace

// No value means the column is none of the seven handled here, which differs from a value with an
// empty text, an unknown statistic.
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
  // A bool has no spare value for "not known", so the size's -1 decides whether the text is empty;
  // the flag itself is passed on either way.
  case loTableCappedMONGODB:
    // Without statistics the flag is not known either.
    return TCMColumnValue{FSize_Cache == -1 ? QString() : YesNoText(FCapped_Cache), FCapped_Cache};
  default:
    return std::nullopt;
  }
}
