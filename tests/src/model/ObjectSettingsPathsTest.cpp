// Settings paths of core-library objects over a small tree of registered wrappers: the holder
// key of root objects, a kind folder under the right ancestor, and no path where there is no
// registered wrapper or the kind keeps no settings.
#include "model/ObjectSettingsPaths.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What the fake lookup answers for one handle. Facts left as std::nullopt make the handle an
// unregistered object, while its type name and ancestors are still answered, so a test can vary
// registration apart from the kind.
struct TFakeObject {
  QString TypeName;
  std::optional<TObjectFolderFacts> Facts;
  // A kind of ancestor that is missing here is answered as handle 0, which is how a case says that
  // an object has no such ancestor.
  QMap<TObjectFolderParent, TDeverirHandle> Ancestors;
};

// Stands in for the wrapper registry and the core library's type and ancestor queries.
class TFakeLookup : public TObjectFolderLookup {
public:
  // Adding a handle a second time replaces its object. PathOf and the tables of cases rely on
  // this: they put one object after another under ObjectHandle and ask for the path after each.
  void Add(TDeverirHandle handle, TFakeObject object) { FObjects.insert(handle, std::move(object)); }

  // A handle that was not added reads as a default TFakeObject, whose Facts are empty. An unknown
  // handle, 0 included, therefore looks the same as an unregistered one.
  std::optional<TObjectFolderFacts> RegisteredObject(TDeverirHandle handle) const override
  {
    return FObjects.value(handle).Facts;
  }
  // Answered without regard to Facts, so an unregistered object can still carry the type name of a
  // kind that has a folder.
  QString ObjectTypeName(TDeverirHandle handle) const override { return FObjects.value(handle).TypeName; }
  TDeverirHandle Ancestor(TDeverirHandle handle, TObjectFolderParent kind) const override
  {
    // Both lookups fall back to defaults: an unknown handle gives an empty map, and a kind missing
    // from the map gives 0.
    return FObjects.value(handle).Ancestors.value(kind);
  }

private:
  QHash<TDeverirHandle, TFakeObject> FObjects;
};

// Facts for kinds that lie in a folder. The fields go in the order holder key, name, display name.
// The holder key holds a telltale text, so a path built from the key instead of the name would
// show it and fail the comparison.
TObjectFolderFacts FolderNamed(const QString& name, const QString& displayName = {})
{
  return {u"unused holder key"_s, name, displayName};
}

// The counterpart of FolderNamed for root objects: the key is the wanted answer, and the two names
// hold the telltale texts.
TObjectFolderFacts Keyed(const QString& key) { return {key, u"unused name"_s, u"unused display name"_s}; }

// The object under test, replaced from case to case; the four handles below keep what SetUp gave
// them. None of the handles is 0, because 0 is the answer for a missing ancestor.
constexpr TDeverirHandle ObjectHandle = 1;
constexpr TDeverirHandle ServerHandle = 10;
constexpr TDeverirHandle CatalogHandle = 11;
constexpr TDeverirHandle SchemaHandle = 12;
constexpr TDeverirHandle HolderHandle = 13;

// One ancestor of each kind, each a root object with a key of its own, so a path tells which
// ancestor it was built under.
class ObjectSettingsPathsTree : public testing::Test {
protected:
  // The fixture is built anew for each test, so the lookup starts empty here. The four type names
  // are among the root kinds that answer their holder key as it stands, so the path expected for
  // an ancestor is the very text given to Keyed.
  void SetUp() override
  {
    FLookup.Add(ServerHandle, {u"Server_MYSQL"_s, Keyed(u"Servers\\srv"_s), {}});
    FLookup.Add(CatalogHandle, {u"Catalog_PGSQL"_s, Keyed(u"Servers\\pg\\cat"_s), {}});
    FLookup.Add(SchemaHandle, {u"Schema_MYSQL"_s, Keyed(u"Servers\\srv\\sch"_s), {}});
    // The holder is of a schema kind too, but with another key than the schema ancestor. A path
    // built under the wrong one of the two thus differs in its first levels.
    FLookup.Add(HolderHandle, {u"Schema_PGSQL"_s, Keyed(u"Servers\\pg\\cat\\hold"_s), {}});
  }

