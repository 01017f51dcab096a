/*
 * Keeps saved AI Actions in step between a folder of JSON files and the project's object list, and
 * passes the changes of cloud projects to the pending uploads. In an ordinary project a change is
 * checked, written to its file and only then copied to the object, so a refused write leaves the
 * object as it was. In a cloud project the object alone is written, and the upload is queued from
 * it afterwards. One mutex covers folder and list; the helpers expect it to be held, while
 * uploads, cloud deletes and list notifications run outside it.
 */
#include "ai/EngineAIQueries.h"
#include "ai/EngineAIQueryForm.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "store/EngineDataFiles.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineVariants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Builds an action's path and selects the files when the folder is read, so both directions agree
// on what counts as an action.
const QString QuerySuffix = u".json"_s;
// How many members of each set are written to objects and files. Reading accepts the full width of
// the field instead, 8 and 16 bits, so an input type 12 survives parsing but is left out when the
// values are written.
constexpr int UseCaseBits = 8;
constexpr int InputTypeBits = 9;

// Serialises the folder's files and the project's list between workers.
std::mutex& StoreMutex()
{
  // A local static is built on first use, in a thread-safe way. The mutex is not recursive, so a
  // function that holds it must not call one that locks it again.
  static std::mutex mutex;
  return mutex;
}

// Lists the set bits below count in ascending order: bits 10 (binary 1010) with count 8 gives {1,
// 3}.
TIntList BitsToList(uint32_t bits, int count)
{
  TIntList list;
  for (int bit = 0; bit < count; ++bit)
    if (bits & (1u << bit))
      list.push_back(bit);
  return list;
}

// The reverse of BitsToList: {1, 3, 3, -1, 9} with storage 8 gives 10, as duplicates merge and
// members out of range are dropped. The range test must come before the shift, because shifting by
// a negative or too large amount is undefined.
uint32_t ListToBits(const TIntList& list, int storage)
{
  uint32_t bits = 0;
  for (const int32_t member : list)
    if (member >= 0 && member < storage)
      bits |= 1u << member;
  return bits;
}

// Joins the name as it stands, so it must have passed CheckAIQueryName first.
QString QueryPath(const QString& name) { return QDir(AIQueryFolder()).absoluteFilePath(name + QuerySuffix); }

// Reads the file as it is on disk now, so call it after the file was written. Where the file
// system records no birth time, the time of the last metadata change stands in as the creation
// time.
TValueMap QueryFileInfo(const QString& path)
{
  const QFileInfo file(path);
  return {{AIQueryProp::Path, file.absoluteFilePath()},
          {AIQueryProp::FileSize, int64_t(file.size())},
          {AIQueryProp::CreateTime,
           FileTimeText(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime())},
          {AIQueryProp::ModifyTime, FileTimeText(file.lastModified())},
          {AIQueryProp::AccessTime, FileTimeText(file.lastRead())}};
}

// The display name is always the name. ExtraInfo is not in the map: it needs a variant built from
// JSON, which WriteQuery sets on its own.
TValueMap QueryValueMap(const TAIQueryValues& values)
{
  return {{AIQueryProp::Name, values.Name},
          {AIQueryProp::DisplayName, values.Name},
          {AIQueryProp::Request, values.Request},
          {AIQueryProp::Pinned, values.Pinned},
          {AIQueryProp::QueryType, values.QueryType},
          {AIQueryProp::ResultType, values.ResultType},
          {AIQueryProp::UseCases, BitsToList(values.UseCases, UseCaseBits)},
          {AIQueryProp::InputTypes, BitsToList(values.InputTypes, InputTypeBits)}};
}

// Copies the values and the file's details to the object; the file at path must already hold these
// values, or size and times would describe the old one.
void WriteQuery(TDeverirHandle query, const TAIQueryValues& values, const QString& path)
{
  TObjectWriter writer(query);
  WriteValues(writer.Accessor(), QueryValueMap(values));
  WriteValues(writer.Accessor(), QueryFileInfo(path));
  // Empty extra information is stored as reference 0, which replaces what an earlier version of
  // the action held.
  writer.Set(AIQueryProp::ExtraInfo,
             TVariantRef{values.ExtraInfo.isEmpty() ? 0 : VariantFromJson(values.ExtraInfo)});
}

