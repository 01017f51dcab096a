#include "startup/MainBlock.h"

#include "core/ApplicationTermination.h"
#include "core/CommandLineRoutines.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/UtilityRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "icons/StoredThemeIcons.h"
#include "model/UsageStatistics.h"
#include "platform/InstanceChannel.h"
#include "shell/UpdateDialog.h"
#include "shell/VexmoreMainForm.h"
#include "startup/DeverirInitialization.h"
#include "startup/SplashForm.h"
#include "startup/StartupImageThreads.h"
#include "startup/TerminationSignals.h"
#include "startup/UpdateRoutines.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "ProductInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;

// The text given to the application, with which the captions of its windows end.

QStringList ProgramArguments() { return QCoreApplication::arguments().mid(1); }

// The engine context and its facade and the parser: without any of them the program ends after
// the boxes that start-up showed. The database clients are checked later (CheckDatabaseClients).
bool StartupPassed() { return CCDeverirHandle != 0 && StartupComplete(); }

// "-uri" with a URI of another program: that URI, in the core library's form, goes to the
// shell where it may, and this process has nothing more to do.
bool RedirectsUri(const QStringList& arguments)
{
  if (arguments.size() != 2 || arguments[0].toLower() != u"-uri"_s)
    return false;
  QString uri = arguments[1];
  if (!CCDeverir->needToRedirectURI(uri))
    return false;
  if (IsShellOpenableUri(uri))
    ShellOpen(uri, QString(), QCoreApplication::applicationDirPath());
  return true;
}

TCommandFlags ClassifyCommandLine(const QStringList& arguments)
{
  TCommandFlags flags;
  if (arguments.isEmpty())
    return flags;
  flags.isValid = CCDeverir->commandManagerIsValidCommand();
  if (!flags.isValid)
    return flags;
  flags.isBackground = CCDeverir->commandManagerShouldRunJobInBackground();
  flags.isSetupContext = CCDeverir->commandManagerShouldRunJobInSetupContext();
  flags.isNewInstance = CCDeverir->commandManagerShouldRunJobWithNewInstance();
  return flags;
}

void BackgroundCommandJob()
{
  CCDeverir->fetchContext(true);
  CCDeverir->commandManagerExecuteCommand();
  DeverirThreadCenter->Queue([] { QCoreApplication::quit(); });
}

void ForegroundCommandJob() { CCDeverir->commandManagerExecuteCommand(); }

// As when the user closes the last window; the loop ends even where a window stays open.
void EndLikeLastWindowClosed()
{
  QApplication::closeAllWindows();
  // Not quit(): that asks every window again, and one busy with a worker would refuse.
  QCoreApplication::exit(0);
}

void RestartSelf() { QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); }

// A workspace window that was still asking its workspace whether it may close when the loop
// ended (SIGTERM ends it at once) goes now: its workspace's service must be given back before
// the engine ends, never left to the end of the process. It keeps its open tabs for the next
// start first, as a window that closed in order did.
void FreeRemainingWorkspaceWindows()
{
  QList<QPointer<TChartsWorkspaceDesignForm>> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* workspaceWindow = qobject_cast<TChartsWorkspaceDesignForm*>(window);
        workspaceWindow && !window->parentWidget())
      windows.append(workspaceWindow);
  for (const QPointer<TChartsWorkspaceDesignForm>& window : windows) {
    if (window)
      window->SaveOpenedTabs();
    delete window.data();
  }
}

int RunBackgroundCommand()
{
  EndImageThreadLimit();
  if (!CheckDatabaseClients())
    return ExitFailure;
  DeverirThreadCenter->StartThread(BackgroundCommandJob);
  QApplication::exec();
  return ExitSuccess;
}

// A second start whose command line the running instance did not take opens its own window;
// the user learns why there are now two.
void ShowHandOffFailure()
{
  WShowWarning(u"%1 is already running but did not answer, so this start opened a window of its own."_s.arg(
    ApplicationTitle.toString()));
}

