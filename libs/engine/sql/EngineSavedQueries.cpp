/*
 * Keeps a connection's saved queries as .sql files in a folder and mirrors them as query objects
 * under the server object. The files lead: saving and copying change the folder first, then
 * FetchServerQueries brings the object list into line with it. Renaming and deleting change the
 * file first and then the one object, so a failed file operation leaves the tree as it was.
 * ConnectionDataFolder decides where the files live.
 */
#include "sql/EngineSavedQueries.h"
#include "store/EngineDataFiles.h"

#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

const QString QuerySuffix = u".sql"_s;

// Folder names are made under one lock, so that two threads never give a connection two.
std::mutex& DataFolderLock()
{
  static std::mutex lock;
  return lock;
}

// Empty text stands for a property that is absent or not text, so callers treat both as not set.
QString QueryText(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(object, property);
  const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
  return text ? *text : QString();
}

TValueMap QueryValues(const QFileInfo& file)
{
  // Only the last suffix is cut from the name, so "a.b.sql" becomes "a.b". Where the file system
  // records no birth time, the time of the last metadata change is used.
  return {
    {QueryProp::Name, file.completeBaseName()},
    {QueryProp::FileSize, int64_t(file.size())},
    {QueryProp::CreateTime, FileTimeText(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime())},
    {QueryProp::ModifyTime, FileTimeText(file.lastModified())},
    {QueryProp::AccessTime, FileTimeText(file.lastRead())},
    {QueryProp::Path, file.absoluteFilePath()}};
}

QString QueryFileError(TDeverirHandle server, const QString& name, const QString& cause)
{
  // The cause continues the sentence after the query's name, so it must begin with a verb.
  return ServerErrorText(server, u"the query \"%1\" %2"_s.arg(name, cause));
}

} // namespace

// Gives the folder for a connection's files, or empty text when the object is no server or,
// without make, when no folder name has been assigned yet. A chosen path counts only if it is
// absolute; otherwise a generated name under the data folder is used.
QString ConnectionDataFolder(TDeverirHandle server, bool make)
{
  if (!IsServerType(ObjectTypeOf(server)))
    return {};
  const std::lock_guard lock(DataFolderLock());
  // A folder the user chose for the connection holds its files as it stands.
  if (const QString chosen = QueryText(server, ServerProp::SettingsSavePath); QDir::isAbsolutePath(chosen)) {
    if (make)
      QDir().mkpath(chosen);
    return QDir::cleanPath(chosen);
  }
  QString name = QueryText(server, ServerProp::DataFolder);
  if (name.isEmpty()) {
    if (!make)
      return {};
    // The random name is stored on the server object, so later calls reach the same folder.
    // Reading and setting it both happen under the lock.
    name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    TObjectWriter(server).Set(ServerProp::DataFolder, name);
  }
  const QString folder = EngineDataFolder() + u"/connections/"_s + name;
  if (make)
    QDir().mkpath(folder);
  return folder;
}

bool CheckQueryName(const QString& name, QString& error) { return CheckDataFileName(u"query"_s, name, error); }

