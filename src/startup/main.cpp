// Deverir Dravent: prepares the heap for large pages, records the main thread, creates the
// application, brings the modules up in their fixed order, runs the main block and takes the
// modules down again before the application object goes.
#include "startup/MainBlock.h"
#include "core/MainThread.h"
#include "core/StoredSecrets.h"
#include "platform/SessionBus.h"
#include "startup/LargePageHeap.h"
#include "startup/ModuleInitialization.h"

#include "ProductInfo.h"

#include <QApplication>

int main(int argc, char** argv)
{
  PrepareLargePageHeap();
  RecordMainThread();
  // Without a session bus, the libraries that ask for one would each start dbus-launch.
  MarkAbsentSessionBus();
  QApplication application(argc, argv);
  QApplication::setApplicationName(ApplicationTitle.toString());
  // The key ring is asked for the key of the saved passwords when a secret is first used, so
  // that start-up waits for no Secret Service before the first window.
  SetSecretKeyring(DesktopSecretKeyring());
  InitializeModules();
  const int exitCode = RunMainBlock();
  FinalizeModules();
  return exitCode;
}
