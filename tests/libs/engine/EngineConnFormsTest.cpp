// The connection dialog's form services: a dirty copy that reaches the saved connections only on
// a save, tests that connect for real (through SSH tunnels and with SSL where asked), URIs
// without secrets. The rows that need a server run under scripts/with-test-servers.sh and skip
// without it.
#include "services/EngineConnForms.h"
#include "sql/EngineConnectionStore.h"
#include "services/EngineFormServices.h"
#include "store/EngineNotifications.h"
#include "sql/EngineSshTunnel.h"

#include "SavedConnections.h"
#include "support/TestServers.h"
#include "support/Waiting.h"

#include "ccrecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;
using Engine::TTestConnectionStatus;

// Searches backwards, since ConnFormKind maps only from a form type to a server kind. The first
// match wins, and 0 means that no connection form exists for the kind.
int32_t FormTypeOf(TServerKind kind)
{
  for (int32_t type = Engine::FormTypeConnFormFirst; type <= Engine::FormTypeConnFormLast; ++type)
    if (Engine::ConnFormKind(type) == kind)
      return type;
  return 0;
}

// The failures and progress texts that the tests of a form service report.
struct TTestMessages {
  // Guards Items, because a connection test may run on another thread than the one that reads the
  // messages, as the cancel test does.
  std::mutex Lock;
  // Pairs of notification name and message text, in the order in which they arrive.
  std::vector<std::pair<std::string, QString>> Items;
};

// One list for the whole program, shared by the receiver function and the fixture. SetUp empties
// it, so no test sees the messages of the one before.
TTestMessages& TestMessages()
{
  static TTestMessages messages;
  return messages;
}

void ReceiveTestMessage(void*, void*, const char*, const char* name, TDeverirHandle, void* userInfo, void*)
{
  const auto* record = static_cast<const STConnFormTestMessage*>(userInfo);
  const std::lock_guard lock(TestMessages().Lock);
  // A missing record or a missing message is kept as an empty text, so the arrival is still noted
  // under its name.
  TestMessages().Items.emplace_back(name, QString::fromUtf8(record && record->message ? record->message : ""));
}

// The settings to write into a connection's settings: by settings key, and into the SSH and SSL
// sub-objects by their property numbers.
struct TFill {
  // Keyed by the settings key common to all kinds; WriteFill turns it into the property number of
  // the kind at hand.
  std::map<int, Engine::TPropertyValue> Settings;
  // The tests use 0 for the host, 1 for the port, 2 for the user, 3 for the method and 8 for the
  // key file. The secrets 4 and 6 have members of their own below.
  std::map<int, Engine::TPropertyValue> Ssh;
  std::map<int, Engine::TPropertyValue> Ssl;
  // Written enciphered, as the program writes secrets.
  QString Password;
  // Goes into property 4 of the SSH sub-object.
  QString SshPassword;
  // Goes into property 6 of the SSH sub-object; it opens the key file and is not sent as a login
  // password.
  QString SshPassphrase;
};

// Writes in three steps, each with its own access: the settings object itself, then the SSH and
// the SSL sub-objects it refers to. Settings that the fill does not name keep their values.
void WriteFill(TServerKind kind, TDeverirHandle settings, const TFill& fill)
{
  const auto write = [](TDeverirHandle object, const std::map<int, Engine::TPropertyValue>& values,
                        std::initializer_list<std::pair<int, QString>> secrets) {
    const TDeverirHandle writer = Engine::BeginAccess(object, Engine::TAccessKind::ReadWrite);
    // This assertion leaves only the lambda. The test is marked as failed, but WriteFill goes on
    // with the next object.
    ASSERT_NE(writer, 0u);
    for (const auto& [number, value] : values)
      Engine::WriteProperty(writer, number, value, -1);
    // An empty secret is skipped and not written as empty, so a fill can set a password but never
    // clear one. The edit test relies on this to leave the stored password alone.
    for (const auto& [number, secret] : secrets)
      if (!secret.isEmpty())
        Engine::WriteEncryptedText(writer, number, secret, -1);
    Engine::EndAccess(writer);
  };
  // The same key has a different property number for each server kind, so the map is rebuilt with
  // the numbers of this kind.
  std::map<int, Engine::TPropertyValue> byNumber;
  for (const auto& [key, value] : fill.Settings)
    byNumber[Engine::SettingsProperty(kind, key)] = value;
  write(settings, byNumber, {{Engine::SettingsProperty(kind, Engine::SettingsKey::Password), fill.Password}});
  const size_t column = size_t(kind);
  // The table has one column for each server kind, and a negative number means that the kind has
  // no such sub-object. The fill's SSH values are then dropped without a message.
  if (const int8_t ssh = ServerSettingsNumbers::Structure.SSHTunnel[column]; ssh >= 0)
    write(HeldValue<Engine::THandleRef>(settings, ssh).Handle, fill.Ssh,
          {{4, fill.SshPassword}, {6, fill.SshPassphrase}});
  if (const int8_t ssl = ServerSettingsNumbers::Structure.SSL[column]; ssl >= 0)
    write(HeldValue<Engine::THandleRef>(settings, ssl).Handle, fill.Ssl, {});
}

// Setting keys that the tests write beyond those the engine names.
namespace ConnFormKey {
// These are settings keys like the engine's own and not property numbers, so they too pass through
// SettingsProperty.
constexpr int UseHTTP = 36, UseSSH = 37, UseSSL = 38, ConnectionString = 67, DataSourceName = 68;
}

// Keeps the saved connections, the observers and the open forms of one test. The helpers below
// open a form and give its dirty copy; the tests write into that copy and then save it, export it
// or test it.
class EngineConnForms : public testing::Test {
protected:
  void SetUp() override
  {
    // Removed before and after each test: a host key recorded by one test would otherwise decide
    // whether the next one is asked about it.
    QFile::remove(Engine::SshKnownHostsFile());
    FCenter = Engine::NotificationCenterCreate(FSaved.Context(), ReceiveTestMessage);
    // Only failures and progress texts are observed; ReceiveTestMessage stores both and Failure
    // picks out the failures.
    for (const char* name : {"CCConnFormTestConnectionFailed", "CCConnFormTestConnectionMessageChanged"})
      Engine::NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    const std::lock_guard lock(TestMessages().Lock);
    TestMessages().Items.clear();
  }
  void TearDown() override
  {
    // The forms are deleted while the notification center and the context still exist.
    for (const TDeverirHandle form : FForms)
      Engine::DeleteFormService(form);
    Engine::NotificationCenterFree(FCenter);
    // The question may be a lambda that refers to local variables of the finished test, so it must
    // not stay installed.
    Engine::SetConnectionHostKeyQuestion({});
    QFile::remove(Engine::SshKnownHostsFile());
  }

