// The charts-workspace service's edits of a data source's join tree.
#include "services/EngineChartsFormService.h"

#include "scene/EngineJoinDiagram.h"
#include "query/EngineJoinTree.h"
#include "cc_engine.h"
#include "store/EngineCallbacks.h"
#include "services/EngineChartsArchive.h"
#include "documents/EngineDocumentFile.h"
#include "sql/EngineMongoDbObjects.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "model/EngineChartsWorkspace.h"
#include "documents/EnginePipeline.h"
#include "documents/EngineShellScript.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "store/EngineTexts.h"

#include "documents/EngineBson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using TSourceObject = TChartsWorkspaceService::TSourceObject;

// The tables and views of the connection's own schema, from the database's catalog.
QString ReadCatalogObjects(QSqlDatabase& database, TConnectionKind kind, std::vector<TSourceObject>& read)
{
  // Each statement must yield schema, name and view flag as columns 0 to 2, since the loop below
  // reads by position; the PostgreSQL one adds the materialized flag and the catalog as columns 3
  // and 4. In the SQLite pattern the escaped underscore is literal, so "sqlite_sequence" is left
  // out while a table called "sqlitedata" stays.
  QString sql;
  if (kind == TConnectionKind::Sqlite)
    sql = u"SELECT '', name, type = 'view' FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
          "'sqlite\\_%' ESCAPE '\\' ORDER BY name"_s;
  else if (kind == TConnectionKind::PostgreSql)
    // Materialized views live outside the standard catalog views.
    sql = u"SELECT table_schema, table_name, table_type = 'VIEW', false, current_database() FROM "
          "information_schema.tables WHERE table_schema NOT IN ('pg_catalog', 'information_schema') UNION ALL "
          "SELECT schemaname, matviewname, false, true, current_database() FROM pg_catalog.pg_matviews WHERE "
          "schemaname NOT IN ('pg_catalog', 'information_schema') ORDER BY 1, 2"_s;
  else
    // The connection's database; a connection that names none lists every database but the
    // server's own.
    sql = u"SELECT table_schema, table_name, table_type = 'VIEW' FROM information_schema.tables WHERE table_schema "
          "= DATABASE() OR (DATABASE() IS NULL AND table_schema NOT IN ('information_schema', 'mysql', "
          "'performance_schema', 'sys')) ORDER BY table_schema, table_name"_s;
  QSqlQuery query(database);
  // The rows are walked once from first to last, so the driver need not keep them for scrolling
  // back.
  query.setForwardOnly(true);
  if (!query.exec(sql))
    return DatabaseMessage(query.lastError());
  // Only the PostgreSQL statement has columns 3 and 4, so they are read for that kind alone and
  // the other kinds keep the members' defaults.
  const bool described = kind == TConnectionKind::PostgreSql;
  while (query.next()) {
    TSourceObject object{query.value(0).toString(), query.value(1).toString(), query.value(2).toBool()};
    if (described) {
      object.IsMaterializedView = query.value(3).toBool();
      object.Catalog = query.value(4).toString();
    }
    read.push_back(std::move(object));
  }
  // An empty text means success, here and in the other functions of this file that return an error
  // as a QString.
  return {};
}

// The tables and views an ODBC data source lists through the driver manager's catalog functions.
QString ReadOdbcObjects(QSqlDatabase& database, std::vector<TSourceObject>& read)
{
  // Tables come first, then views, each group sorted by itself without regard to case. The loop
  // variable also serves as the view flag of the entries it adds.
  for (const bool views : {false, true}) {
    QStringList names = database.tables(views ? QSql::Views : QSql::Tables);
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names)
      read.push_back({QString(), name, views});
  }
  return database.lastError().isValid() ? DatabaseMessage(database.lastError()) : QString();
}

} // namespace

// Hands out a copy made under FChartsLock, so callers can go on reading it after the lock is
// released, even while the held definition changes. Nothing comes back for an unknown handle, nor
// for one whose definition is of another kind, such as a chart.
std::optional<TDataSource> TChartsWorkspaceService::DataSourceDefinition(TDeverirHandle source)
{
  const std::lock_guard lock(FChartsLock);
  const auto definition = FDefinitions.find(source);
  if (definition == FDefinitions.end())
    return std::nullopt;
  const TDataSource* found = std::get_if<TDataSource>(&definition->second);
  return found ? std::optional<TDataSource>(*found) : std::nullopt;
}

