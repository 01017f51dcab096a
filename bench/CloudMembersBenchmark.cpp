// The members dialog of a project of 500 members (and 500 more users it may add) on the public
// cloud, from its opening until its list first paints, beside the raw fetch of the same lists
// (members and candidates) from the tests' cloud service through the same client on the calling
// thread: ratio printed. Then the heap the dialog holds while its list shows (over the heap just
// before it opened, the median of three opens) at 2,000 objects in the project and again after
// it grew to 20,000: the objects are not the dialog's, so the figure stays flat; the process's
// heap, which holds the service's objects, is printed beside it to show that they grew.
//
// Run pinned: taskset -c 12-14 deverir-bench-cloud-members
#include "InterleavedRounds.h"
#include "PeakMemory.h"
#include "WindowServices.h"

#include "cloud/CloudMembersForm.h"
#include "core/DeverirThreadCenter.h"
#include "core/MainThread.h"
#include "engine/CCDeverir.h"
#include "startup/CloudHttpTransport.h"

#include "support/CloudTestService.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int MemberCount = 500;
constexpr int CandidateCount = 500;
constexpr int FirstObjects = 2000;
constexpr int GrownObjects = 20000;
const QString Password = u"correct horse battery"_s;

TInterleavedRounds Rounds;
double MemoryAtFirst = 0;
double MemoryAtGrown = 0;
double ProcessAtFirst = 0;
double ProcessAtGrown = 0;

// Marks the first paint of the list once its rows are there.
class TFirstPaint : public QObject {
public:
  TFirstPaint(TDeverirSyncManageProjectMembersForm& form) : FForm(form)
  {
    form.MemberFormView->viewport()->installEventFilter(this);
  }
  bool Painted = false;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint && FForm.Members()->rowCount() == MemberCount && !FForm.FLoadingLabel->isVisible())
      Painted = true;
    return false;
  }

private:
  TDeverirSyncManageProjectMembersForm& FForm;
};

struct TSetup {
  TCloudTestService Service{false};
  TDeverirHandle Cloud = 0;
  TCloudProjectInfo Project;
  QString OwnerUuid;
  bool Ready = false;

  TSetup()
  {
    const TCloudTestAccount owner = Service.AddAccount({u"user@example.com"_s, Password});
    OwnerUuid = owner.UserUuid;
    const QString project = Service.AddProject(owner.UserId, u"Sales"_s);
    for (int i = 1; i < MemberCount; ++i) {
      const TCloudTestAccount member = Service.AddAccount(
        {u"member-%1@example.com"_s.arg(i), Password, u"Member"_s, u"Number %1"_s.arg(i)});
      Service.AddMember(project, {member.UserUuid, member.UserId, 1 + i % 3, true});
    }
    for (int i = 0; i < CandidateCount; ++i)
      Service.AddAccount({u"candidate-%1@example.com"_s.arg(i), Password, u"Candidate"_s, u"Number %1"_s.arg(i)});
    AddObjects(project, 0, FirstObjects);
    RegisterCloudHttpTransport();
    CCDeverir->deverirSyncSetPublicCloudAddress(Service.Address());
    Cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, Service.Address(), true);
    CCDeverir->deverirSyncSignIn(Cloud, owner.UserId, Password, nullptr);
    Project = {project, u"Sales"_s, owner.UserUuid, CloudProjectRightsFull};
    Ready = CCDeverir->deverirSyncIsSignedIn(u"public"_s);
  }
  ~TSetup() { CCDeverir->deverirSyncSignOut(Cloud, nullptr); }

  void AddObjects(const QString& project, int from, int to)
  {
    for (int i = from; i < to; ++i)
      Service.AddObject(project, {QString(), i % 2 ? u"connection"_s : u"chartsWorkspace"_s, u"Object %1"_s.arg(i), 1,
                                  QByteArray(256, 'x')});
  }
};

