/*
 * Runs a form that shows a table, view, query result or MongoDB collection file and lets its rows
 * be edited. A Prepare method stores the source, Fetch copies it, opens a view or collection
 * dataset and swaps that in on success, and the later calls work on what was swapped in. Filters
 * gather in a pending list until ApplyFilter hands them to the view, while sorts go to the view at
 * once. FFormLock guards the shared fields and isn't recursive, so methods copy what they need,
 * let go of it, and only then call the view or another locking method.
 */
#include "services/EngineTableViewForm.h"

#include "scene/EngineProfilingObjects.h"

#include "query/EngineFilterScripts.h"

#include "store/EngineCallbacks.h"
#include "query/EngineCollectionDatasets.h"
#include "sql/EngineMongoDbObjects.h"
#include "sql/EngineDbObjects.h"
#include "store/EngineLogs.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineStatementHistory.h"

#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

bool IsTableOrView(int32_t type)
{
  using namespace ObjectTypeNumber;
  for (const int32_t shown : {Table_SQLITE, View_SQLITE, TableNormal_PGSQL, TableForeign_PGSQL, TablePartitioned_PGSQL,
                              View_PGSQL, MaterializedView_PGSQL, DbType::MySqlTypes.Table, DbType::MySqlTypes.View,
                              DbType::MariaDbTypes.Table, DbType::MariaDbTypes.View})
    if (type == shown)
      return true;
  return false;
}

// TCCConnType of a connection kind.
int32_t ConnTypeOfServer(TDeverirHandle server)
{
  // A server whose kind can't be told is treated as Oracle and so falls to the default, 0, like
  // the kinds not listed.
  switch (ServerKindOfType(ObjectTypeOf(server)).value_or(TServerKind::Oracle)) {
  case TServerKind::MySql:
    return 1;
  case TServerKind::PostgreSql:
    return 2;
  case TServerKind::Sqlite:
    return 4;
  case TServerKind::MariaDb:
    return 6;
  default:
    return 0;
  }
}

// The form object with its statement history below it.
TDeverirHandle NewTableViewFormObject()
{
  static std::once_flag once;
  // Registration must happen once per process, before the first form object is created, however
  // many forms are opened or from which threads. The history types go first because
  // OwnedHistoryItems names one of them.
  std::call_once(once, [] {
    using enum TPropertyKind;
    using namespace TableViewFormProp;
    RegisterStatementHistoryTypes();
    RegisterObjectType(TableViewFormObjectType,
                       {{SortsScript, {Text}},
                        {FiltersScript, {Text}},
                        {FilterSortTextMode, {Bool}},
                        {HistoryItems, {Handle}},
                        {OwnedHistoryItems, {Objects, TObjectType(StatementHistoryObjectType)}}});
  });
  const TDeverirHandle form = CreateObject(TObjectType(TableViewFormObjectType), 0);
  const TDeverirHandle accessor = BeginAccess(form, TAccessKind::ReadWrite);
  // The list is inserted under OwnedHistoryItems, then referred to by HistoryItems, which is the
  // property History() reads to find it.
  const TDeverirHandle history =
    InsertNewObject(accessor, TableViewFormProp::OwnedHistoryItems, StatementHistoryObjectType, -1);
  WriteProperty(accessor, TableViewFormProp::HistoryItems, THandleRef{history}, -1);
  EndAccess(accessor);
  return form;
}

} // namespace

TTableViewFormService::TTableViewFormService() : TFormService(FormTypeTableView, NewTableViewFormObject()) {}

// Gives an empty text when the form object can't be read, the property has no value, or the value
// isn't a text.
QString TTableViewFormService::FormText(int32_t property)
{
  const TDeverirHandle accessor = BeginAccess(FormRef(), TAccessKind::Read);
  if (!accessor)
    return {};
  const std::optional<TPropertyValue> value = ReadProperty(accessor, property, -1);
  EndAccess(accessor);
  const auto* text = value ? std::get_if<QString>(&*value) : nullptr;
  return text ? *text : QString();
}

void TTableViewFormService::SetFormText(int32_t property, const QString& text)
{
  TObjectWriter(FormRef()).Set(property, text);
}

void TTableViewFormService::RestructureFilterToScript()
{
  SetFormText(TableViewFormProp::FiltersScript, FilterScriptText());
}

