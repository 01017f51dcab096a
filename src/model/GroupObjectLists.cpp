/*
 * Works out, for a holder object and a group or profile type, which core library list belongs to
 * it and which cached handle list of the holder mirrors it. The route builders pick the holder's
 * class by cast, then the list by group, and return an optional route that the public count,
 * at-index and list routines share. UpdateGroupObjectLists runs the same routes through
 * RefreshRoute to refill the caches under one lock, so the counting routines ask the core library
 * while the list routines return what the last refresh stored. The rest reads names through
 * wrappers and maps object types to groups and kinds.
 */
#include "model/GroupObjectLists.h"

#include "core/DeverirOptions.h"
#include "core/UtilityRoutines.h"
#include "engine/CCDeverir.h"
#include "model/CMBaseCreation.h"
#include "model/CMCatalogSchema.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMDbObjects.h"
#include "model/CMHandleList.h"
#include "model/CMProject.h"
#include "model/CMServer.h"

#include <QMimeData>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One cached list of a holder with the count and at-index that fill it; a route without a count
// fills its list with nothing.
struct TGroupListRoute {
  // Count and At hold the holder as a raw pointer, so a route may be used only while its holder
  // lives. The routines here build one per call and drop it when they return.
  std::function<uint32_t()> Count;
  std::function<TDeverirHandle(int64_t)> At;
  // Points at a list inside the holder; the route does not own it and must not free it.
  TCMHandleList* List = nullptr;
};
using TOptionalRoute = std::optional<TGroupListRoute>;

// The lambdas capture by value: they outlive this call inside the route, and references to the
// parameters would dangle. The same holds for the other route builders.
TGroupListRoute CatalogRoute(TCMCatalog* catalog, TCMCatalogList list)
{
  return {[=] { return catalog->getCount(list); }, [=](int64_t i) { return catalog->getAtIndex(list, i); },
          &catalog->CacheList(list)};
}

TGroupListRoute SchemaRoute(TCMSchema* schema, TCMSchemaList list)
{
  return {[=] { return schema->getCount(list); }, [=](int64_t i) { return schema->getAtIndex(list, i); },
          &schema->CacheList(list)};
}

// Used for whatever a holder keeps as its direct children: projects of a cloud, connections of a
// project, catalogs or schemas of a connection, schemas of a catalog.
TGroupListRoute ChildrenRoute(TCMHolder* holder)
{
  return {[=] { return holder->getChildrenCount(); }, [=](int64_t i) { return holder->getChildAtIndex(i); },
          &holder->ChildList()};
}

TGroupListRoute QueriesRoute(TCMHolder* holder)
{
  return {[=] { return holder->getQueryCount(); }, [=](int64_t i) { return holder->getQueryAtIndex(i); },
          &holder->QueryList()};
}

TGroupListRoute QueryVGroupsRoute(TCMHolder* holder)
{
  return {[=] { return holder->getQueryVGroupCount(); }, [=](int64_t i) { return holder->getQueryVGroupAtIndex(i); },
          &holder->QueryVirtualGroupList()};
}

// A list property of the holder read by its number.
TGroupListRoute PropertyRoute(TCMObject* holder, int32_t property, TCMHandleList& list)
{
  // Count and items are read with the same property number, so the list passed in has to be the
  // cache of that very property; a mismatched pair would fill one cache with another property's
  // handles.
  return {[=] { return holder->readListCount(property); }, [=](int64_t i) { return holder->readObject(property, i); },
          &list};
}

// The schema's list of each group, and the list of its virtual groups where the group has them.
struct TSchemaGroup {
  // Left implicit so that rows of the table below can be written as plain braces: {Table,
  // TableVGroup} sets both lists, while {Domain} leaves the second one empty.
  TSchemaGroup(TCMSchemaList items, std::optional<TCMSchemaList> virtualGroups = std::nullopt)
      : Items(items), VirtualGroups(virtualGroups)
  {}
  TCMSchemaList Items;
  // Empty means that the group has no virtual groups, and VirtualGroupRoute then gives no route.
  std::optional<TCMSchemaList> VirtualGroups;
};

// Serves both ChildRoute, which takes Items, and VirtualGroupRoute, which takes VirtualGroups, so
// one new row makes a schema group known to both. Queries are not in the table because their lists
// come from TCMHolder and are handled before the lookup.
const std::unordered_map<int, TSchemaGroup>& SchemaGroups()
{
  using enum TCMSchemaList;
  // Built once on the first call, which the language makes thread-safe, and not changed
  // afterwards, so callers may keep the reference and search it without a lock.
  static const std::unordered_map<int, TSchemaGroup> groups = {
    {gnSchemaUser, {SchemaUser}},
    {gnSchemaRole, {SchemaRole}},
    {gnTable, {Table, TableVGroup}},
    {gnView, {View, ViewVGroup}},
    {gnFunction, {Function, FunctionVGroup}},
    {gnEvent, {Event, EventVGroup}},
    {gnBackup, {Backup, BackupVGroup}},
    {gnAggregate, {Aggregate}},
    {gnAggregationPipeline, {AggregationPipeline, AggregationPipelineVirtualGroup}},
    {gnConversion, {Conversion}},
    {gnDomain, {Domain}},
    {gnOperator, {Operator}},
    {gnOperatorClass, {OperatorClass}},
    {gnSequence, {Sequence}},
    {gnType, {Type}},
    {gnIndex, {Index, IndexVGroup}},
    {gnJava, {Java}},
    {gnTrigger, {Trigger, TriggerVGroup}},
    {gnSynonym, {Synonym}},
    {gnDatabaseLink, {DatabaseLink}},
    {gnMView, {MaterializedView, MaterializedViewVGroup}},
    {gnMViewLog, {MaterializedViewLog}},
    {gnPackage, {Package}},
    {gnXMLSchema, {XMLSchema}},
    {gnRecycleBin, {RecycleBinObject}},
    {gnGridFS, {GridFS, GridFSVGroup}},
    {gnMapReduce, {MapReduce, MapReduceVGroup}},
  };
  return groups;
}

