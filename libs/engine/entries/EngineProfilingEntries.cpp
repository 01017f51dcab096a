// The entries of data profiling. A form service handle that is not a live table view form (or,
// for a data source's profiling, a live charts workspace form holding the data source), or a
// profiling handle that is not a live profiling object, is refused: the entry answers False, 0
// or does nothing.
#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"
#include "store/EngineContext.h"
#include "scene/EngineDiagrams.h"
#include "scene/EngineProfilingObjects.h"
#include "store/EngineNotifications.h"
#include "services/EnginePipelineForm.h"
#include "query/EnginePipelineJoins.h"
#include "services/EngineTableViewForm.h"
#include "store/EngineTexts.h"
#include "store/EngineUseCountWaiters.h"
#include "cc_engine.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How long a profiling run waits for the designer to bind it before it starts anyway.
constexpr int ProfilingBindWaitMs = 5000;

std::shared_ptr<TTableViewFormService> ProfiledForm(TDeverirHandle context, TDeverirHandle formService)
{
  if (ContextObject(context) == 0)
    return nullptr;
  return std::dynamic_pointer_cast<TTableViewFormService>(FindFormService(formService));
}

std::shared_ptr<TProfilingObject> Profiling(TDeverirHandle context, TDeverirHandle profiling)
{
  return ContextObject(context) == 0 ? nullptr : Find<TProfilingObject>(profiling);
}

std::shared_ptr<TChartsWorkspaceService> ProfiledWorkspace(TDeverirHandle context, TDeverirHandle formService)
{
  const auto service = FindChartsWorkspaceService(formService);
  return service && service->Context() == context ? service : nullptr;
}

// A pipeline data source's output, read as the preview reads it (its sampling and its applied
// filters included), made the rows of the table "profiled" in a database of the executor's own in
// memory, under the columns the preview shows: profiling then reads them as it reads any source's
// rows. Empty on success, else why not.
QString LoadPipelineOutput(TConnectionExecutor& executor, const TSourceRequest& request,
                           const QList<TDatasetColumn>& columns)
{
  Docs::TPipelineResult result = RunPipelineCriteria(request, -1);
  if (!result.Error.isEmpty())
    return result.Error;
  std::vector<Docs::TDocument> documents;
  documents.reserve(result.Documents.size());
  for (Docs::TDocument& document : result.Documents)
    documents.push_back(request.Source.Joins.isEmpty() ? std::move(document) : FlattenJoinedDocument(document));
  const TDataset output = DocumentsDataset(documents);
  TConnectionSettings memory;
  memory.Kind = TConnectionKind::Sqlite;
  memory.DatabasePath = u":memory:"_s;
  if (QString error = executor.Open(memory); !error.isEmpty())
    return error;
  return executor.Run([&](QSqlDatabase& database) -> QString {
    QStringList names;
    QStringList marks;
    QList<int32_t> outputColumns;
    for (const TDatasetColumn& column : columns) {
      names << QuoteIdentifier(column.Name, TConnectionKind::Sqlite);
      marks << u"?"_s;
      int32_t at = -1;
      for (int32_t each = 0; each < output.ColumnCount() && at < 0; ++each)
        if (output.Columns()[each].Name == column.Name)
          at = each;
      outputColumns << at;
    }
    QSqlQuery query(database);
    if (!query.exec(u"CREATE TABLE profiled ("_s + names.join(u", "_s) + u")"_s))
      return query.lastError().text();
    database.transaction();
    if (!query.prepare(u"INSERT INTO profiled VALUES ("_s + marks.join(u", "_s) + u")"_s))
      return query.lastError().text();
    for (int32_t row = 0; row < output.RowCount(); ++row) {
      for (int32_t column = 0; column < outputColumns.size(); ++column) {
        const QVariant* cell = outputColumns[column] < 0 ? nullptr : output.Cell(outputColumns[column], row);
        query.bindValue(column, cell ? *cell : QVariant());
      }
      if (!query.exec()) {
        const QString error = query.lastError().text();
        database.rollback();
        return error;
      }
    }
    database.commit();
    return {};
  });
}

} // namespace

