#include "sql/EngineConnectionStore.h"

#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Secrets of files before the second format were written under the old built-in key; they are
// enciphered again under the user's key when such a file is read.
constexpr int StoreVersion = 2;
const QString StoreFormat = u"deverir-dravent connections"_s;

struct TStoredProject {
  TDeverirHandle Context = 0;
  // While the file is read into the project, nothing is written back.
  bool Loading = true;
  // Set when the file could not be read: it is kept as it is, so nothing is written over it.
  bool Unreadable = false;
};

struct TConnectionStore {
  std::recursive_mutex Lock;
  std::map<TDeverirHandle, TStoredProject> Projects;
};

TConnectionStore& ConnectionStore()
{
  static TConnectionStore store;
  return store;
}

// Set while the store itself fills objects, so that the brackets it closes write nothing back.
thread_local bool FillingFromFile = false;

QJsonValue StoredValueToJson(const TPropertyValue& value)
{
  return std::visit(
    [](const auto& v) -> QJsonValue {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>)
        return v;
      else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint8_t> ||
                         std::is_same_v<T, double>)
        return double(v);
      else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
        return QString::number(v); // whole, beyond the 53 bits of a JSON number
      else if constexpr (std::is_same_v<T, TTextList>) {
        QJsonArray array;
        for (const QString& text : v)
          array.append(text);
        return array;
      } else if constexpr (std::is_same_v<T, TIntList> || std::is_same_v<T, TDoubleList>) {
        QJsonArray array;
        for (const auto item : v)
          array.append(double(item));
        return array;
      } else
        return QJsonValue::Undefined; // handles: rebuilt on reading, never stored
    },
    value);
}

std::optional<TPropertyValue> StoredValueFromJson(TPropertyKind kind, const QJsonValue& json)
{
  switch (kind) {
  case TPropertyKind::Bool:
    return json.isBool() ? std::optional<TPropertyValue>(json.toBool()) : std::nullopt;
  case TPropertyKind::Int32:
    return json.isDouble() ? std::optional<TPropertyValue>(int32_t(json.toInteger())) : std::nullopt;
  case TPropertyKind::UInt32:
    return json.isDouble() ? std::optional<TPropertyValue>(uint32_t(json.toInteger())) : std::nullopt;
  case TPropertyKind::UInt8:
    return json.isDouble() ? std::optional<TPropertyValue>(uint8_t(json.toInteger())) : std::nullopt;
  case TPropertyKind::Double:
    return json.isDouble() ? std::optional<TPropertyValue>(json.toDouble()) : std::nullopt;
  case TPropertyKind::Int64:
    return json.isString() ? std::optional<TPropertyValue>(json.toString().toLongLong()) : std::nullopt;
  case TPropertyKind::UInt64:
    return json.isString() ? std::optional<TPropertyValue>(json.toString().toULongLong()) : std::nullopt;
  case TPropertyKind::Text:
    return json.isString() ? std::optional<TPropertyValue>(json.toString()) : std::nullopt;
  default:
    return std::nullopt;
  }
}

QJsonObject StoredObjectToJson(TDeverirHandle object)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  if (!contents)
    return {};
  QJsonObject properties;
  QJsonObject children;
  // A connection's databases are read from the server and its queries from their files, never
  // stored.
  const bool server = IsServerType(contents->Type);
  const int32_t fetchedList = server ? ServerChildrenProperty(*ServerKindOfType(contents->Type)) : -1;
  for (const auto& [number, value] : contents->Properties) {
    if (number == fetchedList || (server && number == ServerProp::Queries))
      continue;
    if (const TObjectList* list = std::get_if<TObjectList>(&value)) {
      QJsonArray items;
      for (const TDeverirHandle child : *list)
        items.append(StoredObjectToJson(child));
      if (!items.isEmpty())
        children.insert(QString::number(number), items);
    } else if (const QJsonValue json = StoredValueToJson(value); !json.isUndefined())
      properties.insert(QString::number(number), json);
  }
  QJsonObject result{{u"type"_s, int(contents->Type)}, {u"properties"_s, properties}};
  if (!children.isEmpty())
    result.insert(u"objects"_s, children);
  if (IsServerType(contents->Type)) {
    const auto active = contents->Properties.find(ServerProp::ActiveSettings);
    const auto profiles = contents->Properties.find(ServerProp::Profiles);
    if (active != contents->Properties.end() && profiles != contents->Properties.end()) {
      const TObjectList& list = std::get<TObjectList>(profiles->second);
      const auto it = std::find(list.begin(), list.end(), std::get<THandleRef>(active->second).Handle);
      result.insert(u"activeProfile"_s, it == list.end() ? -1 : int(it - list.begin()));
    }
  }
  return result;
}

