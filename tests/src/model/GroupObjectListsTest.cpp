// Group object lists: a group of a holder re-read into its cached lists with a wrapper fetched
// for each handle, the routing of groups that a holder does not list, the names of handles and
// the group of an object type.
#include "model/GroupObjectLists.h"

#include "core/DeverirOptions.h"
#include "model/CMCatalogSchema.h"
#include "model/CMHandleList.h"
#include "model/CMServer.h"

#include "ModelTestObjects.h"

#include <QMimeData>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ModelTest;

namespace {

// A schema whose tables are the handles of the test types' handle list, in the order written.
class TListingSchema : public TCMSchema {
public:
  // The base class finds its data by property index, so pointing the name and the table list at
  // the test type's properties is enough to make group updates read tpHandles.
  TListingSchema()
  {
    FNamePropertyIndex = tpName;
    ListPropertyIndex(TCMSchemaList::Table) = tpHandles;
  }
};

// Ties the test's schema type to the class above, so that ObtainCMBase builds a TListingSchema and
// the casts in the tests succeed.
const TCMObjectTypeRow ListingSchemaRow[] = {{TCMObjectType(ttSchema), TCMBaseClass::Of<TListingSchema>()}};

// A connection whose lists the test points, one at a time, at the test types' handle list.
class TListingServer : public TCMServer {
public:
  TListingServer() { FNamePropertyIndex = tpName; }
  // Every list other than the chosen one gets index -1, which means not listed, and nullopt
  // switches them all off. A group that read the wrong list would thus find nothing instead of
  // passing by chance.
  void ListOnly(std::optional<TCMServerList> listed)
  {
    for (int32_t i = 0; i < int32_t(TCMServerList::Count); ++i)
      ListPropertyIndex(TCMServerList(i)) = listed && int32_t(*listed) == i ? tpHandles : -1;
  }
};

const TCMObjectTypeRow ListingServerRow[] = {{TCMObjectType(ttServer), TCMBaseClass::Of<TListingServer>()}};

class GroupObjectListsTest : public TModelTest {
protected:
  void SetUp() override
  {
    TModelTest::SetUp();
    RegisterCMObjectTypeRows(ListingSchemaRow);
    RegisterCMObjectTypeRows(ListingServerRow);
  }
  // Undoes SetUp in reverse: this fixture's rows go first, then the base fixture's set-up.
  void TearDown() override
  {
    UnregisterCMObjectTypeRows(ListingServerRow);
    UnregisterCMObjectTypeRows(ListingSchemaRow);
    TModelTest::TearDown();
  }

  // Writes the name to the store without asking for a wrapper, so tests can tell whether a later
  // call made one.
  static TDeverirHandle NamedTable(const QString& name)
  {
    const TDeverirHandle handle = NewObject(ttTable);
    Write(handle, [&](TCMObject& o) { o.writeString(tpName, name, -1); });
    return handle;
  }

