// The data tab over a large SQLite table: paging and saving through the tab (the frame, its grid
// and the engine's table view form together) beside the same statements through QSqlQuery.
//
// 1. The first, the next and the last page of 1,000 rows, each until the tab has shown its rows,
//    beside the statements the engine runs for a page (the row count and the page's rows by
//    LIMIT/OFFSET, every value read). Interleaved rounds; the median ratio is printed.
// 2. 10,000 changed rows applied through the tab (one transaction of bound UPDATE statements on a
//    worker), beside the same 10,000 bound statements in one transaction through QSqlQuery; the
//    changes themselves are made before the clock starts, and the main thread waits for the save
//    in its event loop, as the program's does, instead of polling (a polling thread would take
//    the processor from the save's threads when the process is pinned to one CPU). Interleaved
//    rounds, median ratio.
// 3. The peak resident memory after paging through a table of a tenth of the rows and through the
//    whole table: it must stay flat, since the tab holds a page and the view's bounded cache.
//
//   build/bin/deverir-bench-data-editor [--database=FILE] [--rows=N] [--benchmark_...]
//
// FILE is an SQLite database with the tables orders and orders_tenth; when it does not exist it
// is made with N rows (default 1000000) and a tenth of them, and kept.
#include "DirectPage.h"
#include "PeakMemory.h"
#include "InterleavedRounds.h"
#include "SqliteBench.h"
#include "WindowServices.h"

#include "sql/EngineDbObjects.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include "core/DeverirOptions.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditRules.h"
#include "dataeditor/DataEditTab.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "model/CMDbObjectTypeRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>


#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString DatabasePath;
long long TableRows = 1000000;
TInterleavedRounds PageRounds;
TInterleavedRounds PostRounds;
// The peak resident memory after paging through a tenth of the rows, and through all of them.
double TenthPeak = 0;
double FullPeak = 0;

constexpr int PageRows = 1000;
constexpr int PostedRows = 10000;
constexpr int WaitMs = 600000;
// The column the posting rounds change: quantity.
constexpr int ChangedColumn = 4;

// Readers of the tab never hold the direct side's writes up.
bool UseWriteAheadLog(const QString& path)
{
  bool done = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-wal"_s);
    db.setDatabaseName(path);
    done = db.open() && QSqlQuery(db).exec(u"PRAGMA journal_mode=WAL"_s);
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-wal"_s);
  return done;
}

bool MakeOrders(const QString& path, long long rows, const QString& table)
{
  return MakeSqliteDatabase(path, rows + 1, [&table](QSqlQuery& query, long long i) {
    if (i == 0)
      return query.exec(u"CREATE TABLE %1 (id INTEGER PRIMARY KEY, order_date TEXT, region TEXT, product TEXT, "
                        "quantity INTEGER, amount REAL)"_s.arg(table));
    query.prepare(
      u"INSERT INTO %1 (order_date, region, product, quantity, amount) VALUES (?, ?, ?, ?, ?)"_s.arg(table));
    query.addBindValue(
      u"2024-%1-%2"_s.arg(int(i % 12 + 1), 2, 10, QLatin1Char('0')).arg(int(i % 28 + 1), 2, 10, QLatin1Char('0')));
    query.addBindValue(u"Region %1"_s.arg(i % 6));
    query.addBindValue(u"Product %1"_s.arg((i / 7) % 5));
    query.addBindValue(int(i % 9 + 1));
    query.addBindValue(double((i * 7919) % 100000) / 100.0);
    return query.exec();
  });
}

// The table object of the name in the database file, through a new connection of the program's
// context; nil when it is not found.
TDeverirHandle BenchServer = 0;

TDeverirHandle FindTable(const QString& name)
{
  const TDeverirHandle context = CCDeverir->FCCHandle;
  TDeverirHandle& server = BenchServer;
  if (!server)
    server = AddSqliteServer(context, DatabasePath);
  if (!Engine::FetchServerChildren(context, server))
    return 0;
  const Engine::TObjectList databases = Engine::ChildrenOf(server, Engine::ServerChildrenPropertyOf(server));
  if (databases.empty() || !Engine::FetchTables(context, databases.front(), 1))
    return 0;
  for (const TDeverirHandle table : Engine::ChildrenOf(databases.front(), Engine::SqliteProp::SchemaTables))
    if (Engine::ObjectNameOf(table) == name)
      return table;
  return 0;
}