void FillStoredList(TDeverirHandle accessor, int32_t number, TPropertyKind kind, const QJsonArray& items)
{
  RemoveAllValues(accessor, number, kind);
  const TPropertyKind element = kind == TPropertyKind::TextList ? TPropertyKind::Text : TPropertyKind::Int32;
  for (const QJsonValue& item : items)
    if (const std::optional<TPropertyValue> value = StoredValueFromJson(element, item))
      InsertValue(accessor, number, *value, -1);
}

void FillStoredObject(TDeverirHandle object, const QJsonObject& json);

// Children that creation made already (the settings of a server, its tunnels) take the stored
// values in their order; the others are made anew. Children the stored list no longer holds go, so
// that an entry removed in an edited copy (an attached database, a listed database, a member) is
// removed from the object the copy is saved into.
void FillStoredChildren(TDeverirHandle accessor, TDeverirHandle object, int32_t number, const QJsonArray& items)
{
  const std::optional<TPropertyValue> held = ReadObjectProperty(object, number);
  const TObjectList existing = held ? std::get<TObjectList>(*held) : TObjectList{};
  TObjectList filled;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QJsonObject item = items[i].toObject();
    const int32_t type = item.value(u"type"_s).toInt();
    TDeverirHandle child = size_t(i) < existing.size() && ObjectTypeOf(existing[size_t(i)]) == type
                             ? existing[size_t(i)]
                             : InsertNewObject(accessor, number, type, -1);
    if (child) {
      FillStoredObject(child, item);
      filled.push_back(child);
    }
  }
  for (const TDeverirHandle old : existing)
    if (std::find(filled.begin(), filled.end(), old) == filled.end())
      RemoveObject(0, accessor, number, old, false);
}

void FillStoredObject(TDeverirHandle object, const QJsonObject& json)
{
  const TPropertyDefs* defs = PropertiesOf(ObjectTypeOf(object));
  if (!defs)
    return;
  const TDeverirHandle accessor = BeginAccess(object, TAccessKind::ReadWrite);
  if (!accessor)
    return;
  const QJsonObject properties = json.value(u"properties"_s).toObject();
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    const auto def = defs->find(it.key().toInt());
    if (def == defs->end())
      continue;
    if (def->second.Kind == TPropertyKind::TextList || def->second.Kind == TPropertyKind::IntList)
      FillStoredList(accessor, def->first, def->second.Kind, it.value().toArray());
    else if (const std::optional<TPropertyValue> value = StoredValueFromJson(def->second.Kind, it.value()))
      WriteProperty(accessor, def->first, *value, -1);
  }
  const QJsonObject children = json.value(u"objects"_s).toObject();
  for (auto it = children.begin(); it != children.end(); ++it) {
    const auto def = defs->find(it.key().toInt());
    if (def != defs->end() && def->second.Kind == TPropertyKind::Objects)
      FillStoredChildren(accessor, object, def->first, it.value().toArray());
  }
  if (json.contains(u"activeProfile"_s)) {
    const int index = json.value(u"activeProfile"_s).toInt(-1);
    const std::optional<TPropertyValue> profiles = ReadObjectProperty(object, ServerProp::Profiles);
    const std::optional<TPropertyValue> fallback = ReadObjectProperty(object, ServerProp::DefaultSettings);
    const TObjectList list = profiles ? std::get<TObjectList>(*profiles) : TObjectList{};
    if (index >= 0 && size_t(index) < list.size())
      WriteProperty(accessor, ServerProp::ActiveSettings, THandleRef{list[size_t(index)]}, -1);
    else if (fallback)
      WriteProperty(accessor, ServerProp::ActiveSettings, *fallback, -1);
  }
  EndAccess(accessor);
}

