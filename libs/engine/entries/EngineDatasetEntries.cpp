// Reading the engine's datasets: the pages of rows the charts workspace reads for a data
// source's preview, the datasets of table view forms and those of collection files. A preview
// page is a read-only value, so its change state is always "unchanged", no field or cell is
// editable and nothing is pending; a table view's dataset answers from its view's cache and
// cached edits, and a cell not read yet does not exist until loadRowsInDataset has read it. A
// preview page and a table view's dataset are flat: no document fields or array cells, their
// stack of datasets is themselves alone. A collection's datasets have document fields and array
// cells and make a stack (EngineCollectionDatasets.h). BLOBs come with the rows (a table view's
// long ones as a head, their further bytes read on demand through readRawData), so there is
// nothing for fetchBlob to fetch. Texts the engine cannot make for a dataset (insert and update
// statements of a preview, which knows no table to write to; BFILE locations; a field object's
// type text) are not handed out; replacing goes into a table view's cached edits only.
#include "services/EngineChartsFormService.h"
#include "query/EngineCollectionDatasets.h"
#include "store/EngineContext.h"
#include "query/EngineDatasetItems.h"
#include "query/EngineDatasetTexts.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjects.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <cstring>
#include <map>
#include <mutex>

namespace Engine {

namespace {

std::shared_ptr<TDatasetItem> DatasetItem(TDeverirHandle context, TDeverirHandle dataset)
{
  if (ContextObject(context) == 0)
    return nullptr;
  return Find<TDatasetItem>(dataset);
}

// The view behind an editable dataset; nil for a preview page or an unknown handle.
TTableView* DatasetView(const std::shared_ptr<TDatasetItem>& item) { return item ? item->View() : nullptr; }

// A cell's value: nullopt when the dataset or the cell does not exist.
std::optional<QVariant> CellValue(TDeverirHandle context, TDeverirHandle dataset, int32_t column, int32_t row)
{
  const auto item = DatasetItem(context, dataset);
  return item ? item->Value(column, row) : std::nullopt;
}

// Texts that a dataset hands out by pointer: the last raw cell read and the last column a search
// named, each alive until the next of its kind on the same dataset.
struct THandedOut {
  QByteArray RawData;
  QByteArray SearchColumn;
  QByteArray RefusedText;
};
std::mutex HandedOutLock;
std::map<TDeverirHandle, THandedOut> HandedOut;

// A sized read: the full byte length, and at most capacity - 1 bytes and a NUL into the buffer.
int32_t WriteSized(const QString& text, char* buffer, int32_t capacity)
{
  const QByteArray bytes = text.toUtf8();
  if (buffer && capacity > 0) {
    const qsizetype written = std::min<qsizetype>(bytes.size(), capacity - 1);
    std::memcpy(buffer, bytes.constData(), size_t(written));
    buffer[written] = '\0';
  }
  return int32_t(bytes.size());
}

QList<int32_t> IntList(TDeverirHandle vector)
{
  QList<int32_t> list;
  const int64_t count = IntVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    list.append(IntVectorItem(vector, i));
  return list;
}

QSet<QString> StrSet(TDeverirHandle vector)
{
  QSet<QString> set;
  const int64_t count = StrVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    if (const char* text = StrVectorItem(vector, i))
      set.insert(QString::fromUtf8(text));
  return set;
}

void HandOutText(char** result, const QString& text)
{
  if (result)
    *result = DuplicateText(text.toUtf8());
}

// How many rows a search of a table view reads at a time.
constexpr int32_t SearchBlockRows = 512;

// A search of a table view walks its rows a block at a time, each read through the cache, so
// that no more than a block is held for it; a preview page is searched whole. The current place
// counts only in the block that holds it; the next block is searched from its start (backward:
// its end).
TDatasetSearchResult SearchItem(const TDatasetItem& item, const TDatasetSearch& search)
{
  const auto block = [&](int32_t first, int32_t count) {
    QList<int32_t> rows;
    for (int32_t row = first; row < first + count; ++row)
      rows.append(row);
    return item.Snapshot(rows);
  };
  if (!item.View() || search.ColumnNames)
    return SearchDataset(block(0, search.ColumnNames ? 0 : item.RowCount()), search);
  TDatasetSearchResult total;
  total.Row = search.Row;
  total.Column = search.Column;
  if (search.CountMatches) {
    TDatasetSearch counting = search;
    counting.Row = -1;
    counting.Column.clear();
    counting.SelectStart = -1;
    for (int32_t first = 0; first < item.RowCount(); first += SearchBlockRows)
      total.MatchedCount += SearchDataset(block(first, SearchBlockRows), counting).MatchedCount;
  }
  TDatasetSearch local = search;
  local.CountMatches = false;
  const int32_t start = search.Row >= 0 ? search.Row : (search.Next ? 0 : item.RowCount() - 1);
  int32_t first = start - start % SearchBlockRows;
  for (; first >= 0 && first < item.RowCount(); first += search.Next ? SearchBlockRows : -SearchBlockRows) {
    local.Row = search.Row >= first && search.Row < first + SearchBlockRows ? search.Row - first : -1;
    if (local.Row < 0) {
      local.Column.clear();
      local.SelectStart = -1;
    }
    TDatasetSearchResult found = SearchDataset(block(first, SearchBlockRows), local);
    if (found.Found) {
      found.Row += first;
      found.MatchedCount = total.MatchedCount;
      return found;
    }
  }
  return total;
}

// The search a search record asks for.
TDatasetSearch SearchOf(const STSearchDatasetInfo& info)
{
  TDatasetSearch search;
  search.Text = QString::fromUtf8(info.searchStr ? info.searchStr : "");
  search.Next = info.isSearchNext != 0;
  search.ColumnNames = info.searchOption == sdoColumn;
  search.CaseSensitive = info.isCaseSensitive != 0;
  search.CountMatches = info.needMatchedCount != 0;
  search.HiddenColumns = StrSet(info.hiddenColumnNameList);
  search.WholeValue = info.isWholeValue != 0;
  if (info.excludedText)
    search.Excluded = QString::fromUtf8(info.excludedText);
  search.Columns = IntList(info.columnOrderList);
  search.Row = info.currentRowIndex;
  search.Column = QString::fromUtf8(info.currentColumnName ? info.currentColumnName : "");
  search.SelectStart = info.selectStartInByte;
  search.SelectLength = info.selectLengthInByte;
  return search;
}

// The replacements in a table view's rows, planned a block at a time with their rows in the
// whole dataset: all of them, or the one in the current cell.
TDatasetReplacePlan PlanReplacements(const TDatasetItem& item, const TDatasetSearch& search, const QString& replacement,
                                     bool all)
{
  const auto block = [&](int32_t first, int32_t count) {
    QList<int32_t> rows;
    for (int32_t row = first; row < first + count && row < item.RowCount(); ++row)
      rows.append(row);
    return item.Snapshot(rows);
  };
  if (!all) {
    TDatasetSearch local = search;
    local.Row = 0;
    TDatasetReplacePlan plan = PlanReplaceOne(block(search.Row, search.Row >= 0 ? 1 : 0), local, replacement);
    for (TDatasetReplacement& cell : plan.Cells)
      cell.Row = search.Row;
    return plan;
  }
  TDatasetReplacePlan total;
  for (int32_t first = 0; first < item.RowCount(); first += SearchBlockRows) {
    const TDatasetReplacePlan plan = PlanReplaceAll(block(first, SearchBlockRows), search, replacement);
    total.MatchedCount += plan.MatchedCount;
    total.ReplacedCount += plan.ReplacedCount;
    for (TDatasetReplacement cell : plan.Cells) {
      cell.Row += first;
      total.Cells.append(cell);
    }
  }
  return total;
}

// A collection's cells take their new texts as typed texts of the types they hold; a cell that
// holds a document, an array or bytes, or the root's _id, is left alone. Every cell of the call
// changes, or none: a cell that refuses its text takes back the cells changed before it, and its
// refusal is the dataset's edit error.
QString ReplaceInCollection(TDeverirHandle dataset, const TCollectionDatasetItem& item, const TDatasetSearch& search,
                            bool all, TDatasetReplacePlan& plan, TDatasetReplacement& refusedCell)
{
  QList<TDatasetReplacement> editable;
  for (const TDatasetReplacement& cell : std::as_const(plan.Cells)) {
    if (CollectionCellIsEditable(dataset, cell.Column, cell.Row)) {
      editable.append(cell);
      continue;
    }
    // What the left cell would have taken is no replacement.
    const std::optional<QVariant> shown = item.Value(cell.Column, cell.Row);
    plan.ReplacedCount -= !all ? plan.ReplacedCount : shown ? CellMatchCount(DatasetCellText(*shown), search) : 0;
  }
  plan.Cells = editable;
  if (!all && editable.isEmpty()) {
    plan.SelectStart = -1;
    plan.SelectLength = 0;
  }
  struct TBefore {
    int32_t Column, Row;
    Docs::TValue Value;
  };
  std::vector<TBefore> changed;
  QString refused;
  for (const TDatasetReplacement& cell : std::as_const(plan.Cells)) {
    std::optional<Docs::TValue> before = CollectionCellValue(dataset, cell.Column, cell.Row);
    refused = SetCollectionCellText(dataset, cell.Column, cell.Row, 0, cell.Text);
    if (!refused.isEmpty()) {
      refusedCell = cell;
      break;
    }
    changed.push_back({cell.Column, cell.Row, before ? std::move(*before) : Docs::TValue()});
  }
  if (!refused.isEmpty())
    for (auto undo = changed.rbegin(); undo != changed.rend(); ++undo)
      SetCollectionCellValue(dataset, undo->Column, undo->Row, undo->Value);
  SetCollectionLastEditError(dataset, refused);
  return refused;
}

} // namespace

TDeverirHandle ObtainDatasetForDisplay(TDeverirHandle context, TDeverirHandle hDataset)
{
  return DatasetItem(context, hDataset) ? hDataset : 0;
}

int32_t ObtainNumberOfColumns(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->ColumnCount() : 0;
}

int32_t ObtainNumberOfRows(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->RowCount() : 0;
}

int32_t ObtainNumberOfRowsWithStatus(TDeverirHandle context, TDeverirHandle hDataset, int32_t status)
{
  const auto item = DatasetItem(context, hDataset);
  if (!item)
    return 0;
  const TTableView* view = item->View();
  if (status == int32_t(TRowStatus::Unchanged))
    return item->RowCount() - (view ? int32_t(view->ChangedRows().size()) : 0);
  return view && status >= 1 && status <= 3 ? int32_t(view->PendingCount(TRowStatus(status))) : 0;
}

int32_t ObtainFieldNameAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t index, char* buffer,
                               int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Column(index).Name : QString(), buffer, capacity);
}

int32_t ObtainFieldDisplayNameAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t index, char* buffer,
                                      int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  return WriteSized(item ? item->Column(index).Name : QString(), buffer, capacity);
}

int32_t ObtainFieldTypeAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t index)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Column(index).Type : 0;
}

int32_t ObtainFieldLength(TDeverirHandle context, TDeverirHandle hDataset, int32_t index)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->Column(index).Length : 0;
}

int32_t ObtainFieldTypeCategory(int32_t fieldType)
{
  return fieldType >= 0 && fieldType <= DatasetFieldTypeGUID ? FieldTypeCategory(TCMDatasetFieldType(fieldType))
                                                             : FieldTypeCategoryOthers;
}

uint32_t ObtainDisplayDataEncoding(TDeverirHandle context, TDeverirHandle hDataset) { return DatasetDisplayEncoding; }

int32_t ObtainDisplayData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                          char* buffer, int32_t capacity)
{
  const std::optional<QVariant> value = CellValue(context, hDataset, columnIndex, rowIndex);
  return WriteSized(value ? DatasetDisplayText(*value) : QString(), buffer, capacity);
}

int32_t ObtainStringData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                         char* buffer, int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  const std::optional<QVariant> value = item ? item->FullValue(columnIndex, rowIndex) : std::nullopt;
  return WriteSized(value ? DatasetCellText(*value) : QString(), buffer, capacity);
}

