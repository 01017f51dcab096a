// The entries of table view forms and of editing their datasets. A form service handle that is
// not a live table view form, or a dataset handle that is not a table view's dataset, is
// refused: the entry answers False, 0 or does nothing.
#include "services/EngineChartsFormService.h"
#include "query/EngineCollectionDatasets.h"
#include "store/EngineContext.h"
#include "query/EngineDatasetItems.h"
#include "store/EngineFilterSorts.h"
#include "services/EngineTableViewForm.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Every entry that takes a form service handle for a table view resolves it here or through
// FormView. The dynamic cast gives null for a form service of another kind, so callers need a
// single null test.
std::shared_ptr<TTableViewFormService> TableViewForm(TDeverirHandle context, TDeverirHandle formService)
{
  if (ContextObject(context) == 0)
    return nullptr;
  return std::dynamic_pointer_cast<TTableViewFormService>(FindFormService(formService));
}

// Null means either a refused handle or a form whose View() is still null; callers treat both
// alike. The shared pointer keeps the view alive for the length of the call.
std::shared_ptr<TTableView> FormView(TDeverirHandle context, TDeverirHandle formService)
{
  const auto form = TableViewForm(context, formService);
  return form ? form->View() : nullptr;
}

// The lookup is by item type, so a dataset handle that stands for another kind of item comes back
// null here. Entries that also serve collections must therefore test for those themselves.
std::shared_ptr<TTableViewDatasetItem> ViewDataset(TDeverirHandle context, TDeverirHandle dataset)
{
  if (ContextObject(context) == 0)
    return nullptr;
  return Find<TTableViewDatasetItem>(dataset);
}

// A null pointer from the program is read as empty text, so the entries below pass names, scripts
// and values on without a null check of their own.
QString EntryText(const char* text) { return QString::fromUtf8(text ? text : ""); }

// The value of cell data as it crosses: nil with count 0 is NULL; a binary column takes the
// bytes as they are, any other the UTF-8 text.
QVariant CellData(const TTableView& view, int32_t column, const char* data, int64_t length)
{
  // The null pointer alone decides: the length is not looked at, so nil with a count other than 0
  // is NULL as well.
  if (!data)
    return {};
  // QByteArray takes a negative size to mean "up to the terminating zero", so a length of -1 has
  // to be raised to 0 before it gets there. The bytes are copied, and the caller's buffer is not
  // needed afterwards.
  const QByteArray bytes(data, qsizetype(std::max<int64_t>(0, length)));
  const QList<TDatasetColumn> columns = view.Columns();
  // The range test must come before at(), which requires a valid index. A column outside the range
  // is converted as text, and the same index then goes on to SetCell.
  if (column >= 0 && column < columns.size() && columns.at(column).Type == DatasetFieldTypeBlob)
    return bytes;
  // A pointer with length 0 gives an empty string that is not a null QString. This keeps an empty
  // text apart from the NULL returned above: "" with 0 is empty text, nil with 0 is NULL.
  return QString(bytes.isEmpty() ? u""_s : QString::fromUtf8(bytes));
}

// An edit through the dataset; the refusal, if any, is kept for the program to name at the cell.
void EditDataset(TDeverirHandle context, TDeverirHandle dataset, const std::function<QString(TTableView&)>& edit)
{
  // The returned text is stored even when it is empty, so an edit that succeeds wipes the refusal
  // of the one before. A caller that wants the refusal has to ask ObtainDatasetEditError before
  // the next edit.
  if (const auto item = ViewDataset(context, dataset))
    item->SetLastEditError(edit(*item->View()));
}

// Edits made through the form take the form's own dataset handle and then the same path as edits
// made on the dataset, so a refusal is found in the same place whichever way the edit came.
void EditFormDataset(TDeverirHandle context, TDeverirHandle formService,
                     const std::function<QString(TTableView&)>& edit)
{
  if (const auto form = TableViewForm(context, formService))
    EditDataset(context, form->Dataset(), edit);
}

