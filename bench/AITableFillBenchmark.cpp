// "Fill with AI" of 500 records: from the answers' last byte to the suggested records standing in
// the result grid (the answers checked, the suggestions made pending rows of their own table,
// the grid bound and its rows read), beside checking the same answers alone. The ratio of the
// two is printed (goal at most 1.5).
//
// Run pinned: taskset -c 12-14 deverir-bench-ai-table-fill
#include "InterleavedRounds.h"
#include "WindowServices.h"

#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"

#include "ai/EngineAITableFill.h"
#include "query/EngineDatasetItems.h"
#include "query/EngineTableView.h"
#include "sql/EngineConnections.h"
#include "store/EngineObjects.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Records = 500;
// Kept outside the benchmark function because RunAndReport prints the medians after the run.
TInterleavedRounds Rounds;

// A table of the records: id, name and a note to draw on.
bool MakeTable(const QString& path)
{
  QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill-bench"_s);
  db.setDatabaseName(path);
  // Each step runs only while the ones before it succeeded, so the first failure ends the inserts
  // and skips the commit. One transaction spares a commit for each of the 500 rows.
  bool made = db.open() && db.transaction();
  QSqlQuery query(db);
  made = made && query.exec(u"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, note TEXT)"_s);
  for (int i = 1; made && i <= Records; ++i)
    made = query.exec(u"INSERT INTO items VALUES (%1, 'item %1', 'a note on item %1')"_s.arg(i));
  made = made && db.commit();
  // The query and the handle are replaced by empty ones first, since removeDatabase wants no
  // object left that uses the connection.
  query = QSqlQuery();
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"fill-bench"_s);
  return made;
}

// The provider's answers, one per batch, as a fill of every record of the page gets them.
QList<QString> Answers()
{
  QList<QString> answers;
  for (int first = 0; first < Records; first += Engine::TableFillBatchRecords) {
    QJsonArray records;
    // The row numbers count from 1 and run on across the batches; they do not start again in each.
    // The last batch is cut at 500 when the batch size does not divide it.
    for (int row = first; row < std::min(Records, first + Engine::TableFillBatchRecords); ++row)
      records.append(QJsonObject{{u"row"_s, row + 1}, {u"name"_s, u"Suggested name of record %1"_s.arg(row + 1)}});
    // Wrapped in a sentence and a code fence, so the check has to find the JSON inside prose as
    // well as read it.
    answers.append(u"Here are the records:\n```json\n"_s + QString::fromUtf8(QJsonDocument(records).toJson()) +
                   u"```\n"_s);
  }
  return answers;
}

bool ParseAll(const QList<QString>& answers, const QList<Engine::TDatasetColumn>& columns,
              QList<Engine::TTableFillRecord>& records)
{
  records.clear();
  for (qsizetype batch = 0; batch < answers.size(); ++batch) {
    Engine::TTableFillBatch rows;
    // Must cut the records just as Answers does: batch b holds the rows from b times the batch
    // size, counted from 0, so row 0 here is the record numbered 1 in the answer.
    for (int row = int(batch) * Engine::TableFillBatchRecords;
         row < std::min(Records, int(batch + 1) * Engine::TableFillBatchRecords); ++row)
      rows.Rows.append(row);
    QList<Engine::TTableFillRecord> checked;
    QString problem;
    // One refused answer ends the whole check. The records of earlier batches then stay in the
    // list, and both callers give up the round without using them.
    if (!Engine::ParseTableFillAnswer(answers.at(batch), columns, {u"name"_s}, {1}, rows, checked, problem))
      return false;
    records.append(checked);
  }
  return true;
}