int32_t ObtainMinifiedStringData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                                 char* buffer, int32_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  const TDataset row = item ? item->Snapshot({rowIndex}) : TDataset();
  return WriteSized(row.MinifiedStringData(columnIndex, 0), buffer, capacity);
}

uint8_t ObtainDataIsNull(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const std::optional<QVariant> value = CellValue(context, hDataset, columnIndex, rowIndex);
  return value && value->isNull();
}

uint8_t ObtainDataIsExist(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const auto item = DatasetItem(context, hDataset);
  return item && item->Exists(columnIndex, rowIndex);
}

uint8_t ObtainDataIsValid(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const std::optional<QVariant> value = CellValue(context, hDataset, columnIndex, rowIndex);
  return value && (value->isNull() || value->isValid());
}

void ObtainRawData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                   const char** displayData, int64_t* size)
{
  if (!displayData || !size)
    return;
  *displayData = nullptr;
  *size = 0;
  const std::optional<QVariant> value = CellValue(context, hDataset, columnIndex, rowIndex);
  if (!value)
    return;
  const std::lock_guard lock(HandedOutLock);
  QByteArray& bytes = HandedOut[hDataset].RawData;
  bytes = DatasetRawBytes(*value);
  *displayData = bytes.constData();
  *size = bytes.size();
}

