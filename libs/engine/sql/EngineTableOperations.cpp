/*
 * Deletes, renames, empties and truncates objects of the connection tree and answers each call
 * with 1 or 0. Deleting and renaming first ask the keepers registered for the object's type;
 * without an answer from them, connections, groups and saved queries have branches of their own,
 * and what is left is treated as a table. A table operation finds the table's server and schema,
 * builds the SQL for that kind of server, runs it, and after a drop or rename reads the schema
 * again. The calls that take a list run the single call on its objects in turn.
 */
#include "sql/EngineTableOperations.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "store/EngineCallbacks.h"
#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineMySqlObjects.h"
#include "store/EngineObjectStore.h"
#include "sql/EnginePostgreSqlObjects.h"
#include "sql/EngineSavedQueries.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "sql/EngineSqliteObjects.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The gate for the SQL operations: an object of a type not listed here, a view for instance, gets
// no statement and is left alone.
bool IsTableOfTree(int32_t type)
{
  return type == ObjectTypeNumber::Table_SQLITE || type == ObjectTypeNumber::TableNormal_PGSQL ||
         type == ObjectTypeNumber::TableForeign_PGSQL || type == ObjectTypeNumber::TablePartitioned_PGSQL ||
         type == DbType::MySqlTypes.Table || type == DbType::MariaDbTypes.Table;
}

// An identifier as the kind writes it in a statement: in double quotes (backquotes for MySQL and
// MariaDB) with the quote character doubled inside.
QString QuotedIdentifier(const QString& name, TServerKind kind)
{
  // The doubling keeps a quote inside a name from ending the identifier: a"b becomes "a""b" in
  // PostgreSQL and SQLite, and a`b becomes `a``b` in MySQL.
  const QChar quote = kind == TServerKind::MySql || kind == TServerKind::MariaDb ? u'`' : u'"';
  QString quoted = name;
  quoted.replace(quote, QString(2, quote));
  return quote + quoted + quote;
}

struct TTablePlace {
  TServerKind Kind;
  TDeverirHandle Server = 0;
  TDeverirHandle Schema = 0;
  QString Database; // the catalog a PostgreSQL statement runs in
};

// Nothing comes back unless the object is a table, its server is of a known kind and it has a
// parent, so callers may use Server and Schema without checking them again.
std::optional<TTablePlace> PlaceOfTable(TDeverirHandle table)
{
  if (!IsTableOfTree(ObjectTypeOf(table)))
    return std::nullopt;
  const TDeverirHandle server = ServerOf(table);
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  const TDeverirHandle schema = ParentOf(table);
  if (!kind || !schema)
    return std::nullopt;
  TTablePlace place{*kind, server, schema, QString()};
  // In the PostgreSQL tree the schema's parent is the database, and the statement has to run on a
  // connection to that one. The other kinds leave the name empty.
  if (*kind == TServerKind::PostgreSql)
    place.Database = ObjectNameOf(ParentOf(schema));
  return place;
}

bool RefetchSchema(TDeverirHandle context, const TTablePlace& place, QString& error)
{
  switch (place.Kind) {
  case TServerKind::Sqlite:
    return FetchSqliteSchemaObjects(context, place.Schema, error);
  case TServerKind::PostgreSql:
    return FetchPostgreSqlSchemaObjects(context, place.Schema, error);
  // MySQL and MariaDB share this branch.
  default:
    return FetchMySqlSchemaObjects(context, place.Schema, error);
  }
}

