// Reading the engine's datasets: the pages of rows the charts workspace reads for a data
// source's preview. They are read-only values, so the change state is always "unchanged", no
// field or cell is editable and nothing is pending. A dataset is flat: it has no document fields
// or array cells, its stack of datasets is itself alone, and its BLOBs are already read. Texts
// the engine cannot make for a dataset (insert and update statements: a preview knows no table
// to write to; BFILE locations; a field object's type text) are not handed out, and replacing is
// refused: the dataset cannot be changed.
#include "EngineChartsFormService.h"
#include "EngineContext.h"
#include "EngineDatasetTexts.h"
#include "EngineNotifications.h"
#include "EngineObjects.h"
#include "EngineTexts.h"
#include "cc_engine.h"

#include <cstring>
#include <map>
#include <mutex>

namespace Engine {

namespace {

// The check that the entry functions below share: a dead context or a handle of another kind gives
// nil, which they turn into 0, -1 or an empty text. The shared pointer keeps the dataset alive for
// the length of the call, even if its handle is removed meanwhile.
std::shared_ptr<TPreviewDatasetItem> DatasetItem(TDeverirHandle context, TDeverirHandle dataset)
{
  if (ContextObject(context) == 0)
    return nullptr;
  return Find<TPreviewDatasetItem>(dataset);
}

// Texts that a dataset hands out by pointer: the last raw cell read and the last column a search
// named, each alive until the next of its kind on the same dataset.
struct THandedOut {
  QByteArray RawData;
  QByteArray SearchColumn;
};
// Guards the map while an entry is replaced, not the caller's reading of the bytes afterwards: a
// caller that needs them longer has to copy them before its next call of the same kind.
std::mutex HandedOutLock;
std::map<TDeverirHandle, THandedOut> HandedOut;

// A sized read: the full byte length, and at most capacity - 1 bytes and a NUL into the buffer.
int32_t WriteSized(const QString& text, char* buffer, int32_t capacity)
{
  // Lengths count UTF-8 bytes, not characters.
  const QByteArray bytes = text.toUtf8();
  if (buffer && capacity > 0) {
    // A text of 10 bytes with a capacity of 8 writes 7 bytes and the NUL and still returns 10, so
    // the caller can tell that it was cut. With no buffer the call only measures; the whole text
    // then needs a capacity one above the result.
    const qsizetype written = std::min<qsizetype>(bytes.size(), capacity - 1);
    std::memcpy(buffer, bytes.constData(), size_t(written));
    buffer[written] = '\0';
  }
  return int32_t(bytes.size());
}

// Keeps order and duplicates, so CopyAsText gets the columns and records just as the caller listed
// them.
QList<int32_t> IntList(TDeverirHandle vector)
{
  QList<int32_t> list;
  const int64_t count = IntVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    list.append(IntVectorItem(vector, i));
  return list;
}

// Duplicates fall together and null entries are skipped.
QSet<QString> StrSet(TDeverirHandle vector)
{
  QSet<QString> set;
  const int64_t count = StrVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    if (const char* text = StrVectorItem(vector, i))
      set.insert(QString::fromUtf8(text));
  return set;
}

// The result is a copy made by DuplicateText, independent of the dataset and of the HandedOut
// entries.
void HandOutText(char** result, const QString& text)
{
  if (result)
    *result = DuplicateText(text.toUtf8());
}

} // namespace

// The dataset is its own display dataset; the call only checks the handle.
TDeverirHandle ObtainDatasetForDisplay(TDeverirHandle context, TDeverirHandle hDataset)
{
  return DatasetItem(context, hDataset) ? hDataset : 0;
}

int32_t ObtainNumberOfColumns(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.ColumnCount() : 0;
}

int32_t ObtainNumberOfRows(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.RowCount() : 0;
}

// Status 0 is "unchanged", the state of every row here: a dataset of 50 rows answers 50 for status
// 0 and 0 for any other status.
int32_t ObtainNumberOfRowsWithStatus(TDeverirHandle context, TDeverirHandle hDataset, int32_t status)
{
  const auto item = DatasetItem(context, hDataset);
  return item && status == 0 ? item->Dataset.RowCount() : 0;
}

int32_t ObtainFieldNameAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t index, char* buffer,
                               int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.FieldName(index) : QString(), buffer, capacity);
}

// There is no separate caption: the display name is the field name.
int32_t ObtainFieldDisplayNameAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t index, char* buffer,
                                      int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.FieldName(index) : QString(), buffer, capacity);
}

int32_t ObtainFieldTypeAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t index)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.FieldType(index) : 0;
}

int32_t ObtainFieldLength(TDeverirHandle context, TDeverirHandle hDataset, int32_t index)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.FieldLength(index) : 0;
}