int RunUserInterface(bool foregroundJob, bool otherInstanceRunning, bool handOffFailed)
{
  InitializeUpdater();
  ApplyUpdaterProxySettings();
  QGuiApplication::setApplicationDisplayName(ApplicationTitle.toString());
  auto mainForm = std::make_unique<TVexmoreMainForm>();
  if (foregroundJob)
    DeverirThreadCenter->StartThread(ForegroundCommandJob);
  OpenStartupWorkspaceForm();
  if (const QString path = WorkspacePathOfCommandLine(ProgramArguments()); !path.isEmpty())
    OpenWorkspaceFileInCurrentForm(path, 0);
  FreeSplash();
  EndImageThreadLimit();
  SendUsageEvent(u"Event:App:LaunchCompleted"_s);
  // Once the first window is up: the icons it rendered kept for the next start, the cloud sync,
  // the update check and the desktop registrations, then the database clients, a missing one
  // ending the program after its box.
  bool clientsPresent = true;
  QTimer::singleShot(0, mainForm.get(), [&clientsPresent, otherInstanceRunning, handOffFailed] {
    if (handOffFailed)
      ShowHandOffFailure();
    KeepStoredThemeIcons();
    AfterFirstShowStartUp(otherInstanceRunning);
    clientsPresent = CheckDatabaseClients();
    if (!clientsPresent)
      EndLikeLastWindowClosed();
  });
  QApplication::exec();
  SendUsageEvent(u"Event:App:Quit"_s);
  NotifyUpdaterOnQuit();
  // The windows closed in the loop's last turn go now, before the engine they used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FreeRemainingWorkspaceWindows();
  // A restarted program must not hand its start to this one.
  FreeUpdateDialog();
  mainForm.reset();
  if (!clientsPresent)
    return ExitFailure;
  if (RestartRequested)
    RestartSelf();
  return ExitSuccess;
}

} // namespace

bool OffersToRunningInstance(const TCommandFlags& flags)
{
  return !flags.isValid || (!flags.isSetupContext && !flags.isNewInstance);
}

TStartOutcome DecideStartOutcome(const QStringList& arguments, const TCommandFlags& flags, bool instanceFound)
{
  if (OffersToRunningInstance(flags) && instanceFound)
    return TStartOutcome::HandOff;
  if (flags.isValid && flags.isBackground)
    return flags.isSetupContext ? TStartOutcome::EndAfterSetup : TStartOutcome::BackgroundJob;
  const bool foregroundJob = !arguments.isEmpty() && flags.isValid && !flags.isSetupContext;
  return foregroundJob ? TStartOutcome::UserInterfaceWithForegroundJob : TStartOutcome::UserInterface;
}

bool FindRunningInstance(bool handOff)
{
  if (!handOff)
    return IsInstanceListening(TVexmoreMainForm::HandOffChannelName());
  // The running instance has a working folder of its own: a workspace file goes by its full path.
  QStringList arguments = ProgramArguments();
  if (const QString path = WorkspacePathOfCommandLine(arguments); !path.isEmpty())
    arguments = {path};
  return SendToRunningInstance(TVexmoreMainForm::HandOffChannelName(), BuildCopyDataPayload(arguments));
}

int RunMainBlock()
{
  const TTerminationSignals terminationSignals(EndLikeLastWindowClosed);
  if (!StartupPassed())
    return ExitFailure;
  RegisterLocalizedTexts();
  const QStringList arguments = ProgramArguments();
  if (arguments.isEmpty() && StartPendingUpdate())
    return ExitSuccess;
  if (RedirectsUri(arguments))
    return ExitSuccess;

  const bool runningInstanceFound = FindRunningInstance(false);
  const TCommandFlags flags = ClassifyCommandLine(arguments);
  const bool offered = OffersToRunningInstance(flags);
  const bool handedOff = offered && FindRunningInstance(true);
  const TStartOutcome outcome = DecideStartOutcome(arguments, flags, handedOff);
  if (outcome == TStartOutcome::HandOff)
    return ExitSuccess;
  // An instance listened but did not take the command line after the sender's tries.
  const bool handOffFailed = offered && runningInstanceFound;

  if (!CCDeverir->setupContext(flags.isBackground, !runningInstanceFound))
    return ExitFailure;
  switch (outcome) {
  case TStartOutcome::BackgroundJob:
    return RunBackgroundCommand();
  case TStartOutcome::UserInterface:
    return RunUserInterface(false, runningInstanceFound, handOffFailed);
  case TStartOutcome::UserInterfaceWithForegroundJob:
    return RunUserInterface(true, runningInstanceFound, handOffFailed);
  case TStartOutcome::EndAfterSetup:
    return CheckDatabaseClients() ? ExitSuccess : ExitFailure;
  case TStartOutcome::HandOff:
    break;
  }
  return ExitSuccess;
}
