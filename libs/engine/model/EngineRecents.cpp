/*
 * Keeps a list of recently opened workspace files for each context, in memory as workspace objects
 * and on disk as JSON. The first use of a context's list loads it from the file; adding, removing
 * and clearing then change the copy in memory, write the whole list back and post a notification
 * to the context. The lists sit behind one mutex, which Recents expects its caller to hold and
 * which is released before the notification goes out. The functions that take C strings refuse
 * null, convert the text and hand over to the QString ones.
 */
#include "model/EngineRecents.h"
#include "store/EngineDataFiles.h"

#include "model/EngineChartsWorkspace.h"
#include "model/EngineWorkspaceGroups.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <vector>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// One listed file: the key its path was turned into and the workspace object made for it. Object
// is 0 until one is made, or when making it failed.
struct TRecentEntry {
  QString Path;
  TDeverirHandle Object = 0;
};

struct TContextRecents {
  // Tells a list that was read and found empty from one that was not read yet.
  bool Loaded = false;
  std::vector<TRecentEntry> Entries;
};

std::mutex RecentsMutex;
// Guarded by RecentsMutex. A std::map leaves its elements in place when others are inserted, so
// the pointer Recents hands out stays valid while the lock is held.
std::map<TDeverirHandle, TContextRecents> RecentsByContext;

// Links the new object and its group both ways: the object names the group, and the group lists
// the object. Without write access the object is returned unfilled, or 0 when none was made.
TDeverirHandle MakeWorkspaceObject(TDeverirHandle context, const QString& path)
{
  RegisterChartsObjectTypes();
  const TDeverirHandle group = LocalWorkspaceGroupOfFile(ContextLocalProjectOf(context), path);
  const TDeverirHandle object = CreateObject(TObjectType(ChartsType::Workspace), 0);
  const TDeverirHandle accessor = object ? BeginAccess(object, TAccessKind::ReadWrite) : 0;
  if (!accessor)
    return object;
  const QFileInfo file(path);
  // completeBaseName cuts the last suffix only: "sales.north.json" gives "sales.north".
  WriteProperty(accessor, WorkspaceProp::Name, file.completeBaseName(), -1);
  WriteProperty(accessor, WorkspaceProp::DisplayName, file.completeBaseName(), -1);
  WriteProperty(accessor, WorkspaceProp::Path, path, -1);
  WriteProperty(accessor, WorkspaceProp::IsExternalWorkspace, true, -1);
  // A file that is gone still gets its name and path, but no size or times.
  if (file.exists()) {
    WriteProperty(accessor, WorkspaceProp::FileSize, int64_t(file.size()), -1);
    // In the form an open workspace's times have, which the program reads back as times.
    WriteProperty(accessor, WorkspaceProp::CreateTime,
                  FileTimeText(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime()), -1);
    WriteProperty(accessor, WorkspaceProp::ModifyTime, FileTimeText(file.lastModified()), -1);
  }
  // A file that stands in a group of the workspace files names it.
  if (group)
    WriteProperty(accessor, WorkspaceProp::VirtualGroup, THandleRef{group}, -1);
  EndAccess(accessor);
  if (group)
    TObjectWriter(group).Add(VirtualGroupProp::Objects, THandleRef{object});
  return object;
}

void Save(const std::vector<TRecentEntry>& entries)
{
  QJsonArray files;
  for (const TRecentEntry& entry : entries)
    files.append(QJsonObject{{u"path"_s, entry.Path}});
  const QString path = RecentWorkspacesFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes beside the target and replaces it on commit, so a write that fails leaves the
  // former list in place.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"files"_s, files}}).toJson());
    file.commit();
  }
}

// The context's list, read from the file the first time; the caller holds RecentsMutex.
TContextRecents* Recents(TDeverirHandle context)
{
  if (ContextObject(context) == 0)
    return nullptr;
  TContextRecents& recents = RecentsByContext[context];
  if (!recents.Loaded) {
    // Set before reading, so a missing or damaged file counts as an empty list and is not tried
    // again for this context.
    recents.Loaded = true;
    for (const QString& path : ReadRecentWorkspacePaths())
      recents.Entries.push_back({path, MakeWorkspaceObject(context, path)});
  }
  return &recents;
}

// The workspace objects of the context's recent list, most recent first; none for a handle that
// is no live context.
std::vector<TDeverirHandle> RecentObjects(TDeverirHandle context)
{
  const std::lock_guard lock(RecentsMutex);
  std::vector<TDeverirHandle> objects;
  if (TContextRecents* recents = Recents(context))
    for (const TRecentEntry& entry : recents->Entries)
      objects.push_back(entry.Object);
  return objects;
}