// The place in the text of a parse error, as an editor shows it.
QString TextPlace(const QByteArray& text, int offset)
{
  const QByteArray before = text.left(offset);
  const int line = int(before.count('\n')) + 1;
  const int column = int(offset - (before.lastIndexOf('\n') + 1)) + 1;
  return u"line %1, column %2"_s.arg(line).arg(column);
}

QString StoreReadError(const QString& path, const QString& cause)
{
  return u"The saved connections in \"%1\" cannot be read: %2. The file is kept as it is; connections "
         "changed now are not saved until it is mended or removed."_s.arg(QDir::toNativeSeparators(path), cause);
}

// The stored object with edit applied to its properties and to those of every object below it.
QJsonObject EditedStoredObjects(QJsonObject json,
                                const std::function<void(int32_t type, QJsonObject& properties)>& edit)
{
  QJsonObject properties = json.value(u"properties"_s).toObject();
  edit(json.value(u"type"_s).toInt(), properties);
  json.insert(u"properties"_s, properties);
  QJsonObject children = json.value(u"objects"_s).toObject();
  for (auto it = children.begin(); it != children.end(); ++it) {
    QJsonArray items = it.value().toArray();
    for (auto item = items.begin(); item != items.end(); ++item)
      *item = EditedStoredObjects(item->toObject(), edit);
    it.value() = items;
  }
  if (!children.isEmpty())
    json.insert(u"objects"_s, children);
  return json;
}

// The stored object with its secrets and those of its children enciphered again in the form the
// encrypt callback writes now; a secret that cannot be read becomes empty.
QJsonObject ReencipheredSecrets(const QJsonObject& json)
{
  return EditedStoredObjects(json, [](int32_t type, QJsonObject& properties) {
    for (auto it = properties.begin(); it != properties.end(); ++it)
      if (it.value().isString() && IsSecretProperty(type, it.key().toInt()))
        it.value() = QString::fromUtf8(EncryptText(DecryptText(it.value().toString().toUtf8())));
  });
}

// The stored object without the secrets whose own "save" flag is off: the objects in memory keep
// them for this session, the connections' file never holds them.
QJsonObject WithoutUnsavedSecrets(const QJsonObject& json)
{
  return EditedStoredObjects(json, [](int32_t type, QJsonObject& properties) {
    for (const QString& key : properties.keys())
      if (const int32_t flag = SecretSaveFlag(type, key.toInt());
          flag >= 0 && !properties.value(QString::number(flag)).toBool())
        properties.remove(key);
  });
}

struct TStoredConnections {
  QJsonArray Groups;
  QJsonArray Connections;
  // Written in an older format: saved again in the current one once read.
  bool Outdated = false;
};

// The connections of the file, or the reason they cannot be read.
std::optional<TStoredConnections> ReadConnections(const QString& path, QString& error)
{
  QFile file(path);
  if (!file.exists())
    return TStoredConnections();
  if (!file.open(QIODevice::ReadOnly)) {
    error = StoreReadError(path, file.errorString());
    return std::nullopt;
  }
  const QByteArray text = file.readAll();
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
  if (parse.error != QJsonParseError::NoError) {
    error = StoreReadError(path, parse.errorString() + u" at "_s + TextPlace(text, parse.offset));
    return std::nullopt;
  }
  const QJsonObject root = document.object();
  if (root.value(u"format"_s).toString() != StoreFormat || !root.value(u"connections"_s).isArray()) {
    error = StoreReadError(path, u"it is not a file of saved connections"_s);
    return std::nullopt;
  }
  const int version = root.value(u"version"_s).toInt();
  if (version > StoreVersion) {
    error = StoreReadError(path, u"it was written by a newer version (format %1)"_s.arg(version));
    return std::nullopt;
  }
  QJsonArray connections = root.value(u"connections"_s).toArray();
  // Without the program's callbacks the secrets stay as they are, for a later run to rewrite.
  const bool rewrite = version < StoreVersion && Callbacks().EncryptString && Callbacks().DecryptString;
  if (rewrite)
    for (auto it = connections.begin(); it != connections.end(); ++it)
      *it = ReencipheredSecrets(it->toObject());
  return TStoredConnections{root.value(u"groups"_s).toArray(), connections, rewrite};
}