// Writes the file whole: a reader sees the old text or the new one, never a part.
bool WriteQueryFile(const QString& path, const TAIQueryValues& values, QString& error)
{
  return WriteDataFile(AIQueryFolder(), path, AIQueryFileText(values), u"AI Action"_s, values.Name, error);
}

// A project counts as a cloud project when it carries a cloud project UUID; the type is tested
// first, so other objects give false.
bool IsCloudProject(TDeverirHandle project)
{
  return ObjectTypeOf(project) == ObjectTypeNumber::Project &&
         !ReadText(project, ProjectProp::CloudProjectUUID).isEmpty();
}

// The parent project decides this, not the action's own IsCloudObject property.
bool IsCloudAction(TDeverirHandle query) { return IsCloudProject(ParentOf(query)); }

// A cloud project's action takes the name unless another action of the project has it.
bool CheckFreeCloudName(TDeverirHandle project, const QString& name, TDeverirHandle own, QString& error)
{
  if (!CheckAIQueryName(name, error))
    return false;
  // Skipping own lets an action be saved under its unchanged name; a new action passes 0. The
  // comparison is case-sensitive, so "Report" and "report" can stand side by side.
  for (const TDeverirHandle other : ReadChildren(project, ProjectProp::AIAssistantQueries))
    if (other != own && ReadText(other, AIQueryProp::Name) == name) {
      error = u"An AI Action named \"%1\" exists already in the project."_s.arg(name);
      return false;
    }
  return true;
}

// The values of the version the cloud service keeps (the file's text) under its name; a text that
// is no action leaves the values as they were and takes the name only.
bool TakeCloudActionContent(TDeverirHandle query, const QString& name, const QByteArray& content)
{
  TAIQueryValues values = ReadAIQueryValues(query);
  QString error;
  if (!ParseAIQueryFile(content, values, error))
    values = ReadAIQueryValues(query);
  // The file text carries no name, so the name comes from the service next to the content.
  values.Name = name;
  TObjectWriter writer(query);
  WriteValues(writer.Accessor(), QueryValueMap(values));
  return true;
}

// Hands a cloud project's action to the pending uploads, which send it when they can.
void KeepCloudAction(TDeverirHandle context, TDeverirHandle query)
{
  // Reads the values back from the object, so the upload carries what was stored. Call it only
  // after the object was written.
  const TAIQueryValues values = ReadAIQueryValues(query);
  KeepCloudObjectChange(context, query, values.Name, AIQueryFileText(values));
}

// Removes a cloud project's action once the service took the delete; one the service never had
// only leaves the pending uploads.
bool DeleteCloudAction(TDeverirHandle context, TDeverirHandle query, QString& error)
{
  const TDeverirHandle project = ParentOf(query);
  const QString uuid = CloudInstanceUuidOf(ParentOf(project));
  const QString objectUuid = ReadText(query, AIQueryCloudProp::ObjectUuid);
  // A missing revision counts as 0, which stands for an action the service never had: the sign-in
  // test and the service call are then both skipped.
  const int32_t revision = ReadPlain<int32_t>(query, AIQueryCloudProp::Revision).value_or(0);
  if (revision > 0) {
    if (!IsCloudSignedIn(uuid)) {
      error = u"Sign in to the cloud account to delete \"%1\"."_s.arg(ReadText(query, AIQueryProp::Name));
      return false;
    }
    if (!DeleteCloudObject(uuid, ReadText(project, ProjectProp::CloudProjectUUID), objectUuid, revision)) {
      error = PeekCloudError(LastCloudErrorTicket());
      return false;
    }
  }
  // Comes after the service's answer, so a refused delete leaves the object and its pending upload
  // as they were.
  DropCloudSyncItem(context, query);
  TObjectWriter writer(project);
  if (writer.Accessor())
    RemoveObject(context, writer.Accessor(), ProjectProp::AIAssistantQueries, query, false);
  return true;
}

