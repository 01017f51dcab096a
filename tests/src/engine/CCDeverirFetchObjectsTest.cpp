// The fetch facade: each member reaches its own entry with the context handle first and its own
// arguments unchanged, and answers the entry's verdict; the core-library stand-in, which has
// nothing to fetch from, answers every fetch false.
#include "engine/CCDeverirFetchObjects.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <string_view>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

using THolderEntry = uint8_t (*)(TDeverirHandle, TDeverirHandle);
using TFlagEntry = uint8_t (*)(TDeverirHandle, TDeverirHandle, uint8_t);
using TTwoFlagEntry = uint8_t (*)(TDeverirHandle, TDeverirHandle, uint8_t, uint8_t);

using THolderMember = bool (TCCDeverirFetchObjects::*)(TDeverirHandle);
using TFlagMember = bool (TCCDeverirFetchObjects::*)(TDeverirHandle, bool);
using TScopeMember = bool (TCCDeverirFetchObjects::*)(TDeverirHandle, TCMFetchScope);
using TScopeFlagMember = bool (TCCDeverirFetchObjects::*)(TDeverirHandle, TCMFetchScope, bool);

// One row of the tables below: an entry of the library beside the facade member that should reach
// it. The two types are template parameters, so a row whose entry or member has another signature
// than its table does not compile. Pairing a member with a wrong entry of the same signature still
// compiles, and only the tests catch that.
template <typename TEntry, typename TMember>
struct TFetchCase {
  const char* Name;
  // The address of the entry's slot, not the function in it. The tables are built before any test
  // loads the library, and a test must be able to put its recorder into the very slot that the
  // member calls through.
  TEntry* Entry;
  TMember Member;
};

