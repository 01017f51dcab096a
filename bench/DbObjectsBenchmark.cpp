// Fetching the tree of a large SQLite database (its tables, then every table's columns, keys
// and indexes) through the engine's fetches, beside the same catalog queries run through
// QSqlQuery with their rows read. The two run interleaved, round by round; prints the median
// of the rounds' ratios, which should stay at most 1.5: building the tree costs little beside
// reading the catalog.
//
//   build/bin/deverir-bench-db-objects [--tables=N] [--benchmark_...]
//
// N is 2000 by default, each table with eight columns, a foreign key and an index.
#include "InterleavedRounds.h"
#include "SqliteBench.h"

#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "cc_engine.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

long long Tables = 2000;
TInterleavedRounds Rounds;

// A database of N tables, each referring to the one before it.
bool MakeDatabase(const QString& path)
{
  return MakeSqliteDatabase(path, Tables, [](QSqlQuery& query, long long i) {
    const QString reference = i == 0 ? QString() : u", parent INTEGER REFERENCES t%1(id)"_s.arg(i - 1);
    return query.exec(
             u"CREATE TABLE t%1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount DECIMAL(10, 2), "
             "created TEXT DEFAULT CURRENT_TIMESTAMP, note TEXT, flag INTEGER DEFAULT 0, code VARCHAR(8) UNIQUE%2)"_s
               .arg(i)
               .arg(reference)) &&
           query.exec(u"CREATE INDEX i%1 ON t%1 (name, amount)"_s.arg(i));
  });
}

// A new context and connection, its database's tables and their details fetched.
double FetchThroughEngine(benchmark::State& state, const QString& path)
{
  const TDeverirHandle context = Engine::ContextCreate(112);
  const TDeverirHandle server = AddSqliteServer(context, path);

  QElapsedTimer clock;
  clock.start();
  bool fetched = Engine::FetchServerChildren(context, server);
  const Engine::TObjectList databases = Engine::ChildrenOf(server, Engine::ServerChildrenPropertyOf(server));
  fetched = fetched && !databases.empty() && Engine::FetchTables(context, databases.front(), 1) &&
            Engine::FetchTableFieldsComplete(context, databases.front(), 1);
  const double seconds = SecondsSince(clock);
  Engine::CloseServerConnections(server);
  Engine::ContextRelease(context);
  if (!fetched) {
    state.SkipWithError("the engine's fetch failed");
    return -1;
  }
  return seconds;
}

// The same catalog queries through QSqlQuery, every value of every row read.
double QueriesThroughQt(benchmark::State& state, const QString& path)
{
  const QStringList queries{
    u"SELECT name, file FROM pragma_database_list WHERE name <> 'temp' ORDER BY seq"_s,
    u"SELECT type, name, tbl_name, rootpage, sql FROM \"main\".sqlite_schema "
    "WHERE type IN ('table', 'view', 'index', 'trigger') ORDER BY name"_s,
    u"SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden FROM \"main\".sqlite_schema m "
    "JOIN pragma_table_xinfo(m.name, 'main') p WHERE m.type = 'table' ORDER BY m.name, p.cid"_s,
    u"SELECT m.name, f.id, f.seq, f.\"table\", f.\"from\", f.\"to\", f.on_update, f.on_delete FROM "
    u"\"main\".sqlite_schema m "
    "JOIN pragma_foreign_key_list(m.name, 'main') f WHERE m.type = 'table' ORDER BY m.name, f.id, f.seq"_s,
    u"SELECT m.name, l.name, l.\"unique\", l.origin, x.name, x.\"desc\", x.coll FROM \"main\".sqlite_schema m "
    "JOIN pragma_index_list(m.name, 'main') l JOIN pragma_index_xinfo(l.name, 'main') x "
    "WHERE m.type = 'table' AND x.key = 1 ORDER BY m.name, l.name, x.seqno"_s,
  };
  QElapsedTimer clock;
  clock.start();
  bool ran = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-direct"_s);
    db.setDatabaseName(path);
    ran = db.open();
    for (const QString& sql : queries) {
      QSqlQuery query(db);
      query.setForwardOnly(true);
      ran = ran && query.exec(sql);
      while (ran && query.next())
        for (int column = 0; column < query.record().count(); ++column)
          benchmark::DoNotOptimize(query.value(column));
    }
  }
  QSqlDatabase::removeDatabase(u"bench-direct"_s);
  const double seconds = SecondsSince(clock);
  if (!ran) {
    state.SkipWithError("the direct queries failed");
    return -1;
  }
  return seconds;
}

void EngineBesideQt(benchmark::State& state)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"large.sqlite"_s);
  if (!MakeDatabase(path)) {
    state.SkipWithError("the database could not be made");
    return;
  }
  Rounds.Run(
    state, [&] { return FetchThroughEngine(state, path); }, [&] { return QueriesThroughQt(state, path); });
}

BENCHMARK(EngineBesideQt)->Name("DbObjects/engine-beside-qt")->Apply(InterleavedTiming)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  // The benchmark's connections are not the user's: they stay in a folder of their own.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  Tables = TakeTablesOption(argc, argv, Tables);
  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("a database of %lld tables fetched with its columns, keys and indexes, medians of %d interleaved "
                "rounds: %.1f ms through the engine, %.1f ms for the same queries through QSqlQuery, ratio %.2f "
                "(at most 1.5)\n",
                Tables, Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  return 0;
}