  // An object under test gets all four ancestors at once. A kind that looks under the wrong one
  // then yields a wrong prefix that names the ancestor used, instead of merely an empty prefix.
  static QMap<TObjectFolderParent, TDeverirHandle> AllAncestors()
  {
    return {{TObjectFolderParent::Server, ServerHandle},
            {TObjectFolderParent::Catalog, CatalogHandle},
            {TObjectFolderParent::Schema, SchemaHandle},
            {TObjectFolderParent::Holder, HolderHandle}};
  }

  // Puts an object of the type with these facts under ObjectHandle, replacing the one before, and
  // asks for its path. Calls in a loop do not affect each other, but a test that has set up
  // ObjectHandle itself loses that object here. For Table_MYSQL named "plain name" the result is
  // Servers\srv\sch\TableDesign\plain name.
  QString PathOf(const QString& typeName, const TObjectFolderFacts& facts)
  {
    FLookup.Add(ObjectHandle, {typeName, facts, AllAncestors()});
    return GetObjectFolderPath(ObjectHandle, FLookup);
  }

  TFakeLookup FLookup;
};

// Which of the two names forms the last level of the path.
enum class TPart { Name, DisplayName };

// One row of kinds that share an ancestor, a folder and a name part.
struct TKindsCase {
  // Full type names, engine suffix included. They share one row just because the other three
  // fields are the same for them, so a type that differs in one of those needs a row of its own.
  QList<QString> Types;
  TObjectFolderParent Parent;
  // Written with a backslash at both ends, as in \Cast\, so the expected path is the ancestor's
  // key, the folder and the name joined without separators. PrintTo counts on both ends as well:
  // it cuts one character from each.
  QString Folder;
  TPart Part;
};

void PrintTo(const TKindsCase& kinds, std::ostream* out)
{
  // Without the backslashes: a listed test line ending in one would join the next line when CTest
  // reads the list, and both tests would go missing.
  *out << kinds.Folder.mid(1).chopped(1).toStdString();
}

// The keys that SetUp gives the four ancestors, written out a second time: a key changed in one
// place must be changed in the other. They are repeated rather than read from the lookup, so the
// expected path does not depend on the code under test.
QString AncestorKey(TObjectFolderParent parent)
{
  switch (parent) {
  case TObjectFolderParent::Server:
    return u"Servers\\srv"_s;
  case TObjectFolderParent::Catalog:
    return u"Servers\\pg\\cat"_s;
  case TObjectFolderParent::Schema:
    return u"Servers\\srv\\sch"_s;
  case TObjectFolderParent::Holder:
    // Leaves the switch for the return below it, so the function ends in a return for whatever
    // value it is given. Without a default label, compilers that check enum switches can still
    // point out an enumerator added later.
    break;
  }
  return u"Servers\\pg\\cat\\hold"_s;
}

// The tree fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class ObjectSettingsPathsKinds : public ObjectSettingsPathsTree, public testing::WithParamInterface<TKindsCase> {};

// Checks one row of the table: each of its types, with the same facts and ancestors, must give the
// same path. For the Package row that is Servers\srv\sch, then \Package\, then "obj (disp)".
TEST_P(ObjectSettingsPathsKinds, LieInTheirFolderUnderTheirAncestor)
{
  const TKindsCase& kinds = GetParam();
  // The two names differ, so a kind that takes the wrong one fails. The space and the parentheses
  // of the display name are expected to stay unescaped.
  const QString name = kinds.Part == TPart::Name ? u"obj"_s : u"obj (disp)"_s;
  const QString expected = AncestorKey(kinds.Parent) + kinds.Folder + name;
  // EXPECT_EQ does not stop the loop, so one run reports each failing type of the row, and the
  // streamed type name tells which one it was.
  for (const QString& type : kinds.Types)
    EXPECT_EQ(PathOf(type, FolderNamed(u"obj"_s, u"obj (disp)"_s)), expected) << type.toStdString();
}

