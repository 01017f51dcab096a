/*
 * Keeps, for each holder, an in-memory copy of schema, table, view and column names, and hands
 * matching names to a sink or callback. IdCacheObtainFetchHolder works out a holder's scope and
 * registers a fetch holder for it; the fetch functions fill that from catalog queries or MongoDB
 * name lists, and CollectIdentifiers answers from memory. Two kinds of lock are used: one for the
 * registry and one inside each fetch holder, and no function here takes the second while it has
 * the first. Queries run unlocked, with results built locally and then stored under the lock.
 * Asking for names without a parent triggers the first whole fetch by itself.
 */
#include "query/EngineIdentifierCache.h"

#include "sql/EngineCatalogQueries.h"
#include "query/EngineChartQuery.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "sql/EngineServerConnections.h"
#include "cc_engine.h"

#include <QDateTime>
#include <QMap>

#include <map>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// What a holder's identifiers are read from: its connection, the database of that connection
// (PostgreSQL; empty: the one the settings name) and the schema (empty: every schema). A MongoDB
// connection's schemas are its databases and their relations its collections and views, which
// have no fields to read.
struct TIdentifierScope {
  TConnectionKind Kind = TConnectionKind::Sqlite;
  // When this is set, Kind keeps its default, Sqlite, and means nothing. Every reader below
  // therefore has to test Documents before it switches on Kind, or it would send SQLite queries to
  // a MongoDB connection.
  bool Documents = false;
  TDeverirHandle Server = 0;
  QString Database;
  QString Schema;
};

struct TCachedRelation {
  bool View = false;
  // Tells a relation whose columns were read and came back empty from one whose columns were not
  // read yet. The second case arises when a fetch passes the limit and skips columns;
  // EnsureFieldsCached then reads them table by table.
  bool FieldsFetched = false;
  std::vector<QByteArray> Fields;
};

using TCachedSchema = std::map<QByteArray, TCachedRelation>;

// The cached names of one holder. The three constant fields may be read without locking; the
// fields after Lock may only be touched while it is held. Code that uses an instance holds it by
// shared pointer, so it survives being dropped from the registry in the middle of a fetch.
class TFetchHolder final : public TEngineItem {
public:
  TFetchHolder(TDeverirHandle context, TDeverirHandle holder, TIdentifierScope scope)
      : Context(context), Holder(holder), Scope(std::move(scope))
  {}

  const TDeverirHandle Context;
  const TDeverirHandle Holder;
  const TIdentifierScope Scope;

  mutable std::mutex Lock;
  // Stays empty until a whole fetch succeeds; reading a single schema does not set it.
  QByteArray DefaultSchema;
  std::map<QByteArray, TCachedSchema> Schemas;
  // Milliseconds since the epoch of the last complete fetch of the scope, or -1 when there was
  // none or the cache was cleared since.
  int64_t LastUpdate = -1;
  // Set when the last whole fetch counted more tables and views than TooManyIdentifiersLimit; some
  // schemas then have no columns cached.
  bool TooMany = false;
};

// Maps holders to handles rather than pointers, so each use resolves the handle again through Find
// and copes with an item that is gone.
struct TFetchHolders {
  std::mutex Lock;
  std::map<TDeverirHandle, TDeverirHandle> ByHolder; // holder: fetch holder
};

TFetchHolders& FetchHolders()
{
  // A function-local static is constructed once, on first use, even when several threads arrive
  // together.
  static TFetchHolders holders;
  return holders;
}

// Returns null both for a holder that was never registered and for one whose fetch holder no
// longer resolves. The registry lock is released on return, so callers can then take the fetch
// holder's own lock.
std::shared_ptr<TFetchHolder> FetchHolderOfHolder(TDeverirHandle holder)
{
  TFetchHolders& holders = FetchHolders();
  std::lock_guard guard(holders.Lock);
  const auto found = holders.ByHolder.find(holder);
  return found == holders.ByHolder.end() ? nullptr : Find<TFetchHolder>(found->second);
}