  // An open form service of the kind for a new connection in the project.
  TDeverirHandle NewConnectionForm(TServerKind kind)
  {
    // The order counts: the form is created for the kind, bound to the project that will hold the
    // connection, given its new object, and only then opened.
    const TDeverirHandle form = Engine::CreateFormService(FSaved.Context(), FormTypeOf(kind));
    Engine::SetFormServiceUsingHolder(FSaved.Context(), form, FSaved.Project());
    Engine::DesignFormPrepareNewObject(FSaved.Context(), form, FSaved.Project(), Engine::ServerTypeOf(kind));
    Engine::OpenFormService(FSaved.Context(), form);
    // Remembered here, so that TearDown deletes the form even when an assertion ends the test
    // early.
    FForms.push_back(form);
    return form;
  }
  TDeverirHandle EditForm(TServerKind kind, TDeverirHandle server, bool duplicate)
  {
    const TDeverirHandle form = Engine::CreateFormService(FSaved.Context(), FormTypeOf(kind));
    // Both ways start from the same saved connection. The form of a duplicate saves a further
    // connection, while the form of an existing one writes back into it.
    if (duplicate)
      Engine::DesignFormPrepareDuplicateObject(FSaved.Context(), form, server);
    else
      Engine::DesignFormPrepareExistingObject(FSaved.Context(), form, server);
    Engine::OpenFormService(FSaved.Context(), form);
    // Unlike a new connection, this one has saved values, which the form fetches into its copy
    // before a test may change them.
    EXPECT_TRUE(Engine::DesignFormFetch(FSaved.Context(), form));
    FForms.push_back(form);
    return form;
  }
  // The copy that the form edits. What is written here stays out of the saved connections until
  // DesignFormSave.
  TDeverirHandle Dirty(TDeverirHandle form) { return Engine::DesignFormGetDirtyObjectRef(FSaved.Context(), form); }
  static TDeverirHandle ActiveSettings(TDeverirHandle server)
  {
    // A server can have several settings objects, its main one and its profiles; this is the one
    // in use.
    return HeldValue<Engine::THandleRef>(server, Engine::ServerProp::ActiveSettings).Handle;
  }
  Engine::TObjectList Saved() const { return ListOf(FSaved.Project(), Engine::ProjectProp::Children); }
  // The first failure since the list was last emptied, or an empty text if there was none. A test
  // that connects several times has to empty the list in between, or it reads the older failure
  // again.
  static QString Failure()
  {
    const std::lock_guard lock(TestMessages().Lock);
    for (const auto& [name, message] : TestMessages().Items)
      if (name == "CCConnFormTestConnectionFailed")
        return message;
    return {};
  }

  SavedConnections FSaved;
  TDeverirHandle FCenter = 0;
  std::vector<TDeverirHandle> FForms;
};