using enum TObjectFolderParent;

INSTANTIATE_TEST_SUITE_P(
  ObjectSettingsPaths, ObjectSettingsPathsKinds,
  testing::Values(
    TKindsCase{{u"Aggregate_PGSQL"_s}, Schema, u"\\Aggregate\\"_s, TPart::Name},
    TKindsCase{{u"AggregationPipeline_MONGODB"_s, u"AggregationPipelineFile_MONGODB"_s},
               Schema,
               u"\\AggregationPipeline\\"_s,
               TPart::Name},
    TKindsCase{{u"ApplicationRole_MSSQL"_s}, Catalog, u"\\ApplicationRole\\"_s, TPart::Name},
    TKindsCase{{u"Assembly_MSSQL"_s}, Catalog, u"\\Assembly\\"_s, TPart::Name},
    TKindsCase{{u"BackupDevice_MSSQL"_s}, Server, u"\\BackupDeviceDesign\\"_s, TPart::Name},
    TKindsCase{{u"Cast_PGSQL"_s}, Catalog, u"\\Cast\\"_s, TPart::Name},
    TKindsCase{{u"Conversion_PGSQL"_s}, Schema, u"\\Conversion\\"_s, TPart::Name},
    TKindsCase{{u"DatabaseTrigger_MSSQL"_s}, Catalog, u"\\DatabaseTrigger\\"_s, TPart::Name},
    TKindsCase{{u"DatabaseUser_MSSQL"_s}, Catalog, u"\\DatabaseUser\\"_s, TPart::Name},
    TKindsCase{{u"DatabaseRole_MSSQL"_s, u"DatabaseRole_SNOWFLAKE"_s}, Catalog, u"\\DatabaseRole\\"_s, TPart::Name},
    TKindsCase{{u"DatabaseLink_ORA"_s}, Schema, u"\\DatabaseLink\\"_s, TPart::Name},
    TKindsCase{{u"Directory_ORA"_s}, Server, u"\\Directory\\"_s, TPart::Name},
    TKindsCase{{u"Document_MONGODB"_s}, Server, u"\\Document\\"_s, TPart::Name},
    TKindsCase{{u"Domain_PGSQL"_s}, Schema, u"\\Domain\\"_s, TPart::Name},
    TKindsCase{{u"Event_MARIADB"_s, u"Event_MYSQL"_s}, Schema, u"\\Event\\"_s, TPart::Name},
    TKindsCase{{u"ForeignServer_PGSQL"_s}, Catalog, u"\\ForeignServer\\"_s, TPart::Name},
    TKindsCase{{u"Function_MYSQL"_s, u"Function_MARIADB"_s, u"Function_ORA"_s, u"Function_PGSQL"_s, u"Function_MSSQL"_s,
                u"Function_MONGODB"_s, u"Function_SNOWFLAKE"_s, u"Function_DAMENG"_s},
               Schema,
               u"\\Function\\"_s,
               TPart::Name},
    TKindsCase{{u"GridFS_MONGODB"_s}, Schema, u"\\GridFS\\"_s, TPart::Name},
    TKindsCase{{u"Group_PGSQL"_s, u"Login_MSSQL"_s, u"Role_DAMENG"_s, u"Role_MARIADB"_s, u"Role_MSSQL"_s, u"Role_ORA"_s,
                u"Role_PGSQL"_s, u"Role_SNOWFLAKE"_s, u"User_DAMENG"_s, u"User_MARIADB"_s, u"User_MYSQL"_s,
                u"User_ORA"_s, u"User_PGSQL"_s, u"User_REDIS"_s, u"User_SNOWFLAKE"_s, u"User_SQLITE"_s},
               Server,
               u"\\User\\"_s,
               TPart::Name},
    TKindsCase{{u"Role_MONGODB"_s, u"User_MONGODB"_s}, Schema, u"\\User\\"_s, TPart::Name},
    TKindsCase{
      {u"Index_DAMENG"_s, u"Index_ORA"_s, u"Index_PGSQL"_s, u"Index_SQLITE"_s, u"Index_MSSQL"_s, u"Index_MONGODB"_s},
      Schema,
      u"\\Index\\"_s,
      TPart::Name},
    TKindsCase{{u"Java_ORA"_s}, Schema, u"\\JavaDesign\\"_s, TPart::Name},
    TKindsCase{{u"Language_PGSQL"_s}, Catalog, u"\\Language\\"_s, TPart::Name},
    TKindsCase{{u"LinkedServer_MSSQL"_s}, Server, u"\\LinkedServerDesign\\"_s, TPart::Name},
    TKindsCase{{u"MapReduce_MONGODB"_s}, Schema, u"\\MapReduceDesign\\"_s, TPart::Name},
    TKindsCase{{u"MaterializedView_DAMENG"_s, u"MaterializedView_ORA"_s, u"MaterializedView_PGSQL"_s,
                u"MaterializedView_SNOWFLAKE"_s},
               Schema,
               u"\\MViewDesign\\"_s,
               TPart::Name},
    TKindsCase{
      {u"MaterializedViewLog_ORA"_s, u"MaterializedViewLog_DAMENG"_s}, Schema, u"\\MViewLogDesign\\"_s, TPart::Name},
    TKindsCase{{u"Operator_PGSQL"_s}, Schema, u"\\Operator\\"_s, TPart::Name},
    TKindsCase{{u"OperatorClass_PGSQL"_s}, Schema, u"\\OperatorClass\\"_s, TPart::DisplayName},
    TKindsCase{
      {u"Package_ORA"_s, u"Package_PGSQL"_s, u"Package_DAMENG"_s}, Schema, u"\\Package\\"_s, TPart::DisplayName},
    TKindsCase{{u"PackageBody_ORA"_s, u"PackageBody_PGSQL"_s, u"PackageBody_DAMENG"_s},
               Schema,
               u"\\PackageBody\\"_s,
               TPart::DisplayName},
    TKindsCase{{u"PartitionFunction_MSSQL"_s}, Catalog, u"\\PartitionFunctionDesign\\"_s, TPart::Name},
    TKindsCase{{u"PartitionScheme_MSSQL"_s}, Catalog, u"\\PartitionSchemeDesign\\"_s, TPart::Name},
    TKindsCase{{u"PublicDatabaseLink_ORA"_s}, Server, u"\\PublicDatabaseLink\\"_s, TPart::Name},
    TKindsCase{{u"PublicSynonym_ORA"_s}, Server, u"\\PublicSynonym\\"_s, TPart::Name},
    TKindsCase{{u"Query"_s}, Holder, u"\\Query\\"_s, TPart::Name},
    TKindsCase{{u"Sequence_MARIADB"_s, u"Sequence_MYSQL"_s, u"Sequence_ORA"_s, u"Sequence_PGSQL"_s,
                u"Sequence_SNOWFLAKE"_s, u"Sequence_DAMENG"_s},
               Schema,
               u"\\Sequence\\"_s,
               TPart::Name},
    TKindsCase{{u"ServerTrigger_MSSQL"_s}, Server, u"\\ServerTrigger\\"_s, TPart::Name},
    TKindsCase{{u"Synonym_ORA"_s, u"Synonym_MSSQL"_s, u"Synonym_PGSQL"_s}, Schema, u"\\Sysnonym\\"_s, TPart::Name},
    TKindsCase{{u"Table_DAMENG"_s,
                u"TableNormal_DAMENG"_s,
                u"TableExternal_DAMENG"_s,
                u"Table_LOGICAL"_s,
                u"Table_MARIADB"_s,
                u"Table_MYSQL"_s,
                u"Table_MONGODB"_s,
                u"TableTimeSeries_MONGODB"_s,
                u"Table_ORA"_s,
                u"TableNormal_ORA"_s,
                u"TableExternal_ORA"_s,
                u"TableIndexOrganized_ORA"_s,
                u"Table_PGSQL"_s,
                u"TableNormal_PGSQL"_s,
                u"TableForeign_PGSQL"_s,
                u"TablePartitioned_PGSQL"_s,
                u"TableRedshiftExternal_PGSQL"_s,
                u"Table_SNOWFLAKE"_s,
                u"TableHybrid_SNOWFLAKE"_s,
                u"TableDynamic_SNOWFLAKE"_s,
                u"Table_SQLITE"_s,
                u"Table_MSSQL"_s},
               Schema,
               u"\\TableDesign\\"_s,
               TPart::Name},
    TKindsCase{{u"Table_REDIS"_s}, Schema, u"\\DataView\\"_s, TPart::Name},
    TKindsCase{{u"Tablespace_DAMENG"_s, u"Tablespace_MYSQL"_s, u"Tablespace_ORA"_s, u"Tablespace_PGSQL"_s},
               Server,
               u"\\Tablespace\\"_s,
               TPart::Name},
    TKindsCase{{u"Trigger_DAMENG"_s, u"Trigger_ORA"_s, u"Trigger_PGSQL"_s, u"Trigger_SQLITE"_s, u"Trigger_MSSQL"_s},
               Schema,
               u"\\Trigger\\"_s,
               TPart::Name},
    TKindsCase{{u"TypeCollection_ORA"_s}, Schema, u"\\CollectionTypeDesign\\"_s, TPart::Name},
    TKindsCase{{u"TypeObject_ORA"_s}, Schema, u"\\ObjectType\\"_s, TPart::Name},
    TKindsCase{
      {u"Type_PGSQL"_s, u"TypeBase_PGSQL"_s, u"TypeComposite_PGSQL"_s, u"TypeEnum_PGSQL"_s, u"TypeRange_PGSQL"_s},
      Schema,
      u"\\Type\\"_s,
      TPart::Name},
    TKindsCase{{u"View_DAMENG"_s, u"View_MARIADB"_s, u"View_MYSQL"_s, u"View_MONGODB"_s, u"View_ORA"_s, u"View_PGSQL"_s,
                u"View_SNOWFLAKE"_s, u"View_SQLITE"_s, u"View_MSSQL"_s},
               Schema,
               u"\\ViewDesign\\"_s,
               TPart::Name},
    TKindsCase{{u"XMLSchema_ORA"_s}, Schema, u"\\XMLSchemaDesign\\"_s, TPart::Name}));

