/*
 * Fills a MongoDB connection's tree from a folder of JSON files and supplies database and
 * collection names for code completion. The tree path checks the folder, registers the object
 * types, gathers the entries, hands them to SyncChildren and then posts that the list was fetched.
 * The name readers use the folder when the settings hold one, and otherwise open a wire connection
 * and send list commands. Replies travel as byte arrays, and a bson_t read from one is a view into
 * those bytes, so the array has to outlive it.
 */
#include "sql/EngineMongoDbObjects.h"

#include "store/EngineCallbacks.h"
#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "documents/EngineDocumentFile.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "sql/EngineConnectionTest.h"
#include "sql/EngineMongoMembers.h"

#include <QDir>
#include <QFileInfo>

#include "documents/EngineBson.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// What reading a collection file tells of it; -1 where the file could not be read.
struct TCollectionStatistics {
  int64_t Count = -1;
  int64_t Size = -1;
  int64_t AvgObjSize = -1;
  int64_t StorageSize = -1;
  int64_t NIndexes = -1;
  int64_t TotalIndexSize = -1;
};

// Reads the whole file, document by document, so the cost grows with the file. The storage size is
// taken first and stays known even if the documents turn out to be unreadable.
TCollectionStatistics ReadStatistics(const QFileInfo& file)
{
  TCollectionStatistics statistics;
  statistics.StorageSize = file.size();
  Docs::TCollectionReader reader(file.absoluteFilePath());
  Docs::TDocument document;
  int64_t count = 0;
  int64_t size = 0;
  while (reader.Next(document)) {
    // The BSON form is built just to learn its encoded length. It belongs to this loop and is
    // destroyed before the next document is read.
    bson_t* bson = Docs::ToBson(document);
    size += bson->len;
    Bson().Destroy(bson);
    ++count;
  }
  // The loop ends both at the end of the file and on an error, so the error is tested here. On an
  // error the partial totals are dropped and the fields keep -1.
  if (!reader.Error().isEmpty())
    return statistics;
  statistics.Count = count;
  statistics.Size = size;
  // Whole-number division: 3 documents of 100 bytes in total give 33. An empty file gives 0 rather
  // than a division by zero.
  statistics.AvgObjSize = count > 0 ? size / count : 0;
  // A file keeps no index.
  statistics.NIndexes = 0;
  statistics.TotalIndexSize = 0;
  return statistics;
}

// A zero handle, a property that is not held and a value of another type all come back as an empty
// string, so callers cannot tell these cases apart.
QString HeldText(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = object ? ReadObjectProperty(object, property) : std::nullopt;
  const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
  return text ? *text : QString();
}

// Gives 0 when the server holds no settings reference; HeldText accepts that 0, which lets the two
// be chained.
TDeverirHandle ActiveSettings(TDeverirHandle server)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(server, ServerProp::ActiveSettings);
  const THandleRef* ref = value ? std::get_if<THandleRef>(&*value) : nullptr;
  return ref ? ref->Handle : 0;
}

bool IsMongoDbServer(TDeverirHandle server)
{
  // The type is confirmed to be a server's before its kind is asked for.
  return IsServerType(ObjectTypeOf(server)) && ServerKindOfType(ObjectTypeOf(server)) == TServerKind::MongoDb;
}

// The folder of the connection, checked; empty with the reason when there is none to read.
QString CheckedFolder(TDeverirHandle server, QString& error)
{
  // The error is written only on failure. The tests run from no folder set, to a missing path, to
  // a path that is not a directory, so that each case gets its own message.
  const QString folder = MongoDbDocumentFolder(server);
  if (folder.isEmpty())
    error = ServerErrorText(server, LocaliseText(u"MongoDB servers are not available in this build; a MongoDB "
                                                 "connection reads the collection files of a folder."_s));
  else if (!QFileInfo::exists(folder))
    error =
      ServerErrorText(server, LocaliseText(u"the folder %1 does not exist."_s).arg(QDir::toNativeSeparators(folder)));
  else if (!QFileInfo(folder).isDir())
    error = ServerErrorText(server, LocaliseText(u"%1 is no folder."_s).arg(QDir::toNativeSeparators(folder)));
  else
    return folder;
  return {};
}

} // namespace