// Every member, by the arguments it takes after the holder.
const std::vector<TFetchCase<THolderEntry, THolderMember>> HolderFetches = {
  {"fetchCloudChildren", &LibCC::fetchCloudChildren, &TCCDeverirFetchObjects::fetchCloudChildren},
  {"fetchProjectChildren", &LibCC::fetchProjectChildren, &TCCDeverirFetchObjects::fetchProjectChildren},
  {"fetchAIAssistantQueries", &LibCC::fetchAIAssistantQueries, &TCCDeverirFetchObjects::fetchAIAssistantQueries},
  {"fetchChartWorkspaces", &LibCC::fetchChartWorkspaces, &TCCDeverirFetchObjects::fetchChartWorkspaces},
  {"fetchModelWorkspaceFiles", &LibCC::fetchModelWorkspaceFiles, &TCCDeverirFetchObjects::fetchModelWorkspaceFiles},
  {"fetchSnippets", &LibCC::fetchSnippets, &TCCDeverirFetchObjects::fetchSnippets},
  {"fetchServerChildren", &LibCC::fetchServerChildren, &TCCDeverirFetchObjects::fetchServerChildren},
  {"fetchBackupDevices", &LibCC::fetchBackupDevices, &TCCDeverirFetchObjects::fetchBackupDevices},
  {"fetchDataPumps", &LibCC::fetchDataPumps, &TCCDeverirFetchObjects::fetchDataPumps},
  {"fetchDirectories", &LibCC::fetchDirectories, &TCCDeverirFetchObjects::fetchDirectories},
  {"fetchFirewallRules", &LibCC::fetchFirewallRules, &TCCDeverirFetchObjects::fetchFirewallRules},
  {"fetchGroups", &LibCC::fetchGroups, &TCCDeverirFetchObjects::fetchGroups},
  {"fetchLinkedServers", &LibCC::fetchLinkedServers, &TCCDeverirFetchObjects::fetchLinkedServers},
  {"fetchLogins", &LibCC::fetchLogins, &TCCDeverirFetchObjects::fetchLogins},
  {"fetchPublicDatabaseLinks", &LibCC::fetchPublicDatabaseLinks, &TCCDeverirFetchObjects::fetchPublicDatabaseLinks},
  {"fetchPublicSynonyms", &LibCC::fetchPublicSynonyms, &TCCDeverirFetchObjects::fetchPublicSynonyms},
  {"fetchRedisPubSubs", &LibCC::fetchRedisPubSubs, &TCCDeverirFetchObjects::fetchRedisPubSubs},
  {"fetchRoles", &LibCC::fetchRoles, &TCCDeverirFetchObjects::fetchRoles},
  {"fetchServerTriggers", &LibCC::fetchServerTriggers, &TCCDeverirFetchObjects::fetchServerTriggers},
  {"fetchTablespaces", &LibCC::fetchTablespaces, &TCCDeverirFetchObjects::fetchTablespaces},
  {"fetchUsers", &LibCC::fetchUsers, &TCCDeverirFetchObjects::fetchUsers},
  {"fetchCatalogChildren", &LibCC::fetchCatalogChildren, &TCCDeverirFetchObjects::fetchCatalogChildren},
  {"fetchApplicationRoles", &LibCC::fetchApplicationRoles, &TCCDeverirFetchObjects::fetchApplicationRoles},
  {"fetchAssemblies", &LibCC::fetchAssemblies, &TCCDeverirFetchObjects::fetchAssemblies},
  {"fetchCasts", &LibCC::fetchCasts, &TCCDeverirFetchObjects::fetchCasts},
  {"fetchDatabaseRoles", &LibCC::fetchDatabaseRoles, &TCCDeverirFetchObjects::fetchDatabaseRoles},
  {"fetchDatabaseTriggers", &LibCC::fetchDatabaseTriggers, &TCCDeverirFetchObjects::fetchDatabaseTriggers},
  {"fetchDatabaseUsers", &LibCC::fetchDatabaseUsers, &TCCDeverirFetchObjects::fetchDatabaseUsers},
  {"fetchForeignServers", &LibCC::fetchForeignServers, &TCCDeverirFetchObjects::fetchForeignServers},
  {"fetchLanguages", &LibCC::fetchLanguages, &TCCDeverirFetchObjects::fetchLanguages},
  {"fetchMediaSets", &LibCC::fetchMediaSets, &TCCDeverirFetchObjects::fetchMediaSets},
  {"fetchPartitionFunctions", &LibCC::fetchPartitionFunctions, &TCCDeverirFetchObjects::fetchPartitionFunctions},
  {"fetchPartitionSchemes", &LibCC::fetchPartitionSchemes, &TCCDeverirFetchObjects::fetchPartitionSchemes},
  {"fetchSQLServerBackups", &LibCC::fetchSQLServerBackups, &TCCDeverirFetchObjects::fetchSQLServerBackups},
  {"fetchAggregates", &LibCC::fetchAggregates, &TCCDeverirFetchObjects::fetchAggregates},
  {"fetchAggregationPipelineFiles", &LibCC::fetchAggregationPipelineFiles,
   &TCCDeverirFetchObjects::fetchAggregationPipelineFiles},
  {"fetchBackups", &LibCC::fetchBackups, &TCCDeverirFetchObjects::fetchBackups},
  {"fetchConversions", &LibCC::fetchConversions, &TCCDeverirFetchObjects::fetchConversions},
  {"fetchDatabaseLinks", &LibCC::fetchDatabaseLinks, &TCCDeverirFetchObjects::fetchDatabaseLinks},
  {"fetchDomains", &LibCC::fetchDomains, &TCCDeverirFetchObjects::fetchDomains},
  {"fetchEvents", &LibCC::fetchEvents, &TCCDeverirFetchObjects::fetchEvents},
  {"fetchFunctions", &LibCC::fetchFunctions, &TCCDeverirFetchObjects::fetchFunctions},
  {"fetchGridFSs", &LibCC::fetchGridFSs, &TCCDeverirFetchObjects::fetchGridFSs},
  {"fetchIndexs", &LibCC::fetchIndexs, &TCCDeverirFetchObjects::fetchIndexs},
  {"fetchJavas", &LibCC::fetchJavas, &TCCDeverirFetchObjects::fetchJavas},
  {"fetchMapReduce", &LibCC::fetchMapReduce, &TCCDeverirFetchObjects::fetchMapReduce},
  {"fetchMaterializedViews", &LibCC::fetchMaterializedViews, &TCCDeverirFetchObjects::fetchMaterializedViews},
  {"fetchMaterializedViewLogs", &LibCC::fetchMaterializedViewLogs, &TCCDeverirFetchObjects::fetchMaterializedViewLogs},
  {"fetchOperators", &LibCC::fetchOperators, &TCCDeverirFetchObjects::fetchOperators},
  {"fetchOperatorClasses", &LibCC::fetchOperatorClasses, &TCCDeverirFetchObjects::fetchOperatorClasses},
  {"fetchPackages", &LibCC::fetchPackages, &TCCDeverirFetchObjects::fetchPackages},
  {"fetchRecycleBinObjects", &LibCC::fetchRecycleBinObjects, &TCCDeverirFetchObjects::fetchRecycleBinObjects},
  {"fetchReports", &LibCC::fetchReports, &TCCDeverirFetchObjects::fetchReports},
  {"fetchSequences", &LibCC::fetchSequences, &TCCDeverirFetchObjects::fetchSequences},
  {"fetchSynonyms", &LibCC::fetchSynonyms, &TCCDeverirFetchObjects::fetchSynonyms},
  {"fetchTriggers", &LibCC::fetchTriggers, &TCCDeverirFetchObjects::fetchTriggers},
  {"fetchTypes", &LibCC::fetchTypes, &TCCDeverirFetchObjects::fetchTypes},
  {"fetchXMLSchemas", &LibCC::fetchXMLSchemas, &TCCDeverirFetchObjects::fetchXMLSchemas},
  {"fetchQueries", &LibCC::fetchQueries, &TCCDeverirFetchObjects::fetchQueries},
  {"fetchSchedules", &LibCC::fetchSchedules, &TCCDeverirFetchObjects::fetchSchedules},
  {"fetchSchemas", &LibCC::fetchSchemas, &TCCDeverirFetchObjects::fetchSchemas},
  {"fetchRecents", &LibCC::fetchRecents, &TCCDeverirFetchObjects::fetchRecents},
};