// The callback gets the current page and returns the wanted one, both counted from 0. Nothing
// happens when the view does not use pages, so the callers need not test for that.
void ChangePage(TDeverirHandle context, TDeverirHandle formService, const std::function<int64_t(int64_t)>& page)
{
  if (const auto view = FormView(context, formService); view && view->UsesPages())
    view->SetPage(page(view->Page()));
}

} // namespace

// The three Prepare entries tell the form what to show: an object, the text of a query, or a
// schema and name on a server. They answer nothing, so a refused handle goes unreported.
void PrepareTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hObject)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->PrepareObject(hObject);
}

void PrepareQueryTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hServer,
                               const char* database, const char* sql)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->PrepareQuery(hServer, EntryText(database), EntryText(sql));
}

void PrepareNamedTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hServer,
                               const char* schema, const char* name)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->PrepareNamed(hServer, EntryText(schema), EntryText(name));
}

// False covers both a refused handle and a fetch that did not succeed.
uint8_t FetchTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, uint8_t quickMode)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->Fetch(quickMode != 0);
}

void RefreshTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->Refresh();
}

void StopTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->Stop();
}

uint8_t AllowPaginationTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto view = FormView(context, hFormService);
  return view && view->UsesPages();
}

// Pages count from 0, so -1 is free to mean that there is no page: the handle was refused, the
// form has no view, or the view does not use pages.
int64_t ObtainPageTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto view = FormView(context, hFormService);
  return view && view->UsesPages() ? view->Page() : -1;
}

void FirstPageTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  ChangePage(context, hFormService, [](int64_t) { return 0; });
}

// The last page is known only from the total row count, so this call can block its thread while
// the rows are counted, with a bound of 600000 ms, which is ten minutes.
void LastPageTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto view = FormView(context, hFormService);
  if (!view || !view->UsesPages())
    return;
  // The count of the page being shown brings the total along.
  constexpr int CountBoundMs = 600000;
  // A negative total means the count is not known, and the page stays as it is. Subtracting 1
  // keeps a full last page from opening an empty one: with 100 rows a page, 1000 rows give 999 /
  // 100 = 9 and 1001 rows give 10. For an empty table with 1 row a page the division gives -1,
  // which max lifts to 0.
  if (const int64_t total = view->WaitForTotalRowCount(CountBoundMs); total >= 0)
    view->SetPage(std::max<int64_t>(0, (total - 1) / view->PageRows()));
}

// The total is not consulted here: from page 9 the view is asked for page 10 whether or not rows
// are known to exist there.
void NextPageTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  ChangePage(context, hFormService, [](int64_t page) { return page + 1; });
}

// On page 0 the step gives -1, which is lifted back to 0, so the first page is set again.
void PreviousPageTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  ChangePage(context, hFormService, [](int64_t page) { return std::max<int64_t>(0, page - 1); });
}

// The page counts from 0, as in ObtainPageTableViewForm, and a negative number goes to the first
// page. The current page handed to the callback is ignored.
void UpdatePageTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, int32_t page)
{
  ChangePage(context, hFormService, [page](int64_t) { return std::max<int64_t>(0, page); });
}

void UpdateUseLimitTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, uint8_t useLimit, int32_t limit)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->SetPaging(useLimit != 0, limit);
}

// SetPaging takes the switch and the limit together, so the switch is first read back from the
// view to leave it unchanged.
void UpdateLimitNumberTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, int32_t limit)
{
  if (const auto form = TableViewForm(context, hFormService)) {
    const auto view = form->View();
    // Without a view there is no switch to read back, and the new limit is set with paging off.
    form->SetPaging(view && view->UsesPages(), limit);
  }
}

void AddRowTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  EditFormDataset(context, hFormService, [](TTableView& view) { return view.AddRow(); });
}

void DeleteRowTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, int32_t index)
{
  EditFormDataset(context, hFormService, [index](TTableView& view) { return view.DeleteRow(index); });
}

void UpdateCellTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex,
                             const char* data, int64_t dataLength)
{
  // The cell data is converted inside the callback because the column types are known only from
  // the view. Capturing by reference holds up because EditDataset runs the callback before it
  // returns, while the caller's data pointer is still valid.
  EditFormDataset(context, hFormService, [&](TTableView& view) {
    return view.SetCell(columnIndex, rowIndex, CellData(view, columnIndex, data, dataLength));
  });
}