// Tests the folder rather than the project's list, so a file that could not be read still blocks
// its name and is not overwritten. With ownPath set to A.json, saving as "A" passes, while "B" is
// refused if B.json exists. A new action passes an empty ownPath, so any existing file of that
// name refuses it.
bool CheckFreeName(const QString& name, const QString& ownPath, QString& error)
{
  if (!CheckAIQueryName(name, error))
    return false;
  const QString path = QueryPath(name);
  if (path == ownPath || !QFileInfo::exists(path))
    return true;
  error = u"An AI Action named \"%1\" exists already (%2)."_s.arg(name, path);
  return false;
}

// Asked under the store's lock by the functions that change an action, since another worker may
// have removed it while this one waited.
bool IsQuery(TDeverirHandle query, QString& error)
{
  if (ObjectTypeOf(query) == ObjectTypeNumber::AIAssistantQuery)
    return true;
  error = u"The AI Action no longer exists."_s;
  return false;
}

// Rewrites the query's file with the values, moving it when the name changed; the caller holds the
// store's lock.
bool StoreQuery(TDeverirHandle query, const TAIQueryValues& values, QString& error)
{
  // Only the object changes here; the caller queues the upload once it has released the lock.
  if (IsCloudAction(query)) {
    if (!CheckFreeCloudName(ParentOf(query), values.Name, query, error))
      return false;
    TObjectWriter writer(query);
    WriteValues(writer.Accessor(), QueryValueMap(values));
    return true;
  }
  const QString oldPath = ReadText(query, AIQueryProp::Path);
  if (!CheckFreeName(values.Name, oldPath, error))
    return false;
  // The new file is written before the old one is removed, so a failed write leaves the old file
  // and the object untouched, and an interruption between the two steps leaves two files rather
  // than none.
  const QString path = QueryPath(values.Name);
  if (!WriteQueryFile(path, values, error))
    return false;
  // Without the path comparison, saving under an unchanged name would delete the file just
  // written.
  if (!oldPath.isEmpty() && oldPath != path)
    QFile::remove(oldPath);
  // Comes last because it reads size and times from the finished file.
  WriteQuery(query, values, path);
  return true;
}

// A parsed file that waits to be matched with an object of the project's list.
struct TListedQuery {
  QString Path;
  TAIQueryValues Values;
};

// Parses each file the folder reader hands over. One that fails stays out of the result, and its
// reason goes back through the callback's error.
std::vector<TListedQuery> ReadQueryFolder(QStringList& errors)
{
  std::vector<TListedQuery> listed;
  ReadDataFolder(AIQueryFolder(), QuerySuffix, u"AI Action"_s, errors,
                 [&listed](const QFileInfo& info, const QByteArray& text, QString& error) {
                   // Fresh for every file, so nothing carries over from the one before.
                   TAIQueryValues values;
                   if (!ParseAIQueryFile(text, values, error))
                     return false;
                   // The name comes from the file name, as the text holds none. completeBaseName
                   // cuts only the last suffix: "v1.2.json" gives "v1.2", where baseName would
                   // give "v1".
                   values.Name = info.completeBaseName();
                   listed.push_back({info.absoluteFilePath(), values});
                   return true;
                 });
  return listed;
}

} // namespace