// A backslash or slash in a name must not start a new level, and the escaping must not make two
// names meet. That is why the percent sign is escaped too: "a\b" becomes a%5Cb, while a name that
// already reads a%5Cb becomes a%255Cb. If % were left alone, both would end in a%5Cb and share
// their settings.
TEST_F(ObjectSettingsPathsTree, ANameIsOneLevelOfItsOwnAndNoTwoNamesShareAPath)
{
  // Each pair holds a name and the level expected for it. The last one shows that dots and
  // backslashes cannot climb out of the folder: the name stays one level, ..%5C..%5CPos.
  const std::pair<QString, QString> cases[] = {
    {u"plain name"_s, u"plain name"_s}, {u"a\\b"_s, u"a%5Cb"_s},  {u"a/b"_s, u"a%2Fb"_s},
    {u"a%5Cb"_s, u"a%255Cb"_s},         {u"100%"_s, u"100%25"_s}, {u"..\\..\\Pos"_s, u"..%5C..%5CPos"_s},
  };
  QSet<QString> paths;
  for (const auto& [name, level] : cases) {
    const QString path = PathOf(u"Table_MYSQL"_s, FolderNamed(name));
    EXPECT_EQ(path, u"Servers\\srv\\sch\\TableDesign\\"_s + level) << name.toStdString();
    paths.insert(path);
  }
  // The set drops duplicates, so its size equals the number of cases only if no two paths are the
  // same.
  EXPECT_EQ(paths.size(), qsizetype(std::size(cases)));
  // The display name is escaped the same way.
  EXPECT_EQ(PathOf(u"Package_ORA"_s, FolderNamed(u"p"_s, u"p/body"_s)), u"Servers\\srv\\sch\\Package\\p%2Fbody"_s);
}