// Follows one new connection through its whole life: prepared twice, filled, saved, searched for
// in the store file, and read again by a second context.
TEST_F(EngineConnForms, NewConnectionReachesTheStoreOnlyWhenSavedAndKeepsItsPasswordEnciphered)
{
  const TDeverirHandle form = NewConnectionForm(TServerKind::PostgreSql);
  const TDeverirHandle dirty = Dirty(form);
  ASSERT_NE(dirty, 0u);
  // The dialog writes the service provider between two prepares of the same new connection.
  const TDeverirHandle settings = ActiveSettings(dirty);
  // Written before the second prepare on purpose: that call must find the object already prepared
  // and keep it with its values, not start a fresh one.
  WriteFill(TServerKind::PostgreSql, settings, {{{0, int32_t(2)}}, {}, {}, {}, {}, {}});
  Engine::DesignFormPrepareNewObject(FSaved.Context(), form, FSaved.Project(),
                                     Engine::ServerTypeOf(TServerKind::PostgreSql));
  ASSERT_EQ(Dirty(form), dirty);
  EXPECT_EQ(HeldValue<int32_t>(settings, Engine::SettingsProperty(TServerKind::PostgreSql, 0)), 2);

  Engine::TObjectWriter(dirty).Set(Engine::ServerProp::Name, u"Sales"_s);
  WriteFill(TServerKind::PostgreSql, settings,
            {{{Engine::SettingsKey::Hostname, u"db.example"_s}, {Engine::SettingsKey::Username, u"ann"_s}},
             {},
             {},
             u"Pässword-9"_s,
             {},
             {}});
  EXPECT_TRUE(Saved().empty()) << "nothing typed reaches the saved connections before a save";

  ASSERT_EQ(Engine::DesignFormSave(FSaved.Context(), form, 1), CC_DESIGN_FORM_SAVE_OK);
  ASSERT_EQ(Saved().size(), 1u);
  const TDeverirHandle server = Saved().front();
  // After the save the form refers to the saved connection as its context object, so a further
  // save would concern that one.
  EXPECT_EQ(Engine::DesignFormGetContextObjectRef(FSaved.Context(), form), server);
  EXPECT_EQ(NameOf(server), u"Sales"_s);

  // The raw bytes of the file are searched, independent of the code that reads the store. Finding
  // the host name proves that the connection is in the file, which gives the missing password its
  // meaning.
  QFile file(Engine::ConnectionStoreFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  EXPECT_TRUE(stored.contains("db.example"));
  EXPECT_FALSE(stored.contains("Pässword-9")) << "the password is written enciphered only";

  // A new run lists it with its password.
  const TDeverirHandle context = Engine::ContextCreate(112);
  // Property 3 of the context object refers to its project. This project belongs to a second
  // context and starts out apart from FSaved, so what it lists has been read from the store file.
  const TDeverirHandle project =
    std::get<Engine::THandleRef>(*Engine::ReadObjectProperty(Engine::ContextObject(context), 3)).Handle;
  QString error;
  ASSERT_TRUE(Engine::FetchLocalProject(context, project, error)) << error.toStdString();
  const TDeverirHandle listed = ObjectNamed(ListOf(project, Engine::ProjectProp::Children), u"Sales"_s);
  ASSERT_NE(listed, 0u);
  Engine::TConnectionSettings connection;
  // Reading the settings back deciphers the password, which shows that it was stored in a form
  // that a new run can use.
  ASSERT_TRUE(Engine::ServerConnectionSettings(listed, {}, connection, error));
  EXPECT_EQ(connection.Host, u"db.example"_s);
  EXPECT_EQ(connection.Password, u"Pässword-9"_s);
  // The project is forgotten while its context still exists, and the context is released
  // afterwards.
  Engine::ForgetLocalProject(project);
  Engine::ContextRelease(context);
}

// Saving is the point at which a string with a password has to be stopped, because a connection
// string, unlike the password setting, would be stored as readable text.
TEST_F(EngineConnForms, AnOdbcConnectionStringThatCouldNotBeUsedIsNotSaved)
{
  struct TCase {
    const char* Name;
    const char* ConnectionString;
    // Empty: saved.
    const char* Refusal;
    // Comes last and has a default, so rows about the connection string can leave it out.
    const char* DataSourceName = "";
  };
  // A password can come in through two fields: as PWD in the connection string, or in a whole
  // connection string typed where the data source name belongs. Both are refused. Without either
  // password, a string of known members and a plain data source name are saved.
  const TCase cases[] = {
    {"password in the string", "Driver={SQLite3};Database=x;PWD=hunter2", "holds a password (PWD)"},
    {"keyword beyond the members", "Driver={SQLite3};Database=x;Trace=Yes", "keyword TRACE"},
    {"neither data source nor driver", "Database=x", "names neither a data source (DSN) nor a driver"},
    {"members only", "Driver={SQLite3};Database=x", ""},
    {"a connection string typed as the data source name", "", "data source name holds", "Sales;PWD=hunter2"},
    {"a data source name", "", "", "Sales"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made anew for each row, so that exactly one message can be expected from a refused row.
    const TShownErrors shown;
    // Counted for each row, because the rows that are accepted leave their connection in the
    // project.
    const size_t before = Saved().size();
    const TDeverirHandle form = NewConnectionForm(TServerKind::Odbc);
    WriteFill(TServerKind::Odbc, ActiveSettings(Dirty(form)),
              {{{ConnFormKey::ConnectionString, QString::fromUtf8(c.ConnectionString)},
                {ConnFormKey::DataSourceName, QString::fromUtf8(c.DataSourceName)}},
               {}, {}, {}, {}, {}});
    const int32_t result = Engine::DesignFormSave(FSaved.Context(), form, 1);
    if (*c.Refusal == 0) {
      EXPECT_EQ(result, CC_DESIGN_FORM_SAVE_OK);
      EXPECT_EQ(Saved().size(), before + 1);
      EXPECT_TRUE(shown.Messages.empty()) << shown.Text();
      continue;
    }
    EXPECT_EQ(result, CC_DESIGN_FORM_SAVE_FAILED);
    EXPECT_EQ(Saved().size(), before) << "nothing saved";
    // The refusal must be shown once: it starts with a fixed sentence, names the keyword or field
    // at fault, and does not repeat the value.
    ASSERT_EQ(shown.Messages.size(), 1u);
    EXPECT_TRUE(shown.Messages.front().starts_with("The ODBC settings cannot be used: ")) << shown.Text();
    EXPECT_NE(shown.Messages.front().find(c.Refusal), std::string::npos) << shown.Text();
    EXPECT_EQ(shown.Messages.front().find("hunter2"), std::string::npos) << "the password is never shown";
    QFile file(Engine::ConnectionStoreFile());
    // The file may not exist yet when nothing has been saved. The open then fails and the
    // condition is false, which passes as well.
    EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("hunter2"));
  }
}

// The same saved connection is opened twice, first to change it in place and then to copy it, and
// its password must survive both.
TEST_F(EngineConnForms, EditWritesTheCopyBackAndDuplicateSavesANewConnection)
{
  const TDeverirHandle server =
    FSaved.Add(TServerKind::MySql, u"Shop"_s, {u"h1"_s, 3306, u"u"_s, u"secret"_s, u"db"_s});
  const TDeverirHandle edit = EditForm(TServerKind::MySql, server, false);
  const TDeverirHandle dirty = Dirty(edit);
  ASSERT_NE(dirty, 0u);
  ASSERT_NE(dirty, server);
  // Only the host is filled in. The empty password of the fill is not written, so the copy keeps
  // the one it was fetched with.
  WriteFill(TServerKind::MySql, ActiveSettings(dirty),
            {{{Engine::SettingsKey::Hostname, u"h2"_s}}, {}, {}, {}, {}, {}});
  QString error;
  Engine::TConnectionSettings before;
  // Reads the saved server object and not the form, so it sees the host that a user of the
  // connection would get at this moment.
  ASSERT_TRUE(Engine::ServerConnectionSettings(server, {}, before, error));
  EXPECT_EQ(before.Host, u"h1"_s) << "the saved connection changes only on a save";

  ASSERT_EQ(Engine::DesignFormSave(FSaved.Context(), edit, 0), CC_DESIGN_FORM_SAVE_OK);
  Engine::TConnectionSettings after;
  ASSERT_TRUE(Engine::ServerConnectionSettings(server, {}, after, error));
  EXPECT_EQ(after.Host, u"h2"_s);
  EXPECT_EQ(after.Password, u"secret"_s) << "a password left alone stays";
  // Still one connection: the save went into the existing object and added none.
  EXPECT_EQ(Saved().size(), 1u);

  const TDeverirHandle duplicate = EditForm(TServerKind::MySql, server, true);
  // The copy gets a name of its own, by which the list below tells the two apart.
  Engine::TObjectWriter(Dirty(duplicate)).Set(Engine::ServerProp::Name, u"Shop 2"_s);
  ASSERT_EQ(Engine::DesignFormSave(FSaved.Context(), duplicate, 1), CC_DESIGN_FORM_SAVE_OK);
  EXPECT_EQ(NamesOf(Saved()), (QStringList{u"Shop"_s, u"Shop 2"_s}));
  Engine::TConnectionSettings copied;
  // The new connection is the last child of the project, as the list of names just checked
  // confirms.
  ASSERT_TRUE(Engine::ServerConnectionSettings(Saved().back(), {}, copied, error));
  EXPECT_EQ(copied.Password, u"secret"_s);
}

// Exports a filled form in both URI forms and reads the program's own form back into a second form
// service.
TEST_F(EngineConnForms, UrisCarryNoSecretAndReadBackIntoAnotherForm)
{
  const TDeverirHandle form = NewConnectionForm(TServerKind::PostgreSql);
  // Both passwords contain the word "Secret", so one search in the exported URI covers the
  // database password and the SSH password.
  WriteFill(TServerKind::PostgreSql, ActiveSettings(Dirty(form)),
            {{{Engine::SettingsKey::Hostname, u"pg.example"_s},
              {Engine::SettingsKey::Port, uint32_t(6543)},
              {Engine::SettingsKey::Username, u"ann"_s},
              {Engine::SettingsKey::InitialDatabase, u"sales"_s},
              {ConnFormKey::UseSSH, true}},
             {{0, u"jump.example"_s}, {1, uint32_t(2222)}},
             {},
             u"Top-Secret"_s,
             u"Ssh-Secret"_s,
             {}});
  char* deverir = Engine::ConnFormExportToDeverirURI(FSaved.Context(), form, 0);
  char* database = Engine::ConnFormExportToURI(FSaved.Context(), form, 0);
  // Both texts are owned by the caller and are given back with FreeString once they are copied.
  ASSERT_TRUE(deverir && database);
  const QString deverirUri = QString::fromUtf8(deverir);
  // The database's own URI has room for user, host, port and database. It shows neither the
  // password nor the SSH tunnel.
  EXPECT_EQ(QString::fromUtf8(database), u"postgresql://ann@pg.example:6543/sales"_s);
  Engine::FreeString(deverir);
  Engine::FreeString(database);
  EXPECT_TRUE(deverirUri.startsWith(u"deverir://bi@connection/postgresql?"_s)) << deverirUri.toStdString();
  EXPECT_FALSE(deverirUri.contains(u"Secret"_s)) << deverirUri.toStdString();

  const TDeverirHandle other = NewConnectionForm(TServerKind::PostgreSql);
  ASSERT_TRUE(Engine::ConnFormImportFromDeverirURI(FSaved.Context(), other, 0, deverirUri.toUtf8().constData()));
  Engine::TProbeSettings probe;
  QString error;
  // Read from the second form's copy, so the host, the port and the whole SSH part have travelled
  // through the URI alone. The password is empty because it was never in it.
  ASSERT_TRUE(Engine::ReadProbeSettings(ActiveSettings(Dirty(other)), probe, error));
  EXPECT_EQ(probe.Host, u"pg.example"_s);
  EXPECT_EQ(probe.Port, 6543);
  EXPECT_TRUE(probe.UseSsh);
  EXPECT_EQ(probe.Ssh.Host, u"jump.example"_s);
  EXPECT_TRUE(probe.Password.isEmpty());

  // A database URI's password is not taken; a URI of another kind changes nothing.
  ASSERT_TRUE(Engine::ConnFormImportFromURI(FSaved.Context(), other, 0, "postgres://bob:pw@h3:5433/x"));
  // The shorter scheme "postgres" is accepted too. The user from the URI has arrived, while its
  // password "pw" has been left out.
  ASSERT_TRUE(Engine::ReadProbeSettings(ActiveSettings(Dirty(other)), probe, error));
  EXPECT_EQ(probe.User, u"bob"_s);
  EXPECT_TRUE(probe.Password.isEmpty());
  // The form belongs to one server kind. A URI with another kind's scheme, an empty text, and a
  // program URI whose path names another kind are all turned down.
  EXPECT_FALSE(Engine::ConnFormImportFromURI(FSaved.Context(), other, 0, "mysql://h4/y"));
  EXPECT_FALSE(Engine::ConnFormImportFromURI(FSaved.Context(), other, 0, ""));
  EXPECT_FALSE(
    Engine::ConnFormImportFromDeverirURI(FSaved.Context(), other, 0, "deverir://bi@connection/mysql?host=h"));
}

// Profiles are further settings objects of the same server, listed beside its main settings.
TEST_F(EngineConnForms, ProfilesAreAddedCopiedWithTheirSecretsAndRenamed)
{
  const TDeverirHandle form = NewConnectionForm(TServerKind::PostgreSql);
  const TDeverirHandle dirty = Dirty(form);
  WriteFill(TServerKind::PostgreSql, ActiveSettings(dirty),
            {{{Engine::SettingsKey::Hostname, u"main.example"_s}}, {}, {}, u"Main-Secret"_s, {}, {}});
  const TDeverirHandle added = Engine::ConnFormAddProfile(FSaved.Context(), form);
  ASSERT_NE(added, 0u);
  // The source is the server's main settings: a copy of them becomes a profile like any other.
  const TDeverirHandle copy = Engine::ConnFormDuplicateProfile(FSaved.Context(), form, ActiveSettings(dirty));
  ASSERT_NE(copy, 0u);
  // New profiles are appended in the order of their making, and the main settings do not appear in
  // the list.
  EXPECT_EQ(ListOf(dirty, Engine::ServerProp::Profiles), (Engine::TObjectList{added, copy}));
  Engine::TProbeSettings probe;
  QString error;
  ASSERT_TRUE(Engine::ReadProbeSettings(copy, probe, error));
  EXPECT_EQ(probe.Host, u"main.example"_s);
  // The copied password can be deciphered from the copy itself, so the duplicate works without the
  // original.
  EXPECT_EQ(probe.Password, u"Main-Secret"_s);

  EXPECT_TRUE(Engine::ConnFormRenameProfile(FSaved.Context(), form, added, "Reporting"));
  EXPECT_EQ(NameOf(added), u"Reporting"_s);
  EXPECT_FALSE(Engine::ConnFormRenameProfile(FSaved.Context(), form, added, "  ")) << "a name of blanks is refused";
  EXPECT_FALSE(Engine::ConnFormRenameProfile(FSaved.Context(), form, ActiveSettings(dirty), "X"))
    << "the main settings are no profile";
  // Neither of the two refused names has touched the profile.
  EXPECT_EQ(NameOf(added), u"Reporting"_s);
}

// Checks the options text alone and needs no server: the SSL settings of a connection either
// become connect options for Qt's driver or are refused with a reason.
TEST(EngineConnFormSsl, DriverOptionsAndRefusals)
{
  struct TCase {
    const char* Name;
    TServerKind Kind;
    Engine::TSslOptions Ssl;
    // If this is set, only the options are compared; if it is null, only the refusal is. One
    // MariaDB row depends on the machine and therefore carries both.
    const char* Options; // nil: refused
    const char* Refusal;
  };
  // Verification is on unless it is switched off, which is why the rows about other MySQL settings
  // start from this value.
  Engine::TSslOptions verifyOff;
  verifyOff.VerifyCA = false;
  Engine::TSslOptions pgRoot;
  pgRoot.RootCert = u"/c/ca.crt"_s;
  // Built on the root certificate row, so the two differ in the mode alone: "require" replaces the
  // default "verify-full" and the certificate is still passed on.
  Engine::TSslOptions pgRequire = pgRoot;
  pgRequire.Mode = u"require"_s;
  Engine::TSslOptions pgCipher;
  pgCipher.Cipher = u"AES256"_s;
  Engine::TSslOptions pgClient = pgRoot;
  pgClient.ClientAuthentication = true;
  pgClient.ClientCert = u"/c/me.crt"_s;
  pgClient.ClientKey = u"/c/me.key"_s;
  Engine::TSslOptions myFiles = verifyOff;
  myFiles.CA = u"/c/ca.crt"_s;
  myFiles.Cipher = u"AES256-SHA"_s;
  Engine::TSslOptions myVerified;
  myVerified.CA = u"/c/ca.crt"_s;
  // Options are written as name=value pairs with ';' between them. The path /c/a;b.crt would end
  // at "/c/a" and start a second option with "b.crt", so it has to be refused.
  Engine::TSslOptions mySemicolon = verifyOff;
  mySemicolon.CA = u"/c/a;b.crt"_s;
  Engine::TSslOptions myCrl = verifyOff;
  myCrl.CRL = u"/c/x.crl"_s;
  // The servers differ in what they take: a cipher is passed on for MariaDB but refused for
  // PostgreSQL, and SQLite has no SSL at all. A setting that cannot be honoured is refused by
  // name, not dropped in silence.
  const TCase cases[] = {
    {"postgres checks fully by default", TServerKind::PostgreSql, {}, "sslmode=verify-full", nullptr},
    {"postgres root certificate", TServerKind::PostgreSql, pgRoot, "sslmode=verify-full;sslrootcert=/c/ca.crt",
     nullptr},
    {"postgres mode the user chose", TServerKind::PostgreSql, pgRequire, "sslmode=require;sslrootcert=/c/ca.crt",
     nullptr},
    {"postgres client certificate", TServerKind::PostgreSql, pgClient,
     "sslmode=verify-full;sslrootcert=/c/ca.crt;sslcert=/c/me.crt;sslkey=/c/me.key", nullptr},
    {"postgres takes no cipher", TServerKind::PostgreSql, pgCipher, nullptr, "\"Cipher\""},
    {"mariadb checks the certificate against its CA", TServerKind::MariaDb, myVerified, "SSL_CA=/c/ca.crt", nullptr},
    {"mariadb with no CA file checks against the system's CAs", TServerKind::MariaDb, {},
     QFileInfo(u"/etc/ssl/certs"_s).isDir() ? "SSL_CAPATH=/etc/ssl/certs" : nullptr, "needs a CA Certificate file"},
    {"mariadb files", TServerKind::MariaDb, myFiles, "SSL_CA=/c/ca.crt;SSL_CIPHER=AES256-SHA", nullptr},
    {"mysql without files still asks for SSL", TServerKind::MySql, verifyOff, "SSL_CIPHER=", nullptr},
    {"mysql takes no CRL", TServerKind::MySql, myCrl, nullptr, "\"CRL File\""},
    {"a value cannot split the options", TServerKind::MySql, mySemicolon, nullptr, "';'"},
    {"no SSL options for SQLite", TServerKind::Sqlite, {}, nullptr, "not available"},
  };
  for (const TCase& c : cases) {
    QString options, error;
    const bool taken = Engine::SslConnectOptions(c.Kind, c.Ssl, options, error);
    EXPECT_EQ(taken, c.Options != nullptr) << c.Name << ": " << error.toStdString();
    if (c.Options)
      EXPECT_EQ(options.toStdString(), c.Options) << c.Name;
    else
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.Refusal))) << c.Name << ": " << error.toStdString();
  }
}