  // Replaces the whole list. Inserting at -1 appends, so the handles are read back in the order
  // given here.
  static void ListTables(TDeverirHandle schema, const QList<TDeverirHandle>& tables)
  {
    Write(schema, [&](TCMObject& o) {
      o.removeAllObjects(tpHandles, false);
      for (const TDeverirHandle table : tables)
        o.insertObject(tpHandles, table, -1);
    });
  }
};

TEST_F(GroupObjectListsTest, AnUpdateLeavesExactlyTheReportedHandlesWithFetchedWrappers)
{
  const TDeverirHandle schemaHandle = NewObject(ttSchema);
  // Passing true creates and registers the wrapper when there is none; with false, as used further
  // down, a handle without one gives null.
  auto* schema = dynamic_cast<TListingSchema*>(ObtainCMBase(schemaHandle, true));
  ASSERT_NE(schema, nullptr);
  const TDeverirHandle a = NamedTable(u"a"_s), b = NamedTable(u"b"_s), c = NamedTable(u"c"_s);
  ListTables(schemaHandle, {a, b, c});
  UpdateGroupObjectLists(schema, gnTable);
  EXPECT_EQ(schema->CacheList(TCMSchemaList::Table).Items(), QList<TDeverirHandle>({a, b, c}));

  const TDeverirHandle d = NamedTable(u"d"_s);
  // The second list drops a and c, keeps b and adds d, so one update has to remove, keep and
  // insert.
  ListTables(schemaHandle, {b, d});
  // Makes sure that d has no wrapper yet, so the one found after the update must have been made by
  // it.
  ASSERT_EQ(ObtainCMBase(d, false), nullptr);
  UpdateGroupObjectLists(schema, gnTable);
  EXPECT_EQ(schema->CacheList(TCMSchemaList::Table).Items(), QList<TDeverirHandle>({b, d}));
  EXPECT_EQ(GetGroupObjectList(schema, gnTable), &schema->CacheList(TCMSchemaList::Table));
  const TCMBase* dWrapper = ObtainCMBase(d, false);
  ASSERT_NE(dWrapper, nullptr);
  // The name is read from the wrapper's cache field, which shows that the update fetched the
  // properties and did not merely create the wrapper.
  EXPECT_EQ(dWrapper->FName_Cache, u"d"_s);

  // The wrappers come in the order of the handles, b and then d, and the second is the very object
  // registered for d. A null list gives a null result, not an empty one.
  const auto wrappers = ObtainCMBaseList(GetGroupObjectList(schema, gnTable));
  ASSERT_EQ(wrappers->size(), 2u);
  EXPECT_EQ((*wrappers)[0]->CCHandle(), b);
  EXPECT_EQ((*wrappers)[1], dWrapper);
  EXPECT_EQ(ObtainCMBaseList(nullptr), nullptr);
}

TEST_F(GroupObjectListsTest, AGroupTheHolderDoesNotListTouchesNothing)
{
  const TDeverirHandle schemaHandle = NewObject(ttSchema);
  auto* schema = dynamic_cast<TListingSchema*>(ObtainCMBase(schemaHandle, true));
  ASSERT_NE(schema, nullptr);
  const TDeverirHandle a = NamedTable(u"a"_s);
  ListTables(schemaHandle, {a});
  UpdateGroupObjectLists(schema, gnTable);
  // The store's list is emptied without an update, so the cache still holds a. If one of the
  // groups below were wrongly taken for tables, its update would clear the cache and the check
  // after the loop would fail.
  ListTables(schemaHandle, {});

  for (const TGroupName group : {gnCatalog, gnServerUser, gnTableField, gnCloud}) {
    UpdateGroupObjectLists(schema, group);
    EXPECT_EQ(GetGroupObjectList(schema, group), nullptr) << group;
    // The count and the child are asked for while a read access on the holder is open; it ends
    // with each round of the loop, before the next update.
    const TCMReadAccess access(*schema);
    EXPECT_EQ(GetGroupChildCount(schema, group), 0u) << group;
    EXPECT_EQ(GetGroupChildAtIndex(schema, group, 0), 0u) << group;
  }
  EXPECT_EQ(schema->CacheList(TCMSchemaList::Table).Items(), QList<TDeverirHandle>({a}));
  // Only the group's low byte counts.
  EXPECT_EQ(GetGroupObjectList(schema, TGroupName(gnTable | 0x100)), &schema->CacheList(TCMSchemaList::Table));
  // Tables have a list of dropped objects, views have none and give null.
  EXPECT_EQ(GetGroupDroppedList(schema, gnTable), &schema->CacheList(TCMSchemaList::DroppedTable));
  EXPECT_EQ(GetGroupDroppedList(schema, gnView), nullptr);
  EXPECT_EQ(GetGroupVirtualGroupList(schema, gnTable), &schema->CacheList(TCMSchemaList::TableVGroup));
  EXPECT_EQ(GetProfileList(schema, TCMObjectType::ProfileTableExport),
            &schema->CacheList(TCMSchemaList::TableExportProfile));
  // A Redis publish and subscribe profile is not kept by a schema, so the answer is null; the next
  // test finds the same type on a connection.
  EXPECT_EQ(GetProfileList(schema, TCMObjectType::ProfileRedisPubSub), nullptr);
}

// Each group of a connection reads its own list into its own cache: its objects, its virtual
// groups or its saved profiles; a SQL Server connection lists its logins as its users, and the
// data-pump files have a cache that nothing fills.
TEST_F(GroupObjectListsTest, AConnectionsGroupsReadTheirOwnLists)
{
  using enum TCMServerList;
  // Selects the function that should return the list: the group's objects, its virtual groups or
  // its profiles.
  enum TWhere { Items, VirtualGroups, Profiles };
  // Read is the one list that points at the stored handles, and Cache is where they must arrive.
  // The two differ for SQL Server, where Logins is read into Users. An empty Read means that the
  // cache must stay empty.
  struct TCase {
    TGroupName Group;
    TCCConnType Kind;
    std::optional<TCMServerList> Read;
    TCMServerList Cache;
    TWhere Where;
    TCMObjectType ProfileType = TCMObjectType(0);
  };
  // gnPubSub appears three times with the same kind, once for each getter, so its single update
  // has to handle objects, virtual groups and profiles alike.
  const TCase cases[] = {
    {gnServerUser, ccMYSQL, Users, Users, Items},
    {gnServerUser, ccMSSQL, Logins, Users, Items},
    {gnServerRole, ccPGSQL, Roles, Roles, Items},
    {gnServerGroup, ccPGSQL, Groups, Groups, Items},
    {gnTableSpace, ccORA, Tablespaces, Tablespaces, Items},
    {gnServerTrigger, ccMSSQL, ServerTriggers, ServerTriggers, Items},
    {gnBackupDevice, ccMSSQL, BackupDevices, BackupDevices, Items},
    {gnLinkedServer, ccMSSQL, LinkedServers, LinkedServers, Items},
    {gnPublicSynonym, ccORA, PublicSynonyms, PublicSynonyms, Items},
    {gnPublicDatabaseLink, ccORA, PublicDatabaseLinks, PublicDatabaseLinks, Items},
    {gnDirectory, ccORA, Directories, Directories, Items},
    {gnPubSub, ccREDIS, RedisPubSubArchives, RedisPubSubArchives, Items},
    {gnPubSub, ccREDIS, RedisPubSubVGroups, RedisPubSubVGroups, VirtualGroups},
    {gnPubSub, ccREDIS, RedisPubSubProfiles, RedisPubSubProfiles, Profiles, TCMObjectType::ProfileRedisPubSub},
    {gnOracleDataPump, ccORA, DataPumpExportProfiles, DataPumpExportProfiles, Profiles,
     TCMObjectType::ProfileDataPumpExport_ORA},
    {gnOracleDataPump, ccORA, std::nullopt, DataPumpFiles, Items},
  };
  const TDeverirHandle serverHandle = NewObject(ttServer);
  auto* server = dynamic_cast<TListingServer*>(ObtainCMBase(serverHandle, true));
  ASSERT_NE(server, nullptr);
  const TDeverirHandle a = NamedTable(u"a"_s), b = NamedTable(u"b"_s);
  // The stored handles stay the same for all cases; what changes from case to case is which list
  // points at them and the connection's kind.
  ListTables(serverHandle, {a, b});
  for (const TCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "group " << test.Group << ", list " << int(test.Cache));
    server->ListOnly(test.Read);
    // The kind has to be in the store before the update, because it decides between lists: for
    // gnServerUser, MySQL reads Users and SQL Server reads Logins.
    Write(serverHandle, [&](TCMObject& o) { o.writeInt(tpInt, test.Kind, -1); });
    UpdateGroupObjectLists(server, test.Group);
    const QList<TDeverirHandle> expected = test.Read ? QList<TDeverirHandle>{a, b} : QList<TDeverirHandle>{};
    EXPECT_EQ(server->CacheList(test.Cache).Items(), expected);
    TCMHandleList* const list = test.Where == Items           ? GetGroupObjectList(server, test.Group)
                                : test.Where == VirtualGroups ? GetGroupVirtualGroupList(server, test.Group)
                                                              : GetProfileList(server, test.ProfileType);
    EXPECT_EQ(list, &server->CacheList(test.Cache));
    // The same connection serves all cases, and the first two share the Users cache. If a and b
    // stayed there from the MySQL case, the SQL Server case would pass even if its update did
    // nothing.
    server->CacheList(test.Cache).Clear();
  }
  // A list the kind does not number counts nothing, without asking the core library.
  server->ListOnly(std::nullopt);
  const TCMReadAccess access(*server);
  EXPECT_EQ(GetGroupChildCount(server, gnDirectory), 0u);
  EXPECT_EQ(GetGroupChildAtIndex(server, gnDirectory, 0), 0u);
  // Table profiles belong to a schema's groups, so a connection has no list for them.
  EXPECT_EQ(GetProfileList(server, TCMObjectType::ProfileTable), nullptr);
}