// Safe to repeat: the work runs once, and a concurrent caller waits until it is done. Nothing
// inside the lambda may call this function again, as re-entering call_once on the same flag
// deadlocks.
void RegisterAIQueryTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAIQueryForms();
    namespace C = AIQueryCloudProp;
    // Names the properties in which the sync keeps an action's cloud state, and the callback that
    // applies downloaded content to the object.
    RegisterCloudSyncKind({u"aiAction"_s,
                           ObjectTypeNumber::AIAssistantQuery,
                           {ProjectProp::AIAssistantQueries, C::IsCloudObject, C::ObjectUuid, C::Revision, C::SyncStatus,
                            C::ExistInServer, C::ModifiedUser, C::ModifiedUserUuid, C::ModifiedTime,
                            AIQueryProp::ModifyTime},
                           &TakeCloudActionContent});
    using enum TPropertyKind;
    // The kinds must match the types used when reading: ReadAIQueryValues asks for a bool, int32_t
    // numbers, integer lists and a variant reference.
    RegisterObjectType(ObjectTypeNumber::AIAssistantQuery, {{AIQueryProp::OldName, {Text}},
                                                            {AIQueryProp::Name, {Text}},
                                                            {AIQueryProp::DisplayName, {Text}},
                                                            {AIQueryProp::VirtualGroup, {Text}},
                                                            {AIQueryProp::FileSize, {Int64}},
                                                            {AIQueryProp::CreateTime, {Text}},
                                                            {AIQueryProp::ModifyTime, {Text}},
                                                            {AIQueryProp::AccessTime, {Text}},
                                                            {AIQueryProp::Path, {Text}},
                                                            {AIQueryProp::Request, {Text}},
                                                            {AIQueryProp::Pinned, {Bool}},
                                                            {AIQueryProp::QueryType, {Int32}},
                                                            {AIQueryProp::ResultType, {Int32}},
                                                            {AIQueryProp::UseCases, {IntList}},
                                                            {AIQueryProp::InputTypes, {IntList}},
                                                            {AIQueryProp::ExtraInfo, {VariantRef}},
                                                            {C::IsCloudObject, {Bool}},
                                                            {C::ObjectUuid, {Text}},
                                                            {C::Revision, {Int32}},
                                                            {C::SyncStatus, {Int32}},
                                                            {C::ExistInServer, {Bool}},
                                                            {C::ModifiedUser, {Text}},
                                                            {C::ModifiedUserUuid, {Text}},
                                                            {C::ModifiedTime, {Int64}}});
  });
}

QString AIQueryFolder() { return EngineDataFolder() + u"/AIActions"_s; }

// The general file name rules come first, then those of actions. ".draft" is refused for its dot
// and "draft " because trimming changes it; trimmed also strips tabs and line breaks. The error is
// set only on refusal.
bool CheckAIQueryName(const QString& name, QString& error)
{
  if (!CheckDataFileName(u"AI Action"_s, name, error))
    return false;
  if (name.startsWith(u'.'))
    error = u"The AI Action name \"%1\" starts with a dot, which would hide its file."_s.arg(name);
  else if (name != name.trimmed())
    error = u"The AI Action name \"%1\" starts or ends with a space."_s.arg(name);
  else
    return true;
  return false;
}

QJsonObject AIQueryExtraInfoJson(TDeverirHandle value)
{
  QJsonObject json;
  const TDeverirHandle map = VariantAsMap(value);
  // A value that is no map gives a count of 0 and so an empty object.
  for (int64_t index = 0, count = map ? VariantMapSize(map) : 0; index < count; ++index) {
    QByteArray key;
    if (!VariantMapKey(map, index, key))
      continue;
    const TDeverirHandle entry = VariantMapGet(map, key);
    QByteArray text;
    // The order of the tests matters: texts first, then lists, then pointers and maps are left
    // out, and whatever remains is read as a flag.
    if (VariantAsString(entry, text))
      json.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    else if (const TDeverirHandle list = VariantAsList(entry)) {
      QJsonArray texts;
      // List items that are no text are skipped, so later ones move up. A list without any texts
      // is still inserted, as an empty array.
      for (int64_t item = 0, items = VariantListSize(list); item < items; ++item)
        if (QByteArray itemText; VariantAsString(VariantListGet(list, item), itemText))
          texts.append(QString::fromUtf8(itemText));
      json.insert(QString::fromUtf8(key), texts);
    } else if (!VariantAsWeakPointer(entry) && !VariantAsMap(entry))
      json.insert(QString::fromUtf8(key), VariantAsBool(entry));
  }
  return json;
}