bool IsIdentifierScopeSchema(int32_t type)
{
  return type == ObjectTypeNumber::Schema_SQLITE || type == ObjectTypeNumber::Schema_PGSQL ||
         type == DbType::MySqlTypes.Schema || type == DbType::MariaDbTypes.Schema;
}

// The scope of a holder; false for an object that belongs to no connection of a kind with a
// catalog to read.
bool ScopeOf(TDeverirHandle holder, bool acceptServer, TIdentifierScope& scope)
{
  scope.Server = ServerOf(holder);
  // A connection counts as its own holder only when the caller accepts servers; otherwise only
  // objects below the connection get a scope.
  if (scope.Server == 0 || (scope.Server == holder && !acceptServer))
    return false;
  // Chooses which catalog queries apply. Connection types 1 and 6 share the MySQL ones, and a type
  // not listed here gets no cache at all.
  switch (ConnTypeOf(holder)) {
  case 4:
    scope.Kind = TConnectionKind::Sqlite;
    break;
  case 2:
    scope.Kind = TConnectionKind::PostgreSql;
    break;
  case 1:
  case 6:
    scope.Kind = TConnectionKind::MySql;
    break;
  case 8:
    scope.Documents = true;
    break;
  default:
    return false;
  }
  const int32_t type = ObjectTypeOf(holder);
  if (scope.Documents) {
    if (type == ObjectTypeNumber::Schema_MONGODB)
      scope.Schema = ObjectNameOf(holder);
    // For MongoDB only a database or the connection itself is a scope; a collection, for instance,
    // is refused.
    return type == ObjectTypeNumber::Schema_MONGODB || holder == scope.Server;
  }
  if (type == ObjectTypeNumber::Catalog_PGSQL)
    scope.Database = ObjectNameOf(holder);
  else if (IsIdentifierScopeSchema(type)) {
    scope.Schema = ObjectNameOf(holder);
    // A PostgreSQL connection sees the catalog of a single database, so a schema there also needs
    // the name of its parent database for the query to reach the right one. The other kinds leave
    // Database empty.
    if (scope.Kind == TConnectionKind::PostgreSql)
      scope.Database = ObjectNameOf(ParentOf(holder));
  } else if (holder != scope.Server)
    return false;
  return true;
}

// Runs one catalog query in the scope's database. The error text is dropped: callers learn only
// that the read failed and leave the cache as it was.
bool ScopeQuery(const TIdentifierScope& scope, const QString& sql, const QVariantList& values, TCatalogRows& rows)
{
  QString error;
  return RunServerCatalogQuery(scope.Server, scope.Database, sql, values, rows, error);
}

// The row must have the column. A NULL cell becomes an empty name.
QByteArray CatalogCellText(const TCatalogRow& row, size_t column) { return row[column].toString().toUtf8(); }

// Lists the collections of one MongoDB database. They are marked as having their fields read
// straight away, so EnsureFieldsCached returns for them without asking the server. The output is
// cleared only once the read has succeeded.
bool ReadCollections(const TIdentifierScope& scope, const QByteArray& database, TCachedSchema& relations)
{
  std::vector<TMongoCollectionName> collections;
  if (!ReadMongoCollectionNames(scope.Server, database, collections))
    return false;
  relations.clear();
  for (const TMongoCollectionName& collection : collections) {
    TCachedRelation& relation = relations[collection.Name];
    relation.View = collection.View;
    relation.FieldsFetched = true;
  }
  return true;
}

