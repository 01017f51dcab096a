// The AI chat: (1) an answer of 2,000 tokens arriving at 200 pieces a second into a chat session
// panel, the longest the main thread went without serving its events while the answer rendered
// (goal at most 16 ms); (2) a search across 10,000 stored messages in 100 chats through the
// engine's session store (goal at most 50 ms); (3) a chat of 1,000 stored messages opened to the
// first paint of its transcript beside reading the same rows from its file (goal at most 1.5x).
//
// Run pinned: taskset -c 12-14 deverir-bench-ai-chat
#include "InterleavedRounds.h"
#include "MainThreadTicks.h"
#include "WindowServices.h"

#include "ai/AIChatMessagePanel.h"
#include "ai/AIChatService.h"
#include "ai/AIChatSessionPanel.h"
#include "editor/EditorCallbacks.h"
#include "engine/LibEE.h"
#include "model/AIAssistantOptions.h"

#include "ai/EngineAISessionStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The stream sends one piece per token, so 2,000 pieces at 200 a second take about 10 seconds an
// iteration.
constexpr int Tokens = 2000;
constexpr int PiecesPerSecond = 200;
constexpr int SearchSessions = 100;
constexpr int MessagesPerSession = 100;
constexpr int OpenedMessages = 1000;
// The newest part of a chat that the session facade hands over first.
constexpr int FirstPart = 50;

// Times in seconds, turned into milliseconds when printed. Zero means the benchmark did not run,
// for instance because a filter left it out, and its line of the report is then dropped.
double LongestStall = 0;
double LongestBusy = 0;
double SlowestSearch = 0;
double OpenRatio = 0, OpenMeasured = 0, OpenYardstick = 0;
qsizetype SearchHits = 0;

// An answer of prose with a fenced SQL block every few paragraphs, cut into one piece per token.
QStringList AnswerPieces()
{
  // Gives exactly Tokens pieces. The SQL block stands at pieces 200, 600, 1000, 1400 and 1800, so
  // five times, each in place of a word; each 40th piece (39, 79, ...) ends a paragraph, which
  // puts ten paragraphs' worth of pieces between two blocks.
  QStringList pieces;
  for (int i = 0; i < Tokens; ++i) {
    if (i % 400 == 200)
      pieces.append(u"\n\n```sql\nSELECT name, total\n  FROM orders\n WHERE total > 100;\n```\n\n"_s);
    else
      pieces.append((i % 40 == 39 ? u"line.\n\n"_s : u"word "_s));
  }
  return pieces;
}

// Hands the panel one answer piece by piece at the given rate, as the chat service does while a
// provider streams; nothing is stored.
class TPacedChatService : public TAIChatService {
public:
  std::optional<QList<TAIChatSession>> Sessions() override { return QList<TAIChatSession>{Session}; }
  std::optional<QList<TAIChatMessage>> Messages(const QString&) override { return FStored; }
  std::optional<QList<TAIChatMessage>> OlderMessages(const QString&) override { return QList<TAIChatMessage>(); }
  uint64_t ReadOlderMessagesUntil(const QString&, const QString&, int64_t) override { return 0; }
  uint64_t SearchOlderMessages(const QString&, const QString&) override { return 0; }
  uint64_t StartSessionOperation(const TAISessionOperation&) override { return 0; }
  QString LastError() const override { return {}; }
  std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString&) override { return std::nullopt; }
  QStringList SampleQuestions() override { return {}; }
  void SendRequest(const QString&, const QString&, const QString&) override {}
  void Retry(const QString&, int64_t, const QString&) override {}
  void CancelRequest(const QString&) override {}
  bool IsRequestRunning(const QString&) const override { return FRunning; }
  void SetAttachments(const QString&, const TAIChatAttachments&) override {}
  uint64_t ReadInstructions(const QString&, const TAIChatAttachments&) override { return 0; }
  void ReadPreviews(const QStringList&) override {}

  // Streams the pieces and returns once the answer ended and the panel took it.
  void Stream(const QStringList& pieces)
  {
    // Starts the transcript afresh with the question alone, so a second call does not stack a
    // second answer on the first and the ids 1 and 2 can be used again.
    FStored = {TAIChatMessage{1, AIAssistantChatMessageTypeRequest, u"Which orders are large?"_s}};
    FRunning = true;
    emit RequestStarted(Session.Uuid);
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000 / PiecesPerSecond);
    QString sofar;
    qsizetype next = 0;
    // The lambda holds the locals by reference. That works because the timer and the loop are
    // locals too, and this method does not return before the loop has been quit.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // The end comes one tick after the last piece: with 2,000 pieces the tick numbered 2,001
      // finds nothing left, so the last growth gets its own turn of the event loop before the
      // completion.
      if (next == pieces.size()) {
        timer.stop();
        // The answer is stored and the running flag cleared before the signal goes out, so a
        // listener that calls Messages or IsRequestRunning from its slot already sees the finished
        // chat.
        FStored.append(TAIChatMessage{2, AIAssistantChatMessageTypeResponse, sofar});
        FRunning = false;
        emit RequestCompleted(Session.Uuid);
        loop.quit();
        return;
      }
      sofar += pieces[next++];
      // The signal carries the whole answer so far, not the new piece, so the text handed over
      // grows with each tick and the last ones are the longest.
      emit AnswerGrew(Session.Uuid, sofar);
    });
    timer.start();
    loop.exec();
  }

  // Public because the benchmarks hand it to the panel and the signals name its Uuid; a derived
  // service puts the id of a stored chat in it.
  TAIChatSession Session{u"{bench-session}"_s, u"Bench"_s, u"{bench-config}"_s, 0};