// SSL ticked without any file still encrypts the session: the options that the engine gives Qt's
// driver make the client library ask the server for SSL. With verification ticked the server is
// checked against the CAs the system trusts, so the test server, whose certificate a CA of the
// test run signed, is refused.
TEST(EngineConnFormSsl, MariaDbWithoutFilesEncryptsAndVerifiesAgainstTheSystemsCAs)
{
  Engine::TConnectionSettings server;
  // Two things are needed, a MariaDB server and the mark that it was started with SSL.
  if (!TestServerSettings(Engine::TConnectionKind::MySql, server) ||
      TestServerValues("DEVERIR_TEST_MYSQL_TLS").isEmpty())
    GTEST_SKIP() << "no MariaDB server with SSL: run under scripts/with-test-servers.sh";
  // The same folder that the options refer to when no CA file is given.
  const bool systemHasCAs = QFileInfo(u"/etc/ssl/certs"_s).isDir();
  for (const bool verify : {false, true}) {
    SCOPED_TRACE(verify ? "verified" : "not verified");
    if (verify && !systemHasCAs)
      continue; // without a folder of trusted CAs the options are refused, as the table above shows
    Engine::TSslOptions ssl;
    ssl.VerifyCA = verify;
    QString options, error;
    // Both settings must yield options here; the difference shows only when the connection is
    // opened.
    ASSERT_TRUE(Engine::SslConnectOptions(TServerKind::MariaDb, ssl, options, error)) << error.toStdString();
    {
      // Lives in a block of its own, because Qt wants every QSqlDatabase and QSqlQuery of a
      // connection gone before removeDatabase is called on its name.
      QSqlDatabase database = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"ssl-without-files"_s);
      database.setHostName(server.Host);
      database.setPort(server.Port);
      database.setUserName(server.User);
      database.setPassword(server.Password);
      // Connect options take effect when the connection opens, so they are set before open.
      database.setConnectOptions(options);
      const bool opened = database.open();
      if (verify) {
        EXPECT_FALSE(opened) << "a server signed by a CA the system does not trust was accepted";
      } else {
        ASSERT_TRUE(opened) << database.lastError().text().toStdString();
        QSqlQuery query(database);
        // The status row is a name and a value. The value, column 1, names the cipher of this
        // session and is empty when the session is not encrypted.
        ASSERT_TRUE(query.exec(u"SHOW STATUS LIKE 'Ssl_cipher'"_s) && query.next());
        EXPECT_FALSE(query.value(1).toString().isEmpty()) << "the session is not encrypted";
      }
    }
    QSqlDatabase::removeDatabase(u"ssl-without-files"_s);
  }
}