void RegisterMongoDbCollectionType()
{
  static std::once_flag once;
  // Threads that arrive during the first call wait here until registration is done, so none goes
  // on with the types half registered.
  std::call_once(once, [] {
    using enum TPropertyKind;
    using namespace MongoDbProp;
    TPropertyDefs properties = {{DbProp::Name, {Text}},
                                {DbProp::OldName, {Text}},
                                {DbProp::DisplayName, {Text}},
                                {VirtualGroup, {Handle}},
                                {IsSystemItem, {Bool}},
                                {Count, {Int64}},
                                {Size, {Int64}},
                                {AvgObjSize, {Int64}},
                                {StorageSize, {Int64}},
                                {NIndexes, {Int64}},
                                {TotalIndexSize, {Int64}},
                                {Capped, {Bool}},
                                {SampleDocumentPlaceholderRanges, {Objects, TObjectType(ObjectTypeNumber::Range)}},
                                {CollectionFile, {Text}}};
    // The collection's settings: storage, validation, collation, time series, clustering, expiry
    // and change stream images; the enumerated ones are integers.
    const std::pair<int32_t, TPropertyKind> settings[] = {{AutoIndexId, Bool},
                                                          {CappedSize, Text},
                                                          {CappedMax, Text},
                                                          {UsePowerOf2Sizes, Bool},
                                                          {NoPadding, Bool},
                                                          {StorageEngine, Text},
                                                          {ValidatorType, Int32},
                                                          {Validator, Text},
                                                          {RootJSONSchemaProperty, Handle},
                                                          {ValidationLevel, Text},
                                                          {ValidationAction, Text},
                                                          {IndexOptionDefaults, Text},
                                                          {Locale, Text},
                                                          {CaseLevel, Int32},
                                                          {CaseFirst, Text},
                                                          {Strength, Int32},
                                                          {NumericOrdering, Int32},
                                                          {Alternate, Text},
                                                          {MaxVariable, Text},
                                                          {Backwards, Int32},
                                                          {Normalization, Int32},
                                                          {TimeField, Text},
                                                          {MetaField, Text},
                                                          {Granularity, Int32},
                                                          {BucketMaxSpanSeconds, Int64},
                                                          {BucketRoundingSeconds, Int64},
                                                          {Clustered, Bool},
                                                          {ClusteredIndexName, Text},
                                                          {EnableExpireAfterSeconds, Bool},
                                                          {ExpireAfterSeconds, Int64},
                                                          {PreAndPostImagesEnabled, Bool}};
    // These settings need no more than a kind, so they are merged into the same map. A number that
    // is already present would have its definition replaced.
    for (const auto& [number, kind] : settings)
      properties.insert_or_assign(number, TPropertyDef{kind});
    const TObjectInfoRows info = {{"Count", Count, -1, 4},
                                  {"Capped", Capped, -1, 1},
                                  {"Size", Size, -1, 4},
                                  {"Average Object Size", AvgObjSize, -1, 4},
                                  {"Storage Size", StorageSize, -1, 4},
                                  {"Indexes", NIndexes, -1, 4},
                                  {"Total Index Size", TotalIndexSize, -1, 4}};
    // Plain and time series collections share one set of properties and information rows, so a
    // change above reaches both types.
    RegisterObjectType(ObjectTypeNumber::Table_MONGODB, properties, {}, info);
    RegisterObjectType(ObjectTypeNumber::TableTimeSeries_MONGODB, properties, {}, info);
  });
}

QString MongoDbDocumentFolder(TDeverirHandle server)
{
  // A server of another kind gives an empty string without its settings being read, which callers
  // treat as having no folder.
  return IsMongoDbServer(server) ? HeldText(ActiveSettings(server), MongoDbProp::DocumentFolder) : QString();
}

QString MongoDbFolderDatabaseName(const QString& folder)
{
  // cleanPath removes a trailing slash, without which fileName would be empty: "/data/shop/"
  // becomes "/data/shop" and gives "shop". The root "/" has no file name, so the folder text
  // itself serves as the name.
  const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
  return name.isEmpty() ? folder : name;
}

QFileInfoList MongoDbCollectionFiles(const QString& folder)
{
  // Files that cannot be opened for reading are left out of the list. Sorting ignores case, so
  // "Orders.json" and "orders2.json" stand together.
  return QDir(folder).entryInfoList({u"*.json"_s}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

bool FetchMongoDbDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  const QString folder = CheckedFolder(server, error);
  if (folder.isEmpty())
    return false;
  RegisterMongoDbCollectionType();
  // The folder is the connection's one database, so the list of children has a single entry.
  SyncChildren(context, server, ServerChildrenPropertyOf(server),
               {{MongoDbFolderDatabaseName(folder),
                 ObjectTypeNumber::Schema_MONGODB,
                 {{MongoDbProp::DatabaseIsVirtual, false}, {MongoDbProp::DatabaseIsSystemItem, false}}}});
  // Posted after the sync, so that whoever handles it finds the new children in place.
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Schema_MONGODB);
  return true;
}