// The range is checked before the cast, so a number outside the enumeration falls under Others
// instead of becoming an invalid enumerator.
int32_t ObtainFieldTypeCategory(int32_t fieldType)
{
  return fieldType >= 0 && fieldType <= DatasetFieldTypeGUID ? FieldTypeCategory(TCMDatasetFieldType(fieldType))
                                                             : FieldTypeCategoryOthers;
}

// One encoding holds for all datasets, so the handles are not looked at.
uint32_t ObtainDisplayDataEncoding(TDeverirHandle context, TDeverirHandle hDataset)
{
  return DatasetDisplayEncoding;
}

// This and the two text reads below differ only in the text they take from the cell. For an
// unknown handle the text is empty: the result is 0 and a buffer with room still gets its NUL.
int32_t ObtainDisplayData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                          char* buffer, int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.DisplayData(columnIndex, rowIndex) : QString(), buffer, capacity);
}

int32_t ObtainStringData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                         char* buffer, int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.StringData(columnIndex, rowIndex) : QString(), buffer, capacity);
}

int32_t ObtainMinifiedStringData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                                 char* buffer, int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.MinifiedStringData(columnIndex, rowIndex) : QString(), buffer, capacity);
}

// 0 also stands for an unknown handle, so it does not by itself prove that the cell holds a value.
uint8_t ObtainDataIsNull(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Dataset.DataIsNull(columnIndex, rowIndex);
}

uint8_t ObtainDataIsExist(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Dataset.DataIsExist(columnIndex, rowIndex);
}

uint8_t ObtainDataIsValid(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Dataset.DataIsValid(columnIndex, rowIndex);
}

// Hands out a pointer to bytes kept in HandedOut rather than a copy. Both outputs are cleared
// before the checks, so an unknown handle or a cell that does not exist leaves a null pointer and
// size 0.
void ObtainRawData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                   const char** displayData, int64_t* size)
{
  if (!displayData || !size)
    return;
  *displayData = nullptr;
  *size = 0;
  const auto item = DatasetItem(context, hDataset);
  if (!item || !item->Dataset.DataIsExist(columnIndex, rowIndex))
    return;
  const std::lock_guard lock(HandedOutLock);
  QByteArray& bytes = HandedOut[hDataset].RawData;
  // Replaces the bytes of the previous raw read on this dataset, which ends the life of the
  // pointer given out for them.
  bytes = item->Dataset.RawData(columnIndex, rowIndex);
  *displayData = bytes.constData();
  *size = bytes.size();
}

// Only clears the outputs; each may be null on its own.
void FetchAndObtainBFile(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hFormService,
                         int32_t columnIndex, int32_t rowIndex, const char** displayData, int64_t* size)
{
  if (displayData)
    *displayData = nullptr;
  if (size)
    *size = 0;
}

void ObtainBFileDirectoryAndFileName(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex,
                                     int32_t rowIndex, char* dir, int64_t* dirLength, char* name, int64_t* nameLength)
{
  // The lengths are read as buffer capacities first and set to 0 only afterwards; the other way
  // round the buffers would not get their NUL.
  WriteSized({}, dir, dirLength ? int32_t(*dirLength) : 0);
  WriteSized({}, name, nameLength ? int32_t(*nameLength) : 0);
  if (dirLength)
    *dirLength = 0;
  if (nameLength)
    *nameLength = 0;
}

// The info structure carries the question in and the answer out: its fields are copied into a
// TDatasetSearch, the search runs on the copy, and the place found is written back, where it can
// serve as the start of the next search. Without a dataset or a structure nothing is written and
// nothing is posted.
void SearchDataset(TDeverirHandle context, TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo)
{
  const auto item = DatasetItem(context, hDataset);
  if (!item || !searchDatasetInfo)
    return;
  STSearchDatasetInfo& info = *searchDatasetInfo;
  TDatasetSearch search;
  search.Text = QString::fromUtf8(info.searchStr ? info.searchStr : "");
  search.Next = info.isSearchNext != 0;
  search.ColumnNames = info.searchOption == sdoColumn;
  search.CaseSensitive = info.isCaseSensitive != 0;
  search.CountMatches = info.needMatchedCount != 0;
  search.HiddenColumns = StrSet(info.hiddenColumnNameList);
  search.Row = info.currentRowIndex;
  // Copied before the search because the pointer may be the one this function handed out last
  // time, whose bytes are replaced further down when a match is found.
  search.Column = QString::fromUtf8(info.currentColumnName ? info.currentColumnName : "");
  search.SelectStart = info.selectStartInByte;
  search.SelectLength = info.selectLengthInByte;
  const TDatasetSearchResult found = SearchDataset(item->Dataset, search);
  // The caller's count stays as it was unless counting was asked for.
  if (search.CountMatches)
    info.matchedCount = found.MatchedCount;
  if (found.Found) {
    // Held only while the column's bytes are replaced and the place is written; it is released
    // before the notification is posted.
    const std::lock_guard lock(HandedOutLock);
    QByteArray& column = HandedOut[hDataset].SearchColumn;
    column = found.Column.toUtf8();
    info.currentColumnName = column.constData();
    info.currentRowIndex = found.Row;
    info.selectStartInByte = found.SelectStart;
    info.selectLengthInByte = found.SelectLength;
  } else {
    // A start of -1 tells that nothing was found. Row and column keep their values, so the
    // caller's place in the dataset is not lost.
    info.selectStartInByte = -1;
    info.selectLengthInByte = 0;
  }
  // Posted whether or not there was a match. The name depends on what was searched, column names
  // or data, and the pointer value is the caller's own structure, already holding the result.
  NotificationPostToContext(context,
                            search.ColumnNames ? "CSDatasetSearchColumnCompleted" : "CSDatasetSearchDataCompleted",
                            hDataset, searchDatasetInfo);
}