// The facade takes a bool here and the entry a byte, so these members convert the argument on the
// way. They have a table of their own because a row's type fixes both signatures.
const std::vector<TFetchCase<TFlagEntry, TFlagMember>> FlagFetches = {
  {"fetchTables", &LibCC::fetchTables, &TCCDeverirFetchObjects::fetchTables},
  {"fetchViews", &LibCC::fetchViews, &TCCDeverirFetchObjects::fetchViews},
  {"fetchFields", &LibCC::fetchFields, &TCCDeverirFetchObjects::fetchFields},
};

// The entries have the same signature as the flag fetches, but the members take a TCMFetchScope
// instead of a bool, hence the separate table.
const std::vector<TFetchCase<TFlagEntry, TScopeMember>> ScopeFetches = {
  {"fetchDatabaseRolesComplete", &LibCC::fetchDatabaseRolesComplete,
   &TCCDeverirFetchObjects::fetchDatabaseRolesComplete},
  {"fetchRolesComplete", &LibCC::fetchRolesComplete, &TCCDeverirFetchObjects::fetchRolesComplete},
  {"fetchUsersComplete", &LibCC::fetchUsersComplete, &TCCDeverirFetchObjects::fetchUsersComplete},
  {"fetchSchemasComplete", &LibCC::fetchSchemasComplete, &TCCDeverirFetchObjects::fetchSchemasComplete},
  {"fetchTablesComplete", &LibCC::fetchTablesComplete, &TCCDeverirFetchObjects::fetchTablesComplete},
  {"fetchTableConstraintsComplete", &LibCC::fetchTableConstraintsComplete,
   &TCCDeverirFetchObjects::fetchTableConstraintsComplete},
  {"fetchTableFieldsComplete", &LibCC::fetchTableFieldsComplete, &TCCDeverirFetchObjects::fetchTableFieldsComplete},
  {"fetchViewsComplete", &LibCC::fetchViewsComplete, &TCCDeverirFetchObjects::fetchViewsComplete},
  {"fetchFunctionsComplete", &LibCC::fetchFunctionsComplete, &TCCDeverirFetchObjects::fetchFunctionsComplete},
  {"fetchTableSlicesComplete", &LibCC::fetchTableSlicesComplete, &TCCDeverirFetchObjects::fetchTableSlicesComplete},
};