namespace {

// Why the pipeline node cannot be read: its stages, or its collection file with the first document.
QString PipelineReadError(const TDataSourceNode& node, const QString& folder)
{
  QString error;
  // A null result means the stage text could not be read and error says why. Otherwise the stages
  // belong to this function, which has to destroy them once the run is over.
  bson_t* stages = Docs::StagesFromJson(node.Stages, error);
  if (!stages)
    return error;
  Docs::TPipelineOptions options;
  // One document is enough to learn whether the file opens and the stages run, so the cost does
  // not grow with the collection. The rows of the run are thrown away and only its error is kept.
  options.Mode = Docs::TPipelineSampleMode::First;
  options.SampleSize = 1;
  error = Docs::RunPipelineOnFile(Docs::CollectionFilePath(folder, node.Collection), stages, options).Error;
  Bson().Destroy(stages);
  return error;
}

// Why a tree of pipeline and collection nodes cannot be taken: a node of another kind, a join
// whose conditions the document join cannot compare, or a pipeline that cannot be read.
QString PipelineJoinsError(const TDataSource& tree)
{
  for (const TDataSourceNode& node : tree.Nodes)
    if (!ReadsDocuments(node))
      return LocaliseText(u"The node \"%1\" reads no documents: pipelines and collections join only "
                          u"other pipelines and collections."_s)
        .arg(node.Name);
  // The comparison must match one of these texts exactly: "<=" passes, while "LIKE" or "= " with a
  // trailing space is refused.
  static const QStringList operators{u"="_s, u"<>"_s, u"!="_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
  for (const TDataSourceJoin& join : tree.Joins) {
    // A join without conditions is refused here because the condition loop below would pass over
    // it without a word.
    if (join.Conditions.empty())
      return LocaliseText(u"The join of \"%1\" needs at least one condition."_s).arg(join.Right);
    for (const TJoinCondition& condition : join.Conditions) {
      // Field names made of blanks count as missing, hence the trimming before the test.
      if (condition.LeftField.trimmed().isEmpty() || condition.RightField.trimmed().isEmpty())
        return LocaliseText(u"A condition of the join of \"%1\" names no field."_s).arg(join.Right);
      if (!operators.contains(condition.CompareOperator))
        return LocaliseText(u"The comparison \"%1\" is not available for pipeline joins."_s)
          .arg(condition.CompareOperator);
    }
  }
  return {};
}

} // namespace

// Checks a document tree in order of cost: first the shape of nodes and joins, which needs no
// file, then the connection's settings, then a trial run of each node. The first error ends the
// check.
QString TChartsWorkspaceService::PipelineTreeError(const TDataSource& tree)
{
  if (QString error = PipelineJoinsError(tree); !error.isEmpty())
    return error;
  // Each pipeline is run over the first document of its collection before it is taken.
  TConnectionSettings settings;
  if (QString error = ConnectionSettings(tree.Connection, settings); !error.isEmpty())
    return error;
  // DatabasePath is the folder that holds the collection files. With a single node its error
  // stands alone; with several the node's name is put in front, so that the user can tell which
  // one failed.
  for (const TDataSourceNode& node : tree.Nodes)
    if (QString error = PipelineReadError(node, settings.DatabasePath); !error.isEmpty())
      return tree.Nodes.size() > 1 ? LocaliseText(u"Node \"%1\": %2"_s).arg(node.Name, error) : error;
  return {};
}

// Resolves the settings of the source's present connection ahead of an edit. For an unknown
// source, or one with a node that reads documents, the result stays blank, with an empty Name that
// EditJoinTree then finds different from the edited tree's connection.
TChartsWorkspaceService::TAskedConnection TChartsWorkspaceService::AskSourceConnection(TDeverirHandle source)
{
  TAskedConnection asked;
  const std::optional<TDataSource> current = DataSourceDefinition(source);
  if (!current || std::any_of(current->Nodes.begin(), current->Nodes.end(), ReadsDocuments))
    return asked;
  asked.Name = current->Connection;
  asked.Error = ConnectionSettings(asked.Name, asked.Settings);
  return asked;
}

// Runs an edit on a copy of the definition, checks the outcome against its data, and only then
// takes it over with an undo step. Any error leaves the held tree as it was. FJoinTreeEditLock is
// held to the end so that edits follow one another, while FChartsLock is taken only for short
// stretches and not during the database reads. A tree left with no nodes skips both checks, so it
// can be taken without a connection.
QString TChartsWorkspaceService::EditJoinTree(TDeverirHandle source, const std::function<QString(TDataSource&)>& edit)
{
  // Resolved before the edit lock is taken, so that an edit which keeps its connection does not
  // hold up others while its settings are worked out.
  const TAskedConnection asked = AskSourceConnection(source);
  const std::lock_guard editing(FJoinTreeEditLock);
  // Read again under the edit lock, because another edit may have finished since the settings were
  // resolved. This copy is both the base of the edit and the state that undo returns to.
  const std::optional<TDataSource> old = DataSourceDefinition(source);
  if (!old)
    return LocaliseText(u"The object is no data source of this workspace."_s);
  TDataSource edited = *old;
  if (QString error = edit(edited); !error.isEmpty())
    return error;
  // A tree with any node reading documents is read as documents (and refused when a node reads
  // from a database).
  if (std::any_of(edited.Nodes.begin(), edited.Nodes.end(), ReadsDocuments)) {
    if (QString error = PipelineTreeError(edited); !error.isEmpty())
      return error;
  } else if (!edited.Nodes.empty()) {
    // The edited tree is read from the database before it is taken, on the caller's thread.
    TConnectionSettings settings = asked.Settings;
    QString askError = asked.Error;
    // The settings resolved earlier hold only for the connection they were made for. They are
    // resolved anew when the edit changed the connection, or when the source read documents before
    // and AskSourceConnection therefore gave no name.
    if (edited.Connection != asked.Name)
      askError = ConnectionSettings(edited.Connection, settings);
    if (!askError.isEmpty())
      return askError;
    const TChartSource read = ChartSourceOf(edited);
    QString error;
    // The lease stays in scope through the checks that use its executor, and ends with this block,
    // before FChartsLock is taken for the change.
    TConnectionPool::TLease lease = FConnectionPool.Acquire(settings, error);
    if (!lease)
      return error;
    // The SQL of the open connection: an ODBC one speaks its database's.
    const TConnectionKind kind = lease.Executor().Kind();
    // SourceError looks at the tree for this kind of database first; the statement goes to the
    // connection only when that finds nothing to object to.
    if (error = SourceError(read, kind); !error.isEmpty())
      return error;
    error =
      lease.Executor().Run([read, kind](QSqlDatabase& database) { return JoinTreeColumnsError(database, read, kind); });
    if (!error.isEmpty())
      return error;
  }
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // The checks ran without FChartsLock, so the data source may have gone in the meantime. It is
    // looked up again before anything is changed or recorded.
    if (!Holds(ChartsProp::DataSources, source))
      return LocaliseText(u"The object is no data source of this workspace."_s);
    ApplyJoinTree(source, edited, posts);
    // The step keeps whole definitions from before and after, not the edit itself, so undo and
    // redo do not run the edit or its checks again. The handle goes through Resolve at the moment
    // of the undo or redo, and the notices then go to FSink instead of the local list.
    FHistory.Record({[this, source, before = *old] { ApplyJoinTree(Resolve(source), before, *FSink); },
                     [this, source, edited] { ApplyJoinTree(Resolve(source), edited, *FSink); }});
    PostUndoInfo(posts);
  }
  // The notices are collected under FChartsLock but sent after the block has released it, so that
  // whatever they set off does not run inside this call's hold of the lock.
  PostAll(posts);
  return {};
}