private:
  QList<TAIChatMessage> FStored;
  bool FRunning = false;
};

void StreamedAnswer(benchmark::State& state)
{
  // Code blocks show in the script editor, whose library the program loads at start-up.
  if (LibEELoadState() != lsLoaded)
    LoadLibEE();
  RegisterEECallbacks();
  // Declared before the window so that it is destroyed after it: the panel, a child of the window,
  // holds on to a service that outlives it.
  TPacedChatService service;
  QWidget window;
  window.resize(420, 640);
  auto* panel = new TAIAssistantChatSessionPanel(service, service.Session, &window);
  panel->resize(window.size());
  panel->ApplyTheme();
  panel->PrepareShow();
  window.show();
  const QStringList pieces = AnswerPieces();
  for (auto _ : state) {
    TMainThreadTicks ticks;
    QElapsedTimer clock;
    clock.start();
    ticks.Start();
    service.Stream(pieces);
    ticks.Stop();
    // This time is mostly the pacing of the timer, about 10 seconds however quick the rendering
    // is. What the benchmark is after comes from the ticks below.
    state.SetIterationTime(SecondsSince(clock));
    // Keeps the worst gap over both iterations instead of an average, since a single long stall is
    // what a user would notice.
    LongestStall = std::max(LongestStall, ticks.LongestGapSeconds());
    LongestBusy = std::max(LongestBusy, ticks.LongestBusySeconds());
  }
}

BENCHMARK(StreamedAnswer)->Name("AIChat/answer-of-2000-tokens-at-200-pieces-a-second")->UseManualTime()->Unit(
  benchmark::kMillisecond)->Iterations(2);

// A chat kept in the engine's session store: the panel gets its newest part, as the session
// facade hands the first one over.
class TStoredChatService : public TPacedChatService {
public:
  TStoredChatService(Engine::TAISessionStore& store, const QString& uuid) : FStore(store) { Session.Uuid = uuid; }

  std::optional<QList<TAIChatMessage>> Messages(const QString& sessionUuid) override
  {
    // Asks for at most 50 messages, so a chat of 1,000 opens from a twentieth of its rows. A
    // failed read is passed on as nullopt, apart from an empty chat.
    const std::optional<QList<Engine::TAIStoredMessage>> stored = FStore.MessagesBefore(sessionUuid, 0, FirstPart);
    if (!stored)
      return std::nullopt;
    QList<TAIChatMessage> messages;
    for (const Engine::TAIStoredMessage& message : *stored)
      messages.append({message.Id, TCMAIAssistantChatMessageType(message.Kind), message.Text});
    return messages;
  }

private:
  Engine::TAISessionStore& FStore;
};

