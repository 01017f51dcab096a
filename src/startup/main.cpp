// Deverir Dravent: records the main thread, creates the application, brings the modules up in
// their fixed order, runs the program and takes the modules down again before the application
// object goes.
#include "startup/DeverirInitialization.h"
#include "startup/Localization.h"
#include "startup/MainThread.h"
#include "startup/ModuleInitialization.h"

#include <QApplication>

int main(int argc, char** argv)
{
  RecordMainThread();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Deverir Dravent"));
  InitializeModules();
  const bool complete = StartupComplete();
  if (complete)
    RegisterLocalizedTexts();
  FinalizeModules();
  return complete ? 0 : 1;
}
