// The facade that fetches the core library's object lists on workers. Each member loads the
// children of one holder into the core library's object tree and answers whether the fetch
// succeeded; the objects themselves are read afterwards through the object wrappers, or learnt
// of from the notifications the core library posts. The members pass the context handle and
// their own arguments unchanged and in order; they convert nothing, raise nothing and hold no
// lock, since the core library serialises access to its tree. Each call blocks until the fetch
// is done, so callers run it on a worker unless they can wait.
#pragma once

#include "DeverirAbi.h"

#include <cstdint>

// Which objects a "Complete" fetch loads: those directly in the container, or all below it.
enum TCMFetchScope : uint8_t {
  FetchScopeAtContainer = 0,
  FetchScopeUnderContainer = 1,
};

class TCCDeverirFetchObjects {
public:
  // The engine context handle: set once by start-up, never changed.
  TDeverirHandle FCCHandle = 0;

  // The plain fetches load the objects of one kind that belong to one holder.
  bool fetchCloudChildren(TDeverirHandle hCloud);

  bool fetchProjectChildren(TDeverirHandle hProject);
  bool fetchAIAssistantQueries(TDeverirHandle hProject);
  bool fetchChartWorkspaces(TDeverirHandle hProject);
  bool fetchModelWorkspaceFiles(TDeverirHandle hProject);
  bool fetchSnippets(TDeverirHandle hProject);

  bool fetchServerChildren(TDeverirHandle hServer);
  bool fetchBackupDevices(TDeverirHandle hServer);
  bool fetchDataPumps(TDeverirHandle hServer);
  bool fetchDirectories(TDeverirHandle hServer);
  bool fetchFirewallRules(TDeverirHandle hServer);
  bool fetchGroups(TDeverirHandle hServer);
  bool fetchLinkedServers(TDeverirHandle hServer);
  bool fetchLogins(TDeverirHandle hServer);
  bool fetchPublicDatabaseLinks(TDeverirHandle hServer);
  bool fetchPublicSynonyms(TDeverirHandle hServer);
  bool fetchRedisPubSubs(TDeverirHandle hServer);
  bool fetchRoles(TDeverirHandle hServer);
  bool fetchServerTriggers(TDeverirHandle hServer);
  bool fetchTablespaces(TDeverirHandle hServer);
  bool fetchUsers(TDeverirHandle hServer);

  bool fetchCatalogChildren(TDeverirHandle hCatalog);
  bool fetchApplicationRoles(TDeverirHandle hCatalog);
  bool fetchAssemblies(TDeverirHandle hCatalog);
  bool fetchCasts(TDeverirHandle hCatalog);
  bool fetchDatabaseRoles(TDeverirHandle hCatalog);
  bool fetchDatabaseTriggers(TDeverirHandle hCatalog);
  bool fetchDatabaseUsers(TDeverirHandle hCatalog);
  bool fetchForeignServers(TDeverirHandle hCatalog);
  bool fetchLanguages(TDeverirHandle hCatalog);
  bool fetchMediaSets(TDeverirHandle hCatalog);
  bool fetchPartitionFunctions(TDeverirHandle hCatalog);
  bool fetchPartitionSchemes(TDeverirHandle hCatalog);
  bool fetchSQLServerBackups(TDeverirHandle hCatalog);

  bool fetchAggregates(TDeverirHandle hSchema);
  bool fetchAggregationPipelineFiles(TDeverirHandle hSchema);
  bool fetchBackups(TDeverirHandle hSchema);
  bool fetchConversions(TDeverirHandle hSchema);
  bool fetchDatabaseLinks(TDeverirHandle hSchema);
  bool fetchDomains(TDeverirHandle hSchema);
  bool fetchEvents(TDeverirHandle hSchema);
  bool fetchFunctions(TDeverirHandle hSchema);
  bool fetchGridFSs(TDeverirHandle hSchema);
  bool fetchIndexs(TDeverirHandle hSchema);
  bool fetchJavas(TDeverirHandle hSchema);
  bool fetchMapReduce(TDeverirHandle hSchema);
  bool fetchMaterializedViews(TDeverirHandle hSchema);
  bool fetchMaterializedViewLogs(TDeverirHandle hSchema);
  bool fetchOperators(TDeverirHandle hSchema);
  bool fetchOperatorClasses(TDeverirHandle hSchema);
  bool fetchPackages(TDeverirHandle hSchema);
  bool fetchRecycleBinObjects(TDeverirHandle hSchema);
  bool fetchReports(TDeverirHandle hSchema);
  bool fetchSequences(TDeverirHandle hSchema);
  bool fetchSynonyms(TDeverirHandle hSchema);
  bool fetchTriggers(TDeverirHandle hSchema);
  bool fetchTypes(TDeverirHandle hSchema);
  bool fetchXMLSchemas(TDeverirHandle hSchema);

  // prefetchName: the core library fetches the object names first.
  bool fetchTables(TDeverirHandle hSchema, bool prefetchName);
  bool fetchViews(TDeverirHandle hSchema, bool prefetchName);

  bool fetchFields(TDeverirHandle hTable, bool requireToPostNotification);

  bool fetchQueries(TDeverirHandle hHolder);
  bool fetchSchedules(TDeverirHandle hHolder);
  bool fetchSchemas(TDeverirHandle hHolder);

  bool fetchRecents(TDeverirHandle hContainer);

  // The "Complete" fetches load every object of their kind at or below a container, in full.
  bool fetchDatabaseRolesComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchRolesComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchUsersComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchSchemasComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchTablesComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchTableConstraintsComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchTableFieldsComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchViewsComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchFunctionsComplete(TDeverirHandle hContainer, TCMFetchScope scope);
  bool fetchTableSlicesComplete(TDeverirHandle hContainer, TCMFetchScope scope);

  bool fetchTableChecksComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchPrimaryKeysComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchTableUniquesComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchIndexesComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchRulesComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchTriggersComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchTableExcludesComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
  bool fetchTableForeignKeysComplete(TDeverirHandle hContainer, TCMFetchScope scope, bool requireToPostNotification);
};

// Created by start-up next to the facade. It is not freed at shut-down, since workers of the
// last moments may still hold it; the process end releases it.
extern TCCDeverirFetchObjects* CCDeverirFetchObjects;
