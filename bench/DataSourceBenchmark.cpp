// The data source designer on a database of many orders, two ratios:
//   - opening the designer tab of the sample's "Orders" data source in the workspace window until
//     its preview grid has painted its first page, beside the floor a user would otherwise see: a
//     new window with a plain QTableView over a QSqlQueryModel of the same page, until the view
//     has painted its rows. The floor runs the very statement the engine reads the page with (the
//     data source's custom fields, joins and sampling included, built by the engine's own statement
//     builder before the rounds, limited to the page's rows from the first); before the rounds, the
//     tab's grid and the floor's model must show as many columns and rows, or the benchmark stops;
//   - retaking the data source's archive snapshot until the designer shows the archived page
//     again, beside copying the same rows into a new SQLite file in one transaction through
//     QSqlQuery.
// Each pair runs interleaved, round by round; prints the medians of the rounds' ratios. Both sides
// of the first ratio stop their clock as the window's paint that drew the rows ends (painted and
// flushed), not when the waiting loop next looks: what either side queued for after its paint is
// not counted. The main thread's processor time until that paint is printed for both sides too.
//
//   build/bin/deverir-bench-data-source [--folder=DIR] [--rows=N] [--benchmark_...]
//
// DIR holds a copy of the sample workspace and its database Sales.sqlite; when the database is
// missing it is built there by deverir-sample-builder --rows N (default 1000000) and kept, so
// later runs reuse it. The default folder is samples-<N> beside the build's samples folder.
#include "CopyRows.h"
#include "services/EngineChartsFormService.h"
#include "sql/EngineConnections.h"
#include "model/EngineCustomFields.h"
#include "query/EngineDatasets.h"
#include "services/EngineFormServices.h"
#include "query/EngineJoinTree.h"
#include "InterleavedRounds.h"
#include "LargeSample.h"
#include "MainThreadTicks.h"
#include "WindowServices.h"

#include "dataeditor/DataEditFrame.h"
#include "dataset/DatasetGridModel.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "grid/DeverirGrid.h"
#include "engine/CCDeverir.h"
#include "startup/DeverirInitialization.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceTabs.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a snapshot of millions of rows; past it the step counts as hung.
constexpr int StepBoundMs = 600'000;
const QString SourceName = u"Orders"_s;

QString WorkspacePath;
TInterleavedRounds OpenRounds;
TInterleavedRounds SnapshotRounds;
// The main thread's ticks while the tab opens, until its first page painted.
std::optional<TMainThreadTicks> TabTicks;
int PreviewLimit = 0;
// Each side's main-thread processor time from its start until its paint with rows ended, in ms: a
// side whose time is mostly its own work, not waiting for a worker, shows it here.
std::vector<double> TabProcessorMs;
std::vector<double> PlainViewProcessorMs;

qint64 ThreadProcessorNs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Runs the event loop until done holds or the bound has passed; false when it passed.
bool RunUntil(const std::function<bool()>& done)
{
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(1);
  QElapsedTimer clock;
  clock.start();
  bool hung = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    hung = clock.elapsed() > StepBoundMs;
    if (done() || hung)
      loop.quit();
  });
  poll.start();
  if (!done())
    loop.exec();
  return !hung;
}

// Notes when the window first ends a paint in which a view's viewport drew while the view had its
// rows: the window's update request paints and flushes the window, and what was queued meanwhile
// comes after it. The time is the clock's, taken as that update request ends.
class TFirstPaintWithRows : public QObject {
public:
  TFirstPaintWithRows(QAbstractItemView* view, std::function<bool()> hasRows, const QElapsedTimer& clock)
      : FViewport(view->viewport()), FWindow(view->window()), FHasRows(std::move(hasRows)), FClock(clock)
  {
    FViewport->installEventFilter(this);
    FWindow->installEventFilter(this);
  }
  bool Painted() const { return FPaintedAt >= 0; }
  double SecondsToPaint() const { return static_cast<double>(FPaintedAt) / 1e9; }
  // The thread's processor time when the paint ended (ThreadProcessorNs).
  qint64 ProcessorNsAtPaint() const { return FProcessorAt; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (Painted())
      return false;
    if (watched == FViewport && event->type() == QEvent::Paint && FHasRows()) {
      FRowsDrawn = true;
      if (!FInUpdate)
        MarkPainted();
    } else if (watched == FWindow && event->type() == QEvent::UpdateRequest && !FInUpdate) {
      FInUpdate = true;
      watched->event(event);
      FInUpdate = false;
      if (FRowsDrawn)
        MarkPainted();
      return true;
    }
    return false;
  }

private:
  void MarkPainted()
  {
    FPaintedAt = FClock.nsecsElapsed();
    FProcessorAt = ThreadProcessorNs();
  }