void SaveConnections(TDeverirHandle project)
{
  const std::optional<TPropertyValue> children = ReadObjectProperty(project, ProjectProp::Children);
  if (!children)
    return;
  const std::optional<TPropertyValue> groupList = ReadObjectProperty(project, ProjectProp::ServerVirtualGroups);
  const TObjectList groups = groupList ? std::get<TObjectList>(*groupList) : TObjectList{};
  QJsonArray groupsJson;
  for (const TDeverirHandle group : groups)
    groupsJson.append(StoredObjectToJson(group));
  QJsonArray connections;
  for (const TDeverirHandle server : std::get<TObjectList>(*children)) {
    QJsonObject connection = WithoutUnsavedSecrets(StoredObjectToJson(server));
    // A connection's group is kept by its place in the list of groups.
    const std::optional<TPropertyValue> group = ReadObjectProperty(server, ServerProp::VirtualGroup);
    const auto found =
      group ? std::find(groups.begin(), groups.end(), std::get<THandleRef>(*group).Handle) : groups.end();
    if (found != groups.end())
      connection.insert(u"group"_s, int(found - groups.begin()));
    connections.append(connection);
  }
  QJsonObject root{{u"format"_s, StoreFormat}, {u"version"_s, StoreVersion}, {u"connections"_s, connections}};
  if (!groupsJson.isEmpty())
    root.insert(u"groups"_s, groupsJson);
  const QString path = ConnectionStoreFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(QJsonDocument(root).toJson());
  file.commit();
}

// The stored project above a saved object; nil for anything else, the databases fetched into a
// connection included: they are read from the server, never stored.
TDeverirHandle ProjectAbove(TDeverirHandle object)
{
  if (!IsStoredType(ObjectTypeOf(object)))
    return 0;
  for (TDeverirHandle at = object; at != 0; at = ParentOf(at)) {
    const int32_t type = ObjectTypeOf(at);
    if (type == ObjectTypeNumber::Project)
      return at;
    if (IsServerChildType(type))
      return 0;
  }
  return 0;
}

void PostProjectFetched(TDeverirHandle context, TDeverirHandle project)
{
  NotificationPostToContext(context, "ProjectObjectListFetched", project, nullptr);
}

// A written bracket inside a stored project writes the file again and tells the observers.
void SaveAfterWrite(TDeverirHandle object)
{
  if (FillingFromFile)
    return;
  const TDeverirHandle project = ProjectAbove(object);
  if (!project)
    return;
  TConnectionStore& store = ConnectionStore();
  TDeverirHandle context = 0;
  {
    const std::lock_guard lock(store.Lock);
    const auto it = store.Projects.find(project);
    if (it == store.Projects.end() || it->second.Loading || it->second.Unreadable)
      return;
    context = it->second.Context;
    SaveConnections(project);
  }
  PostProjectFetched(context, project);
}