// Covers the groups that only need a catalog list number. Schemas and queries of a catalog are
// handled in ChildRoute before this table is searched, and backup virtual groups in
// VirtualGroupRoute.
const std::unordered_map<int, TCMCatalogList>& CatalogGroups()
{
  using enum TCMCatalogList;
  static const std::unordered_map<int, TCMCatalogList> groups = {
    {gnDatabaseUser, DatabaseUsers},
    {gnDatabaseRole, DatabaseRoles},
    {gnApplicationRole, ApplicationRoles},
    {gnSQLServerBackup, SQLServerBackups},
    {gnPartitionFunction, PartitionFunctions},
    {gnPartitionScheme, PartitionSchemes},
    {gnDatabaseTrigger, DatabaseTriggers},
    {gnAssembly, Assemblies},
    {gnCast, Casts},
    {gnForeignServer, ForeignServers},
    {gnLanguage, Languages},
  };
  return groups;
}

// A group's meaning depends on the holder: gnModel here stands for the recent models, while in
// ProjectChildRoute it stands for the project's model workspace files. A group without a case
// gives an empty route, which the callers read as no items and no list.
TOptionalRoute ContextChildRoute(TCMContext* context, TGroupName group)
{
  using P = TCMContext::TProperty;
  switch (group) {
  case gnFavorite:
    return PropertyRoute(context, P::pnFavorites, context->FavoriteList());
  case gnRecent:
    return PropertyRoute(context, P::pnRecents, context->RecentList());
  case gnCloud:
    return PropertyRoute(context, P::pnClouds, context->CloudList());
  case gnSchedule:
    return PropertyRoute(context, P::pnSchedules, context->ScheduleList());
  case gnModel:
    return PropertyRoute(context, P::pnRecentModels, context->RecentModelList());
  case gnCharts:
    return PropertyRoute(context, P::pnRecentCharts, context->RecentChartsList());
  default:
    return {};
  }
}

TOptionalRoute ProjectChildRoute(TCMProject* project, TGroupName group)
{
  using P = TCMProject::TProperty;
  switch (group) {
  case gnSnippet:
    return PropertyRoute(project, P::pnSnippets, project->SnippetList());
  // Connections are the project's direct children and come through the child calls; the other
  // groups here are list properties read by number.
  case gnServer:
    return ChildrenRoute(project);
  case gnModel:
    return PropertyRoute(project, P::pnModelWorkspaceFiles, project->ModelWorkspaceFileList());
  case gnCharts:
    return PropertyRoute(project, P::pnChartsWorkspaces, project->ChartsWorkspaceList());
  case gnAIAssistantQuery:
    return PropertyRoute(project, P::pnAIAssistantQueries, project->AIAssistantQueryList());
  default:
    return {};
  }
}

// Reads from one list and stores in the cache of another. With Logins and Users, the logins of a
// SQL Server connection land in the Users cache, so code that asks for that cache finds its
// entries in the same place for every connection kind.
TGroupListRoute ServerRoute(TCMServer* server, TCMServerList list, TCMServerList cache)
{
  return {[=] { return server->getCount(list); }, [=](int64_t i) { return server->getAtIndex(list, i); },
          &server->CacheList(cache)};
}

// The usual case, where a list is stored in its own cache.
TGroupListRoute ServerRoute(TCMServer* server, TCMServerList list) { return ServerRoute(server, list, list); }

TOptionalRoute ServerChildRoute(TCMServer* server, TGroupName group)
{
  using enum TCMServerList;
  switch (group) {
  // A connection has one child list, so both groups give the same route and the same cache,
  // whether the children are catalogs or schemas.
  case gnCatalog:
  case gnSchema:
    return ChildrenRoute(server);
  case gnServerUser:
    // A SQL Server connection lists its logins where the other kinds list their users.
    return ServerRoute(server, server->GetConnType() == ccMSSQL ? Logins : Users, Users);
  case gnServerRole:
    return ServerRoute(server, Roles);
  case gnServerGroup:
    return ServerRoute(server, Groups);
  case gnQuery:
    return QueriesRoute(server);
  case gnOracleDataPump:
    // No kind lists its data-pump files: the cache stays empty, the export profiles refresh.
    return TGroupListRoute{{}, {}, &server->CacheList(DataPumpFiles)};
  case gnTableSpace:
    return ServerRoute(server, Tablespaces);
  case gnServerTrigger:
    return ServerRoute(server, ServerTriggers);
  case gnBackupDevice:
    return ServerRoute(server, BackupDevices);
  case gnLinkedServer:
    return ServerRoute(server, LinkedServers);
  case gnPublicSynonym:
    return ServerRoute(server, PublicSynonyms);
  case gnPublicDatabaseLink:
    return ServerRoute(server, PublicDatabaseLinks);
  case gnDirectory:
    return ServerRoute(server, Directories);
  case gnPubSub:
    return ServerRoute(server, RedisPubSubArchives);
  default:
    return {};
  }
}

TOptionalRoute TableChildRoute(TCMTable* table, TGroupName group)
{
  // Turns a pair of lambdas and a list into a route. The stated return type is what converts the
  // lambdas to the std::function members.
  const auto route = [](auto count, auto at, TCMHandleList& list) -> TGroupListRoute { return {count, at, &list}; };
  switch (group) {
  // Two groups share one list in this case and in the index case below, so refreshing either one
  // refreshes what the other shows.
  case gnTableField:
  case gnTableDynamicField:
    return route([=] { return table->getFieldsCount(); }, [=](int64_t i) { return table->getFieldAtIndex(i); },
                 table->FieldList());
  case gnTableIndex:
  case gnTableSearchOptimization:
    return route([=] { return table->getIndexesCount(); }, [=](int64_t i) { return table->getIndexAtIndex(i); },
                 table->IndexList());
  case gnTableForeignKey:
    return route([=] { return table->getForeignKeysCount(); },
                 [=](int64_t i) { return table->getForeignKeyAtIndex(i); }, table->ForeignKeyList());
  case gnTableUnique:
    return route([=] { return table->getUniquesCount(); }, [=](int64_t i) { return table->getUniqueAtIndex(i); },
                 table->UniqueList());
  case gnTableCheck:
    return route([=] { return table->getChecksCount(); }, [=](int64_t i) { return table->getCheckAtIndex(i); },
                 table->CheckList());
  case gnTableExclude:
    return route([=] { return table->getExcludesCount(); }, [=](int64_t i) { return table->getExcludeAtIndex(i); },
                 table->ExcludeList());
  case gnTableRule:
    return route([=] { return table->getRulesCount(); }, [=](int64_t i) { return table->getRuleAtIndex(i); },
                 table->RuleList());
  case gnTableTrigger:
    return route([=] { return table->getTriggersCount(); }, [=](int64_t i) { return table->getTriggerAtIndex(i); },
                 table->TriggerList());
  // Groups without a list of their own on a table, gnTable itself among them, give no route.
  default:
    return {};
  }
}