  QWidget* const FViewport;
  QWidget* const FWindow;
  std::function<bool()> FHasRows;
  const QElapsedTimer& FClock;
  bool FInUpdate = false;
  bool FRowsDrawn = false;
  qint64 FPaintedAt = -1;
  qint64 FProcessorAt = 0;
};

// The sample open in a workspace window, and its data source.
struct TOpenWindow {
  TChartsWorkspaceDesignForm* Window = OpenNewWorkspaceForm(true, QString(), false);
  TDeverirHandle Source = 0;
  QString Error;

  TOpenWindow()
  {
    if (!Window) {
      Error = u"no workspace window"_s;
      return;
    }
    Window->OpenWorkspaceFile(WorkspacePath, 0, false);
    if (!RunUntil([this] { return !Window->IsPreparingWorkspace(); })) {
      Error = u"the workspace did not open"_s;
      return;
    }
    const TDeverirHandle service = Window->CSFormHandle();
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, true); ++i) {
      const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(service, i, true);
      if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, source) == SourceName)
        Source = source;
    }
    if (!Source)
      Error = u"the workspace has no data source named "_s + SourceName;
  }
  ~TOpenWindow()
  {
    delete Window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Opens the designer's tab and waits for its first preview page, painted by the preview's grid
  // once it has read its rows; nil when none came. seconds, when given, is set to the time from
  // the call until the window's paint with the page ended.
  TChartsDataSourceDesignForm* OpenDesigner(double* seconds = nullptr, QString* why = nullptr)
  {
    QElapsedTimer clock;
    const qint64 processor = ThreadProcessorNs();
    clock.start();
    Window->OpenDataSourceObject(Source);
    auto* designer = Window->findChild<TChartsDataSourceDesignForm*>();
    if (!designer)
      return nullptr;
    const TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
    const TFirstPaintWithRows painted(
      designer->DataEditFrame()->NGrid(),
      [grid] { return grid->GridModel() && grid->GridModel()->rowCount() > 0 && grid->GridModel()->IsIdle(); },
      clock);
    bool shown = false;
    QString error;
    const QMetaObject::Connection connection =
      QObject::connect(designer, &TChartsDataSourceDesignForm::PreviewShown, [&](const QString& message) {
        shown = true;
        error = message;
      });
    const bool ended = RunUntil([&] { return shown && (!error.isEmpty() || painted.Painted()); });
    QObject::disconnect(connection);
    if (seconds) {
      *seconds = painted.SecondsToPaint();
      TabProcessorMs.push_back(double(painted.ProcessorNsAtPaint() - processor) / 1e6);
    }
    if (why)
      *why = !ended ? u"no painted page in time"_s : error;
    return ended && error.isEmpty() ? designer : nullptr;
  }
  // Hides the designer's tab as the user does (its Hide entry): the core library ends the design,
  // which stops the preview's count, and the window closes the tab once told.
  void CloseDesigner()
  {
    TChartsWorkspaceTabs* tabs = Window->DesignTabs();
    tabs->CloseForm(tabs->FindTabIndexOfObject(Source));
    RunUntil([tabs, this] { return tabs->FindTabIndexOfObject(Source) < 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

QString DatabasePath() { return QFileInfo(WorkspacePath).absoluteDir().filePath(u"Sales.sqlite"_s); }

// A connection of its own to the sample's database, for the yardsticks.
class TDirectDatabase {
public:
  explicit TDirectDatabase(const QString& path, const QString& name) : FName(name)
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, FName);
    database.setDatabaseName(path);
    database.open();
  }
  ~TDirectDatabase() { QSqlDatabase::removeDatabase(FName); }
  QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
  QString FName;
};

// The statement the engine reads a data source's first preview page of limit rows with, and its
// values: the engine's own builder of the rows the preview pages through (custom fields, joins,
// sampling), over the data source's definition with the workspace's parameters as the engine
// reads them, on the SQLite database the data source reads; the page takes the first limit of
// those rows (the engine reads one more, which tells whether more follow, and shows limit).
struct TPreviewPage {
  QString Sql;
  QVariantList Bindings;
  QString Error;
};

TPreviewPage PreviewPageStatement(TDeverirHandle service, TDeverirHandle source, int limit, QSqlDatabase database)
{
  TPreviewPage page;
  const auto workspace =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(service));
  const std::optional<Engine::TDataSource> definition =
    workspace ? workspace->DataSourceDefinition(source) : std::nullopt;
  if (!definition) {
    page.Error = u"the window's workspace has no such data source"_s;
    return page;
  }
  Engine::TChartSource rows = Engine::ChartSourceOf(*definition);
  std::vector<Engine::TParameter> parameters;
  for (const TDeverirHandle object : workspace->Objects(Engine::ChartsProp::Parameters))
    if (const std::optional<Engine::TChartsDefinition> held = workspace->Definition(object))
      if (const auto* parameter = std::get_if<Engine::TParameter>(&*held))
        parameters.push_back(*parameter);
  rows.Parameters = Engine::ExpressionParametersOf(parameters);
  QStringList sourceColumns;
  page.Error = Engine::CriteriaRowsStatement(database, rows, Engine::TConnectionKind::Sqlite, {}, page.Sql,
                                             page.Bindings, sourceColumns);
  page.Sql += u" LIMIT ? OFFSET ?"_s;
  page.Bindings << QVariant::fromValue<qlonglong>(limit) << QVariant::fromValue<qlonglong>(0);
  return page;
}

// Runs the page's statement on the database into the model.
void SetPageQuery(QSqlQueryModel& model, const TPreviewPage& page, const QSqlDatabase& database)
{
  QSqlQuery query(database);
  if (query.prepare(page.Sql)) {
    for (const QVariant& value : page.Bindings)
      query.addBindValue(value);
    query.exec();
  }
  model.setQuery(std::move(query));
}

// Why the floor would not show the tab's page: the tab's first page and the floor's whole model
// must have as many columns and rows. Empty when they do.
QString PageMismatch(TOpenWindow& open, const TPreviewPage& page, const QSqlDatabase& database)
{
  TChartsDataSourceDesignForm* designer = open.OpenDesigner();
  if (!designer) {
    open.CloseDesigner();
    return u"the designer showed no preview"_s;
  }
  const TDatasetGridModel* tab = designer->DataEditFrame()->NGrid()->GridModel();
  const int tabColumns = tab->columnCount();
  const int tabRows = tab->rowCount();
  open.CloseDesigner();
  QSqlQueryModel floor;
  SetPageQuery(floor, page, database);
  if (floor.lastError().isValid())
    return u"the floor's statement failed: "_s + floor.lastError().text();
  while (floor.canFetchMore())
    floor.fetchMore();
  if (floor.columnCount() == tabColumns && floor.rowCount() == tabRows)
    return {};
  return u"the floor shows %1 columns and %2 rows, the tab %3 columns and %4 rows"_s.arg(floor.columnCount())
    .arg(floor.rowCount())
    .arg(tabColumns)
    .arg(tabRows);
}

void TabBesidePlainView(benchmark::State& state)
{
  TOpenWindow open;
  if (!open.Error.isEmpty()) {
    state.SkipWithError(open.Error.toStdString().c_str());
    return;
  }
  PreviewLimit =
    int(CCDeverir->chartsWorkspaceFormDataSourcePreviewObtainLimitNumber(open.Window->CSFormHandle(), open.Source));
  const TDirectDatabase direct(DatabasePath(), u"bench-preview"_s);
  const TPreviewPage page =
    PreviewPageStatement(open.Window->CSFormHandle(), open.Source, PreviewLimit, direct.Database());
  const QString mismatch =
    page.Error.isEmpty() ? PageMismatch(open, page, direct.Database()) : u"no preview statement: "_s + page.Error;
  if (!mismatch.isEmpty()) {
    state.SkipWithError(mismatch.toStdString().c_str());
    return;
  }
  TabTicks.emplace();
  const auto tab = [&] {
    double seconds = 0;
    QString why;
    TabTicks->Start();
    TChartsDataSourceDesignForm* designer = open.OpenDesigner(&seconds, &why);
    TabTicks->Stop();
    open.CloseDesigner();
    if (!designer) {
      state.SkipWithError(("the designer showed no preview: " + why.toStdString()).c_str());
      return -1.0;
    }
    return seconds;
  };
  // A new window of the workspace window's size holding a plain table view over the page, read by
  // the engine's statement.
  const QSize windowSize = open.Window->size();
  const auto plainView = [&] {
    QElapsedTimer clock;
    const qint64 processor = ThreadProcessorNs();
    clock.start();
    QWidget window;
    window.resize(windowSize);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QTableView(&window);
    layout->addWidget(view);
    QSqlQueryModel model;
    SetPageQuery(model, page, direct.Database());
    view->setModel(&model);
    const TFirstPaintWithRows painted(view, [&model] { return model.rowCount() > 0; }, clock);
    window.show();
    if (!RunUntil([&] { return painted.Painted() || model.lastError().isValid(); }) || !painted.Painted()) {
      state.SkipWithError("the plain view showed no rows");
      return -1.0;
    }
    PlainViewProcessorMs.push_back(double(painted.ProcessorNsAtPaint() - processor) / 1e6);
    return painted.SecondsToPaint();
  };
  OpenRounds.Run(state, tab, plainView);
}

void SnapshotBesideCopy(benchmark::State& state)
{
  TOpenWindow open;
  if (!open.Error.isEmpty()) {
    state.SkipWithError(open.Error.toStdString().c_str());
    return;
  }
  TChartsDataSourceDesignForm* designer = open.OpenDesigner();
  if (!designer) {
    state.SkipWithError("the designer showed no preview");
    return;
  }
  // Archive mode takes the first snapshot; each round retakes it.
  const auto waitPreview = [&](const std::function<void()>& step) {
    bool shown = false;
    const QMetaObject::Connection connection = QObject::connect(designer, &TChartsDataSourceDesignForm::PreviewShown,
                                                                [&](const QString& error) { shown = error.isEmpty(); });
    step();
    const bool ended = RunUntil([&] { return shown; });
    QObject::disconnect(connection);
    return ended && shown;
  };
  if (!waitPreview([designer] { designer->SetArchive(); })) {
    state.SkipWithError("no snapshot was taken");
    return;
  }
  QTemporaryDir folder;
  const TDirectDatabase source(DatabasePath(), u"bench-copy-source"_s);
  const auto snapshot = [&] {
    QElapsedTimer clock;
    clock.start();
    if (!waitPreview([designer] { designer->RefreshData(); })) {
      state.SkipWithError("the snapshot was not retaken");
      return -1.0;
    }
    return SecondsSince(clock);
  };
  int copies = 0;
  const auto copy = [&] {
    const QString target = folder.filePath(u"copy-%1.sqlite"_s.arg(++copies));
    QElapsedTimer clock;
    clock.start();
    bool copied = false;
    {
      const TDirectDatabase written(target, u"bench-copy-target"_s);
      QSqlDatabase database = written.Database();
      QSqlQuery read(source.Database());
      read.setForwardOnly(true);
      copied = read.exec(u"SELECT * FROM orders"_s) && CopyRowsInOneTransaction(read, database);
    }
    const double seconds = SecondsSince(clock);
    QFile::remove(target);
    if (!copied) {
      state.SkipWithError("the rows were not copied");
      return -1.0;
    }
    return seconds;
  };
  SnapshotRounds.Run(state, snapshot, copy);
  designer->SetLive();
}

constexpr double MinSeconds = 6;
BENCHMARK(TabBesidePlainView)
  ->Name("DataSource/tab-until-first-preview-page-beside-plain-table-view")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);
