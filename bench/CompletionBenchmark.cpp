// Code completion over a large SQLite schema (10,000 tables of 10 columns each): a letter typed
// after "FROM " and after "t." until the completion list is shown, key by key, beside a prefix
// scan of the same names in a sorted list. The two run interleaved, round by round; prints the
// time per key (goal: within one frame, 16 ms) and its ratio to the scan. Before the rounds, the
// identifiers are fetched on the editor's worker while a timer on the main thread measures the
// longest stall of the main thread (goal: at most 16 ms).
//
//   build/bin/deverir-bench-completion [--tables=N] [--benchmark_...]
#include "InterleavedRounds.h"
#include "SqliteBench.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EditorCallbacks.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibEE.h"

#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

long long Tables = 10000;
constexpr int Columns = 10;
TInterleavedRounds Rounds;
const char* const KeysAfterFrom = "t123";
const char* const KeysAfterDot = ".c1";
int KeysPerRound = 0;

struct TBench {
  TDeverirHandle Server = 0;
  TEEAutoCompleteMemo* Memo = nullptr;
  std::vector<QByteArray> SortedNames; // tables, then the columns of one table
};
TBench Bench;

bool MakeDatabase(const QString& path)
{
  QString columns;
  for (int c = 0; c < Columns; ++c)
    columns += u"%1c%2 INTEGER"_s.arg(c == 0 ? u""_s : u", "_s).arg(c);
  return MakeSqliteDatabase(path, Tables, [&columns](QSqlQuery& query, long long i) {
    return query.exec(u"CREATE TABLE t%1 (%2)"_s.arg(i).arg(columns));
  });
}

// Fetches the identifiers on the editor's worker; the longest gap between two ticks of a 1 ms
// timer on the main thread meanwhile, in milliseconds, or -1 when the fetch failed.
double FetchStallMs()
{
  bool done = false, completed = false;
  double longest = 0;
  QElapsedTimer sinceTick;
  sinceTick.start();
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
  });
  ticker.start(1);
  Bench.Memo->FetchIdentifiers_Async_FormID(
    Bench.Server,
    [&](bool fetched) {
      done = true;
      completed = fetched;
    },
    RegisterNewFormID());
  while (!done)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return completed ? longest : -1;
}

// The longest gap between two ticks of the same timer while the main thread does nothing else for
// as long: the machine's own noise beside the stall measured during the fetch.
double IdleStallMs(int64_t durationMs)
{
  double longest = 0;
  QElapsedTimer sinceTick, elapsed;
  sinceTick.start();
  elapsed.start();
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
  });
  ticker.start(1);
  while (elapsed.elapsed() < durationMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return longest;
}

// Types the keys at a position of the text; the seconds until the last list was shown.
double TypeKeys(benchmark::State& state, const QByteArray& text, int64_t position, const char* keys)
{
  TEEAutoCompleteMemo* memo = Bench.Memo;
  memo->SetText(text);
  memo->GotoPosition(position);
  memo->ParserThread()->WaitForUpdatedParseResult(10000);
  QElapsedTimer clock;
  clock.start();
  for (const char* key = keys; *key; ++key)
    QTest::keyClick(memo->EditorWidget(), *key);
  const double seconds = SecondsSince(clock);
  if (!memo->IsAutoCompleteWindowShowing() || memo->AutoCompleteBox()->model()->rowCount() == 0) {
    state.SkipWithError("the completion list was not shown");
    return -1;
  }
  QTest::keyClick(memo->EditorWidget(), Qt::Key_Escape);
  return seconds;
}

size_t PrefixScan(const QByteArray& prefix)
{
  const auto first = std::lower_bound(Bench.SortedNames.begin(), Bench.SortedNames.end(), prefix);
  size_t count = 0;
  for (auto it = first; it != Bench.SortedNames.end() && it->startsWith(prefix); ++it)
    ++count;
  return count;
}

double ScanKeys(const char* keys)
{
  QElapsedTimer clock;
  clock.start();
  QByteArray prefix;
  for (const char* key = keys; *key; ++key) {
    prefix += *key;
    benchmark::DoNotOptimize(PrefixScan(prefix));
  }
  return SecondsSince(clock);
}