bool TTableViewFormService::RestructureFilterFromScript()
{
  return SetFilterScript(FormText(TableViewFormProp::FiltersScript));
}

void TTableViewFormService::RestructureSortToScript() { SetFormText(TableViewFormProp::SortsScript, SortScriptText()); }

bool TTableViewFormService::RestructureSortFromScript()
{
  return ApplySortScript(FormText(TableViewFormProp::SortsScript));
}

bool TTableViewFormService::SampleValues(const QString& column, int32_t limit, QStringList& values)
{
  // Emptied first, so a caller that reuses its list doesn't see old values when there is no view.
  values.clear();
  const std::shared_ptr<TTableView> view = View();
  const QString error = view ? view->SampleValues(column, limit, values) : u"The rows are not read yet."_s;
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

// Every lookup is done before a field changes, so a refused object leaves the earlier source in
// place. The view and dataset already shown stay until Fetch replaces them.
bool TTableViewFormService::PrepareObject(TDeverirHandle object)
{
  const TDeverirHandle server = ServerOf(object);
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  const QString collection = MongoDbCollectionFile(object);
  if (!kind || (!IsTableOrView(ObjectTypeOf(object)) && collection.isEmpty()))
    return false;
  const std::lock_guard lock(FFormLock);
  FServer = server;
  FCollectionFile = collection;
  // Resetting the whole source drops any Sql left by an earlier PrepareQuery; otherwise the view
  // would be given both a query and a table.
  FSource = {};
  FSource.Table = ObjectNameOf(object);
  FSource.Schema = ObjectNameOf(AncestorOf(object, TAncestorKind::Schema));
  // PostgreSQL opens each database on a connection of its own; the others reach every schema
  // from one.
  FDatabase = *kind == TServerKind::PostgreSql ? ObjectNameOf(AncestorOf(object, TAncestorKind::Catalog)) : QString();
  return true;
}

void TTableViewFormService::PrepareQuery(TDeverirHandle server, const QString& database, const QString& sql)
{
  const std::lock_guard lock(FFormLock);
  FServer = ServerOf(server);
  FDatabase = database;
  // Fetch looks at the collection file before anything else, so a path left here would show the
  // old collection instead of the query.
  FCollectionFile.clear();
  FSource = {};
  FSource.Sql = sql;
}

void TTableViewFormService::PrepareNamed(TDeverirHandle server, const QString& schema, const QString& name)
{
  const std::lock_guard lock(FFormLock);
  FServer = ServerOf(server);
  FDatabase.clear();
  FCollectionFile.clear();
  FSource = {};
  FSource.Schema = schema;
  FSource.Table = name;
}

bool TTableViewFormService::Fetch(bool /*quickMode*/)
{
  TDeverirHandle server = 0;
  QString database;
  TTableViewSource source;
  QString collection;
  {
    // The source is copied in one go, so a Prepare on another thread can't mix two sources. The
    // lock isn't held while connecting and opening, since Stop needs it to reach the view.
    const std::lock_guard lock(FFormLock);
    server = FServer;
    database = FDatabase;
    source = FSource;
    collection = FCollectionFile;
  }
  QString error;
  std::shared_ptr<TTableView> view;
  // A collection is read from its file, so this path needs neither the executor nor the view and
  // leaves before the server is checked.
  if (!collection.isEmpty()) {
    error = FetchCollection(collection);
    NotificationPostToContext(Context(), "CMFormFetchCompleted", FormRef(), nullptr);
    PopUpError(error);
    return error.isEmpty();
  }
  if (server == 0) {
    error = u"There is nothing to show: no table and no query was prepared."_s;
  } else if (const auto executor = ServerExecutor(server, database, error)) {
    view = std::make_shared<TTableView>(executor, source);
    // Set before Open, so that the statements run while opening can be recorded as well.
    view->SetStatementObserver(StatementRecorder(server));
    {
      // From here until Open returns, Stop acts on this view rather than on the one still shown.
      // Paging chosen before the fetch is passed on before the first rows are read.
      const std::lock_guard lock(FFormLock);
      view->SetPaging(FUsePages, FPageRows);
      FOpening = view;
    }
    error = view->Open();
    {
      // Cleared on success and failure alike, so that Stop turns back to the view shown.
      const std::lock_guard lock(FFormLock);
      FOpening.reset();
    }
    // The cancelled text must stay exactly as it is, because the comparison further down uses it
    // to leave out the error box.
    if (!error.isEmpty() && error != CancelledText())
      error = ServerErrorText(server, error);
  }
  if (error.isEmpty()) {
    // Reached only when the view opened; a failed or stopped fetch keeps the previous view and
    // dataset. The new handle is stored before the old dataset is released, so Dataset() doesn't
    // hand out a handle already freed here.
    const TDeverirHandle dataset = AddItem(std::make_shared<TTableViewDatasetItem>(view, ConnTypeOfServer(server)));
    TDeverirHandle old = 0;
    {
      const std::lock_guard lock(FFormLock);
      old = FDataset;
      FView = view;
      FDataset = dataset;
    }
    ReleaseDataset(old);
    // The rows profiled are no longer the ones shown.
    StopProfiling();
  }
  NotificationPostToContext(Context(), "CMFormFetchCompleted", FormRef(), nullptr);
  // A fetch the user stopped needs no error box: the one who stopped it knows.
  if (error != CancelledText())
    PopUpError(error);
  return error.isEmpty();
}

void TTableViewFormService::Refresh()
{
  // A collection has no view to refresh, so the whole fetch runs again, its notification included.
  if (ShowsCollection()) {
    Fetch(false);
    return;
  }
  const std::shared_ptr<TTableView> view = View();
  if (!view)
    return;
  // The rows profiled may change under the refresh.
  StopProfiling();
  const QString error = view->Refresh();
  if (error != CancelledText())
    PopUpError(error);
}

QString TTableViewFormService::FetchCollection(const QString& file)
{
  QString error;
  // The new file is opened before the old dataset is touched, so a failure leaves the form showing
  // what it had.
  const TDeverirHandle dataset = OpenCollectionDataset(file, error);
  if (!dataset)
    return error;
  TDeverirHandle old = 0;
  {
    const std::lock_guard lock(FFormLock);
    old = std::exchange(FDataset, dataset);
    // Without a view, the calls that depend on one, such as ApplyFilter and StartProfiling, answer
    // false while a collection is shown.
    FView.reset();
  }
  ReleaseDataset(old);
  return {};
}

void TTableViewFormService::ReleaseDataset(TDeverirHandle dataset)
{
  if (IsCollectionDataset(dataset))
    CloseCollectionDataset(dataset);
  else
    TakeItem(dataset);
}

bool TTableViewFormService::ShowsCollection()
{
  const std::lock_guard lock(FFormLock);
  return !FCollectionFile.isEmpty();
}

void TTableViewFormService::Stop()
{
  std::shared_ptr<TTableView> view;
  {
    const std::lock_guard lock(FFormLock);
    // The copied pointer keeps the view alive after the lock is released, even if a fetch replaces
    // it meanwhile.
    view = FOpening ? FOpening : FView;
  }
  if (view)
    view->Stop();
}

TDeverirHandle TTableViewFormService::History()
{
  const TDeverirHandle accessor = BeginAccess(FormRef(), TAccessKind::Read);
  if (!accessor)
    return 0;
  const std::optional<TPropertyValue> value = ReadProperty(accessor, TableViewFormProp::HistoryItems, -1);
  EndAccess(accessor);
  const auto* history = value ? std::get_if<THandleRef>(&*value) : nullptr;
  return history ? history->Handle : 0;
}

TTableView::TStatementObserver TTableViewFormService::StatementRecorder(TDeverirHandle server)
{
  // Handles, not the service: a view may outlive its form, and a gone list takes nothing.
  return [history = History(), context = Context(), connection = ObjectNameOf(server)](
           const QList<TStatementRun>& runs) {
    AppendStatementHistory(history, runs);
    QStringList statements;
    QStringList errors;
    // Every statement goes to the history log, but only failed ones add a message to the
    // diagnostic log: three runs with one error give three history entries and one diagnostic.
    for (const TStatementRun& run : runs) {
      statements.append(run.Sql);
      if (run.IsError)
        errors.append(run.Message);
    }
    WriteEngineLog(context, TEngineLog::History, connection, statements);
    WriteEngineLog(context, TEngineLog::Diagnostic, connection, errors);
  };
}

std::shared_ptr<TTableView> TTableViewFormService::View()
{
  // The caller gets shared ownership, so its view stays valid even when a fetch or FetchCollection
  // replaces the form's own.
  const std::lock_guard lock(FFormLock);
  return FView;
}

TDeverirHandle TTableViewFormService::Dataset()
{
  const std::lock_guard lock(FFormLock);
  return FDataset;
}

void TTableViewFormService::SetPaging(bool usePages, int32_t pageRows)
{
  std::shared_ptr<TTableView> view;
  {
    const std::lock_guard lock(FFormLock);
    FUsePages = usePages;
    // A page holds at least one row: 0 or -5 is kept as 1 for the view that a later fetch makes.
    FPageRows = std::max(1, pageRows);
    view = FView;
  }
  if (view)
    view->SetPaging(usePages, pageRows);
}

bool TTableViewFormService::AppendFilter(const TTableViewFilter& filter)
{
  const std::lock_guard lock(FFormLock);
  // Operators outside the range 0 to IsNotNull are refused, which catches numbers cast to the
  // enum. Several conditions on one column are accepted, as duplicates aren't checked.
  if (filter.Column.isEmpty() || int32_t(filter.Operator) < 0 || filter.Operator > TFilterOperator::IsNotNull)
    return false;
  FFilters.append(filter);
  return true;
}

bool TTableViewFormService::RemoveFilter(const QString& column)
{
  const std::lock_guard lock(FFormLock);
  // Removes every condition on the column, not just the first: with two on "a" and one on "b",
  // removing "a" leaves one. The view keeps its filter until ApplyFilter.
  return FFilters.removeIf([&](const TTableViewFilter& filter) { return filter.Column == column; }) > 0;
}

void TTableViewFormService::ClearFilter()
{
  QList<TTableViewFilter> none;
  std::shared_ptr<TTableView> view;
  {
    const std::lock_guard lock(FFormLock);
    FFilters.clear();
    view = FView;
  }
  // Unlike RemoveFilter, clearing reaches the view at once, but a view that has no filters is left
  // alone.
  if (view && !view->Filters().isEmpty())
    view->SetFilters(none);
}

bool TTableViewFormService::ApplyFilter()
{
  QList<TTableViewFilter> filters;
  std::shared_ptr<TTableView> view;
  {
    const std::lock_guard lock(FFormLock);
    filters = FFilters;
    view = FView;
  }
  if (!view)
    return false;
  // The pending list isn't altered when the view refuses it, so the conditions can be corrected
  // and applied again.
  const QString error = view->SetFilters(filters);
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

QString TTableViewFormService::FilterScriptText()
{
  const std::lock_guard lock(FFormLock);
  return FilterScript(FFilters);
}

bool TTableViewFormService::SetFilterScript(const QString& script)
{
  QString error;
  // Parsed into a separate list, so the pending filter is replaced only as a whole and only by a
  // script that reads.
  const std::optional<QList<TTableViewFilter>> filters = ParseFilterScript(script, error);
  if (!filters) {
    PopUpError(error);
    return false;
  }
  const std::lock_guard lock(FFormLock);
  FFilters = *filters;
  return true;
}

QString TTableViewFormService::SortScriptText()
{
  const std::shared_ptr<TTableView> view = View();
  if (!view)
    return {};
  const QString column = view->SortColumn();
  return SortScript({column, view->SortOrderOf(column)});
}

bool TTableViewFormService::ApplySortScript(const QString& script)
{
  const std::shared_ptr<TTableView> view = View();
  QString error;
  const std::optional<TSortScript> sort = ParseSortScript(script, error);
  // An order of Default is applied to the column the view is sorted by now, whatever column the
  // script names.
  if (sort && view)
    error = view->SortBy(sort->Order == TColumnSortType::Default ? view->SortColumn() : sort->Column, sort->Order);
  else if (sort)
    error = u"The rows are not read yet."_s;
  if (!error.isEmpty())
    PopUpError(error);
  return error.isEmpty();
}

QString TTableViewFormService::ProfileTable()
{
  const std::lock_guard lock(FFormLock);
  // Empty parts keep their place between the separators, so a query and a table on the same server
  // get different keys. Table "t" in schema "main" on server 7 gives 7, empty, main, t, empty.
  return QStringList{QString::number(FServer), FDatabase, FSource.Schema, FSource.Table, FSource.Sql}.join(QChar(0x1F));
}

bool TTableViewFormService::SaveProfile(const QString& name, bool saveAs)
{
  TFilterProfile profile;
  {
    // The lock ends with this block because View() and ProfileTable() take it themselves and would
    // deadlock under it.
    const std::lock_guard lock(FFormLock);
    profile.Filters = FFilters;
  }
  if (const std::shared_ptr<TTableView> view = View()) {
    profile.Sort.Column = view->SortColumn();
    profile.Sort.Order = view->SortOrderOf(profile.Sort.Column);
  }
  return KeepFilterProfile(ProfileTable(), name, profile, saveAs);
}

bool TTableViewFormService::LoadProfile(const QString& name)
{
  const std::optional<TFilterProfile> profile = FindFilterProfile(ProfileTable(), name);
  if (!profile)
    return false;
  {
    const std::lock_guard lock(FFormLock);
    FFilters = profile->Filters;
  }
  // The sort is tried only after the filter was accepted. When either fails, the profile's
  // conditions remain as the pending filter.
  return ApplyFilter() && ApplySortScript(SortScript(profile->Sort));
}

bool TTableViewFormService::DeleteProfile(const QString& name) { return DropFilterProfile(ProfileTable(), name); }

void TTableViewFormService::PostAll()
{
  const std::shared_ptr<TTableView> view = View();
  const TDeverirHandle dataset = Dataset();
  // A collection is saved as a whole file and has no view item, so it is dealt with before the
  // item is looked up.
  if (IsCollectionDataset(dataset)) {
    const QString error = SaveCollection(dataset);
    NotificationPostToContext(Context(), error.isEmpty() ? "CSDatasetPosterExecuted" : "CSDatasetPosterError", dataset,
                              nullptr);
    return;
  }
  const auto item = Find<TTableViewDatasetItem>(dataset);
  if (!view || !item)
    return;
  const std::optional<TSaveFailure> failure = view->Save();
  // Stored before the notification, so observers can read the failure when told of it. A
  // successful save writes an empty one over any earlier failure.
  item->SetLastSaveFailure(failure.value_or(TSaveFailure()));
  NotificationPostToContext(Context(), failure ? "CSDatasetPosterError" : "CSDatasetPosterExecuted", dataset, nullptr);
}

void TTableViewFormService::ReleaseKindItems()
{
  TDeverirHandle dataset = 0;
  {
    // The handle is taken out of the field under the lock and released afterwards, so a second
    // call doesn't release the same dataset again.
    const std::lock_guard lock(FFormLock);
    dataset = FDataset;
    FDataset = 0;
  }
  ReleaseDataset(dataset);
  ExitProfiling();
}

bool TTableViewFormService::StartProfiling()
{
  const std::shared_ptr<TTableView> view = View();
  if (!view || !view->IsOpen())
    return false;
  auto profiling = std::make_shared<TProfilingObject>(Context(), view->Executor(),
                                                      ProfileSource(view->Source(), view->Kind()), view->Columns());
  // Start needs the handle AddItem gives. It runs last, once FProfiling holds the new object and
  // the old one is taken away, so StopProfiling can already find it.
  const TDeverirHandle handle = AddItem(profiling);
  TDeverirHandle old = 0;
  {
    const std::lock_guard lock(FFormLock);
    old = std::exchange(FProfiling, handle);
  }
  TakeItem(old);
  profiling->Start(handle);
  return true;
}

void TTableViewFormService::StopProfiling()
{
  if (const auto profiling = Find<TProfilingObject>(Profiling()))
    profiling->Stop();
}

void TTableViewFormService::ExitProfiling()
{
  TDeverirHandle old = 0;
  {
    const std::lock_guard lock(FFormLock);
    old = std::exchange(FProfiling, 0);
  }
  TakeItem(old);
}

TDeverirHandle TTableViewFormService::Profiling()
{
  const std::lock_guard lock(FFormLock);
  return FProfiling;
}

} // namespace Engine
