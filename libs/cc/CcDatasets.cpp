// Reading the engine's datasets: the pages of rows the charts workspace reads for a data
// source's preview. They are read-only values, so the change state is always "unchanged", no
// field or cell is editable and nothing is pending. A dataset is flat: it has no document fields
// or array cells, its stack of datasets is itself alone, and its BLOBs are already read. Texts
// the engine cannot make for a dataset (insert and update statements: a preview knows no table
// to write to; BFILE locations; a field object's type text) are not handed out, and replacing is
// refused: the dataset cannot be changed.
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFormService.h"
#include "engine/EngineContext.h"
#include "engine/EngineDatasetTexts.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineObjects.h"
#include "engine/EngineTexts.h"
#include "engine/EngineVectors.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Answers questions about a page of rows that is named by a context and a dataset handle. Entries
// that need the rows call DatasetItem first and fall back to 0, -1, an empty text or nil when it
// finds nothing. Texts leave in three ways: copied into the caller's buffer by WriteSized,
// duplicated for the caller by HandOutText, or lent from the HandedOut map, which keeps the bytes
// alive after the call. Entries about changes, documents and arrays give fixed answers without
// looking at the handles.
std::shared_ptr<Engine::TPreviewDatasetItem> DatasetItem(TDeverirHandle context, TDeverirHandle dataset)
{
  // The context only gates the lookup. The dataset is found by its handle alone, so a good dataset
  // handle still gives null when the context has no object.
  if (Engine::ContextObject(context) == 0)
    return nullptr;
  return Engine::Find<Engine::TPreviewDatasetItem>(dataset);
}

// Texts that a dataset hands out by pointer: the last raw cell read and the last column a search
// named, each alive until the next of its kind on the same dataset.
struct THandedOut {
  // Callers hold a bare pointer into these bytes, so assigning the next cell ends the life of the
  // previous pointer. Raw cells and search columns have separate fields so that reading a cell
  // does not disturb the column name of a running search.
  QByteArray RawData;
  QByteArray SearchColumn;
};
// Guards the map and the byte arrays in it while they are looked up and replaced. It is not held
// while the caller reads the lent pointer.
std::mutex HandedOutLock;
std::map<TDeverirHandle, THandedOut> HandedOut;

// A sized read: the full byte length, and at most capacity - 1 bytes and a NUL into the buffer.
int32_t WriteSized(const QString& text, char* buffer, int32_t capacity)
{
  const QByteArray bytes = text.toUtf8();
  // A null buffer or a capacity of 0 only measures. For "customer" with capacity 5, min(8, 4)
  // copies "cust", the NUL goes to index 4 and the result is 8, which tells the caller that the
  // text was cut and that 9 bytes would hold it all.
  if (buffer && capacity > 0) {
    // The type is spelled out because size() is a qsizetype and capacity - 1 an int, and std::min
    // cannot deduce one type from both.
    const qsizetype written = std::min<qsizetype>(bytes.size(), capacity - 1);
    std::memcpy(buffer, bytes.constData(), size_t(written));
    buffer[written] = '\0';
  }
  return int32_t(bytes.size());
}

// Keeps the order and the duplicates of the vector, so a column or record listed twice reaches the
// copy twice.
QList<int32_t> IntList(TDeverirHandle vector)
{
  QList<int32_t> list;
  const int64_t count = Engine::IntVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    list.append(Engine::IntVectorItem(vector, i));
  return list;
}

// Order and duplicates are lost, which does not matter for a membership test. Null items are
// skipped, since fromUtf8 would turn them into an empty name.
QSet<QString> StrSet(TDeverirHandle vector)
{
  QSet<QString> set;
  const int64_t count = Engine::StrVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    if (const char* text = Engine::StrVectorItem(vector, i))
      set.insert(QString::fromUtf8(text));
  return set;
}

// The UTF-8 bytes are a temporary that dies at the end of the statement, so the caller is given
// the pointer from DuplicateText and not one into those bytes. Such texts go back through
// freeString.
void HandOutText(char** result, const QString& text)
{
  if (result)
    *result = Engine::DuplicateText(text.toUtf8());
}

} // namespace

// The dataset is its own display form: a handle that is found comes back unchanged, any other
// becomes 0.
CC_EXPORT_obtainDatasetForDisplay { return DatasetItem(context, hDataset) ? hDataset : 0; }