// What a conformance row needs of the test servers and how it fills the connection's settings.
struct TConformanceRow {
  const char* Name;
  TServerKind Kind;
  // Environment variables that describe test servers; if one of them is empty the row is skipped,
  // not failed. A row without any runs everywhere, unless it needs Qt's ODBC driver.
  std::vector<const char*> Needs;
  // A function and not a value, so that it runs inside the test: the server variables are read
  // after the check of Needs, and files are made in the row's own temporary folder.
  std::function<TFill(const QTemporaryDir& folder)> Fill;
  // The status tells which part of the way failed: the HTTP tunnel, the SSH tunnel or the database
  // itself.
  TTestConnectionStatus Status;
  // A part of the failure's text, or of the server version on success.
  const char* Text;
};

QMap<QString, QString> ServerEnv(const char* variable) { return TestServerValues(variable); }

// The login that the other PostgreSQL rows build on. A null password takes the right one from the
// environment; another text replaces it, as the row with "wrong" does. SavePassword is set because
// a connection that does not save its password has to ask for it, and here nobody would answer.
TFill PgLogin(const char* password = nullptr)
{
  const QMap<QString, QString> pg = ServerEnv("DEVERIR_TEST_PGSQL_LOGIN");
  return {{{Engine::SettingsKey::Hostname, pg.value(u"host"_s)},
           {Engine::SettingsKey::Port, pg.value(u"port"_s).toUInt()},
           {Engine::SettingsKey::Username, pg.value(u"user"_s)},
           {Engine::SettingsKey::InitialDatabase, pg.value(u"dbname"_s)},
           {Engine::SettingsKey::SavePassword, true}},
          {},
          {},
          password ? QString::fromUtf8(password) : pg.value(u"password"_s),
          {},
          {}};
}

// Adds SSL to the plain login. The key selects which CA file of the environment goes in, "ca" or
// "wrongca", so the right and the wrong row differ in nothing else. No mode is set, which means
// the full check of the options table above.
TFill PgSsl(const char* caKey)
{
  TFill fill = PgLogin();
  fill.Settings[ConnFormKey::UseSSL] = true;
  fill.Ssl[10] = ServerEnv("DEVERIR_TEST_TLS").value(QString::fromUtf8(caKey));
  fill.Ssl[7] = true;
  return fill;
}

// Adds an SSH tunnel to the plain login. Method 0 is used with a password and method 1 with a key
// file. Null arguments take the password and port of the test's SSH server, and a null keyName
// leaves the key file unset.
TFill PgOverSsh(int method, const char* keyName, const char* password = nullptr, const char* port = nullptr)
{
  const QMap<QString, QString> ssh = ServerEnv("DEVERIR_TEST_SSH");
  TFill fill = PgLogin();
  fill.Settings[ConnFormKey::UseSSH] = true;
  fill.Ssh = {{0, ssh.value(u"host"_s)},
              {1, port ? QString::fromUtf8(port).toUInt() : ssh.value(u"port"_s).toUInt()},
              {2, ssh.value(u"user"_s)},
              {3, int32_t(method)}};
  // keyName is a key into the environment values and not a path; the path is what is found there.
  if (keyName)
    fill.Ssh[8] = ssh.value(QString::fromUtf8(keyName));
  fill.SshPassword = password ? QString::fromUtf8(password) : ssh.value(u"password"_s);
  // Only the key called "phrasekey" is given the passphrase, so the row with the plain key shows
  // that none is needed there.
  if (keyName && QByteArray(keyName) == "phrasekey")
    fill.SshPassphrase = ssh.value(u"passphrase"_s);
  return fill;
}

