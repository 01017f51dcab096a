// An aggregation pipeline ($match, $unwind, $group, $sort) run by the engine's evaluator over a
// collection file of order documents with line items, beside the same aggregation through
// SQLite's JSON functions (json_each over each document's lines) over the same documents held
// as JSON texts in a table. The two sides run interleaved round by round and the median of the
// rounds' ratios is printed; the goal is at most 1.5. Then the peak memory of a First-1,000
// preview over 20,000 and over 1,000,000 documents, each in a fresh process: a preview that
// reads only its documents peaks the same whatever the collection's size.
//
//   build/bin/deverir-bench-pipeline [--documents=N] [--benchmark_...]
//
// N is the number of documents of the timed comparison (default 200000).
#include "documents/EnginePipeline.h"
#include "InterleavedRounds.h"
#include "PeakMemory.h"
#include "SqliteBench.h"

#include <bson/bson.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QString CollectionPath;
QString DatabasePath;
TInterleavedRounds Rounds;

const char* const Categories[] = {"Furniture", "Office Supplies", "Technology", "Books"};
const char* const Statuses[] = {"shipped", "shipped", "shipped", "open", "returned"};
const char* const Regions[] = {"Europe", "North America", "Asia Pacific", "Latin America", "Africa"};

const char* const Stages = R"([ { "$match": { "status": "shipped" } }, { "$unwind": "$lines" },
  { "$group": { "_id": "$lines.category", "quantity": { "$sum": "$lines.quantity" }, "lines": { "$sum": 1 } } },
  { "$sort": { "quantity": -1 } } ])";

const char* const SqliteStatement =
  "SELECT json_extract(l.value, '$.category') AS category, SUM(json_extract(l.value, '$.quantity')) AS quantity, "
  "COUNT(*) AS lines FROM docs, json_each(docs.doc, '$.lines') AS l WHERE json_extract(docs.doc, '$.status') = "
  "'shipped' GROUP BY category ORDER BY quantity DESC";

QByteArray Document(long long i) {
  QByteArray doc = "{\"_id\": " + QByteArray::number(i) + ", \"status\": \"" + Statuses[i % 5] +
                   "\", \"customer\": {\"region\": \"" + Regions[(i / 3) % 5] + "\", \"number\": " +
                   QByteArray::number(i % 400) + "}, \"lines\": [";
  const long long lines = 1 + (i * 7) % 4;
  for (long long l = 0; l < lines; ++l)
    doc += QByteArray(l ? ", " : "") + "{\"category\": \"" + Categories[(i + l) % 4] +
           "\", \"quantity\": " + QByteArray::number(1 + (i * 13 + l) % 9) + ", \"price\": " +
           QByteArray::number(double((i * 7919 + l) % 10000) / 100.0) + "}";
  return doc + "]}";
}

bool MakeCollection(const QString& path, long long count) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  QByteArray text = "[\n";
  for (long long i = 0; i < count; ++i) {
    text += Document(i) + (i + 1 < count ? ",\n" : "\n");
    if (text.size() > (1 << 20)) {
      file.write(text);
      text.clear();
    }
  }
  text += "]\n";
  return file.write(text) == text.size();
}

bool MakeDatabase(const QString& path, long long count) {
  return MakeSqliteTable(path, u"CREATE TABLE docs (doc TEXT NOT NULL)"_s, u"INSERT INTO docs VALUES (?)"_s, count,
                         [](long long i) { return QVariantList{QString::fromUtf8(Document(i))}; });
}

bson_t* PipelineStages() {
  QString error;
  return Engine::Docs::StagesFromJson(Stages, error);
}

// The groups as category -> quantity, from either side, to check they agree.
using TGroups = std::map<QString, double>;

