/*
 * Keeps a project's snippets in step with JSON files, one per snippet, and adds a built-in set
 * that has no files. FetchProjectSnippets merges presets and the files of the user's folder into
 * the project's list, matching them by key. Saves from the user and from a cloud service meet in
 * SaveSnippetFile, which writes the file first and the object after it. TSnippetValues carries the
 * contents between objects, presets and JSON. Objects are changed through an accessor that is
 * begun, written through and ended. Placeholders are ranges of bytes in the code's UTF-8 text.
 */
#include "sql/EngineSnippets.h"
#include "store/EngineDataFiles.h"

#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineServers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

const QString SnippetSuffix = u".json"_s;
// Starts the key of a preset, as in ":preset:Get Key". Snippets from files have their absolute
// path as key, and such a path does not begin with a colon, so the two cannot clash in one list.
const QString PresetKeyPrefix = u":preset:"_s;

// The connection types the presets are written for, as TCCConnType numbers.
enum TPresetConnType : int32_t { General = 0, MySql = 1, PostgreSql = 2, Sqlite = 4, MongoDb = 8, Redis = 11 };

// A built-in snippet as plain literals; PresetValues turns it into the form that snippets read
// from files have.
struct TPreset {
  const char* Name;
  int32_t ConnType;
  const char* Label;
  const char* Remarks;
  const char* Code;
  // Each word must occur in Code: PresetValues searches for it there, and a missing word would
  // give the location -1.
  std::vector<const char*> Placeholders; // words of the code, each marked at its first place
};

const std::vector<TPreset>& Presets()
{
  // Built on the first call and kept until the program ends, so the references and literal
  // pointers handed out stay valid.
  static const std::vector<TPreset> presets{
    {"Select Rows",
     General,
     "General",
     "The first rows of a table.",
     "SELECT * FROM table_name LIMIT 100;",
     {"table_name"}},
    {"Block Comment", General, "Comment", "A comment over several lines.", "/*\n  comment\n*/", {"comment"}},
    {"Case Expression",
     General,
     "Flow Control",
     "A value chosen by a condition.",
     "CASE WHEN condition THEN result ELSE other_result END",
     {"condition", "result", "other_result"}},
    {"If Then",
     MySql,
     "Flow Control",
     "A statement run when a condition holds (in a routine).",
     "IF condition THEN\n  statement;\nEND IF;",
     {"condition", "statement"}},
    {"Recursive Query",
     PostgreSql,
     "General",
     "Rows that refer to rows of the same table.",
     "WITH RECURSIVE tree AS (\n  SELECT id, parent_id FROM table_name WHERE parent_id IS NULL\n  UNION ALL\n"
     "  SELECT t.id, t.parent_id FROM table_name t JOIN tree ON t.parent_id = tree.id\n)\nSELECT * FROM tree;",
     {"table_name"}},
    {"Table Columns", Sqlite, "General", "The columns of a table.", "PRAGMA table_info(table_name);", {"table_name"}},
    {"Find Documents",
     MongoDb,
     "Collection Method",
     "The documents of a collection that match a filter.",
     "db.collection.find({ field: value })",
     {"collection", "field", "value"}},
    {"Get Key", Redis, "General", "The value of a key.", "GET key", {"key"}},
  };
  return presets;
}

TSnippetValues PresetValues(const TPreset& preset)
{
  TSnippetValues values{QString::fromUtf8(preset.Name),
                        preset.ConnType,
                        QString::fromUtf8(preset.Label),
                        QString::fromUtf8(preset.Remarks),
                        QString::fromUtf8(preset.Code),
                        {},
                        true};
  // The search runs over bytes, not QString characters, because ParseSnippetFile also measures
  // placeholders in UTF-8 bytes. For "GET key" the word "key" gives location 4 and length 3; for
  // "Select Rows" the word "table_name" gives 14 and 10.
  const QByteArray code(preset.Code);
  for (const char* word : preset.Placeholders)
    values.Placeholders.emplace_back(code.indexOf(word), int64_t(qstrlen(word)));
  return values;
}

