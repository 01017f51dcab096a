/*
 * Runs the program's start-up and shut-down against a folder of engine libraries and judges them
 * by the boxes shown, the log lines gathered and the global handles left behind. A test that needs
 * a damaged installation removes a library or puts a variant in its place before start-up, since a
 * library already loaded would not notice the change. Start-up then loads a few libraries and
 * creates the engine's context, while the others load when their state is first asked for. The
 * database client checks are a separate call after start-up. All of this works on process-wide
 * state, so the fixture shuts the modules down after each test.
 */
#include "engine/CCDeverirFetchObjects.h"
#include "support/LibraryFolderFixture.h"
#include "support/Waiting.h"

#include "core/DeverirThreadCenter.h"
#include "core/OracleClientLocator.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibCF.h"
#include "engine/LibCurl.h"
#include "engine/LibDV.h"
#include "engine/LibEE.h"
#include "engine/LibODBC.h"
#include "engine/LibQB.h"
#include "engine/LibQDrawing.h"
#include "engine/LibQParser.h"
#include "engine/LibStat.h"
#include "engine/LibVF.h"
#include "engine/ResourceLibraries.h"
#include "model/CONotificationCenter.h"
#include "model/UsageStatistics.h"
#include "startup/DeverirInitialization.h"
#include "startup/ModuleInitialization.h"

#include "store/EngineClients.h"
#include "store/EngineStatistics.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cctype>
#include <memory>
#include <semaphore>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Test names from a file or variant name: "libvf.so" gives "libvf_so".
std::string NameOf(const char* text)
{
  std::string name = text;
  // GoogleTest accepts only letters, digits and underscores in a parameter name. The cast matters
  // because isalnum is undefined for a negative char.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

// SetUp stores this in the program's ::OracleClientPath(). Finding it in
// Engine::OracleClientPath() shows that it was handed over to the engine.
const QString OraclePath = u"/opt/oracle/instantclient/libclntsh.so"_s;

class DeverirInitializationTest : public TLibraryFolderFixture {
protected:
  void SetUp() override
  {
    TLibraryFolderFixture::SetUp();
    ::OracleClientPath() = OraclePath;
  }
  void TearDown() override
  {
    // Also reached after a test that has already shut down, so a repeated call must do no harm. It
    // comes before the base class's TearDown, while the library folder is still set up, and covers
    // tests that stop early at a failed assertion.
    FinalizeModules();
    ::OracleClientPath().clear();
    TLibraryFolderFixture::TearDown();
  }

  QStringList Unloads() const { return LogLines.filter(u"unloaded "_s); }
  // Anchored at the start of the line, because "unloaded libcc.so" contains "loaded " too.
  QStringList Loads() const { return LogLines.filter(QRegularExpression(u"^loaded "_s)); }
};

TEST_F(DeverirInitializationTest, CompleteStartUpAndShutDown)
{
  InitializeModules();

  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(StartupComplete());
  // Neither the database clients nor libcurl are on the way to the first window.
  EXPECT_FALSE(AllClientsPresent);
  EXPECT_TRUE(LogLines.filter(u"released"_s).isEmpty());
  EXPECT_NE(LibCurlLoadState(), lsLoaded);
  // Nor the libraries that the first window does not call: they load on first use.
  EXPECT_EQ(Loads(), QStringList({u"loaded libcf.so"_s, u"loaded libstat.so"_s, u"loaded libcc.so"_s,
                                  u"loaded libupdater.so"_s}));
  // Start-up leaves this check to its caller. It is what turns AllClientsPresent from false to
  // true.
  EXPECT_TRUE(CheckDatabaseClients());
  EXPECT_TRUE(AllClientsPresent);
  ASSERT_NE(CCDeverir, nullptr);
  EXPECT_EQ(CCDeverir->FCCHandle, CCDeverirHandle);
  EXPECT_NE(CCDeverir->getContext(), 0u);
  ASSERT_NE(CONotificationCenter, nullptr);
  EXPECT_NE(CONotificationCenter->FCCHandle, 0u);
  EXPECT_EQ(Engine::OracleClientPath(), OraclePath);
  // Asking for the state is itself the first use and loads the library. Without this loop these
  // libraries would be missing from the unload list below.
  for (TLibraryLoadState (*firstUse)() :
       {LibEELoadState, LibVFLoadState, LibQDrawingLoadState, LibDVLoadState, QParserLoadState, ResChartsLoadState,
        ResXLLoadState, LibODBCLoadState, LibQBLoadState})
    EXPECT_EQ(firstUse(), lsLoaded);

  ASSERT_NE(CCDeverirFetchObjects, nullptr);
  EXPECT_EQ(CCDeverirFetchObjects->FCCHandle, CCDeverirHandle);

  FinalizeModules();

  EXPECT_EQ(CCDeverir, nullptr);
  EXPECT_EQ(CCDeverirFetchObjects, nullptr) << "no fetch can start on the released context";
  EXPECT_EQ(CONotificationCenter, nullptr);
  EXPECT_EQ(CCDeverirHandle, 0u);
  EXPECT_EQ(LibCCLoadState(), lsNotLoaded);
  EXPECT_EQ(LibCFLoadState(), lsNotLoaded);
  // The four libraries loaded at start leave in reverse order, so libcf.so goes after those loaded
  // later. The whole list is not the load order reversed, though: libupdater.so was loaded before
  // libqparser.so and still leaves first, and the ODBC library goes last.
  const QStringList expectedUnloads = {
    u"unloaded libqb.so"_s,      u"unloaded libresxl.so"_s, u"unloaded librescharts.so"_s, u"unloaded libupdater.so"_s,
    u"unloaded libqparser.so"_s, u"unloaded libdv.so"_s,    u"unloaded libqdrawing.so"_s,  u"unloaded libvf.so"_s,
    u"unloaded libee.so"_s,      u"unloaded libcc.so"_s,    u"unloaded libstat.so"_s,      u"unloaded libcf.so"_s,
    u"unloaded libodbc.so.2"_s};
  EXPECT_EQ(Unloads(), expectedUnloads);
  EXPECT_EQ(
    LogLines.filter(u"released"_s),
    QStringList({u"released the MySQL client"_s, u"released the Oracle client"_s, u"released the SQLite client"_s,
                 u"released the MongoDB client"_s, u"released the ODBC client"_s}));
}

// A worker blocked where no stop request reaches it does not hold the program's end: the end
// waits a few seconds, names the worker in the log and leaves the engine's context, which the
// worker may still be inside, to the end of the process.
TEST_F(DeverirInitializationTest, TheEndDoesNotWaitForeverForABlockedWorker)
{
  InitializeModules();
  ASSERT_NE(DeverirThreadCenter, nullptr);
  // Starts at zero, so the worker's acquire blocks until the test releases it.
  std::binary_semaphore blocked{0};
  // Shared with the worker, so the flag outlives this test's scope even if the final wait gives up
  // before the worker stores to it.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  DeverirThreadCenter->StartThread([&blocked, ended] {
    blocked.acquire();
    *ended = true;
  });
  QElapsedTimer clock;
  clock.start();

  FinalizeModules();

  // A generous ceiling that tells a bounded wait from an endless one, not the expected duration.
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_EQ(DeverirThreadCenter, nullptr);
  EXPECT_EQ(LogLines.filter(u"did not stop in time"_s).size(), 1) << LogLines.join(u'\n').toStdString();
  EXPECT_TRUE(LogLines.filter(u"released"_s).isEmpty());
  // The worker holds a reference to this local semaphore, so it has to be let go and seen to end
  // before the test returns.
  blocked.release();
  EXPECT_TRUE(PollUntil([&] { return ended->load(); }));
}

