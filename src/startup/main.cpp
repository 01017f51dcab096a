// Deverir Dravent: records the main thread, creates the application, brings the modules up in
// their fixed order, runs the main block and takes the modules down again before the
// application object goes.
#include "startup/MainBlock.h"
#include "core/MainThread.h"
#include "core/StoredSecrets.h"
#include "startup/ModuleInitialization.h"

#include "ProductInfo.h"

#include <QApplication>

int main(int argc, char** argv)
{
  RecordMainThread();
  QApplication application(argc, argv);
  QApplication::setApplicationName(ApplicationTitle.toString());
  // The key of the saved passwords is looked up here, on the main thread, before any engine
  // thread asks for it.
  SetSecretKeyring(DesktopSecretKeyring());
  UserEngineSecretKeyText();
  InitializeModules();
  const int exitCode = RunMainBlock();
  FinalizeModules();
  return exitCode;
}