// The MariaDB counterpart of PgLogin, without an initial database: a connection test needs the
// login only.
TFill MariaDbLogin(const char* password = nullptr)
{
  const QMap<QString, QString> my = ServerEnv("DEVERIR_TEST_MYSQL");
  return {{{Engine::SettingsKey::Hostname, my.value(u"host"_s)},
           {Engine::SettingsKey::Port, my.value(u"port"_s).toUInt()},
           {Engine::SettingsKey::Username, my.value(u"user"_s)},
           {Engine::SettingsKey::SavePassword, true}},
          {},
          {},
          password ? QString::fromUtf8(password) : my.value(u"password"_s),
          {},
          {}};
}

// The Redis server of the test servers, or the port beside it that nobody listens on.
TFill RedisLogin(uint32_t portOffset = 0)
{
  // The offset is added to the server's real port; the closed-port row passes 7 and expects the
  // connection to be refused.
  const QMap<QString, QString> redis = ServerEnv("DEVERIR_TEST_REDIS");
  return {{{Engine::SettingsKey::Hostname, redis.value(u"host"_s)},
           {Engine::SettingsKey::Port, redis.value(u"port"_s).toUInt() + portOffset},
           {Engine::SettingsKey::SavePassword, true}},
          {},
          {},
          {},
          {},
          {}};
}

// Makes the database on the first call and afterwards returns the same path, so one row may ask
// for it more than once.
QString SqliteFile(const QTemporaryDir& folder)
{
  const QString path = folder.filePath(u"probe.db"_s);
  if (!QFile::exists(path)) {
    {
      // The block ends the QSqlDatabase before its connection name is removed, as Qt demands.
      QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"probe-maker"_s);
      database.setDatabaseName(path);
      EXPECT_TRUE(database.open());
      // SQLite puts nothing into a new file until something is stored, so a table is created to
      // make it a real database.
      QSqlQuery(database).exec(u"CREATE TABLE t (x INTEGER)"_s);
      database.close();
    }
    QSqlDatabase::removeDatabase(u"probe-maker"_s);
  }
  return path;
}

// The rows cover success, wrong passwords, closed ports, certificates, tunnels, and features that
// answer with "not available". Rows of the last sort list no needed servers, since they must fail
// before any server is asked.
const TConformanceRow ConformanceRows[] = {
  {"SqliteFile",
   TServerKind::Sqlite,
   {},
   [](const QTemporaryDir& f) {
     return TFill{{{Engine::SettingsKey::DatabaseFile, SqliteFile(f)}}};
   },
   TTestConnectionStatus::DatabaseSuccess,
   "3."},
  {"SqliteMissingFile",
   TServerKind::Sqlite,
   {},
   [](const QTemporaryDir& f) {
     // The folder is new and nothing makes this file. The test must report it as missing and not
     // let SQLite create an empty one.
     return TFill{{{Engine::SettingsKey::DatabaseFile, f.filePath(u"none.db"_s)}}};
   },
   TTestConnectionStatus::DatabaseError,
   "does not exist"},
  {"PostgreSqlPlain",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN"},
   [](const QTemporaryDir&) { return PgLogin(); },
   TTestConnectionStatus::DatabaseSuccess,
   "."},
  {"PostgreSqlWrongPassword",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN"},
   [](const QTemporaryDir&) { return PgLogin("wrong"); },
   TTestConnectionStatus::DatabaseError,
   "password authentication failed"},
  {"PostgreSqlClosedPort",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN"},
   [](const QTemporaryDir&) {
     TFill fill = PgLogin();
     // Replaces the port that PgLogin has just set; host and login stay right, so only the port
     // can be the cause of the failure.
     fill.Settings[Engine::SettingsKey::Port] = uint32_t(1);
     return fill;
   },
   TTestConnectionStatus::DatabaseError,
   "refused"},
  {"PostgreSqlSslRightCa",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN", "DEVERIR_TEST_TLS"},
   [](const QTemporaryDir&) { return PgSsl("ca"); },
   TTestConnectionStatus::DatabaseSuccess,
   "."},
  {"PostgreSqlSslWrongCa",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN", "DEVERIR_TEST_TLS"},
   [](const QTemporaryDir&) { return PgSsl("wrongca"); },
   TTestConnectionStatus::DatabaseError,
   "certificate verify failed"},
  {"PostgreSqlSshPassword",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN", "DEVERIR_TEST_SSH"},
   [](const QTemporaryDir&) { return PgOverSsh(0, nullptr); },
   TTestConnectionStatus::DatabaseSuccess,
   "."},
  {"PostgreSqlSshKey",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN", "DEVERIR_TEST_SSH"},
   [](const QTemporaryDir&) { return PgOverSsh(1, "key", ""); },
   TTestConnectionStatus::DatabaseSuccess,
   "."},
  {"PostgreSqlSshKeyPassphrase",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN", "DEVERIR_TEST_SSH"},
   [](const QTemporaryDir&) { return PgOverSsh(1, "phrasekey", ""); },
   TTestConnectionStatus::DatabaseSuccess,
   "."},
  {"SshWrongPassword",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN", "DEVERIR_TEST_SSH"},
   [](const QTemporaryDir&) { return PgOverSsh(0, nullptr, "wrong"); },
   TTestConnectionStatus::SSHError,
   "refused the password"},
  {"SshClosedPort",
   TServerKind::PostgreSql,
   {"DEVERIR_TEST_PGSQL_LOGIN"},
   [](const QTemporaryDir&) { return PgOverSsh(0, nullptr, "x", "1"); },
   TTestConnectionStatus::SSHError,
   "Cannot connect to the SSH server"},
  {"MariaDbPlain",
   TServerKind::MariaDb,
   {"DEVERIR_TEST_MYSQL"},
   [](const QTemporaryDir&) { return MariaDbLogin(); },
   TTestConnectionStatus::DatabaseSuccess,
   "MariaDB"},
  {"MariaDbWrongPassword",
   TServerKind::MariaDb,
   {"DEVERIR_TEST_MYSQL"},
   [](const QTemporaryDir&) { return MariaDbLogin("wrong"); },
   TTestConnectionStatus::DatabaseError,
   "Access denied"},
  {"OdbcSqliteDriver",
   TServerKind::Odbc,
   {"DEVERIR_TEST_ODBC"},
   [](const QTemporaryDir& f) {
     const QString driver = ServerEnv("DEVERIR_TEST_ODBC").value(u"sqlite"_s);
     // The arg call with two texts fills both places in one pass, so a percent sign within the
     // driver's name is not taken for a place of its own. The braces keep the driver's name
     // together.
     return TFill{{{ConnFormKey::ConnectionString, u"Driver={%1};Database=%2"_s.arg(driver, SqliteFile(f))}}};
   },
   TTestConnectionStatus::DatabaseSuccess,
   "SQLite"},
  {"OdbcPostgreSqlDataSource",
   TServerKind::Odbc,
   {"DEVERIR_TEST_ODBC", "DEVERIR_TEST_PGSQL"},
   [](const QTemporaryDir&) {
     // Host and database come from the data source itself, so only its name and the user are set.
     return TFill{{{ConnFormKey::DataSourceName, ServerEnv("DEVERIR_TEST_ODBC").value(u"dsn"_s)},
                   {Engine::SettingsKey::Username, u"postgres"_s}}};
   },
   TTestConnectionStatus::DatabaseSuccess,
   "PostgreSQL"},
  {"OdbcUnknownDriver",
   TServerKind::Odbc,
   {},
   [](const QTemporaryDir&) {
     // The driver manager's own message has to come through, recognised here by the unknown
     // driver's name.
     return TFill{{{ConnFormKey::ConnectionString, u"Driver={No Such Driver};Database=x"_s}}};
   },
   TTestConnectionStatus::DatabaseError,
   "No Such Driver"},
  {"OdbcPasswordInTheString",
   TServerKind::Odbc,
   {},
   [](const QTemporaryDir&) {
     // The connection is tested without being saved, so the test has to make the same check of the
     // string that the save makes.
     return TFill{{{ConnFormKey::ConnectionString, u"Driver={SQLite3};Database=x;PWD=hunter2"_s}}};
   },
   TTestConnectionStatus::DatabaseError,
   "holds a password (PWD)"},
  {"OdbcKeywordBeyondTheMembers",
   TServerKind::Odbc,
   {},
   [](const QTemporaryDir&) {
     return TFill{{{ConnFormKey::ConnectionString, u"Driver={SQLite3};Database=x;Trace=Yes"_s}}};
   },
   TTestConnectionStatus::DatabaseError,
   "keyword TRACE"},
  {"RedisPlain",
   TServerKind::Redis,
   {"DEVERIR_TEST_REDIS"},
   [](const QTemporaryDir&) { return RedisLogin(); },
   TTestConnectionStatus::DatabaseSuccess,
   "Redis "},
  {"RedisClosedPort",
   TServerKind::Redis,
   {"DEVERIR_TEST_REDIS"},
   [](const QTemporaryDir&) { return RedisLogin(7); },
   TTestConnectionStatus::DatabaseError,
   "refused"},
  {"RedisSslNotAvailable",
   TServerKind::Redis,
   {},
   [](const QTemporaryDir&) {
     return TFill{{{Engine::SettingsKey::Hostname, u"localhost"_s}, {ConnFormKey::UseSSL, true}}};
   },
   TTestConnectionStatus::DatabaseError,
   "Redis connections over SSL are not available"},
  {"OracleNotAvailable",
   TServerKind::Oracle,
   {},
   [](const QTemporaryDir&) {
     return TFill{{{Engine::SettingsKey::Hostname, u"localhost"_s}}};
   },
   TTestConnectionStatus::DatabaseError,
   "Testing Oracle connections is not available"},
  {"HttpTunnelNotAvailable",
   TServerKind::PostgreSql,
   {},
   [](const QTemporaryDir&) {
     // No host is needed: the wish for a tunnel alone ends the test, with the status of the HTTP
     // part and not of the database.
     return TFill{{{ConnFormKey::UseHTTP, true}}};
   },
   TTestConnectionStatus::HTTPError,
   "HTTP tunnels are not available"},
  // Verification without a CA file is checked against the system's CAs, so the test goes on to
  // the server, which is not there.
  {"MariaDbSslVerifiedWithoutACaFileGoesOnToTheServer",
   TServerKind::MariaDb,
   {},
   [](const QTemporaryDir&) {
     return TFill{{{Engine::SettingsKey::Hostname, u"localhost"_s}, {ConnFormKey::UseSSL, true}}};
   },
   TTestConnectionStatus::DatabaseError,
   "connect"},
};