// Catches the first paint of a message of the transcript.
class TTranscriptPainted : public QObject {
public:
  bool Painted = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // Installed on the application, the filter sees the events of all widgets, hence the test of
    // the type. It runs before the widget handles the event, so the flag rises just ahead of the
    // painting itself.
    if (event->type() == QEvent::Paint && qobject_cast<TAIAssistantChatMessagePanel*>(watched))
      Painted = true;
    // False lets the event go on to its widget; true would swallow it and nothing would be
    // painted.
    return false;
  }
};

void OpenedChatBesideItsRows(benchmark::State& state)
{
  if (LibEELoadState() != lsLoaded)
    LoadLibEE();
  RegisterEECallbacks();
  // Declared before the store, so the store is destroyed first and the folder is removed after it.
  QTemporaryDir folder;
  const QString file = folder.filePath(u"chats.sqlite"_s);
  Engine::TAISessionStore store(file);
  if (!store.Open()) {
    state.SkipWithError("the chat file could not be made");
    return;
  }
  const QString uuid = store.AddSession({}, {})->Uuid;
  for (int m = 0; m < OpenedMessages; ++m) {
    Engine::TAIStoredMessage message;
    // Even numbers are questions and odd ones answers. Of the 1,000 messages 500 are questions,
    // 100 (1, 11, 21, ...) are answers with an SQL block, and 400 are short answers with inline
    // Markdown.
    message.Kind = m % 2 ? Engine::TAIMessageKind::Response : Engine::TAIMessageKind::Request;
    message.Text = m % 2 == 0 ? u"Which orders of region %1 are large?"_s.arg(m)
                   : m % 10 == 1 ? u"These:\n\n```sql\nSELECT id, total\n  FROM orders\n WHERE region = %1;\n```\n\nThey are few."_s.arg(m)
                                 : u"Region %1 has **few** large orders; most are small and `total` stays low."_s.arg(m);
    message.Created = 1000 + m;
    store.AddMessage(uuid, message);
  }
  TStoredChatService service(store, uuid);
  // The measured side: builds a new window and panel each round and gives the seconds to the first
  // painted message, or -1 when none came within 30 seconds.
  const auto opened = [&]() -> double {
    TTranscriptPainted painted;
    qApp->installEventFilter(&painted);
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(420, 640);
    auto* panel = new TAIAssistantChatSessionPanel(service, service.Session, &window);
    panel->resize(window.size());
    panel->ApplyTheme();
    panel->PrepareShow();
    window.show();
    const QDeadlineTimer deadline(30000);
    // The flag is looked at after processEvents returns, so the paint that raised it has been
    // carried out and is part of the time.
    while (!painted.Painted && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Read before the window goes out of scope, so tearing down the panel is not counted.
    const double seconds = SecondsSince(clock);
    qApp->removeEventFilter(&painted);
    return painted.Painted ? seconds : -1.0;
  };
  // The yardstick: reads all 1,000 rows of the chat over a connection of its own, made anew each
  // round, so opening and closing the file belong to its time.
  const auto rows = [&]() -> double {
    QElapsedTimer clock;
    clock.start();
    qsizetype read = 0;
    {
      // The connection and its query live in this inner block because removeDatabase below needs
      // every handle on the connection to be gone.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-rows"_s);
      db.setDatabaseName(file);
      db.open();
      QSqlQuery query(db);
      query.prepare(u"SELECT m.id, m.kind, m.text, m.state, m.created FROM messages m JOIN sessions s ON s.id = "
                    "m.session_id WHERE s.uuid = ? ORDER BY m.id"_s);
      query.addBindValue(uuid);
      query.exec();
      QList<TAIChatMessage> messages;
      while (query.next())
        messages.append({query.value(0).toLongLong(), TCMAIAssistantChatMessageType(query.value(1).toInt()),
                         query.value(2).toString()});
      read = messages.size();
    }
    QSqlDatabase::removeDatabase(u"bench-rows"_s);
    // A failed open or query leaves no rows and so gives -1 too, instead of passing for a very
    // quick read.
    return read == OpenedMessages ? SecondsSince(clock) : -1.0;
  };
  TInterleavedRounds rounds;
  rounds.Run(state, opened, rows);
  // The rounds end with this function, so their medians are copied out for the report printed
  // after all benchmarks.
  OpenRatio = rounds.MedianRatio();
  OpenMeasured = rounds.MedianMeasured();
  OpenYardstick = rounds.MedianYardstick();
}

BENCHMARK(OpenedChatBesideItsRows)->Name("AIChat/chat-of-1000-messages-opened-beside-its-rows")->Apply(InterleavedTiming);

void SearchAcrossMessages(benchmark::State& state)
{
  QTemporaryDir folder;
  Engine::TAISessionStore store(folder.filePath(u"chats.sqlite"_s));
  if (!store.Open()) {
    state.SkipWithError("the chat file could not be made");
    return;
  }
  // One chat written through the store, the others copied from it in one transaction (the
  // store's triggers index each copy).
  const QStringList words = {u"orders"_s, u"customers"_s, u"regions"_s, u"totals"_s, u"products"_s};
  const QString first = store.AddSession({}, {})->Uuid;
  for (int m = 0; m < MessagesPerSession; ++m) {
    Engine::TAIStoredMessage message;
    message.Kind = m % 2 ? Engine::TAIMessageKind::Response : Engine::TAIMessageKind::Request;
    // The first arg fills %1, the second call the other three at once. Message 20 reads "Message
    // 20 about orders and products; the needle7 is here.", as 20 % 5 is 0, 20 / 5 is 4 and 20 % 13
    // is 7.
    message.Text = u"Message %1 about %2 and %3; the needle%4 is here."_s.arg(m).arg(
      words[m % words.size()], words[(m / words.size()) % words.size()], QString::number(m % 13));
    message.Created = 1000 + m;
    store.AddMessage(first, message);
  }
  for (int s = 1; s < SearchSessions; ++s)
    store.AddSession({}, {});
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-copy"_s);
    db.setDatabaseName(folder.filePath(u"chats.sqlite"_s));
    db.open();
    db.transaction();
    QSqlQuery copy(db);
    // The join pairs each of the 100 messages with the 99 other chats, which adds 9,900 rows and
    // makes 10,000 in all. The chat's id at the end of the text makes the copies differ.
    copy.exec(u"INSERT INTO messages (session_id, kind, text, state, created) SELECT s.id, m.kind, m.text || ' chat ' "
              "|| s.id, m.state, m.created FROM messages m JOIN sessions s ON s.id <> m.session_id "
              "WHERE m.session_id = (SELECT id FROM sessions WHERE uuid = '%1')"_s.arg(first));
    db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(u"bench-copy"_s);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    // Two messages of each chat hold both words, numbers 20 and 85, so 200 of the 10,000 do.
    const auto hits = store.SearchAll(u"needle7 orders"_s);
    const double seconds = SecondsSince(clock);
    state.SetIterationTime(seconds);
    SlowestSearch = std::max(SlowestSearch, seconds);
    // Keeps the count of the last round; -1 in the report tells of a search that failed, as
    // opposed to one that found nothing.
    SearchHits = hits ? hits->size() : -1;
  }
}