// Puts a definition's nodes and joins in place of the held ones and brings the objects and charts
// into line. It serves the edit, its undo and its redo alike, as it only compares what is held
// with what is given. It does not lock by itself; EditJoinTree calls it with FChartsLock held. A
// handle without a data source definition is passed over.
void TChartsWorkspaceService::ApplyJoinTree(TDeverirHandle source, const TDataSource& definition, TPosts& posts)
{
  const auto found = FDefinitions.find(source);
  if (found == FDefinitions.end() || !std::holds_alternative<TDataSource>(found->second))
    return;
  TDataSource& held = std::get<TDataSource>(found->second);
  // Has to come before the nodes are replaced, because renames are found by comparing the held
  // names with the new ones.
  RenameChartFieldsOfNodes(held, definition, posts);
  held.Nodes = definition.Nodes;
  held.Joins = definition.Joins;
  const auto connection = std::find_if(FConnections.begin(), FConnections.end(),
                                       [&](const TConnection& each) { return each.Name == held.Connection; });
  // A connection that the workspace does not list is passed on as kind 0.
  RebuildJoinTreeObjects(source, held, connection == FConnections.end() ? 0 : int32_t(connection->Kind));
  // Two notices follow each change: one that the tree is different, and one that asks for the data
  // source to be read again.
  PostObject(posts, "ChartsDataSourceJoinTreeChanged", source);
  posts.push_back({DataSourceRereadPost, source, {}, nullptr});
}