// Cancelling goes straight to the view and not through EditDataset, so the stored text of the last
// refused edit is left as it was.
void CancelCellTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex)
{
  if (const auto view = FormView(context, hFormService))
    view->CancelCell(columnIndex, rowIndex);
}

void CancelAllTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (const auto view = FormView(context, hFormService))
    view->CancelAll();
}

void PostAllTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, uint8_t syncRecordsToRelatedServices)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->PostAll();
}

uint8_t SortFieldByTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService, const char* fieldName,
                                 int32_t sortType)
{
  const auto view = FormView(context, hCMFormService);
  // The number is tested before it is cast, so that no value outside 0 to 2 reaches the view as a
  // sort type.
  if (!view || sortType < 0 || sortType > 2)
    return 0;
  // SortBy returns the text of what went wrong, so an empty text is the success.
  return view->SortBy(EntryText(fieldName), TColumnSortType(sortType)).isEmpty();
}

uint8_t AppendFilterTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, const char* fieldName,
                                  int32_t comparison, int32_t reserved, const char* value, int32_t reserved2,
                                  uint8_t reserved3)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->AppendFilter({EntryText(fieldName), TFilterOperator(comparison), EntryText(value)});
}

uint8_t RemoveFilterTableViewForm(TDeverirHandle context, TDeverirHandle hFormService, const char* fieldName)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->RemoveFilter(EntryText(fieldName));
}

void ClearFilter(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (const auto form = TableViewForm(context, hFormService))
    form->ClearFilter();
}

uint8_t ApplyFilter(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->ApplyFilter();
}

// This asks for the filters the view holds, whereas appending, removing and clearing go to the
// form. A form without a view answers False.
uint8_t IsAppliedFilterTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto view = FormView(context, hFormService);
  return view && !view->Filters().isEmpty();
}

// One column with an order other than Default is enough for True; the loop stops at the first it
// finds.
uint8_t IsAppliedSortTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto view = FormView(context, hFormService);
  if (!view)
    return 0;
  for (const TDatasetColumn& column : view->Columns())
    if (view->SortOrderOf(column.Name) != TColumnSortType::Default)
      return 1;
  return 0;
}

// A refused handle and a form without a view answer 0.
int32_t ObtainAppliedFieldSortTypeTableViewForm(TDeverirHandle context, TDeverirHandle hFormService,
                                                const char* fieldName)
{
  const auto view = FormView(context, hFormService);
  return view ? int32_t(view->SortOrderOf(EntryText(fieldName))) : 0;
}

// The handle returned here is the one that the entries taking a dataset expect for loading rows,
// editing and asking for errors. It is 0 for a refused form.
TDeverirHandle ObtainTableViewFormDataset(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto form = TableViewForm(context, hFormService);
  return form ? form->Dataset() : 0;
}

// LoadRows returns an error text, and an empty one counts as success. The text itself is not
// handed out here; the caller only learns False.
uint8_t LoadRowsInDataset(TDeverirHandle context, TDeverirHandle hDataset, int64_t firstRow, int64_t rowCount)
{
  const auto item = ViewDataset(context, hDataset);
  return item && item->View()->LoadRows(firstRow, rowCount).isEmpty();
}

// A table view reports its own counting state, another kind of dataset answers 2, and a handle
// that is no dataset answers 0.
int32_t ObtainDatasetRowCountState(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = ViewDataset(context, hDataset);
  // A value read once is whole.
  return item ? int32_t(item->View()->CountState()) : (Find<TDatasetItem>(hDataset) ? 2 : 0);
}

// Refusals here answer 1 where the other entries answer 0: a dead context or an unknown dataset
// counts as rows that follow. The lookup uses the general dataset type, so datasets that are not
// table views are asked as well.
uint8_t ObtainDatasetRowsFollow(TDeverirHandle context, TDeverirHandle hDataset)
{
  if (ContextObject(context) == 0)
    return 1;
  const auto item = Find<TDatasetItem>(hDataset);
  return !item || item->RowsFollow() ? 1 : 0;
}

