// The user's saved connections: kept across runs in their own file, secrets only in the
// enciphered form, a file that cannot be read named and kept.
#include "store/EngineCallbacks.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "cc_engine.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"

#include "core/StoredSecrets.h"
#include "startup/EngineCallbacks.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Engine::TAccessKind;
using Engine::TObjectList;
using Engine::TPropertyValue;
using Engine::TServerKind;

// Holds a letter outside ASCII, so a step that does not go through UTF-8 would change the bytes
// and show up in the comparisons.
const QString StoreSecret = u"Sèkret-4711"_s;

// Gives 0 when the property cannot be read. Property 3 of the context's object must hold a handle,
// or std::get throws.
TDeverirHandle StoreLocalProject(TDeverirHandle context)
{
  const std::optional<TPropertyValue> project = Engine::ReadObjectProperty(Engine::ContextObject(context), 3);
  return project ? std::get<Engine::THandleRef>(*project).Handle : 0;
}

// The optional is dereferenced unchecked, so the handle must be that of a live project.
TObjectList StoredConnections(TDeverirHandle project)
{
  return std::get<TObjectList>(*Engine::ReadObjectProperty(project, Engine::ProjectProp::Children));
}

// An unreadable property comes back as T{}, that is 0 or empty, so a test should expect a value
// that differs from that. A property holding another type than T throws from std::get instead of
// giving a default.
template <class T>
T StoreHeld(TDeverirHandle object, int32_t property)
{
  const std::optional<TPropertyValue> value = Engine::ReadObjectProperty(object, property);
  return value ? std::get<T>(*value) : T{};
}

TDeverirHandle StoreHandleOf(TDeverirHandle object, int32_t property)
{
  return StoreHeld<Engine::THandleRef>(object, property).Handle;
}

// A context as one run of the program has it: the program's callbacks registered, the local
// project fetched.
class EngineConnectionStore : public testing::Test {
protected:
  // The callbacks in force are copied first so that TearDown can put them back. Removing the file
  // makes each test start without saved connections, whatever ran before it.
  void SetUp() override
  {
    FSavedCallbacks = Engine::Callbacks();
    Engine::RegisterCallbacks(&EngineCallbackSet());
    QFile::remove(Engine::ConnectionStoreFile());
  }
  // The contexts are released while the program's callbacks are still registered, so whatever the
  // release calls finds the same set the test ran with. The file is deleted only after that, and
  // the former callbacks come back last.
  void TearDown() override
  {
    for (const TDeverirHandle context : FContexts)
      Engine::ContextRelease(context);
    QFile::remove(Engine::ConnectionStoreFile());
    Engine::RegisterCallbacks(&FSavedCallbacks);
  }

  // A new run: a context whose local project has read the file.
  TDeverirHandle Run(QString* error = nullptr)
  {
    // Contexts of earlier runs stay alive until TearDown. A new run therefore shares nothing with
    // them through its own context and must get its connections from the file.
    FContexts.push_back(Engine::ContextCreate(112));
    const TDeverirHandle project = StoreLocalProject(FContexts.back());
    QString message;
    // A run may fail on purpose: the caller reads what it says.
    static_cast<void>(Engine::FetchLocalProject(FContexts.back(), project, message));
    if (error)
      *error = message;
    // The project is returned even when reading failed, so a test can look at what it holds then.
    return project;
  }