BENCHMARK(SnapshotBesideCopy)
  ->Name("DataSource/snapshot-beside-copy-in-one-transaction")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);

} // namespace

int main(int argc, char** argv)
{
  // The window's settings, data folder and snapshots go to a throwaway home.
  long long rows = 0;
  const int result = RunWindowBenchmarksOnLargeSample(argc, argv, WorkspacePath, rows);

  if (OpenRounds.Rounds() > 0)
    std::printf("data source \"%s\" on %lld orders, medians of %d interleaved rounds: tab until its first preview "
                "page of %d rows is painted %.2f ms, a new window's QTableView over a QSqlQueryModel running the "
                "engine's statement of the same page (custom fields included) until painted %.2f ms, ratio %.3f "
                "(goal at most 2)\n",
                qPrintable(SourceName), rows, OpenRounds.Rounds(), PreviewLimit, OpenRounds.MedianMeasured() * 1000,
                OpenRounds.MedianYardstick() * 1000, OpenRounds.MedianRatio());
  if (OpenRounds.Rounds() > 0)
    std::printf("main thread's processor time until the paint with rows ended, medians: tab %.2f ms, plain view "
                "%.2f ms\n",
                Median(TabProcessorMs), Median(PlainViewProcessorMs));
  if (TabTicks && OpenRounds.Rounds() > 0)
    std::printf("main thread while the tab opens until its first page painted: longest gap between two 1-ms ticks "
                "%.2f ms, longest busy between two ticks %.2f ms, median of the rounds' longest busy %.2f ms (goal: "
                "no stall over 16 ms)\n",
                TabTicks->LongestGapSeconds() * 1000, TabTicks->LongestBusySeconds() * 1000,
                TabTicks->MedianStepBusySeconds() * 1000);
  if (SnapshotRounds.Rounds() > 0)
    std::printf("data source \"%s\" on %lld orders, medians of %d interleaved rounds: archive snapshot until shown "
                "%.2f ms, copying the rows in one transaction %.2f ms, ratio %.3f\n",
                qPrintable(SourceName), rows, SnapshotRounds.Rounds(), SnapshotRounds.MedianMeasured() * 1000,
                SnapshotRounds.MedianYardstick() * 1000, SnapshotRounds.MedianRatio());
  return result;
}