// 0 is the answer for a handle that is not a table view's dataset.
int64_t ObtainDatasetGeneration(TDeverirHandle context, TDeverirHandle hDataset)
{
  const auto item = ViewDataset(context, hDataset);
  return item ? int64_t(item->View()->Generation()) : 0;
}

// Whenever the caller gives a place for it, a text is written there: the reason, or the copy of an
// empty array for a refused handle. The caller receives a duplicate, not a pointer into the view.
void ObtainDatasetReadOnlyReason(TDeverirHandle context, TDeverirHandle hDataset, char** result)
{
  if (!result)
    return;
  const auto item = ViewDataset(context, hDataset);
  *result = DuplicateText(item ? item->View()->ReadOnlyReason().toUtf8() : QByteArray());
}

int32_t ObtainDatasetPostError(TDeverirHandle context, TDeverirHandle hDataset, char** message)
{
  // Collections are handled first because they keep their save error elsewhere. For them the
  // answer is a message with -1 in place of a row, whether or not the save failed.
  if (ContextObject(context) != 0 && IsCollectionDataset(hDataset)) {
    if (message)
      *message = DuplicateText(CollectionLastSaveError(hDataset).toUtf8());
    return -1;
  }
  // A refused handle yields a default TSaveFailure, so message and row are filled from one path
  // and the caller's pointer is still written.
  const auto item = ViewDataset(context, hDataset);
  const TSaveFailure failure = item ? item->LastSaveFailure() : TSaveFailure();
  if (message)
    *message = DuplicateText(failure.Message.toUtf8());
  // The row is returned even when the caller passed no place for the message.
  return int32_t(failure.Row);
}

void ObtainDatasetEditError(TDeverirHandle context, TDeverirHandle hDataset, char** message)
{
  if (!message)
    return;
  // A collection keeps its own last edit error, separate from the one EditDataset stores on a
  // table view's item.
  if (ContextObject(context) != 0 && IsCollectionDataset(hDataset)) {
    *message = DuplicateText(CollectionLastEditError(hDataset).toUtf8());
    return;
  }
  const auto item = ViewDataset(context, hDataset);
  *message = DuplicateText(item ? item->LastEditError().toUtf8() : QByteArray());
}

// The holder of a table view's dataset is its form object; edits pass whichever holder the
// program keeps, and a nil holder makes no edit.
void AddRowToDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder)
{
  if (hCMHolder != 0)
    EditDataset(context, hDataset, [](TTableView& view) { return view.AddRow(); });
}

void DeleteRowInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t index)
{
  // Only the holder is tested again in the second branch. With a dead context the call therefore
  // falls through to EditDataset, whose own lookup refuses it.
  if (hCMHolder != 0 && ContextObject(context) != 0 && IsCollectionDataset(hDataset))
    DeleteCollectionDocument(hDataset, index);
  else if (hCMHolder != 0)
    EditDataset(context, hDataset, [index](TTableView& view) { return view.DeleteRow(index); });
}

// This does the same as UpdateCellTableViewForm, but the dataset is named directly and a nil
// holder stops the edit.
void UpdateCellInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex,
                         int32_t rowIndex, const char* data, int64_t dataLength)
{
  if (hCMHolder != 0)
    EditDataset(context, hDataset, [&](TTableView& view) {
      return view.SetCell(columnIndex, rowIndex, CellData(view, columnIndex, data, dataLength));
    });
}

void CancelCellInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex,
                         int32_t rowIndex)
{
  // As with the form's cancel, the last edit error stays as it was.
  if (const auto item = ViewDataset(context, hDataset); item && hCMHolder != 0)
    item->View()->CancelCell(columnIndex, rowIndex);
}

// A collection's edits go as its file is read again (the arrays opened from it are freed).
void CancelAllInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder)
{
  // Collections are tested first because their edits are dropped by a call of their own, not
  // through a view.
  if (hCMHolder != 0 && ContextObject(context) != 0 && IsCollectionDataset(hDataset))
    DiscardCollectionEdits(hDataset);
  else if (const auto item = ViewDataset(context, hDataset); item && hCMHolder != 0)
    item->View()->CancelAll();
}