  // A PostgreSQL connection made the way the connection dialog makes one.
  static TDeverirHandle AddPostgreSql(TDeverirHandle project, const QString& name)
  {
    // Filled inside the block below, which ends the access to the project before the server and
    // its settings are written through accesses of their own.
    TDeverirHandle server = 0;
    {
      const TDeverirHandle writer = Engine::BeginAccess(project, TAccessKind::ReadWrite);
      server = Engine::InsertNewObject(writer, Engine::ProjectProp::Children,
                                       Engine::ServerTypeOf(TServerKind::PostgreSql), -1);
      Engine::EndAccess(writer);
    }
    Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
    // The default settings are not created here: a new server already has them, and only their
    // handle is looked up.
    const TDeverirHandle settings = StoreHandleOf(server, Engine::ServerProp::DefaultSettings);
    // A setting has a different property number for each kind of server, so a key is translated
    // before it is used.
    const auto number = [](int key) { return Engine::SettingsProperty(TServerKind::PostgreSql, key); };
    const TDeverirHandle writer = Engine::BeginAccess(settings, TAccessKind::ReadWrite);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::Hostname), u"db.example.org"_s, -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::Port), uint32_t(5433), -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::Username), u"analyst"_s, -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::SavePassword), true, -1);
    // Takes the plain password and stores its enciphered form, unlike the WriteProperty calls
    // around it, which store what they are given.
    Engine::WriteEncryptedText(writer, number(Engine::SettingsKey::Password), StoreSecret, -1);
    // Several tests look at the file straight after this function, so by then the changes must
    // already have been written.
    Engine::EndAccess(writer);
    return server;
  }

  // Owned by the fixture and released in TearDown; the last one is the current run.
  std::vector<TDeverirHandle> FContexts;
  TCCCallbackSet FSavedCallbacks{};
};

