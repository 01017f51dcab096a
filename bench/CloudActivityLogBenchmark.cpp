// The activity log of a cloud project of 10,000 activities paged to its end, page by page as Load
// More asks: the time from the ask until the page's entries stand laid out in the list, beside the
// raw fetch of the same page from the tests' cloud service through the same client call on the
// calling thread (ratio printed). Then the process's memory with 10,000 entries in the list
// against with 500: entries that recycle their controls keep it flat.
//
// Run pinned: taskset -c 12-14 deverir-bench-cloud-activity-log
#include "InterleavedRounds.h"
#include "PeakMemory.h"
#include "WindowServices.h"

#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/DeverirSyncActivityLogActivityFrame.h"
#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CMProject.h"
#include "model/CMProjectObjectTypeRows.h"
#include "startup/CloudHttpTransport.h"

#include "cloud/EngineCloudObjects.h"
#include "store/EngineObjectStore.h"

#include "support/CloudTestService.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// 10,000 unless --activities=N asks for another count.
int ActivityCount = 10000;
// ActivityCount / PageSize is the number of pages, so this sets both the number of rounds and how
// far each of them pages.
constexpr int PageSize = 50;
// The list must hold exactly this many entries at some point for the first memory reading, so it
// has to be a multiple of PageSize: 500 is reached after the first page and nine more of 50.
constexpr int FirstEntries = 500;
const QString Password = u"correct horse battery"_s;

TInterleavedRounds Rounds;
// Filled by the benchmark and printed by RunAndReport after it. Both readings are megabytes above
// ProcessBefore, so they leave out what the process held before the log filled.
double MemoryAtFirst = 0;
double MemoryAtEnd = 0;
double ProcessBefore = 0;
int EntriesAtEnd = 0;

// The time also serves as the id, so activities need distinct times to stay distinct. The tag
// names u and w match the placeholders of the template content "[u] edited [w]" given to the
// service in TSetup.
QJsonObject Activity(const TCloudTestAccount& user, qint64 time, int i)
{
  return {{u"activityId"_s, QString::number(time)},
          {u"templateId"_s, u"edited"_s},
          {u"time"_s, time},
          {u"tags"_s, QJsonArray{QJsonObject{{u"type"_s, u"ui"_s},
                                             {u"name"_s, u"u"_s},
                                             {u"value"_s, user.UserUuid},
                                             {u"firstName"_s, user.FirstName},
                                             {u"lastName"_s, user.LastName},
                                             {u"userId"_s, user.UserId}},
                                 QJsonObject{{u"type"_s, u"text"_s}, {u"name"_s, u"w"_s},
                                             {u"value"_s, u"Workspace %1"_s.arg(i)}}}}};
}

// Project stays null when sign-in, the sync or the search for the project fails; the benchmark has
// to check it before using the rest.
struct TSetup {
  TCloudTestService Service{false};
  TDeverirHandle Cloud = 0;
  TCMProject* Project = nullptr;
  QString ProjectUuid;