// Closes the connections the tabs opened while the program's services are still there: a
// connection left open would be closed on its own thread after Qt's database registry is gone.
struct TCloseBenchConnections {
  ~TCloseBenchConnections()
  {
    if (BenchServer)
      Engine::CloseServerConnections(BenchServer);
  }
};

// Runs the step and waits until the tab has shown its rows; false when it did not in time or the
// fetch failed.
bool UntilFetched(TDataEditTab& tab, const std::function<void()>& step)
{
  bool ended = false;
  QString error;
  const QMetaObject::Connection connection =
    QObject::connect(&tab, &TDataEditTab::FetchEnded, [&](const QString& message) {
      ended = true;
      error = message;
    });
  step();
  QElapsedTimer clock;
  clock.start();
  const auto idle = [&] {
    const TDeverirGrid* grid = tab.Frame()->NGrid();
    return grid->GridModel() && grid->GridModel()->IsIdle();
  };
  while (!(ended && idle()) && clock.elapsed() < WaitMs)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  QObject::disconnect(connection);
  return ended && idle() && error.isEmpty();
}

// A tab on the table, its rows shown, with the rows per page given.
std::unique_ptr<TDataEditTab> OpenTab(const QString& table, int rowsPerPage)
{
  const TDeverirHandle object = FindTable(table);
  if (!object)
    return nullptr;
  auto tab = std::make_unique<TDataEditTab>();
  tab->resize(1000, 700);
  tab->show();
  if (!UntilFetched(*tab, [&] { tab->OpenObjectData(object, DataTabTitle(table, u"main"_s, u"Sales"_s, u"Table"_s)); }))
    return nullptr;
  // The box takes only a number other than the one it holds.
  if (tab->Frame()->Limit() == rowsPerPage)
    return tab;
  QLineEdit* box = tab->Frame()->NoOfRowsEdit();
  box->setText(QString::number(rowsPerPage));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  if (!UntilFetched(*tab, [&] { QApplication::sendEvent(box, &enter); }))
    return nullptr;
  return tab;
}

// The statements of a page: the count and the page's rows, every value read.
bool ReadDirectPage(QSqlDatabase& db, const QString& table, long long page)
{
  QSqlQuery count(db);
  if (!count.exec(u"SELECT COUNT(*) FROM %1"_s.arg(table)) || !count.next())
    return false;
  benchmark::DoNotOptimize(count.value(0).toLongLong());
  return ReadTablePage(db, table, PageRows, page * PageRows) > 0;
}

void OpenDirect(QSqlDatabase& db, const QString& name)
{
  db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
  db.setDatabaseName(DatabasePath);
  db.open();
}

