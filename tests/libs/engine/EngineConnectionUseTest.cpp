// Saved connections at work: opening and closing them, spans of work, the password asked for a
// connection that does not save it, the active profile, marks, copies and text-filter pairs.
#include "sql/EngineConnectionStore.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineSavedQueries.h"
#include "sql/EngineServerConnections.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Engine::TObjectList;
using Engine::TServerKind;

// What the password dialog was asked and what it answers.
struct TPasswordDialog {
  // Ask is passed as a plain function pointer and cannot carry state of its own, so count and
  // answer are static. They outlive a test, which is why SetUp resets them.
  static inline int Asked = 0;
  static inline const char* Answer = nullptr; // nil: the user cancels

  // Returns 1 when a password was filled in and 0 for a cancel. A cancelled dialog is counted in
  // Asked as well.
  static uint8_t Ask(TDeverirHandle /*generalInfo*/, TDeverirHandle passwordInfos)
  {
    ++Asked;
    if (Answer == nullptr)
      return 0;
    // The password buffer is the seventh pointer-sized field of the first record.
    auto* info = reinterpret_cast<char**>(Engine::PtrVectorItem(passwordInfos, 0));
    // Index 6 is the seventh field. The text goes into the buffer that the engine provides, at
    // most one byte less than its capacity; strncpy fills the rest of that count with zeros, so a
    // short answer ends properly.
    std::strncpy(info[6], Answer, CC_CALLBACK_TEXT_CAPACITY - 1);
    return 1;
  }
};

class EngineConnectionUse : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    ASSERT_TRUE(FFolder.isValid());
    const QString path = FFolder.filePath(u"shop.sqlite"_s);
    {
      // The inner block ends the life of this handle and of the query before removeDatabase is
      // called; Qt complains about a connection still in use otherwise.
      QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"connection-use-fixture"_s);
      db.setDatabaseName(path);
      ASSERT_TRUE(db.open());
      // The later tests expect exactly this content: one table named orders with one column named
      // id.
      QSqlQuery(db).exec(u"CREATE TABLE orders (id INTEGER)"_s);
    }
    QSqlDatabase::removeDatabase(u"connection-use-fixture"_s);
    FShop = FConnections.Add(TServerKind::Sqlite, u"Shop"_s, {.Database = path});
    TPasswordDialog::Asked = 0;
    TPasswordDialog::Answer = nullptr;
  }

  // A PostgreSQL connection that does not save its password, to a port where nothing listens.
  TDeverirHandle Unreachable()
  {
    // Each call adds another connection, so a test calls this once and keeps the handle. The empty
    // password is what makes the engine ask for one.
    return FConnections.Add(TServerKind::PostgreSql, u"Warehouse"_s,
                            {.Host = u"127.0.0.1"_s, .Port = 1, .User = u"analyst"_s, .Password = {}, .Database = {}});
  }

  // Declared before FConnections because members are destroyed in reverse order: the connections
  // go first, while the folder with their database file still exists.
  QTemporaryDir FFolder;
  SavedConnections FConnections;
  TDeverirHandle FShop = 0;
};

TEST_F(EngineConnectionUse, OpeningConnectsAndReadsTheDatabasesClosingDisconnects)
{
  const TDeverirHandle context = FConnections.Context();
  // No dialog is needed here, since SQLite has no password to ask for.
  ASSERT_TRUE(Engine::OpenConnection(context, FShop, nullptr));
  EXPECT_TRUE(Engine::IsServerConnected(FShop));
  EXPECT_EQ(NamesOf(ListOf(FShop, Engine::ServerChildrenPropertyOf(FShop))), QStringList{u"main"_s});
  const TDeverirHandle schema = ListOf(FShop, Engine::ServerChildrenPropertyOf(FShop)).front();
  // The tables are read from the schema once it has been opened, so this call comes before the
  // list of tables is checked.
  EXPECT_TRUE(Engine::OpenSchema(context, schema, 0, 0));
  EXPECT_EQ(NamesOf(ListOf(schema, Engine::SqliteProp::SchemaTables)), QStringList{u"orders"_s});

  EXPECT_TRUE(Engine::CloseConnection(context, FShop));
  EXPECT_FALSE(Engine::IsServerConnected(FShop));
  // The project is a valid object but not a connection, so there is nothing to close and the call
  // reports false.
  EXPECT_FALSE(Engine::CloseConnection(context, FConnections.Project()));
  EXPECT_FALSE(Engine::OpenCatalog(context, schema, 0, 0)) << "SQLite has no catalogs";
}

