/*
 * Runs window benchmarks inside nested layers: the environment is redirected first, then the
 * application is made, then the sample is prepared, and last the services go up around the
 * benchmark run. Each layer returns 1 early when its own step fails, so the inner ones never
 * start. The services are reached through process-wide pointers to objects on the stack, valid
 * only while the benchmarks run.
 */
#include "WindowServices.h"

#include "InterleavedRounds.h"
#include "LargeSample.h"

#include "core/DeverirThreadCenter.h"
#include "core/MainThread.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "startup/DeverirInitialization.h"
#include "startup/EngineCallbacks.h"
#include "workspace/WhatsNew.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

bool UseThrowawayHome(const QTemporaryDir& home)
{
  if (!home.isValid())
    return false;
  const QByteArray root = home.path().toLocal8Bit();
  // The final 1 overwrites values already set; without it the user's own folders would stay in
  // use.
  setenv("HOME", root.constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  setenv("XDG_RUNTIME_DIR", root.constData(), 1);
  return true;
}

int RunBenchmarksWithWindowServices()
{
  LoadLibCC();
  if (LibCCLoadState() != lsLoaded) {
    std::fprintf(stderr, "the core library did not load\n");
    return 1;
  }
  TCCDeverir facade;
  facade.FCCHandle = LibCC::contextCreate(DeverirApplicationCode);
  CCDeverir = &facade;
  TDeverirThreadCenter threads;
  DeverirThreadCenter = &threads;
  TCONotificationCenter center(facade.FCCHandle);
  CONotificationCenter = &center;
  LibCC::registerCallbacks(&EngineCallbackSet());
  RegisterChartsObjectTypeRows();
  InitializeImageCollections();
  SetMessagePresenter([](const QString& message, int) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
  // Closing the last window between rounds would otherwise ask the application to quit.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // The throwaway home is a later start's: the modal welcome window of a first start would wait
  // for an answer nobody gives.
  MarkWelcomeScreenShown();

  RunBenchmarks();

  // Worker threads must end before the pointers and the library they may use go away.
  threads.WaitThreadsTerminate();
  SetMessagePresenter({});
  FinalizeImageCollections();
  UnregisterChartsObjectTypeRows();
  CONotificationCenter = nullptr;
  DeverirThreadCenter = nullptr;
  CCDeverir = nullptr;
  LibCC::contextRelease(facade.FCCHandle);
  UnloadLibCC();
  return 0;
}

int RunInThrowawayApplication(int& argc, char** argv, const std::function<int()>& run)
{
  // Declared before the application, so the folder is removed only after the application is
  // destroyed.
  QTemporaryDir home;
  if (!UseThrowawayHome(home))
    return 1;
  // Qt picks its platform plugin in the QApplication constructor, so this must come before it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  RecordMainThread();
  return run();
}

int RunWindowBenchmarksOnLargeSample(int argc, char** argv, QString& workspacePath, long long& rows,
                                     const std::function<bool(const char* argument)>& takeOther)
{
  return RunInThrowawayApplication(argc, argv, [&] {
    TLargeSample sample;
    workspacePath = StartLargeSampleBenchmarks(argc, argv, sample, takeOther);
    if (workspacePath.isEmpty())
      return 1;
    // The sample ends with this lambda, so its row count is copied out for the caller.
    rows = sample.Rows;
    return RunBenchmarksWithWindowServices();
  });
}