// Filled by position, so the order must follow the fields of TAIQueryValues. A property that is
// not set takes its default: false, 0 or an empty set. The widths 8 and 16 match the casts, so the
// casts lose no bits.
TAIQueryValues ReadAIQueryValues(TDeverirHandle query)
{
  return {ReadText(query, AIQueryProp::Name),
          ReadText(query, AIQueryProp::Request),
          ReadPlain<bool>(query, AIQueryProp::Pinned).value_or(false),
          ReadPlain<int32_t>(query, AIQueryProp::QueryType).value_or(0),
          ReadPlain<int32_t>(query, AIQueryProp::ResultType).value_or(0),
          uint8_t(ListToBits(ReadPlain<TIntList>(query, AIQueryProp::UseCases).value_or(TIntList{}), 8)),
          uint16_t(ListToBits(ReadPlain<TIntList>(query, AIQueryProp::InputTypes).value_or(TIntList{}), 16)),
          AIQueryExtraInfoJson(ReadPlain<TVariantRef>(query, AIQueryProp::ExtraInfo).value_or(TVariantRef{}).Handle)};
}

// Sets are written as member lists, so UseCases 10 becomes [1, 3]. The name is left out because
// the file name carries it. QJsonObject keeps its keys sorted, so equal values give equal text.
QByteArray AIQueryFileText(const TAIQueryValues& values)
{
  QJsonArray useCases;
  for (const int32_t member : BitsToList(values.UseCases, UseCaseBits))
    useCases.append(member);
  QJsonArray inputTypes;
  for (const int32_t member : BitsToList(values.InputTypes, InputTypeBits))
    inputTypes.append(member);
  QJsonObject root{{u"request"_s, values.Request},     {u"pinned"_s, values.Pinned},
                   {u"queryType"_s, values.QueryType}, {u"resultType"_s, values.ResultType},
                   {u"useCases"_s, useCases},          {u"inputTypes"_s, inputTypes}};
  // Left out when empty; the parser reads a missing key as an empty object, so the values come
  // back the same.
  if (!values.ExtraInfo.isEmpty())
    root.insert(u"extraInfo"_s, values.ExtraInfo);
  return QJsonDocument(root).toJson();
}

// Every check runs before the first assignment, so a refused text leaves values untouched. Missing
// keys are accepted and give defaults. Name is not set here; the caller supplies it.
bool ParseAIQueryFile(const QByteArray& text, TAIQueryValues& values, QString& error)
{
  QJsonObject root;
  if (!ReadDataFileObject(text, root, error))
    return false;
  if (root.contains(u"request"_s) && !root.value(u"request"_s).isString()) {
    error = u"\"request\" is not a text."_s;
    return false;
  }
  // toInt(-1) gives -1 for anything that is no whole int, so 2.5 fails the comparison with -1. A
  // real -1 passes that comparison and is caught by the last test; 3 passes all of them.
  for (const QString& key : {u"queryType"_s, u"resultType"_s})
    if (const QJsonValue number = root.value(key);
        !number.isUndefined() && (!number.isDouble() || number.toDouble() != number.toInt(-1) || number.toInt() < 0)) {
      error = u"\"%1\" is not a kind number."_s.arg(key);
      return false;
    }
  if (const QJsonValue extra = root.value(u"extraInfo"_s); !extra.isUndefined() && !extra.isObject()) {
    error = u"\"extraInfo\" is not an object."_s;
    return false;
  }
  // Items that are no whole number become -1, which ListToBits drops: [1, "x", 3, 40] with storage
  // 8 gives 10. A missing key or one that is no array gives an empty set.
  const auto members = [&root](const QString& key, int storage) {
    TIntList list;
    for (const QJsonValue member : root.value(key).toArray())
      list.push_back(member.toInt(-1));
    return ListToBits(list, storage);
  };
  values.Request = root.value(u"request"_s).toString();
  // Not checked like the numbers above: anything but a JSON boolean reads as false.
  values.Pinned = root.value(u"pinned"_s).toBool();
  values.QueryType = root.value(u"queryType"_s).toInt();
  values.ResultType = root.value(u"resultType"_s).toInt();
  values.UseCases = uint8_t(members(u"useCases"_s, 8));
  values.InputTypes = uint16_t(members(u"inputTypes"_s, 16));
  values.ExtraInfo = root.value(u"extraInfo"_s).toObject();
  return true;
}