// Shows the database's message when the program has set a callback and there is a text to show. It
// answers 0 so that a caller can return its result directly.
uint8_t OperationFailed(const QString& error)
{
  if (const auto popError = Callbacks().PopError; popError && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return 0;
}

// The statement is built before the node is touched, since a rename needs the old name in it.
// Empty and Truncate leave the tree as it is, so only Drop and Rename go on to read the schema
// again. Once the statement has run, the answer is 1.
uint8_t RunTableOperation(TDeverirHandle context, TDeverirHandle table, TTableOperation operation,
                          const QString& newName = {})
{
  const std::optional<TTablePlace> place = PlaceOfTable(table);
  const QString sql = TableOperationStatement(table, operation, newName);
  if (!place || sql.isEmpty())
    return 0;
  TCatalogRows rows;
  QString error;
  if (!RunServerCatalogQuery(place->Server, place->Database, sql, {}, rows, error))
    return OperationFailed(error);
  // The table keeps its node under the new name; a dropped one leaves the tree.
  if (operation == TTableOperation::Rename)
    WriteObjectValue(table, DbProp::Name, newName);
  if (operation == TTableOperation::Drop || operation == TTableOperation::Rename)
    RefetchSchema(context, *place, error);
  return 1;
}

// A saved query's file operation, its failure shown with the connection and the cause.
uint8_t ReportQueryResult(bool done, const QString& error)
{
  if (const auto popError = Callbacks().PopError; popError && !done && !error.isEmpty())
    popError(nullptr, 0, error.toUtf8().constData());
  return done ? 1 : 0;
}

} // namespace

// Builds the text without running it. An empty string means there is nothing to run: the object is
// not a table in a known place, or a rename came without a new name. RunTableOperation takes that
// as a refusal and answers 0.
QString TableOperationStatement(TDeverirHandle table, TTableOperation operation, const QString& newName)
{
  const std::optional<TTablePlace> place = PlaceOfTable(table);
  if (!place)
    return QString();
  const auto quoted = [&](const QString& name) { return QuotedIdentifier(name, place->Kind); };
  const QString schema = quoted(ObjectNameOf(place->Schema));
  const QString name = schema + u'.' + quoted(ObjectNameOf(table));
  switch (operation) {
  case TTableOperation::Drop:
    return u"DROP TABLE "_s + name;
  case TTableOperation::Empty:
    return u"DELETE FROM "_s + name;
  case TTableOperation::Truncate:
    // SQLite has no TRUNCATE: a DELETE without a condition is its fast way to empty a table.
    return place->Kind == TServerKind::Sqlite ? u"DELETE FROM "_s + name : u"TRUNCATE TABLE "_s + name;
  case TTableOperation::Rename:
    if (newName.isEmpty())
      return QString();
    // The target names the schema again so that the table stays in it: RENAME TABLE `shop`.`a` TO
    // `shop`.`b`. The ALTER TABLE form below takes the bare new name, as in ALTER TABLE "main"."a"
    // RENAME TO "b".
    if (place->Kind == TServerKind::MySql || place->Kind == TServerKind::MariaDb)
      return u"RENAME TABLE "_s + name + u" TO "_s + schema + u'.' + quoted(newName);
    return u"ALTER TABLE "_s + name + u" RENAME TO "_s + quoted(newName);
  }
  return QString();
}