TEST_F(GroupObjectListsTest, NamesOfHandlesWithAndWithoutARegisteredWrapper)
{
  const TDeverirHandle table = NamedTable(u"orders"_s);
  // ObtainNameOfHandle looks only at a registered wrapper and gives an empty name when there is
  // none, whereas FetchNameOfHandle can read the store.
  EXPECT_TRUE(ObtainNameOfHandle(table).isEmpty());
  EXPECT_EQ(FetchNameOfHandle(table, false), u"orders"_s);
  EXPECT_EQ(ObtainCMBase(table, false), nullptr) << "a temporary wrapper is not registered";
  EXPECT_TRUE(FetchNameOfHandle(0, true).isEmpty());
  // This type has no wrapper class, so even a fetch has nothing to read the name with and gives an
  // empty string.
  EXPECT_TRUE(FetchNameOfHandle(NewObject(ttUnwrapped), true).isEmpty());

  TCMBase* wrapper = ObtainCMBase(table, true);
  ASSERT_NE(wrapper, nullptr);
  FetchPropertiesUnderReadAccess(wrapper);
  // Changes the name in the store behind the wrapper, whose cache still says orders. The checks
  // below separate calls that trust the cache from the one that refreshes it.
  Write(table, [](TCMObject& o) { o.writeString(tpName, u"order_lines"_s, -1); });
  EXPECT_EQ(ObtainNameOfHandle(table), u"orders"_s);
  EXPECT_EQ(FetchNameOfHandle(table, false), u"orders"_s);
  // Passing true reads the store again and also updates the registered wrapper, so the plain
  // lookup on the next line now gives the new name.
  EXPECT_EQ(FetchNameOfHandle(table, true), u"order_lines"_s);
  EXPECT_EQ(ObtainNameOfHandle(table), u"order_lines"_s);
}