// The names of the scope's schemas. A scope reached through ODBC has no catalog SQL of its own
// (its tree is read through the driver manager), so the readers answer false for it.
bool ReadSchemas(const TIdentifierScope& scope, bool system, std::vector<QByteArray>& schemas)
{
  // A scope that is itself a schema needs no query: its list is that one name, system schema or
  // not.
  if (!scope.Schema.isEmpty()) {
    schemas = {scope.Schema.toUtf8()};
    return true;
  }
  if (scope.Documents)
    return ReadMongoDatabaseNames(scope.Server, schemas);
  QString sql;
  switch (scope.Kind) {
  case TConnectionKind::Odbc:
    return false;
  case TConnectionKind::Sqlite:
    // The temp database is left out; main and the attached databases come in the order SQLite
    // numbers them.
    sql = u"SELECT name FROM pragma_database_list WHERE name <> 'temp' ORDER BY seq"_s;
    break;
  case TConnectionKind::PostgreSql:
    // The first placeholder takes the system flag: true makes the whole condition true for every
    // schema, false leaves only the name filter. The backslash makes the underscore literal, so a
    // schema called "pgdata" is not taken for a system one.
    sql = u"SELECT nspname FROM pg_namespace WHERE ? OR (nspname NOT LIKE 'pg\\_%' AND nspname <> "
          "'information_schema') ORDER BY nspname"_s;
    break;
  case TConnectionKind::MySql:
    sql = u"SELECT schema_name FROM information_schema.schemata WHERE ? OR schema_name NOT IN "
          "('information_schema', 'mysql', 'performance_schema', 'sys') ORDER BY schema_name"_s;
    break;
  }
  TCatalogRows rows;
  // The SQLite statement has no placeholder, so it must get an empty value list, while the other
  // two bind the system flag.
  if (!ScopeQuery(scope, sql, scope.Kind == TConnectionKind::Sqlite ? QVariantList() : QVariantList{system}, rows))
    return false;
  schemas.clear();
  for (const TCatalogRow& row : rows)
    schemas.push_back(CatalogCellText(row, 0));
  return true;
}

// The schema that unqualified names refer to: the scope's own schema if it has one, otherwise
// "main" for SQLite or what the server reports for the session. A failed query, or a session
// without a current schema, gives an empty name, which does not stop the fetch.
QByteArray ReadDefaultSchema(const TIdentifierScope& scope)
{
  if (!scope.Schema.isEmpty())
    return scope.Schema.toUtf8();
  if (scope.Documents)
    return MongoDefaultDatabase(scope.Server);
  if (scope.Kind == TConnectionKind::Sqlite)
    return "main";
  TCatalogRows rows;
  const QString sql = scope.Kind == TConnectionKind::PostgreSql ? u"SELECT current_schema()"_s : u"SELECT DATABASE()"_s;
  if (!ScopeQuery(scope, sql, {}, rows) || rows.empty())
    return {};
  return CatalogCellText(rows.front(), 0);
}

// The tables and views of one schema, without their columns.
bool ReadRelations(const TIdentifierScope& scope, const QByteArray& schema, bool system, TCachedSchema& relations)
{
  if (scope.Documents)
    return ReadCollections(scope, schema, relations);
  QString sql;
  QVariantList values;
  switch (scope.Kind) {
  case TConnectionKind::Odbc:
    return false;
  case TConnectionKind::Sqlite:
    // The schema name is part of the statement and cannot be bound as a value, so it is quoted as
    // an identifier. The escaped underscore hides "sqlite_sequence" but keeps a user table named
    // "sqliteData". This is the only kind whose relation query uses the system flag.
    sql = u"SELECT name, type = 'view' FROM %1.sqlite_schema WHERE type IN ('table', 'view') AND (? OR name NOT "
          "LIKE 'sqlite\\_%' ESCAPE '\\')"_s.arg(QuoteIdentifier(QString::fromUtf8(schema), scope.Kind));
    values = {system};
    break;
  case TConnectionKind::PostgreSql:
    // Materialized views count as views; partitioned and foreign tables count as tables.
    sql = u"SELECT c.relname, c.relkind IN ('v', 'm') FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE n.nspname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND NOT c.relispartition"_s;
    values = {QString::fromUtf8(schema)};
    break;
  case TConnectionKind::MySql:
    sql = u"SELECT table_name, table_type = 'VIEW' FROM information_schema.tables WHERE table_schema = ?"_s;
    values = {QString::fromUtf8(schema)};
    break;
  }
  TCatalogRows rows;
  if (!ScopeQuery(scope, sql, values, rows))
    return false;
  relations.clear();
  for (const TCatalogRow& row : rows)
    relations[CatalogCellText(row, 0)].View = row[1].toBool();
  return true;
}