// Refuses by reporting 0 replacements; the other fields stay as they were and no notification is
// posted.
void SearchAndReplaceDataset(TDeverirHandle context, TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo,
                             uint8_t isReplaceAll)
{
  if (searchDatasetInfo)
    searchDatasetInfo->replacedCount = 0;
}

// With no array cells there is no path: the text is always empty and the length 0.
int32_t ObtainFullPathForArrayDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t columnIndex,
                                      int32_t rowIndex, char* buffer, int32_t capacity)
{
  return WriteSized({}, buffer, capacity);
}

int32_t ObtainStackedDatasetsCount(TDeverirHandle context, TDeverirHandle hCMBase)
{
  return DatasetItem(context, hCMBase) ? 1 : 0;
}

// Index 0 is the only place in the stack, matching the count of 1 above.
TDeverirHandle ObtainStackedDatasetAtIndex(TDeverirHandle context, TDeverirHandle hCMBase, int32_t index)
{
  return index == 0 && DatasetItem(context, hCMBase) ? hCMBase : 0;
}

uint8_t ObtainStackedDatasetIsRoot(TDeverirHandle context, TDeverirHandle hCMBase)
{
  return DatasetItem(context, hCMBase) != nullptr;
}

// As the dataset is its own root, the column goes through unchanged: 3 gives 3, and -1 is given
// only for an unknown handle. The index is not compared with the number of columns.
int32_t ObtainRootColumnFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t currentColumnIndex)
{
  return DatasetItem(context, hCMBase) ? currentColumnIndex : -1;
}

int32_t ObtainRootRowFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t currentRowIndex)
{
  return DatasetItem(context, hCMBase) ? currentRowIndex : -1;
}

// The root's place in a dataset of the stack: a flat dataset is its own root, at no array cell.
int32_t ObtainColumnAtDatasetFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase,
                                                TDeverirHandle hAtCMBase)
{
  return -1;
}

// The row counterpart of the function above, with the same fixed answer.
int32_t ObtainRowAtDatasetFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase, TDeverirHandle hAtCMBase)
{
  return -1;
}

// Already the root, so there is nothing to restore and the same handle comes back.
TDeverirHandle RestoreAsRootDataset(TDeverirHandle context, TDeverirHandle hCMBase)
{
  return DatasetItem(context, hCMBase) ? hCMBase : 0;
}

// The text is built by CopyAsText from the listed columns and records. The result is cleared
// first, so an unknown handle or format leaves null, which differs from an empty text.
void ObtainCopyAsData(TDeverirHandle context, TDeverirHandle hDataset, int32_t format, TDeverirHandle columns,
                      TDeverirHandle records, uint8_t includeFieldName, uint8_t includeData, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  const auto item = DatasetItem(context, hDataset);
  // The format arrives as a plain number and is checked against both ends of the enumeration
  // before the cast.
  if (!item || format < CopyAsTabSeparated || format > CopyAsJson)
    return;
  HandOutText(result, CopyAsText(item->Dataset, TDatasetCopyAsFormat(format), IntList(columns), IntList(records),
                             includeFieldName != 0, includeData != 0));
}

// Like ObtainCopyAsData, leaves null for an unknown handle and otherwise a copy of the row's JSON
// text.
void ObtainJsonStringFromDatasetRow(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  if (const auto item = DatasetItem(context, hDataset))
    HandOutText(result, RowAsJson(item->Dataset, rowIndex));
}

} // namespace Engine