namespace {

// A group of connections goes; its connections stay in the project, out of any group.
uint8_t DeleteConnectionGroup(TDeverirHandle context, TDeverirHandle group)
{
  const TDeverirHandle project = ParentOf(group);
  if (const std::optional<TPropertyValue> servers = ReadObjectProperty(project, ProjectProp::Children))
    for (const TDeverirHandle server : std::get<TObjectList>(*servers)) {
      // A connection refers to its group by handle, so the references to this group are cleared
      // before the group itself is removed; connections of other groups are passed over.
      const std::optional<TPropertyValue> held = ReadObjectProperty(server, ServerProp::VirtualGroup);
      if (held && std::get<THandleRef>(*held).Handle == group)
        TObjectWriter(server).Set(ServerProp::VirtualGroup, THandleRef{});
    }
  const TDeverirHandle writer = BeginAccess(project, TAccessKind::ReadWrite);
  if (!writer)
    return 0;
  RemoveObject(context, writer, ProjectProp::ServerVirtualGroups, group, false);
  EndAccess(writer);
  return 1;
}

// The registered operations by object type number, in the order they were registered. Lock guards
// ByType for both reading and adding.
struct TKeepers {
  std::mutex Lock;
  std::map<int32_t, std::vector<TObjectKeeperOperations>> ByType;
};

// Made on the first call, so a registration that runs during program start finds the registry
// ready.
TKeepers& Keepers()
{
  static TKeepers keepers;
  return keepers;
}

// Returns a copy, taken under the lock, which the caller can walk after the lock is released even
// if another registration changes the vector meanwhile.
std::vector<TObjectKeeperOperations> KeepersOf(TDeverirHandle object)
{
  TKeepers& keepers = Keepers();
  const std::lock_guard lock(keepers.Lock);
  const auto found = keepers.ByType.find(ObjectTypeOf(object));
  return found == keepers.ByType.end() ? std::vector<TObjectKeeperOperations>() : found->second;
}

// The first keeper's answer for the object, run outside the registry's lock (a keeper may take
// long or register); nothing when none of them keeps it.
template <typename TOperation, typename... TArgs>
std::optional<uint8_t> KeptObjectResult(TDeverirHandle object, TOperation TObjectKeeperOperations::*operation,
                                        TArgs&&... args)
{
  for (const TObjectKeeperOperations& keeper : KeepersOf(object)) {
    // A keeper may leave an operation unset; it is then passed over for that operation.
    if (!(keeper.*operation))
      continue;
    QString error;
    // Three answers are possible. No value means the keeper does not hold this object and the next
    // one is asked; true or false means it does, and false ends the search as a failure with its
    // error shown.
    if (const std::optional<bool> done = (keeper.*operation)(args..., error))
      return ReportQueryResult(*done, error);
  }
  return std::nullopt;
}

} // namespace

// Adds to the keepers of the type and replaces none: the one registered first is asked first.
void RegisterObjectKeeperOperations(int32_t objectType, TObjectKeeperOperations operations)
{
  TKeepers& keepers = Keepers();
  const std::lock_guard lock(keepers.Lock);
  keepers.ByType[objectType].push_back(std::move(operations));
}

// The order of the branches matters: keepers come before the built-in handling, so they can take
// over an object of any type. An object that no branch knows reaches the table drop, where
// PlaceOfTable turns it down and the answer is 0.
uint8_t DeleteObject(TDeverirHandle context, TDeverirHandle object, uint8_t /*deleteCascade*/,
                     int32_t /*fkeyChecksType*/)
{
  if (const std::optional<uint8_t> kept = KeptObjectResult(object, &TObjectKeeperOperations::Delete, context, object))
    return *kept;
  if (IsServerType(ObjectTypeOf(object))) {
    // A saved connection leaves its project (and with it the store's file).
    const TDeverirHandle project = ParentOf(object);
    const TDeverirHandle writer = BeginAccess(project, TAccessKind::ReadWrite);
    if (!writer)
      return 0;
    // Closed only once write access to the project is held, so a refused access leaves the
    // connections open, and before the removal, while the object is still in the tree.
    CloseServerConnections(object);
    RemoveObject(context, writer, ProjectProp::Children, object, false);
    EndAccess(writer);
    return 1;
  }
  if (ObjectTypeOf(object) == ObjectTypeNumber::Query) {
    QString error;
    return ReportQueryResult(DeleteQuery(object, error), error);
  }
  if (ObjectTypeOf(object) == ObjectTypeNumber::VirtualGroup)
    return DeleteConnectionGroup(context, object);
  if (ObjectTypeOf(object) == ObjectTypeNumber::Snippet) {
    QString error;
    return ReportQueryResult(DeleteSnippet(context, object, error), error);
  }
  return RunTableOperation(context, object, TTableOperation::Drop);
}