// Holder classes are tried in the order context, cloud, project, connection, catalog, schema,
// table: the first that matches routes.
TOptionalRoute ChildRoute(TCMBase* holder, TGroupName group)
{
  // A null holder fails every cast and falls through to the empty route at the end, so the count
  // and list routines built on this accept null and answer 0 or nullptr.
  if (auto* context = dynamic_cast<TCMContext*>(holder))
    return ContextChildRoute(context, group);
  // The cast to TOptionalRoute is needed because a plain route and std::nullopt have no common
  // type for the conditional.
  if (auto* cloud = dynamic_cast<TCMCloud*>(holder))
    return group == gnProject ? TOptionalRoute(ChildrenRoute(cloud)) : std::nullopt;
  if (auto* project = dynamic_cast<TCMProject*>(holder))
    return ProjectChildRoute(project, group);
  if (auto* server = dynamic_cast<TCMServer*>(holder))
    return ServerChildRoute(server, group);
  // This branch returns in every case, so a holder that matches as a catalog is never looked up as
  // a schema. Asking a catalog for gnTable, for instance, finds no row in CatalogGroups and gives
  // no route.
  if (auto* catalog = dynamic_cast<TCMCatalog*>(holder)) {
    if (group == gnSchema)
      return ChildrenRoute(catalog);
    if (group == gnQuery)
      return QueriesRoute(catalog);
    const auto found = CatalogGroups().find(group);
    return found != CatalogGroups().end() ? TOptionalRoute(CatalogRoute(catalog, found->second)) : std::nullopt;
  }
  if (auto* schema = dynamic_cast<TCMSchema*>(holder)) {
    if (group == gnQuery)
      return QueriesRoute(schema);
    // Only Items is used here; the virtual groups of the same row have their own route and their
    // own cache.
    const auto found = SchemaGroups().find(group);
    return found != SchemaGroups().end() ? TOptionalRoute(SchemaRoute(schema, found->second.Items)) : std::nullopt;
  }
  if (auto* table = dynamic_cast<TCMTable*>(holder))
    return TableChildRoute(table, group);
  return {};
}

// Follows the same holder order as ChildRoute, but few groups have virtual groups: one for a
// context, three for a project, two each for a connection and a catalog, and for a schema the
// queries plus the rows of SchemaGroups that name a second list. Tables have none.
TOptionalRoute VirtualGroupRoute(TCMBase* holder, TGroupName group)
{
  if (auto* context = dynamic_cast<TCMContext*>(holder))
    return group == gnSchedule ? TOptionalRoute(PropertyRoute(context, TCMContext::pnScheduleVGroups,
                                                              context->ScheduleVirtualGroupList()))
                               : std::nullopt;
  if (dynamic_cast<TCMCloud*>(holder))
    return {};
  if (auto* project = dynamic_cast<TCMProject*>(holder)) {
    using P = TCMProject::TProperty;
    switch (group) {
    case gnServer:
      return PropertyRoute(project, P::pnServerVGroups, project->ChildVirtualGroupList());
    case gnModel:
      return PropertyRoute(project, P::pnModelWorkspaceFileVGroups, project->ModelWorkspaceFileVirtualGroupList());
    case gnCharts:
      return PropertyRoute(project, P::pnChartsWorkspaceVGroups, project->ChartsWorkspaceVirtualGroupList());
    default:
      return {};
    }
  }
  if (auto* server = dynamic_cast<TCMServer*>(holder)) {
    if (group == gnQuery)
      return QueryVGroupsRoute(server);
    // The connection's queries are handled above through the TCMHolder calls; the archives are the
    // only group whose virtual groups come from a numbered server list.
    return group == gnPubSub ? TOptionalRoute(ServerRoute(server, TCMServerList::RedisPubSubVGroups)) : std::nullopt;
  }
  if (auto* catalog = dynamic_cast<TCMCatalog*>(holder)) {
    if (group == gnQuery)
      return QueryVGroupsRoute(catalog);
    if (group == gnSQLServerBackup)
      return CatalogRoute(catalog, TCMCatalogList::SQLServerBackupVGroups);
    return {};
  }
  if (auto* schema = dynamic_cast<TCMSchema*>(holder)) {
    if (group == gnQuery)
      return QueryVGroupsRoute(schema);
    const auto found = SchemaGroups().find(group);
    // Both tests are needed: a group may be missing from the table, or be present without a second
    // list, as gnDomain is. The dereference below relies on this check.
    if (found == SchemaGroups().end() || !found->second.VirtualGroups)
      return {};
    return SchemaRoute(schema, *found->second.VirtualGroups);
  }
  return {};
}

