/*
 * Keeps a JSON object on disk that maps each workspace path to an object of connection names and
 * chosen files. Nothing stays in memory between calls: the file is read anew each time, and a
 * change rewrites it whole. One mutex spans the read, the change and the write, so two threads
 * cannot lose each other's entries.
 */
#include "store/EngineLinkedFileCache.h"

#include "store/EngineDataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

std::mutex CacheMutex;

QString CacheFile() { return EngineDataFolder() + u"/linked-files.json"_s; }

// Workspaces are told apart by their full cleaned path.
QString WorkspaceKey(const QString& workspacePath) { return QFileInfo(workspacePath).absoluteFilePath(); }

// The whole cache: workspace path to an object of connection name to file. A file that cannot be
// read or parsed counts as empty.
QJsonObject ReadCache()
{
  QFile file(CacheFile());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

void WriteCache(const QJsonObject& cache)
{
  QDir().mkpath(EngineDataFolder());
  // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
  // leaves the previous cache in place.
  QSaveFile file(CacheFile());
  if (!file.open(QIODevice::WriteOnly))
    return;
  file.write(QJsonDocument(cache).toJson());
  file.commit();
}

} // namespace

std::map<QString, QString> CachedLinkedFiles(const QString& workspacePath)
{
  if (workspacePath.isEmpty())
    return {};
  const std::lock_guard lock(CacheMutex);
  const QJsonObject files = ReadCache().value(WorkspaceKey(workspacePath)).toObject();
  std::map<QString, QString> cached;
  // Values that are not strings read as empty text and are skipped together with the empty ones.
  for (auto it = files.begin(); it != files.end(); ++it)
    if (const QString file = it.value().toString(); !file.isEmpty())
      cached.emplace(it.key(), file);
  return cached;
}

void CacheLinkedFile(const QString& workspacePath, const QString& connection, const QString& file)
{
  if (workspacePath.isEmpty())
    return;
  const std::lock_guard lock(CacheMutex);
  QJsonObject cache = ReadCache();
  const QString key = WorkspaceKey(workspacePath);
  // A workspace without an entry gives an empty object here, so its first file creates the entry.
  QJsonObject files = cache.value(key).toObject();
  files.insert(connection, file);
  cache.insert(key, files);
  WriteCache(cache);
}

void ForgetCachedLinkedFiles(const QString& workspacePath)
{
  if (workspacePath.isEmpty())
    return;
  const std::lock_guard lock(CacheMutex);
  QJsonObject cache = ReadCache();
  // A workspace with nothing kept leaves the file untouched.
  if (!cache.contains(WorkspaceKey(workspacePath)))
    return;
  cache.remove(WorkspaceKey(workspacePath));
  WriteCache(cache);
}

} // namespace Engine
