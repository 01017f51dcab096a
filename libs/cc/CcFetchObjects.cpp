// Fetching objects. The stand-in has no server or cloud service to ask, and its object store
// builds none of the holders these entries take (clouds, projects, servers, catalogs, schemas,
// tables), so every fetch is not available here and answers false. The one exception is the
// context's recent workspace list, which the engine keeps itself: fetching it announces the list
// as fetched, as the core library does once its list is loaded.
#include "cc_exports.h"

#include "engine/EngineContext.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineRecents.h"

// Answers the program's requests to load the children of an object, where 0 means that nothing was
// fetched and 1 that the fetch was done. The plain entries return 0 without looking at their
// arguments and post nothing, so a caller must act on the result and not wait for a notification.
// Only fetchRecents reaches the engine: it checks the container, asks for the recent list and then
// tells the observers of the context.
CC_EXPORT_fetchCloudChildren { return 0; }
CC_EXPORT_fetchProjectChildren { return 0; }
CC_EXPORT_fetchAIAssistantQueries { return 0; }
CC_EXPORT_fetchChartWorkspaces { return 0; }
CC_EXPORT_fetchModelWorkspaceFiles { return 0; }
CC_EXPORT_fetchSnippets { return 0; }
CC_EXPORT_fetchServerChildren { return 0; }
CC_EXPORT_fetchBackupDevices { return 0; }
CC_EXPORT_fetchDataPumps { return 0; }
CC_EXPORT_fetchDirectories { return 0; }
CC_EXPORT_fetchFirewallRules { return 0; }
CC_EXPORT_fetchGroups { return 0; }
CC_EXPORT_fetchLinkedServers { return 0; }
CC_EXPORT_fetchLogins { return 0; }
CC_EXPORT_fetchPublicDatabaseLinks { return 0; }
CC_EXPORT_fetchPublicSynonyms { return 0; }
CC_EXPORT_fetchRedisPubSubs { return 0; }
CC_EXPORT_fetchRoles { return 0; }
CC_EXPORT_fetchServerTriggers { return 0; }
CC_EXPORT_fetchTablespaces { return 0; }
CC_EXPORT_fetchUsers { return 0; }
CC_EXPORT_fetchCatalogChildren { return 0; }
CC_EXPORT_fetchApplicationRoles { return 0; }
CC_EXPORT_fetchAssemblies { return 0; }
CC_EXPORT_fetchCasts { return 0; }
CC_EXPORT_fetchDatabaseRoles { return 0; }
CC_EXPORT_fetchDatabaseTriggers { return 0; }
CC_EXPORT_fetchDatabaseUsers { return 0; }
CC_EXPORT_fetchForeignServers { return 0; }
CC_EXPORT_fetchLanguages { return 0; }
CC_EXPORT_fetchMediaSets { return 0; }
CC_EXPORT_fetchPartitionFunctions { return 0; }
CC_EXPORT_fetchPartitionSchemes { return 0; }
CC_EXPORT_fetchSQLServerBackups { return 0; }
CC_EXPORT_fetchAggregates { return 0; }
CC_EXPORT_fetchAggregationPipelineFiles { return 0; }
CC_EXPORT_fetchBackups { return 0; }
CC_EXPORT_fetchConversions { return 0; }
CC_EXPORT_fetchDatabaseLinks { return 0; }
CC_EXPORT_fetchDomains { return 0; }
CC_EXPORT_fetchEvents { return 0; }
CC_EXPORT_fetchFunctions { return 0; }
CC_EXPORT_fetchGridFSs { return 0; }
CC_EXPORT_fetchIndexs { return 0; }
CC_EXPORT_fetchJavas { return 0; }
CC_EXPORT_fetchMapReduce { return 0; }
CC_EXPORT_fetchMaterializedViews { return 0; }
CC_EXPORT_fetchMaterializedViewLogs { return 0; }
CC_EXPORT_fetchOperators { return 0; }
CC_EXPORT_fetchOperatorClasses { return 0; }
CC_EXPORT_fetchPackages { return 0; }
CC_EXPORT_fetchRecycleBinObjects { return 0; }
CC_EXPORT_fetchReports { return 0; }
CC_EXPORT_fetchSequences { return 0; }
CC_EXPORT_fetchSynonyms { return 0; }
CC_EXPORT_fetchTriggers { return 0; }
CC_EXPORT_fetchTypes { return 0; }
CC_EXPORT_fetchXMLSchemas { return 0; }
CC_EXPORT_fetchTables { return 0; }
CC_EXPORT_fetchViews { return 0; }
CC_EXPORT_fetchFields { return 0; }
CC_EXPORT_fetchQueries { return 0; }
CC_EXPORT_fetchSchedules { return 0; }
CC_EXPORT_fetchSchemas { return 0; }
// The container must be the context's own object. The test for 0 comes first because a context
// without an object gives 0, and a container of 0 would then compare equal and pass. If the
// context's object is 7, a container of 7 posts the notification with subject 7 and returns 1,
// while a container of 9 returns 0 and posts nothing. The list is requested before the post, so an
// observer that reacts by reading it comes after that request. The notification carries no user
// info.
CC_EXPORT_fetchRecents
{
  if (Engine::ContextObject(context) == 0 || hContainer != Engine::ContextObject(context))
    return 0;
  Engine::RecentChartsWorkspaces(context);
  Engine::NotificationPostToContext(context, "OrvantaRecentListFetched", Engine::ContextObject(context), nullptr);
  return 1;
}
// The "Complete" entries follow the same contract as the plain fetches: 0, with no notification to
// wait for.
CC_EXPORT_fetchDatabaseRolesComplete { return 0; }
CC_EXPORT_fetchRolesComplete { return 0; }
CC_EXPORT_fetchUsersComplete { return 0; }
CC_EXPORT_fetchSchemasComplete { return 0; }
CC_EXPORT_fetchTablesComplete { return 0; }
CC_EXPORT_fetchTableConstraintsComplete { return 0; }
CC_EXPORT_fetchTableFieldsComplete { return 0; }
CC_EXPORT_fetchViewsComplete { return 0; }
CC_EXPORT_fetchFunctionsComplete { return 0; }
CC_EXPORT_fetchTableSlicesComplete { return 0; }
CC_EXPORT_fetchTableChecksComplete { return 0; }
CC_EXPORT_fetchPrimaryKeysComplete { return 0; }
CC_EXPORT_fetchTableUniquesComplete { return 0; }
CC_EXPORT_fetchIndexesComplete { return 0; }
CC_EXPORT_fetchRulesComplete { return 0; }
CC_EXPORT_fetchTriggersComplete { return 0; }
CC_EXPORT_fetchTableExcludesComplete { return 0; }
CC_EXPORT_fetchTableForeignKeysComplete { return 0; }
