#include "engine/CCDeverirFetchObjects.h"

#include "engine/LibCC.h"

TCCDeverirFetchObjects* CCDeverirFetchObjects = nullptr;

bool TCCDeverirFetchObjects::fetchCloudChildren(TDeverirHandle hCloud)
{
  return LibCC::fetchCloudChildren(FCCHandle, hCloud) != 0;
}

bool TCCDeverirFetchObjects::fetchProjectChildren(TDeverirHandle hProject)
{
  return LibCC::fetchProjectChildren(FCCHandle, hProject) != 0;
}

bool TCCDeverirFetchObjects::fetchAIAssistantQueries(TDeverirHandle hProject)
{
  return LibCC::fetchAIAssistantQueries(FCCHandle, hProject) != 0;
}

bool TCCDeverirFetchObjects::fetchChartWorkspaces(TDeverirHandle hProject)
{
  return LibCC::fetchChartWorkspaces(FCCHandle, hProject) != 0;
}

bool TCCDeverirFetchObjects::fetchModelWorkspaceFiles(TDeverirHandle hProject)
{
  return LibCC::fetchModelWorkspaceFiles(FCCHandle, hProject) != 0;
}

bool TCCDeverirFetchObjects::fetchSnippets(TDeverirHandle hProject)
{
  return LibCC::fetchSnippets(FCCHandle, hProject) != 0;
}

