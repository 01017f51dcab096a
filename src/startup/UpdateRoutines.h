// The program's side of the updater library at start and at exit: starting a package that a
// previous run downloaded, telling the library who we are and how to reach the network, and
// that the program quits. Main thread only. Every routine does nothing (StartPendingUpdate
// answers False) while the library is not loaded.
#pragma once

#include <QString>

// The data folder, without a trailing delimiter: where the update dialog stores a package.
QString GetUpdatesFolder();
// "orvanta3_en_x64_update.zip".
QString BuildUpdatePackageFileName();

// Hands a waiting package to the library when the package file lies in the updates folder;
// True only when the library then answered True, and the program must end so that the library
// can install. The program never starts the package itself.
bool StartPendingUpdate();
void InitializeUpdater();
// Again after the options dialog saved the options.
void ApplyUpdaterProxySettings();
void NotifyUpdaterOnQuit();