// The engine does not keep the connection kind with a page of rows.
CC_EXPORT_obtainDatasetConnType
{
  (void)context;
  (void)hDataset;
  return 0;
}

// A result of 0 can mean an unknown dataset as well as one without columns.
CC_EXPORT_obtainNumberOfColumns
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.ColumnCount() : 0;
}

CC_EXPORT_obtainNumberOfRows
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.RowCount() : 0;
}

// Status 0 is the "unchanged" state that obtainRowStatus gives for every row, so it counts all
// rows and any other status counts none. The two entries must keep agreeing on that number.
CC_EXPORT_obtainNumberOfRowsWithStatus
{
  const auto item = DatasetItem(context, hDataset);
  return item && status == 0 ? item->Dataset.RowCount() : 0;
}

CC_EXPORT_obtainNumberOfPendingRecordsWithStatus
{
  (void)context;
  (void)hDataset;
  (void)status;
  return 0;
}

CC_EXPORT_obtainFieldIsEditable
{
  (void)context;
  (void)hDataset;
  (void)index;
  return 0;
}

// An unknown dataset is written as an empty text, so the buffer still gets its NUL and no earlier
// content is left to be read as a name.
CC_EXPORT_obtainFieldNameAtIndex
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.FieldName(index) : QString(), buffer, capacity);
}

// A field has no separate display name here, so this gives the same text as
// obtainFieldNameAtIndex.
CC_EXPORT_obtainFieldDisplayNameAtIndex
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.FieldName(index) : QString(), buffer, capacity);
}

CC_EXPORT_obtainFieldTypeAtIndex
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.FieldType(index) : 0;
}

// The engine tells no kinds of values apart within a field.
CC_EXPORT_obtainValueTypeAtIndex
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  (void)rowIndex;
  return 0;
}

CC_EXPORT_obtainFieldLength
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Dataset.FieldLength(index) : 0;
}

CC_EXPORT_obtainFormattedFieldTypeString
{
  (void)hCMBase;
  if (result)
    *result = nullptr;
}

// The number comes from the caller and is checked before the cast to the enum.
// DatasetFieldTypeGUID is the upper bound, so a type added after it would land in "others" until
// the bound is moved.
CC_EXPORT_obtainFieldTypeCategory
{
  return fieldType >= 0 && fieldType <= Engine::DatasetFieldTypeGUID
           ? Engine::FieldTypeCategory(Engine::TCMDatasetFieldType(fieldType))
           : Engine::FieldTypeCategoryOthers;
}

CC_EXPORT_obtainDisplayDataEncoding
{
  (void)context;
  (void)hDataset;
  return Engine::DatasetDisplayEncoding;
}

// A caller can ask with a null buffer first, then allocate the returned length plus one for the
// NUL.
CC_EXPORT_obtainDisplayData
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.DisplayData(columnIndex, rowIndex) : QString(), buffer, capacity);
}

CC_EXPORT_obtainStringData
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.StringData(columnIndex, rowIndex) : QString(), buffer, capacity);
}

CC_EXPORT_obtainMinifiedStringData
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Dataset.MinifiedStringData(columnIndex, rowIndex) : QString(), buffer, capacity);
}

// False also covers an unknown dataset, so "not null" alone does not prove that there is a value.
// obtainDataIsExist answers that.
CC_EXPORT_obtainDataIsNull
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Dataset.DataIsNull(columnIndex, rowIndex);
}

CC_EXPORT_obtainDataIsExist
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Dataset.DataIsExist(columnIndex, rowIndex);
}

CC_EXPORT_obtainDataIsValid
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Dataset.DataIsValid(columnIndex, rowIndex);
}

// Both outputs are cleared before anything can fail, so a refused read shows as nil and 0. The
// cell is checked before the map is touched, which means a failed read leaves the pointer from the
// previous successful one valid. Size is needed because raw bytes may contain NULs.
CC_EXPORT_obtainRawData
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
  bytes = item->Dataset.RawData(columnIndex, rowIndex);
  *displayData = bytes.constData();
  *size = bytes.size();
}

CC_EXPORT_fetchBlob
{
  (void)context;
  (void)hDataset;
  (void)hFormService;
  (void)columnIndex;
  (void)rowIndex;
}