// Selected by profile type instead of group, since one group can have several profile lists;
// gnTable has four in AddGroupProfileTypes.
TOptionalRoute ProfileRoute(TCMBase* holder, TCMObjectType profileType)
{
  // These holders keep no profiles, so they are turned away before the query export test, which
  // works on the broader TCMHolder class.
  if (dynamic_cast<TCMContext*>(holder) || dynamic_cast<TCMCloud*>(holder) || dynamic_cast<TCMProject*>(holder))
    return {};
  auto* asHolder = dynamic_cast<TCMHolder*>(holder);
  // The query export calls belong to TCMHolder, hence the cast above, but only connections,
  // catalogs and schemas are let through. Other profile types, and other holders, go on to the
  // tests below.
  if (asHolder && profileType == TCMObjectType::ProfileQueryExport &&
      (dynamic_cast<TCMServer*>(holder) || dynamic_cast<TCMCatalog*>(holder) || dynamic_cast<TCMSchema*>(holder)))
    return TGroupListRoute{[=] { return asHolder->getQueryExportProfileCount(); },
                           [=](int64_t i) { return asHolder->getQueryExportProfileAtIndex(i); },
                           &asHolder->QueryExportProfileList()};
  if (auto* server = dynamic_cast<TCMServer*>(holder)) {
    if (profileType == TCMObjectType::ProfileDataPumpExport_ORA)
      return ServerRoute(server, TCMServerList::DataPumpExportProfiles);
    if (profileType == TCMObjectType::ProfileRedisPubSub)
      return ServerRoute(server, TCMServerList::RedisPubSubProfiles);
    return {};
  }
  // Returns for every profile type, so as in ChildRoute a catalog does not go on to the schema
  // lists.
  if (auto* catalog = dynamic_cast<TCMCatalog*>(holder))
    return profileType == TCMObjectType::ProfileSQLServerBackup
             ? TOptionalRoute(CatalogRoute(catalog, TCMCatalogList::SQLServerBackupProfiles))
             : std::nullopt;
  if (auto* schema = dynamic_cast<TCMSchema*>(holder)) {
    using enum TCMSchemaList;
    // Unlike SchemaGroups, this is keyed by object type; a type without a row gives no route, so a
    // new schema profile type needs a row here as well as an entry in AddGroupProfileTypes to take
    // part in a refresh.
    static const std::unordered_map<TCMObjectType, TCMSchemaList> lists = {
      {TCMObjectType::ProfileAggregationPipelineExport, AggregationPipelineExportProfile},
      {TCMObjectType::ProfileBackup, BackupProfile},
      {TCMObjectType::ProfileMaterializedViewExport, MaterializedViewExportProfile},
      {TCMObjectType::ProfileTable, TableProfile},
      {TCMObjectType::ProfileTableDefault, TableDefaultProfile},
      {TCMObjectType::ProfileTableExport, TableExportProfile},
      {TCMObjectType::ProfileTableImport, TableImportProfile},
      {TCMObjectType::ProfileTableSchemaAnalysis, TableSchemaAnalysisProfile},
      {TCMObjectType::ProfileViewExport, ViewExportProfile},
      {TCMObjectType::ProfileViewSchemaAnalysis, ViewSchemaAnalysisProfile},
    };
    const auto found = lists.find(profileType);
    return found != lists.end() ? TOptionalRoute(SchemaRoute(schema, found->second)) : std::nullopt;
  }
  return {};
}

// Only a schema's tables have a list of dropped objects.
TOptionalRoute DroppedRoute(TCMBase* holder, TGroupName group)
{
  auto* schema = dynamic_cast<TCMSchema*>(holder);
  // A holder that also matches as a catalog is refused, in line with ChildRoute, where the catalog
  // test comes before the schema test.
  if (schema == nullptr || group != gnTable || dynamic_cast<TCMCatalog*>(holder))
    return {};
  return SchemaRoute(schema, TCMSchemaList::DroppedTable);
}

// Routines take only the group's low byte.
TGroupName LowByte(TGroupName group) { return TGroupName(int(group) & 0xFF); }

// Answers 0 both for no route and for a route without a count. Calling an empty std::function
// would throw, so this test is what lets the data-pump route leave its functions out.
uint32_t CountOf(const TOptionalRoute& route) { return route && route->Count ? route->Count() : 0; }

// A handle of 0 means no object. The index is passed on as it is, so the caller keeps it below the
// matching count.
TDeverirHandle AtOf(const TOptionalRoute& route, int64_t index) { return route && route->At ? route->At(index) : 0; }

// A null list means the holder does not have this group at all, whereas a group that is merely
// empty, such as the data-pump files, still gives its list.
TCMHandleList* ListOf(const TOptionalRoute& route) { return route ? route->List : nullptr; }

// Reads the route's handles inside a read bracket on the holder, puts them into its list as a
// whole, then fetches each one's wrapper (made when missing) in its own read bracket.
void RefreshRoute(TCMBase* holder, const TOptionalRoute& route)
{
  // Without a route nothing is touched, so UpdateGroupObjectLists can try every kind of route
  // without testing first whether the holder has it.
  if (!route)
    return;
  QList<TDeverirHandle> handles;
  {
    // The count and all handles are read inside one bracket, so that the indexes asked for belong
    // to the count just taken.
    const TCMReadAccess access(*holder);
    for (uint32_t i = 0, n = CountOf(route); i < n; ++i)
      handles.append(route->At(i));
  }
  if (route->List == nullptr)
    return;
  {
    // The lock covers only the assignment, so readers that take it see either the old list or the
    // complete new one. An empty result is stored too, which clears the entries of the last
    // refresh.
    const auto locked = route->List->LockList();
    locked.Items() = handles;
  }
  // Works on the local copy after the holder's bracket and the list lock are both released, so
  // neither is held while each wrapper opens its own bracket and fetches. A handle that yields no
  // wrapper is skipped but stays in the list.
  for (const TDeverirHandle handle : handles)
    if (TCMBase* wrapper = ObtainCMBase(handle, true))
      FetchPropertiesUnderReadAccess(wrapper);
}

// One lock for all holders and groups, created on first use.
std::mutex& GroupUpdateLock()
{
  static std::mutex lock;
  return lock;
}

// A map from object types to what each row gives all of its types.
template <class TValue>
std::unordered_map<TCMObjectType, TValue>
MapOfTypes(std::initializer_list<std::pair<TValue, std::initializer_list<TCMObjectType>>> rows)
{
  std::unordered_map<TCMObjectType, TValue> map;
  for (const auto& [value, types] : rows)
    for (const TCMObjectType type : types)
      map.emplace(type, value);
  return map;
}

} // namespace

// The library's number is cast without a check, so a type unknown to the enum passes through; the
// lookup tables below then use their fallback.
TCMObjectType GetObjectTypeOfHandle(TDeverirHandle handle) { return TCMObjectType(TCCDeverir::getObjectType(handle)); }

// Looks only at a wrapper that already exists and fetches nothing, so the name is as old as that
// wrapper's last fetch. A zero handle or a handle without a wrapper gives an empty string;
// FetchNameOfHandle is the one to use when the name has to be read.
QString ObtainNameOfHandle(TDeverirHandle handle)
{
  const TCMBase* wrapper = handle != 0 ? ObtainCMBase(handle, false) : nullptr;
  return wrapper ? wrapper->FName_Cache : QString();
}

QString ObtainDisplayNameOfHandle(TDeverirHandle handle)
{
  const TCMBase* wrapper = handle != 0 ? ObtainCMBase(handle, false) : nullptr;
  return wrapper ? wrapper->FDisplayName_Cache : QString();
}