TEST_F(DeverirInitializationTest, UsageStatisticsLandInTheStatisticsFolder)
{
  InitializeDeverir();
  FinalizeDeverir();

  QFile log(GetStatsFolder() + u"usage.log"_s);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString text = QString::fromUtf8(log.readAll());
  // The log may hold earlier runs. Searching from the last start line on keeps their entries from
  // satisfying the checks.
  const qsizetype started = text.lastIndexOf(u" started"_s);
  ASSERT_GE(started, 0);
  const QString run = text.mid(started);
  for (const QString& line :
       {u"event Event:App:Launch"_s, u"library setting DBDir=***"_s,
        u"application setting App:Name=Deverir Dravent"_s, u"event Event:App:QuitCompleted"_s, u" stopped"_s})
    EXPECT_TRUE(run.contains(line)) << line.toStdString();
  EXPECT_LT(run.indexOf(u"Event:App:Launch"_s), run.indexOf(u"Event:App:QuitCompleted"_s));
  // The user's folders stay out of the usage data.
  EXPECT_FALSE(text.contains(GetStatsFolder())) << text.toStdString();
}

// One variant of libcc.so that lacks a client, the box it leads to, and whether the Oracle path
// had reached the engine by the time the check failed.
struct TMissingClient {
  const char* Variant;
  const char* Box;
  bool OraclePathHandedOver;
};

class MissingClientTest : public DeverirInitializationTest, public testing::WithParamInterface<TMissingClient> {};