void PostAIQueriesFetched(TDeverirHandle context, TDeverirHandle project)
{
  // The last argument is the object type number cast to a pointer, not an address, so a receiver
  // must cast it back and not dereference it.
  NotificationPostToContext(context, "ProjectObjectListFetched", project,
                            reinterpret_cast<void*>(intptr_t(ObjectTypeNumber::AIAssistantQuery)));
}

// Matches files and objects by path. With objects A and B and files B and C, B keeps its handle, A
// is removed and C is added. A non-project gives false without an error text.
bool FetchProjectAIQueries(TDeverirHandle project, QString& error)
{
  RegisterAIQueryTypes();
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return false;
  // A cloud project's actions are the ones its sync brought down.
  if (IsCloudProject(project))
    return true;
  // Held until the end, so no save or delete through this store can fall between reading the
  // folder and updating the list.
  const std::lock_guard lock(StoreMutex());
  QStringList errors;
  const std::vector<TListedQuery> listed = ReadQueryFolder(errors);
  // Starts with the listed objects and loses each one whose file is found; what remains has no
  // readable file and is removed from the list.
  std::map<QString, TDeverirHandle> byPath;
  for (const TDeverirHandle query : ReadChildren(project, ProjectProp::AIAssistantQueries))
    byPath.emplace(ReadText(query, AIQueryProp::Path), query);
  // Both vectors point into listed, which must therefore stay unchanged until the last loop is
  // done.
  std::vector<std::pair<TDeverirHandle, const TListedQuery*>> kept;
  std::vector<const TListedQuery*> added;
  for (const TListedQuery& query : listed)
    if (const auto found = byPath.find(query.Path); found != byPath.end()) {
      // The handle is taken before the erase, which invalidates the iterator.
      kept.emplace_back(found->second, &query);
      byPath.erase(found);
    } else
      added.push_back(&query);
  {
    // The block closes the project's writer before WriteQuery opens one on each action.
    TObjectWriter writer(project);
    if (!writer.Accessor())
      return false;
    for (const auto& [path, gone] : byPath)
      RemoveObject(0, writer.Accessor(), ProjectProp::AIAssistantQueries, gone, false);
    for (const TListedQuery* query : added)
      kept.emplace_back(
        InsertNewObject(writer.Accessor(), ProjectProp::AIAssistantQueries, ObjectTypeNumber::AIAssistantQuery, -1),
        query);
  }
  // Kept actions are written again as well, so a file edited outside the program shows its new
  // content.
  for (const auto& [handle, query] : kept)
    WriteQuery(handle, query->Values, query->Path);
  error = errors.join(u'\n');
  return errors.isEmpty();
}

// Returns 0 on failure. The values go to the file first and to the object after, so a name that is
// taken or a file that cannot be written adds nothing to the list.
TDeverirHandle AddAIQuery(TDeverirHandle context, TDeverirHandle project, const TAIQueryValues& values,
                          QString& error)
{
  RegisterAIQueryTypes();
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return 0;
  TDeverirHandle added = 0;
  const bool cloud = IsCloudProject(project);
  {
    const std::lock_guard lock(StoreMutex());
    // A cloud project needs only a free name. Otherwise the || stops at a refused name, so an
    // existing file is not overwritten.
    if (cloud ? !CheckFreeCloudName(project, values.Name, 0, error)
              : !CheckFreeName(values.Name, {}, error) || !WriteQueryFile(QueryPath(values.Name), values, error))
      return 0;
    {
      // This writer is closed before the new action gets its own writer below.
      TObjectWriter writer(project);
      added = writer.Accessor() ? InsertNewObject(writer.Accessor(), ProjectProp::AIAssistantQueries,
                                                  ObjectTypeNumber::AIAssistantQuery, -1)
                                : 0;
    }
    if (!added) {
      error = u"The project no longer exists."_s;
      return 0;
    }
    if (cloud) {
      TObjectWriter writer(added);
      WriteValues(writer.Accessor(), QueryValueMap(values));
    } else {
      WriteQuery(added, values, QueryPath(values.Name));
    }
  }
  // Runs after the lock is released, as the upload may be sent at once and would hold up other
  // workers.
  if (cloud)
    KeepCloudAction(context, added);
  PostAIQueriesFetched(context, project);
  return added;
}