// The columns of one table, or of every table of the schema when table is empty, in their order.
bool ReadFields(const TIdentifierScope& scope, const QByteArray& schema, const QByteArray& table,
                TCachedSchema& relations)
{
  if (scope.Documents) {
    // Documents have no fixed fields: every collection counts as read.
    for (auto& [name, relation] : relations)
      relation.FieldsFetched = true;
    return true;
  }
  const QString schemaText = QString::fromUtf8(schema);
  QString sql;
  QVariantList values;
  switch (scope.Kind) {
  case TConnectionKind::Odbc:
    return false;
  case TConnectionKind::Sqlite:
    sql = u"SELECT m.name, p.name FROM %1.sqlite_schema m JOIN pragma_table_info(m.name, ?) p WHERE m.type IN "
          "('table', 'view')%2 ORDER BY m.name, p.cid"_s.arg(QuoteIdentifier(schemaText, scope.Kind),
                                                             table.isEmpty() ? QString() : u" AND m.name = ?"_s);
    values = {schemaText};
    break;
  case TConnectionKind::PostgreSql:
    sql = u"SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace "
          "n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > "
          "0 AND NOT a.attisdropped%1 ORDER BY c.relname, a.attnum"_s.arg(table.isEmpty() ? QString()
                                                                                          : u" AND c.relname = ?"_s);
    values = {schemaText};
    break;
  case TConnectionKind::MySql:
    sql = u"SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = ?%1 ORDER BY "
          "table_name, ordinal_position"_s.arg(table.isEmpty() ? QString() : u" AND table_name = ?"_s);
    values = {schemaText};
    break;
  }
  // Each statement above adds its table condition after the schema placeholder, so the table name
  // has to be the last value.
  if (!table.isEmpty())
    values.append(QString::fromUtf8(table));
  TCatalogRows rows;
  if (!ScopeQuery(scope, sql, values, rows))
    return false;
  // The entry is made even when no row comes back. The caller sees an empty field list and decides
  // whether such a table exists.
  if (!table.isEmpty()) {
    TCachedRelation& relation = relations[table];
    relation.Fields.clear();
    relation.FieldsFetched = true;
  } else {
    // Marks every listed relation before the rows are added, so a table without columns also
    // counts as read and is not asked for again. Clearing first keeps old columns from being
    // doubled.
    for (auto& [name, relation] : relations) {
      relation.Fields.clear();
      relation.FieldsFetched = true;
    }
  }
  for (const TCatalogRow& row : rows)
    relations[CatalogCellText(row, 0)].Fields.push_back(CatalogCellText(row, 1));
  return true;
}

int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Reads one schema whole into the holder; false when a query failed.
bool FetchSchema(TFetchHolder& holder, const QByteArray& schema, bool system, int64_t& relationCount)
{
  TCachedSchema relations;
  if (!ReadRelations(holder.Scope, schema, system, relations))
    return false;
  relationCount += int64_t(relations.size());
  if (relationCount <= TooManyIdentifiersLimit && !ReadFields(holder.Scope, schema, {}, relations))
    return false;
  // The schema is swapped in as a whole, so a reader sees either its old or its new content. In a
  // fetch of several schemas, a reader may still meet new schemas beside old ones.
  std::lock_guard guard(holder.Lock);
  holder.Schemas[schema] = std::move(relations);
  return true;
}

// Zero means no filter. Otherwise bit number wordType decides: flags of 8 accept word type 3,
// because 1 << 3 is 8, and refuse word type 2, whose bit is 4.
bool Wanted(int32_t typeFlags, int32_t wordType) { return typeFlags == 0 || (typeFlags & (1 << wordType)) != 0; }