// Carries node renames over to the fields of the charts that use the data source. Nodes are paired
// by position, so a tree whose node count changed is taken as having no renames.
void TChartsWorkspaceService::RenameChartFieldsOfNodes(const TDataSource& held, const TDataSource& definition,
                                                       TPosts& posts)
{
  // Fields name their node only where the tree joins several.
  if (held.Nodes.size() < 2 || held.Nodes.size() != definition.Nodes.size())
    return;
  // Maps old prefixes to new ones, each with its dot. With "orders." mapped to "sales.", the field
  // "orders.id" becomes "sales.id", while "orders2.id" does not match and stays.
  std::map<QString, QString> renamed;
  for (size_t i = 0; i < held.Nodes.size(); ++i) {
    const TDataSourceNode& before = held.Nodes[i];
    const TDataSourceNode& after = definition.Nodes[i];
    // A pair counts as a rename only if the name differs and everything the node reads from is the
    // same. A node that was replaced by another table in the same position therefore leaves the
    // chart fields alone.
    if (before.Name != after.Name && before.Type == after.Type && before.Schema == after.Schema &&
        before.Object == after.Object && before.Collection == after.Collection && before.Sql == after.Sql)
      renamed[before.Name + u'.'] = after.Name + u'.';
  }
  if (renamed.empty())
    return;
  // Returns whether the field changed, and stops at the first matching prefix, so a field is
  // renamed at most once. If nodes A and B swap names, "A.x" becomes "B.x" and is not turned back
  // by the second entry.
  const auto rename = [&renamed](QString& field) {
    for (const auto& [from, to] : renamed)
      if (field.startsWith(from)) {
        field = to + field.mid(from.size());
        return true;
      }
    return false;
  };
  for (auto& [chart, stored] : FDefinitions) {
    TChart* definitionOfChart = std::get_if<TChart>(&stored);
    // Charts refer to their data source by name, not by handle, so the name decides which ones are
    // touched.
    if (!definitionOfChart || definitionOfChart->DataSource != definition.Name)
      continue;
    bool changed = false;
    for (auto* fields : {&definitionOfChart->Dimensions, &definitionOfChart->Measures})
      for (TChartField& field : *fields)
        changed = rename(field.Field) || changed;
    for (TWorkspaceChartFilter& filter : definitionOfChart->Filters)
      changed = rename(filter.Field) || changed;
    if (!changed)
      continue;
    // The field objects show the node and the field they read.
    for (const int32_t list : {ChartProp::Dimensions, ChartProp::Measures})
      for (const TDeverirHandle object : ReadChildren(chart, list)) {
        // The objects hold their own copy of the field text, so the same rename is applied to
        // them, and those it does not match are skipped.
        QString field = ReadText(object, ChartFieldProp::FieldUUID);
        if (!rename(field))
          continue;
        TObjectWriter writer(object);
        writer.Set(ChartFieldProp::FieldUUID, field);
        // The node's name is the part before the first dot, "sales" for "sales.id". The dot is
        // sure to be there, since every new prefix ends with one.
        writer.Set(ChartFieldProp::TableName, field.left(field.indexOf(u'.')));
      }
    // One notice for each changed chart, however many of its fields were renamed.
    posts.push_back({"ChartsChartMetricChanged", chart, {}, nullptr});
  }
}

// Goes by the connection's name; a name the workspace does not hold gives false.
bool TChartsWorkspaceService::IsMongoDbConnection(const QString& name)
{
  const std::lock_guard lock(FChartsLock);
  return std::any_of(FConnections.begin(), FConnections.end(), [&](const TConnection& item) {
    return item.Name == name && item.Kind == TWorkspaceConnectionKind::MONGODB;
  });
}

// Lists what can be added to the tree from one connection: the data source's own when server is 0,
// otherwise the given one. MongoDB connections are listed from their collections, ODBC ones
// through the driver, and the rest from the catalog. For a database connection, objects is filled
// only on success.
QString TChartsWorkspaceService::DataSourceObjects(TDeverirHandle source, std::vector<TSourceObject>& objects,
                                                   TDeverirHandle server)
{
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!definition)
    return LocaliseText(u"The object is no data source of this workspace."_s);
  QString connection = definition->Connection;
  if (server) {
    const TObjectList servers = SourceServers(source);
    // Only servers that already belong to the data source are accepted, so a handle from elsewhere
    // is refused before any settings are resolved.
    if (std::find(servers.begin(), servers.end(), server) == servers.end())
      return LocaliseText(u"The connection is no source of the data source."_s);
    // A connection the workspace does not hold goes by its name, which the settings then miss.
    const std::optional<TConnection> held = ConnectionOfServer(server);
    connection = held ? held->Name : ReadText(server, ServerProp::Name);
  }
  TConnectionSettings settings;
  if (QString error = ConnectionSettings(connection, settings); !error.isEmpty())
    return error;
  // Decided before a lease is acquired, because collections come from files and need no pooled
  // database connection.
  if (IsMongoDbConnection(connection))
    return MongoDbCollections(connection, objects);
  QString error;
  TConnectionPool::TLease lease = AcquireSourceConnection(source, settings, error);
  if (!lease)
    return error;
  std::vector<TSourceObject> read;
  // Taken from the settings and not from the executor, since the executor of an ODBC connection
  // reports the kind of the database behind it.
  const bool odbc = settings.Kind == TConnectionKind::Odbc;
  error = lease.Executor().Run([odbc, kind = lease.Executor().Kind(), &read](QSqlDatabase& database) {
    return odbc ? ReadOdbcObjects(database, read) : ReadCatalogObjects(database, kind, read);
  });
  if (!error.isEmpty()) {
    lease.Drop();
    return error;
  }
  // A table listed before keeps its object; those of the connection no longer listed go. One
  // listing at a time.
  static std::mutex listing;
  // The mutex is static to the function, so listings of all service objects wait for one another
  // here. The database has been read by then, which keeps the slow part outside.
  const std::lock_guard listingLock(listing);
  std::vector<TDeverirHandle> listed;
  for (TSourceObject& object : read) {
    object.Handle = SourceObjectHandle(source, connection, object);
    listed.push_back(object.Handle);
  }
  {
    const std::lock_guard lock(FChartsLock);
    // The swap stores the new handles and leaves the previous listing in the local vector. The
    // first listing of a connection finds an empty entry, so nothing is left to remove.
    listed.swap(FSourceObjects[{source, connection}]);
  }
  // Works through the previous handles after FChartsLock is released. If the last listing held 1,
  // 2 and 3 and the new one holds 1, 3 and 4, only object 2 is destroyed.
  for (const TDeverirHandle old : listed)
    if (std::none_of(read.begin(), read.end(), [old](const TSourceObject& object) { return object.Handle == old; }))
      DestroyObject(old);
  objects = std::move(read);
  return {};
}