void FillBesideParsing(benchmark::State& state)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"items.sqlite"_s);
  if (!folder.isValid() || !MakeTable(path)) {
    state.SkipWithError("the table could not be made");
    return;
  }
  auto executor = std::make_shared<Engine::TConnectionExecutor>();
  Engine::TTableViewSource source;
  source.Table = u"items"_s;
  auto view = std::make_shared<Engine::TTableView>(executor, source);
  // Both calls give an error text, empty on success. The order matters: the view reads through the
  // executor, so the connection is opened first, and the view is not tried when that failed.
  if (!executor->Open(Engine::SqliteConnection(path)).isEmpty() || !view->Open().isEmpty()) {
    state.SkipWithError("the table could not be opened");
    return;
  }
  const auto item = std::make_shared<Engine::TTableViewDatasetItem>(view, 4);
  QList<int32_t> rows;
  for (int row = 0; row < Records; ++row)
    rows.append(row);
  // The page and the answers are made once, before any clock starts, so neither side pays for them
  // and both check the same text.
  const Engine::TTableFillPage page(*item, rows);
  const QList<QString> answers = Answers();
  // The datasets the grid shows go once the grid has let them go: after the next round's, and
  // after the frame at the end.
  Engine::TTableFillDatasets shown;
  // Locals are destroyed in reverse order, so this guard, standing before the frame, frees the
  // last datasets after the frame and its grid are gone.
  const auto freeShown = qScopeGuard([&] { Engine::FreeTableFillDatasets(shown); });
  TDataEditFrame frame;
  frame.resize(900, 600);
  frame.show();

  // The measured side: does all that parseSide does and then brings the records into the grid, so
  // the ratio shows what comes on top. Checking in 10 ms and filling in 14 ms would give 1.4.
  const auto fillSide = [&] {
    QElapsedTimer clock;
    clock.start();
    QList<Engine::TTableFillRecord> records;
    QString problem;
    if (!ParseAll(answers, page.Columns(), records)) {
      state.SkipWithError("an answer was refused");
      return -1.0;
    }
    const Engine::TTableFillDatasets datasets = Engine::MakeTableFillDatasets(page, {1}, records, false, problem);
    auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
    dataset->SetCCHandle(datasets.Result);
    dataset->SetCMHolder(CCDeverir->FCCHandle);
    dataset->Open();
    frame.SetCCDataset(std::move(dataset));
    TDatasetGridModel* model = frame.NGrid()->GridModel();
    const QDeadlineTimer deadline(60000);
    QApplication::processEvents();
    // Both conditions are needed: a model can be idle before its rows have arrived, and can know
    // of 500 rows while it is still reading them.
    while ((!model->IsIdle() || model->rowCount() < Records) && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double seconds = SecondsSince(clock);
    // Comes after the clock was read and after the frame took the new dataset. The exchange keeps
    // this round's datasets and frees those of the round before; in the first round the latter are
    // still the empty start value.
    Engine::FreeTableFillDatasets(std::exchange(shown, datasets));
    if (deadline.hasExpired()) {
      state.SkipWithError("the grid did not fill");
      return -1.0;
    }
    return seconds;
  };
  const auto parseSide = [&] {
    QElapsedTimer clock;
    clock.start();
    QList<Engine::TTableFillRecord> records;
    // The count is checked as well, so a check that accepted the answers but dropped records
    // cannot stand as the yardstick.
    if (!ParseAll(answers, page.Columns(), records) || records.size() != Records) {
      state.SkipWithError("an answer was refused");
      return -1.0;
    }
    return SecondsSince(clock);
  };
  Rounds.Run(state, fillSide, parseSide);
}

int RunAndReport(int& argc, char** argv)
{
  benchmark::RegisterBenchmark("AITableFill/answers-into-the-grid-beside-parsing", FillBesideParsing)
    ->Apply(InterleavedTiming)
    ->Iterations(20);
  if (!StartBenchmarks(argc, argv))
    return 1;
  const int result = RunBenchmarksWithWindowServices();
  // No rounds means the benchmark was filtered out or gave up early, and there are no medians to
  // print.
  if (Rounds.Rounds() > 0)
    std::printf("table fill of %d records, medians of %d interleaved rounds: answers into the result grid %.2f ms, "
                "checking the answers alone %.2f ms, ratio %.3f (goal at most 1.5)\n",
                Records, Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  return RunInThrowawayApplication(argc, argv, [&] { return RunAndReport(argc, argv); });
}