int64_t ObtainRawDataSize(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const auto item = DatasetItem(context, hDataset);
  return item ? item->RawSize(columnIndex, rowIndex) : -1;
}

int64_t ReadRawData(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                    int64_t offset, char* buffer, int64_t capacity)
{
  const auto item = DatasetItem(context, hDataset);
  if (!item || !buffer || capacity < 0)
    return -1;
  QByteArray bytes;
  if (!item->ReadRaw(columnIndex, rowIndex, offset, capacity, bytes).isEmpty())
    return -1;
  std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
  return bytes.size();
}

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
  WriteSized({}, dir, dirLength ? int32_t(*dirLength) : 0);
  WriteSized({}, name, nameLength ? int32_t(*nameLength) : 0);
  if (dirLength)
    *dirLength = 0;
  if (nameLength)
    *nameLength = 0;
}

void SearchDataset(TDeverirHandle context, TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo)
{
  const auto item = DatasetItem(context, hDataset);
  if (!item || !searchDatasetInfo)
    return;
  STSearchDatasetInfo& info = *searchDatasetInfo;
  const TDatasetSearch search = SearchOf(info);
  const TDatasetSearchResult found = SearchItem(*item, search);
  if (search.CountMatches)
    info.matchedCount = found.MatchedCount;
  if (found.Found) {
    const std::lock_guard lock(HandedOutLock);
    QByteArray& column = HandedOut[hDataset].SearchColumn;
    column = found.Column.toUtf8();
    info.currentColumnName = column.constData();
    info.currentRowIndex = found.Row;
    info.selectStartInByte = found.SelectStart;
    info.selectLengthInByte = found.SelectLength;
  } else {
    info.selectStartInByte = -1;
    info.selectLengthInByte = 0;
  }
  NotificationPostToContext(context,
                            search.ColumnNames ? "CSDatasetSearchColumnCompleted" : "CSDatasetSearchDataCompleted",
                            hDataset, searchDatasetInfo);
}