// Fetches the databases and then the collections of the first one. The entries carry the handles
// of the collection objects themselves, so none of the bookkeeping in FSourceObjects is needed.
QString TChartsWorkspaceService::MongoDbCollections(const QString& connection, std::vector<TSourceObject>& objects)
{
  TDeverirHandle server = 0;
  {
    const std::lock_guard lock(FChartsLock);
    server = ConnectionServer(connection);
  }
  // The connection's folder is its one database; its collection files are read again.
  QString error;
  // Without a server the fetch is not called and error is still empty; the general message stands
  // in, so that the failure is not taken for success.
  if (!server || !FetchMongoDbDatabases(Context(), server, error))
    return error.isEmpty() ? LocaliseText(u"The data source has no connection."_s) : error;
  const TObjectList databases = ReadChildren(server, ServerChildrenPropertyOf(server));
  // With no database at all, error is empty, so the call ends without a refusal and objects stays
  // as it was passed in.
  if (databases.empty() || !FetchMongoDbCollections(Context(), databases.front(), error))
    return error;
  objects.clear();
  for (const TDeverirHandle collection : ReadChildren(databases.front(), MongoDbProp::DatabaseCollections))
    objects.push_back({QString(), ObjectNameOf(collection), false, collection, true});
  std::sort(objects.begin(), objects.end(), [](const TSourceObject& left, const TSourceObject& right) {
    return left.Name.compare(right.Name, Qt::CaseInsensitive) < 0;
  });
  return {};
}

// The path is derived from the workspace file's path on each call, under the lock, so it follows a
// change of FFilePath.
QString TChartsWorkspaceService::ArchiveFile()
{
  const std::lock_guard lock(FChartsLock);
  return ArchivePath(FFilePath);
}

// A source whose mode cannot be read counts as live.
bool TChartsWorkspaceService::IsArchiveMode(TDeverirHandle source)
{
  return ReadPlain<bool>(source, DataSourceProp::IsArchiveMode).value_or(false);
}

// Swaps the source and the connection together, because the archived form of the source is meant
// for the SQLite archive and the live form for the live database. A live data source keeps both
// arguments as they came.
void TChartsWorkspaceService::UseArchiveWhenArchived(TDeverirHandle source, TChartSource& chartSource,
                                                     TConnectionSettings& connection)
{
  if (!IsArchiveMode(source))
    return;
  chartSource = ArchivedSource(chartSource);
  connection = SqliteConnection(ArchiveFile());
}

// Returns false only when the handle is no data source. Asking for the mode already set succeeds
// without a notice and without reading anything again.
bool TChartsWorkspaceService::UpdateDataSourceMode(TDeverirHandle source, bool archive)
{
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!definition)
    return false;
  if (IsArchiveMode(source) == archive)
    return true;
  // Set before the rows are read again, since UseArchiveWhenArchived goes by this property when it
  // picks where to read from.
  WriteValue(source, DataSourceProp::IsArchiveMode, archive);
  NotificationPostToContext(Context(), "ChartsDataSourceModeChanged", source, nullptr);
  // A first switch to the archive has no snapshot to show, so one is written. If a refresh time
  // exists, the stored snapshot is read as it is, even when it is old; a switch back to live also
  // just reads again.
  if (archive && !ArchiveRefreshTime(ArchiveFile(), definition->Name))
    RefreshArchive(source);
  else
    RereadDataSource(source);
  return true;
}