// PathOf supplies all four ancestors here as well, and none of their keys may appear: the holder
// key is the whole path. Its backslash stays as it is, because a key is already a path and not a
// single level to be escaped.
TEST_F(ObjectSettingsPathsTree, RootObjectsAnswerTheirHolderKey)
{
  for (const QString& type :
       {u"Catalog_MSSQL"_s,    u"Catalog_PGSQL"_s,  u"Catalog_SNOWFLAKE"_s, u"Schema_LOGICAL"_s, u"Schema_MARIADB"_s,
        u"Schema_MONGODB"_s,   u"Schema_MYSQL"_s,   u"Schema_ORA"_s,        u"Schema_PGSQL"_s,   u"Schema_REDIS"_s,
        u"Schema_SNOWFLAKE"_s, u"Schema_DAMENG"_s,  u"Schema_SQLITE"_s,     u"Schema_MSSQL"_s,   u"Server_CONCEPTUAL"_s,
        u"Server_LOGICAL"_s,   u"Server_MARIADB"_s, u"Server_MONGODB"_s,    u"Server_MYSQL"_s,   u"Server_ORA"_s,
        u"Server_PGSQL"_s,     u"Server_REDIS"_s,   u"Server_SNOWFLAKE"_s,  u"Server_DAMENG"_s,  u"Server_SQLITE"_s,
        u"Server_MSSQL"_s})
    EXPECT_EQ(PathOf(type, Keyed(u"Software\\K"_s)), u"Software\\K"_s) << type.toStdString();
}