// Matches files to existing query objects by name, so an object whose file is still there keeps
// its handle. Gone objects are removed, new ones inserted, the list reordered, and the kept ones
// refreshed.
bool FetchServerQueries(TDeverirHandle server, QString& error)
{
  if (!IsServerType(ObjectTypeOf(server)))
    return false;
  const QString folder = ConnectionDataFolder(server, false);
  QFileInfoList files;
  if (!folder.isEmpty() && QFileInfo::exists(folder)) {
    const QDir dir(folder);
    // A missing folder counts as holding no queries, but an unreadable one stops here, before the
    // tree is touched, so that its queries are not taken for deleted.
    if (!dir.isReadable()) {
      error = ServerErrorText(server, u"the folder of its saved queries (%1) cannot be read."_s.arg(folder));
      return false;
    }
    files = dir.entryInfoList({u"*"_s + QuerySuffix}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  }
  const std::optional<TPropertyValue> held = ReadObjectProperty(server, ServerProp::Queries);
  const TObjectList existing = held ? std::get<TObjectList>(*held) : TObjectList{};
  std::map<QString, TDeverirHandle> byName;
  for (const TDeverirHandle query : existing)
    byName.emplace(QueryText(query, QueryProp::Name), query);
  const TDeverirHandle accessor = BeginAccess(server, TAccessKind::ReadWrite);
  if (!accessor)
    return false;
  // Queries whose file is gone leave; new files come in; then the list takes the folder's order.
  TObjectList current, ordered, kept;
  for (const QFileInfo& file : files)
    if (const auto found = byName.find(file.completeBaseName()); found != byName.end()) {
      // Matched names leave byName, so what remains there after the loop are the objects without a
      // file. A 0 marks a file that still needs an object, at the same index as in files.
      ordered.push_back(found->second);
      kept.push_back(found->second);
      byName.erase(found);
    } else
      ordered.push_back(0);
  for (const auto& [name, gone] : byName)
    RemoveObject(0, accessor, ServerProp::Queries, gone, false);
  // current tracks the order of the object list through the steps below: the kept objects in their
  // old order, then new ones as they are appended.
  for (const TDeverirHandle query : existing)
    if (std::find(kept.begin(), kept.end(), query) != kept.end())
      current.push_back(query);
  for (size_t i = 0; i < ordered.size(); ++i)
    if (ordered[i] == 0) {
      ordered[i] = InsertNewObjectWith(accessor, ServerProp::Queries, ObjectTypeNumber::Query, -1,
                                       QueryValues(files[qsizetype(i)]));
      current.push_back(ordered[i]);
    }
  // Moves each object to its place from the front on, repeating each move in current so that the
  // next index is right. With a and c kept and b new, current is a, c, b; at i = 1, b is found at
  // 2 and moved to 1, which gives a, b, c.
  for (size_t i = 0; i < ordered.size(); ++i) {
    const size_t at = size_t(std::find(current.begin(), current.end(), ordered[i]) - current.begin());
    if (at == i || at >= current.size())
      continue;
    ReorderValue(accessor, ServerProp::Queries, TPropertyKind::Objects, int64_t(at), int64_t(i));
    current.erase(current.begin() + at);
    current.insert(current.begin() + i, ordered[i]);
  }
  EndAccess(accessor);
  // New objects received their values on insertion; the kept ones may have a changed size or
  // times.
  for (const TDeverirHandle query : kept)
    if (const TDeverirHandle writer = BeginAccess(query, TAccessKind::ReadWrite)) {
      WriteValues(writer, QueryValues(QFileInfo(QueryText(query, QueryProp::Path))));
      EndAccess(writer);
    }
  return true;
}

// Writes the file, replacing a query of the same name, and returns its object, or 0 on failure.
// The object comes from refreshing the whole list and looking the name up.
TDeverirHandle SaveQuery(TDeverirHandle server, const QString& name, const QString& text, QString& error)
{
  if (!IsServerType(ObjectTypeOf(server)) || !CheckQueryName(name, error))
    return 0;
  const QString folder = ConnectionDataFolder(server, true);
  QSaveFile file(folder + u'/' + name + QuerySuffix);
  // QSaveFile puts the new content in place only on commit, so a failed write leaves an earlier
  // file intact.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    error = QueryFileError(server, name, u"cannot be saved: "_s + file.errorString());
    return 0;
  }
  if (!FetchServerQueries(server, error))
    return 0;
  const std::optional<TPropertyValue> held = ReadObjectProperty(server, ServerProp::Queries);
  for (const TDeverirHandle query : held ? std::get<TObjectList>(*held) : TObjectList{})
    if (QueryText(query, QueryProp::Name) == name)
      return query;
  return 0;
}