  TSetup()
  {
    RegisterCloudObjectTypeRows();
    RegisterProjectObjectTypeRows();
    const TCloudTestAccount owner = Service.AddAccount({u"user@example.com"_s, Password});
    ProjectUuid = Service.AddProject(owner.UserId, u"Sales"_s);
    Service.SetActivityTemplates(
      u"en"_s, {QJsonObject{{u"templateId"_s, u"edited"_s}, {u"content"_s, u"[u] edited [w]"_s}}});
    QList<QJsonObject> activities;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Newest first, one second apart: activity 0 lies 1 s before now, activity 9,999 lies 10,000 s
    // before it. That keeps the ids unique and gives paging by time stamp an unambiguous order.
    for (int i = 0; i < ActivityCount; ++i)
      activities.append(Activity(owner, now - qint64(i + 1) * 1000, i));
    Service.SetActivities(ProjectUuid, activities);
    RegisterCloudHttpTransport();
    CCDeverir->deverirSyncSetPublicCloudAddress(Service.Address());
    Cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, Service.Address(), true);
    CCDeverir->deverirSyncSignIn(Cloud, owner.UserId, Password, nullptr);
    if (!CCDeverir->deverirSyncIsSignedIn(u"public"_s) || !CCDeverir->deverirSyncBigSync(Cloud, false, false, false, nullptr))
      return;
    if (TCMBase* cloud = ObtainCMBase(Cloud, true)) {
      const TCMReadAccess access(*cloud);
      cloud->fetchProperties();
    }
    for (const TDeverirHandle project : Engine::ReadChildren(Cloud, Engine::CloudProp::Children))
      if (auto* wrapper = dynamic_cast<TCMProject*>(ObtainCMBase(project, true))) {
        {
          // The read access is held only for the fetch; its scope ends before the fetched UUID is
          // compared.
          const TCMReadAccess access(*wrapper);
          wrapper->fetchProperties();
        }
        // A project that does not match keeps the wrapper found earlier, so the order of the
        // children does not matter.
        Project = wrapper->FCloudProjectUUID_Cache == ProjectUuid ? wrapper : Project;
      }
  }
  ~TSetup()
  {
    // Signing out comes while Service is still alive, since members are destroyed only after this
    // body has run.
    CCDeverir->deverirSyncSignOut(Cloud, nullptr);
    UnregisterProjectObjectTypeRows();
    UnregisterCloudObjectTypeRows();
  }
};

// Serves the main thread until the list is done loading; false when it never is.
bool ServeUntilLoaded(TDeverirSyncActivityLogActivityFrame* list, const std::function<bool()>& done)
{
  const QDeadlineTimer deadline(30000);
  while (!done() && !deadline.hasExpired()) {
    // Returns as soon as no events are pending, or after 5 ms of them, so each pass also gets to
    // serve the calls of worker threads and to check the deadline again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    DeverirThreadCenter->ServeSynchronize();
  }
  // The page's entries laid out and drawn.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Paints at once instead of posting a paint event, so a caller's clock includes the drawing.
  list->repaint();
  // Asked once more, so a page that arrived in the last pass before the deadline still counts.
  return done();
}