// A name of the map, matched exactly or else regardless of case.
template <typename Map>
auto FindName(Map& map, const QByteArray& name)
{
  // The exact match must win because names differing only in case can coexist. With "Orders" and
  // "orders" both cached, "orders" finds itself, while "ORDERS" falls through to the scan and gets
  // "Orders", which sorts first.
  const auto exact = map.find(name);
  if (exact != map.end())
    return exact;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->first.compare(name, Qt::CaseInsensitive) == 0)
      return it;
  return map.end();
}

} // namespace

// Reads only what is cached and never queries. The sink runs while the fetch holder's lock is
// held, and that lock is not recursive, so a sink must not call back into the functions that lock
// the same holder.
int32_t CollectIdentifiers(TDeverirHandle holder, const QByteArray& parent, const QByteArray& grand, int32_t typeFlags,
                           const TIdentifierSink& sink)
{
  const std::shared_ptr<TFetchHolder> fetchHolder = FetchHolderOfHolder(holder);
  if (!fetchHolder)
    return 0;
  int32_t count = 0;
  const auto deliver = [&](int32_t type, const QByteArray& name, const QByteArray& up, const QByteArray& upper) {
    if (Wanted(typeFlags, type)) {
      sink(type, name, up, upper);
      ++count;
    }
  };
  const auto relationsOf = [&](const QByteArray& schemaName, const TCachedSchema& schema) {
    for (const auto& [name, relation] : schema)
      deliver(relation.View ? cwtView : cwtTable, name, schemaName, {});
  };
  // Passes on the cached spelling of the table, not the one the caller typed. A table whose
  // columns are not cached simply yields nothing.
  const auto fieldsOf = [&](const QByteArray& schemaName, const TCachedSchema& schema, const QByteArray& table) {
    const auto relation = FindName(schema, table);
    if (relation != schema.end())
      for (const QByteArray& field : relation->second.Fields)
        deliver(cwtField, field, relation->first, schemaName);
  };
  std::lock_guard guard(fetchHolder->Lock);
  const auto& schemas = fetchHolder->Schemas;
  if (parent.isEmpty()) {
    for (const auto& [name, schema] : schemas) {
      deliver(cwtSchema, name, {}, {});
      relationsOf(name, schema);
    }
  } else if (!grand.isEmpty()) {
    const auto schema = FindName(schemas, grand);
    if (schema != schemas.end())
      fieldsOf(schema->first, schema->second, parent);
  } else {
    // A single name may be a schema or a table, so both readings are delivered. If "sales" is a
    // schema and also a table of the default schema, the tables of the schema come first and the
    // columns of the table follow.
    const auto schema = FindName(schemas, parent);
    if (schema != schemas.end())
      relationsOf(schema->first, schema->second);
    const auto defaultSchema = schemas.find(fetchHolder->DefaultSchema);
    if (defaultSchema != schemas.end())
      fieldsOf(defaultSchema->first, defaultSchema->second, parent);
  }
  return count;
}

bool EnsureFieldsCached(TDeverirHandle holder, const QByteArray& schema, const QByteArray& table)
{
  const std::shared_ptr<TFetchHolder> fetchHolder = FetchHolderOfHolder(holder);
  if (!fetchHolder)
    return false;
  // Has to happen before the lock below is taken, because DefaultSchemaOf locks the same mutex.
  QByteArray schemaName = schema.isEmpty() ? DefaultSchemaOf(holder) : schema;
  QByteArray tableName = table;
  bool known = false;
  {
    std::lock_guard guard(fetchHolder->Lock);
    const auto cached = FindName(fetchHolder->Schemas, schemaName);
    if (cached != fetchHolder->Schemas.end()) {
      // From here on the cached spelling is used. The catalog queries compare names with "=", and
      // the result must land in the existing entry: "ORDERS" typed for a cached "orders" is read
      // and stored as "orders".
      schemaName = cached->first;
      const auto relation = FindName(cached->second, table);
      known = relation != cached->second.end();
      if (known) {
        if (relation->second.FieldsFetched)
          return true;
        tableName = relation->first;
      }
    }
  }
  // The lock is released while the query runs, so other threads can go on reading the cache.
  TCachedSchema read;
  if (!ReadFields(fetchHolder->Scope, schemaName, tableName, read))
    return false;
  // A name that is no table of the schema (it has no columns) is not cached as one.
  std::vector<QByteArray>& fields = read[tableName].Fields;
  if (fields.empty() && !known)
    return false;
  std::lock_guard guard(fetchHolder->Lock);
  // Looked up afresh instead of through the earlier iterators, since the cache may have been
  // cleared or replaced while the query ran.
  TCachedRelation& relation = fetchHolder->Schemas[schemaName][tableName];
  relation.Fields = std::move(fields);
  relation.FieldsFetched = true;
  return true;
}