// The object must not be null.
void FetchPropertiesUnderReadAccess(TCMObject* object)
{
  // The bracket needs a name: an unnamed temporary would end on this line, before fetchProperties
  // runs.
  const TCMReadAccess access(*object);
  object->fetchProperties();
}

// Prefers the existing wrapper and fetches again only when refetch is set. Without a wrapper, a
// temporary one is made, fetched and destroyed, so refetch makes no difference there.
QString FetchNameOfHandle(TDeverirHandle handle, bool refetch)
{
  if (handle == 0)
    return {};
  if (TCMBase* wrapper = ObtainCMBase(handle, false)) {
    if (refetch)
      FetchPropertiesUnderReadAccess(wrapper);
    return wrapper->FName_Cache;
  }
  // Owned here, so it is freed on every way out; the name is copied into the result before that
  // happens.
  const std::unique_ptr<TCMBase> temporary(CreateCMBaseForHandle(handle));
  if (!temporary)
    return {};
  FetchPropertiesUnderReadAccess(temporary.get());
  return temporary->FName_Cache;
}

// Same path as FetchNameOfHandle, except that an existing wrapper is never fetched again and its
// cached display name is returned as it stands.
QString FetchDisplayNameOfHandle(TDeverirHandle handle)
{
  if (handle == 0)
    return {};
  if (const TCMBase* wrapper = ObtainCMBase(handle, false))
    return wrapper->FDisplayName_Cache;
  const std::unique_ptr<TCMBase> temporary(CreateCMBaseForHandle(handle));
  if (!temporary)
    return {};
  FetchPropertiesUnderReadAccess(temporary.get());
  return temporary->FDisplayName_Cache;
}

// Asks the core library on each call and does not look at the cached list, so the answer can
// differ from the size of GetGroupObjectList until the next refresh.
uint32_t GetGroupChildCount(TCMBase* holder, TGroupName group) { return CountOf(ChildRoute(holder, LowByte(group))); }

TDeverirHandle GetGroupChildAtIndex(TCMBase* holder, TGroupName group, int64_t index)
{
  return AtOf(ChildRoute(holder, LowByte(group)), index);
}

// The list stays the holder's property and is whatever the last UpdateGroupObjectLists left there;
// this call does not fill it. Null when the holder has no such group.
TCMHandleList* GetGroupObjectList(TCMBase* holder, TGroupName group)
{
  return ListOf(ChildRoute(holder, LowByte(group)));
}

uint32_t GetGroupVirtualGroupCount(TCMBase* holder, TGroupName group)
{
  return CountOf(VirtualGroupRoute(holder, LowByte(group)));
}

TDeverirHandle GetGroupVirtualGroupAtIndex(TCMBase* holder, TGroupName group, int64_t index)
{
  return AtOf(VirtualGroupRoute(holder, LowByte(group)), index);
}

// Separate from the group's own list, so an item and the virtual groups around it are found in
// different caches.
TCMHandleList* GetGroupVirtualGroupList(TCMBase* holder, TGroupName group)
{
  return ListOf(VirtualGroupRoute(holder, LowByte(group)));
}

// Takes the profile type unmasked, since only group values carry bits above the low byte that have
// to go.
uint32_t GetProfileCount(TCMBase* holder, TCMObjectType profileType)
{
  return CountOf(ProfileRoute(holder, profileType));
}

TDeverirHandle GetProfileAtIndex(TCMBase* holder, TCMObjectType profileType, int64_t index)
{
  return AtOf(ProfileRoute(holder, profileType), index);
}

TCMHandleList* GetProfileList(TCMBase* holder, TCMObjectType profileType)
{
  return ListOf(ProfileRoute(holder, profileType));
}

// Appends without clearing, so a caller can collect the types of several groups in one list.
// Groups without profiles add nothing. Each type added here is refreshed by UpdateGroupObjectLists
// through ProfileRoute.
void AddGroupProfileTypes(QList<TCMObjectType>* list, TGroupName group)
{
  if (list == nullptr)
    return;
  using enum TCMObjectType;
  switch (LowByte(group)) {
  case gnTable:
    *list << ProfileTable << ProfileTableExport << ProfileTableImport << ProfileTableSchemaAnalysis;
    break;
  case gnView:
    *list << ProfileViewExport << ProfileViewSchemaAnalysis;
    break;
  case gnQuery:
    *list << ProfileQueryExport;
    break;
  case gnBackup:
    *list << ProfileBackup;
    break;
  case gnSQLServerBackup:
    *list << ProfileSQLServerBackup;
    break;
  case gnOracleDataPump:
    *list << ProfileDataPumpExport_ORA;
    break;
  case gnAggregationPipeline:
    *list << ProfileAggregationPipelineExport;
    break;
  case gnMView:
    *list << ProfileMaterializedViewExport;
    break;
  case gnPubSub:
    *list << ProfileRedisPubSub;
    break;
  default:
    break;
  }
}

uint32_t GetGroupDroppedCount(TCMBase* holder, TGroupName group)
{
  return CountOf(DroppedRoute(holder, LowByte(group)));
}

TDeverirHandle GetGroupDroppedAtIndex(TCMBase* holder, TGroupName group, int64_t index)
{
  return AtOf(DroppedRoute(holder, LowByte(group)), index);
}

TCMHandleList* GetGroupDroppedList(TCMBase* holder, TGroupName group)
{
  return ListOf(DroppedRoute(holder, LowByte(group)));
}

// Refills each cache that the group has on this holder. For gnTable on a schema these are seven
// lists: the virtual groups, the tables, four profile lists and the dropped tables. Each list is
// replaced on its own, so a reader in between can meet new virtual groups beside old items.
void UpdateGroupObjectLists(TCMBase* holder, TGroupName group)
{
  if (holder == nullptr)
    return;
  // Held for the whole refresh, so two refreshes never interleave, even on different holders. The
  // mutex is not recursive: code that runs during a fetch must not call this routine again on the
  // same thread.
  const std::scoped_lock lock(GroupUpdateLock());
  group = LowByte(group);
  RefreshRoute(holder, VirtualGroupRoute(holder, group));
  RefreshRoute(holder, ChildRoute(holder, group));
  QList<TCMObjectType> profileTypes;
  AddGroupProfileTypes(&profileTypes, group);
  // A profile type that this class of holder does not keep gives no route and is passed over.
  for (const TCMObjectType profileType : profileTypes)
    RefreshRoute(holder, ProfileRoute(holder, profileType));
  RefreshRoute(holder, DroppedRoute(holder, group));
}