// Copies the live rows into the archive on a worker, so the call returns before the snapshot is
// written. The outcome shows in RefreshErrorMsg and in what is read afterwards.
void TChartsWorkspaceService::RefreshArchive(TDeverirHandle source)
{
  const std::optional<TDataSource> definition = DataSourceDefinition(source);
  if (!definition)
    return;
  // The live rows: the request as if the data source were live, made on the caller's thread.
  TSourceRequest live;
  // Built straight from the definition, without UseArchiveWhenArchived: in archive mode that would
  // make the refresh read from the very archive it is about to write.
  live.Source = ChartSourceOf(*definition);
  live.Error = ConnectionSettings(definition->Connection, live.Connection);
  const QString archive = ArchiveFile();
  // The worker gets copies of the request and the path, as the locals here are gone by the time it
  // runs. A settings error travels along in the request and is reported by the worker like any
  // other failure.
  StartWorker([this, source, live, archive] {
    QString error = live.Error;
    if (error.isEmpty() && live.Source.Kind == TChartNodeKind::Pipeline) {
      // A pipeline's rows come from its collection files, no database.
      const std::lock_guard writing(FArchiveLock);
      error = WritePipelineArchiveSnapshot(live.Source, live.Connection.DatabasePath, archive,
                                           QDateTime::currentSecsSinceEpoch());
      if (error.isEmpty())
        FConnectionPool.Forget(SqliteConnection(archive));
    } else if (error.isEmpty()) {
      // The connection is acquired before FArchiveLock is taken, so waiting for a slow server does
      // not hold up the snapshots of other data sources.
      TConnectionPool::TLease lease = AcquireSourceConnection(source, live.Connection, error);
      if (lease) {
        const std::lock_guard writing(FArchiveLock);
        error = WriteArchiveSnapshot(lease.Executor(), live.Source, archive, QDateTime::currentSecsSinceEpoch());
        // Connections to the archive read the file they opened: the new one is read anew.
        if (error.isEmpty())
          FConnectionPool.Forget(SqliteConnection(archive));
      }
    }
    // Written on success too: the empty text then clears the message of an earlier failed refresh.
    WriteValue(source, DataSourceProp::RefreshErrorMsg, error);
    if (error.isEmpty()) {
      RereadSnapshot(source);
      return;
    }
    // Nothing new to show: the preview says why.
    ShowPreviewDataset(source, 0);
  });
}

// Reads again only what is in use: charts of this source with an entry in FChartDataReadings, and
// the preview if one exists.
void TChartsWorkspaceService::RereadSnapshot(TDeverirHandle source)
{
  // The rows are new even where the statements that read them are not.
  TObjectList charts;
  bool previewed = false;
  {
    const std::lock_guard lock(FChartsLock);
    previewed = FPreviewDatasets.count(source) > 0;
    // The charts are only gathered under the lock; they are opened after it is released, so that
    // reopening does not run within it and the map is not walked while readings change.
    for (const auto& [chart, reading] : FChartDataReadings)
      if (ReadHandle(chart, ChartProp::DataSource) == source)
        charts.push_back(chart);
  }
  for (const TDeverirHandle chart : charts)
    OpenChartDesign(chart);
  if (previewed)
    ReadPreviewAgain(source);
}

// Gives the time of the rows on show: in archive mode when the snapshot was written, otherwise
// when the source was last read. Zero means that there is no such time.
int64_t TChartsWorkspaceService::LastUpdateTime(TDeverirHandle source)
{
  if (IsArchiveMode(source)) {
    const std::optional<TDataSource> definition = DataSourceDefinition(source);
    return definition ? ArchiveRefreshTime(ArchiveFile(), definition->Name).value_or(0) : 0;
  }
  const std::lock_guard lock(FChartsLock);
  const auto read = FReadTimes.find(source);
  return read == FReadTimes.end() ? 0 : read->second;
}

// Any nonzero isArchiveMode turns the archive on. The service has to belong to the given context;
// otherwise the answer is 0, the same as for a handle that is no data source.
uint8_t ChartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, uint8_t isArchiveMode)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  return service && service->Context() == context &&
         service->UpdateDataSourceMode(hChartsDataSource, isArchiveMode != 0);
}

int64_t ChartsWorkspaceFormObtainDataSourceLastUpdateTime(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  return service && service->Context() == context ? service->LastUpdateTime(hChartsDataSource) : 0;
}