// Both arguments after the holder reach the entry as uint8_t, so the compiler would not notice if
// a member passed them in the wrong order. The test with unequal values for the two has to find
// that.
const std::vector<TFetchCase<TTwoFlagEntry, TScopeFlagMember>> ScopeFlagFetches = {
  {"fetchTableChecksComplete", &LibCC::fetchTableChecksComplete, &TCCDeverirFetchObjects::fetchTableChecksComplete},
  {"fetchPrimaryKeysComplete", &LibCC::fetchPrimaryKeysComplete, &TCCDeverirFetchObjects::fetchPrimaryKeysComplete},
  {"fetchTableUniquesComplete", &LibCC::fetchTableUniquesComplete, &TCCDeverirFetchObjects::fetchTableUniquesComplete},
  {"fetchIndexesComplete", &LibCC::fetchIndexesComplete, &TCCDeverirFetchObjects::fetchIndexesComplete},
  {"fetchRulesComplete", &LibCC::fetchRulesComplete, &TCCDeverirFetchObjects::fetchRulesComplete},
  {"fetchTriggersComplete", &LibCC::fetchTriggersComplete, &TCCDeverirFetchObjects::fetchTriggersComplete},
  {"fetchTableExcludesComplete", &LibCC::fetchTableExcludesComplete,
   &TCCDeverirFetchObjects::fetchTableExcludesComplete},
  {"fetchTableForeignKeysComplete", &LibCC::fetchTableForeignKeysComplete,
   &TCCDeverirFetchObjects::fetchTableForeignKeysComplete},
};

// What an entry received: the context, the holder and the one-byte arguments in order.
struct TFetchCall {
  TDeverirHandle Context = 0;
  TDeverirHandle Holder = 0;
  // Its length counts too: none for a holder fetch, one for a flag or a scope, two for a scope
  // with a flag.
  std::vector<uint8_t> Bytes;

  // Compares the three fields one by one, which is what lets a whole recorded call be checked in a
  // single expectation.
  bool operator==(const TFetchCall&) const = default;
};

// Entries of the test's own: each keeps its call and answers the verdict the test chose.
struct TFetchRecorder {
  // Static because an entry is a plain function pointer and has no object to keep its state in.
  // Empty means that no recorder was reached, which differs from a call whose arguments all
  // happened to be zero.
  static inline std::optional<TFetchCall> Call;
  // Set before each call, and returned by whichever recorder the call reaches.
  static inline uint8_t Verdict = 0;

  // The three recorders differ only in the number of bytes after the holder. Each must match one
  // of the entry types above exactly, since its address is stored in a slot of that type.
  static uint8_t Holder(TDeverirHandle context, TDeverirHandle holder)
  {
    Call = TFetchCall{context, holder, {}};
    return Verdict;
  }
  static uint8_t Flag(TDeverirHandle context, TDeverirHandle holder, uint8_t flag)
  {
    Call = TFetchCall{context, holder, {flag}};
    return Verdict;
  }
  static uint8_t TwoFlags(TDeverirHandle context, TDeverirHandle holder, uint8_t first, uint8_t second)
  {
    // Kept in the order of arrival, so {0, 1} and {1, 0} are different calls.
    Call = TFetchCall{context, holder, {first, second}};
    return Verdict;
  }
};