// A null list gives a null result, while an empty list gives an empty vector, so callers must test
// the pointer first. The vector holds plain pointers and does not own the wrappers.
std::unique_ptr<std::vector<TCMBase*>> ObtainCMBaseList(TCMHandleList* list)
{
  if (list == nullptr)
    return nullptr;
  auto wrappers = std::make_unique<std::vector<TCMBase*>>();
  // Handles without a wrapper are left out and none are made, so the result can be shorter than
  // the list and its positions need not match the list's indexes.
  for (const TDeverirHandle handle : list->Items())
    if (TCMBase* wrapper = ObtainCMBase(handle, false))
      wrappers->push_back(wrapper);
  return wrappers;
}

// Profiles and files fall into the group of the objects they serve, as ProfileViewExport does into
// gnView. Login_MSSQL goes to gnServerUser, which agrees with ServerChildRoute listing logins
// under that group.
TGroupName ObjectTypeToGroupName(TCMObjectType objectType)
{
  using T = TCMObjectType;
  static const auto groups = MapOfTypes<TGroupName>({
    {gnContinue, {T::JumpContinue}},
    {gnFavorite, {T::JumpFavourite}},
    {gnRecent, {T::JumpRecent}},
    {gnStartup, {T::JumpStartup}},
    {gnSnippet, {T::Snippet}},
    {gnCloud, {T::PrivateCloud, T::PublicCloud}},
    {gnProject, {T::Project}},
    {gnServer,
     {T::Server_MARIADB,
      T::Server_MONGODB,
      T::Server_MYSQL,
      T::Server_ODBC,
      T::Server_ORA,
      T::Server_PGSQL,
      T::Server_REDIS,
      T::Server_SNOWFLAKE,
      T::Server_DAMENG,
      T::Server_SQLITE,
      T::Server_MSSQL,
      T::Server_UNKNOWN,
      T::ServerSettings_MARIADB,
      T::ServerSettings_MONGODB,
      T::ServerSettings_MYSQL,
      T::ServerSettings_ODBC,
      T::ServerSettings_ORA,
      T::ServerSettings_PGSQL,
      T::ServerSettings_REDIS,
      T::ServerSettings_SNOWFLAKE,
      T::ServerSettings_DAMENG,
      T::ServerSettings_SQLITE,
      T::ServerSettings_MSSQL,
      T::ServerSettings_UNKNOWN,
      T::Server_CONCEPTUAL,
      T::Server_LOGICAL}},
    {gnCatalog, {T::Catalog_MSSQL, T::Catalog_PGSQL, T::Catalog_SNOWFLAKE}},
    {gnSchema,
     {T::Schema_CONCEPTUAL, T::Schema_LOGICAL, T::Schema_MARIADB, T::Schema_MONGODB, T::Schema_MYSQL, T::Schema_ORA,
      T::Schema_PGSQL, T::Schema_REDIS, T::Schema_SNOWFLAKE, T::Schema_DAMENG, T::Schema_SQLITE, T::Schema_MSSQL}},
    {gnServerUser,
     {T::Login_MSSQL, T::User_DAMENG, T::User_MARIADB, T::User_MYSQL, T::User_ORA, T::User_PGSQL, T::User_REDIS,
      T::User_SNOWFLAKE, T::User_SQLITE}},
    {gnServerRole, {T::Role_DAMENG, T::Role_MARIADB, T::Role_MSSQL, T::Role_ORA, T::Role_PGSQL, T::Role_SNOWFLAKE}},
    {gnServerGroup, {T::Group_PGSQL}},
    {gnDatabaseUser, {T::DatabaseUser_MSSQL}},
    {gnDatabaseRole, {T::DatabaseRole_MSSQL, T::DatabaseRole_SNOWFLAKE}},
    {gnApplicationRole, {T::ApplicationRole_MSSQL}},
    {gnSchemaUser, {T::User_MONGODB}},
    {gnSchemaRole, {T::Role_MONGODB}},
    {gnView,
     {T::ProfileViewExport, T::ProfileViewSchemaAnalysis, T::View_DAMENG, T::View_MARIADB, T::View_MYSQL,
      T::View_MONGODB, T::View_ORA, T::View_PGSQL, T::View_SNOWFLAKE, T::View_SQLITE, T::View_MSSQL}},
    {gnFunction,
     {T::Function_MYSQL, T::Function_MARIADB, T::Function_ORA, T::Function_PGSQL, T::Function_MSSQL,
      T::Function_MONGODB, T::Function_SNOWFLAKE, T::Function_DAMENG}},
    {gnEvent, {T::Event_MARIADB, T::Event_MYSQL}},
    {gnQuery, {T::ProfileQueryExport, T::Query}},
    {gnBackup, {T::BackupFile, T::BackupFileNoSQL, T::ProfileBackup}},
    {gnSQLServerBackup, {T::ProfileSQLServerBackup, T::SQLServerBackupFile_MSSQL}},
    {gnOracleDataPump, {T::DataPumpFile_ORA, T::ProfileDataPumpExport_ORA}},
    {gnSchedule, {T::Schedule}},
    {gnModel, {T::ModelWorkspaceFile}},
    {gnCharts, {T::ChartsWorkspace}},
    {gnTableSpace, {T::Tablespace_DAMENG, T::Tablespace_MYSQL, T::Tablespace_ORA, T::Tablespace_PGSQL}},
    {gnPartitionFunction, {T::PartitionFunction_MSSQL}},
    {gnPartitionScheme, {T::PartitionScheme_MSSQL}},
    {gnServerTrigger, {T::ServerTrigger_MSSQL}},
    {gnBackupDevice, {T::BackupDevice_MSSQL}},
    {gnLinkedServer, {T::LinkedServer_MSSQL}},
    {gnDatabaseTrigger, {T::DatabaseTrigger_MSSQL}},
    {gnAssembly, {T::Assembly_MSSQL}},
    {gnCast, {T::Cast_PGSQL}},
    {gnForeignServer, {T::ForeignServer_PGSQL}},
    {gnLanguage, {T::Language_PGSQL}},
    {gnAggregate, {T::Aggregate_PGSQL}},
    {gnAggregationPipeline, {T::AggregationPipelineFile_MONGODB, T::ProfileAggregationPipelineExport}},
    {gnConversion, {T::Conversion_PGSQL}},
    {gnDomain, {T::Domain_PGSQL}},
    {gnOperator, {T::Operator_PGSQL}},
    {gnOperatorClass, {T::OperatorClass_PGSQL}},
    {gnSequence,
     {T::Sequence_MARIADB, T::Sequence_MYSQL, T::Sequence_ORA, T::Sequence_PGSQL, T::Sequence_SNOWFLAKE,
      T::Sequence_DAMENG}},
    {gnType,
     {T::Type_ORA, T::TypeBody_ORA, T::TypeCollection_ORA, T::TypeObject_ORA, T::Type_PGSQL, T::TypeBase_PGSQL,
      T::TypeComposite_PGSQL, T::TypeEnum_PGSQL, T::TypePseudo_PGSQL, T::TypeRange_PGSQL}},
    {gnIndex,
     {T::Index_DAMENG, T::Index_MARIADB, T::Index_MYSQL, T::Index_ORA, T::Index_PGSQL, T::Index_SQLITE, T::Index_MSSQL,
      T::Index_MONGODB}},
    {gnJava, {T::Java_ORA}},
    {gnTrigger,
     {T::Trigger_DAMENG, T::Trigger_MARIADB, T::Trigger_MYSQL, T::Trigger_ORA, T::Trigger_PGSQL, T::Trigger_SQLITE,
      T::Trigger_MSSQL}},
    {gnSynonym, {T::Synonym_ORA, T::Synonym_MSSQL, T::Synonym_PGSQL}},
    {gnPublicSynonym, {T::PublicSynonym_ORA}},
    {gnPublicDatabaseLink, {T::PublicDatabaseLink_ORA}},
    {gnDatabaseLink, {T::DatabaseLink_ORA}},
    {gnMView,
     {T::MaterializedView_DAMENG, T::MaterializedView_ORA, T::MaterializedView_PGSQL, T::MaterializedView_SNOWFLAKE,
      T::ProfileMaterializedViewExport}},
    {gnMViewLog, {T::MaterializedViewLog_ORA, T::MaterializedViewLog_DAMENG}},
    {gnPackage, {T::Package_ORA, T::Package_PGSQL, T::Package_DAMENG}},
    {gnDirectory, {T::Directory_ORA}},
    {gnXMLSchema, {T::XMLSchema_ORA}},
    {gnRecycleBin, {T::RecycleBinObject_ORA}},
    {gnGridFS, {T::GridFS_MONGODB}},
    {gnMapReduce, {T::MapReduce_MONGODB}},
    {gnPubSub, {T::ArchiveRedisPubSub, T::ProfileRedisPubSub, T::RedisPubSub_REDIS}},
    {gnAIAssistantQuery, {T::AIAssistantQuery}},
  });
  const auto found = groups.find(objectType);
  // Table types and their profiles have no rows and rely on this fallback. A new type of another
  // group therefore needs a row, or it is treated as a table.
  return found != groups.end() ? found->second : gnTable;
}