// Replacing changes a table view's or a collection's cached edits: every replacement of the call
// goes in, or none when a cell refuses its new text (the refusal, naming the row, is the
// dataset's edit error). A preview page takes no replacements.
void SearchAndReplaceDataset(TDeverirHandle context, TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo,
                             uint8_t isReplaceAll)
{
  if (!searchDatasetInfo)
    return;
  STSearchDatasetInfo& info = *searchDatasetInfo;
  info.replacedCount = 0;
  const auto view = ContextObject(context) != 0 ? Find<TTableViewDatasetItem>(hDataset) : nullptr;
  const auto collection = ContextObject(context) != 0 ? Find<TCollectionDatasetItem>(hDataset) : nullptr;
  if (!view && !collection)
    return;
  const TDatasetSearch search = SearchOf(info);
  const bool all = isReplaceAll != 0;
  TDatasetReplacePlan plan = PlanReplacements(view ? static_cast<const TDatasetItem&>(*view) : *collection, search,
                                              QString::fromUtf8(info.replaceStr ? info.replaceStr : ""), all);
  QString refused;
  TDatasetReplacement refusedCell;
  if (view) {
    QList<TTableView::TCellEdit> edits;
    for (const TDatasetReplacement& cell : plan.Cells)
      edits.append({cell.Column, cell.Row, cell.Text});
    qsizetype refusedAt = -1;
    refused = edits.isEmpty() ? QString() : view->View()->SetCells(edits, &refusedAt);
    if (refusedAt >= 0)
      refusedCell = plan.Cells.at(refusedAt);
    view->SetLastEditError(refused);
  } else {
    refused = ReplaceInCollection(hDataset, *collection, search, all, plan, refusedCell);
  }
  if (search.CountMatches)
    info.matchedCount = plan.MatchedCount;
  if (refused.isEmpty()) {
    info.replacedCount = plan.ReplacedCount;
    for (const TDatasetReplacement& cell : std::as_const(plan.Cells)) {
      IntVectorAppend(info.replacedCellList, cell.Column);
      IntVectorAppend(info.replacedCellList, cell.Row);
    }
    if (isReplaceAll == 0) {
      info.selectStartInByte = plan.SelectStart;
      info.selectLengthInByte = plan.SelectLength;
    }
  } else if (refusedCell.Column >= 0) {
    // The cell that refused its new text is the current place.
    const auto item = DatasetItem(context, hDataset);
    const std::lock_guard lock(HandedOutLock);
    THandedOut& handedOut = HandedOut[hDataset];
    handedOut.SearchColumn = item ? item->Column(refusedCell.Column).Name.toUtf8() : QByteArray();
    handedOut.RefusedText = refusedCell.Text.toUtf8();
    info.currentColumnName = handedOut.SearchColumn.constData();
    info.currentRowIndex = refusedCell.Row;
    info.refusedText = handedOut.RefusedText.constData();
  }
  NotificationPostToContext(context,
                            isReplaceAll ? "CSDatasetReplaceAllDataCompleted" : "CSDatasetReplaceDataCompleted",
                            hDataset, searchDatasetInfo);
}

// Only a collection's cells have paths in a document.
int32_t ObtainFullPathForArrayDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t columnIndex,
                                      int32_t rowIndex, char* buffer, int32_t capacity)
{
  const bool documents = DatasetItem(context, hCMBase) && IsCollectionDataset(hCMBase);
  return WriteSized(documents ? CollectionCellPath(hCMBase, columnIndex, rowIndex) : QString(), buffer, capacity);
}

// A collection's dataset is one of a stack (EngineCollectionDatasets.h); any other dataset is
// flat: its stack is itself alone, its own root, at no array cell.
int32_t ObtainStackedDatasetsCount(TDeverirHandle context, TDeverirHandle hCMBase)
{
  if (!DatasetItem(context, hCMBase))
    return 0;
  return IsCollectionDataset(hCMBase) ? CollectionStackedDatasetsCount(hCMBase) : 1;
}

TDeverirHandle ObtainStackedDatasetAtIndex(TDeverirHandle context, TDeverirHandle hCMBase, int32_t index)
{
  if (!DatasetItem(context, hCMBase))
    return 0;
  if (IsCollectionDataset(hCMBase))
    return CollectionStackedDatasetAt(hCMBase, index);
  return index == 0 ? hCMBase : 0;
}

void ObtainStackedDatasetDescription(TDeverirHandle context, TDeverirHandle hCMBase, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  if (DatasetItem(context, hCMBase))
    HandOutText(result, CollectionStackedDatasetDescription(hCMBase));
}

uint8_t ObtainStackedDatasetIsRoot(TDeverirHandle context, TDeverirHandle hCMBase)
{
  if (!DatasetItem(context, hCMBase))
    return false;
  return !IsCollectionDataset(hCMBase) || CollectionStackedDatasetAt(hCMBase, 0) == hCMBase;
}

int32_t ObtainRootColumnFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t currentColumnIndex)
{
  if (!DatasetItem(context, hCMBase))
    return -1;
  if (ObtainStackedDatasetIsRoot(context, hCMBase))
    return currentColumnIndex;
  return CollectionColumnAtDataset(hCMBase, CollectionStackedDatasetAt(hCMBase, 0));
}

int32_t ObtainRootRowFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t currentRowIndex)
{
  if (!DatasetItem(context, hCMBase))
    return -1;
  if (ObtainStackedDatasetIsRoot(context, hCMBase))
    return currentRowIndex;
  return CollectionRowAtDataset(hCMBase, CollectionStackedDatasetAt(hCMBase, 0));
}

int32_t ObtainColumnAtDatasetFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase,
                                                TDeverirHandle hAtCMBase)
{
  return DatasetItem(context, hCMBase) ? CollectionColumnAtDataset(hCMBase, hAtCMBase) : -1;
}

int32_t ObtainRowAtDatasetFromStackedDataset(TDeverirHandle context, TDeverirHandle hCMBase, TDeverirHandle hAtCMBase)
{
  return DatasetItem(context, hCMBase) ? CollectionRowAtDataset(hCMBase, hAtCMBase) : -1;
}

TDeverirHandle RestoreAsRootDataset(TDeverirHandle context, TDeverirHandle hCMBase)
{
  if (!DatasetItem(context, hCMBase))
    return 0;
  return IsCollectionDataset(hCMBase) ? RestoreCollectionRootDataset(hCMBase) : hCMBase;
}

void ExpandDocumentField(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex)
{
  if (DatasetItem(context, hDataset))
    ExpandCollectionDocumentField(hDataset, columnIndex);
}

void CollapseDocumentField(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex)
{
  if (DatasetItem(context, hDataset))
    CollapseCollectionDocumentField(hDataset, columnIndex);
}

void CollapseAllDocumentFields(TDeverirHandle context, TDeverirHandle hDataset)
{
  if (DatasetItem(context, hDataset))
    CollapseAllCollectionDocumentFields(hDataset);
}

uint8_t ObtainDocumentFieldIsExpanded(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex)
{
  return DatasetItem(context, hDataset) && CollectionDocumentFieldIsExpanded(hDataset, columnIndex);
}

// A cell that holds no array opens nothing; muteError: no error is popped either way (the
// program checks the answer).
TDeverirHandle ExpandArrayCellAsArrayDataset(TDeverirHandle context, TDeverirHandle hCMBase, int32_t columnIndex,
                                             int32_t rowIndex, uint8_t /*muteError*/)
{
  return DatasetItem(context, hCMBase) ? ExpandCollectionArrayCell(hCMBase, columnIndex, rowIndex) : 0;
}

void CollapseArrayDatasetAt(TDeverirHandle context, TDeverirHandle hCMBase, TDeverirHandle hTargetDataset)
{
  if (DatasetItem(context, hCMBase))
    CollapseCollectionArrayDatasetAt(hCMBase, hTargetDataset);
}

void ObtainCopyAsData(TDeverirHandle context, TDeverirHandle hDataset, int32_t format, TDeverirHandle columns,
                      TDeverirHandle records, uint8_t includeFieldName, uint8_t includeData, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  const auto item = DatasetItem(context, hDataset);
  if (!item || format < CopyAsTabSeparated || format > CopyAsJson)
    return;
  // The records as a page of their own, in list order.
  const TDataset rows = item->Snapshot(IntList(records));
  QList<int32_t> order;
  for (int32_t row = 0; row < rows.RowCount(); ++row)
    order.append(row);
  HandOutText(result, CopyAsText(rows, TDatasetCopyAsFormat(format), IntList(columns), order, includeFieldName != 0,
                                 includeData != 0));
}

void ObtainJsonStringFromDatasetRow(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  if (const auto item = DatasetItem(context, hDataset))
    HandOutText(result, IsCollectionDataset(hDataset) ? CollectionRowJson(hDataset, rowIndex)
                                                      : RowAsJson(item->Snapshot({rowIndex}), 0));
}

int32_t ObtainDatasetConnType(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  if (std::dynamic_pointer_cast<TCollectionDatasetItem>(item))
    return CollectionConnType;
  const auto view = std::dynamic_pointer_cast<TTableViewDatasetItem>(item);
  return view ? view->ConnType : 0;
}

int32_t ObtainNumberOfPendingRecordsWithStatus(TDeverirHandle context, TDeverirHandle hDataset, int32_t status)
{
  const auto item = DatasetItem(context, hDataset);
  if (status < 1 || status > 3)
    return 0;
  if (IsCollectionDataset(hDataset) && item)
    return CollectionPendingCount(hDataset, TRowStatus(status));
  const TTableView* view = DatasetView(item);
  return view ? int32_t(view->PendingCount(TRowStatus(status))) : 0;
}