// The checks run apart from start-up, after the first window: start-up completes, and the
// first missing client shows its box and fails the checks, once.
TEST_P(MissingClientTest, OneBoxNoLaterCheck)
{
  const TMissingClient& client = GetParam();
  // Must come before start-up, which loads libcc.so.
  UseVariant(QString::fromUtf8(client.Variant), u"libcc.so"_s);

  InitializeDeverir();
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
  EXPECT_NE(CCDeverir, nullptr);

  EXPECT_FALSE(CheckDatabaseClients());
  // Asked again on purpose: the answer stays false, and the single entry expected in Boxes shows
  // that no second box appears.
  EXPECT_FALSE(CheckDatabaseClients());
  EXPECT_EQ(Boxes, QStringList{QString::fromUtf8(client.Box)});
  EXPECT_FALSE(AllClientsPresent);
  EXPECT_EQ(Engine::OracleClientPath(), client.OraclePathHandedOver ? OraclePath : QString());

  FinalizeDeverir();
  // The same five release lines as after a full run, even though a check failed.
  EXPECT_EQ(LogLines.filter(u"released"_s).size(), 5);
  EXPECT_EQ(Unloads(), QStringList({u"unloaded libupdater.so"_s, u"unloaded libcc.so"_s, u"unloaded libstat.so"_s,
                                    u"unloaded libcf.so"_s}));
}

// The last field shows where the path is handed over: it is still empty when MySQL or PostgreSQL
// is missing and set from SQLite on. Moving the hand-over among the checks changes these values.
INSTANTIATE_TEST_SUITE_P(EachClient, MissingClientTest,
                         testing::Values(TMissingClient{"cc-no-mysql", "Missing required library MySQL", false},
                                         TMissingClient{"cc-no-pgsql", "Missing required library PostgreSQL", false},
                                         TMissingClient{"cc-no-sqlite", "Missing required library SQLite", true},
                                         TMissingClient{"cc-no-mongo", "Missing required library MongoDB", true},
                                         TMissingClient{"cc-no-javascript",
                                                        "Missing required library JavaScript engine", true},
                                         TMissingClient{"cc-no-odbc", "Missing required library ODBC", true}),
                         [](const auto& info) { return NameOf(info.param.Variant); });

// The library loads but yields no context. Start-up stops there with one box, and the missing
// unload line for libupdater.so shows that the later load was not reached.
TEST_F(DeverirInitializationTest, NilContextEndsStartUp)
{
  UseVariant(u"cc-nil-context"_s, u"libcc.so"_s);

  InitializeDeverir();

  EXPECT_EQ(Boxes, QStringList{u"Could not initialize LibCC"_s});
  EXPECT_EQ(CCDeverir, nullptr);
  EXPECT_EQ(CONotificationCenter, nullptr);
  EXPECT_FALSE(StartupComplete());
  FinalizeDeverir();
  EXPECT_TRUE(LogLines.filter(u"unloaded libupdater.so"_s).isEmpty());
}

// One missing entry is enough to keep the whole library out of use: no context is created, and
// shut-down logs no client release.
TEST_F(DeverirInitializationTest, CoreLibraryWithoutAnOrdinalIsNeverCalled)
{
  UseVariant(u"cc-no-getcontext"_s, u"libcc.so"_s);

  InitializeDeverir();

  EXPECT_EQ(Boxes, QStringList{u"LibCC function cannot be linked"_s});
  EXPECT_EQ(LibCCLoadState(), lsEntryMissing);
  EXPECT_FALSE(AllClientsPresent);
  EXPECT_EQ(CCDeverirHandle, 0u);
  EXPECT_FALSE(StartupComplete());
  FinalizeDeverir();
  EXPECT_TRUE(LogLines.filter(u"released"_s).isEmpty());
}

struct TMissingLibrary {
  const char* FileName;
  // The value expected from StartupComplete(). Among the libraries listed below, it is false just
  // for libcf.so.
  bool ProgramRuns;
  // The first use of a library that loads on first use; nil for one that loads at start.
  TLibraryLoadState (*FirstUse)();
};

class MissingLibraryTest : public DeverirInitializationTest, public testing::WithParamInterface<TMissingLibrary> {};