BENCHMARK(SearchAcrossMessages)->Name("AIChat/search-across-10000-messages")->UseManualTime()->Unit(
  benchmark::kMillisecond)->Iterations(20);

int RunAndReport(int& argc, char** argv)
{
  if (!StartBenchmarks(argc, argv))
    return 1;
  const int result = RunBenchmarksWithWindowServices();
  if (LongestStall > 0)
    std::printf("answer of %d tokens at %d pieces a second: longest main-thread stall %.2f ms (its own work %.2f ms; "
                "goal at most 16)\n",
                Tokens, PiecesPerSecond, LongestStall * 1000, LongestBusy * 1000);
  if (OpenRatio > 0)
    std::printf("chat of %d messages opened to the first paint: %.2f ms beside reading its rows %.2f ms, ratio %.2f "
                "(goal at most 1.5)\n",
                OpenedMessages, OpenMeasured * 1000, OpenYardstick * 1000, OpenRatio);
  if (SlowestSearch > 0)
    std::printf("search across %d messages of %d chats: slowest of the rounds %.2f ms for %lld hits (goal at most "
                "50)\n",
                SearchSessions * MessagesPerSession, SearchSessions, SlowestSearch * 1000, (long long)SearchHits);
  // The goals are printed for the reader and do not touch the exit code, which is that of the run.
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  return RunInThrowawayApplication(argc, argv, [&] { return RunAndReport(argc, argv); });
}