CC_EXPORT_fetchAndObtainBFile
{
  (void)context;
  (void)hDataset;
  (void)hFormService;
  (void)columnIndex;
  (void)rowIndex;
  if (displayData)
    *displayData = nullptr;
  if (size)
    *size = 0;
}

// The lengths are capacities on the way in and text lengths on the way out, so the writes must
// come before the zeroing. With *dirLength at 256, dir[0] becomes NUL and then *dirLength becomes
// 0; in the other order the capacity would be 0 and the buffer would stay untouched.
CC_EXPORT_obtainBFileDirectoryAndFileName
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  (void)rowIndex;
  WriteSized({}, dir, dirLength ? int32_t(*dirLength) : 0);
  WriteSized({}, name, nameLength ? int32_t(*nameLength) : 0);
  if (dirLength)
    *dirLength = 0;
  if (nameLength)
    *nameLength = 0;
}

CC_EXPORT_updateBFileDirectoryAndFileName
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  (void)rowIndex;
  (void)directoryName;
  (void)fileName;
}

CC_EXPORT_obtainRowStatus
{
  (void)context;
  (void)hDataset;
  (void)index;
  return 0;
}

CC_EXPORT_obtainColumnIsChanged
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  return 0;
}

CC_EXPORT_obtainCellIsChanged
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  (void)rowIndex;
  return 0;
}

CC_EXPORT_obtainCellIsEditable
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  (void)rowIndex;
  return 0;
}

CC_EXPORT_obtainDatasetIsEditable
{
  (void)context;
  (void)hDataset;
  return 0;
}

CC_EXPORT_obtainDatasetIsChanged
{
  (void)context;
  (void)hDataset;
  return 0;
}

// The caller's structure is both request and answer: its fields are copied into a TDatasetSearch,
// and the place found is written back so that the next search can start from it. matchedCount
// changes only when a count was asked for. The completion notification is posted for a miss as
// well as a hit, under a name that depends on whether column names or data were searched, so
// observers must look at the selection to tell the two apart.
CC_EXPORT_searchDataset
{
  const auto item = DatasetItem(context, hDataset);
  if (!item || !searchDatasetInfo)
    return;
  STSearchDatasetInfo& info = *searchDatasetInfo;
  Engine::TDatasetSearch search;
  search.Text = QString::fromUtf8(info.searchStr ? info.searchStr : "");
  search.Next = info.isSearchNext != 0;
  search.ColumnNames = info.searchOption == sdoColumn;
  search.CaseSensitive = info.isCaseSensitive != 0;
  search.CountMatches = info.needMatchedCount != 0;
  search.HiddenColumns = StrSet(info.hiddenColumnNameList);
  search.Row = info.currentRowIndex;
  search.Column = QString::fromUtf8(info.currentColumnName ? info.currentColumnName : "");
  search.SelectStart = info.selectStartInByte;
  search.SelectLength = info.selectLengthInByte;
  const Engine::TDatasetSearchResult found = Engine::SearchDataset(item->Dataset, search);
  if (search.CountMatches)
    info.matchedCount = found.MatchedCount;
  if (found.Found) {
    const std::lock_guard lock(HandedOutLock);
    // On a repeated search currentColumnName may still point into these bytes. That is fine only
    // because search.Column took its own copy before the bytes are replaced here.
    QByteArray& column = HandedOut[hDataset].SearchColumn;
    column = found.Column.toUtf8();
    info.currentColumnName = column.constData();
    info.currentRowIndex = found.Row;
    info.selectStartInByte = found.SelectStart;
    info.selectLengthInByte = found.SelectLength;
  } else {
    // A start of -1 marks a miss. The current row and column are left as they were, so the caller
    // keeps its place.
    info.selectStartInByte = -1;
    info.selectLengthInByte = 0;
  }
  Engine::NotificationPostToContext(
    context, search.ColumnNames ? "CSDatasetSearchColumnCompleted" : "CSDatasetSearchDataCompleted", hDataset,
    searchDatasetInfo);
}

// A count of 0 is how the refusal reaches the caller; no notification is posted.
CC_EXPORT_searchAndReplaceDataset
{
  (void)context;
  (void)hDataset;
  (void)isReplaceAll;
  if (searchDatasetInfo)
    searchDatasetInfo->replacedCount = 0;
}