TEST_F(EngineConnectionUse, EverySpanEndsWhetherOrNotItsConnectionOpened)
{
  const TDeverirHandle context = FConnections.Context();
  // Ending is refused unless a span was begun before; the second end after the single begin below
  // is refused in the same way.
  EXPECT_FALSE(Engine::EndUseConnection(context, FShop)) << "no span was open";
  ASSERT_TRUE(Engine::BeginUseConnection(context, FShop, 1, nullptr));
  EXPECT_TRUE(Engine::EndUseConnection(context, FShop));
  EXPECT_FALSE(Engine::EndUseConnection(context, FShop));

  const TDeverirHandle warehouse = Unreachable();
  TShownErrors shown;
  // The silent form reports the failure by its result alone, which is why no message may be shown.
  EXPECT_FALSE(Engine::BeginUseConnectionSilent(context, warehouse, 1, nullptr));
  EXPECT_TRUE(shown.Messages.empty()) << shown.Text();
  // The failed begin still opened a span, so its end succeeds. Callers must pair every begin with
  // an end, even when the connection did not open.
  EXPECT_TRUE(Engine::EndUseConnection(context, warehouse));
}

TEST_F(EngineConnectionUse, APasswordThatIsNotSavedIsAskedAndAskedAgainAfterAFailure)
{
  const TDeverirHandle context = FConnections.Context();
  const TDeverirHandle warehouse = Unreachable();
  // Collects messages for the whole test, so the expected counts add up: none after the cancel,
  // one after the failed connection, two after the attempt without a dialog.
  TShownErrors shown;

  // Cancelled: nothing connects and nothing is shown.
  EXPECT_FALSE(Engine::OpenConnection(context, warehouse, TPasswordDialog::Ask));
  // SetUp left Answer at null, so this first dialog is a cancel. It raises the count to 1, and the
  // typed password below raises it to 2.
  EXPECT_EQ(TPasswordDialog::Asked, 1);
  EXPECT_TRUE(shown.Messages.empty()) << shown.Text();

  // Typed, but the server cannot be reached: the error names the connection.
  TPasswordDialog::Answer = "s3cret";
  EXPECT_FALSE(Engine::OpenConnection(context, warehouse, TPasswordDialog::Ask));
  EXPECT_EQ(TPasswordDialog::Asked, 2);
  ASSERT_EQ(shown.Messages.size(), 1u);
  EXPECT_NE(shown.Messages[0].find("Warehouse"), std::string::npos) << shown.Text();
  // The typed password must not be kept for the session after a failure, or the user could never
  // correct a mistyped one.
  EXPECT_TRUE(Engine::NeedsSessionPassword(warehouse)) << "a password that failed is asked again";

  // Without a dialog the connection fails with its reason.
  EXPECT_FALSE(Engine::OpenConnection(context, warehouse, nullptr));
  ASSERT_EQ(shown.Messages.size(), 2u);
  EXPECT_NE(shown.Messages[1].find("password"), std::string::npos) << shown.Text();
  // SQLite has no password to ask.
  EXPECT_TRUE(Engine::OpenConnection(context, FShop, TPasswordDialog::Ask));
  // Still 2 from the attempts on the other connection: the dialog was passed in for SQLite but not
  // called.
  EXPECT_EQ(TPasswordDialog::Asked, 2);
}

TEST_F(EngineConnectionUse, MarksGoToConnectionsOnly)
{
  const TDeverirHandle context = FConnections.Context();
  const TDeverirHandle warehouse = Unreachable();
  // Runs one marking call on a temporary list and returns its success with the error text. The
  // list and the text are both released here, so the lambdas passed as mark only forward their
  // arguments.
  const auto marked = [&](const TObjectList& objects, auto mark) {
    const TDeverirHandle list = Engine::PtrVectorCreate();
    for (const TDeverirHandle object : objects)
      Engine::PtrVectorAppend(list, object);
    char* error = nullptr;
    const bool done = mark(list, &error) != 0;
    // Copied before the text is freed; a null error becomes an empty string, so success can be
    // compared as (true, "").
    const std::string text = error ? error : "";
    Engine::FreeString(error);
    Engine::PtrVectorFree(list);
    return std::pair(done, text);
  };
  const auto star = [&](TDeverirHandle list, char** error) {
    return Engine::MarkServerAsStarred(context, list, 1, error);
  };
  EXPECT_EQ(marked({FShop, warehouse}, star), std::pair(true, std::string()));
  EXPECT_TRUE(HeldValue<bool>(FShop, Engine::ServerProp::IsStarred));
  EXPECT_TRUE(HeldValue<bool>(warehouse, Engine::ServerProp::IsStarred));

  const auto hide = [&](TDeverirHandle list, char** error) {
    return Engine::MarkServerAsHidden(context, list, 1, error);
  };
  // The connection stands first and the project second. Marking one by one would have hidden the
  // connection before meeting the project, so the list has to be checked as a whole before
  // anything changes.
  const auto [hidden, error] = marked({FShop, FConnections.Project()}, hide);
  EXPECT_FALSE(hidden);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(HeldValue<bool>(FShop, Engine::ServerProp::IsHidden)) << "nothing is marked when one is no connection";

  // The value has its highest bit set and does not fit a signed 32-bit number, so it also shows
  // that the colour is kept unsigned.
  const auto colour = [&](TDeverirHandle list, char** error) {
    return Engine::MarkServerColor(context, list, 0xFF2080C0u, error);
  };
  EXPECT_TRUE(marked({warehouse}, colour).first);
  EXPECT_EQ(HeldValue<uint32_t>(warehouse, Engine::ServerProp::LabelColor), 0xFF2080C0u);
}