TEST_P(MissingLibraryTest, BoxNamesTheLibraryAndStartUpGoesOn)
{
  const QString fileName = QString::fromUtf8(GetParam().FileName);
  RemoveLibrary(fileName);

  InitializeModules();
  // A library that loads on first use must not be missed at start. Its box appears when the state
  // is asked for, so the count below is one in both cases.
  if (GetParam().FirstUse) {
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
    EXPECT_EQ(GetParam().FirstUse(), lsLibraryMissing);
  }

  ASSERT_EQ(Boxes.size(), 1) << Boxes.join(u'\n').toStdString();
  // Cut off before the next search, because the prefix already holds the file name and would
  // satisfy it without any reason from the system.
  const QString prefix = u"Missing required library "_s + fileName + u", "_s;
  EXPECT_TRUE(Boxes.first().startsWith(prefix)) << Boxes.first().toStdString();
  // The system's reason follows, naming the file it looked for.
  EXPECT_TRUE(Boxes.first().mid(prefix.size()).contains(fileName)) << Boxes.first().toStdString();
  EXPECT_EQ(StartupComplete(), GetParam().ProgramRuns);
  // The steps after the failing one still ran, up to the engine's context and facade.
  EXPECT_NE(CCDeverir, nullptr);
}

// libcc.so has a test of its own, since without it there is no context and the last expectation
// above could not hold.
INSTANTIATE_TEST_SUITE_P(
  EachLibrary, MissingLibraryTest,
  testing::Values(TMissingLibrary{"libcf.so", false, nullptr}, TMissingLibrary{"libstat.so", true, nullptr},
                  TMissingLibrary{"libupdater.so", true, nullptr}, TMissingLibrary{"libvf.so", true, LibVFLoadState},
                  TMissingLibrary{"libee.so", true, LibEELoadState}, TMissingLibrary{"libdv.so", true, LibDVLoadState},
                  TMissingLibrary{"libqparser.so", true, QParserLoadState},
                  TMissingLibrary{"libqdrawing.so", true, LibQDrawingLoadState},
                  TMissingLibrary{"libresxl.so", true, ResXLLoadState},
                  TMissingLibrary{"libqb.so", true, LibQBLoadState}),
  [](const auto& info) { return NameOf(info.param.FileName); });

// Contrast with the other libraries: losing this one leaves the context handle at zero and
// start-up incomplete, and no client is released at the end.
TEST_F(DeverirInitializationTest, MissingCoreLibrarySkipsChecksAndContext)
{
  RemoveLibrary(u"libcc.so"_s);

  InitializeDeverir();

  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes.first().startsWith(u"Missing required library libcc.so, "_s));
  EXPECT_EQ(CCDeverirHandle, 0u);
  EXPECT_FALSE(StartupComplete());
  FinalizeDeverir();
  EXPECT_TRUE(LogLines.filter(u"released"_s).isEmpty());
}

// Here the file is present but lacks one function. Box holds the complete text, as no reason from
// the system is added.
struct TMissingEntry {
  const char* Variant;
  const char* FileName;
  const char* Box;
  bool ProgramRuns;
  TLibraryLoadState (*FirstUse)();
};

class MissingEntryTest : public DeverirInitializationTest, public testing::WithParamInterface<TMissingEntry> {};

TEST_P(MissingEntryTest, BoxGivesTheBindingsEntryText)
{
  UseVariant(QString::fromUtf8(GetParam().Variant), QString::fromUtf8(GetParam().FileName));

  InitializeModules();
  if (GetParam().FirstUse) {
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
    // The state tells a file that was found but lacks a function from one that was not found,
    // which gives lsLibraryMissing.
    EXPECT_EQ(GetParam().FirstUse(), lsEntryMissing);
  }

  EXPECT_EQ(Boxes, QStringList{QString::fromUtf8(GetParam().Box)});
  EXPECT_EQ(StartupComplete(), GetParam().ProgramRuns);
}

// Each binding words its message in its own way and the comparison is exact, so a changed text in
// a binding has to be changed here as well.
INSTANTIATE_TEST_SUITE_P(
  EachBinding, MissingEntryTest,
  testing::Values(TMissingEntry{"cf-no-freestring", "libcf.so", "libcf function cfFreeString_wchar_t cannot linked",
                                false, nullptr},
                  TMissingEntry{"stat-no-formclosed", "libstat.so", "Libstat function cannot be linked", true, nullptr},
                  TMissingEntry{"vf-no-registercallback", "libvf.so", "VF function vf_registerCallback cannot linked",
                                true, LibVFLoadState},
                  TMissingEntry{"qdrawing-no-freestring", "libqdrawing.so",
                                "QDrawing function qdraw_freeString cannot be linked", true, LibQDrawingLoadState},
                  TMissingEntry{"qparser-no-idequote", "libqparser.so", "Cannot get function address of iDequote", true,
                                QParserLoadState}),
  [](const auto& info) { return NameOf(info.param.Variant); });

} // namespace