void ActivityLogPagesBesideRawFetch(benchmark::State& state)
{
  TSetup setup;
  if (!setup.Project) {
    state.SkipWithError("the account did not sign in or its project is not listed");
    return;
  }
  TBaseForm host;
  auto* log = new TDeverirSyncActivityLog(&host);
  log->SetParentFormID(host.FormID());
  log->SetForProjectActivity(true);
  log->PrepareShow();
  host.resize(420, 800);
  log->resize(420, 800);
  host.show();
  // Taken with the window already shown but no project set, so the window itself is not counted as
  // memory of the entries.
  ProcessBefore = ResidentMegabytes();
  log->SetProject(setup.Project);
  log->ReloadActivities();
  TDeverirSyncActivityLogActivityFrame* list = log->ProjectActivityFrame();
  if (!ServeUntilLoaded(list, [&] { return list->EntryCount() == PageSize; })) {
    state.SkipWithError("the first page did not arrive");
    return;
  }
  // The raw side keeps its own position, starting where the list's first page ended, so its nth
  // fetch asks for the same page as the nth Load More.
  int64_t rawStamp = list->LastTimeStamp();
  const auto logSide = [&] {
    const qsizetype before = list->EntryCount();
    QElapsedTimer clock;
    clock.start();
    list->DoLoadMore();
    // Loading can also end without new entries; an unchanged count is treated as a failure rather
    // than timed as a very fast page.
    if (!ServeUntilLoaded(list, [&] { return !list->IsLoadingMore(); }) || list->EntryCount() == before) {
      state.SkipWithError("a page did not arrive");
      return -1.0;
    }
    const double seconds = SecondsSince(clock);
    // Read after the seconds were taken, so the memory reading is not part of the timing.
    if (list->EntryCount() == FirstEntries)
      MemoryAtFirst = ResidentMegabytes() - ProcessBefore;
    return seconds;
  };
  const auto rawSide = [&] {
    QElapsedTimer clock;
    clock.start();
    QJsonArray page;
    bool noMore = false;
    const bool fetched = CCDeverir->deverirSyncActivityFetchEntries(
      setup.Cloud, setup.ProjectUuid, QString(), TCloudActivityPageKind::Older, rawStamp, PageSize, page, &noMore);
    const double seconds = SecondsSince(clock);
    if (!fetched || page.isEmpty()) {
      state.SkipWithError("the raw fetch failed");
      return -1.0;
    }
    // The next fetch asks for entries older than the last one of this page. This runs after the
    // clock was read.
    rawStamp = page.last().toObject().value(u"oldest_timestamp").toInteger();
    return seconds;
  };
  Rounds.Run(state, logSide, rawSide);
  // The rest of the pages, to the end.
  while (list->LoadMoreButton()->isVisibleTo(list) && list->EntryCount() < ActivityCount) {
    const qsizetype before = list->EntryCount();
    list->DoLoadMore();
    if (!ServeUntilLoaded(list, [&] { return !list->IsLoadingMore(); }) || list->EntryCount() == before)
      break;
  }
  EntriesAtEnd = int(list->EntryCount());
  MemoryAtEnd = ResidentMegabytes() - ProcessBefore;
  // Deletes the log before its parent form goes, which also takes it off the form's children, so
  // it is not deleted twice.
  delete log;
  // Worker threads finish before setup is destroyed on return, which signs out and ends the
  // service.
  DeverirThreadCenter->WaitThreadsTerminate();
}

// The activities asked for, taken out of the arguments.
void TakeActivityCount(int& argc, char** argv)
{
  // Arguments are compacted in place: kept starts at 1 to leave the program name and never passes
  // i, so no unread argument is overwritten. A count that is no number reads as 0 and becomes the
  // minimum, 2,000.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument.startsWith("--activities="))
      ActivityCount = std::max(argument.mid(13).toInt(), 4 * FirstEntries);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
}

int RunAndReport(int& argc, char** argv)
{
  // Has to come before the registration, which derives its iterations from the count: 10,000 / 50
  // / 2 gives 100 rounds, leaving 5,050 entries in the list with the first page. The minimum of
  // 2,000 gives 20 rounds and 1,050 entries, still past FirstEntries.
  TakeActivityCount(argc, argv);
  // Half the pages interleaved with their raw fetch, the rest paged to the end.
  benchmark::RegisterBenchmark("CloudActivityLog/page-into-the-list-beside-raw-fetch", ActivityLogPagesBesideRawFetch)
    ->Apply(InterleavedTiming)
    ->Iterations(ActivityCount / PageSize / 2);
  if (!StartBenchmarks(argc, argv))
    return 1;
  const int result = RunBenchmarksWithWindowServices();
  // Nothing is printed when no round was completed, as after a failed setup or when a filter left
  // the benchmark out.
  if (Rounds.Rounds() > 0) {
    std::printf("activity log of %d activities, pages of %d, medians of %d interleaved rounds: page into the list "
                "%.2f ms, raw fetch of the page %.2f ms, ratio %.3f (goal at most 1.5)\n",
                ActivityCount, PageSize, Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
    std::printf("memory over the process before the log filled: %.1f MB at %d entries, %.1f MB at %d entries, "
                "ratio %.2f (goal at most 2; peak %.0f MB)\n",
                MemoryAtFirst, FirstEntries, MemoryAtEnd, EntriesAtEnd,
                MemoryAtFirst > 0 ? MemoryAtEnd / MemoryAtFirst : 0.0, PeakResidentMegabytes());
  }
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  return RunInThrowawayApplication(argc, argv, [&] { return RunAndReport(argc, argv); });
}