bool FetchMongoDbCollections(TDeverirHandle context, TDeverirHandle database, QString& error)
{
  // The database object does not hold the path; it is found again through the server's active
  // settings, so a changed folder setting takes effect at the next fetch.
  const TDeverirHandle server = ServerOf(database);
  const QString folder = CheckedFolder(server, error);
  if (folder.isEmpty())
    return false;
  // The types have to be registered before SyncChildren receives entries of type Table_MONGODB.
  RegisterMongoDbCollectionType();
  TFetchedList collections;
  for (const QFileInfo& file : MongoDbCollectionFiles(folder)) {
    // Each file is read in full here, so a fetch takes as long as reading the whole folder. A file
    // with broken documents still gets its entry.
    const TCollectionStatistics statistics = ReadStatistics(file);
    using namespace MongoDbProp;
    // completeBaseName cuts at the last dot alone, so "orders.old.json" becomes the collection
    // "orders.old" and not "orders".
    collections.push_back({file.completeBaseName(),
                           ObjectTypeNumber::Table_MONGODB,
                           {{IsSystemItem, false},
                            {Count, statistics.Count},
                            {Size, statistics.Size},
                            {AvgObjSize, statistics.AvgObjSize},
                            {StorageSize, statistics.StorageSize},
                            {NIndexes, statistics.NIndexes},
                            {TotalIndexSize, statistics.TotalIndexSize},
                            {Capped, false},
                            {CollectionFile, file.absoluteFilePath()}}});
  }
  SyncChildren(context, database, MongoDbProp::DatabaseCollections, collections);
  PostObjectListFetched(context, "SchemaObjectListFetched", database, ObjectTypeNumber::Table_MONGODB);
  return true;
}

QString MongoDbCollectionFile(TDeverirHandle collection)
{
  // The type is tested first, so a database, a server or a time series collection gives an empty
  // string.
  return ObjectTypeOf(collection) == ObjectTypeNumber::Table_MONGODB ? HeldText(collection, MongoDbProp::CollectionFile)
                                                                     : QString();
}