void PagesThroughTheTabBesideQSqlQuery(benchmark::State& state)
{
  const TCloseBenchConnections closeConnections;
  const std::unique_ptr<TDataEditTab> tab = OpenTab(u"orders"_s, PageRows);
  if (!tab) {
    state.SkipWithError("the tab did not show the table's rows");
    return;
  }
  TDataEditFrame* frame = tab->Frame();
  const long long lastPage = (TableRows + PageRows - 1) / PageRows - 1;
  {
    QSqlDatabase db;
    OpenDirect(db, u"bench-pages"_s);
    const auto tabSide = [&] {
      QElapsedTimer clock;
      clock.start();
      for (void (TDataEditFrame::*move)() :
           {&TDataEditFrame::FirstPageClick, &TDataEditFrame::NextPageClick, &TDataEditFrame::LastPageClick})
        if (!UntilFetched(*tab, [&] { (frame->*move)(); })) {
          state.SkipWithError("a page did not show");
          return -1.0;
        }
      return SecondsSince(clock);
    };
    const auto direct = [&] {
      QElapsedTimer clock;
      clock.start();
      for (const long long page : {0LL, 1LL, lastPage})
        if (!ReadDirectPage(db, u"orders"_s, page)) {
          state.SkipWithError("the direct page failed");
          return -1.0;
        }
      return SecondsSince(clock);
    };
    if (db.isOpen())
      PageRounds.Run(state, tabSide, direct);
    else
      state.SkipWithError(db.lastError().text().toStdString().c_str());
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-pages"_s);
}

// Changes every row of the page, read a stretch at a time as the grid reads them; false when a
// row did not take the change.
bool ChangeRows(TDataEditFrame& frame, const QString& value)
{
  TCCDataset* data = frame.CCDatasetForDisplay();
  const TDatasetGridModel* model = frame.NGrid()->GridModel();
  constexpr int Stretch = 500;
  for (int first = 0; first < PostedRows; first += Stretch) {
    model->RequestRows(first, first + Stretch - 1);
    QElapsedTimer clock;
    clock.start();
    while (!model->IsIdle() && clock.elapsed() < WaitMs)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int row = first; row < first + Stretch; ++row)
      if (!data->SetCellText(ChangedColumn, row, value).isEmpty())
        return false;
  }
  return true;
}

void PostThroughTheTabBesideQSqlQuery(benchmark::State& state)
{
  const TCloseBenchConnections closeConnections;
  const std::unique_ptr<TDataEditTab> tab = OpenTab(u"orders"_s, PostedRows);
  if (!tab) {
    state.SkipWithError("the tab did not show the table's rows");
    return;
  }
  TDataEditFrame* frame = tab->Frame();
  int round = 0;
  int tabRound = 0;
  {
    QSqlDatabase db;
    OpenDirect(db, u"bench-post"_s);
    const auto tabSide = [&] {
      // A value no row holds yet, whatever the last round of either side left: every row changes.
      if (!ChangeRows(*frame, QString::number(1000 + tabRound++))) {
        state.SkipWithError("a row did not take its change");
        return -1.0;
      }
      if (frame->PendingRecordCount() != PostedRows) {
        state.SkipWithError("the changed rows are not all pending");
        return -1.0;
      }
      QEventLoop loop;
      bool ended = false;
      bool saved = false;
      frame->SetAfterDone([&](bool success, bool) {
        ended = true;
        saved = success;
        loop.quit();
      });
      QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
      QElapsedTimer clock;
      clock.start();
      frame->Navigator()->BtnClick(nbPost);
      if (!ended)
        loop.exec();
      const double seconds = SecondsSince(clock);
      if (!saved) {
        state.SkipWithError("the tab's save failed");
        return -1.0;
      }
      return seconds;
    };
    const auto direct = [&] {
      QElapsedTimer clock;
      clock.start();
      QSqlQuery query(db);
      bool done = db.transaction() && query.prepare(u"UPDATE orders SET quantity = ? WHERE id = ?"_s);
      for (int row = 0; done && row < PostedRows; ++row) {
        query.addBindValue(-1 - round);
        query.addBindValue(row + 1);
        done = query.exec();
      }
      done = done && db.commit();
      const double seconds = SecondsSince(clock);
      ++round;
      if (!done) {
        state.SkipWithError(query.lastError().text().toStdString().c_str());
        return -1.0;
      }
      return seconds;
    };
    if (db.isOpen())
      PostRounds.Run(state, tabSide, direct);
    else
      state.SkipWithError(db.lastError().text().toStdString().c_str());
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-post"_s);
}

constexpr double MinSeconds = 6;
void PeakMemoryOfPaging(benchmark::State& state);
// First, so that the peaks are the paging's own.
BENCHMARK(PeakMemoryOfPaging)->Name("DataEditor/peak-memory-paging-a-tenth-and-all-rows")->Iterations(1);
BENCHMARK(PagesThroughTheTabBesideQSqlQuery)
  ->Name("DataEditor/first-next-last-page-beside-qsqlquery")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);