namespace {

// An embedded editor of the data source holds changes not applied yet from the first change
// until the edit ends (applied, discarded or given up); the designer asks before it closes one.
void SetEmbeddedFormEditing(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                            bool editing)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  // The definition is looked up only to make sure that the handle is a data source, so the
  // property is not written to an object of another kind.
  if (service && service->Context() == context && service->DataSourceDefinition(hChartsDataSource))
    WriteValue(hChartsDataSource, DataSourceProp::IsEditingEmbeddedForm, editing);
}

} // namespace

void ChartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource)
{
  SetEmbeddedFormEditing(context, hCMFormService, hChartsDataSource, true);
}

// Whatever the editor did with its changes, the edit is over.
void ChartsWorkspaceFormDataSourceEmbeddedFormEndEdit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, uint8_t /*isEdited*/)
{
  SetEmbeddedFormEditing(context, hCMFormService, hChartsDataSource, false);
}

// Writes a JSON array to result even when the listing is refused, in which case it is normally
// "[]". The error is written only on a refusal, so callers should set it to null beforehand.
void ChartsWorkspaceFormObtainDataSourceObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, TDeverirHandle hServer, char** result,
                                                char** error)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  std::vector<TChartsWorkspaceService::TSourceObject> objects;
  const QString refusal = service && service->Context() == context
                            ? service->DataSourceObjects(hChartsDataSource, objects, hServer)
                            : LocaliseText(u"The workspace is not open."_s);
  // The handle is written as decimal text, because JSON numbers are often read as doubles, which
  // hold whole numbers exactly only up to 2 to the power of 53.
  QJsonArray list;
  for (const auto& object : objects)
    list.append(QJsonObject{{"schema"_L1, object.Schema},
                            {"name"_L1, object.Name},
                            {"view"_L1, object.IsView},
                            {"mview"_L1, object.IsMaterializedView},
                            {"catalog"_L1, object.Catalog},
                            {"collection"_L1, object.IsCollection},
                            {"handle"_L1, QString::number(object.Handle)}});
  if (result)
    *result = DuplicateText(QJsonDocument(list).toJson(QJsonDocument::Compact));
  if (error && !refusal.isEmpty())
    *error = DuplicateText(refusal.toUtf8());
}

// When there is nothing to draw for the handle, result is left untouched, so the caller's initial
// value tells the two cases apart.
void ChartsWorkspaceFormObtainJoinDiagram(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDataSource, char** result)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  if (!result || !service || service->Context() != context)
    return;
  if (const std::optional<TDataSource> source = service->DataSourceDefinition(hChartsDataSource))
    *result = DuplicateText(JoinDiagramJson(JoinDiagramScene(*source)));
}

void ChartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsDataSource, int32_t nodeType,
                                                               char** result)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  if (!result || !service || service->Context() != context)
    return;
  // Tables and views are named after their object; the other kinds after their kind.
  const QString base = nodeType == int32_t(TJoinTreeNodeType::Query)                 ? u"Query"_s
                       : nodeType == int32_t(TJoinTreeNodeType::AggregationPipeline) ? u"Aggregation Pipeline"_s
                                                                                     : QString();
  // For tables and views the base is empty and result stays untouched; the caller then has to take
  // the object's own name.
  if (const std::optional<TDataSource> source = service->DataSourceDefinition(hChartsDataSource);
      source && !base.isEmpty())
    *result = DuplicateText(FreeNodeName(*source, base).toUtf8());
}

// A pipeline's script laid out as the data source's pipeline nodes write it: read, then written
// again; a script that does not read comes back as it is.
void ChartsWorkspaceFormObtainFormattedAggregationPipelineScript(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, const char* script,
                                                                 char** result)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  // These refusals leave result untouched, unlike a script that cannot be read, which is handed
  // back unchanged.
  if (!result || !script || !service || service->Context() != context ||
      !service->DataSourceDefinition(hChartsDataSource))
    return;
  const QString text = QString::fromUtf8(script);
  TShellScriptError error;
  const std::optional<TShellPipeline> pipeline = ReadShellPipeline(text, QString(), error);
  if (!pipeline) {
    *result = DuplicateText(text.toUtf8());
    return;
  }
  // The vector only borrows the documents; pipeline owns them and has to outlive the call that
  // writes them.
  std::vector<const _bson_t*> stages;
  for (const TBsonDocument& stage : pipeline->Stages)
    stages.push_back(stage.get());
  *result = DuplicateText(WriteShellPipeline(pipeline->Collection, stages).toUtf8());
}

// Surrounding blanks are ignored and a blank name is never available. A closed workspace or an
// unknown data source also answers 0, so 0 does not always mean that the name is taken.
uint8_t ChartsWorkspaceFormIsJoinTreeNodeNameAvailable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* displayName)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  if (!displayName || !service || service->Context() != context)
    return false;
  const QString name = QString::fromUtf8(displayName).trimmed();
  const std::optional<TDataSource> source = service->DataSourceDefinition(hChartsDataSource);
  return source && !name.isEmpty() && !HasNode(*source, name);
}