uint8_t RenameObject(TDeverirHandle context, TDeverirHandle object, const char* newName)
{
  // A null name counts as empty, and one of blanks alone is empty after trimming; both are refused
  // before a keeper is asked. "  orders " is renamed to "orders".
  const QString name = QString::fromUtf8(newName ? newName : "").trimmed();
  QString error;
  if (name.isEmpty())
    return 0;
  if (const std::optional<uint8_t> kept =
        KeptObjectResult(object, &TObjectKeeperOperations::Rename, context, object, name))
    return *kept;
  // Connections and groups exist only in the store, so writing the name property is the whole
  // rename and no statement runs.
  if (IsServerType(ObjectTypeOf(object))) {
    TObjectWriter(object).Set(ServerProp::Name, name);
    return 1;
  }
  if (ObjectTypeOf(object) == ObjectTypeNumber::VirtualGroup) {
    TObjectWriter(object).Set(VirtualGroupProp::Name, name);
    return 1;
  }
  if (ObjectTypeOf(object) == ObjectTypeNumber::Query)
    return ReportQueryResult(RenameQuery(object, name, error), error);
  // Types without a branch above, snippets among them, end here and get 0 unless they are tables.
  return RunTableOperation(context, object, TTableOperation::Rename, name);
}

// Keepers are not asked for emptying or truncating: both work on tables alone and answer 0 for
// other objects.
uint8_t EmptyObject(TDeverirHandle context, TDeverirHandle object, int32_t /*fkeyChecksType*/)
{
  return RunTableOperation(context, object, TTableOperation::Empty);
}

uint8_t TruncateObject(TDeverirHandle context, TDeverirHandle object, int32_t /*fkeyChecksType*/)
{
  return RunTableOperation(context, object, TTableOperation::Truncate);
}

namespace {

// Every object of the list in turn; nonzero when each one was done. The objects after one that
// failed are still tried, so that one refusal does not leave the others undone.
template <class TOperation>
uint8_t ForEachListed(TDeverirHandle objectList, TOperation operation)
{
  // A null or empty list gives a count of 0 and the answer 0, not a success with nothing done.
  const int64_t count = objectList ? PtrVectorCount(objectList) : 0;
  bool all = count > 0;
  // The operation stands left of && on purpose: with the flag first, short-circuiting would skip
  // the objects after a failure. Results 1, 0, 1 run all three and answer 0.
  for (int64_t i = 0; i < count; ++i)
    all = operation(PtrVectorItem(objectList, i)) != 0 && all;
  return all ? 1 : 0;
}

} // namespace

uint8_t DeleteMultipleObjects(TDeverirHandle context, TDeverirHandle objectList, uint8_t deleteCascade,
                              int32_t fkeyChecksType, uint8_t allowMultipleObjectTypes)
{
  const int64_t count = objectList ? PtrVectorCount(objectList) : 0;
  // The types are compared with the first object's before anything is deleted, so a mixed list is
  // refused as a whole: for table, view, table the second item ends the call with 0 and the first
  // table is still there.
  for (int64_t i = 1; i < count && !allowMultipleObjectTypes; ++i)
    if (ObjectTypeOf(PtrVectorItem(objectList, i)) != ObjectTypeOf(PtrVectorItem(objectList, 0)))
      return 0;
  return ForEachListed(
    objectList, [&](TDeverirHandle object) { return DeleteObject(context, object, deleteCascade, fkeyChecksType); });
}

// Does the same as DeleteObject, which reads neither of the two arguments given as 0 here.
uint8_t ForceDeleteObject(TDeverirHandle context, TDeverirHandle object) { return DeleteObject(context, object, 0, 0); }

// Each table gets a statement of its own, so those emptied before a failure stay empty though the
// answer is 0.
uint8_t EmptyMultipleObjects(TDeverirHandle context, TDeverirHandle objectList, int32_t fkeyChecksType)
{
  return ForEachListed(objectList, [&](TDeverirHandle object) { return EmptyObject(context, object, fkeyChecksType); });
}

uint8_t TruncateMultipleObjects(TDeverirHandle context, TDeverirHandle objectList, int32_t fkeyChecksType)
{
  return ForEachListed(objectList,
                       [&](TDeverirHandle object) { return TruncateObject(context, object, fkeyChecksType); });
}

} // namespace Engine