// The flag saveAs is passed on as the second argument of SaveProfile, after the name. False covers
// a refused handle and a profile that was not saved.
uint8_t SaveFilterProfile(TDeverirHandle context, TDeverirHandle hFormService, uint8_t saveAs, const char* profileName)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->SaveProfile(EntryText(profileName), saveAs != 0);
}

uint8_t LoadFilterProfile(TDeverirHandle context, TDeverirHandle hFormService, const char* profileName)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->LoadProfile(EntryText(profileName));
}

uint8_t DeleteFilterProfile(TDeverirHandle context, TDeverirHandle hFormService, const char* profileName)
{
  const auto form = TableViewForm(context, hFormService);
  return form && form->DeleteProfile(EntryText(profileName));
}

// The text is asked of the form, not of the view, so it does not depend on a view being there. The
// caller gets a copy, made from an empty array when the handle is refused.
void ObtainFilterScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService, char** result)
{
  if (!result)
    return;
  const auto form = TableViewForm(context, hCMFormService);
  *result = DuplicateText(form ? form->FilterScriptText().toUtf8() : QByteArray());
}

// A null script is passed on as an empty one and is not refused here.
uint8_t CreateFilterFromFilterScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  const char* script)
{
  const auto form = TableViewForm(context, hCMFormService);
  return form && form->SetFilterScript(EntryText(script));
}

void ObtainSortScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService, char** result)
{
  if (!result)
    return;
  const auto form = TableViewForm(context, hCMFormService);
  *result = DuplicateText(form ? form->SortScriptText().toUtf8() : QByteArray());
}

uint8_t ApplySortScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService, const char* script)
{
  const auto form = TableViewForm(context, hCMFormService);
  return form && form->ApplySortScript(EntryText(script));
}

// The four Restructure entries come in pairs, to and from the script, for the filter and for the
// sort. They return nothing, so the caller cannot tell a refused handle from work done.
void RestructureFilterToScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = TableViewForm(context, hCMFormService))
    form->RestructureFilterToScript();
}

void RestructureSortToScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = TableViewForm(context, hCMFormService))
    form->RestructureSortToScript();
}

void RestructureFilterFromScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = TableViewForm(context, hCMFormService))
    form->RestructureFilterFromScript();
}

void RestructureSortFromScriptTableViewForm(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = TableViewForm(context, hCMFormService))
    form->RestructureSortFromScript();
}

namespace {

// The cancel flags of the sample value reads running for each form service.
class TSampleReads {
public:
  // Each read gets a flag of its own, starting at false, so a cancel made before the read began
  // does not stop it. The flag is shared between the map and the reader.
  std::shared_ptr<std::atomic<bool>> Begin(TDeverirHandle formService) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    const std::lock_guard lock(FLock);
    // A multimap keeps a second read on the same form service beside the first; a plain map would
    // drop its flag, and that read could not be cancelled.
    FReads.emplace(formService, flag);
    return flag;
  }
  // Entries are matched by the flag's address, not by the handle alone, so ending one read leaves
  // the others on the same form service in place.
  void End(TDeverirHandle formService, const std::shared_ptr<std::atomic<bool>>& flag) {
    const std::lock_guard lock(FLock);
    for (auto [at, end] = FReads.equal_range(formService); at != end; ++at)
      if (at->second == flag) {
        // Erasing makes the iterator invalid, so the function must return here before the loop
        // steps it on.
        FReads.erase(at);
        return;
      }
  }
  // All reads running for the form service are told to stop. Their entries stay in the map until
  // each read calls End.
  void Cancel(TDeverirHandle formService) {
    const std::lock_guard lock(FLock);
    for (auto [at, end] = FReads.equal_range(formService); at != end; ++at)
      at->second->store(true);
  }

private:
  // The lock guards the map only. The flags are atomic, so a running read can look at its own
  // without taking the lock.
  std::mutex FLock;
  std::multimap<TDeverirHandle, std::shared_ptr<std::atomic<bool>>> FReads;
};