QString TChartsWorkspaceService::StartDataSourceProfiling(TDeverirHandle source)
{
  // The sampling the designer wrote into the data source's properties becomes its sampling, as
  // an edit of its own (checked, undoable, the preview and charts reading again).
  using namespace DataSourceProp;
  const TSampling sampling{TSamplingMode(ReadPlain<int32_t>(source, SampleMode).value_or(0)),
                           TSamplingUnit(ReadPlain<int32_t>(source, SampleUnit).value_or(0)),
                           ReadPlain<int64_t>(source, SampleSize).value_or(0),
                           ReadPlain<double>(source, SampleRate).value_or(0)};
  if (!SetSampling(source, sampling))
    return LocaliseText(u"The sampling is not usable: a number of rows from 1 or a rate above 0 up to 100 percent."_s);
  // The request, and a password it asks for, on the caller's thread, as for the preview.
  const TSourceRequest request = SourceRequest(source);
  if (!request.Error.isEmpty())
    return request.Error;
  const TDeverirHandle dataset = PreviewDataset(source);
  const auto shown = Find<TPreviewDatasetItem>(dataset);
  if (!shown)
    return LocaliseText(u"Data profiling needs the preview's rows: none are shown yet."_s);
  auto executor = std::make_shared<TConnectionExecutor>();
  TProfileSource from;
  if (request.Source.Kind == TChartNodeKind::Pipeline) {
    if (QString error = LoadPipelineOutput(*executor, request, shown->Dataset.Columns()); !error.isEmpty())
      return error;
    from = TProfileSource(QuoteIdentifier(u"profiled"_s, TConnectionKind::Sqlite));
  } else {
    if (QString error = executor->Open(request.Connection); !error.isEmpty())
      return error;
    // The rows the preview pages through; the values of the nodes' filters, the sampling and the
    // criteria stay bound values of every statement that reads them.
    QString sql;
    QVariantList bindings;
    QStringList sourceColumns;
    if (QString error = executor->Run([&, kind = executor->Kind()](QSqlDatabase& database) {
          return CriteriaRowsStatement(database, request.Source, kind, request.Criteria, sql, bindings, sourceColumns);
        });
        !error.isEmpty())
      return error;
    from = TProfileSource(u"("_s + sql + u") AS "_s + QuoteIdentifier(u"profiled"_s, executor->Kind()), bindings);
  }
  auto profiling = std::make_shared<TProfilingObject>(Context(), executor, from, shown->Dataset.Columns());
  const TDeverirHandle handle = AddItem(profiling);
  TDeverirHandle old = 0;
  {
    const std::lock_guard lock(FChartsLock);
    old = std::exchange(FSourceProfilings[source], handle);
  }
  TakeItem(old);
  // The designer binds the new object on its main thread and gives the waiter's use back then;
  // the run starts after that, so that its first notices find the object bound. A caller on the
  // main thread cannot wait for it, and a designer that never answers holds the run up briefly.
  TUseCountWaiter waiter;
  TDataProfilingWillStartInfo info{dataset, waiter.Token()};
  NotificationPostToContext(Context(), "DataProfilingWillStart", source, &info);
  if (!IsViewMainThread())
    waiter.Wait(ProfilingBindWaitMs);
  profiling->Start(handle);
  return {};
}

void TChartsWorkspaceService::ExitDataSourceProfiling(TDeverirHandle source)
{
  TDeverirHandle old = 0;
  {
    const std::lock_guard lock(FChartsLock);
    if (const auto found = FSourceProfilings.find(source); found != FSourceProfilings.end()) {
      old = found->second;
      FSourceProfilings.erase(found);
    }
  }
  TakeItem(old);
  if (old)
    NotificationPostToContext(Context(), "DataProfilingExited", old, nullptr);
}

TDeverirHandle TChartsWorkspaceService::DataSourceProfiling(TDeverirHandle source)
{
  const std::lock_guard lock(FChartsLock);
  const auto found = FSourceProfilings.find(source);
  return found == FSourceProfilings.end() ? 0 : found->second;
}

uint8_t StartDataProfilingInCharts(TDeverirHandle context, TDeverirHandle hFormService,
                                   TDeverirHandle hChartsDataSource)
{
  const auto service = ProfiledWorkspace(context, hFormService);
  if (!service)
    return 0;
  const QString error = service->StartDataSourceProfiling(hChartsDataSource);
  if (!error.isEmpty())
    WriteValue(hChartsDataSource, DataSourceProp::RefreshErrorMsg, error);
  return error.isEmpty() ? 1 : 0;
}

void ExitDataProfilingInCharts(TDeverirHandle context, TDeverirHandle hFormService, TDeverirHandle hChartsDataSource)
{
  if (const auto service = ProfiledWorkspace(context, hFormService))
    service->ExitDataSourceProfiling(hChartsDataSource);
}

TDeverirHandle ObtainCSDataProfilingInCharts(TDeverirHandle context, TDeverirHandle hFormService,
                                             TDeverirHandle hChartsDataSource)
{
  const auto service = ProfiledWorkspace(context, hFormService);
  return service ? service->DataSourceProfiling(hChartsDataSource) : 0;
}

uint8_t StartDataProfilingTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto form = ProfiledForm(context, hFormService);
  return form && form->StartProfiling() ? 1 : 0;
}