void PipelineBesideSqliteJson(benchmark::State& state) {
  bson_t* stages = PipelineStages();
  QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-json"_s);
  db.setDatabaseName(DatabasePath);
  if (!db.open()) {
    state.SkipWithError(db.lastError().text().toStdString().c_str());
  } else {
    TGroups fromPipeline, fromSqlite;
    const auto pipeline = [&] {
      QElapsedTimer clock;
      clock.start();
      const Engine::Docs::TPipelineResult result = Engine::Docs::RunPipelineOnFile(CollectionPath, stages, {});
      const double seconds = SecondsSince(clock);
      if (!result.Error.isEmpty()) {
        state.SkipWithError(result.Error.toStdString().c_str());
        return -1.0;
      }
      for (const auto& doc : result.Documents)
        fromPipeline[QString::fromStdString(doc.Find("_id")->Text())] = double(doc.Find("quantity")->Number());
      return seconds;
    };
    const auto sqlite = [&] {
      QElapsedTimer clock;
      clock.start();
      QSqlQuery query(db);
      query.setForwardOnly(true);
      if (!query.exec(QString::fromLatin1(SqliteStatement))) {
        state.SkipWithError(query.lastError().text().toStdString().c_str());
        return -1.0;
      }
      while (query.next())
        fromSqlite[query.value(0).toString()] = query.value(1).toDouble();
      return SecondsSince(clock);
    };
    Rounds.Run(state, pipeline, sqlite);
    if (fromPipeline != fromSqlite)
      state.SkipWithError("the pipeline and SQLite give different groups");
  }
  db.close();
  bson_destroy(stages);
  QSqlDatabase::removeDatabase(u"bench-json"_s);
}

BENCHMARK(PipelineBesideSqliteJson)
  ->Name("Pipeline/match-unwind-group-sort-beside-sqlite-json")
  ->Apply(InterleavedTiming)
  ->MinTime(6);

// In a child process: a First-1,000 preview of the whole pipeline over the file; prints the
// process's peak resident megabytes.
int FirstPreviewPeak(const QString& path) {
  bson_t* stages = PipelineStages();
  Engine::Docs::TPipelineOptions options;
  options.Mode = Engine::Docs::TPipelineSampleMode::First;
  options.SampleSize = 1000;
  const auto result = Engine::Docs::RunPipelineOnFile(path, stages, options);
  bson_destroy(stages);
  if (!result.Error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(result.Error));
    return 1;
  }
  std::printf("%.1f\n", PeakResidentMegabytes());
  return 0;
}

double PeakOfFirstPreview(const QString& folder, long long documents) {
  const QString path = QDir(folder).filePath(u"peak-%1.json"_s.arg(documents));
  if (!MakeCollection(path, documents))
    return -1;
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {u"--first-preview-peak="_s + path});
  child.waitForFinished(-1);
  QFile::remove(path);
  bool ok = false;
  const double peak = child.readAllStandardOutput().trimmed().toDouble(&ok);
  return ok && child.exitCode() == 0 ? peak : -1;
}

// Takes --documents= and --first-preview-peak= out of the arguments before Google Benchmark reads them.
void TakeOwnArguments(int& argc, char** argv, long long& documents, QString& peakOf) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--documents=", 12) == 0)
      documents = std::atoll(argv[i] + 12);
    else if (std::strncmp(argv[i], "--first-preview-peak=", 21) == 0)
      peakOf = QString::fromLocal8Bit(argv[i] + 21);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  long long documents = 200000;
  QString peakOf;
  TakeOwnArguments(argc, argv, documents, peakOf);
  if (!peakOf.isEmpty())
    return FirstPreviewPeak(peakOf);
  if (!StartBenchmarks(argc, argv))
    return 1;

  QTemporaryDir folder;
  CollectionPath = folder.filePath(u"orders.json"_s);
  DatabasePath = folder.filePath(u"orders.sqlite"_s);
  std::printf("making %lld order documents\n", documents);
  if (!MakeCollection(CollectionPath, documents) || !MakeDatabase(DatabasePath, documents)) {
    std::fprintf(stderr, "could not make the documents in %s\n", qPrintable(folder.path()));
    return 1;
  }
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("$match/$unwind/$group/$sort over %lld documents, medians of %d interleaved rounds: pipeline %.2f ms, "
                "SQLite JSON functions %.2f ms, ratio %.3f (goal at most 1.5)\n",
                documents, Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  const double small = PeakOfFirstPreview(folder.path(), 20000);
  const double large = PeakOfFirstPreview(folder.path(), 1000000);
  std::printf("peak resident memory of a First-1,000 preview: %.1f MB over 20,000 documents, %.1f MB over "
              "1,000,000 documents (goal: equal)\n",
              small, large);
  return 0;
}