// There is one registry for the process, made on first use; C++ makes that initialisation safe
// across threads. Obtaining and cancelling must go through this same object to find each other's
// flags.
TSampleReads& SampleReads() {
  static TSampleReads reads;
  return reads;
}

} // namespace

// A table view form knows the object it shows: the object handle names nothing more. On a charts
// workspace the object is a data source, whose rows give the values, or a custom field being
// edited, whose data source has the field. Either reports what failed in the program's error box.
// A data source's read stops when CancelFilterSampleValueList is called for its form service.
void ObtainFilterSampleValueList(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hCMObject,
                                 const char* fieldName, TDeverirHandle* sampleValueList)
{
  // The same bound of 100 goes to the form and to the data source; the read of a custom field
  // below is not given it.
  constexpr int32_t SampleLimit = 100;
  if (!sampleValueList || ContextObject(context) == 0)
    return;
  QStringList values;
  if (const auto form = TableViewForm(context, hFormService)) {
    form->SampleValues(EntryText(fieldName), SampleLimit, values);
  } else if (const auto charts = FindChartsWorkspaceService(hFormService); charts && charts->Context() == context) {
    // An object that is not a data source is treated as a custom field. That call receives the
    // output pointer itself, so this one must return at once and not put a new list over it.
    if (ObjectTypeOf(hCMObject) != ChartsType::DataSource) {
      ChartsWorkspaceFormWorkingFieldSampleValues(hFormService, hCMObject, EntryText(fieldName), sampleValueList);
      return;
    }
    // The read blocks this thread, so a cancel has to arrive on another one. This local pointer
    // keeps the flag alive for the raw pointer passed to the read.
    const std::shared_ptr<std::atomic<bool>> cancel = SampleReads().Begin(hFormService);
    charts->DataSourceSampleValues(hCMObject, EntryText(fieldName), SampleLimit, values, cancel.get());
    // Taking the flag out again keeps finished reads from piling up in the map. Values gathered
    // before a cancel are still handed out below.
    SampleReads().End(hFormService, cancel);
  } else {
    // With no matching service the caller's list handle is left untouched, so it should be set
    // before the call. A service that is found but gives no values yields an empty list instead.
    return;
  }
  *sampleValueList = StrVectorCreate();
  for (const QString& value : values)
    StrVectorAppend(*sampleValueList, value.toUtf8().constData());
}

// With no read running this does nothing, and it leaves no mark on the next one. Table view forms
// register no flag, so their sample reads are not affected.
void CancelFilterSampleValueList(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (ContextObject(context) != 0)
    SampleReads().Cancel(hFormService);
}

// The instance made here is what the copy and paste entries below work on, and
// FreeFilterSortInstance drops it. The answer is 0 when the context is not live.
TDeverirHandle CreateInstanceForLoadingExistingFilterSort(TDeverirHandle context, int32_t objType)
{
  return ContextObject(context) != 0 ? CreateFilterSortInstance(objType) : 0;
}

void FreeFilterSortInstance(TDeverirHandle context, TDeverirHandle instance)
{
  if (ContextObject(context) != 0)
    DropFilterSortInstance(instance);
}

// With a dead context the instance is not looked up, and the caller still gets a copy of an empty
// array.
void CopyAsClipboardStringFromExistingFilterSort(TDeverirHandle context, TDeverirHandle existingInstance, char** result)
{
  if (!result)
    return;
  *result =
    DuplicateText(ContextObject(context) != 0 ? FilterSortClipboardText(existingInstance).toUtf8() : QByteArray());
}

// The context is tested first, so a dead one leaves the instance unchanged. A null clipboard
// string is pasted as empty text.
uint8_t PasteClipboardStringToExistingFilterSort(TDeverirHandle context, const char* clipboardString,
                                                 TDeverirHandle existingInstance)
{
  return ContextObject(context) != 0 && PasteFilterSortClipboardText(EntryText(clipboardString), existingInstance);
}

} // namespace Engine