void ExitDataProfilingTableViewForm(TDeverirHandle context, TDeverirHandle hFormService)
{
  if (const auto form = ProfiledForm(context, hFormService))
    form->ExitProfiling();
}

TDeverirHandle ObtainCSDataProfiling(TDeverirHandle context, TDeverirHandle hFormService)
{
  const auto form = ProfiledForm(context, hFormService);
  return form ? form->Profiling() : 0;
}

int32_t ObtainDataProfilingState(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return int32_t(profiling ? profiling->State(dataIndex) : TProfileState::Default);
}

TDeverirHandle ObtainQDPContext(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->DrawingContext() : 0;
}

void SetQDPContextTimerControl(TDeverirHandle context, TDeverirHandle hDataProfiling, TDeverirHandle vfTimerControl)
{
  // Repaints go through the view library: the control needs no timer of its own, but it must be
  // one of the context's.
  if (const auto profiling = Profiling(context, hDataProfiling)) {
    const auto control = ViewControlState(vfTimerControl);
    if (control && control->Context != profiling->DrawingContext())
      VfContextAddControl(profiling->DrawingContext(), vfTimerControl);
  }
}

TDeverirHandle ObtainDataQualityDiagram(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->QualityDiagram(dataIndex) : 0;
}

TDeverirHandle ObtainDataStatisticsDiagram(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->StatisticsDiagram() : 0;
}

double ObtainProposedWidthOfDataDistributionDiagram(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->ProposedDistributionWidth() : 0;
}

void ShowDataProfilingDataStatistics(TDeverirHandle context, TDeverirHandle hDataProfiling, int64_t columnIndex)
{
  if (const auto profiling = Profiling(context, hDataProfiling))
    profiling->ShowStatistics(columnIndex);
}

uint8_t ObtainColumnQualityAndDistributionDiagramIsCompact(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  const auto profiling = Profiling(context, hDataProfiling);
  return profiling ? profiling->IsCompact() : 1;
}

void UpdateColumnQualityAndDistributionDiagramLayout(TDeverirHandle context, TDeverirHandle hDataProfiling,
                                                     uint8_t isCompact)
{
  if (const auto profiling = Profiling(context, hDataProfiling))
    profiling->SetCompact(isCompact != 0);
}

namespace {

// A cell's text as the commands take it: none for a NULL cell.
std::optional<QString> CellText(uint8_t isNull, const char* value)
{
  if (isNull || !value)
    return std::nullopt;
  return QString::fromUtf8(value);
}

uint8_t SpotlightCell(TDeverirHandle context, TDeverirHandle hDataProfiling, TSpotlightCommand command,
                      int32_t columnIndex, uint8_t isNull, const char* value)
{
  const auto profiling = Profiling(context, hDataProfiling);
  const std::optional<QString> text = CellText(isNull, value);
  return profiling && SpotlightProfilingCell(*profiling, command, columnIndex, text ? &*text : nullptr) ? 1 : 0;
}

} // namespace

uint8_t DataProfilingSpotlightThisValue(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t columnIndex,
                                        uint8_t isNull, const char* value)
{
  return SpotlightCell(context, hDataProfiling, TSpotlightCommand::This, columnIndex, isNull, value);
}

uint8_t DataProfilingSpotlightAdd(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t columnIndex,
                                  uint8_t isNull, const char* value)
{
  return SpotlightCell(context, hDataProfiling, TSpotlightCommand::Add, columnIndex, isNull, value);
}

uint8_t DataProfilingSpotlightRemove(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t columnIndex,
                                     uint8_t isNull, const char* value)
{
  return SpotlightCell(context, hDataProfiling, TSpotlightCommand::Remove, columnIndex, isNull, value);
}

uint8_t DataProfilingSpotlightRemoveAll(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  return SpotlightCell(context, hDataProfiling, TSpotlightCommand::RemoveAll, -1, 1, nullptr);
}

uint8_t DataProfilingSpotlightInvert(TDeverirHandle context, TDeverirHandle hDataProfiling)
{
  return SpotlightCell(context, hDataProfiling, TSpotlightCommand::Invert, -1, 1, nullptr);
}

int32_t ObtainDataProfilingSpotlightMenuMask(TDeverirHandle context, TDeverirHandle hDataProfiling, int32_t columnIndex,
                                             uint8_t isNull, const char* value)
{
  const auto profiling = Profiling(context, hDataProfiling);
  const std::optional<QString> text = CellText(isNull, value);
  return profiling ? ProfilingSpotlightMenuMask(*profiling, columnIndex, text ? &*text : nullptr) : 0;
}

} // namespace Engine