QString SnippetFileTime(const QDateTime& time)
{
  // An invalid time, such as one the file system does not record, becomes an empty text. The
  // others are given in local time.
  return time.isValid() ? time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

// An empty path stands for a preset: it gets an empty path and size 0, and no times at all. For a
// file, the values are read from disk at the moment of the call, so a save has to call this after
// writing.
TValueMap SnippetFileInfo(const QString& path)
{
  if (path.isEmpty())
    return {{SnippetProp::Path, QString()}, {SnippetProp::FileSize, int64_t(0)}};
  const QFileInfo file(path);
  // The path is made absolute because IsFileInTheWay and SaveSnippetFile compare it as text with
  // other absolute paths. Where the file system keeps no birth time, the time of the last metadata
  // change takes its place.
  return {{SnippetProp::Path, file.absoluteFilePath()},
          {SnippetProp::FileSize, int64_t(file.size())},
          {SnippetProp::CreateTime,
           SnippetFileTime(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime())},
          {SnippetProp::ModifyTime, SnippetFileTime(file.lastModified())},
          {SnippetProp::AccessTime, SnippetFileTime(file.lastRead())}};
}

// Writes the values through a read-write accessor; the placeholders replace those it held.
void WriteSnippetValues(TDeverirHandle accessor, const TSnippetValues& values)
{
  WriteValues(accessor, {{SnippetProp::Name, values.Name},
                         {SnippetProp::ConnType, values.ConnType},
                         {SnippetProp::Label, values.Label},
                         {SnippetProp::Comment, values.Remarks},
                         {SnippetProp::Text, values.Code},
                         {SnippetProp::IsPreset, values.IsPreset}});
  // The old ranges go first, since the new ones are inserted as fresh objects and would otherwise
  // add up with each save. Handles of the former ranges are therefore of no use after a write,
  // which is why FetchProjectSnippets avoids needless ones.
  RemoveAllObjects(0, accessor, SnippetProp::Placeholders, false);
  for (const auto& [location, length] : values.Placeholders)
    InsertNewObjectWith(accessor, SnippetProp::Placeholders, ObjectTypeNumber::Range, -1,
                        {{RangeProp::Location, location}, {RangeProp::Length, length}});
}

// Writes the values and the extra properties within one access, so both belong to the same change.
// The result is false when no access to the snippet can be begun, which SaveSnippetFile reports as
// an object that is gone.
bool WriteSnippet(TDeverirHandle snippet, const TSnippetValues& values, const TValueMap& extra)
{
  const TDeverirHandle accessor = BeginAccess(snippet, TAccessKind::ReadWrite);
  if (!accessor)
    return false;
  WriteSnippetValues(accessor, values);
  WriteValues(accessor, extra);
  EndAccess(accessor);
  return true;
}

// A snippet listed under its key, with what its file says about it.
struct TListedSnippet {
  // The identity by which FetchProjectSnippets pairs this entry with a listed object: a prefixed
  // name for a preset, the absolute path for a file.
  QString Key;
  TSnippetValues Values;
  TValueMap FileInfo;
};

// Gathers presets first and then the files of the user's folder; nothing in the project is touched
// yet. The folders of cloud projects are not read here.
std::vector<TListedSnippet> ReadSnippetFolder(QStringList& errors)
{
  std::vector<TListedSnippet> listed;
  for (const TPreset& preset : Presets())
    listed.push_back({PresetKeyPrefix + QString::fromUtf8(preset.Name), PresetValues(preset), SnippetFileInfo({})});
  ReadDataFolder(SnippetFolder(), SnippetSuffix, u"snippet"_s, errors,
                 [&listed](const QFileInfo& info, const QByteArray& text, QString& error) {
                   TSnippetValues values;
                   if (!ParseSnippetFile(text, values, error))
                     return false;
                   // The JSON holds no name, so the file's name decides: "my.query.json" gives
                   // "my.query", as just the last suffix is cut off. Renaming the file on disk
                   // thus renames the snippet, and also changes its key.
                   values.Name = info.completeBaseName();
                   listed.push_back({info.absoluteFilePath(), values, SnippetFileInfo(info.absoluteFilePath())});
                   return true;
                 });
  return listed;
}

// A cloud project's snippets are kept in a folder of the project's own below the user's, so that
// no other project lists them and no snippet of the user's is written over by one of the service.
// Empty when the project's UUID cannot name a folder.
QString SnippetFolderOf(TDeverirHandle project)
{
  // An empty UUID marks a project of the user's own. Any other becomes part of a path and
  // therefore has to pass the same check as a file name.
  const QString cloudProject = ReadText(project, ProjectProp::CloudProjectUUID);
  if (cloudProject.isEmpty())
    return SnippetFolder();
  QString error;
  return CheckDataFileName(u"project"_s, cloudProject, error) ? SnippetFolder() + u"/cloud/"_s + cloudProject
                                                              : QString();
}

// Whether a snippet file in the way of a save is kept: always in the user's folder, where a file
// that cannot be read is listed nowhere and stays; in a cloud project's folder only when one of
// the project's snippets is kept in it (an older copy of one the service no longer has may go).
bool IsFileInTheWay(TDeverirHandle project, const QString& path)
{
  if (!QFileInfo::exists(path))
    return false;
  if (ReadText(project, ProjectProp::CloudProjectUUID).isEmpty())
    return true;
  // A file left in the cloud project's folder that no listed snippet points to does not block the
  // save and is written over.
  const TObjectList listed = ReadChildren(project, ProjectProp::Snippets);
  return std::any_of(listed.begin(), listed.end(), [&path](TDeverirHandle snippet) {
    return ReadText(snippet, SnippetProp::Path) == path;
  });
}

// Writes the snippet's file and then the listed snippet: target, or a new snippet of the project
// (added) that is listed with its key and the marks given at once, so that no list read meanwhile
// takes it for one whose file is gone.
int32_t SaveSnippetFile(TSnippetValues values, TDeverirHandle project, TDeverirHandle target, const TValueMap& marks,
                        TDeverirHandle& added, QString& error)
{
  // Target is 0 for a new snippet, so the check for presets applies to overwriting alone. Saving a
  // preset's values as a new snippet passes, and IsPreset is cleared below so that the copy can be
  // edited.
  if (target && ReadPlain<bool>(target, SnippetProp::IsPreset).value_or(false)) {
    error = u"The preset snippet \"%1\" is read-only: save a copy of it instead."_s.arg(
      ReadText(target, SnippetProp::Name));
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  if (!CheckSnippetName(values.Name, error))
    return CC_DESIGN_FORM_SAVE_FAILED;
  values.IsPreset = false;
  const QString folder = SnippetFolderOf(project);
  if (folder.isEmpty()) {
    error = u"The project's snippets cannot be kept in a folder of its UUID."_s;
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  const QString path = QDir(folder).absoluteFilePath(values.Name + SnippetSuffix);
  const QString oldPath = target ? ReadText(target, SnippetProp::Path) : QString();
  // Saving under the same name gives the same path and skips the check, as the snippet's own file
  // is naturally there. For a new snippet oldPath is empty, so the check is made each time.
  if (path != oldPath && IsFileInTheWay(project, path)) {
    error = u"A snippet named \"%1\" exists already (%2)."_s.arg(values.Name, path);
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  if (!WriteDataFile(folder, path, SnippetFileText(values), u"snippet"_s, values.Name, error))
    return CC_DESIGN_FORM_SAVE_FAILED;
  // After a rename the old file is removed, but not before the new one has been written: a failed
  // write returns above and leaves the old file in place.
  if (!oldPath.isEmpty() && oldPath != path)
    QFile::remove(oldPath);
  TValueMap extra = SnippetFileInfo(path);
  // The key has to have the form that ReadSnippetFolder builds, the absolute path. With any other
  // form the next FetchProjectSnippets would not recognise the object, would remove it and would
  // insert a second one.
  extra.emplace(SnippetProp::Key, QFileInfo(path).absoluteFilePath());
  extra.insert(marks.begin(), marks.end());
  // An existing object takes the new values, file details and marks in one access and keeps its
  // handle; added stays untouched in that case.
  if (target)
    return WriteSnippet(target, values, extra) ? CC_DESIGN_FORM_SAVE_OK : CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  const TDeverirHandle accessor = BeginAccess(project, TAccessKind::ReadWrite);
  const TDeverirHandle child =
    accessor ? InsertNewObjectWith(accessor, ProjectProp::Snippets, ObjectTypeNumber::Snippet, -1, extra) : 0;
  EndAccess(accessor);
  // The contents follow in an access of their own, on the child instead of the project, once the
  // one on the project has ended. Added is set after both have succeeded.
  if (!child || !WriteSnippet(child, values, {}))
    return CC_DESIGN_FORM_SAVE_OBJECT_GONE;
  added = child;
  return CC_DESIGN_FORM_SAVE_OK;
}

} // namespace

void RegisterSnippetTypes()
{
  using enum TPropertyKind;
  // The kinds agree with the C++ types used to read and write the properties here: Int64 with
  // int64_t for locations and sizes, Int32 with int32_t for the connection type. A change to one
  // side needs the same change on the other.
  RegisterObjectType(ObjectTypeNumber::Range, {{RangeProp::Location, {Int64}}, {RangeProp::Length, {Int64}}});
  RegisterObjectType(ObjectTypeNumber::Snippet,
                     {{SnippetProp::OldName, {Text}},
                      {SnippetProp::Name, {Text}},
                      {SnippetProp::DisplayName, {Text}},
                      {SnippetProp::FileSize, {Int64}},
                      {SnippetProp::CreateTime, {Text}},
                      {SnippetProp::ModifyTime, {Text}},
                      {SnippetProp::AccessTime, {Text}},
                      {SnippetProp::Path, {Text}},
                      {SnippetProp::IsPreset, {Bool}},
                      {SnippetProp::ConnType, {Int32}},
                      {SnippetProp::Label, {Text}},
                      {SnippetProp::Comment, {Text}},
                      {SnippetProp::Text, {Text}},
                      {SnippetProp::Placeholders, {Objects, TObjectType(ObjectTypeNumber::Range)}},
                      {SnippetProp::Key, {Text}},
                      {SnippetProp::IsCloudObject, {Bool}},
                      {SnippetProp::CloudModifiedUser, {Text}},
                      {SnippetProp::CloudModifiedUnixTimestamp, {Int64}},
                      {SnippetProp::CloudObjectUUID, {Text}},
                      {SnippetProp::CloudModifiedUserUUID, {Text}},
                      {SnippetProp::CloudExistInServer, {Bool}},
                      {SnippetProp::CloudSyncStatus, {Int32}},
                      {SnippetProp::CloudRevision, {Int32}}});
}

QString SnippetFolder() { return EngineDataFolder() + u"/snippets"_s; }

bool CheckSnippetName(const QString& name, QString& error) { return CheckDataFileName(u"snippet"_s, name, error); }

// Properties that hold no value fall back to 0 or false, so a new object without contents reads as
// a General snippet with no code. Cloud marks and file details are not part of the values and are
// lost to a caller that copies through them.
TSnippetValues ReadSnippetValues(TDeverirHandle snippet)
{
  TSnippetValues values{ReadText(snippet, SnippetProp::Name),
                        ReadPlain<int32_t>(snippet, SnippetProp::ConnType).value_or(0),
                        ReadText(snippet, SnippetProp::Label),
                        ReadText(snippet, SnippetProp::Comment),
                        ReadText(snippet, SnippetProp::Text),
                        {},
                        ReadPlain<bool>(snippet, SnippetProp::IsPreset).value_or(false)};
  for (const TDeverirHandle range : ReadChildren(snippet, SnippetProp::Placeholders))
    values.Placeholders.emplace_back(ReadPlain<int64_t>(range, RangeProp::Location).value_or(0),
                                     ReadPlain<int64_t>(range, RangeProp::Length).value_or(0));
  return values;
}

// Name and IsPreset are left out on purpose of the format: the file's name gives the one, and a
// snippet read from a file is not a preset. ParseSnippetFile is the counterpart and must know each
// key written here.
QByteArray SnippetFileText(const TSnippetValues& values)
{
  QJsonArray placeholders;
  for (const auto& [location, length] : values.Placeholders)
    placeholders.append(QJsonObject{{u"location"_s, qint64(location)}, {u"length"_s, qint64(length)}});
  return QJsonDocument(QJsonObject{{u"connType"_s, values.ConnType},
                                   {u"label"_s, values.Label},
                                   {u"remarks"_s, values.Remarks},
                                   {u"code"_s, values.Code},
                                   {u"placeholders"_s, placeholders}})
    .toJson();
}

// Missing keys are allowed and give empty texts, type 0 and no placeholders, while a key of the
// wrong type is an error for the texts and the connection type. The name is left to the caller,
// who knows the file.
bool ParseSnippetFile(const QByteArray& text, TSnippetValues& values, QString& error)
{
  QJsonObject root;
  if (!ReadDataFileObject(text, root, error))
    return false;
  for (const QString& key : {u"label"_s, u"remarks"_s, u"code"_s})
    if (root.contains(key) && !root.value(key).isString()) {
      error = u"\"%1\" is not a text."_s.arg(key);
      return false;
    }
  const QJsonValue connType = root.value(u"connType"_s);
  // toInt(-1) yields -1 for a fraction or a number beyond the int range, so 1.5 fails because 1.5
  // is not -1. A written -1 passes that comparison and is caught by the last condition; 11 passes
  // all three.
  if (!connType.isUndefined() &&
      (!connType.isDouble() || connType.toDouble() != connType.toInt(-1) || connType.toInt() < 0)) {
    error = u"\"connType\" is not a connection type number."_s;
    return false;
  }
  // From here on values is being filled, and a bad placeholder can still end the parse with false.
  // The contents are to be used after a true result, as ReadSnippetFolder does.
  values.ConnType = connType.toInt(0);
  values.Label = root.value(u"label"_s).toString();
  values.Remarks = root.value(u"remarks"_s).toString();
  values.Code = root.value(u"code"_s).toString();
  values.Placeholders.clear();
  // The limit is the size in UTF-8 bytes, not in QString characters: "é" counts as 2.
  const int64_t codeSize = values.Code.toUtf8().size();
  const QJsonArray placeholders = root.value(u"placeholders"_s).toArray();
  for (qsizetype i = 0; i < placeholders.size(); ++i) {
    const QJsonObject range = placeholders.at(i).toObject();
    // A missing or fractional number, or an entry that is no object, becomes -1 and is rejected
    // below.
    const int64_t location = range.value(u"location"_s).toInteger(-1);
    const int64_t length = range.value(u"length"_s).toInteger(-1);
    // A range may end exactly at the end of the code. With "GET key", 7 bytes long, location 4 and
    // length 3 pass as 4 + 3 = 7, while length 4 is refused.
    if (location < 0 || length < 0 || location + length > codeSize) {
      error = u"placeholder %1 lies outside the code."_s.arg(i + 1);
      return false;
    }
    values.Placeholders.emplace_back(location, length);
  }
  return true;
}

// Brings the project's list in line with the presets and the user's folder. Files that can be read
// are applied even if others fail; the result is then false and error holds one line per reported
// problem. It is also false, with error unchanged, when the object is no project or cannot be
// accessed.
bool FetchProjectSnippets(TDeverirHandle project, QString& error)
{
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return false;
  // The listed snippets are read before the folder, so that one saved meanwhile, whose file is
  // written before it is listed, is never taken for one whose file is gone. A cloud project's own
  // snippets are the ones its sync keeps.
  std::map<QString, TDeverirHandle> byKey;
  for (const TDeverirHandle snippet : ReadChildren(project, ProjectProp::Snippets))
    if (!ReadPlain<bool>(snippet, SnippetProp::IsCloudObject).value_or(false))
      byKey.emplace(ReadText(snippet, SnippetProp::Key), snippet);
  QStringList errors;
  // The vectors below keep pointers into this one, so it must not grow or be reordered until the
  // last loop is done.
  std::vector<TListedSnippet> listed = ReadSnippetFolder(errors);
  std::vector<std::pair<TDeverirHandle, const TListedSnippet*>> kept;
  std::vector<const TListedSnippet*> added;
  for (const TListedSnippet& snippet : listed)
    if (const auto found = byKey.find(snippet.Key); found != byKey.end()) {
      kept.emplace_back(found->second, &snippet);
      // Whatever is found is taken out, so what remains in byKey at the end are the objects with
      // neither a preset nor a readable file, and these are removed below.
      byKey.erase(found);
    } else
      added.push_back(&snippet);
  const TDeverirHandle accessor = BeginAccess(project, TAccessKind::ReadWrite);
  if (!accessor)
    return false;
  for (const auto& [key, gone] : byKey)
    RemoveObject(0, accessor, ProjectProp::Snippets, gone, false);
  for (const TListedSnippet* snippet : added) {
    // A new object gets its key and file details at insertion. Its contents still differ from the
    // listed values, so the last loop writes them like those of a changed snippet.
    TValueMap extra = snippet->FileInfo;
    extra.emplace(SnippetProp::Key, snippet->Key);
    const TDeverirHandle child =
      InsertNewObjectWith(accessor, ProjectProp::Snippets, ObjectTypeNumber::Snippet, -1, extra);
    kept.emplace_back(child, snippet);
  }
  EndAccess(accessor);
  // Placeholders are written again only when something changed, so that unchanged snippets keep
  // their placeholders' handles.
  for (const auto& [handle, snippet] : kept)
    if (ReadSnippetValues(handle) != snippet->Values)
      WriteSnippet(handle, snippet->Values, snippet->FileInfo);
    else
      WriteValues(TObjectWriter(handle).Accessor(), snippet->FileInfo);
  error = errors.join(u'\n');
  return errors.isEmpty();
}

// The file goes before the object: if it cannot be deleted, the snippet stays listed, whereas
// removing the object first would let the next fetch bring it back. A file that is already gone is
// no obstacle.
bool DeleteSnippet(TDeverirHandle context, TDeverirHandle snippet, QString& error)
{
  if (ObjectTypeOf(snippet) != ObjectTypeNumber::Snippet)
    return false;
  const QString name = ReadText(snippet, SnippetProp::Name);
  if (ReadPlain<bool>(snippet, SnippetProp::IsPreset).value_or(false)) {
    error = u"The preset snippet \"%1\" cannot be deleted."_s.arg(name);
    return false;
  }
  const QString path = ReadText(snippet, SnippetProp::Path);
  if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) {
    error = u"The snippet file \"%1\" cannot be deleted."_s.arg(path);
    return false;
  }
  // The parent is asked for while the snippet is still in its list, and is needed again for the
  // notification after the removal.
  const TDeverirHandle project = ParentOf(snippet);
  const TDeverirHandle writer = BeginAccess(project, TAccessKind::ReadWrite);
  if (!writer)
    return false;
  RemoveObject(context, writer, ProjectProp::Snippets, snippet, false);
  EndAccess(writer);
  // Sent after the access has ended, so that a receiver who reads the list finds the snippet
  // already removed.
  PostSnippetsFetched(context, project);
  return true;
}

void PostSnippetsFetched(TDeverirHandle context, TDeverirHandle project)
{
  // The pointer argument carries the type number itself, not an address: a receiver must cast it
  // back and never dereference it. The step through intptr_t widens the number to the size of a
  // pointer.
  NotificationPostToContext(context, "ProjectObjectListFetched", project,
                            reinterpret_cast<void*>(intptr_t(ObjectTypeNumber::Snippet)));
}

int32_t SaveSnippetCopy(TDeverirHandle dirty, TDeverirHandle project, TDeverirHandle target, TDeverirHandle& added,
                        QString& error)
{
  return SaveSnippetValues(ReadSnippetValues(dirty), project, target, added, error);
}

int32_t SaveSnippetValues(TSnippetValues values, TDeverirHandle project, TDeverirHandle target, TDeverirHandle& added,
                          QString& error)
{
  return SaveSnippetFile(std::move(values), project, target, {}, added, error);
}

// Saves a snippet that came from the service, finding the object to update by the service's UUID
// instead of by name, so a snippet renamed there keeps its object here and just changes its file.
int32_t SaveCloudSnippetValues(TSnippetValues values, TDeverirHandle project, const QString& objectUuid,
                               int32_t revision, TDeverirHandle& saved, QString& error)
{
  // The search and the insertion must be one step: without the lock, two saves of the same UUID
  // could both find nothing and list the snippet twice. The lock is shared by all projects.
  static std::mutex oneAtATime;
  const std::lock_guard lock(oneAtATime);
  TDeverirHandle held = 0;
  for (const TDeverirHandle snippet : ReadChildren(project, ProjectProp::Snippets))
    if (ReadPlain<bool>(snippet, SnippetProp::IsCloudObject).value_or(false) &&
        ReadText(snippet, SnippetProp::CloudObjectUUID) == objectUuid)
      held = snippet;
  const TValueMap marks{{SnippetProp::IsCloudObject, true},
                        {SnippetProp::CloudObjectUUID, objectUuid},
                        {SnippetProp::CloudRevision, revision},
                        {SnippetProp::CloudSyncStatus, int32_t(0)},
                        {SnippetProp::CloudExistInServer, true}};
  TDeverirHandle added = 0;
  const int32_t result = SaveSnippetFile(std::move(values), project, held, marks, added, error);
  // An object found earlier is returned even when the save failed, so the caller has to look at
  // the result and not at saved. A failed save of a new snippet gives 0.
  saved = held ? held : added;
  return result;
}

// Replaces the placeholders of copy and leaves its other contents as they are. The values are
// written back as a whole, so copy gets new range objects of its own and does not share those of
// original.
bool TakeSnippetPlaceholders(TDeverirHandle copy, TDeverirHandle original)
{
  const TSnippetValues originalValues = ReadSnippetValues(original);
  TSnippetValues values = ReadSnippetValues(copy);
  values.Placeholders = originalValues.Placeholders;
  return WriteSnippet(copy, values, {});
}

} // namespace Engine