// Opens the dialog and serves the main thread until its list first paints; its seconds, or -1.
// heapWhileShown: the process's heap in use then.
double OpenUntilFirstPaint(TSetup& setup, double* heapWhileShown = nullptr)
{
  QElapsedTimer clock;
  clock.start();
  auto* form = new TDeverirSyncManageProjectMembersForm;
  TFirstPaint paint(*form);
  form->PrepareShow(setup.Cloud, setup.Project);
  form->show();
  const QDeadlineTimer deadline(30000);
  while (!paint.Painted && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    DeverirThreadCenter->ServeSynchronize();
  }
  const double seconds = SecondsSince(clock);
  if (heapWhileShown)
    *heapWhileShown = HeapInUseMegabytes();
  delete form;
  DeverirThreadCenter->WaitThreadsTerminate();
  return paint.Painted ? seconds : -1.0;
}

// The heap one open of the dialog holds while its list shows, over the heap before it opened:
// the median of three opens, each after the one before was closed and its workers ended.
double DialogHeapMegabytes(TSetup& setup)
{
  std::array<double, 3> held{};
  for (double& megabytes : held) {
    const double before = HeapInUseMegabytes();
    double shown = before;
    OpenUntilFirstPaint(setup, &shown);
    megabytes = shown - before;
  }
  std::sort(held.begin(), held.end());
  return held[1];
}

void MembersDialogBesideRawFetch(benchmark::State& state)
{
  TSetup setup;
  if (!setup.Ready) {
    state.SkipWithError("the account did not sign in");
    return;
  }
  const auto dialogSide = [&] {
    const double seconds = OpenUntilFirstPaint(setup);
    if (seconds < 0)
      state.SkipWithError("the members dialog did not paint its list");
    return seconds;
  };
  const auto rawSide = [&] {
    QElapsedTimer clock;
    clock.start();
    QList<STCloudProjectMemberInfo> members;
    QList<STCloudProjectMemberCandidateInfo> candidates;
    const bool fetched =
      CCDeverir->deverirSyncProjectMemberFetchMembersWithInfo(setup.Cloud, setup.Project.projectUUID, members) &&
      CCDeverir->deverirSyncProjectMemberFetchCandidatesCached(setup.Cloud, setup.Project.projectUUID, 500, candidates);
    const double seconds = SecondsSince(clock);
    if (!fetched || members.size() != MemberCount) {
      state.SkipWithError("the raw fetch failed");
      return -1.0;
    }
    return seconds;
  };
  Rounds.Run(state, dialogSide, rawSide);

  // The dialog's heap at 2,000 objects, then at 20,000.
  ProcessAtFirst = HeapInUseMegabytes();
  MemoryAtFirst = DialogHeapMegabytes(setup);
  setup.AddObjects(setup.Project.projectUUID, FirstObjects, GrownObjects);
  ProcessAtGrown = HeapInUseMegabytes();
  MemoryAtGrown = DialogHeapMegabytes(setup);
}

BENCHMARK(MembersDialogBesideRawFetch)
  ->Name("CloudMembers/dialog-until-first-paint-beside-raw-fetch")
  ->Apply(InterleavedTiming)
  ->MinTime(4);

// The benchmarks the arguments select, then their figures.
int RunAndReport(int& argc, char** argv)
{
  if (!StartBenchmarks(argc, argv))
    return 1;
  const int result = RunBenchmarksWithWindowServices();
  if (Rounds.Rounds() > 0) {
    std::printf("members dialog of %d members (%d candidates), medians of %d interleaved rounds: dialog until first "
                "paint %.2f ms, raw fetch of the lists %.2f ms, ratio %.3f (goal at most 1.5)\n",
                MemberCount, CandidateCount, Rounds.Rounds(), Rounds.MedianMeasured() * 1000,
                Rounds.MedianYardstick() * 1000, Rounds.MedianRatio());
    std::printf("heap the dialog holds while its list shows (median of three opens): %.2f MB at %d objects, %.2f MB "
                "at %d objects (the process's heap, the service's objects in it: %.1f MB, then %.1f MB; peak "
                "resident %.0f MB)\n",
                MemoryAtFirst, FirstObjects, MemoryAtGrown, GrownObjects, ProcessAtFirst, ProcessAtGrown,
                PeakResidentMegabytes());
  }
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  return RunInThrowawayApplication(argc, argv, [&] { return RunAndReport(argc, argv); });
}