// Takes the parameter from WithParamInterface because EngineConnForms is already a testing::Test;
// TestWithParam would bring in a second one.
class EngineConnFormConformance : public EngineConnForms, public testing::WithParamInterface<TConformanceRow> {};

TEST_P(EngineConnFormConformance, TestConnectionGivesStatusMessageAndVersion)
{
  const TConformanceRow& row = GetParam();
  // The skip returns from the test before a form exists, so a row never runs with half of its
  // servers.
  for (const char* variable : row.Needs)
    if (ServerEnv(variable).isEmpty())
      GTEST_SKIP() << variable << " is not set: run under scripts/with-test-servers.sh";
  if (row.Kind == TServerKind::Odbc && !QSqlDatabase::isDriverAvailable(u"QODBC"_s))
    GTEST_SKIP() << "Qt's ODBC driver is not installed";
  // Accepts any host key. SetUp has removed the recorded ones, so each SSH row meets an unknown
  // key and would be refused without an answer.
  Engine::SetConnectionHostKeyQuestion([](const QString&, int, const QString&) { return true; });
  QTemporaryDir folder;
  const TDeverirHandle form = NewConnectionForm(row.Kind);
  // The row is written into the form's copy and never saved: a connection can be tested before it
  // is stored.
  WriteFill(row.Kind, ActiveSettings(Dirty(form)), row.Fill(folder));

  const auto status = TTestConnectionStatus(Engine::ConnFormTestConnnection(FSaved.Context(), form, nullptr, 0));
  // Compared as numbers so that a mismatch is printed readably, together with the reported
  // failure.
  EXPECT_EQ(int(status), int(row.Status)) << Failure().toStdString();
  // A successful test writes the server's version into the form's copy. A failed one leaves it
  // empty, and success and failure text exclude each other in the checks below.
  const QString version = HeldValue<QString>(Dirty(form), Engine::ServerProp::ServerVersionStr);
  if (row.Status == TTestConnectionStatus::DatabaseSuccess) {
    EXPECT_TRUE(version.contains(QString::fromUtf8(row.Text))) << version.toStdString();
    EXPECT_TRUE(Failure().isEmpty()) << Failure().toStdString();
  } else {
    // Compared without regard to case, since many of these texts come from the database's client
    // library and not from the engine.
    EXPECT_TRUE(Failure().contains(QString::fromUtf8(row.Text), Qt::CaseInsensitive)) << Failure().toStdString();
    EXPECT_TRUE(version.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, EngineConnFormConformance, testing::ValuesIn(ConformanceRows),
                         [](const testing::TestParamInfo<TConformanceRow>& info) { return info.param.Name; });

// Without the SSH module or libssh a tunnel opens nothing and says what is missing; with them the
// same tunnel reaches the point of connecting.
TEST(EngineSshModule, ATunnelWithoutItsModuleSaysSshIsNotAvailable)
{
  // The second row uses a real library that lies beside the test program: it can be loaded, so the
  // failure comes only when the entry is looked up.
  const QString folder = QCoreApplication::applicationDirPath();
  const struct {
    QString Module;
    const char* Missing;
  } rows[] = {
    {folder + u"/no-such-module.so"_s, "no-such-module.so"},
    // A library of the program that lacks the module's entry.
    {folder + u"/libdeverir-keyring.so"_s, "deverir_ssh_new_tunnel"},
  };
  // The address is valid in form, but nobody is expected to answer at port 1. It matters only for
  // the last tunnel, since the others fail before they would connect.
  Engine::TSshTunnelSettings settings;
  settings.Host = u"127.0.0.1"_s;
  settings.Port = 1;
  for (const auto& row : rows) {
    Engine::TSshTunnel tunnel(row.Module);
    const QString error = tunnel.Open(settings, nullptr);
    EXPECT_TRUE(error.startsWith(u"SSH tunnels are not available: the SSH library (libssh) cannot be loaded"_s))
      << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(row.Missing))) << error.toStdString();
    // 0 means that no local end of a tunnel exists. Cancel and Close are called all the same,
    // because a caller may clean up after an Open that failed.
    EXPECT_EQ(tunnel.LocalPort(), 0);
    tunnel.Cancel();
    tunnel.Close();
  }
  // Without a path the tunnel takes its usual module. The error now speaks of connecting and no
  // longer of the library, which proves that the module was loaded.
  Engine::TSshTunnel loaded;
  const QString refused = loaded.Open(settings, nullptr);
  EXPECT_TRUE(refused.startsWith(u"Cannot connect to the SSH server 127.0.0.1:1"_s)) << refused.toStdString();
}