// The name has quotes and a character outside ASCII, which the file must escape and encode without
// loss. The second run's objects have handles of their own, so references are compared with the
// objects of that run, never with handles of the first.
TEST_F(EngineConnectionStore, ASavedConnectionComesBackInTheNextRun)
{
  const TDeverirHandle first = Run();
  const TDeverirHandle server = AddPostgreSql(first, u"Sales \"EU\" ✓"_s);
  {
    // A second profile, made the active one.
    const TDeverirHandle writer = Engine::BeginAccess(server, TAccessKind::ReadWrite);
    const TDeverirHandle profile = Engine::InsertNewObject(writer, Engine::ServerProp::Profiles,
                                                           Engine::SettingsTypeOf(TServerKind::PostgreSql), -1);
    // The server refers to one of its own profiles by handle. A handle means nothing in the next
    // run, so the store has to keep the reference in another form and resolve it on reading.
    Engine::WriteProperty(writer, Engine::ServerProp::ActiveSettings, Engine::THandleRef{profile}, -1);
    // This colour has its top bit set and does not fit a signed 32-bit number, so it would come
    // back changed if it were stored as one.
    Engine::WriteProperty(writer, Engine::ServerProp::LabelColor, uint32_t(0xFF8800FF), -1);
    Engine::EndAccess(writer);
  }
  ASSERT_TRUE(QFileInfo::exists(Engine::ConnectionStoreFile()));
  // Qt also reports what the current user may do, which on Unix repeats the owner's rights here.
  // With those two bits masked out, exactly reading and writing by the owner must remain: no
  // rights for the group or others, and no right to execute.
  EXPECT_EQ(QFile(Engine::ConnectionStoreFile()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  const TDeverirHandle second = Run();
  ASSERT_NE(second, first);
  const TObjectList connections = StoredConnections(second);
  ASSERT_EQ(connections.size(), 1u);
  const TDeverirHandle again = connections[0];
  EXPECT_EQ(Engine::ObjectTypeOf(again), Engine::ServerTypeOf(TServerKind::PostgreSql));
  EXPECT_EQ(StoreHeld<QString>(again, Engine::ServerProp::Name), u"Sales \"EU\" ✓"_s);
  EXPECT_EQ(StoreHeld<uint32_t>(again, Engine::ServerProp::LabelColor), 0xFF8800FFu);

  const TDeverirHandle settings = StoreHandleOf(again, Engine::ServerProp::DefaultSettings);
  const auto number = [](int key) { return Engine::SettingsProperty(TServerKind::PostgreSql, key); };
  EXPECT_EQ(StoreHeld<QString>(settings, number(Engine::SettingsKey::Hostname)), u"db.example.org"_s);
  EXPECT_EQ(StoreHeld<uint32_t>(settings, number(Engine::SettingsKey::Port)), 5433u);
  EXPECT_EQ(StoreHeld<QString>(settings, number(Engine::SettingsKey::Username)), u"analyst"_s);
  // The enciphered form came back as it was written, and deciphers to the password.
  const QString enciphered = StoreHeld<QString>(settings, number(Engine::SettingsKey::Password));
  // This works only because EncryptText gives the same result each time for the same text.
  EXPECT_EQ(enciphered, QString::fromUtf8(Engine::EncryptText(StoreSecret.toUtf8())));
  // The profile is the active settings again, and the tunnels are there as for a new connection.
  const TObjectList profiles = StoreHeld<TObjectList>(again, Engine::ServerProp::Profiles);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(StoreHandleOf(again, Engine::ServerProp::ActiveSettings), profiles[0]);
  EXPECT_NE(StoreHandleOf(settings, 36), 0u); // SSH tunnel
  EXPECT_EQ(Engine::ObjectTypeOf(StoreHandleOf(settings, 36)), ObjectTypeNumber::SSHTunnel);
}

// Neither the password nor its hexadecimal or Base64 text lies in any file of the user's
// configuration and data folders.
void ExpectNoPasswordBytesInTheUsersFolders()
{
  const QByteArray plain = StoreSecret.toUtf8();
  // Hexadecimal is searched in both cases because contains compares bytes and tells upper from
  // lower case.
  const QList<QByteArray> forms{plain, plain.toHex(), plain.toHex().toUpper(), plain.toBase64()};
  int files = 0;
  // The generic locations are the parents of the programs' own folders, so together with the
  // recursion this also finds a password written to a file other than the store.
  for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
    QDirIterator it(QStandardPaths::writableLocation(location), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
      const QByteArray contents = file.readAll();
      for (const QByteArray& form : forms)
        EXPECT_FALSE(contents.contains(form)) << file.fileName().toStdString();
      ++files;
    }
  }
  // If no file had been read, the loop would have proved nothing.
  EXPECT_GT(files, 0);
}

TEST_F(EngineConnectionStore, NoPasswordBytesLieInTheUsersFolders)
{
  // The connection is saved with its password, so the store file is among the files searched.
  AddPostgreSql(Run(), u"Sales"_s);
  ExpectNoPasswordBytesInTheUsersFolders();
}

// Every string of the stored form that equals from, replaced by to.
QJsonValue WithTextReplaced(const QJsonValue& value, const QString& from, const QString& to)
{
  // Only a whole string that equals from is replaced, not a part of a longer one, and the keys of
  // objects are left alone.
  if (value.isString())
    return value.toString() == from ? QJsonValue(to) : value;
  if (value.isArray()) {
    // toArray and toObject give copies, so the replacement is made in the copy and returned; the
    // caller's value does not change.
    QJsonArray array = value.toArray();
    for (auto it = array.begin(); it != array.end(); ++it)
      *it = WithTextReplaced(*it, from, to);
    return array;
  }
  if (value.isObject()) {
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      it.value() = WithTextReplaced(it.value(), from, to);
    return object;
  }
  // Numbers, booleans and null cannot hold the text and pass through unchanged.
  return value;
}

// A missing file, or one that does not hold a JSON object, gives an empty object. Reading
// "version" from that yields 0, so the checks of its callers fail without a crash.
QJsonObject StoreFileRoot()
{
  QFile file(Engine::ConnectionStoreFile());
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Saves a connection with two secrets in the current form, turns the file back into version 1 by
// replacing the enciphered texts, and lets a new run read it. That run must give both secrets in
// the current form and also have rewritten the file.
TEST_F(EngineConnectionStore, SecretsUnderTheOldBuiltInKeyAreRewrittenOnce)
{
  const TDeverirHandle server = AddPostgreSql(Run(), u"Sales"_s);
  // The tunnel belongs to the default settings and is present from the start, so it only has to be
  // looked up. It provides a second secret, stored deeper in the file than the first.
  const TDeverirHandle tunnel = StoreHandleOf(StoreHandleOf(server, Engine::ServerProp::DefaultSettings), 36);
  Engine::TObjectWriter(tunnel).Set(5, true); // the SSH password's save box
  {
    const TDeverirHandle writer = Engine::BeginAccess(tunnel, TAccessKind::ReadWrite);
    Engine::WriteEncryptedText(writer, 4, StoreSecret, -1); // the SSH password
    Engine::EndAccess(writer);
  }
  // The file as an earlier version wrote it: both secrets scrambled under the built-in key.
  const QString current = QString::fromUtf8(Engine::EncryptText(StoreSecret.toUtf8()));
  // Must match the old form to the letter, uppercase hexadecimal of the scrambled UTF-8 bytes,
  // because the search further down looks for this exact text.
  const QString old =
    QString::fromLatin1(ScrambleBytes(StoreSecret.toUtf8(), BuiltInEngineSecretKeyText()).toHex().toUpper());
  // The same password stands in both places and EncryptText repeats itself, so one replacement
  // turns both.
  QJsonObject root = WithTextReplaced(StoreFileRoot(), current, old).toObject();
  root.insert(u"version"_s, 1);
  {
    QFile file(Engine::ConnectionStoreFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
  }
  // Two occurrences show that both secrets were found and replaced. With none, the file would
  // still be in the current form and the rest would pass without any conversion.
  ASSERT_EQ(QJsonDocument(root).toJson().count(old.toLatin1()), 2);

  const TObjectList connections = StoredConnections(Run());
  ASSERT_EQ(connections.size(), 1u);
  const TDeverirHandle settings = StoreHandleOf(connections[0], Engine::ServerProp::DefaultSettings);
  const int32_t password = Engine::SettingsProperty(TServerKind::PostgreSql, Engine::SettingsKey::Password);
  // The database password and the SSH password sit in different objects under different property
  // numbers, and each is checked for its stored form and its plain text.
  for (const auto& [holder, number] : {std::pair{settings, password}, std::pair{StoreHandleOf(settings, 36), 4}}) {
    const QString held = StoreHeld<QString>(holder, number);
    EXPECT_EQ(held, current) << number;
    EXPECT_EQ(QString::fromUtf8(Engine::DecryptText(held.toUtf8())), StoreSecret) << number;
  }
  // Written again at once, in the current format, with no secret left in the old form.
  const QJsonObject rewritten = StoreFileRoot();
  EXPECT_EQ(rewritten.value(u"version"_s).toInt(), 2);
  EXPECT_FALSE(QJsonDocument(rewritten).toJson().contains(old.toLatin1()));
  ExpectNoPasswordBytesInTheUsersFolders();
}

TEST_F(EngineConnectionStore, AnUnreadableFileIsNamedAndKept)
{
  const QString path = Engine::ConnectionStoreFile();
  // No connection has been saved in this test, so the folder may not exist yet, and QFile does not
  // create one.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The error, two commas in a row, is on the third line of the text, which is the line the
  // message must name.
  const QByteArray broken =
    "{\n  \"format\": \"deverir-dravent connections\",\n  \"connections\": [ {\"type\": 801,, ]\n}";
  {
    // The block closes the file, so its contents are on disk before the run reads them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
  }
  QString error;
  const TDeverirHandle project = Run(&error);
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
  EXPECT_TRUE(error.contains(u"line 3"_s)) << error.toStdString();
  EXPECT_TRUE(StoredConnections(project).empty());

  // A connection made now is not written over the file, which keeps what it holds.
  AddPostgreSql(project, u"New"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte by byte: even a rewrite with the same meaning would fail.
  EXPECT_EQ(file.readAll(), broken);
}

// The messages the program's error callback was given.
std::vector<QString>& PoppedStoreErrors()
{
  // A static, because the callback is a plain function pointer and its lambda can capture nothing.
  // It outlives each case and so has to be cleared by hand.
  static std::vector<QString> popped;
  return popped;
}

// Fetching a context, as the program does before a background command, reads the user's saved
// connections into its local project; a store that cannot be read reaches the program's error
// callback with the file's name, and no store at all is no error.
TEST_F(EngineConnectionStore, FetchingAContextReadsTheSavedConnectionsAndTellsAStoreThatCannotBeRead)
{
  // A copy of the program's set with only PopError exchanged. Registering it replaces the set from
  // SetUp, and TearDown restores the one from before the test.
  TCCCallbackSet callbacks = EngineCallbackSet();
  callbacks.PopError = [](void*, int32_t, const char* message) {
    PoppedStoreErrors().push_back(QString::fromUtf8(message));
  };
  Engine::RegisterCallbacks(&callbacks);
  const QString path = Engine::ConnectionStoreFile();
  // Store prepares the file for a case, Connections lists the names expected afterwards, and Told
  // says whether the error callback must have been called.
  const struct {
    const char* Name;
    std::function<void()> Store;
    QStringList Connections;
    bool Told;
  } cases[] = {
    {"a saved connection", [this] { AddPostgreSql(Run(), u"Sales"_s); }, {u"Sales"_s}, false},
    {"no store", [path] { QFile::remove(path); }, {}, false},
    {"a store cut short",
     [path] {
       QFile file(path);
       ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
       file.write(R"({"format": "deverir-dravent connections", "connections": [ {"type": 801,)");
     },
     {},
     true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts without the file the one before it left.
    QFile::remove(path);
    // An ASSERT inside the lambda ends only the lambda; this wrapper makes it end the test.
    ASSERT_NO_FATAL_FAILURE(c.Store());
    // Cleared after Store, since preparing the first case performs a run of its own whose messages
    // do not count.
    PoppedStoreErrors().clear();
    // Run is not used here because it calls FetchLocalProject itself, while this test is about
    // FetchContext doing the reading.
    FContexts.push_back(Engine::ContextCreate(112));
    Engine::FetchContext(FContexts.back(), 1);
    QStringList names;
    for (const TDeverirHandle connection : StoredConnections(StoreLocalProject(FContexts.back())))
      names << StoreHeld<QString>(connection, Engine::ServerProp::Name);
    EXPECT_EQ(names, c.Connections);
    if (c.Told) {
      // ASSERT, because front() needs an element.
      ASSERT_EQ(PoppedStoreErrors().size(), 1u);
      EXPECT_TRUE(PoppedStoreErrors().front().contains(QDir::toNativeSeparators(path)))
        << PoppedStoreErrors().front().toStdString();
    } else {
      // The text after << is evaluated only when the check fails, and then the list is not empty,
      // so front() is not called on an empty one.
      EXPECT_TRUE(PoppedStoreErrors().empty()) << PoppedStoreErrors().front().toStdString();
    }
  }
}

TEST_F(EngineConnectionStore, FilesThatAreNotConnectionsAreRefused)
{
  const QString path = Engine::ConnectionStoreFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The first is valid JSON but no object. The second has the right shape and an accepted version
  // but a foreign format name. The third is of this format with version 99, above the 2 written at
  // present.
  const QByteArray cases[] = {
    "[1, 2, 3]",
    R"({"format": "something else", "version": 1, "connections": []})",
    R"({"format": "deverir-dravent connections", "version": 99, "connections": []})",
  };
  for (const QByteArray& contents : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    // Closed before the run, so that no part of the contents is still in the buffer.
    file.close();
    QString error;
    Run(&error);
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << contents.constData();
  }
}

// With two connections saved, the test also shows that removing one leaves the other in the file.
TEST_F(EngineConnectionStore, ARemovedConnectionStaysRemoved)
{
  const TDeverirHandle project = Run();
  const TDeverirHandle sales = AddPostgreSql(project, u"Sales"_s);
  AddPostgreSql(project, u"Stock"_s);
  {
    const TDeverirHandle writer = Engine::BeginAccess(project, TAccessKind::ReadWrite);
    Engine::RemoveObject(FContexts.back(), writer, Engine::ProjectProp::Children, sales, true);
    Engine::EndAccess(writer);
  }
  const TObjectList connections = StoredConnections(Run());
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(StoreHeld<QString>(connections[0], Engine::ServerProp::Name), u"Stock"_s);
}

// A refused insertion gives the handle 0. A settings object is refused under the project's
// children, while a server of each kind, looped over by number, gets a handle.
TEST_F(EngineConnectionStore, AProjectTakesConnectionsOnly)
{
  const TDeverirHandle project = Run();
  const TDeverirHandle writer = Engine::BeginAccess(project, TAccessKind::ReadWrite);
  EXPECT_EQ(
    Engine::InsertNewObject(writer, Engine::ProjectProp::Children, Engine::SettingsTypeOf(TServerKind::MySql), -1), 0u);
  for (int kind = 0; kind < Engine::ServerKindCount; ++kind)
    EXPECT_NE(
      Engine::InsertNewObject(writer, Engine::ProjectProp::Children, Engine::ServerTypeOf(TServerKind(kind)), -1), 0u)
      << kind;
  Engine::EndAccess(writer);
}

TEST_F(EngineConnectionStore, GroupsAndTheirConnectionsComeBackInTheNextRun)
{
  const TDeverirHandle first = Run();
  const TDeverirHandle sales = AddPostgreSql(first, u"Sales"_s);
  AddPostgreSql(first, u"Loose"_s);
  TDeverirHandle group = 0;
  {
    Engine::TObjectWriter project(first);
    group = project.NewChild(Engine::ProjectProp::ServerVirtualGroups, ObjectTypeNumber::VirtualGroup);
  }
  Engine::TObjectWriter(group).Set(Engine::VirtualGroupProp::Name, u"Reporting ✓"_s);
  // The link is kept on both sides: the connection names its group and the group lists its
  // connection. Both are set here, and both are checked in the next run.
  Engine::TObjectWriter(sales).Set(Engine::ServerProp::VirtualGroup, Engine::THandleRef{group});
  Engine::TObjectWriter(group).Add(Engine::VirtualGroupProp::Objects, Engine::THandleRef{sales});

  const TDeverirHandle second = Run();
  const TObjectList groups = StoreHeld<TObjectList>(second, Engine::ProjectProp::ServerVirtualGroups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(StoreHeld<QString>(groups[0], Engine::VirtualGroupProp::Name), u"Reporting ✓"_s);
  const TObjectList connections = StoredConnections(second);
  ASSERT_EQ(connections.size(), 2u);
  // The connections keep their order, so the first is Sales in its group and the second is the
  // loose one, whose group reads as 0.
  EXPECT_EQ(StoreHandleOf(connections[0], Engine::ServerProp::VirtualGroup), groups[0]);
  EXPECT_EQ(StoreHandleOf(connections[1], Engine::ServerProp::VirtualGroup), 0u);
  EXPECT_EQ(StoreHeld<Engine::THandleList>(groups[0], Engine::VirtualGroupProp::Objects).Items,
            TObjectList{connections[0]});

  // Renaming the group alone is saved too.
  Engine::TObjectWriter(groups[0]).Set(Engine::VirtualGroupProp::Name, u"Finance"_s);
  const TObjectList third = StoreHeld<TObjectList>(Run(), Engine::ProjectProp::ServerVirtualGroups);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(StoreHeld<QString>(third[0], Engine::VirtualGroupProp::Name), u"Finance"_s);
}

} // namespace
