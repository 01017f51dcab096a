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

#include <QDir>
#include <QFileInfo>

#include "documents/EngineBson.h"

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

TCollectionStatistics ReadStatistics(const QFileInfo& file)
{
  TCollectionStatistics statistics;
  statistics.StorageSize = file.size();
  Docs::TCollectionReader reader(file.absoluteFilePath());
  Docs::TDocument document;
  int64_t count = 0;
  int64_t size = 0;
  while (reader.Next(document)) {
    bson_t* bson = Docs::ToBson(document);
    size += bson->len;
    Bson().Destroy(bson);
    ++count;
  }
  if (!reader.Error().isEmpty())
    return statistics;
  statistics.Count = count;
  statistics.Size = size;
  statistics.AvgObjSize = count > 0 ? size / count : 0;
  // A file keeps no index.
  statistics.NIndexes = 0;
  statistics.TotalIndexSize = 0;
  return statistics;
}

QString HeldText(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = object ? ReadObjectProperty(object, property) : std::nullopt;
  const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
  return text ? *text : QString();
}

TDeverirHandle ActiveSettings(TDeverirHandle server)
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(server, ServerProp::ActiveSettings);
  const THandleRef* ref = value ? std::get_if<THandleRef>(&*value) : nullptr;
  return ref ? ref->Handle : 0;
}

bool IsMongoDbServer(TDeverirHandle server)
{
  return IsServerType(ObjectTypeOf(server)) && ServerKindOfType(ObjectTypeOf(server)) == TServerKind::MongoDb;
}

// The folder of the connection, checked; empty with the reason when there is none to read.
QString CheckedFolder(TDeverirHandle server, QString& error)
{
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
    for (const auto& [number, kind] : settings)
      properties.insert_or_assign(number, TPropertyDef{kind});
    const TObjectInfoRows info = {{"Count", Count, -1, 4},
                                  {"Capped", Capped, -1, 1},
                                  {"Size", Size, -1, 4},
                                  {"Average Object Size", AvgObjSize, -1, 4},
                                  {"Storage Size", StorageSize, -1, 4},
                                  {"Indexes", NIndexes, -1, 4},
                                  {"Total Index Size", TotalIndexSize, -1, 4}};
    RegisterObjectType(ObjectTypeNumber::Table_MONGODB, properties, {}, info);
    RegisterObjectType(ObjectTypeNumber::TableTimeSeries_MONGODB, properties, {}, info);
  });
}

QString MongoDbDocumentFolder(TDeverirHandle server)
{
  return IsMongoDbServer(server) ? HeldText(ActiveSettings(server), MongoDbProp::DocumentFolder) : QString();
}

bool FetchMongoDbDatabases(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  const QString folder = CheckedFolder(server, error);
  if (folder.isEmpty())
    return false;
  RegisterMongoDbCollectionType();
  const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
  SyncChildren(context, server, ServerChildrenPropertyOf(server),
               {{name.isEmpty() ? folder : name,
                 ObjectTypeNumber::Schema_MONGODB,
                 {{MongoDbProp::DatabaseIsVirtual, false}, {MongoDbProp::DatabaseIsSystemItem, false}}}});
  PostObjectListFetched(context, "ServerObjectListFetched", server, ObjectTypeNumber::Schema_MONGODB);
  return true;
}

bool FetchMongoDbCollections(TDeverirHandle context, TDeverirHandle database, QString& error)
{
  const TDeverirHandle server = ServerOf(database);
  const QString folder = CheckedFolder(server, error);
  if (folder.isEmpty())
    return false;
  RegisterMongoDbCollectionType();
  TFetchedList collections;
  const QFileInfoList files =
    QDir(folder).entryInfoList({u"*.json"_s}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    const TCollectionStatistics statistics = ReadStatistics(file);
    using namespace MongoDbProp;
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
  return ObjectTypeOf(collection) == ObjectTypeNumber::Table_MONGODB ? HeldText(collection, MongoDbProp::CollectionFile)
                                                                     : QString();
}

} // namespace Engine