// Tells the program's observers that the list is ready to read again.
void PostRecentListFetched(TDeverirHandle context)
{
  NotificationPostToContext(context, "OrvantaRecentListFetched", ContextObject(context), nullptr);
}

} // namespace

QString RecentWorkspacesFile() { return EngineDataFolder() + u"/recent-workspaces.json"_s; }

QStringList ReadRecentWorkspacePaths()
{
  QFile file(RecentWorkspacesFile());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QStringList paths;
  // Each step of this chain gives an empty value when the type is wrong, so a damaged file reads
  // as no entries.
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value(u"files"_s).toArray()) {
    const QString path = value.toObject().value(u"path"_s).toString();
    if (path.isEmpty())
      continue;
    // Lists written before paths were made canonical may name one file several ways.
    const QString key = RecentWorkspaceKey(path);
    if (!paths.contains(key) && paths.size() < RecentWorkspaceLimit)
      paths.append(key);
  }
  return paths;
}

QString RecentWorkspaceKey(const QString& path)
{
  const QFileInfo file(path);
  const QString canonical = file.canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist; "/a/./b/../c.json" is then only
  // cleaned to "/a/c.json".
  return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

bool AddRecentWorkspace(TDeverirHandle context, const QString& path)
{
  if (path.isEmpty())
    return false;
  const QString key = RecentWorkspaceKey(path);
  {
    const std::lock_guard lock(RecentsMutex);
    TContextRecents* recents = Recents(context);
    if (!recents)
      return false;
    // A listed entry moves to the front together with its object, so its handle stays the same;
    // only a new path, or one without an object, gets one made.
    TRecentEntry entry{key, 0};
    for (auto it = recents->Entries.begin(); it != recents->Entries.end(); ++it)
      if (it->Path == key) {
        entry = *it;
        recents->Entries.erase(it);
        break;
      }
    if (!entry.Object)
      entry.Object = MakeWorkspaceObject(context, key);
    recents->Entries.insert(recents->Entries.begin(), entry);
    if (recents->Entries.size() > size_t(RecentWorkspaceLimit))
      recents->Entries.resize(RecentWorkspaceLimit);
    Save(recents->Entries);
  }
  // The program's lists follow at once, not only at the next start.
  PostRecentListFetched(context);
  return true;
}

bool RemoveRecentWorkspace(TDeverirHandle context, const QString& path)
{
  const QString key = RecentWorkspaceKey(path);
  {
    const std::lock_guard lock(RecentsMutex);
    TContextRecents* recents = Recents(context);
    if (!recents || path.isEmpty())
      return false;
    const auto listed = std::find_if(recents->Entries.begin(), recents->Entries.end(),
                                     [&](const TRecentEntry& entry) { return entry.Path == key; });
    if (listed == recents->Entries.end())
      return false;
    recents->Entries.erase(listed);
    Save(recents->Entries);
  }
  PostRecentListFetched(context);
  return true;
}

void ObtainRecentChartsWorkspaces(TDeverirHandle context, TDeverirHandle* workspaces)
{
  if (!workspaces)
    return;
  *workspaces = 0;
  if (ContextObject(context) == 0)
    return;
  *workspaces = PtrVectorCreate();
  for (const TDeverirHandle workspace : RecentObjects(context))
    PtrVectorAppend(*workspaces, workspace);
}

uint8_t AddRecentChartsWorkspace(TDeverirHandle context, const char* path)
{
  return path && AddRecentWorkspace(context, QString::fromUtf8(path));
}

uint8_t RemoveRecentChartsWorkspace(TDeverirHandle context, const char* path)
{
  return path && RemoveRecentWorkspace(context, QString::fromUtf8(path));
}

// Going through Recents marks the list as loaded, so the old entries do not come back from the
// file later, even when saving the empty list failed.
void RemoveAllRecents(TDeverirHandle context)
{
  {
    const std::lock_guard lock(RecentsMutex);
    TContextRecents* recents = Recents(context);
    if (!recents)
      return;
    recents->Entries.clear();
    Save(recents->Entries);
  }
  PostRecentListFetched(context);
}

// Fetching the recent list of the context itself: the engine keeps the list, so fetching it
// only announces it as fetched, as the core library does once its list is loaded.
uint8_t FetchRecents(TDeverirHandle context, TDeverirHandle hContainer)
{
  if (ContextObject(context) == 0 || hContainer != ContextObject(context))
    return 0;
  // The result is dropped: the call makes sure the list is loaded before observers are told of it.
  RecentObjects(context);
  PostRecentListFetched(context);
  return 1;
}

} // namespace Engine