// The collection is given a name, "privileges", that must not show up in the path. The path ends
// with the folder itself, without a closing backslash.
TEST_F(ObjectSettingsPathsTree, PrivilegeCollectionsLieUnderTheirServerWithoutAName)
{
  for (const QString& type :
       {u"PrivilegeCollection_DAMENG"_s, u"PrivilegeCollection_MARIADB"_s, u"PrivilegeCollection_MONGODB"_s,
        u"PrivilegeCollection_MSSQL"_s, u"PrivilegeCollection_MYSQL"_s, u"PrivilegeCollection_PGSQL"_s,
        u"PrivilegeCollection_ORA"_s, u"PrivilegeCollection_SNOWFLAKE"_s})
    EXPECT_EQ(PathOf(type, FolderNamed(u"privileges"_s)), u"Servers\\srv\\ObjectPrivileges"_s) << type.toStdString();
}

// The objects are registered, named and have all their ancestors, so the empty path can come from
// the type name alone. Some of the types have siblings with a folder, such as Trigger_ORA beside
// Trigger_MYSQL. QString compares null and empty as equal, so either answer passes.
TEST_F(ObjectSettingsPathsTree, KindsWithoutSettingsHaveNoPath)
{
  for (const QString& type :
       {u"Catalog_ODBC"_s, u"Schema_CONCEPTUAL"_s, u"Schema_ODBC"_s, u"Server_ODBC"_s, u"Server_UNKNOWN"_s,
        u"Table_CONCEPTUAL"_s, u"Table_ODBC"_s, u"Trigger_MARIADB"_s, u"Trigger_MYSQL"_s, u"Index_MARIADB"_s,
        u"Index_MYSQL"_s, u"AIAssistantConfig"_s, QString()})
    EXPECT_EQ(PathOf(type, FolderNamed(u"obj"_s)), QString()) << type.toStdString();
}