QByteArray DefaultSchemaOf(TDeverirHandle holder)
{
  const std::shared_ptr<TFetchHolder> fetchHolder = FetchHolderOfHolder(holder);
  if (!fetchHolder)
    return {};
  std::lock_guard guard(fetchHolder->Lock);
  return fetchHolder->DefaultSchema;
}

// Returns the fetch holder of a holder, making one on first use, or 0 when the holder has no
// scope. The cache itself is not filled here.
TDeverirHandle IdCacheObtainFetchHolder(TDeverirHandle context, TDeverirHandle holder, uint8_t acceptServer)
{
  TIdentifierScope scope;
  if (holder == 0 || !ScopeOf(holder, acceptServer != 0, scope))
    return 0;
  TFetchHolders& holders = FetchHolders();
  std::lock_guard guard(holders.Lock);
  // A new entry starts with handle 0. Looking up, testing and adding all happen under the registry
  // lock, so two threads asking together get the same fetch holder. One that already exists keeps
  // the context and scope it was made with.
  TDeverirHandle& fetchHolder = holders.ByHolder[holder];
  if (!Find<TFetchHolder>(fetchHolder))
    fetchHolder = AddItem(std::make_shared<TFetchHolder>(context, holder, std::move(scope)));
  return fetchHolder;
}

uint8_t IdCacheHolderHasTooManyIdentifiers(TDeverirHandle context, TDeverirHandle fetchHolder)
{
  const std::shared_ptr<TFetchHolder> found = Find<TFetchHolder>(fetchHolder);
  if (!found)
    return 0;
  std::lock_guard guard(found->Lock);
  return found->TooMany;
}

// Reads the whole scope. If a schema fails, those read before it stay cached, but the default
// schema, the limit flag and the update time keep their old values, so a scope never fetched still
// counts as never fetched.
void IdCacheFetchCacheObjectIdentifiers(TDeverirHandle context, TDeverirHandle fetchHolder, uint8_t fetchSystemObjects)
{
  const std::shared_ptr<TFetchHolder> found = Find<TFetchHolder>(fetchHolder);
  std::vector<QByteArray> schemas;
  if (!found || !ReadSchemas(found->Scope, fetchSystemObjects != 0, schemas))
    return;
  const QByteArray defaultSchema = ReadDefaultSchema(found->Scope);
  int64_t relationCount = 0;
  for (const QByteArray& schema : schemas)
    if (!FetchSchema(*found, schema, fetchSystemObjects != 0, relationCount))
      return;
  std::lock_guard guard(found->Lock);
  // Drops cached schemas missing from the new list: those deleted on the server, and system
  // schemas cached earlier when this fetch leaves them out.
  std::erase_if(found->Schemas, [&](const auto& cached) {
    return std::find(schemas.begin(), schemas.end(), cached.first) == schemas.end();
  });
  found->DefaultSchema = defaultSchema;
  found->TooMany = relationCount > TooManyIdentifiersLimit;
  found->LastUpdate = NowMs();
}