// Finer than the groups in some places: PostgreSQL composite, enum and range types all belong to
// gnType above, but here each has a kind of its own, and package bodies are told apart from
// packages.
TObjectType GetObjectKindOfHandle(TDeverirHandle handle)
{
  using T = TCMObjectType;
  static const auto kinds = MapOfTypes<TObjectType>({
    {otSchema,
     {T::Schema_CONCEPTUAL, T::Schema_LOGICAL, T::Schema_MARIADB, T::Schema_MONGODB, T::Schema_MYSQL, T::Schema_ORA,
      T::Schema_PGSQL, T::Schema_REDIS, T::Schema_SNOWFLAKE, T::Schema_DAMENG, T::Schema_SQLITE, T::Schema_MSSQL}},
    {otTable,
     {T::Table_CONCEPTUAL,
      T::Table_DAMENG,
      T::TableNormal_DAMENG,
      T::TableExternal_DAMENG,
      T::Table_LOGICAL,
      T::Table_MARIADB,
      T::Table_MYSQL,
      T::Table_MONGODB,
      T::TableTimeSeries_MONGODB,
      T::Table_ORA,
      T::TableNormal_ORA,
      T::TableExternal_ORA,
      T::TableIndexOrganized_ORA,
      T::Table_PGSQL,
      T::TableNormal_PGSQL,
      T::TableForeign_PGSQL,
      T::TablePartitioned_PGSQL,
      T::TableRedshiftExternal_PGSQL,
      T::Table_SNOWFLAKE,
      T::TableHybrid_SNOWFLAKE,
      T::TableDynamic_SNOWFLAKE,
      T::Table_SQLITE,
      T::Table_MSSQL}},
    {otTableField,
     {T::TableField_DAMENG, T::TableField_LOGICAL, T::TableField_MARIADB, T::TableField_MONGODB, T::TableField_MSSQL,
      T::TableField_MYSQL, T::TableField_ODBC, T::TableField_ORA, T::TableField_PGSQL, T::TableField_SNOWFLAKE,
      T::TableField_SQLITE}},
    {otView,
     {T::View_DAMENG, T::View_MARIADB, T::View_MYSQL, T::View_MONGODB, T::View_ORA, T::View_PGSQL, T::View_SNOWFLAKE,
      T::View_SQLITE, T::View_MSSQL}},
    {otForeignKey,
     {T::ForeignKey_CONCEPTUAL, T::ForeignKey_DAMENG, T::ForeignKey_LOGICAL, T::ForeignKey_MARIADB, T::ForeignKey_MYSQL,
      T::ForeignKey_ODBC, T::ForeignKey_ORA, T::ForeignKey_PGSQL, T::ForeignKey_SNOWFLAKE, T::ForeignKey_SQLITE,
      T::ForeignKey_MSSQL, T::ForeignKey_MONGODB}},
    {otIndex,
     {T::Index_DAMENG, T::Index_LOGICAL, T::Index_MARIADB, T::Index_MYSQL, T::Index_ORA, T::Index_PGSQL,
      T::Index_SQLITE, T::Index_MSSQL, T::Index_MONGODB, T::Index_SNOWFLAKE}},
    {otIndexField, {T::IndexField_PGSQL}},
    {otCheck,
     {T::Check_MARIADB, T::Check_MSSQL, T::Check_MYSQL, T::Check_ORA, T::Check_PGSQL, T::Check_SQLITE,
      T::Check_DAMENG}},
    {otTrigger,
     {T::Trigger_DAMENG, T::Trigger_MARIADB, T::Trigger_MYSQL, T::Trigger_ORA, T::Trigger_PGSQL, T::Trigger_SQLITE,
      T::Trigger_MSSQL}},
    {otFunction,
     {T::Function_MYSQL, T::Function_MARIADB, T::Function_ORA, T::Function_PGSQL, T::Function_MSSQL,
      T::Function_MONGODB, T::Function_SNOWFLAKE, T::Function_DAMENG}},
    {otEvent, {T::Event_MARIADB, T::Event_MYSQL}},
    {otSequence,
     {T::Sequence_MARIADB, T::Sequence_MYSQL, T::Sequence_ORA, T::Sequence_PGSQL, T::Sequence_SNOWFLAKE,
      T::Sequence_DAMENG}},
    {otUser,
     {T::User_DAMENG, T::User_MARIADB, T::User_MYSQL, T::User_ORA, T::User_PGSQL, T::User_SNOWFLAKE, T::User_SQLITE}},
    {otPrivilegeCollection, {T::PrivilegeCollection_MYSQL}},
    {otTablespace, {T::Tablespace_DAMENG, T::Tablespace_PGSQL}},
    {otCatalog, {T::Catalog_LOGICAL, T::Catalog_MSSQL, T::Catalog_PGSQL, T::Catalog_SNOWFLAKE}},
    {otRule, {T::Rule_PGSQL}},
    {otMaterializedView,
     {T::MaterializedView_DAMENG, T::MaterializedView_ORA, T::MaterializedView_PGSQL, T::MaterializedView_SNOWFLAKE}},
    {otDomain, {T::Domain_PGSQL}},
    {otType, {T::Type_PGSQL}},
    {otTypeBase, {T::TypeBase_PGSQL, T::TypePseudo_PGSQL}},
    {otTypeComposite, {T::TypeComposite_PGSQL}},
    {otTypeCompositeMember, {T::TypeCompositeMember_PGSQL}},
    {otTypeEnum, {T::TypeEnum_PGSQL}},
    {otTypeRange, {T::TypeRange_PGSQL}},
    {otConversion, {T::Conversion_PGSQL}},
    {otLanguage, {T::Language_PGSQL}},
    {otCast, {T::Cast_PGSQL}},
    {otAggregate, {T::Aggregate_PGSQL}},
    {otOperator, {T::Operator_PGSQL}},
    {otForeignServer, {T::ForeignServer_PGSQL}},
    {otForeignServerUserMapping, {T::ForeignServerUserMapping_PGSQL}},
    {otForeignServerOption, {T::ForeignServerOption_PGSQL}},
    {otForeignServerUserMappingOption, {T::ForeignServerUserMappingOption_PGSQL}},
    {otOperatorClass, {T::OperatorClass_PGSQL}},
    {otRole, {T::Role_DAMENG, T::Role_PGSQL, T::Role_SNOWFLAKE}},
    {otUnique,
     {T::Unique_DAMENG, T::Unique_LOGICAL, T::Unique_MSSQL, T::Unique_ORA, T::Unique_PGSQL, T::Unique_SNOWFLAKE,
      T::Unique_SQLITE}},
    {otExclude, {T::Exclude_PGSQL}},
    {otSynonym, {T::PublicSynonym_ORA, T::Synonym_ORA, T::Synonym_MSSQL, T::Synonym_PGSQL}},
    {otPackage, {T::Package_ORA, T::Package_PGSQL, T::Package_DAMENG}},
    {otPackageBody, {T::PackageBody_ORA, T::PackageBody_PGSQL, T::PackageBody_DAMENG}},
    {otDatabaseLink, {T::DatabaseLink_ORA, T::PublicDatabaseLink_ORA}},
    {otDatabaseTrigger, {T::DatabaseTrigger_MSSQL}},
    {otServerTrigger, {T::ServerTrigger_MSSQL}},
    {otDocument, {T::Document_MONGODB}},
    {otGridFile, {T::GridFile_MONGODB}},
    {otGridFS, {T::GridFS_MONGODB}},
    {otMapReduce, {T::MapReduce_MONGODB}},
    {otAggregationPipelineFile, {T::AggregationPipelineFile_MONGODB}},
    {otAggregationPipeline, {T::AggregationPipeline_MONGODB}},
    {otIndexSearchOptimization, {T::IndexSearchOptimization_SNOWFLAKE}},
  });
  // Answered before the core library is asked, so no type is requested for a zero handle.
  if (handle == 0)
    return otServer;
  const auto found = kinds.find(GetObjectTypeOfHandle(handle));
  // Types without a row, such as connections and queries, count as otServer, so that result alone
  // does not prove that the handle is a connection.
  return found != kinds.end() ? found->second : otServer;
}

int32_t GetCCLanguageCode()
{
  const int id = DeverirOptions.UILanguage;
  // Settings 2 to 12 become codes 1 to 11; anything else, such as 1 or 13, becomes 0.
  return id >= 2 && id <= 12 ? id - 1 : 0;
}

// Decides by the first URL alone: further files in the same drag are not looked at, and the file
// is neither opened nor checked for existence.
bool IsWorkspaceFileDrop(const QMimeData* dragData)
{
  if (dragData == nullptr || !dragData->hasUrls())
    return false;
  const QList<QUrl> urls = dragData->urls();
  // The list is tested for being empty before first() is called, which needs at least one element.
  // Web addresses are refused because they have no local path.
  if (urls.isEmpty() || !urls.first().isLocalFile())
    return false;
  QString base, extension;
  SplitFileExtension(urls.first().toLocalFile(), base, extension);
  // Lower case makes the comparison ignore case, so .QBI is accepted like .qbi. The comparison
  // expects the extension with its leading dot.
  extension = extension.toLower();
  return extension == u".qbi"_s || extension == u".qcharts"_s;
}