namespace {

// Used when the settings hold port 0.
constexpr uint32_t DefaultMongoPort = 27017;
// Applies when the settings turn no connection timeout on, or give it as 0.
constexpr int MongoListTimeoutSeconds = 10;
// The database the shell works in when the connection names none.
constexpr char ShellDatabase[] = "test";

// Turns the general settings key into the MongoDB property number and reads it as T, so T has to
// match the kind that the setting is held in.
template <class T>
T MongoServerSetting(TDeverirHandle settings, int key)
{
  return SettingsHeldValue<T>(settings, SettingsProperty(TServerKind::MongoDb, key));
}

// A connection to the server the settings name; nothing for one reached in a way not asked here.
std::unique_ptr<TMongoWireConnection> ConnectToMongoServer(TDeverirHandle server)
{
  QString error;
  const TDeverirHandle settings = ActiveSettingsOf(server);
  // The BSON library has to be loaded before any command is built. The reason for a failure stays
  // in the local error; callers learn no more than that there is no connection.
  if (!settings || !BsonLibraryLoaded(error))
    return nullptr;
  // The wire connection opens a plain TCP socket, so a server reached through SSL, SSH or HTTP is
  // given up here instead of being contacted in the wrong way.
  if (MongoServerSetting<bool>(settings, SettingsKey::UseSsl) || MongoServerSetting<bool>(settings, SettingsKey::UseSsh) ||
      MongoServerSetting<bool>(settings, SettingsKey::UseHttp))
    return nullptr;
  const QString host = MongoServerSetting<QString>(settings, SettingsKey::Hostname).trimmed();
  const uint32_t port = MongoServerSetting<uint32_t>(settings, SettingsKey::Port);
  int timeout = MongoListTimeoutSeconds;
  if (MongoServerSetting<bool>(settings, SettingsKey::UseConnectionTimeout))
    if (const uint32_t seconds = MongoServerSetting<uint32_t>(settings, SettingsKey::ConnectionTimeout); seconds > 0)
      timeout = int(std::min<uint32_t>(seconds, 600));
  if (host.isEmpty())
    return nullptr;
  // The time starts to run at construction and is shared by the connect and the commands that
  // follow. Many batches of a long list therefore draw on the same allowance.
  auto connection = std::make_unique<TMongoWireConnection>(timeout * 1000);
  if (!connection->Connect({host, port ? port : DefaultMongoPort}, error))
    return nullptr;
  return connection;
}

// The answer to the command the step fills in, when the server took it.
std::optional<QByteArray> MongoAnswer(TMongoWireConnection& connection, const std::function<void(bson_t*)>& fill)
{
  // The command belongs to this function. Run has finished with it when it returns, so it is
  // destroyed before the reply is judged, which covers failures too.
  bson_t* command = Bson().New();
  fill(command);
  QString error;
  std::optional<QByteArray> reply = connection.Run(*command, error);
  Bson().Destroy(command);
  bson_t document;
  // A failed exchange, an unreadable document and a command the server refused all end as nullopt.
  // Callers may therefore call ReadReply on the result again without testing it.
  if (!reply || !ReadReply(*reply, document) || !ReplyOk(document))
    return std::nullopt;
  return reply;
}

// The member of a document found by its path of keys, one level each.
bool FindBsonPath(const bson_t& document, std::initializer_list<const char*> path, bson_iter_t& found)
{
  // Goes down one level for each key. For {"cursor", "firstBatch"} the first pass finds "cursor"
  // in the document, and the second enters it and finds "firstBatch". The path needs at least one
  // key, since found is set inside the loop, and on failure found must not be used.
  bson_iter_t iter;
  if (!Bson().IterInit(&iter, &document))
    return false;
  bool first = true;
  for (const char* key : path) {
    bson_iter_t inner;
    // Fails when the member found last is neither a document nor an array, which ends the search
    // as not found.
    if (!first && !Bson().IterRecurse(&found, &inner))
      return false;
    if (!first)
      iter = inner;
    // IterFind searches forwards from where the iterator stands. Each level starts with a fresh
    // iterator, so the order of the keys in the document does not matter.
    if (!Bson().IterFind(&iter, key))
      return false;
    found = iter;
    first = false;
  }
  return true;
}

// The "name" and "type" of each document of an array member, in order.
void ForEachNamedDocument(const bson_t& document, std::initializer_list<const char*> path,
                          const std::function<void(const QByteArray& name, const QByteArray& type)>& each)
{
  bson_iter_t array;
  bson_iter_t element;
  // A missing path or a member that is no array counts as an empty list and is not reported.
  if (!FindBsonPath(document, path, array) || !BsonHolds(&array, BSON_TYPE_ARRAY) ||
      !Bson().IterRecurse(&array, &element))
    return;
  while (Bson().IterNext(&element)) {
    bson_iter_t member;
    if (!BsonHolds(&element, BSON_TYPE_DOCUMENT) || !Bson().IterRecurse(&element, &member))
      continue;
    // Declared inside the loop so that one element's type cannot carry over to the next element
    // that lacks one.
    QByteArray name;
    QByteArray type;
    while (Bson().IterNext(&member)) {
      const QByteArray key = Bson().IterKey(&member);
      if (BsonHolds(&member, BSON_TYPE_UTF8) && (key == "name" || key == "type"))
        (key == "name" ? name : type) = Bson().IterUtf8(&member, nullptr);
    }
    // Elements without a name are skipped; a missing type is passed on as an empty array.
    if (!name.isEmpty())
      each(name, type);
  }
}

// The id of the cursor an answer leaves open; 0 when it is exhausted.
int64_t MongoCursorID(const bson_t& reply)
{
  bson_iter_t id;
  // A missing or non-numeric id also gives 0, so such an answer ends the list.
  return FindBsonPath(reply, {"cursor", "id"}, id) && BsonHoldsNumber(&id) ? Bson().IterAsInt64(&id) : 0;
}

// Adds to collections batch by batch. When a later batch fails the result is false while the
// earlier names remain in the vector, so callers must go by the result.
bool ReadCollectionsFromServer(TDeverirHandle server, const QByteArray& database,
                               std::vector<TMongoCollectionName>& collections)
{
  const std::unique_ptr<TMongoWireConnection> connection = ConnectToMongoServer(server);
  if (!connection)
    return false;
  std::optional<QByteArray> reply = MongoAnswer(*connection, [&](bson_t* command) {
    // The server takes the first key of the document as the command's name, so this one has to be
    // appended before the others.
    Bson().AppendInt32(command, "listCollections", -1, 1);
    Bson().AppendBool(command, "nameOnly", -1, true);
    Bson().AppendBool(command, "authorizedCollections", -1, true);
    Bson().AppendUtf8(command, "$db", -1, database.constData(), int(database.size()));
  });
  const auto take = [&](const QByteArray& name, const QByteArray& type) {
    // Types other than "view", time series among them, are listed as ordinary collections.
    collections.push_back({name, type == "view"});
  };
  for (bool first = true; reply; first = false) {
    bson_t document;
    // The document points into reply, so the names and the cursor id are copied out before reply
    // is replaced at the end of the loop.
    ReadReply(*reply, document);
    const size_t before = collections.size();
    // The opening answer carries its entries under "firstBatch" and the answers to getMore carry
    // theirs under "nextBatch".
    ForEachNamedDocument(document, {"cursor", first ? "firstBatch" : "nextBatch"}, take);
    const int64_t cursor = MongoCursorID(document);
    // An exhausted cursor ends the list, and so does a further batch that brings nothing.
    if (cursor == 0 || (!first && collections.size() == before))
      return true;
    // The cursor id is sent as a 64-bit integer, as getMore requires, along with the collection
    // name that belongs to a listCollections cursor.
    reply = MongoAnswer(*connection, [&](bson_t* more) {
      Bson().AppendInt64(more, "getMore", -1, cursor);
      Bson().AppendUtf8(more, "collection", -1, "$cmd.listCollections", -1);
      Bson().AppendUtf8(more, "$db", -1, database.constData(), int(database.size()));
    });
  }
  // Reached when an answer failed, either the first one or one to a later getMore.
  return false;
}

} // namespace