void CompletionBesideScan(benchmark::State& state)
{
  KeysPerRound = int(std::strlen(KeysAfterFrom) + std::strlen(KeysAfterDot));
  const auto typed = [&] {
    const double fromKeys = TypeKeys(state, "select * from ", 14, KeysAfterFrom);
    const double dotKeys = fromKeys < 0 ? -1 : TypeKeys(state, "select t from t1 t", 8, KeysAfterDot);
    return dotKeys < 0 ? -1 : fromKeys + dotKeys;
  };
  const auto scanned = [&] { return ScanKeys(KeysAfterFrom) + ScanKeys(KeysAfterDot + 1); };
  Rounds.Run(state, typed, scanned);
}

BENCHMARK(CompletionBesideScan)->Name("Completion/typing-beside-prefix-scan")->Apply(InterleavedTiming)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  Tables = TakeTablesOption(argc, argv, Tables);
  QTemporaryDir folder;
  const QString path = folder.filePath(u"large.sqlite"_s);
  if (!MakeDatabase(path))
    return 1;
  LoadLibCC();
  LoadLibEE();
  if (LibCCLoadState() != lsLoaded || LibEELoadState() != lsLoaded) {
    std::fprintf(stderr, "the libraries could not be loaded\n");
    return 1;
  }
  RegisterEECallbacks();
  // The program's defaults of the options the editor reads.
  DeverirOptions.SyntaxHighlightingSize = 10;
  DeverirOptions.PPriority = tpNormal;
  TCCDeverir facade;
  facade.FCCHandle = LibCC::contextCreate(112);
  CCDeverir = &facade;
  TDeverirThreadCenter center;
  DeverirThreadCenter = &center;
  Bench.Server = AddSqliteServer(facade.FCCHandle, path);
  for (long long i = 0; i < Tables; ++i)
    Bench.SortedNames.push_back("t" + QByteArray::number(i));
  for (int c = 0; c < Columns; ++c)
    Bench.SortedNames.push_back("c" + QByteArray::number(c));
  std::sort(Bench.SortedNames.begin(), Bench.SortedNames.end());

  QWidget host;
  host.resize(800, 600);
  Bench.Memo = new TEEAutoCompleteMemo;
  Bench.Memo->InitEditor(&host);
  Bench.Memo->SetLanguageWithConnType(ccSQLITE);
  Bench.Memo->SetUseAutoComplete(true);
  host.show();
  Bench.Memo->EditorWidget()->setFocus();
  // The window's first paint (fonts loaded, glyphs drawn) is the window's, not the fetch's: it
  // ends before the fetch starts.
  if (!QTest::qWaitForWindowExposed(&host))
    return 1;
  QCoreApplication::sendPostedEvents();
  host.repaint();
  QElapsedTimer fetchClock;
  fetchClock.start();
  const double stall = FetchStallMs();
  const int64_t fetchMs = fetchClock.elapsed();
  const double idleStall = IdleStallMs(fetchMs);
  Bench.Memo->StartParserThread();
  Bench.Memo->SetParserConnType(ccSQLITE);
  Bench.Memo->SetParserCurrentTargetRef(Bench.Server);

  if (!StartBenchmarks(argc, argv))
    return 1;
  RunBenchmarks();
  std::printf("identifiers of %lld tables of %d columns fetched on the editor's worker in %lld ms: the main thread "
              "stalled at most %.1f ms (goal at most 16; %.1f ms while idle for as long)%s\n",
              Tables, Columns, static_cast<long long>(fetchMs), stall, idleStall,
              stall >= 0 && stall <= 16 ? "" : " - over the goal");
  if (Rounds.Rounds() > 0) {
    const double perKey = Rounds.MedianMeasured() * 1000 / KeysPerRound;
    std::printf("a letter typed after \"FROM \" and after \"t.\", medians of %d interleaved rounds of %d keys: %.2f ms "
                "per key until the list shows (goal at most 16), a sorted prefix scan %.4f ms per key, ratio %.1f%s\n",
                Rounds.Rounds(), KeysPerRound, perKey, Rounds.MedianYardstick() * 1000 / KeysPerRound,
                Rounds.MedianRatio(), perKey <= 16 ? "" : " - over the goal");
  }
  delete Bench.Memo;
  center.WaitThreadsTerminate();
  DeverirThreadCenter = nullptr;
  CCDeverir = nullptr;
  return 0;
}