// A key column is edited like any other: the save finds the row by the key as it was read. A
// collection's columns all take values; its cells say which can be typed in.
uint8_t ObtainFieldIsEditable(TDeverirHandle context, TDeverirHandle hDataset, int32_t index)
{
  const auto item = DatasetItem(context, hDataset);
  if (item && IsCollectionDataset(hDataset))
    return index >= 0 && index < item->ColumnCount();
  const TTableView* view = DatasetView(item);
  return view && view->IsEditable() && index >= 0 && index < view->ColumnCount();
}

int32_t ObtainRowStatus(TDeverirHandle context, TDeverirHandle hDataset, int32_t index)
{
  const auto item = DatasetItem(context, hDataset);
  if (item && IsCollectionDataset(hDataset))
    return int32_t(CollectionRowStatus(hDataset, index));
  const TTableView* view = DatasetView(item);
  return view ? int32_t(view->RowStatus(index)) : 0;
}

uint8_t ObtainColumnIsChanged(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex)
{
  const TTableView* view = DatasetView(DatasetItem(context, hDataset));
  return view && view->ColumnIsChanged(columnIndex);
}

uint8_t ObtainCellIsChanged(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const TTableView* view = DatasetView(DatasetItem(context, hDataset));
  return view && view->CellIsChanged(columnIndex, rowIndex);
}

uint8_t ObtainCellIsEditable(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  const auto item = DatasetItem(context, hDataset);
  if (item && IsCollectionDataset(hDataset))
    return CollectionCellIsEditable(hDataset, columnIndex, rowIndex);
  const TTableView* view = DatasetView(item);
  return view && view->IsEditable() && columnIndex >= 0 && columnIndex < view->ColumnCount() && rowIndex >= 0 &&
         rowIndex < view->RowCount() && view->RowStatus(rowIndex) != TRowStatus::Deleted;
}

// A collection's documents are edited whole (insertDocumentInDataset, updateDocumentInDataset)
// or value by value (setCellValueInDataset, setCellTypeInDataset, deleteCellInDataset).
uint8_t ObtainDatasetIsEditable(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  if (item && IsCollectionDataset(hDataset))
    return true;
  const TTableView* view = DatasetView(item);
  return view && view->IsEditable();
}

uint8_t ObtainDatasetIsChanged(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = DatasetItem(context, hDataset);
  if (item && IsCollectionDataset(hDataset))
    return CollectionPendingCount(hDataset, TRowStatus::Inserted) + CollectionPendingCount(hDataset, TRowStatus::Updated) +
             CollectionPendingCount(hDataset, TRowStatus::Deleted) >
           0;
  const TTableView* view = DatasetView(item);
  return view && view->IsChanged();
}

void ObtainInsertStatementAtIndex(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hFormService,
                                  int32_t rowIndex, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  if (DatasetItem(context, hDataset) && IsCollectionDataset(hDataset))
    HandOutText(result, CollectionStatement(hDataset, {rowIndex}, false));
  else if (TTableView* view = DatasetView(DatasetItem(context, hDataset));
           view && view->LoadRows(rowIndex, 1).isEmpty())
    HandOutText(result, view->InsertStatement(rowIndex));
}

void ObtainUpdateStatementAtIndex(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hFormService,
                                  int32_t rowIndex, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  if (DatasetItem(context, hDataset) && IsCollectionDataset(hDataset))
    HandOutText(result, CollectionStatement(hDataset, {rowIndex}, true));
  else if (TTableView* view = DatasetView(DatasetItem(context, hDataset));
           view && view->LoadRows(rowIndex, 1).isEmpty())
    HandOutText(result, view->UpdateStatement(rowIndex));
}

void ObtainInsertStatementInBatch(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hFormService,
                                  TDeverirHandle rows, int64_t batchSize, char** result)
{
  if (!result)
    return;
  *result = nullptr;
  if (DatasetItem(context, hDataset) && IsCollectionDataset(hDataset)) {
    const QList<int32_t> rowList = IntList(rows);
    HandOutText(result, CollectionStatement(hDataset, rowList, false));
    return;
  }
  TTableView* view = DatasetView(DatasetItem(context, hDataset));
  if (!view)
    return;
  QList<int64_t> list;
  for (const int32_t row : IntList(rows)) {
    view->LoadRows(row, 1);
    list.append(row);
  }
  HandOutText(result, view->InsertBatchStatement(list, batchSize));
}

} // namespace Engine