BENCHMARK(PostThroughTheTabBesideQSqlQuery)
  ->Name("DataEditor/post-10000-rows-beside-qsqlquery")
  ->Apply(InterleavedTiming)
  ->MinTime(MinSeconds);


// Pages through the whole table in the tab, 10,000 rows a page, each page's rows read as the
// grid shows them; false when a page did not show.
bool PageThroughWholeTable(const QString& table, long long rows)
{
  const std::unique_ptr<TDataEditTab> tab = OpenTab(table, PostedRows);
  if (!tab)
    return false;
  TDataEditFrame* frame = tab->Frame();
  TDeverirGrid* grid = frame->NGrid();
  for (long long first = 0; first < rows; first += PostedRows) {
    if (first > 0 && !UntilFetched(*tab, [&] { frame->NextPageClick(); }))
      return false;
    // The grid reads the rows it is scrolled to: its last screen of the page.
    grid->scrollToBottom();
    QElapsedTimer clock;
    clock.start();
    while (!grid->GridModel()->IsIdle() && clock.elapsed() < WaitMs)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}


void PrintFigures()
{
  if (FullPeak > 0)
    std::printf("paged through in the tab, 10,000 rows a page: peak resident memory %.1f MB after %lld rows, %.1f MB "
                "after %lld rows (%+.1f %%)\n",
                TenthPeak, TableRows / 10, FullPeak, TableRows, (FullPeak / TenthPeak - 1) * 100);
  if (PageRounds.Rounds() > 0)
    std::printf("first, next and last page of %d rows, medians of %d interleaved rounds: through the tab %.2f ms, "
                "through QSqlQuery %.2f ms, ratio %.3f\n",
                PageRows, PageRounds.Rounds(), PageRounds.MedianMeasured() * 1000,
                PageRounds.MedianYardstick() * 1000, PageRounds.MedianRatio());
  if (PostRounds.Rounds() > 0)
    std::printf("%d changed rows posted, medians of %d interleaved rounds: through the tab %.2f ms, through QSqlQuery "
                "%.2f ms (the same bound statements in one transaction), ratio %.3f\n",
                PostedRows, PostRounds.Rounds(), PostRounds.MedianMeasured() * 1000,
                PostRounds.MedianYardstick() * 1000, PostRounds.MedianRatio());
}

void PeakMemoryOfPaging(benchmark::State& state)
{
  const TCloseBenchConnections closeConnections;
  for (auto _ : state) {
    if (!PageThroughWholeTable(u"orders_tenth"_s, TableRows / 10)) {
      state.SkipWithError("could not page through the tenth of the rows");
      return;
    }
    TenthPeak = PeakResidentMegabytes();
    if (!PageThroughWholeTable(u"orders"_s, TableRows)) {
      state.SkipWithError("could not page through all rows");
      return;
    }
    FullPeak = PeakResidentMegabytes();
  }
  state.counters["tenth_MB"] = TenthPeak;
  state.counters["all_MB"] = FullPeak;
}

} // namespace

int main(int argc, char** argv)
{
  return RunInThrowawayApplication(argc, argv, [&] {
    TBenchDatabaseOptions options = TakeDatabaseOptions(argc, argv, TableRows);
    options.Rows = TableRows = std::max(100000LL, options.Rows);
    if (!StartBenchmarks(argc, argv))
      return 1;
    QTemporaryDir folder;
    DatabasePath = ReadyBenchDatabase(options, folder, [](const QString& path, long long rows) {
      return MakeOrders(path, rows, u"orders"_s) && MakeOrders(path, rows / 10, u"orders_tenth"_s) &&
             UseWriteAheadLog(path);
    });
    if (DatabasePath.isEmpty())
      return 1;
    // The changes wait for Apply; pages of the chosen size.
    DeverirOptions.AutoApplyChanges = false;
    DeverirOptions.LimitRecord = true;
    RegisterDbObjectTypeRows();
    const int result = RunBenchmarksWithWindowServices();
    PrintFigures();
    return result;
  });
}