// The two handles are unequal, so a member that swapped context and holder would be noticed. The
// recorders only store them, and neither has to name a live object.
constexpr TDeverirHandle Context = 0x5EED;
constexpr TDeverirHandle HolderObject = 0x40AD;

// The real library stays loaded, so a member that called another member's entry would reach
// the stand-in and leave the recorder empty.
class CCDeverirFetchObjectsEntries : public testing::Test {
protected:
  // The facade receives its handle here, after it was constructed, so its members have to read the
  // handle at the time of the call.
  void SetUp() override
  {
    LoadLibCC();
    // A fatal failure here makes Google Test skip the test body, so no member is called through a
    // library that did not load. TearDown still runs.
    ASSERT_EQ(LibCCLoadState(), lsLoaded);
    FFacade.FCCHandle = Context;
  }
  void TearDown() override
  {
    // The recorder is static and outlives the fixture, so a call left in it would still be there
    // for the next test.
    TFetchRecorder::Call.reset();
    UnloadLibCC();
  }

  // Calls the member once per verdict with its entry replaced by the recorder.
  template <typename TEntry, typename TMember, typename... TArgs>
  void ExpectPassedThrough(const TFetchCase<TEntry, TMember>& fetchCase, TEntry recorder,
                           const std::vector<uint8_t>& bytes, TArgs... args)
  {
    // The expectations below are shared by every row of the tables, so without the name a failure
    // would not tell which member it concerns.
    SCOPED_TRACE(fetchCase.Name);
    // Placed before the loop, so one replacement serves all three verdicts of a member.
    const TScopedEntry entry(*fetchCase.Entry, recorder);
    // 255 stands beside 1 to pin down that each nonzero byte tested counts as true. A member that
    // compared the answer with 1 would pass the first two rounds and fail the third.
    for (const uint8_t verdict : {0, 1, 255}) {
      // Without the reset, the call recorded in the previous round, which has the same arguments,
      // would satisfy the check even if the member reached no entry this time.
      TFetchRecorder::Call.reset();
      TFetchRecorder::Verdict = verdict;
      // The first pair of parentheses is needed because a call binds tighter than the .* operator.
      // The arguments are those of the facade, while the bytes parameter holds what the entry
      // should see of them.
      EXPECT_EQ((FFacade.*fetchCase.Member)(HolderObject, args...), verdict != 0);
      // An empty optional equals no call, so a member that missed its entry fails here too. For
      // fetchTables with true the expected call is {0x5EED, 0x40AD, {1}}. The parentheses keep the
      // macro from splitting the braces at their commas.
      EXPECT_EQ(TFetchRecorder::Call, (TFetchCall{Context, HolderObject, bytes}));
    }
  }

  TCCDeverirFetchObjects FFacade;
};

} // namespace

TEST_F(CCDeverirFetchObjectsEntries, HolderFetchesPassTheContextThenTheHolder)
{
  // With no further arguments the expected bytes are an empty list, so the recorded call must hold
  // nothing but the two handles.
  for (const auto& fetchCase : HolderFetches)
    ExpectPassedThrough(fetchCase, &TFetchRecorder::Holder, {});
}

TEST_F(CCDeverirFetchObjectsEntries, FlagFetchesPassTheFlagAsOneByte)
{
  for (const auto& fetchCase : FlagFetches) {
    // Both flag values are tried, since a member that passed a constant would satisfy one of the
    // two lines.
    ExpectPassedThrough(fetchCase, &TFetchRecorder::Flag, {1}, true);
    ExpectPassedThrough(fetchCase, &TFetchRecorder::Flag, {0}, false);
  }
}

