// Reading a million rows from PostgreSQL through the engine's SSH tunnel beside reading them
// directly: the same query, the same driver, only the way to the server differs. The two run
// interleaved, round by round; prints the median of the rounds' ratios; the goal is at most 2.
//
//   bash scripts/with-test-servers.sh build/bin/deverir-bench-tunnel [--rows=N] [--benchmark_...]
//
// Needs the servers of scripts/with-test-servers.sh (DEVERIR_TEST_PGSQL_LOGIN and
// DEVERIR_TEST_SSH); says so and ends without them. The host key of the throwaway SSH server is
// accepted into a known-hosts file of the run's own.
#include "InterleavedRounds.h"

#include "sql/EngineSshTunnel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

TInterleavedRounds Rounds;
long long Rows = 1000000;
QString KnownHosts;

QMap<QString, QString> ServerValues(const char* variable)
{
  QMap<QString, QString> values;
  const char* text = std::getenv(variable);
  for (const QString& pair : QString::fromUtf8(text ? text : "").split(u' ', Qt::SkipEmptyParts))
    values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
  return values;
}

// Reads every row of the series over a connection to host:port; its seconds, or -1 with the
// reason in error.
double ReadRows(const QString& name, const QString& host, int port, QString& error)
{
  const QMap<QString, QString> pg = ServerValues("DEVERIR_TEST_PGSQL_LOGIN");
  double seconds = -1;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
    database.setHostName(host);
    database.setPort(port);
    database.setUserName(pg.value(u"user"_s));
    database.setPassword(pg.value(u"password"_s));
    database.setDatabaseName(pg.value(u"dbname"_s));
    if (!database.open())
      error = database.lastError().text();
    else {
      QElapsedTimer clock;
      clock.start();
      QSqlQuery query(database);
      query.setForwardOnly(true);
      long long read = 0;
      if (query.exec(u"SELECT g, md5(g::text) FROM generate_series(1, %1) AS g"_s.arg(Rows)))
        while (query.next())
          read += query.value(0).toLongLong() > 0 ? 1 : 0;
      seconds = SecondsSince(clock);
      if (read != Rows) {
        error = u"read %1 of %2 rows: %3"_s.arg(read).arg(Rows).arg(query.lastError().text());
        seconds = -1;
      }
    }
  }
  QSqlDatabase::removeDatabase(name);
  return seconds;
}

void ReadThroughTunnelBesideDirect(benchmark::State& state)
{
  const QMap<QString, QString> pg = ServerValues("DEVERIR_TEST_PGSQL_LOGIN");
  const QMap<QString, QString> ssh = ServerValues("DEVERIR_TEST_SSH");
  Engine::TSshTunnelSettings settings;
  settings.Host = ssh.value(u"host"_s);
  settings.Port = ssh.value(u"port"_s).toInt();
  settings.User = ssh.value(u"user"_s);
  settings.Password = ssh.value(u"password"_s);
  settings.KnownHostsFile = KnownHosts;
  settings.TargetHost = pg.value(u"host"_s);
  settings.TargetPort = pg.value(u"port"_s).toInt();
  Engine::TSshTunnel tunnel;
  const QString failed = tunnel.Open(settings, [](const QString&, int, const QString&) { return true; });
  if (!failed.isEmpty()) {
    state.SkipWithError(failed.toStdString().c_str());
    return;
  }
  const auto side = [&](const QString& name, const QString& host, int port) {
    return [&state, name, host, port] {
      QString error;
      const double seconds = ReadRows(name, host, port, error);
      if (seconds < 0)
        state.SkipWithError(error.toStdString().c_str());
      return seconds;
    };
  };
  Rounds.Run(state, side(u"through-tunnel"_s, u"127.0.0.1"_s, tunnel.LocalPort()),
             side(u"direct"_s, pg.value(u"host"_s), pg.value(u"port"_s).toInt()));
}

constexpr int RoundCount = 5;
BENCHMARK(ReadThroughTunnelBesideDirect)
  ->Name("Tunnel/read-through-ssh-beside-direct")
  ->Apply(InterleavedTiming)
  ->Iterations(RoundCount);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--rows=", 7) == 0) {
      Rows = std::atoll(argv[i] + 7);
      std::memmove(argv + i, argv + i + 1, sizeof(char*) * size_t(argc - i));
      --argc;
      --i;
    }
  if (ServerValues("DEVERIR_TEST_PGSQL_LOGIN").isEmpty() || ServerValues("DEVERIR_TEST_SSH").isEmpty()) {
    std::fprintf(stderr, "deverir-bench-tunnel: run it under scripts/with-test-servers.sh (needs PostgreSQL and "
                         "the SSH server)\n");
    return 1;
  }
  QTemporaryDir folder;
  KnownHosts = folder.filePath(u"known_hosts"_s);
  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  if (Rounds.Rounds() > 0)
    std::printf("%lld rows from PostgreSQL, medians of %d interleaved rounds: through the SSH tunnel %.2f ms, "
                "directly %.2f ms, ratio %.3f (goal <= 2)\n",
                Rows, Rounds.Rounds(), Rounds.MedianMeasured() * 1000, Rounds.MedianYardstick() * 1000,
                Rounds.MedianRatio());
  return 0;
}