// Tries both ways of building a path: first a kind with a folder, whose ancestors are all there,
// then a root kind that would answer its key. Without facts, both must give an empty path rather
// than a path with an empty name.
TEST_F(ObjectSettingsPathsTree, AnUnregisteredHandleHasNoPathEvenOfAListedKind)
{
  FLookup.Add(ObjectHandle, {u"Table_MYSQL"_s, std::nullopt, AllAncestors()});
  EXPECT_EQ(GetObjectFolderPath(ObjectHandle, FLookup), QString());
  FLookup.Add(ObjectHandle, {u"Server_MYSQL"_s, std::nullopt, {}});
  EXPECT_EQ(GetObjectFolderPath(ObjectHandle, FLookup), QString());
}

// An ancestor that yields no path adds nothing in front, and the object still gets its folder and
// name. Such a path starts with a backslash.
TEST_F(ObjectSettingsPathsTree, WithoutAnAncestorsPathThePathStartsWithTheFolder)
{
  constexpr TDeverirHandle unregisteredSchema = 20;
  constexpr TDeverirHandle projectHolder = 21;
  FLookup.Add(unregisteredSchema, {u"Schema_MYSQL"_s, std::nullopt, {}});
  // This holder is registered and has a key, but its type has no path of its own. The key
  // Projects\p must therefore not appear, and the query's path is just \Query\q1.
  FLookup.Add(projectHolder, {u"Project"_s, Keyed(u"Projects\\p"_s), {}});
  const struct {
    const char* Label;
    TFakeObject Object;
    QString Expected;
  } cases[] = {
    {"no schema", {u"Table_MYSQL"_s, FolderNamed(u"orders"_s), {}}, u"\\TableDesign\\orders"_s},
    {"unregistered schema",
     {u"Table_MYSQL"_s, FolderNamed(u"orders"_s), {{Schema, unregisteredSchema}}},
     u"\\TableDesign\\orders"_s},
    {"holder without a path", {u"Query"_s, FolderNamed(u"q1"_s), {{Holder, projectHolder}}}, u"\\Query\\q1"_s},
    {"no server", {u"PrivilegeCollection_MYSQL"_s, FolderNamed(u"p"_s), {}}, u"\\ObjectPrivileges"_s},
  };
  for (const auto& c : cases) {
    // Replaces the object of the case before; the two ancestors added above stay in place for the
    // whole loop.
    FLookup.Add(ObjectHandle, c.Object);
    EXPECT_EQ(GetObjectFolderPath(ObjectHandle, FLookup), c.Expected) << c.Label;
  }
}

TEST_F(ObjectSettingsPathsTree, TheAncestorsPathIsBuiltTheSameWay)
{
  // A query kept under a table: the table's own path comes first.
  constexpr TDeverirHandle table = 30;
  // The table hangs under the schema from SetUp, which makes a chain of three: query, table,
  // schema. The expected path grows from the far end: Servers\srv\sch, then \TableDesign\orders,
  // then \Query\recent. An ancestor that is itself no root thus gives its full path and not its
  // holder key.
  FLookup.Add(table, {u"Table_MYSQL"_s, FolderNamed(u"orders"_s), {{Schema, SchemaHandle}}});
  FLookup.Add(ObjectHandle, {u"Query"_s, FolderNamed(u"recent"_s), {{Holder, table}}});
  EXPECT_EQ(GetObjectFolderPath(ObjectHandle, FLookup), u"Servers\\srv\\sch\\TableDesign\\orders\\Query\\recent"_s);
}

} // namespace