TEST_F(CCDeverirFetchObjectsEntries, ScopeFetchesPassTheScopeAsOneByte)
{
  for (const auto& fetchCase : ScopeFetches) {
    // Fixes the numbers that cross the boundary: FetchScopeAtContainer arrives as 0 and
    // FetchScopeUnderContainer as 1. Reordering that enumeration would break this test.
    ExpectPassedThrough(fetchCase, &TFetchRecorder::Flag, {0}, FetchScopeAtContainer);
    ExpectPassedThrough(fetchCase, &TFetchRecorder::Flag, {1}, FetchScopeUnderContainer);
  }
}

TEST_F(CCDeverirFetchObjectsEntries, ScopeFlagFetchesPassScopeThenFlag)
{
  for (const auto& fetchCase : ScopeFlagFetches) {
    // The two bytes are unequal in both calls, so a swap shows: scope 0 with flag 1 would arrive
    // as {1, 0} instead of {0, 1}. Across the two calls each argument also takes both of its
    // values.
    ExpectPassedThrough(fetchCase, &TFetchRecorder::TwoFlags, {0, 1}, FetchScopeAtContainer, true);
    ExpectPassedThrough(fetchCase, &TFetchRecorder::TwoFlags, {1, 0}, FetchScopeUnderContainer, false);
  }
}

// Nil (but for the saved AI Actions, whose nil is the local project), the engine context, its
// context object, an options object (live, but no holder of anything fetched) and a handle the
// library never gave out.
TEST(CCDeverirFetchObjectsStandIn, EveryFetchFailsWithNothingToFetchFrom)
{
  // Here the members run against the library itself with no recorder in between, so the facade
  // needs the handle of an open context instead of an arbitrary number.
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  TCCDeverirFetchObjects facade;
  facade.FCCHandle = context.Handle();
  // The context object is a handle obtained from the context, and it is the holder for which
  // fetchRecents is expected to succeed. The check for zero keeps it from coinciding with the nil
  // holder of the loop.
  const TDeverirHandle contextObject = CCDeverir->getContext();
  ASSERT_NE(contextObject, 0u);
  const TDeverirHandle options = LibCC::getOptions(context.Handle());
  ASSERT_NE(options, 0u);

  for (const TDeverirHandle holder :
       {TDeverirHandle(0), context.Handle(), contextObject, options, TDeverirHandle(0x7FFFFFFF)}) {
    // Added to the name of the member in the message, since the same member is tried with five
    // holders.
    SCOPED_TRACE(holder);
    for (const auto& fetchCase : HolderFetches) {
      // The saved AI Actions' fetch takes nil for the local project, which it lists.
      const bool listsTheLocalProject = holder == 0 && std::string_view(fetchCase.Name) == "fetchAIAssistantQueries";
      // Leaves out just two pairs: fetchRecents with the context object, which is expected to
      // succeed after the loop, and fetchAIAssistantQueries with nil, whose answer is not checked
      // here. Either member is still checked with the other four holders; fetchRecents with nil,
      // for instance, must answer false.
      if ((holder != contextObject || std::string_view(fetchCase.Name) != "fetchRecents") && !listsTheLocalProject) {
        EXPECT_FALSE((facade.*fetchCase.Member)(holder)) << fetchCase.Name;
      }
    }
    for (const auto& fetchCase : FlagFetches)
      EXPECT_FALSE((facade.*fetchCase.Member)(holder, true)) << fetchCase.Name;
    // One scope is enough here, since the test of the entries already covers how each value is
    // passed on. What matters now is the answer for each holder.
    for (const auto& fetchCase : ScopeFetches)
      EXPECT_FALSE((facade.*fetchCase.Member)(holder, FetchScopeUnderContainer)) << fetchCase.Name;
    for (const auto& fetchCase : ScopeFlagFetches)
      EXPECT_FALSE((facade.*fetchCase.Member)(holder, FetchScopeAtContainer, true)) << fetchCase.Name;
  }
  // The one list the engine keeps itself: the context object's recent workspace files.
  EXPECT_TRUE(facade.fetchRecents(contextObject));
}