// The groups first, then the connections, each put back into the group it was kept in.
void FillStoredProject(TDeverirHandle project, const TStoredConnections& stored)
{
  TObjectList groups;
  {
    const bool wasFilling = std::exchange(FillingFromFile, true);
    for (const QJsonValue& json : stored.Groups) {
      if (json.toObject().value(u"type"_s).toInt() != ObjectTypeNumber::VirtualGroup)
        continue;
      TDeverirHandle group = 0;
      if (const TDeverirHandle accessor = BeginAccess(project, TAccessKind::ReadWrite)) {
        group = InsertNewObject(accessor, ProjectProp::ServerVirtualGroups, ObjectTypeNumber::VirtualGroup, -1);
        EndAccess(accessor);
      }
      if (group) {
        FillStoredObject(group, json.toObject());
        groups.push_back(group);
      }
    }
    FillingFromFile = wasFilling;
  }
  for (const QJsonValue& json : stored.Connections) {
    const TDeverirHandle server = ConnectionFromJson(project, json.toObject());
    const int index = json.toObject().value(u"group"_s).toInt(-1);
    if (!server || index < 0 || size_t(index) >= groups.size())
      continue;
    const bool wasFilling = std::exchange(FillingFromFile, true);
    TObjectWriter(server).Set(ServerProp::VirtualGroup, THandleRef{groups[size_t(index)]});
    TObjectWriter(groups[size_t(index)]).Add(VirtualGroupProp::Objects, THandleRef{server});
    FillingFromFile = wasFilling;
  }
}

} // namespace

QString ConnectionStoreFile()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         u"/deverir-dravent/connections.json"_s;
}

bool FetchLocalProject(TDeverirHandle context, TDeverirHandle project, QString& error)
{
  if (ObjectTypeOf(project) != ObjectTypeNumber::Project)
    return false;
  // A cloud project's connections come from its service, never from the user's saved ones.
  if (ReadPlain<int32_t>(project, ProjectProp::ProjectType).value_or(0) != 0) {
    PostProjectFetched(context, project);
    return true;
  }
  TConnectionStore& store = ConnectionStore();
  bool first = false;
  bool unreadable = false;
  {
    const std::lock_guard lock(store.Lock);
    first = store.Projects.try_emplace(project, TStoredProject{context}).second;
    unreadable = store.Projects[project].Unreadable;
    SetWriteClosedObserver(SaveAfterWrite);
  }
  // Read without the store's lock: filling takes brackets that other threads may hold.
  if (first || unreadable) {
    const std::optional<TStoredConnections> stored = ReadConnections(ConnectionStoreFile(), error);
    if (stored)
      FillStoredProject(project, *stored);
    const std::lock_guard lock(store.Lock);
    if (const auto it = store.Projects.find(project); it != store.Projects.end()) {
      it->second.Loading = false;
      it->second.Unreadable = !stored;
      // Written at once in the current form, so that no secret stays in the old one.
      if (stored && stored->Outdated)
        SaveConnections(project);
    }
  }
  PostProjectFetched(context, project);
  return error.isEmpty();
}

bool IsLocalProjectRead(TDeverirHandle project)
{
  TConnectionStore& store = ConnectionStore();
  const std::lock_guard lock(store.Lock);
  const auto it = store.Projects.find(project);
  return it != store.Projects.end() && !it->second.Loading && !it->second.Unreadable;
}

void ForgetLocalProject(TDeverirHandle project)
{
  TConnectionStore& store = ConnectionStore();
  const std::lock_guard lock(store.Lock);
  store.Projects.erase(project);
}

QJsonObject ConnectionToJson(TDeverirHandle server)
{
  if (!IsServerType(ObjectTypeOf(server)))
    return {};
  QJsonObject json = StoredObjectToJson(server);
  // A workspace's file connection is copied as the SQLite connection it is, without its file's own
  // properties.
  if (ObjectTypeOf(server) == ObjectTypeNumber::ChartsFileServer) {
    json.insert(u"type"_s, ServerTypeOf(TServerKind::Sqlite));
    QJsonObject properties = json.value(u"properties"_s).toObject();
    for (const int32_t number : {ChartsFileServerProp::FileDatabaseName, ChartsFileServerProp::Import,
                                 ChartsFileServerProp::SourceFile, ChartsFileServerProp::FileType})
      properties.remove(QString::number(number));
    json.insert(u"properties"_s, properties);
  }
  return json;
}

uint8_t FetchProjectChildren(TDeverirHandle context, TDeverirHandle hProject)
{
  QString error;
  if (FetchLocalProject(context, hProject, error))
    return 1;
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return 0;
}

