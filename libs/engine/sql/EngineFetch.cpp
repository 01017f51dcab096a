// The fetch entries: each loads one list of a connection's tree from the live database, by the
// connection's kind. Kinds without a client here answer "not available".
#include "store/EngineCallbacks.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineSavedQueries.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineMongoDbObjects.h"
#include "sql/EngineMySqlObjects.h"
#include "sql/EngineOdbcObjects.h"
#include "sql/EnginePostgreSqlObjects.h"
#include "sql/EngineRedisKeyspace.h"
#include "sql/EngineServerUsers.h"
#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "sql/EngineSqliteObjects.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

enum class TFetchList { Children, CatalogChildren, SchemaObjects, TableDetails };

// The kind of the connection the object belongs to.
std::optional<TServerKind> FetchKindOf(TDeverirHandle object)
{
  const TDeverirHandle server = ServerOf(object);
  return ServerKindOfType(ObjectTypeOf(server));
}

// A fetch that failed tells the user which connection and why, once, and answers False.
uint8_t FetchFailed(const QString& error)
{
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return 0;
}

bool IsSchemaType(int32_t type)
{
  return type == ObjectTypeNumber::Schema_SQLITE || type == ObjectTypeNumber::Schema_PGSQL ||
         type == DbType::MySqlTypes.Schema || type == DbType::MariaDbTypes.Schema ||
         type == ObjectTypeNumber::Schema_ODBC;
}

// A catalog whose schemas a fetch reads.
bool IsCatalogType(int32_t type)
{
  return type == ObjectTypeNumber::Catalog_PGSQL || type == ObjectTypeNumber::Catalog_ODBC;
}

// The database (SQLite's schema level) of an object: itself, or the one above it.
TDeverirHandle FetchSchemaOf(TDeverirHandle object)
{
  return IsSchemaType(ObjectTypeOf(object)) ? object : AncestorOf(object, TAncestorKind::Schema);
}

// The one table whose details are asked for; nil for a whole schema.
TDeverirHandle FetchTableOf(TDeverirHandle object)
{
  const int32_t type = ObjectTypeOf(object);
  return IsSchemaType(type) ? 0 : object;
}

// The MongoDB database of an object: itself, or the one above it.
TDeverirHandle MongoDbDatabaseOf(TDeverirHandle object)
{
  return ObjectTypeOf(object) == ObjectTypeNumber::Schema_MONGODB ? object : AncestorOf(object, TAncestorKind::Schema);
}

uint8_t FetchList(TDeverirHandle context, TDeverirHandle holder, TFetchList list)
{
  const std::optional<TServerKind> kind = FetchKindOf(holder);
  if (!kind)
    return 0;
  QString error;
  bool fetched = false;
  switch (*kind) {
  case TServerKind::Sqlite:
    switch (list) {
    case TFetchList::Children:
      fetched = FetchSqliteDatabases(context, holder, error);
      break;
    case TFetchList::SchemaObjects:
      fetched = FetchSqliteSchemaObjects(context, FetchSchemaOf(holder), error);
      break;
    case TFetchList::TableDetails:
      fetched = FetchSqliteTableDetails(context, FetchSchemaOf(holder), FetchTableOf(holder), error);
      break;
    case TFetchList::CatalogChildren:
      break;
    }
    break;
  case TServerKind::PostgreSql:
    switch (list) {
    case TFetchList::Children:
      fetched = FetchPostgreSqlDatabases(context, holder, error);
      break;
    case TFetchList::CatalogChildren:
      fetched = FetchPostgreSqlSchemas(context, holder, error);
      break;
    case TFetchList::SchemaObjects:
      fetched = FetchPostgreSqlSchemaObjects(context, FetchSchemaOf(holder), error);
      break;
    case TFetchList::TableDetails:
      fetched = FetchPostgreSqlTableDetails(context, FetchSchemaOf(holder), FetchTableOf(holder), error);
      break;
    }
    break;
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    switch (list) {
    case TFetchList::Children:
      fetched = FetchMySqlDatabases(context, holder, error);
      break;
    case TFetchList::SchemaObjects:
      fetched = FetchMySqlSchemaObjects(context, FetchSchemaOf(holder), error);
      break;
    case TFetchList::TableDetails:
      fetched = FetchMySqlTableDetails(context, FetchSchemaOf(holder), FetchTableOf(holder), error);
      break;
    case TFetchList::CatalogChildren:
      break;
    }
    break;
  case TServerKind::Odbc:
    switch (list) {
    case TFetchList::Children:
      fetched = FetchOdbcCatalogs(context, holder, error);
      break;
    case TFetchList::CatalogChildren:
      fetched = FetchOdbcSchemas(context, holder, error);
      break;
    case TFetchList::SchemaObjects:
      fetched = FetchOdbcSchemaObjects(context, FetchSchemaOf(holder), error);
      break;
    case TFetchList::TableDetails:
      fetched = FetchOdbcTableDetails(context, FetchSchemaOf(holder), FetchTableOf(holder), error);
      break;
    }
    break;
  case TServerKind::MongoDb:
    // A folder's collections have no details to read beyond what listing them reads.
    if (list == TFetchList::Children)
      fetched = FetchMongoDbDatabases(context, holder, error);
    else if (list == TFetchList::SchemaObjects)
      fetched = FetchMongoDbCollections(context, MongoDbDatabaseOf(holder), error);
    else
      fetched = true;
    break;
  case TServerKind::Redis:
    // A Redis database holds keys, not a tree of objects: its list is the connection's.
    if (list == TFetchList::Children)
      fetched = FetchRedisDatabases(context, holder, error);
    else
      fetched = true;
    break;
  default:
    error = ServerErrorText(ServerOf(holder), u"reading the objects of this kind of connection is not available."_s);
    break;
  }
  return fetched ? 1 : FetchFailed(error);
}

} // namespace