// Goes through the three states of a host key with one form: unknown with nobody to ask, accepted
// and recorded, and recorded with a different key.
TEST_F(EngineConnForms, SshHostKeysAreAskedOnceAndAChangedKeyIsRefused)
{
  const QMap<QString, QString> ssh = ServerEnv("DEVERIR_TEST_SSH");
  if (ssh.isEmpty() || ServerEnv("DEVERIR_TEST_PGSQL_LOGIN").isEmpty())
    GTEST_SKIP() << "DEVERIR_TEST_SSH is not set: run under scripts/with-test-servers.sh";
  const TDeverirHandle form = NewConnectionForm(TServerKind::PostgreSql);
  WriteFill(TServerKind::PostgreSql, ActiveSettings(Dirty(form)), PgOverSsh(0, nullptr));
  // Runs the same unsaved settings again, so that only the known hosts file and the installed
  // question differ between the runs.
  const auto test = [&] {
    return TTestConnectionStatus(Engine::ConnFormTestConnnection(FSaved.Context(), form, nullptr, 0));
  };

  // Nobody to ask: refused, with the fingerprint to compare.
  EXPECT_EQ(test(), TTestConnectionStatus::SSHError);
  EXPECT_TRUE(Failure().contains(ssh.value(u"fingerprint"_s))) << Failure().toStdString();

  QStringList asked;
  // Counts the questions by keeping their fingerprints. It refers to a local list, so it must be
  // taken out before that list is gone; TearDown does this.
  Engine::SetConnectionHostKeyQuestion([&](const QString&, int, const QString& fingerprint) {
    asked.append(fingerprint);
    return true;
  });
  // The first run asks and records the key, and the second one finds it recorded. That is why the
  // list of questions has one entry after two successes.
  EXPECT_EQ(test(), TTestConnectionStatus::DatabaseSuccess) << Failure().toStdString();
  EXPECT_EQ(test(), TTestConnectionStatus::DatabaseSuccess);
  EXPECT_EQ(asked, QStringList{ssh.value(u"fingerprint"_s)}) << "a recorded key is not asked again";

  // Another key recorded for the server: refused, and nobody is asked.
  QFile publicKey(ssh.value(u"key"_s) + u".pub"_s);
  ASSERT_TRUE(publicKey.open(QIODevice::ReadOnly));
  // A public key file holds the type, the key in base64 and a comment, separated by blanks. The
  // first two parts are what a known hosts line needs.
  const QList<QByteArray> parts = publicKey.readAll().split(' ');
  QFile known(Engine::SshKnownHostsFile());
  // Truncating drops the right key that was just recorded, so the foreign one is all that is known
  // of this server.
  ASSERT_TRUE(known.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The form with the port is [host]:port, type, key. The key is the one the user logs in with,
  // which is valid but not the key the server shows.
  known.write("[" + ssh.value(u"host"_s).toUtf8() + "]:" + ssh.value(u"port"_s).toUtf8() + " " + parts[0] + " " +
              parts[1] + "\n");
  known.close();
  {
    const std::lock_guard lock(TestMessages().Lock);
    // The first failure of this test is still in the list, and Failure would return that one
    // instead of the new text.
    TestMessages().Items.clear();
  }
  EXPECT_EQ(test(), TTestConnectionStatus::SSHError);
  EXPECT_TRUE(Failure().contains(u"has changed"_s)) << Failure().toStdString();
  // Still one question in all: a changed key is refused outright, although the installed question
  // would have said yes.
  EXPECT_EQ(asked.size(), 1);
}

TEST_F(EngineConnForms, APasswordThatIsNotSavedIsAskedAndACancelledQuestionEndsTheTestUntested)
{
  const TDeverirHandle form = NewConnectionForm(TServerKind::PostgreSql);
  // SavePassword is off and no password is filled in, so the test would have to ask for one before
  // it connects.
  WriteFill(TServerKind::PostgreSql, ActiveSettings(Dirty(form)),
            {{{Engine::SettingsKey::Hostname, u"127.0.0.1"_s}, {Engine::SettingsKey::SavePassword, false}}});
  // Without anyone to ask, nothing is tried and nothing has failed.
  EXPECT_EQ(Engine::ConnFormTestConnnection(FSaved.Context(), form, nullptr, 0),
            int32_t(TTestConnectionStatus::Unknown));
  // Unknown and no failure text go together: the user has not learned that the connection is bad,
  // only that it was not tried.
  EXPECT_TRUE(Failure().isEmpty()) << Failure().toStdString();
}

TEST_F(EngineConnForms, CancelEndsATestThatWaitsForTheServer)
{
  // A server that takes the connection and never says a word.
  QTcpServer silent;
  // No port is given, so the system picks a free one, which serverPort returns for the SSH
  // settings below.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  const TDeverirHandle form = NewConnectionForm(TServerKind::PostgreSql);
  // The silent server plays the SSH server, so the test hangs in the SSH greeting. The database
  // port 5432 is never reached, since the tunnel has to stand first.
  TFill fill{{{Engine::SettingsKey::Hostname, u"127.0.0.1"_s},
              {Engine::SettingsKey::Port, uint32_t(5432)},
              {ConnFormKey::UseSSH, true}},
             {{0, u"127.0.0.1"_s}, {1, uint32_t(silent.serverPort())}, {2, u"nobody"_s}},
             {},
             {},
             u"x"_s,
             {}};
  WriteFill(TServerKind::PostgreSql, ActiveSettings(Dirty(form)), fill);
  // Copied into a local so that the lambda on the other thread captures plain handles and not the
  // fixture.
  const TDeverirHandle context = FSaved.Context();
  // The async policy forces a thread of its own. A deferred call would not start until get, and
  // the loop below would wait for it in vain.
  auto result =
    std::async(std::launch::async, [=] { return Engine::ConnFormTestConnnection(context, form, nullptr, 0); });
  // A cancel that comes before the test has started is lost, so it is repeated until the test ends.
  const auto deadline = std::chrono::steady_clock::now() + GenerousBound;
  // Looks every 20 milliseconds whether the test has ended and sends another cancel if not. The
  // deadline keeps a cancel that has no effect from looping for ever.
  while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline)
    Engine::ConnFormCancelTestConnection(context, form);
  // Asked with no waiting time, since the loop may also have ended at its deadline; get would then
  // block without any bound.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  // A cancelled test ends like one whose password question was not answered: the connection counts
  // as untested and not as failed.
  EXPECT_EQ(result.get(), int32_t(TTestConnectionStatus::Unknown));
  EXPECT_TRUE(Failure().isEmpty()) << "a cancelled test reports no failure: " << Failure().toStdString();
}

} // namespace