TDeverirHandle ConnectionFromJson(TDeverirHandle project, const QJsonObject& json)
{
  const int32_t type = json.value(u"type"_s).toInt();
  if (!IsServerType(type))
    return 0;
  const bool wasFilling = std::exchange(FillingFromFile, true);
  TDeverirHandle server = 0;
  if (const TDeverirHandle accessor = BeginAccess(project, TAccessKind::ReadWrite)) {
    server = InsertNewObject(accessor, ProjectProp::Children, type, -1);
    EndAccess(accessor);
  }
  if (server)
    FillStoredObject(server, json);
  FillingFromFile = wasFilling;
  return server;
}

void FillConnectionFromJson(TDeverirHandle server, const QJsonObject& json)
{
  if (!IsServerType(ObjectTypeOf(server)))
    return;
  const bool wasFilling = std::exchange(FillingFromFile, true);
  FillStoredObject(server, json);
  FillingFromFile = wasFilling;
}

void SaveConnectionsAbove(TDeverirHandle object) { SaveAfterWrite(object); }

QString ObjectKeyPath(TDeverirHandle context, TDeverirHandle object)
{
  QStringList names;
  const TDeverirHandle top = ContextObject(context);
  if (top)
    for (; object && object != top; object = ParentOf(object)) {
      const QString name = ReadText(object, 0);
      if (!name.isEmpty())
        names.prepend(name);
      if (ObjectTypeOf(object) == ObjectTypeNumber::Project)
        break;
    }
  return names.join(u'\\');
}

// A context's life: made with the project of the user's saved connections below it, the
// connections read before a background command, and both released together.
namespace {

bool IsContextProjectType(int32_t type) { return type == ObjectTypeNumber::Project; }
bool IsContextType(int32_t type) { return type == int32_t(TObjectType::Context); }

TDeverirHandle NewContextObject()
{
  static const bool registered = [] {
    RegisterServerTypes();
    return RegisterObjectType(
      int32_t(TObjectType::Context),
      {{ContextProp::LocalProject, {TPropertyKind::Handle}},
       {ContextProp::Clouds, {TPropertyKind::HandleList}},
       {ContextProp::Owned, {TPropertyKind::Objects, {}, IsContextProjectType}},
       {ContextProp::Second, {TPropertyKind::Objects, {}, IsContextType}},
       {ContextProp::Continues, {TPropertyKind::Objects, TObjectType::JumpContinue}}});
  }();
  (void)registered;
  const TDeverirHandle object = CreateObject(TObjectType::Context, 0);
  TObjectWriter writer(object);
  if (const TDeverirHandle project = writer.NewChild(ContextProp::Owned, ObjectTypeNumber::Project)) {
    writer.Set(ContextProp::LocalProject, THandleRef{project});
    TObjectWriter projectWriter(project);
    projectWriter.Set(ProjectProp::Name, u"My Connections"_s);
  }
  writer.NewChild(ContextProp::Second, int32_t(TObjectType::Context));
  return object;
}

} // namespace

TDeverirHandle ContextCreate(int32_t /*appCode: this engine serves one application*/)
{
  return AddContext(NewContextObject());
}

void ContextRelease(TDeverirHandle context)
{
  if (const TDeverirHandle object = ContextObject(context)) {
    if (const std::optional<TPropertyValue> project = ReadObjectProperty(object, ContextProp::LocalProject))
      ForgetLocalProject(std::get<THandleRef>(*project).Handle);
    DropContext(context);
  }
}

// The context's contents are the user's saved connections: a background command reads them
// before it runs. A store that cannot be read is told to the user as at any other read.
void FetchContext(TDeverirHandle context, uint8_t /*isBackgroundCommand*/)
{
  const TDeverirHandle project = ContextLocalProjectOf(context);
  QString error;
  if (project && !FetchLocalProject(context, project, error))
    if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
      popError(nullptr, 0, error.toUtf8().constData());
}

// The arguments matter only to commands that run inside the set-up, and the command language
// has none.
uint8_t SetupContext(TDeverirHandle context, uint8_t isBackgroundCommand, uint8_t isFirstInstance,
                     TDeverirHandle arguments)
{
  return ContextObject(context) != 0;
}

} // namespace Engine