bool ReadMongoDatabaseNames(TDeverirHandle server, std::vector<QByteArray>& names)
{
  // Cleared first, so a failure leaves no names from an earlier call.
  names.clear();
  if (const QString folder = MongoDbDocumentFolder(server); !folder.isEmpty()) {
    // A folder that is set but missing is a failure; the server is not tried in its place.
    if (!QFileInfo(folder).isDir())
      return false;
    names.push_back(MongoDbFolderDatabaseName(folder).toUtf8());
    return true;
  }
  const std::unique_ptr<TMongoWireConnection> connection = ConnectToMongoServer(server);
  if (!connection)
    return false;
  const std::optional<QByteArray> reply = MongoAnswer(*connection, [](bson_t* command) {
    // Asked of the "admin" database, where listDatabases has to run. Its answer holds the whole
    // list at once, so there is no cursor to follow.
    Bson().AppendInt32(command, "listDatabases", -1, 1);
    Bson().AppendBool(command, "nameOnly", -1, true);
    Bson().AppendBool(command, "authorizedDatabases", -1, true);
    Bson().AppendUtf8(command, "$db", -1, "admin", -1);
  });
  if (!reply)
    return false;
  bson_t document;
  ReadReply(*reply, document);
  ForEachNamedDocument(document, {"databases"},
                       [&](const QByteArray& name, const QByteArray&) { names.push_back(name); });
  return true;
}

bool ReadMongoCollectionNames(TDeverirHandle server, const QByteArray& database,
                              std::vector<TMongoCollectionName>& collections)
{
  collections.clear();
  // An empty name is refused before either the folder or the server is asked.
  if (database.isEmpty())
    return false;
  const QString folder = MongoDbDocumentFolder(server);
  if (folder.isEmpty())
    return ReadCollectionsFromServer(server, database, collections);
  // A folder holds one database: any other name has no collections.
  if (!QFileInfo(folder).isDir())
    return false;
  // The comparison is exact, case included. With the folder "shop", asking for "Shop" succeeds and
  // gives an empty list.
  if (MongoDbFolderDatabaseName(folder).toUtf8() == database)
    for (const QFileInfo& file : MongoDbCollectionFiles(folder))
      collections.push_back({file.completeBaseName().toUtf8(), false});
  return true;
}

QByteArray MongoDefaultDatabase(TDeverirHandle holder)
{
  // A database object answers with its own name. For other holders the server's folder decides,
  // and a connection without a folder falls back to "test".
  if (ObjectTypeOf(holder) == ObjectTypeNumber::Schema_MONGODB)
    return ObjectNameOf(holder).toUtf8();
  const QString folder = MongoDbDocumentFolder(ServerOf(holder));
  return folder.isEmpty() ? QByteArray(ShellDatabase) : MongoDbFolderDatabaseName(folder).toUtf8();
}

} // namespace Engine