TDeverirHandle SaveQueryCopy(TDeverirHandle server, const QString& name, const QString& text, QString& error)
{
  if (!IsServerType(ObjectTypeOf(server)) || !CheckQueryName(name, error))
    return 0;
  const QString folder = ConnectionDataFolder(server, true);
  QString free = name;
  // Each try starts from the original name: if "report" and "report (2)" exist, the result is
  // "report (3)". Passing both values in one arg call keeps a "%2" inside the name from being
  // replaced.
  for (int n = 2; QFileInfo::exists(folder + u'/' + free + QuerySuffix); ++n)
    free = u"%1 (%2)"_s.arg(name, QString::number(n));
  return SaveQuery(server, free, text, error);
}

bool ReadQueryText(TDeverirHandle query, QString& text, QString& error)
{
  if (ObjectTypeOf(query) != ObjectTypeNumber::Query)
    return false;
  QFile file(QueryText(query, QueryProp::Path));
  if (!file.open(QIODevice::ReadOnly)) {
    error =
      QueryFileError(ServerOf(query), QueryText(query, QueryProp::Name), u"cannot be read: "_s + file.errorString());
    return false;
  }
  text = QString::fromUtf8(file.readAll());
  return true;
}

// The file stays in its folder and only its name changes. A target that exists is refused, and
// that includes the query's present name.
bool RenameQuery(TDeverirHandle query, const QString& newName, QString& error)
{
  if (ObjectTypeOf(query) != ObjectTypeNumber::Query || !CheckQueryName(newName, error))
    return false;
  const TDeverirHandle server = ServerOf(query);
  const QFileInfo old(QueryText(query, QueryProp::Path));
  const QString target = old.absolutePath() + u'/' + newName + QuerySuffix;
  if (QFileInfo::exists(target)) {
    error = QueryFileError(server, newName, u"exists already."_s);
    return false;
  }
  if (!QFile::rename(old.absoluteFilePath(), target)) {
    error = QueryFileError(server, QueryText(query, QueryProp::Name), u"cannot be renamed."_s);
    return false;
  }
  if (const TDeverirHandle writer = BeginAccess(query, TAccessKind::ReadWrite)) {
    // The old name is recorded before WriteValues overwrites it.
    WriteProperty(writer, QueryProp::OldName, QueryText(query, QueryProp::Name), -1);
    WriteValues(writer, QueryValues(QFileInfo(target)));
    EndAccess(writer);
  }
  return true;
}

bool DeleteQuery(TDeverirHandle query, QString& error)
{
  if (ObjectTypeOf(query) != ObjectTypeNumber::Query)
    return false;
  const TDeverirHandle server = ServerOf(query);
  const QString path = QueryText(query, QueryProp::Path);
  // A file that is already gone counts as deleted, so the object can still be removed.
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    error = QueryFileError(server, QueryText(query, QueryProp::Name), u"cannot be deleted."_s);
    return false;
  }
  if (const TDeverirHandle writer = BeginAccess(server, TAccessKind::ReadWrite)) {
    RemoveObject(0, writer, ServerProp::Queries, query, false);
    EndAccess(writer);
  }
  return true;
}

// Copies the files of one connection into the other's folder and refreshes the receiver's list.
// Files of the same name are replaced and others there stay; on a failure, the copies already made
// remain.
bool CopySavedQueries(TDeverirHandle from, TDeverirHandle to, QString& error)
{
  const QString source = ConnectionDataFolder(from, false);
  if (source.isEmpty() || !QFileInfo::exists(source))
    return FetchServerQueries(to, error);
  const QString target = ConnectionDataFolder(to, true);
  // A connection moved with the folder the user chose for it finds its files where they are.
  if (QFileInfo(source) == QFileInfo(target))
    return FetchServerQueries(to, error);
  // Unreadable files are not filtered out here, so one of them makes the copy fail instead of
  // being skipped.
  for (const QFileInfo& file : QDir(source).entryInfoList({u"*"_s + QuerySuffix}, QDir::Files)) {
    const QString copy = target + u'/' + file.fileName();
    // QFile::copy does not overwrite, so an existing file has to go first.
    QFile::remove(copy);
    if (!QFile::copy(file.absoluteFilePath(), copy)) {
      error = QueryFileError(to, file.completeBaseName(), u"cannot be copied."_s);
      return false;
    }
  }
  return FetchServerQueries(to, error);
}

} // namespace Engine