uint8_t FetchServerChildren(TDeverirHandle context, TDeverirHandle hServer)
{
  return IsServerType(ObjectTypeOf(hServer)) ? FetchList(context, hServer, TFetchList::Children) : 0;
}

uint8_t FetchUsers(TDeverirHandle context, TDeverirHandle hServer)
{
  if (!IsServerType(ObjectTypeOf(hServer)))
    return 0;
  QString error;
  return FetchServerUsers(context, hServer, error) ? 1 : FetchFailed(error);
}

uint8_t FetchRoles(TDeverirHandle context, TDeverirHandle hServer)
{
  if (!IsServerType(ObjectTypeOf(hServer)))
    return 0;
  QString error;
  return FetchServerRoles(context, hServer, error) ? 1 : FetchFailed(error);
}

// Saved queries belong to a connection as a whole, not to its databases or schemas.
uint8_t FetchQueries(TDeverirHandle /*context*/, TDeverirHandle hHolder)
{
  if (!IsServerType(ObjectTypeOf(hHolder)))
    return 0;
  QString error;
  return FetchServerQueries(hHolder, error) ? 1 : FetchFailed(error);
}

uint8_t FetchSnippets(TDeverirHandle context, TDeverirHandle hProject)
{
  if (ObjectTypeOf(hProject) != ObjectTypeNumber::Project)
    return 0;
  QString error;
  const bool fetched = FetchProjectSnippets(hProject, error);
  // What could be read is listed even when a file could not.
  PostSnippetsFetched(context, hProject);
  return fetched ? 1 : FetchFailed(error);
}

uint8_t FetchSchemas(TDeverirHandle context, TDeverirHandle hHolder)
{
  if (IsServerType(ObjectTypeOf(hHolder)))
    return FetchList(context, hHolder, TFetchList::Children);
  return IsCatalogType(ObjectTypeOf(hHolder)) ? FetchList(context, hHolder, TFetchList::CatalogChildren) : 0;
}

uint8_t FetchCatalogChildren(TDeverirHandle context, TDeverirHandle hCatalog)
{
  return IsCatalogType(ObjectTypeOf(hCatalog)) ? FetchList(context, hCatalog, TFetchList::CatalogChildren) : 0;
}

uint8_t FetchTables(TDeverirHandle context, TDeverirHandle hSchema,
                    uint8_t /*prefetchName: names and details come in one query*/)
{
  return FetchList(context, hSchema, TFetchList::SchemaObjects);
}

uint8_t FetchViews(TDeverirHandle context, TDeverirHandle hSchema, uint8_t /*prefetchName*/)
{
  return FetchList(context, hSchema, TFetchList::SchemaObjects);
}

// Of the kinds read here only PostgreSQL has materialized views; a schema of another kind has
// none to read.
uint8_t FetchMaterializedViews(TDeverirHandle context, TDeverirHandle hSchema)
{
  if (!IsSchemaType(ObjectTypeOf(hSchema)))
    return 0;
  return FetchKindOf(hSchema) == TServerKind::PostgreSql ? FetchList(context, hSchema, TFetchList::SchemaObjects) : 1;
}

uint8_t FetchIndexs(TDeverirHandle context, TDeverirHandle hSchema)
{
  return FetchList(context, hSchema, TFetchList::SchemaObjects);
}

uint8_t FetchTriggers(TDeverirHandle context, TDeverirHandle hSchema)
{
  return FetchList(context, hSchema, TFetchList::SchemaObjects);
}

uint8_t FetchTablesComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/)
{
  return FetchList(context, hContainer, TFetchList::SchemaObjects);
}

uint8_t FetchViewsComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/)
{
  return FetchList(context, hContainer, TFetchList::SchemaObjects);
}

uint8_t FetchFields(TDeverirHandle context, TDeverirHandle hTable, uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hTable, TFetchList::TableDetails);
}

uint8_t FetchTableFieldsComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchTableConstraintsComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchPrimaryKeysComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/,
                                 uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchTableForeignKeysComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/,
                                      uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchTableUniquesComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/,
                                  uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchTableChecksComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/,
                                 uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchIndexesComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/,
                             uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hContainer, TFetchList::TableDetails);
}

uint8_t FetchTriggersComplete(TDeverirHandle context, TDeverirHandle hContainer, uint8_t /*scope*/,
                              uint8_t /*requireToPostNotification*/)
{
  return FetchList(context, hContainer, TFetchList::SchemaObjects);
}

} // namespace Engine