CC_EXPORT_expandDocumentField
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
}

CC_EXPORT_collapseDocumentField
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
}

CC_EXPORT_collapseAllDocumentFields
{
  (void)context;
  (void)hDataset;
}

CC_EXPORT_obtainDocumentFieldIsExpanded
{
  (void)context;
  (void)hDataset;
  (void)columnIndex;
  return 0;
}

CC_EXPORT_expandArrayCellAsArrayDataset
{
  (void)context;
  (void)hCMBase;
  (void)columnIndex;
  (void)rowIndex;
  (void)muteError;
  return 0;
}

CC_EXPORT_collapseArrayDatasetAt
{
  (void)context;
  (void)hCMBase;
  (void)hTargetDataset;
}

CC_EXPORT_obtainFullPathForArrayDataset
{
  (void)context;
  (void)hCMBase;
  (void)columnIndex;
  (void)rowIndex;
  return WriteSized({}, buffer, capacity);
}

// The stack entries agree on a stack of one: count 1, the dataset itself at index 0, and that
// dataset as the root. An unknown dataset has a count of 0.
CC_EXPORT_obtainStackedDatasetsCount { return DatasetItem(context, hCMBase) ? 1 : 0; }

CC_EXPORT_obtainStackedDatasetAtIndex { return index == 0 && DatasetItem(context, hCMBase) ? hCMBase : 0; }

CC_EXPORT_obtainStackedDatasetDescription
{
  (void)context;
  (void)hCMBase;
  if (result)
    *result = nullptr;
}

CC_EXPORT_obtainStackedDatasetIsRoot { return DatasetItem(context, hCMBase) != nullptr; }

// The given column is already the root's column, so it is returned as it came and is not checked
// against the column count. -1 means the dataset is unknown.
CC_EXPORT_obtainRootColumnFromStackedDataset { return DatasetItem(context, hCMBase) ? currentColumnIndex : -1; }

CC_EXPORT_obtainRootRowFromStackedDataset { return DatasetItem(context, hCMBase) ? currentRowIndex : -1; }

// The root's place in a dataset of the stack: a flat dataset is its own root, at no array cell.
CC_EXPORT_obtainColumnAtDatasetFromStackedDataset
{
  (void)context;
  (void)hCMBase;
  (void)hAtCMBase;
  return -1;
}

CC_EXPORT_obtainRowAtDatasetFromStackedDataset
{
  (void)context;
  (void)hCMBase;
  (void)hAtCMBase;
  return -1;
}

CC_EXPORT_restoreAsRootDataset { return DatasetItem(context, hCMBase) ? hCMBase : 0; }

CC_EXPORT_obtainInsertStatementAtIndex
{
  (void)context;
  (void)hDataset;
  (void)hFormService;
  (void)rowIndex;
  if (result)
    *result = nullptr;
}

CC_EXPORT_obtainUpdateStatementAtIndex
{
  (void)context;
  (void)hDataset;
  (void)hFormService;
  (void)rowIndex;
  if (result)
    *result = nullptr;
}

CC_EXPORT_obtainInsertStatementInBatch
{
  (void)context;
  (void)hDataset;
  (void)hFormService;
  (void)rows;
  (void)batchSize;
  if (result)
    *result = nullptr;
}

// The format is checked against the first and last enumerators before the cast, which relies on
// all valid formats lying between them. The result is set to nil first, so a refused format or an
// unknown dataset never leaves an old pointer behind.
CC_EXPORT_obtainCopyAsData
{
  if (!result)
    return;
  *result = nullptr;
  const auto item = DatasetItem(context, hDataset);
  if (!item || format < Engine::CopyAsTabSeparated || format > Engine::CopyAsJson)
    return;
  HandOutText(result, Engine::CopyAsText(item->Dataset, Engine::TDatasetCopyAsFormat(format), IntList(columns),
                                     IntList(records), includeFieldName != 0, includeData != 0));
}

CC_EXPORT_obtainJsonStringFromDatasetRow
{
  if (!result)
    return;
  *result = nullptr;
  if (const auto item = DatasetItem(context, hDataset))
    HandOutText(result, Engine::RowAsJson(item->Dataset, rowIndex));
}