bool TCCDeverirFetchObjects::fetchServerChildren(TDeverirHandle hServer)
{
  return LibCC::fetchServerChildren(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchBackupDevices(TDeverirHandle hServer)
{
  return LibCC::fetchBackupDevices(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchDataPumps(TDeverirHandle hServer)
{
  return LibCC::fetchDataPumps(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchDirectories(TDeverirHandle hServer)
{
  return LibCC::fetchDirectories(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchFirewallRules(TDeverirHandle hServer)
{
  return LibCC::fetchFirewallRules(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchGroups(TDeverirHandle hServer) { return LibCC::fetchGroups(FCCHandle, hServer) != 0; }

bool TCCDeverirFetchObjects::fetchLinkedServers(TDeverirHandle hServer)
{
  return LibCC::fetchLinkedServers(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchLogins(TDeverirHandle hServer) { return LibCC::fetchLogins(FCCHandle, hServer) != 0; }

bool TCCDeverirFetchObjects::fetchPublicDatabaseLinks(TDeverirHandle hServer)
{
  return LibCC::fetchPublicDatabaseLinks(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchPublicSynonyms(TDeverirHandle hServer)
{
  return LibCC::fetchPublicSynonyms(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchRedisPubSubs(TDeverirHandle hServer)
{
  return LibCC::fetchRedisPubSubs(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchRoles(TDeverirHandle hServer) { return LibCC::fetchRoles(FCCHandle, hServer) != 0; }

bool TCCDeverirFetchObjects::fetchServerTriggers(TDeverirHandle hServer)
{
  return LibCC::fetchServerTriggers(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchTablespaces(TDeverirHandle hServer)
{
  return LibCC::fetchTablespaces(FCCHandle, hServer) != 0;
}

bool TCCDeverirFetchObjects::fetchUsers(TDeverirHandle hServer) { return LibCC::fetchUsers(FCCHandle, hServer) != 0; }

bool TCCDeverirFetchObjects::fetchCatalogChildren(TDeverirHandle hCatalog)
{
  return LibCC::fetchCatalogChildren(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchApplicationRoles(TDeverirHandle hCatalog)
{
  return LibCC::fetchApplicationRoles(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchAssemblies(TDeverirHandle hCatalog)
{
  return LibCC::fetchAssemblies(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchCasts(TDeverirHandle hCatalog) { return LibCC::fetchCasts(FCCHandle, hCatalog) != 0; }

bool TCCDeverirFetchObjects::fetchDatabaseRoles(TDeverirHandle hCatalog)
{
  return LibCC::fetchDatabaseRoles(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchDatabaseTriggers(TDeverirHandle hCatalog)
{
  return LibCC::fetchDatabaseTriggers(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchDatabaseUsers(TDeverirHandle hCatalog)
{
  return LibCC::fetchDatabaseUsers(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchForeignServers(TDeverirHandle hCatalog)
{
  return LibCC::fetchForeignServers(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchLanguages(TDeverirHandle hCatalog)
{
  return LibCC::fetchLanguages(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchMediaSets(TDeverirHandle hCatalog)
{
  return LibCC::fetchMediaSets(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchPartitionFunctions(TDeverirHandle hCatalog)
{
  return LibCC::fetchPartitionFunctions(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchPartitionSchemes(TDeverirHandle hCatalog)
{
  return LibCC::fetchPartitionSchemes(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchSQLServerBackups(TDeverirHandle hCatalog)
{
  return LibCC::fetchSQLServerBackups(FCCHandle, hCatalog) != 0;
}

bool TCCDeverirFetchObjects::fetchAggregates(TDeverirHandle hSchema)
{
  return LibCC::fetchAggregates(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchAggregationPipelineFiles(TDeverirHandle hSchema)
{
  return LibCC::fetchAggregationPipelineFiles(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchBackups(TDeverirHandle hSchema)
{
  return LibCC::fetchBackups(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchConversions(TDeverirHandle hSchema)
{
  return LibCC::fetchConversions(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchDatabaseLinks(TDeverirHandle hSchema)
{
  return LibCC::fetchDatabaseLinks(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchDomains(TDeverirHandle hSchema)
{
  return LibCC::fetchDomains(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchEvents(TDeverirHandle hSchema) { return LibCC::fetchEvents(FCCHandle, hSchema) != 0; }

bool TCCDeverirFetchObjects::fetchFunctions(TDeverirHandle hSchema)
{
  return LibCC::fetchFunctions(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchGridFSs(TDeverirHandle hSchema)
{
  return LibCC::fetchGridFSs(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchIndexs(TDeverirHandle hSchema) { return LibCC::fetchIndexs(FCCHandle, hSchema) != 0; }

bool TCCDeverirFetchObjects::fetchJavas(TDeverirHandle hSchema) { return LibCC::fetchJavas(FCCHandle, hSchema) != 0; }

bool TCCDeverirFetchObjects::fetchMapReduce(TDeverirHandle hSchema)
{
  return LibCC::fetchMapReduce(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchMaterializedViews(TDeverirHandle hSchema)
{
  return LibCC::fetchMaterializedViews(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchMaterializedViewLogs(TDeverirHandle hSchema)
{
  return LibCC::fetchMaterializedViewLogs(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchOperators(TDeverirHandle hSchema)
{
  return LibCC::fetchOperators(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchOperatorClasses(TDeverirHandle hSchema)
{
  return LibCC::fetchOperatorClasses(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchPackages(TDeverirHandle hSchema)
{
  return LibCC::fetchPackages(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchRecycleBinObjects(TDeverirHandle hSchema)
{
  return LibCC::fetchRecycleBinObjects(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchReports(TDeverirHandle hSchema)
{
  return LibCC::fetchReports(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchSequences(TDeverirHandle hSchema)
{
  return LibCC::fetchSequences(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchSynonyms(TDeverirHandle hSchema)
{
  return LibCC::fetchSynonyms(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchTriggers(TDeverirHandle hSchema)
{
  return LibCC::fetchTriggers(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchTypes(TDeverirHandle hSchema) { return LibCC::fetchTypes(FCCHandle, hSchema) != 0; }

bool TCCDeverirFetchObjects::fetchXMLSchemas(TDeverirHandle hSchema)
{
  return LibCC::fetchXMLSchemas(FCCHandle, hSchema) != 0;
}

bool TCCDeverirFetchObjects::fetchTables(TDeverirHandle hSchema, bool prefetchName)
{
  return LibCC::fetchTables(FCCHandle, hSchema, prefetchName) != 0;
}

bool TCCDeverirFetchObjects::fetchViews(TDeverirHandle hSchema, bool prefetchName)
{
  return LibCC::fetchViews(FCCHandle, hSchema, prefetchName) != 0;
}

bool TCCDeverirFetchObjects::fetchFields(TDeverirHandle hTable, bool requireToPostNotification)
{
  return LibCC::fetchFields(FCCHandle, hTable, requireToPostNotification) != 0;
}

bool TCCDeverirFetchObjects::fetchQueries(TDeverirHandle hHolder)
{
  return LibCC::fetchQueries(FCCHandle, hHolder) != 0;
}

bool TCCDeverirFetchObjects::fetchSchedules(TDeverirHandle hHolder)
{
  return LibCC::fetchSchedules(FCCHandle, hHolder) != 0;
}

bool TCCDeverirFetchObjects::fetchSchemas(TDeverirHandle hHolder)
{
  return LibCC::fetchSchemas(FCCHandle, hHolder) != 0;
}

bool TCCDeverirFetchObjects::fetchRecents(TDeverirHandle hContainer)
{
  return LibCC::fetchRecents(FCCHandle, hContainer) != 0;
}

bool TCCDeverirFetchObjects::fetchDatabaseRolesComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchDatabaseRolesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchRolesComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchRolesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchUsersComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchUsersComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchSchemasComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchSchemasComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchTablesComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchTablesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchTableConstraintsComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchTableConstraintsComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchTableFieldsComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchTableFieldsComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchViewsComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchViewsComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchFunctionsComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchFunctionsComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchTableSlicesComplete(TDeverirHandle hContainer, TCMFetchScope scope)
{
  return LibCC::fetchTableSlicesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope)) != 0;
}

bool TCCDeverirFetchObjects::fetchTableChecksComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                      bool requireToPostNotification)
{
  return LibCC::fetchTableChecksComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope),
                                         requireToPostNotification) != 0;
}

bool TCCDeverirFetchObjects::fetchPrimaryKeysComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                      bool requireToPostNotification)
{
  return LibCC::fetchPrimaryKeysComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope),
                                         requireToPostNotification) != 0;
}

bool TCCDeverirFetchObjects::fetchTableUniquesComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                       bool requireToPostNotification)
{
  return LibCC::fetchTableUniquesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope),
                                          requireToPostNotification) != 0;
}

bool TCCDeverirFetchObjects::fetchIndexesComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                  bool requireToPostNotification)
{
  return LibCC::fetchIndexesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope), requireToPostNotification) !=
         0;
}

bool TCCDeverirFetchObjects::fetchRulesComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                bool requireToPostNotification)
{
  return LibCC::fetchRulesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope), requireToPostNotification) != 0;
}

bool TCCDeverirFetchObjects::fetchTriggersComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                   bool requireToPostNotification)
{
  return LibCC::fetchTriggersComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope), requireToPostNotification) !=
         0;
}

bool TCCDeverirFetchObjects::fetchTableExcludesComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                        bool requireToPostNotification)
{
  return LibCC::fetchTableExcludesComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope),
                                           requireToPostNotification) != 0;
}

bool TCCDeverirFetchObjects::fetchTableForeignKeysComplete(TDeverirHandle hContainer, TCMFetchScope scope,
                                                           bool requireToPostNotification)
{
  return LibCC::fetchTableForeignKeysComplete(FCCHandle, hContainer, static_cast<uint8_t>(scope),
                                              requireToPostNotification) != 0;
}