TEST_F(EngineConnectionUse, ACopyKeepsTheNameAndAMoveChangesTheGroup)
{
  const TDeverirHandle context = FConnections.Context();
  const TDeverirHandle project = FConnections.Project();
  QString error;
  // Gives the connection a query, so that copies made with and without queries can be told apart.
  ASSERT_NE(Engine::SaveQuery(FShop, u"Top customers"_s, u"SELECT 1"_s, error), 0u) << error.toStdString();
  TDeverirHandle group = 0;
  {
    // The writer lives only in this block, so it is gone before the group is used as a target.
    Engine::TObjectWriter writer(project);
    group = writer.NewChild(Engine::ProjectProp::ServerVirtualGroups, ObjectTypeNumber::VirtualGroup);
  }

  // The last two arguments choose between copy (0) and move (1), and whether saved queries go
  // along. Here it is a copy without queries, placed directly in the project.
  ASSERT_TRUE(Engine::CopyServer(context, FShop, project, 0, 0));
  TObjectList connections = ListOf(project, Engine::ProjectProp::Children);
  ASSERT_EQ(connections.size(), 2u);
  // The copy may share its name with the original; no number is added to keep them apart.
  EXPECT_EQ(NameOf(connections[1]), u"Shop"_s);
  EXPECT_TRUE(ListOf(connections[1], Engine::ServerProp::Queries).empty());

  // A copy into a group with its queries. The new connection still appears among the project's
  // children; the group is only referred to through VirtualGroup.
  ASSERT_TRUE(Engine::CopyServer(context, FShop, group, 0, 1));
  connections = ListOf(project, Engine::ProjectProp::Children);
  ASSERT_EQ(connections.size(), 3u);
  const TObjectList copiedQueries = ListOf(connections[2], Engine::ServerProp::Queries);
  ASSERT_EQ(copiedQueries.size(), 1u);
  EXPECT_EQ(HeldValue<QString>(copiedQueries[0], Engine::QueryProp::Name), u"Top customers"_s);
  // Query names match but paths must differ; with a shared file, an edit in one connection would
  // change the other.
  EXPECT_NE(HeldValue<QString>(copiedQueries[0], Engine::QueryProp::Path),
            HeldValue<QString>(ListOf(FShop, Engine::ServerProp::Queries).front(), Engine::QueryProp::Path))
    << "the copy keeps its queries in a folder of its own";
  EXPECT_EQ(HeldValue<Engine::THandleRef>(connections[2], Engine::ServerProp::VirtualGroup).Handle, group);

  // Moving the original into the group and back out keeps it where it is in the project.
  ASSERT_TRUE(Engine::CopyServer(context, FShop, group, 1, 1));
  EXPECT_EQ(ListOf(project, Engine::ProjectProp::Children).size(), 3u);
  EXPECT_EQ(HeldValue<Engine::THandleRef>(FShop, Engine::ServerProp::VirtualGroup).Handle, group);
  // Membership is kept on both sides, in the connection's VirtualGroup and in the group's Objects.
  // The copy entered the group first, so the moved original comes after it.
  EXPECT_EQ(HeldValue<Engine::THandleList>(group, Engine::VirtualGroupProp::Objects).Items,
            (TObjectList{connections[2], FShop}));
  ASSERT_TRUE(Engine::CopyServer(context, FShop, project, 1, 1));
  // Moving to the project clears the reference to 0, and the group's list must lose the entry in
  // the same step.
  EXPECT_EQ(HeldValue<Engine::THandleRef>(FShop, Engine::ServerProp::VirtualGroup).Handle, 0u);
  EXPECT_EQ(HeldValue<Engine::THandleList>(group, Engine::VirtualGroupProp::Objects).Items,
            TObjectList{connections[2]});
  EXPECT_FALSE(Engine::CopyServer(context, FShop, FShop, 0, 0)) << "a connection is no place";
}