TEST(GroupObjectListsRoutingTest, TheGroupOfAnObjectType)
{
  // Types of different engines and roles meet in one group: a SQL Server login and a MariaDB user
  // both give gnServerUser, and an export profile goes with the objects it exports. An ODBC schema
  // and the bare number 994 both lead to the tables.
  const std::pair<TCMObjectType, TGroupName> cases[] = {
    {TCMObjectType::Table_REDIS, gnTable},
    {TCMObjectType::ProfileTableExport, gnTable},
    {TCMObjectType(994), gnTable},
    {TCMObjectType::Schema_ODBC, gnTable},
    {TCMObjectType::Login_MSSQL, gnServerUser},
    {TCMObjectType::User_MARIADB, gnServerUser},
    {TCMObjectType::Function_MYSQL, gnFunction},
    {TCMObjectType::Index_SQLITE, gnIndex},
    {TCMObjectType::Sequence_MARIADB, gnSequence},
    {TCMObjectType::Tablespace_MYSQL, gnTableSpace},
    {TCMObjectType::ServerSettings_UNKNOWN, gnServer},
    {TCMObjectType::RedisPubSub_REDIS, gnPubSub},
    {TCMObjectType::ProfileViewExport, gnView},
    {TCMObjectType::View_PGSQL, gnView},
    {TCMObjectType::Server_SQLITE, gnServer},
    {TCMObjectType::MaterializedView_PGSQL, gnMView},
    {TCMObjectType::JumpStartup, gnStartup},
    {TCMObjectType::ChartsWorkspace, gnCharts},
    {TCMObjectType::Query, gnQuery},
  };
  for (const auto& [type, group] : cases)
    EXPECT_EQ(ObjectTypeToGroupName(type), group) << int(type);
}

