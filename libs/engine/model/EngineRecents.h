// The recent workspace files of a context: the files the user opened last, most recent first,
// kept across runs in "recent-workspaces.json" under the engine's data folder
// ($XDG_DATA_HOME/deverir-dravent). Each file is a charts workspace object (name, display name
// and path) below the context object, made once per path and context, so that the program's
// wrappers stay bound to one handle for as long as the file stays listed.
//
// A file is listed once, under its canonical path, however it was named when opened.
// The list holds at most RecentWorkspaceLimit files; adding one more drops the oldest. A file
// whose record cannot be read is left out; a list file that cannot be written keeps the list in
// memory only. All of it may run on any thread.
#pragma once

#include "cc_engine.h"

#include <QString>
#include <QStringList>

namespace Engine {

inline constexpr int RecentWorkspaceLimit = 50;

QString RecentWorkspacesFile();

// Puts path in front of the list (moving it when it is listed already) and saves the list;
// false for an empty path or a dead context. Emptying the list (removeAllRecents) saves it too
// and tells the program's observers.
bool AddRecentWorkspace(TDeverirHandle context, const QString& path);
// Takes path (or the file it names by another spelling) out of the list, saves it and tells the
// observers; false when it was not listed.
bool RemoveRecentWorkspace(TDeverirHandle context, const QString& path);

// The one spelling of a file's path that the list keeps: links and "." or ".." resolved while
// the file exists, the cleaned absolute path of a file that is gone.
QString RecentWorkspaceKey(const QString& path);

// The paths of the saved list in its order, as the next run reads them.
QStringList ReadRecentWorkspacePaths();

} // namespace Engine