TEST_F(EngineConnectionUse, SwitchingTheProfileTakesOnlyOneOfTheConnections)
{
  const TDeverirHandle context = FConnections.Context();
  TDeverirHandle profile = 0;
  {
    Engine::TObjectWriter shop(FShop);
    // A second set of settings of the connection's own kind, added to its Profiles, which makes it
    // a valid choice for the switch.
    profile = shop.NewChild(Engine::ServerProp::Profiles, Engine::SettingsTypeOf(TServerKind::Sqlite));
  }
  // Opened first so that the switch has a live connection to drop; otherwise the check for a
  // disconnect would pass without testing anything.
  ASSERT_TRUE(Engine::OpenConnection(context, FShop, nullptr));
  ASSERT_TRUE(Engine::SwitchConnectionProfile(context, FShop, profile));
  EXPECT_EQ(HeldValue<Engine::THandleRef>(FShop, Engine::ServerProp::ActiveSettings).Handle, profile);
  EXPECT_FALSE(Engine::IsServerConnected(FShop)) << "the open database belongs to the other settings";
  // The project is not one of the connection's profiles. The switch is refused, and the profile
  // chosen before stays active.
  EXPECT_FALSE(Engine::SwitchConnectionProfile(context, FShop, FConnections.Project()));
  EXPECT_EQ(HeldValue<Engine::THandleRef>(FShop, Engine::ServerProp::ActiveSettings).Handle, profile);
}

// The choices of a list of database objects, as (text, handle) pairs; nothing when it is refused.
std::optional<std::vector<std::pair<QString, int64_t>>> ObjectChoices(TDeverirHandle holder, int32_t group)
{
  std::vector<std::pair<QString, int64_t>> items;
  // Captures nothing, so it converts to the plain function pointer that the engine takes. The
  // vector travels as the untyped pointer instead and must be cast back to exactly its own type.
  const auto add = [](void* list, const char* text, int64_t data) {
    static_cast<std::vector<std::pair<QString, int64_t>>*>(list)->emplace_back(QString::fromUtf8(text), data);
  };
  // A refusal becomes nullopt, while a list that is allowed but has no entries becomes an empty
  // vector. The test below relies on this difference.
  if (!Engine::ObtainMiscListForEnumGroup(0, holder, group, nullptr, 0, 1, &items, add))
    return std::nullopt;
  return items;
}

TEST_F(EngineConnectionUse, ListsOfChoicesNameTheObjectsOfAHolder)
{
  // These numbers are passed to the engine as they are, so they have to agree with its own
  // numbering of the groups.
  enum : int32_t { MiscCatalog = 0, MiscSchema = 9, MiscTable = 13, MiscTableField = 14, MiscView = 17 };
  const auto schemas = ObjectChoices(FShop, MiscSchema);
  ASSERT_TRUE(schemas);
  ASSERT_EQ(schemas->size(), 1u);
  EXPECT_EQ(schemas->front().first, u"main"_s);
  // The number that comes with each choice is the handle of the object, so it serves as the holder
  // for the next list: connection to main, main to orders, orders to id.
  const TDeverirHandle schema = TDeverirHandle(schemas->front().second);
  const auto tables = ObjectChoices(schema, MiscTable);
  ASSERT_TRUE(tables);
  ASSERT_EQ(tables->size(), 1u);
  EXPECT_EQ(tables->front().first, u"orders"_s);
  const auto fields = ObjectChoices(TDeverirHandle(tables->front().second), MiscTableField);
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 1u);
  EXPECT_EQ(fields->front().first, u"id"_s);
  // The schema can hold views but has none, so the list is empty and not refused.
  EXPECT_EQ(ObjectChoices(schema, MiscView)->size(), 0u);
  EXPECT_FALSE(ObjectChoices(FShop, MiscCatalog)) << "SQLite keeps no databases above its schemas";
  // Fields belong to a table, so asking a schema for them is refused.
  EXPECT_FALSE(ObjectChoices(schema, MiscTableField));
}

TEST_F(EngineConnectionUse, TextFilterPairsNameTheConnection)
{
  const TDeverirHandle warehouse = Unreachable();
  const TDeverirHandle first = Engine::StrVectorCreate(), second = Engine::StrVectorCreate();
  Engine::ObtainServerTextFilterPropertiesForDisplay(FConnections.Context(), warehouse, first, second);
  // The counts are asserted before items are read by index. Three lines are expected: name, host
  // and user, with no line for the port.
  ASSERT_EQ(Engine::StrVectorCount(first), 3);
  ASSERT_EQ(Engine::StrVectorCount(second), 3);
  EXPECT_STREQ(Engine::StrVectorItem(second, 0), "Warehouse");
  EXPECT_STREQ(Engine::StrVectorItem(second, 1), "127.0.0.1");
  EXPECT_STREQ(Engine::StrVectorItem(second, 2), "analyst");
  Engine::StrVectorFree(first);
  Engine::StrVectorFree(second);
}

} // namespace