// The test that the action still exists and the write share one lock, so no other worker can
// delete it in between.
bool UpdateAIQuery(TDeverirHandle context, TDeverirHandle query, const TAIQueryValues& values, QString& error)
{
  {
    const std::lock_guard lock(StoreMutex());
    if (!IsQuery(query, error) || !StoreQuery(query, values, error))
      return false;
  }
  if (IsCloudAction(query))
    KeepCloudAction(context, query);
  PostAIQueriesFetched(context, ParentOf(query));
  return true;
}

namespace {

// Changes the stored values of the query, keeps the change of a cloud action and tells the program
// its list changed; false with error when it is no query or the store refused.
bool ChangeAIQuery(TDeverirHandle context, TDeverirHandle query, QString& error,
                   const std::function<void(TAIQueryValues&)>& change)
{
  {
    // Reading, changing and storing happen under one lock; otherwise a rename and a pin running
    // together could each write back the other's old value.
    const std::lock_guard lock(StoreMutex());
    if (!IsQuery(query, error))
      return false;
    TAIQueryValues values = ReadAIQueryValues(query);
    change(values);
    if (!StoreQuery(query, values, error))
      return false;
  }
  if (IsCloudAction(query))
    KeepCloudAction(context, query);
  PostAIQueriesFetched(context, ParentOf(query));
  return true;
}

} // namespace

bool RenameAIQuery(TDeverirHandle context, TDeverirHandle query, const QString& name, QString& error)
{
  // Only the name differs, which makes StoreQuery write the new file and remove the old one.
  return ChangeAIQuery(context, query, error, [&name](TAIQueryValues& values) { values.Name = name; });
}


bool PinAIQuery(TDeverirHandle context, TDeverirHandle query, bool pinned, QString& error)
{
  // The name and so the path stay the same, so the file is rewritten in place.
  return ChangeAIQuery(context, query, error, [pinned](TAIQueryValues& values) { values.Pinned = pinned; });
}

bool DeleteAIQuery(TDeverirHandle context, TDeverirHandle query, QString& error)
{
  // Read before the removal, because the notification at the end still needs the project.
  TDeverirHandle project = ParentOf(query);
  // The service is asked outside the lock: its answer may take a while.
  if (ObjectTypeOf(query) == ObjectTypeNumber::AIAssistantQuery && IsCloudAction(query)) {
    if (!DeleteCloudAction(context, query, error))
      return false;
    PostAIQueriesFetched(context, project);
    return true;
  }
  {
    const std::lock_guard lock(StoreMutex());
    if (!IsQuery(query, error))
      return false;
    const QString path = ReadText(query, AIQueryProp::Path);
    // A file that is already gone counts as deleted. One that cannot be removed keeps its action
    // listed, as the next fetch would bring it back anyway.
    if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) {
      error = u"The AI Action file \"%1\" cannot be deleted."_s.arg(path);
      return false;
    }
    // Read again under the lock, since the first reading was made without it.
    project = ParentOf(query);
    TObjectWriter writer(project);
    if (!writer.Accessor())
      return false;
    RemoveObject(context, writer.Accessor(), ProjectProp::AIAssistantQueries, query, false);
  }
  PostAIQueriesFetched(context, project);
  return true;
}

} // namespace Engine
