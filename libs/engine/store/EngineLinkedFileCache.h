// The files the user pointed a workspace's missing database files at, kept per workspace file in
// the user's data folder (linked-files.json) so that a later start reads them again. The
// workspace file itself is never written.
//
// Threads: any thread; reads and writes of the file are serialised.
#pragma once

#include <QString>

#include <map>

namespace Engine {

// Connection name to the file the user chose for it, for the workspace file at workspacePath;
// empty when none is kept.
std::map<QString, QString> CachedLinkedFiles(const QString& workspacePath);
// Keeps file as the connection's file for the workspace.
void CacheLinkedFile(const QString& workspacePath, const QString& connection, const QString& file);
// Forgets every file kept for the workspace.
void ForgetCachedLinkedFiles(const QString& workspacePath);

} // namespace Engine