uint8_t ChartsWorkspaceFormEditJoinTree(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsDataSource, const char* edit, char** error)
{
  const auto service = FindChartsWorkspaceService(hCMFormService);
  // Stands as the answer unless the checks below pass, after which the outcome of the edit
  // replaces it.
  QString refusal = LocaliseText(u"The workspace is not open."_s);
  if (service && service->Context() == context && edit) {
    const QByteArray text(edit);
    // A table added with a data-structure setting takes the setting's fields and filter.
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    // A missing setting, or text that is no number, converts to 0, which means a plain edit
    // without a setting.
    const TDeverirHandle setting = object.value("setting"_L1).toString().toULongLong();
    std::vector<TNodeField> fields;
    QByteArray filters;
    // The setting's shape is fetched before the edit starts, outside the edit lock, and a failure
    // here means that the tree is not touched at all.
    refusal = setting ? service->StructureNodeShape(hChartsDataSource, setting, object.value("schema"_L1).toString(),
                                                    object.value("table"_L1).toString(), fields, filters)
                      : QString();
    if (refusal.isEmpty())
      refusal = service->EditJoinTree(hChartsDataSource, [&](TDataSource& source) {
        const size_t before = source.Nodes.size();
        QString error = ApplyJoinTreeEditText(source, text);
        // The setting's fields and filter go to the last node, and only if the edit made the tree
        // exactly one node longer, say from 2 to 3. An edit that leaves the count alone keeps the
        // existing nodes as they are.
        if (error.isEmpty() && setting && source.Nodes.size() == before + 1) {
          source.Nodes.back().Fields = fields;
          source.Nodes.back().Filters = filters;
        }
        return error;
      });
  }
  if (error && !refusal.isEmpty())
    *error = DuplicateText(refusal.toUtf8());
  return refusal.isEmpty();
}

namespace {

// The name under which the data source's definition keeps the tree object: the display name of
// one of its nodes, or the attached node of one of its joins; empty for an object of elsewhere.
QString NameOfTreeObject(TDeverirHandle source, int32_t list, int32_t type, int32_t nameProperty, TDeverirHandle object)
{
  // The object must be of the expected type and among the children of this very source. Otherwise
  // a node of another data source that shares the display name would lead to the wrong tree being
  // edited.
  const TObjectList held = ReadChildren(source, list);
  if (!object || ObjectTypeOf(object) != type || std::find(held.begin(), held.end(), object) == held.end())
    return {};
  return ReadText(object, nameProperty);
}

uint8_t EditJoinTreeBy(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                       const std::function<QString(TDataSource&)>& edit)
{
  // The reason for a refusal is dropped here; callers learn only whether the edit was taken.
  const auto service = FindChartsWorkspaceService(context, hCMFormService);
  return service && service->EditJoinTree(hChartsDataSource, edit).isEmpty();
}

} // namespace

uint8_t ChartsWorkspaceFormRemoveJoinTreeNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, TDeverirHandle hNode)
{
  // The definition knows its nodes by display name and not by handle, so the handle is turned into
  // a name first. The edit may hold that name by reference, because EditJoinTree runs it before
  // returning and its undo step keeps definitions only.
  const QString name = NameOfTreeObject(hChartsDataSource, DataSourceProp::Nodes, ChartsType::DataSourceJoinTreeNode,
                                        JoinTreeNodeProp::DisplayName, hNode);
  return !name.isEmpty() && EditJoinTreeBy(context, hCMFormService, hChartsDataSource, [&](TDataSource& source) {
    return RemoveJoinTreeNode(source, name);
  });
}

uint8_t ChartsWorkspaceFormRemoveJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hJoin)
{
  // A join is identified by the node on its right side, which is the name RemoveJoinTreeJoin looks
  // for.
  const QString right = NameOfTreeObject(hChartsDataSource, DataSourceProp::Joins, ChartsType::DataSourceJoin,
                                         JoinProp::RightObjectDisplayName, hJoin);
  return !right.isEmpty() && EditJoinTreeBy(context, hCMFormService, hChartsDataSource, [&](TDataSource& source) {
    return RemoveJoinTreeJoin(source, right);
  });
}

uint8_t ChartsWorkspaceFormClearJoinTree(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart)
{
  // The handle is used as that of a data source, whatever the parameter is called; a chart's
  // handle is refused because it has no data source definition. The cleared tree has no nodes, so
  // it is taken without contacting the database, and it can be undone like any other edit.
  return EditJoinTreeBy(context, hCMFormService, hChartsChart, [](TDataSource& source) {
    ClearJoinTree(source);
    return QString();
  });
}

} // namespace Engine