// Each call appends to the list it is given: four kinds for tables, then one for queries, while
// catalogs add none. A null list is accepted and ignored.
TEST(GroupObjectListsRoutingTest, ProfileKindsShownUnderAGroup)
{
  QList<TCMObjectType> types;
  AddGroupProfileTypes(&types, gnTable);
  AddGroupProfileTypes(&types, gnQuery);
  AddGroupProfileTypes(&types, gnCatalog);
  AddGroupProfileTypes(nullptr, gnTable);
  EXPECT_EQ(types, QList<TCMObjectType>({TCMObjectType::ProfileTable, TCMObjectType::ProfileTableExport,
                                         TCMObjectType::ProfileTableImport, TCMObjectType::ProfileTableSchemaAnalysis,
                                         TCMObjectType::ProfileQueryExport}));
}

TEST(GroupObjectListsRoutingTest, AWorkspaceFileDropIsKnownByItsFirstFile)
{
  // The answer is returned while the local mime data still exists, so no pointer to it leaves the
  // lambda.
  const auto drop = [](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return IsWorkspaceFileDrop(&data);
  };
  EXPECT_TRUE(drop({QUrl::fromLocalFile(u"/data/Sales.QBI"_s)}));
  // The folder's name contains a dot too, so the extension must be taken from the end of the path:
  // qcharts, not what follows "v1".
  EXPECT_TRUE(drop({QUrl::fromLocalFile(u"/data/v1.2/Sales.qcharts"_s), QUrl::fromLocalFile(u"/data/a.txt"_s)}));
  // A file merely named qbi, without a dot before it, has no extension and does not count.
  EXPECT_FALSE(drop({QUrl::fromLocalFile(u"/data/qbi"_s)}));
  EXPECT_FALSE(drop({QUrl::fromLocalFile(u"/data/a.txt"_s), QUrl::fromLocalFile(u"/data/Sales.qbi"_s)}));
  EXPECT_FALSE(drop({}));
  // Plain text that looks like a workspace file name is not a file drop, as the data holds no
  // URLs.
  QMimeData text;
  text.setText(u"Sales.qbi"_s);
  EXPECT_FALSE(IsWorkspaceFileDrop(&text));
  EXPECT_FALSE(IsWorkspaceFileDrop(nullptr));
}

TEST(GroupObjectListsRoutingTest, TheLanguageAsTheCoreLibraryNumbersIt)
{
  const TLanguageID saved = DeverirOptions.UILanguage;
  // The code is the language id less one, so 1 gives 0 and 12 gives 11. Ids on either side of that
  // range, 0 and 13, fall back to 0 instead of giving -1 or 12.
  const std::pair<TLanguageID, int32_t> cases[] = {{1, 0}, {2, 1}, {3, 2}, {12, 11}, {13, 0}, {0, 0}};
  for (const auto& [id, code] : cases) {
    DeverirOptions.UILanguage = id;
    EXPECT_EQ(GetCCLanguageCode(), code) << int(id);
  }
  // Reached even when a check in the loop fails, since those are EXPECTs, so later tests find the
  // language they started with.
  DeverirOptions.UILanguage = saved;
}

} // namespace