void IdCacheFetchSchemaIdentifiers(TDeverirHandle context, TDeverirHandle fetchHolder, const char* schemaName)
{
  const std::shared_ptr<TFetchHolder> found = Find<TFetchHolder>(fetchHolder);
  if (!found || !schemaName || !*schemaName)
    return;
  // One schema read is no read of the whole scope: the last update stays that of the whole scope,
  // so the next ask without a parent (and the builders that read -1 as never fetched) still reads it.
  int64_t relationCount = 0;
  // The count starts at zero, so the limit applies to this schema alone and the holder's TooMany
  // flag is not changed. If the read fails, the earlier content stays.
  FetchSchema(*found, schemaName, false, relationCount);
}

void IdCacheFetchFields(TDeverirHandle context, TDeverirHandle fetchHolder, const char* schemaName,
                        const char* tableName)
{
  const std::shared_ptr<TFetchHolder> found = Find<TFetchHolder>(fetchHolder);
  // Goes through the original holder because EnsureFieldsCached looks caches up by holder. A null
  // or empty schema name stands for the default schema.
  if (found && tableName && *tableName)
    EnsureFieldsCached(found->Holder, schemaName ? QByteArray(schemaName) : QByteArray(), tableName);
}

int32_t IdCacheObtainIdentifiers(TDeverirHandle context, TDeverirHandle holder, const char* parentName,
                                 const char* grandParentName, const char* greatGrandParentName, int32_t typeFlags,
                                 TIdentifierCallback onDataCallback, void* userCallbackInfo)
{
  if (!onDataCallback)
    return 0;
  // The whole scope of a holder never fetched is read first (on the caller's worker), unless an
  // earlier fetch found it too large to read unasked.
  if (!parentName || !*parentName) {
    const TDeverirHandle fetchHolder = IdCacheObtainFetchHolder(context, holder, 1);
    const std::shared_ptr<TFetchHolder> found = Find<TFetchHolder>(fetchHolder);
    bool fetch = false;
    if (found) {
      // The lock covers only the look at the two values. It must be free again before the fetch,
      // which takes it itself.
      std::lock_guard guard(found->Lock);
      fetch = found->LastUpdate < 0 && !found->TooMany;
    }
    if (fetch)
      IdCacheFetchCacheObjectIdentifiers(context, fetchHolder, 0);
  }
  return CollectIdentifiers(
    holder, parentName, grandParentName, typeFlags,
    [&](int32_t type, const QByteArray& name, const QByteArray& parent, const QByteArray& grand) {
      // The pointers refer to cached names and are good only during the call, so a callback that
      // keeps a name has to copy it.
      onDataCallback(userCallbackInfo, type, name.constData(), parent.constData(), grand.constData());
    });
}

int64_t IdCacheObtainLastUpdateTime(TDeverirHandle context, TDeverirHandle holder)
{
  const std::shared_ptr<TFetchHolder> found = FetchHolderOfHolder(holder);
  if (!found)
    return -1;
  std::lock_guard guard(found->Lock);
  return found->LastUpdate;
}

// Empties the cache but leaves the fetch holder registered, so handles given out earlier keep
// working. Resetting the update time makes the next request without a parent fetch again.
void ClearIdentifiersCache(TDeverirHandle context, TDeverirHandle holder)
{
  if (const std::shared_ptr<TFetchHolder> found = FetchHolderOfHolder(holder)) {
    std::lock_guard guard(found->Lock);
    found->Schemas.clear();
    found->DefaultSchema.clear();
    found->TooMany = false;
    found->LastUpdate = -1;
  }
}

void ClearAllIdentifiersCache(TDeverirHandle context, TDeverirHandle contextObject)
{
  TFetchHolders& holders = FetchHolders();
  std::lock_guard guard(holders.Lock);
  // Removes this context's entries, and also entries whose fetch holder no longer resolves. A
  // thread in the middle of a fetch keeps its own shared pointer and finishes on the detached
  // instance.
  std::erase_if(holders.ByHolder, [context](const auto& entry) {
    const std::shared_ptr<TFetchHolder> found = Find<TFetchHolder>(entry.second);
    if (found && found->Context != context)
      return false;
    TakeItem(entry.second);
    return true;
  });
}

} // namespace Engine
