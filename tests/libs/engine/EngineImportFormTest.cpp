// The import form service through its entries: sources and their table and field mappings in the
// model, support flags, validations that tell what is wrong, and runs into saved connections
// (SQLite always; PostgreSQL and MariaDB with the servers of scripts/with-test-servers.sh) with
// the started and completed notifications, progress, bad rows, pause, resume and stop.
#include "query/EngineChartQuery.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "services/EngineFormServices.h"
#include "store/EngineControls.h"
#include "services/EngineImportForm.h"
#include "import/EngineImportFormatPane.h"
#include "import/EngineImportReaders.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "SavedConnections.h"

#include "support/AccessDatabases.h"
#include "support/TestServers.h"

#include "cc_engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
namespace Prop = Engine::ImportProp;
namespace MappingProp = Engine::ImportTableMappingProp;
namespace FieldProp = Engine::ImportFieldMappingProp;

namespace {

// Collects what the notification callback hears, for the test to look at afterwards. The callback
// can run on a worker thread while the test thread waits, so the lists and PauseOnStart are used
// under Lock.
struct TImportInbox {
  std::mutex Lock;
  // Signalled after each notification has been recorded; WaitFor sleeps on it.
  std::condition_variable Changed;
  // The callback appends to Names and Subjects together, so equal indexes mean the same
  // notification as long as a test clears both. The pause test clears Names alone and does not
  // look at Subjects.
  std::vector<std::string> Names;
  std::vector<TDeverirHandle> Subjects;
  // Holds the texts of those notifications that carried one, so it can be shorter than Names.
  QStringList Errors;
  // Pauses the run from inside its started notification, before any row is read.
  TDeverirHandle PauseOnStart = 0;
  // PauseFlow needs the engine context, and the callback has no fixture to ask. SetUp stores it
  // before a form exists.
  TDeverirHandle Context = 0;
};

// One inbox for the whole process, built on first use. Its contents outlive a test, which is why
// TearDown empties it.
TImportInbox& Inbox()
{
  static TImportInbox inbox;
  return inbox;
}

// Called by the notification center on the thread that posts. It pauses the run if asked to, then
// records the name, the subject and the text, and wakes whoever waits.
void ReceiveImportNotification(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo,
                               void*)
{
  TImportInbox& inbox = Inbox();
  std::unique_lock lock(inbox.Lock);
  if (std::string(name) == "CSImportFormStarted" && inbox.PauseOnStart) {
    const TDeverirHandle flow = inbox.PauseOnStart;
    // The lock is let go while the engine is called. The mutex is not recursive, so a notification
    // posted from within PauseFlow on this thread would otherwise block forever.
    lock.unlock();
    Engine::PauseFlow(inbox.Context, flow);
    lock.lock();
  }
  // Recorded after the pause, not before it: a test that has waited for the started notification
  // can rely on the flow being paused already.
  inbox.Names.emplace_back(name);
  inbox.Subjects.push_back(subject);
  // The text is copied into a QString here, so nothing depends on the pointer once the callback
  // returns. A notification without a text adds no error.
  if (userInfo)
    inbox.Errors.append(QString::fromUtf8(static_cast<const char*>(userInfo)));
  inbox.Changed.notify_all();
}

// The type argument says how the value is held in the model: uint64_t for progress counters,
// THandleRef for a reference to another object, TTextList for lists of texts.
template <class T>
T Held(TDeverirHandle object, int32_t property)
{
  return HeldValue<T>(object, property);
}

Engine::TObjectList List(TDeverirHandle object, int32_t property)
{
  return Held<Engine::TObjectList>(object, property);
}

// Changes the model object directly, as an edit in the form does, without telling the form
// service. Where the service has to react, a test calls
// ImportFormNotifyTableMappingPropertyChanged afterwards.
void Write(TDeverirHandle object, int32_t property, const Engine::TPropertyValue& value)
{
  Engine::TObjectWriter(object).Set(property, value);
}

// One database to import into, reachable in two ways: Server is the handle the form imports
// through, and Settings open a direct connection with which the tests create tables and read back
// what landed.
struct TFormTarget {
  const char* Name;
  Engine::TConnectionKind Kind;
  Engine::TConnectionSettings Settings;
  // For MariaDB this is the handle of a database under the connection, not of the connection
  // itself.
  TDeverirHandle Server = 0;
};

// Gives each test a form service of its own aimed at an SQLite file. A typical test writes a file
// with File, hands it over with AddSource, names a fresh target with OnlyMapping, calls Run, and
// checks the result with Rows, which reads the database without going through the import.
class EngineImportForm : public testing::Test {
protected:
  // The order matters: the center and its observers exist before the form, so nothing the form
  // posts is missed. A failed ASSERT here skips the test body, while TearDown still runs.
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FCenter = Engine::NotificationCenterCreate(Context(), ReceiveImportNotification);
    // Every subject is observed, the filter being 0. The error popup shares the callback with the
    // two run notifications, so an unexpected error also shows up as an extra entry in Names.
    for (const char* name : {"CSImportFormStarted", "CSImportFormCompleted", "CSImportFormErrorMessagePopup"})
      Engine::NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    Inbox().Context = Context();
    FForm = Engine::CreateFormService(Context(), Engine::FormTypeImport);
    ASSERT_NE(FForm, 0u);
    // The form object holds the import under property 0 and its progress under property 1. Both
    // handles are kept, since nearly all checks read one of them.
    FImport = HeldValue<Engine::THandleRef>(Engine::ObtainFormServiceCMFormRef(Context(), FForm), 0).Handle;
    FProgress = HeldValue<Engine::THandleRef>(Engine::ObtainFormServiceCMFormRef(Context(), FForm), 1).Handle;
    ASSERT_NE(FImport, 0u);
    ASSERT_NE(FProgress, 0u);
    // Tests that choose no target of their own import into this file.
    UseTarget(SqliteTarget());
  }

  void TearDown() override
  {
    // Tables are dropped over the direct connection of the target they were made in. IF EXISTS
    // covers tables that were named for a run but not created by it.
    for (const auto& [target, table] : FDropped)
      DirectRows(u"import-form-read-"_s + QString::fromLatin1(target.Name), target.Settings,
                 u"DROP TABLE IF EXISTS %1"_s.arg(Engine::QuoteIdentifier(table, target.Kind)));
    // The prefix also sweeps up the connections the ODBC tests open under longer names. Closing
    // them here comes before the temporary folder, and the SQLite files in it, are removed with
    // the fixture.
    for (const QString& name : QSqlDatabase::connectionNames())
      if (name.startsWith(u"import-form-read-"_s))
        QSqlDatabase::removeDatabase(name);
    // The form goes before the center it posts to.
    Engine::DeleteFormService(FForm);
    Engine::NotificationCenterFree(FCenter);
    // The inbox is shared by all tests, so names, errors or a pause left here would leak into the
    // next one.
    const std::lock_guard lock(Inbox().Lock);
    Inbox().Names.clear();
    Inbox().Subjects.clear();
    Inbox().Errors.clear();
    Inbox().PauseOnStart = 0;
  }

  TDeverirHandle Context() const { return FConnections.Context(); }

  // Each call saves another connection to the same file, target.sqlite in the temporary folder.
  // Tables made through an earlier call are therefore still there after a later one.
  TFormTarget SqliteTarget()
  {
    TFormTarget target{"SQLite", Engine::TConnectionKind::Sqlite,
                   Engine::SqliteConnection(FFolder.filePath(u"target.sqlite"_s))};
    target.Settings.Database = target.Settings.DatabasePath;
    target.Server =
      FConnections.Add(Engine::TServerKind::Sqlite, u"Target"_s, {.Database = target.Settings.DatabasePath});
    return target;
  }

  // SQLite always; each server whose variable is set, as a saved connection.
  std::vector<TFormTarget> Targets()
  {
    std::vector<TFormTarget> targets{SqliteTarget()};
    for (const auto& [kind, server, name] :
         {std::tuple{Engine::TConnectionKind::PostgreSql, Engine::TServerKind::PostgreSql, "PostgreSQL"},
          std::tuple{Engine::TConnectionKind::MySql, Engine::TServerKind::MariaDb, "MariaDB"}}) {
      Engine::TConnectionSettings settings;
      // A server without settings is passed over silently, so on a machine with no servers the
      // loops over targets still run, with SQLite alone.
      if (!TestServerSettings(kind, settings))
        continue;
      TFormTarget target{name, kind, settings};
      target.Server =
        FConnections.Add(server, QString::fromLatin1(name),
                         {settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database});
      // A MariaDB connection names no database of its own: the import goes into one of its
      // databases, as the user picks it in the object list.
      if (kind == Engine::TConnectionKind::MySql)
        target.Server = DatabaseOf(target.Server, settings.Database);
      targets.push_back(target);
    }
    return targets;
  }

  // Finds a database of a saved server by name. If there is none it records a failure and returns
  // 0 instead of ending the test, because a fatal check cannot be used in a function that returns
  // a value.
  TDeverirHandle DatabaseOf(TDeverirHandle server, const QString& name)
  {
    // The children have to be fetched from the server before the model lists any databases.
    EXPECT_TRUE(Engine::FetchServerChildren(Context(), server));
    for (const TDeverirHandle database : ListOf(server, Engine::ServerChildrenPropertyOf(server)))
      if (NameOf(database) == name)
        return database;
    ADD_FAILURE() << "no database " << name.toStdString();
    return 0;
  }

  // The form's target and FTarget must change together: Rows, Quoted and the list of tables to
  // drop all go by FTarget, and would otherwise look into another database than the one imported
  // into.
  void UseTarget(const TFormTarget& target)
  {
    Engine::SetFormServiceUsingHolder(Context(), FForm, target.Server);
    FTarget = target;
  }

  // Writes a source file into the temporary folder, replacing one of the same name. The QFile
  // closes as the function returns, so the bytes are on disk before an import opens the path.
  QString File(const QString& name, const QByteArray& bytes)
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Adds a file as a source together with its table mappings. A refusal counts as a failure and
  // prints the errors collected so far, so tests that expect a refusal call the service
  // themselves.
  TDeverirHandle AddSource(const QString& path)
  {
    TDeverirHandle source = 0;
    EXPECT_TRUE(Engine::ImportFormInsertSourceWithTableMapping(Context(), FForm, 0, path.toUtf8().constData(), &source))
      << Errors().join(u'\n').toStdString();
    return source;
  }

  // The only table mapping, imported into a table of this run alone.
  TDeverirHandle OnlyMapping()
  {
    const Engine::TObjectList mappings = List(FImport, Prop::TableMappings);
    EXPECT_EQ(mappings.size(), 1u);
    if (mappings.empty())
      return 0;
    // Eight hexadecimal digits of a fresh UUID keep runs on a shared server apart. The space in
    // the name means that every statement about the table has to quote it.
    const QString table = u"sales %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    Write(mappings.front(), MappingProp::TargetTableName, table);
    // Noted before the import runs, so the table is dropped even if the test fails halfway.
    FDropped.append({FTarget, table});
    return mappings.front();
  }

  QString TargetTable(TDeverirHandle mapping) { return Held<QString>(mapping, MappingProp::TargetTableName); }

  // Runs any statement on the current target over a direct connection. Each row comes back as one
  // text, its values joined by a bar and a null left empty: 3, null and 0.25 give "3||0.25".
  // Statements that return nothing, such as CREATE or DELETE, go through here too.
  QStringList Rows(const QString& sql)
  {
    return DirectRows(u"import-form-read-"_s + QString::fromLatin1(FTarget.Name), FTarget.Settings, sql);
  }

  // Identifiers are quoted the way the current target's kind wants it, so the same test text works
  // on each kind.
  QString Quoted(const QString& name) { return Engine::QuoteIdentifier(name, FTarget.Kind); }

  TDeverirHandle FlowController() { return Engine::ImportFormObtainFlowControllerCSRef(Context(), FForm); }

  // Prepares and runs the import on this thread, as the wizard's worker does.
  void Run()
  {
    // Preparation comes first, then the flow is started. StartFlow returns when the run is over,
    // so a test can read progress and notifications right after this call.
    Engine::ImportFormPrepareStart(Context(), FForm);
    Engine::StartFlow(Context(), FlowController());
  }

  // Looks through the names already received before it sleeps, so a notification that came earlier
  // is not missed. After 30 seconds it gives up with false, which turns a hung run into a failed
  // test.
  bool WaitFor(const std::string& name)
  {
    std::unique_lock lock(Inbox().Lock);
    return Inbox().Changed.wait_for(lock, std::chrono::seconds(30), [&] {
      return std::find(Inbox().Names.begin(), Inbox().Names.end(), name) != Inbox().Names.end();
    });
  }

  // Returns a copy made under the lock, so the caller can compare it at leisure while
  // notifications still arrive.
  std::vector<std::string> Names()
  {
    const std::lock_guard lock(Inbox().Lock);
    return Inbox().Names;
  }

  QStringList Errors()
  {
    const std::lock_guard lock(Inbox().Lock);
    return Inbox().Errors;
  }

  // Reads a progress counter by its property number. Some tests use plain numbers: 1 for rows
  // processed and 3 for rows inserted.
  uint64_t Counter(int32_t number) { return Held<uint64_t>(FProgress, number); }

  // Members are destroyed in reverse order, so the folder goes last, after the saved connections
  // that point into it.
  QTemporaryDir FFolder;
  SavedConnections FConnections;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FForm = 0;
  TDeverirHandle FImport = 0;
  TDeverirHandle FProgress = 0;
  TFormTarget FTarget;
  // Each table is kept with the target it belongs to, because a test that loops over targets
  // changes FTarget several times before TearDown runs.
  QList<std::pair<TFormTarget, QString>> FDropped;
};

TEST_F(EngineImportForm, ACsvSourceLandsInEveryKindOfTargetAndTheRunIsTold)
{
  // The first row has a comma inside quotes, which must not split the field; the third has an
  // empty name, which must land as an empty value.
  const QString path = File(u"sales.csv"_s, "id,name,amount\n1,\"Ann, Lee\",12.5\n2,Bob,7\n3,,0.25\n");
  for (const TFormTarget& target : Targets()) {
    SCOPED_TRACE(target.Name);
    UseTarget(target);
    // The form is reused for each target. Removing the sources takes their mappings along, so
    // OnlyMapping finds exactly one again.
    for (const TDeverirHandle source : List(FImport, Prop::ImportSources))
      Engine::ImportFormRemoveImportSource(Context(), FForm, source);
    {
      // The names are compared as a whole list below, so those of the previous target have to go.
      const std::lock_guard lock(Inbox().Lock);
      Inbox().Names.clear();
      Inbox().Subjects.clear();
    }
    const TDeverirHandle source = AddSource(path);
    EXPECT_EQ(Held<Engine::TTextList>(FImport, Prop::SourceFiles), Engine::TTextList{path});
    const TDeverirHandle mapping = OnlyMapping();
    // The mapping is named after the file without its extension.
    EXPECT_EQ(Held<QString>(mapping, MappingProp::DisplayName), u"sales"_s);
    EXPECT_EQ(Held<Engine::THandleRef>(mapping, MappingProp::ImportSource).Handle, source);

    // Field mappings are filled by this call; the list is read afterwards.
    ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
    const Engine::TObjectList fields = List(mapping, MappingProp::FieldMappings);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(Held<QString>(fields.at(1), FieldProp::SourceFieldName), u"name"_s);
    Write(fields.at(0), FieldProp::IsKey, true);
    // A space, double quotes and a character outside ASCII in one column name: the run has to
    // quote it correctly for CREATE TABLE and INSERT in each dialect.
    Write(fields.at(2), FieldProp::TargetFieldName, u"total \"€\""_s);

    Run();
    // The list is compared exactly, so an error popup during the run would fail here even if rows
    // had landed.
    EXPECT_EQ(Names(), (std::vector<std::string>{"CSImportFormStarted", "CSImportFormCompleted"}));
    {
      const std::lock_guard lock(Inbox().Lock);
      // Both notifications are about the import object, not the form or the flow controller.
      EXPECT_EQ(Inbox().Subjects, (std::vector<TDeverirHandle>{FImport, FImport}));
    }
    const auto messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages);
    EXPECT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess))
      << QStringList(messages.begin(), messages.end()).join(u'\n').toStdString();
    EXPECT_EQ(Counter(Engine::ImportProgressProp::ProcessedTableCount), 1u);
    EXPECT_EQ(Counter(3), 3u); // inserted
    // The size counter reaches the total only if the whole file is accounted for; the row count
    // above says nothing about that.
    EXPECT_EQ(Counter(Engine::ImportProgressProp::ProcessedSize), Counter(Engine::ImportProgressProp::TotalSize));
    EXPECT_EQ(Rows(u"SELECT %1, %2, %3 FROM %4 ORDER BY %1"_s.arg(
                Quoted(u"id"_s), Quoted(u"name"_s), Quoted(u"total \"€\""_s), Quoted(TargetTable(mapping)))),
              (QStringList{u"1|Ann, Lee|12.5"_s, u"2|Bob|7"_s, u"3||0.25"_s}));
  }
}

TEST_F(EngineImportForm, AMariaDbConnectionWithoutADatabaseIsRefusedByName)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::MySql, settings))
    GTEST_SKIP() << "no MariaDB server: set " << TestServerVariable(Engine::TConnectionKind::MySql);
  // The saved connection is complete except for its database, the last member, which is left
  // empty.
  const TDeverirHandle server = FConnections.Add(Engine::TServerKind::MariaDb, u"Shop floor"_s,
                                                 {settings.Host, uint32_t(settings.Port), settings.User,
                                                  settings.Password, {}});
  Engine::SetFormServiceUsingHolder(Context(), FForm, server);
  AddSource(File(u"plain.csv"_s, "id\n1\n"));
  // The refusal comes from the preparation; the flow is not started at all. Comparing the joined
  // errors exactly also shows that one message was told, not several.
  Engine::ImportFormPrepareStart(Context(), FForm);
  EXPECT_EQ(Errors().join(u'\n'), u"Connection \"Shop floor\": choose one of its databases to import into."_s);
}

TEST_F(EngineImportForm, BadRowsAreListedAndContinueOnErrorDecidesWhatLands)
{
  // The bad value is in the third line. Messages count the header as row 1, so the record with id
  // 2 is told as Row 3.
  const QString path = File(u"bad.csv"_s, "id,qty\n1,5\n2,lots\n3,7\n");
  const struct {
    bool ContinueOnError;
    bool Success;
    // With ContinueOnError the two good rows land and the run counts as a success. Without it
    // nothing lands, not even the row before the bad one.
    QStringList Landed;
  } cases[] = {{true, true, {u"1|5"_s, u"3|7"_s}}, {false, false, {}}};
  AddSource(path);
  const TDeverirHandle mapping = List(FImport, Prop::TableMappings).front();
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm));
  // Both fields are made INTEGER so that "lots" cannot be stored; as text it would pass.
  for (const TDeverirHandle field : List(mapping, MappingProp::FieldMappings))
    Write(field, FieldProp::FieldType, u"INTEGER"_s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ContinueOnError);
    // Called here for its effect: it gives the same mapping a new table name each round, so the
    // rounds do not see each other's rows.
    OnlyMapping();
    // The table is created by hand on the next line, so the run must not try to create it.
    Write(mapping, MappingProp::IsNewTable, false);
    Rows(u"CREATE TABLE %1 (id INTEGER, qty INTEGER)"_s.arg(Quoted(TargetTable(mapping))));
    Write(FImport, Prop::ContinueOnError, c.ContinueOnError);
    Run();
    EXPECT_EQ(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess), c.Success);
    // One message list is written per run; its first entry has to name both the row and the field.
    const QString messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages).front();
    EXPECT_TRUE(messages.contains(u"Row 3"_s) && messages.contains(u"qty"_s)) << messages.toStdString();
    const QStringList landed = Rows(u"SELECT * FROM %1 ORDER BY 1"_s.arg(Quoted(TargetTable(mapping))));
    EXPECT_EQ(landed, c.Landed);
  }
}

// One mapping goes through three runs that differ in what ends the pause. The table is created by
// the first run and reused by the other two.
TEST_F(EngineImportForm, APausedRunWaitsAndThenResumesOrStops)
{
  QByteArray csv = "n,text\n";
  for (int i = 1; i <= 5000; ++i)
    csv += QByteArray::number(i) + ",row " + QByteArray::number(i) + "\n";
  AddSource(File(u"many.csv"_s, csv));
  const TDeverirHandle mapping = OnlyMapping();
  // A run is stopped through its flow controller or by cancelling its operation.
  enum class TAfterPause { Resume, Stop, CancelOperation };
  for (const TAfterPause after : {TAfterPause::Resume, TAfterPause::Stop, TAfterPause::CancelOperation}) {
    SCOPED_TRACE(int(after));
    const bool resume = after == TAfterPause::Resume;
    {
      const std::lock_guard lock(Inbox().Lock);
      Inbox().Names.clear();
      // Tells the callback to pause this flow from within the started notification. It is set
      // under the lock, before the run that will read it.
      Inbox().PauseOnStart = FlowController();
    }
    Engine::ImportFormPrepareStart(Context(), FForm);
    // StartFlow does not return while the run is paused, so it needs a thread of its own; this
    // thread does the resuming or stopping.
    std::thread worker([this] { Engine::StartFlow(Context(), FlowController()); });
    // Once this returns the pause is in force, because the callback records the name after
    // PauseFlow. That makes the zero checked next certain and not a matter of timing.
    ASSERT_TRUE(WaitFor("CSImportFormStarted"));
    EXPECT_EQ(Counter(1), 0u); // processed: nothing before the pause ends
    // The operation is found by its name and by the import it works on. The same query answers 0
    // once the run has ended, which is checked after the join.
    const int32_t operation = Engine::QueryNamedOperationID(Context(), "Import", FImport);
    EXPECT_GT(operation, 0) << "the run is an operation on the import";
    if (after == TAfterPause::Resume)
      Engine::ResumeFlow(Context(), FlowController());
    else if (after == TAfterPause::Stop)
      Engine::StopFlow(Context(), FlowController());
    else
      Engine::CancelOperation(Context(), operation);
    ASSERT_TRUE(WaitFor("CSImportFormCompleted"));
    // The completed notification is posted from inside the run. Only after the join has the worker
    // left the engine, so the progress and the table are read after that.
    worker.join();
    EXPECT_EQ(Engine::QueryNamedOperationID(Context(), "Import", FImport), 0);
    EXPECT_EQ(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess), resume);
    const QStringList count = Rows(u"SELECT COUNT(*) FROM %1"_s.arg(Quoted(TargetTable(mapping))));
    // A stopped run leaves the table as it was: created, with nothing in it.
    EXPECT_EQ(count, QStringList{resume ? u"5000"_s : u"0"_s});
    // The first run created the table, so from the second round on the mapping must treat it as
    // existing.
    Write(mapping, MappingProp::IsNewTable, false);
    // The 5000 rows are removed here, since the stopped rounds expect to count 0 rows and would
    // otherwise count these.
    if (resume)
      Rows(u"DELETE FROM %1"_s.arg(Quoted(TargetTable(mapping))));
  }
}

TEST_F(EngineImportForm, SourcesThatCannotBeReadAreRefusedNamingFileAndPlace)
{
  const struct {
    const char* Name;
    const char* Bytes; // nil: no such file
    int32_t ImportType;
    const char* Told;
  } cases[] = {
    {"broken.json", "{\"rows\": [1, 2,", 5, "broken.json"},
    {"broken.xlsx", "PK not a zip", 3, "broken.xlsx"},
    {"missing.csv", nullptr, 2, "missing.csv"},
    {"data.parquet", "PAR1", 9, "Importing Parquet files is not available"},
    {"sales.mdb", "Standard Jet DB", 6, "sales.mdb: the file is not a readable MS Access database"},
    {"sales.db", "paradox", 8, "sales.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without bytes no file is written and the path leads nowhere, which is the case of the file
    // that does not exist.
    const QString path =
      c.Bytes ? File(QString::fromLatin1(c.Name), c.Bytes) : FFolder.filePath(QString::fromLatin1(c.Name));
    Engine::ImportFormSetImportType(Context(), FForm, c.ImportType);
    {
      const std::lock_guard lock(Inbox().Lock);
      // The errors of the previous case are removed so that exactly one can be expected for this
      // one.
      Inbox().Errors.clear();
    }
    TDeverirHandle source = 1;
    EXPECT_FALSE(
      Engine::ImportFormInsertSourceWithTableMapping(Context(), FForm, 0, path.toUtf8().constData(), &source));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().contains(QString::fromLatin1(c.Told))) << Errors().front().toStdString();
    // A refusal may still hand out a source object. Where it does, the object has to carry the
    // same text that was notified.
    if (source)
      EXPECT_EQ(Held<QString>(source, Engine::ImportSourceProp::ErrorMsg), Errors().front());
  }
  // None of the refused sources has left a table mapping behind.
  EXPECT_TRUE(List(FImport, Prop::TableMappings).empty());
}

// An MS Access database made by the test lands in an SQLite table through the import: its one
// user table becomes the mapping, its columns the fields, its rows the rows with their values.
TEST_F(EngineImportForm, AnAccessDatabasesTableLandsWithItsRows)
{
  using namespace AccessDatabases;
  // The second row has a null count, which must arrive empty and not as 0.
  const QString path = File(
    u"shop.mdb"_s,
    Database(u"Sales"_s, {{u"Item"_s, Text}, {u"Count"_s, LongInteger}, {u"Price"_s, Double}, {u"Paid"_s, Boolean}},
             {{u"Bolt"_s, 12, 2.5, true}, {u"Nut"_s, QVariant(), 0.125, false}}));
  UseTarget(SqliteTarget());
  Engine::ImportFormSetImportType(Context(), FForm, 6);
  AddSource(path);
  const TDeverirHandle mapping = OnlyMapping();
  // The mapping is named after the table inside the database, Sales, and not after the file
  // shop.mdb, as it would be for a CSV file.
  EXPECT_EQ(Held<QString>(mapping, MappingProp::DisplayName), u"Sales"_s);
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  ASSERT_EQ(List(mapping, MappingProp::FieldMappings).size(), 4u);
  Run();
  const auto messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages);
  EXPECT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess))
    << QStringList(messages.begin(), messages.end()).join(u'\n').toStdString();
  // Paid is counted among the four fields above but not read back here; the check covers a text, a
  // whole number with a null, and fractions.
  EXPECT_EQ(Rows(u"SELECT %1, %2, %3 FROM %4 ORDER BY %1"_s.arg(Quoted(u"Item"_s), Quoted(u"Count"_s),
                                                                Quoted(u"Price"_s), Quoted(TargetTable(mapping)))),
            (QStringList{u"Bolt|12|2.5"_s, u"Nut||0.125"_s}));
}

TEST_F(EngineImportForm, ValidationsTellWhatIsWrong)
{
  // With no source yet there is nothing to import, so the check of the source files fails.
  EXPECT_FALSE(Engine::ImportFormValidateImportConfigurations(Context(), FForm, Prop::SourceFiles));
  AddSource(File(u"a.csv"_s, "x,y\n1,2\n"));
  AddSource(File(u"b.csv"_s, "x,y\n3,4\n"));
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm));
  const Engine::TObjectList mappings = List(FImport, Prop::TableMappings);
  ASSERT_EQ(mappings.size(), 2u);
  // The first field, x, of the second file's mapping; two of the cases below break it.
  const TDeverirHandle field = List(mappings.at(1), MappingProp::FieldMappings).at(0);
  // What one case breaks stays broken for the next. The order works because each check looks at
  // its own property: the blank field name from the second case does not disturb the type check of
  // the third.
  const struct {
    const char* Case;
    std::function<void()> Break;
    std::function<bool()> Validate;
    const char* Told;
  } cases[] = {
    {"two tables into one", [&] { Write(mappings.at(1), MappingProp::TargetTableName, u"A"_s); },
     [&] { return Engine::ImportFormValidateTableMapping(Context(), FForm, MappingProp::TargetTableName); }, "A"},
    {"a field without a name", [&] { Write(field, FieldProp::TargetFieldName, u" "_s); },
     [&] { return Engine::ImportFormValidateFieldMapping(Context(), FForm, FieldProp::TargetFieldName); }, "no target"},
    {"a type that is no type name", [&] { Write(field, FieldProp::FieldType, u"INT); DROP TABLE a; --"_s); },
     [&] { return Engine::ImportFormValidateFieldMapping(Context(), FForm, FieldProp::FieldType); }, "no valid type"},
    {"no table selected",
     [&] {
       for (const TDeverirHandle mapping : mappings)
         Write(mapping, MappingProp::IsSelected, false);
     },
     [&] { return Engine::ImportFormValidateImportConfigurations(Context(), FForm, Prop::ImportSources); },
     "Select at least one table"},
    {"an unknown encoding", [&] { Write(FImport, Prop::Encoding, uint32_t(4242)); },
     [&] { return Engine::ImportFormValidateImportConfigurations(Context(), FForm, Prop::Encoding); }, "4242"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Passing before the break shows that it is the break, and not something left from an earlier
    // case, that makes the check fail afterwards.
    EXPECT_TRUE(c.Validate());
    c.Break();
    {
      const std::lock_guard lock(Inbox().Lock);
      Inbox().Errors.clear();
    }
    EXPECT_FALSE(c.Validate());
    ASSERT_EQ(Errors().size(), 1);
    // A fragment is compared, enough to show that the message names the culprit. In the first case
    // the target "A" clashes with the table of a.csv, so table names are compared regardless of
    // case.
    EXPECT_TRUE(Errors().front().contains(QString::fromLatin1(c.Told))) << Errors().front().toStdString();
  }
}

TEST_F(EngineImportForm, SupportFlagsFollowTheImportTypeAndEachSourcesOwn)
{
  const TDeverirHandle form = Engine::ObtainFormServiceCMFormRef(Context(), FForm);
  // Each entry is an import type, a flag of the form and whether that type supports it. The same
  // flag appears with both outcomes, such as fixed width for types 1 and 2, so a flag stuck at one
  // value would be caught.
  const struct {
    int32_t ImportType;
    int32_t Flag;
    bool Supported;
  } formCases[] = {{1, Engine::ImportFormProp::IsSupportFixedWidth, true},
                   {2, Engine::ImportFormProp::IsSupportFixedWidth, false},
                   {2, Engine::ImportFormProp::IsSupportEncoding, true},
                   {4, Engine::ImportFormProp::IsSupportTagIdentifier, true},
                   {0, Engine::ImportFormProp::IsSupportImportDeletedRecords, true},
                   {7, Engine::ImportFormProp::IsSupportTableSelection, true},
                   {3, Engine::ImportFormProp::IsSupportTableSelection, true},
                   {6, Engine::ImportFormProp::IsSupportTableSelection, true},
                   {6, Engine::ImportFormProp::IsSupportDatabaseSecurity, true},
                   {5, Engine::ImportFormProp::IsSupportDatabaseSecurity, false},
                   {2, Engine::ImportFormProp::IsSupportTableSelection, false},
                   {7, Engine::ImportFormProp::IsSupportEncoding, false},
                   {9, Engine::ImportFormProp::IsSupportTableSelection, false},
                   {3, Engine::ImportFormProp::IsSupportDecimalSymbol, true},
                   {5, Engine::ImportFormProp::IsSupportDateOrder, true},
                   {0, Engine::ImportFormProp::IsSupportDateOrder, false},
                   {7, Engine::ImportFormProp::IsSupportBinaryDataEncoding, false}};
  for (const auto& c : formCases) {
    // Setting the type is enough: the flags on the form object are up to date when the call
    // returns.
    Engine::ImportFormSetImportType(Context(), FForm, c.ImportType);
    EXPECT_EQ(Held<bool>(form, c.Flag), c.Supported) << c.ImportType << " " << c.Flag;
  }
  // A source's kind follows its file, whatever the import type says.
  Engine::ImportFormSetImportType(Context(), FForm, 2);
  // The import type is 2 at this point, yet the XML file is recognised as type 4 and the CSV file
  // next to it keeps its own flags.
  const TDeverirHandle xml = AddSource(File(u"rows.xml"_s, "<rows><row><a>1</a></row><row><a>2</a></row></rows>"));
  const TDeverirHandle csv = AddSource(File(u"rows.csv"_s, "a\n1\n"));
  EXPECT_EQ(Held<int32_t>(xml, Engine::ImportSourceProp::FileType), 4);
  EXPECT_TRUE(Engine::ImportFormVerifyIsSupportPropertyForSource(Context(), FForm, xml,
                                                                 Engine::ImportFormProp::IsSupportTagIdentifier));
  EXPECT_FALSE(Engine::ImportFormVerifyIsSupportPropertyForSource(Context(), FForm, csv,
                                                                  Engine::ImportFormProp::IsSupportTagIdentifier));
  EXPECT_EQ(List(FImport, Prop::ImportSources), (Engine::TObjectList{xml, csv}));
  // The XML source's record tag is found by the preparation and its rows come through.
  ASSERT_TRUE(Engine::ImportFormPreparePossibleTagIdentifiers(Context(), FForm));
  // Runs after the record tags have been prepared. Each record of the XML file holds the one
  // element a, so its mapping gets a single field.
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  const TDeverirHandle xmlMapping = List(FImport, Prop::TableMappings).front();
  ASSERT_EQ(List(xmlMapping, MappingProp::FieldMappings).size(), 1u);
}

TEST_F(EngineImportForm, ASourceReplacedOrRemovedTakesItsTablesAlong)
{
  const QString a = File(u"a.csv"_s, "x\n1\n");
  const QString b = File(u"b.csv"_s, "y\n2\n");
  const QString c = File(u"c.csv"_s, "z\n3\n");
  const TDeverirHandle first = AddSource(a);
  const TDeverirHandle second = AddSource(b);
  // The replacement takes the place of the old source in the list: c, b and not b, c.
  ASSERT_TRUE(Engine::ImportFormUpdateSourceWithTableMapping(Context(), FForm, first, c.toUtf8().constData()));
  EXPECT_EQ(Held<Engine::TTextList>(FImport, Prop::SourceFiles), (Engine::TTextList{c, b}));
  // The names are sorted because it matters here which tables are left, not in which order they
  // stand.
  const auto tables = [&] {
    QStringList names;
    for (const TDeverirHandle mapping : List(FImport, Prop::TableMappings))
      names.append(Held<QString>(mapping, MappingProp::DisplayName));
    names.sort();
    return names;
  };
  EXPECT_EQ(tables(), (QStringList{u"b"_s, u"c"_s}));
  Engine::ImportFormRemoveImportSource(Context(), FForm, second);
  EXPECT_EQ(Held<Engine::TTextList>(FImport, Prop::SourceFiles), Engine::TTextList{c});
  EXPECT_EQ(tables(), QStringList{u"c"_s});
  // A replacement that cannot be read leaves no source behind it that moved.
  EXPECT_FALSE(Engine::ImportFormUpdateSourceWithTableMapping(Context(), FForm, 1234, c.toUtf8().constData()));
  // 1234 is no source of this import. The call is refused and the one source left is untouched.
  EXPECT_EQ(List(FImport, Prop::ImportSources).size(), 1u);
}

TEST_F(EngineImportForm, SampleDatesAndDefaultLengthsFollowTheChosenFormat)
{
  // The sample moment is fixed: 31 December 2024, 14:05:09. The first number orders date and time,
  // the second day, month and year. In the last case the year delimiter, a space, replaces the dot
  // before the year only: 12.31 2024.
  const struct {
    int32_t DateTimeOrder;
    int32_t DateOrder;
    const char* DateDelimiter;
    bool UseYearDelimiter;
    const char* Expected;
  } dates[] = {{0, 1, "/", false, "31/12/2024 14:05:09"},
               {1, 2, "-", false, "14:05:09 2024-12-31"},
               {4, 0, ".", true, "14:05:09 +01:00 12.31 2024"}};
  for (const auto& c : dates) {
    char* text = nullptr;
    Engine::ImportFormObtainFormattedDateTimeExample(Context(), FForm, c.DateTimeOrder, c.DateOrder, c.DateDelimiter,
                                                     c.UseYearDelimiter, " ", ":", &text);
    EXPECT_STREQ(text, c.Expected);
    // The text is allocated by the engine for the caller, so it is given back each time round.
    Engine::FreeString(text);
  }
  // Type names are known in either case. Where a type has no default length, the expected 7 and 7
  // are simply the starting values.
  const struct {
    int32_t ConnType;
    const char* Type;
    bool Known;
    int32_t Length;
    int32_t Scale;
  } lengths[] = {
    {2, "varchar", true, 255, 0}, {1, "DECIMAL", true, 10, 2}, {2, "bit", false, 7, 7}, {4, "TEXT", false, 7, 7}};
  for (const auto& c : lengths) {
    // Starting at 7, which none of the known types has, shows that an unknown type leaves both
    // numbers as they were.
    int32_t length = 7;
    int32_t scale = 7;
    EXPECT_EQ(Engine::ImportFormObtainFieldTypeDefaultLengthAndScale(Context(), FForm, c.ConnType, c.Type, &length,
                                                                     &scale) != 0,
              c.Known)
      << c.Type;
    EXPECT_EQ(std::pair(length, scale), std::pair(c.Length, c.Scale)) << c.Type;
  }
}

// Groups of table mappings: a mapping merged into another group of its file keeps its fields
// when both read the file alike, moves stay within a group, a group moves whole, a separated
// mapping reads the same file through a source of its own; what cannot be done is told and
// changes nothing. Every mapping still imports where it was regrouped to.
TEST_F(EngineImportForm, TableMappingsMoveMergeAndSeparateByGroup)
{
  const QString a = File(u"a.csv"_s, "x,y\n1,2\n3,4\n");
  const QString b = File(u"b.csv"_s, "z\n5\n");
  // The same file is added twice and gives two sources with one mapping each; that is what makes
  // the merge below possible.
  const TDeverirHandle first = AddSource(a);
  AddSource(a);
  AddSource(b);
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm));
  const Engine::TObjectList made = List(FImport, Prop::TableMappings);
  ASSERT_EQ(made.size(), 3u);
  const TDeverirHandle m1 = made.at(0);
  const TDeverirHandle m2 = made.at(1);
  const TDeverirHandle m3 = made.at(2);
  // A changed name marks the fields of this mapping. If the merge read them anew, the name would
  // fall back to y.
  Write(List(m2, MappingProp::FieldMappings).at(1), FieldProp::TargetFieldName, u"renamed"_s);
  const auto order = [&] { return List(FImport, Prop::TableMappings); };
  const auto sourceOf = [](TDeverirHandle mapping) {
    return Held<Engine::THandleRef>(mapping, MappingProp::ImportSource).Handle;
  };
  const auto groupOf = [](TDeverirHandle mapping) { return Held<int32_t>(mapping, MappingProp::GroupID); };

  // The mapping that moves comes first, then the one whose group it joins.
  Engine::ImportFormMergeTableMapping(Context(), FForm, m2, m1);
  EXPECT_EQ(sourceOf(m2), first);
  EXPECT_EQ(groupOf(m2), groupOf(m1));
  // Both mappings refer to the same formatting object, so a later change to it holds for the whole
  // group.
  EXPECT_EQ(Held<Engine::THandleRef>(m2, MappingProp::SourceFormatting).Handle,
            Held<Engine::THandleRef>(m1, MappingProp::SourceFormatting).Handle);
  EXPECT_EQ(Held<QString>(List(m2, MappingProp::FieldMappings).at(1), FieldProp::TargetFieldName), u"renamed"_s);
  // The source the mapping left read nothing any more: it went.
  EXPECT_EQ(Held<Engine::TTextList>(FImport, Prop::SourceFiles), (Engine::TTextList{a, b}));
  // A merge that keeps its fields has nothing to tell.
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();

  const struct {
    const char* Name;
    std::function<void()> Act;
    QString Told;
  } refused[] = {
    {"a merge across files", [&] { Engine::ImportFormMergeTableMapping(Context(), FForm, m3, m1); },
     u"The table b reads another file: only tables of one file share a group."_s},
    {"a move out of its group", [&] { Engine::ImportFormMoveTableMapping(Context(), FForm, m3, m1, 1); },
     u"A table mapping moves only within its group."_s},
    {"a merge into its own group", [&] { Engine::ImportFormMergeTableMapping(Context(), FForm, m1, m2); },
     u"The table a is in that group already."_s},
  };
  for (const auto& c : refused) {
    {
      const std::lock_guard lock(Inbox().Lock);
      Inbox().Errors.clear();
    }
    c.Act();
    EXPECT_EQ(Errors(), QStringList{c.Told}) << c.Name;
    // A refused act leaves the order of the mappings exactly as it was.
    EXPECT_EQ(order(), (Engine::TObjectList{m1, m2, m3})) << c.Name;
  }

  // Each move starts from the order the previous one left, so these cannot be rearranged. The last
  // argument puts the moved one before (0) or after (1) the other: from m2, m1, m3 the group of m3
  // goes before that of m1, which is led by m2, and gives m3, m2, m1.
  const struct {
    const char* Name;
    std::function<void()> Act;
    Engine::TObjectList Order;
  } moves[] = {
    {"a mapping before the other of its group",
     [&] { Engine::ImportFormMoveTableMapping(Context(), FForm, m2, m1, 0); },
     {m2, m1, m3}},
    {"a group before another, named by its last mapping",
     [&] { Engine::ImportFormMoveTableMappingGroup(Context(), FForm, m3, m1, 0); },
     {m3, m2, m1}},
    {"a group after another, whose mappings stay together",
     [&] { Engine::ImportFormMoveTableMappingGroup(Context(), FForm, m3, m2, 1); },
     {m2, m1, m3}},
  };
  for (const auto& c : moves) {
    c.Act();
    EXPECT_EQ(order(), c.Order) << c.Name;
  }

  // Separating gives the mapping a new source for the same file and a group of its own; its place
  // in the list and its two fields stay.
  Engine::ImportFormExtractTableMapping(Context(), FForm, m1);
  EXPECT_NE(sourceOf(m1), first);
  EXPECT_NE(groupOf(m1), groupOf(m2));
  EXPECT_EQ(Held<QString>(sourceOf(m1), Engine::ImportSourceProp::SourceFileLocation), a);
  EXPECT_EQ(order(), (Engine::TObjectList{m2, m1, m3}));
  EXPECT_EQ(List(m1, MappingProp::FieldMappings).size(), 2u);
  {
    const std::lock_guard lock(Inbox().Lock);
    Inbox().Errors.clear();
  }
  // After the first separation the mapping is alone in its group, so a second one is refused.
  Engine::ImportFormExtractTableMapping(Context(), FForm, m1);
  EXPECT_EQ(Errors(), QStringList{u"The table a is the only table of its group."_s});

  // Both mappings read a.csv, so each is given a table of its own that can be read back. The third
  // keeps the name b from its file.
  Write(m1, MappingProp::TargetTableName, u"first"_s);
  Write(m2, MappingProp::TargetTableName, u"second"_s);
  Run();
  EXPECT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess));
  EXPECT_EQ(Rows(u"SELECT x, y FROM first ORDER BY x"_s), (QStringList{u"1|2"_s, u"3|4"_s}));
  // The renamed column has survived the merge, the moves and the separation of the other mapping,
  // and is used by the run.
  EXPECT_EQ(Rows(u"SELECT x, renamed FROM second ORDER BY x"_s), (QStringList{u"1|2"_s, u"3|4"_s}));
  EXPECT_EQ(Rows(u"SELECT z FROM b"_s), QStringList{u"5"_s});
}

// A group that reads its file another way after a merge or a paste reads its fields anew.
TEST_F(EngineImportForm, AMergedOrPastedMappingReadsItsFileTheNewGroupsWay)
{
  // One file that can be read in two ways: split at commas it has a single field named p;q, split
  // at semicolons it has p and q.
  const QString path = File(u"semi.csv"_s, "p;q\n1;2\n");
  AddSource(path);
  AddSource(path);
  const Engine::TObjectList made = List(FImport, Prop::TableMappings);
  ASSERT_EQ(made.size(), 2u);
  const auto formattingOf = [](TDeverirHandle mapping) {
    return Held<Engine::THandleRef>(mapping, MappingProp::SourceFormatting).Handle;
  };
  // Writing the delimiter changes the model only. The announcement tells the service that the
  // fields found with the old delimiter no longer hold.
  const auto delimit = [&](TDeverirHandle mapping, const QString& delimiter) {
    Write(formattingOf(mapping), Engine::ImportSourceFormattingProp::FieldDelimiterSymbol, delimiter);
    Engine::ImportFormNotifyTableMappingPropertyChanged(Context(), FForm, mapping, MappingProp::SourceFormatting);
  };
  // Prepares before it reads, because the fields follow a changed delimiter at the next
  // preparation.
  const auto fields = [&](TDeverirHandle mapping) {
    EXPECT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
    QStringList names;
    for (const TDeverirHandle field : List(mapping, MappingProp::FieldMappings))
      names.append(Held<QString>(field, FieldProp::SourceFieldName));
    return names;
  };
  delimit(made.at(0), u","_s);
  delimit(made.at(1), u";"_s);
  ASSERT_EQ(fields(made.at(0)), QStringList{u"p;q"_s});
  ASSERT_EQ(fields(made.at(1)), (QStringList{u"p"_s, u"q"_s}));

  // The format goes from the first mapping named to the second, so the comma of made.at(0) gives
  // way to a semicolon.
  Engine::ImportFormPasteDataFormatting(Context(), FForm, made.at(1), made.at(0));
  EXPECT_EQ(Held<QString>(formattingOf(made.at(0)), Engine::ImportSourceFormattingProp::FieldDelimiterSymbol), u";"_s);
  EXPECT_EQ(fields(made.at(0)), (QStringList{u"p"_s, u"q"_s}));

  // Set back to a comma so that the two differ again; otherwise the merge would have nothing to
  // change.
  delimit(made.at(1), u","_s);
  ASSERT_EQ(fields(made.at(1)), QStringList{u"p;q"_s});
  Engine::ImportFormMergeTableMapping(Context(), FForm, made.at(1), made.at(0));
  EXPECT_EQ(fields(made.at(1)), (QStringList{u"p"_s, u"q"_s}));
}

// A field's own value format: made as a copy, edited in its pane (values that cannot stand are
// refused with the setting named), honoured by the run, and kept while a field names it.
TEST_F(EngineImportForm, AFieldsOwnFormatIsEditedInItsPaneAndReadsItsTexts)
{
  // Each column needs a format of its own: day first with slashes, time before date, a decimal
  // comma, and hexadecimal bytes. The date in the second row does not exist, so that row must be
  // told and left out.
  AddSource(File(u"formats.csv"_s, "day;moment;amount;blob\n31/12/2024;14:05:09 31.12.2024;1,5;DEADBEEF\n"
                                   "32/01/2024;00:00:00 01.01.2024;2;00\n"));
  const TDeverirHandle mapping = OnlyMapping();
  Write(Held<Engine::THandleRef>(mapping, MappingProp::SourceFormatting).Handle,
        Engine::ImportSourceFormattingProp::FieldDelimiterSymbol, u";"_s);
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  const Engine::TObjectList fields = List(mapping, MappingProp::FieldMappings);
  ASSERT_EQ(fields.size(), 4u);
  // Formats are written by property number: 0 is the date order, 1 the date delimiter, 5 the
  // decimal symbol, 6 the order of date and time, and 7 the encoding of binary data. What is not
  // listed stays unset.
  const struct {
    const char* Type;
    Engine::TValueMap Format;
  } formats[] = {
    {"DATE", {{0, int32_t(Engine::TImportDateOrder::DMY)}, {1, u"/"_s}}},
    {"DATETIME",
     {{0, int32_t(Engine::TImportDateOrder::DMY)}, {1, u"."_s}, {6, int32_t(Engine::TImportDateTimeOrder::TimeDate)}}},
    {"REAL", {{5, u","_s}}},
    {"BLOB", {{7, int32_t(Engine::TImportBinaryEncoding::Hex)}}},
  };
  Engine::TObjectList made;
  for (size_t i = 0; i < fields.size(); ++i) {
    // With 0 there is no format to copy, so a new one is made. Further down the first of these is
    // passed instead, and the result is a copy.
    made.push_back(Engine::ImportFormCreateDataFormatting(Context(), FForm, 0));
    ASSERT_NE(made.back(), 0u);
    for (const auto& [property, value] : formats[i].Format)
      Write(made.back(), property, value);
    Write(fields.at(i), FieldProp::FieldType, QString::fromLatin1(formats[i].Type));
    Write(fields.at(i), FieldProp::CustomFormatting, Engine::THandleRef{made.back()});
  }
  // Lets the good row land although the other one fails; without it the table would stay empty.
  Write(FImport, Prop::ContinueOnError, true);
  Run();
  // The texts have been read by their formats: 1,5 is stored as 1.5, 31/12/2024 as 2024-12-31, and
  // DEADBEEF as four bytes, which hex() turns back into the same digits.
  EXPECT_EQ(Rows(u"SELECT day, moment, amount, hex(blob) FROM %1"_s.arg(Quoted(TargetTable(mapping)))),
            QStringList{u"2024-12-31|2024-12-31 14:05:09|1.5|DEADBEEF"_s});
  const auto messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages);
  EXPECT_TRUE(QStringList(messages.begin(), messages.end()).join(u'\n').contains(u"\"32/01/2024\" is not a date"_s))
    << QStringList(messages.begin(), messages.end()).join(u'\n').toStdString();

  // The working copy the dialog edits starts as the field's format.
  const TDeverirHandle working = Engine::ImportFormCreateDataFormatting(Context(), FForm, made.at(0));
  EXPECT_EQ(Held<int32_t>(working, 0), int32_t(Engine::TImportDateOrder::DMY));
  EXPECT_EQ(Held<QString>(working, 1), u"/"_s);
  // Builds the pane for the working copy and shows its root on the form, where the next lines find
  // it.
  Engine::ImportFormRefreshCustomFieldFormatPropertiesForFieldMapping(Context(), FForm, mapping, working);
  const TDeverirHandle form = Engine::ObtainFormServiceCMFormRef(Context(), FForm);
  const TDeverirHandle root =
    Held<Engine::THandleRef>(form, Engine::ImportFormProp::CustomFieldFormatPropertyScrollBox).Handle;
  // The pane is looked up by its root control; the cast fails with a null pointer if another kind
  // of pane is registered there.
  auto pane = std::dynamic_pointer_cast<Engine::TImportFormatPane>(Engine::ControlPaneOf(root));
  ASSERT_TRUE(pane);
  // The edits build on each other. A refused one expects the value stored before it: after the
  // comma is taken, two commas are refused and the comma stays. A date delimiter may be empty, a
  // decimal symbol may not.
  const struct {
    const char* Caption;
    Engine::TValueMap Typed;
    int32_t Property;
    Engine::TPropertyValue Stored;
    QString Message;
  } edits[] = {
    {"Decimal Symbol", {{Engine::EditProp::Text, u","_s}}, 5, u","_s, {}},
    {"Decimal Symbol", {{Engine::EditProp::Text, u",,"_s}}, 5, u","_s, u"Decimal Symbol must be one character."_s},
    {"Decimal Symbol", {{Engine::EditProp::Text, QString()}}, 5, u","_s, u"Decimal Symbol must be one character."_s},
    {"Date Delimiter",
     {{Engine::EditProp::Text, u"--"_s}},
     1,
     u"/"_s,
     u"Date Delimiter must be at most one character."_s},
    {"Date Delimiter", {{Engine::EditProp::Text, QString()}}, 1, QString(), {}},
    {"Date Order", {{Engine::ComboProp::IntValue, int64_t(4)}}, 0, int32_t(4), {}},
    {"Date Order",
     {{Engine::ComboProp::IntValue, int64_t(9)}},
     0,
     int32_t(4),
     u"Date Order must be one of its choices."_s},
    {"Use Year Delimiter", {{Engine::CheckProp::Checked, true}}, 3, true, {}},
  };
  for (const auto& c : edits) {
    const TDeverirHandle node = pane->NodeOf(QString::fromLatin1(c.Caption));
    ASSERT_NE(node, 0u) << c.Caption;
    Engine::WriteControl(node, c.Typed);
    // Writing the control does not inform the pane by itself, so the test reports the change, as
    // the one who shows the control would.
    pane->Changed(node);
    // Read from the working copy, not from the control: a refused text still stands in the control
    // but must not reach the format.
    EXPECT_EQ(Engine::ReadObjectProperty(working, c.Property), std::optional(c.Stored)) << c.Caption;
    EXPECT_EQ(pane->Message(), c.Message) << c.Caption;
  }

  // A format a field names stays; the working copy and its pane go; what the service did not
  // make is never deleted.
  const TDeverirHandle sourceFormat =
    Held<Engine::THandleRef>(Held<Engine::THandleRef>(mapping, MappingProp::SourceFormatting).Handle,
                             Engine::ImportSourceFormattingProp::FieldDataFormatting)
      .Handle;
  // One of these is named by the first field and the other belongs to the mapping's source
  // formatting; asking to delete either has no effect.
  for (const TDeverirHandle kept : {made.at(0), sourceFormat}) {
    Engine::ImportFormDeleteDataFormatting(Context(), FForm, kept);
    EXPECT_TRUE(Engine::ObjectExists(kept));
  }
  // The test lets go of its own reference first, so that it does not keep the pane alive beyond
  // the deletion.
  pane.reset();
  Engine::ImportFormDeleteDataFormatting(Context(), FForm, working);
  EXPECT_FALSE(Engine::ObjectExists(working));
  // The form must not go on pointing at a root that has been destroyed, so the reference is back
  // at 0.
  EXPECT_EQ(Held<Engine::THandleRef>(form, Engine::ImportFormProp::CustomFieldFormatPropertyScrollBox).Handle, 0u);
  EXPECT_FALSE(Engine::ObjectExists(root));
}

// A table mapping's source value format is edited in a pane of its own, which shows what the
// import reads with while nothing is stored, and is made anew on each refresh; a handle that is
// no table mapping of the import is refused, told, and the pane shown stays.
TEST_F(EngineImportForm, ASourcesValueFormatIsEditedInAPaneOfItsOwn)
{
  AddSource(File(u"formats.csv"_s, "a\n1\n"));
  const TDeverirHandle mapping = OnlyMapping();
  // Two steps lead to it: the mapping refers to its source formatting, and that refers to the
  // format its values are read with.
  const TDeverirHandle sourceFormat =
    Held<Engine::THandleRef>(Held<Engine::THandleRef>(mapping, MappingProp::SourceFormatting).Handle,
                             Engine::ImportSourceFormattingProp::FieldDataFormatting)
      .Handle;
  const TDeverirHandle form = Engine::ObtainFormServiceCMFormRef(Context(), FForm);
  // Reads the reference from the form each time, since a refresh puts another root there.
  const auto shownRoot = [&] {
    return Held<Engine::THandleRef>(form, Engine::ImportFormProp::PropertyScrollBox).Handle;
  };
  Engine::ImportFormRefreshTableMappingProperties(Context(), FForm, mapping);
  const TDeverirHandle first = shownRoot();
  auto pane = std::dynamic_pointer_cast<Engine::TImportFormatPane>(Engine::ControlPaneOf(first));
  ASSERT_TRUE(pane);
  // This pane edits the source's format itself, unlike the one for a field, which is given a
  // working copy.
  EXPECT_EQ(pane->Formatting(), sourceFormat);
  // The pane shows the defaults, a dot and year, month, day, although nothing is stored for the
  // decimal symbol, as the check of property 5 below confirms.
  EXPECT_EQ(Engine::ReadControl(pane->NodeOf(u"Decimal Symbol"_s), Engine::EditProp::Text),
            std::optional<Engine::TPropertyValue>(u"."_s));
  EXPECT_EQ(Engine::ReadControl(pane->NodeOf(u"Date Order"_s), Engine::ComboProp::IntValue),
            std::optional<Engine::TPropertyValue>(int64_t(Engine::TImportDateOrder::YMD)));
  EXPECT_FALSE(Engine::ReadObjectProperty(sourceFormat, 5).has_value());
  const TDeverirHandle symbol = pane->NodeOf(u"Decimal Symbol"_s);
  Engine::WriteControl(symbol, {{Engine::EditProp::Text, u","_s}});
  pane->Changed(symbol);
  // The first edit stores the value; showing the default did not.
  EXPECT_EQ(Engine::ReadObjectProperty(sourceFormat, 5), std::optional<Engine::TPropertyValue>(u","_s));
  pane.reset();

  Engine::ImportFormRefreshTableMappingProperties(Context(), FForm, mapping);
  const TDeverirHandle second = shownRoot();
  // A refresh builds a new root and destroys the one shown before, so control handles taken from
  // the old pane must not be used any more.
  EXPECT_NE(second, first);
  EXPECT_FALSE(Engine::ObjectExists(first));
  pane = std::dynamic_pointer_cast<Engine::TImportFormatPane>(Engine::ControlPaneOf(second));
  ASSERT_TRUE(pane);
  // The new pane starts from the stored comma and no longer from the default dot.
  EXPECT_EQ(Engine::ReadControl(pane->NodeOf(u"Decimal Symbol"_s), Engine::EditProp::Text),
            std::optional<Engine::TPropertyValue>(u","_s));

  // The handle is a live object but no table mapping, so the kind of object is checked and not
  // merely its existence.
  Engine::ImportFormRefreshTableMappingProperties(Context(), FForm, sourceFormat);
  EXPECT_EQ(Errors(), QStringList{u"The table mapping whose source format to edit is not one of this import's."_s});
  EXPECT_EQ(shownRoot(), second);
}

// ODBC sources read member by member: what reaches the driver is only what the import takes, and
// the model shows the password masked.
TEST(EngineImportOdbcSource, TheConnectionStringIsReadMemberByMember)
{
  // Keywords are read in any case and with spaces around them. Braces let a value hold a
  // semicolon, and a closing brace inside is doubled: {a;b}};c} reads as a;b};c, and {p;w}}} as
  // p;w}.
  Engine::TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(Engine::ParseOdbcSource(
    u" driver={My Driver};SERVER=db.local; PORT = 5433;DATABASE={a;b}};c};UID=viewer;PWD={p;w}}}"_s, settings, error))
    << error.toStdString();
  EXPECT_EQ(settings.Kind, Engine::TConnectionKind::Odbc);
  EXPECT_EQ(settings.OdbcDriver, u"My Driver"_s);
  EXPECT_EQ(settings.Host, u"db.local"_s);
  EXPECT_EQ(settings.Port, 5433);
  EXPECT_EQ(settings.Database, u"a;b};c"_s);
  EXPECT_EQ(settings.User, u"viewer"_s);
  EXPECT_EQ(settings.Password, u"p;w}"_s);
  // Written back in a fixed order, with braces only where a value needs them: the database keeps
  // them, the driver loses them. The password becomes eight asterisks although it has four
  // characters, so its length does not show either.
  EXPECT_EQ(Engine::MaskedOdbcSource(settings),
            u"DRIVER=My Driver;SERVER=db.local;PORT=5433;DATABASE={a;b}};c};UID=viewer;PWD=********"_s);
}

TEST_F(EngineImportForm, AnOdbcConnectionStringWithAnythingElseIsRefusedByName)
{
  Engine::ImportFormSetImportType(Context(), FForm, 7);
  // Each string is paired with a part of its refusal. Unknown keywords are named in upper case; a
  // keyword given twice is an error, not a case of the last one winning; and text after a closing
  // brace is told like a brace that is not closed.
  const std::pair<const char*, const char*> cases[] = {
    {"DSN=Sales;Trusted_Connection=yes", "TRUSTED_CONNECTION"},
    {"DSN=Sales;DRIVER={x;PWD=y", "no closing brace"},
    {"DSN=Sales;DSN=Other", "names DSN twice"},
    {"DRIVER=x;PORT=99999", "from 1 to 65535"},
    {"DATABASE=/tmp/a.sqlite", "neither a data source"},
    {"Sales", "KEYWORD=value"},
    {"DSN={Sales}x", "no closing brace"},
  };
  for (const auto& [text, told] : cases) {
    SCOPED_TRACE(text);
    {
      const std::lock_guard lock(Inbox().Lock);
      Inbox().Errors.clear();
    }
    // Starts at 1 so that the 0 expected below must have been written by the refused call.
    TDeverirHandle source = 1;
    EXPECT_FALSE(Engine::ImportFormInsertODBCSourceWithTableMapping(Context(), FForm, 0, text, &source));
    EXPECT_EQ(source, 0u);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().contains(QString::fromLatin1(told))) << Errors().front().toStdString();
  }
  // A refused string leaves no source in the import, not even one that carries an error.
  EXPECT_TRUE(List(FImport, Prop::ImportSources).empty());
}

// Adds to the import form fixture what ODBC needs: the drivers of this machine and the import type
// for ODBC sources. The target is still the SQLite file unless a test changes it.
class EngineImportFormOdbc : public EngineImportForm {
protected:
  void SetUp() override
  {
    // The base comes first, because the form must exist before its import type can be set and
    // because TearDown runs after a skip as well.
    EngineImportForm::SetUp();
    FOdbc = TestServerValues("DEVERIR_TEST_ODBC");
    if (FOdbc.isEmpty())
      GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
    Engine::ImportFormSetImportType(Context(), FForm, 7);
  }

  // Like AddSource, but for a connection string; a refusal is a failure and prints the collected
  // errors.
  TDeverirHandle AddOdbcSource(const QString& connection)
  {
    TDeverirHandle source = 0;
    EXPECT_TRUE(Engine::ImportFormInsertODBCSourceWithTableMapping(Context(), FForm, 0,
                                                                  connection.toUtf8().constData(), &source))
      << Errors().join(u'\n').toStdString();
    return source;
  }

  // The mapping of a source table, ticked and imported into a table of this run alone.
  TDeverirHandle Tick(const QString& table)
  {
    // A database source lists many tables, so the mapping is found by the name of its source table
    // and OnlyMapping cannot be used. An unknown name records a failure and returns 0.
    for (const TDeverirHandle mapping : List(FImport, Prop::TableMappings))
      if (Held<QString>(mapping, MappingProp::SourceTableName) == table) {
        const QString target = u"odbc %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        Write(mapping, MappingProp::IsSelected, true);
        Write(mapping, MappingProp::TargetTableName, target);
        FDropped.append({FTarget, target});
        return mapping;
      }
    ADD_FAILURE() << "no table " << table.toStdString();
    return 0;
  }

  // Values by key, as the test servers script provides them: "sqlite" is the driver for SQLite
  // files and "dsn" a data source for PostgreSQL.
  QMap<QString, QString> FOdbc;
};

TEST_F(EngineImportFormOdbc, AnSqliteFileThroughItsDriverListsItsTablesAndImportsTheTickedOnes)
{
  // A second file next to target.sqlite, so the source and the target are different databases.
  const QString file = FFolder.filePath(u"source.sqlite"_s);
  Engine::TConnectionSettings source = Engine::SqliteConnection(file);
  source.Database = file;
  // A table name that would end a statement and start another one if it were put into SQL
  // unquoted.
  const QString odd = u"say \"hi\"; DROP TABLE orders"_s;
  for (const QString& sql :
       {u"CREATE TABLE orders (id INTEGER, region TEXT, amount REAL)"_s,
        u"INSERT INTO orders VALUES (1, 'North', 1.5), (2, 'O''Brien''s', 2), (3, NULL, 4.25)"_s,
        u"CREATE TABLE \"say \"\"hi\"\"; DROP TABLE orders\" (\"a \"\"b\"\"\" TEXT)"_s,
        u"INSERT INTO \"say \"\"hi\"\"; DROP TABLE orders\" VALUES ('x')"_s,
        u"CREATE VIEW north AS SELECT * FROM orders WHERE region = 'North'"_s})
    DirectRows(u"import-form-read-odbc-source"_s, source, sql);

  const TDeverirHandle added =
    AddOdbcSource(u"DRIVER=%1;DATABASE=%2"_s.arg(FOdbc.value(u"sqlite"_s), file));
  ASSERT_NE(added, 0u);
  EXPECT_EQ(Held<int32_t>(added, Engine::ImportSourceProp::FileType), 7);
  QStringList tables;
  for (const TDeverirHandle mapping : List(FImport, Prop::TableMappings)) {
    tables.append(Held<QString>(mapping, MappingProp::SourceTableName));
    EXPECT_FALSE(Held<bool>(mapping, MappingProp::IsSelected));
  }
  // Tables come in the order they were made, and the view after them. None is ticked at first, so
  // the check of the selection fails until Tick is called.
  EXPECT_EQ(tables, (QStringList{u"orders"_s, odd, u"north"_s}));
  EXPECT_FALSE(Engine::ImportFormValidateTableMapping(Context(), FForm, MappingProp::IsSelected));

  const TDeverirHandle orders = Tick(u"orders"_s);
  const TDeverirHandle oddMapping = Tick(odd);
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  const Engine::TObjectList fields = List(orders, MappingProp::FieldMappings);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(Held<QString>(fields.at(2), FieldProp::SourceFieldName), u"amount"_s);
  Run();
  const auto messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages);
  ASSERT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess))
    << QStringList(messages.begin(), messages.end()).join(u'\n').toStdString();
  // Three rows of orders and one of the oddly named table. The view is not ticked and adds
  // nothing.
  EXPECT_EQ(Counter(3), 4u); // inserted
  EXPECT_EQ(Rows(u"SELECT id, region, amount FROM %1 ORDER BY id"_s.arg(Quoted(TargetTable(orders)))),
            (QStringList{u"1|North|1.5"_s, u"2|O'Brien's|2"_s, u"3||4.25"_s}));
  EXPECT_EQ(Rows(u"SELECT %1 FROM %2"_s.arg(Quoted(u"a \"b\""_s), Quoted(TargetTable(oddMapping)))),
            QStringList{u"x"_s});
  // The source is read, never written: its tables stand as they were.
  EXPECT_EQ(DirectRows(u"import-form-read-odbc-source"_s, source, u"SELECT COUNT(*) FROM orders"_s),
            QStringList{u"3"_s});
  // The tables of a source of several tables keep their group.
  const QString told = u"The tables of %1 keep their groups."_s.arg(Held<QString>(orders, MappingProp::SourceFile));
  // Both ways out of the group are tried, separating a table and merging it with another, and both
  // get the same answer.
  for (const auto& regroup : std::initializer_list<std::function<void()>>{
         [&] { Engine::ImportFormExtractTableMapping(Context(), FForm, orders); },
         [&] { Engine::ImportFormMergeTableMapping(Context(), FForm, orders, oddMapping); }}) {
    {
      const std::lock_guard lock(Inbox().Lock);
      Inbox().Errors.clear();
    }
    regroup();
    EXPECT_EQ(Errors(), QStringList{told});
  }
}

TEST_F(EngineImportFormOdbc, APasswordReachesTheDriverButTheModelShowsItMasked)
{
  Engine::TConnectionSettings server;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, server) || !FOdbc.contains(u"dsn"_s))
    GTEST_SKIP() << "no PostgreSQL data source";
  // Letters, digits and underscores only, so the name can go into the statements below without
  // quotes.
  const QString table = u"odbc_source_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
  DirectRows(u"import-form-read-odbc-pg"_s, server, u"CREATE TABLE %1 (name VARCHAR(20), n INTEGER)"_s.arg(table));
  DirectRows(u"import-form-read-odbc-pg"_s, server, u"INSERT INTO %1 VALUES ('a', 1), ('b', 2)"_s.arg(table));

  // A server that trusts loopback ignores the password; it is given all the same.
  const QString password = server.Password.isEmpty() ? u"s3cret;word"_s : server.Password;
  // The braces are needed because the password may hold a semicolon, as the substitute does;
  // without them the string would break there.
  const QString connection = u"DSN=%1;UID=%2;PWD={%3}"_s.arg(FOdbc.value(u"dsn"_s), server.User, password);
  const TDeverirHandle source = AddOdbcSource(connection);
  const QString shown = Held<QString>(source, Engine::ImportSourceProp::SourceFile);
  EXPECT_FALSE(shown.contains(password));
  EXPECT_EQ(shown, u"DSN=%1;UID=%2;PWD=********"_s.arg(FOdbc.value(u"dsn"_s), server.User));
  EXPECT_EQ(Held<QString>(source, Engine::ImportSourceProp::SourceFileLocation), shown);
  // The list of source files is another place where the string appears, so the masked form is
  // expected there too.
  EXPECT_EQ(Held<Engine::TTextList>(FImport, Prop::SourceFiles), Engine::TTextList{shown});
  const TDeverirHandle mapping = Tick(table);
  ASSERT_NE(mapping, 0u);
  // The fields have not been prepared by a separate call here, and the run still reads both
  // columns.
  Run();
  EXPECT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess));
  EXPECT_EQ(Rows(u"SELECT name, n FROM %1 ORDER BY n"_s.arg(Quoted(TargetTable(mapping)))),
            (QStringList{u"a|1"_s, u"b|2"_s}));
  // This is the source table, which FDropped does not know, so the test drops it itself.
  DirectRows(u"import-form-read-odbc-pg"_s, server, u"DROP TABLE %1"_s.arg(table));
}

// What a user query may be: one statement that reads, whatever quotes and comments it holds.
TEST(EngineImportOdbcSource, AUserQueryIsOneStatementThatReads)
{
  // Semicolons inside quotes, brackets, backquotes and comments do not end a statement, and one at
  // the end is allowed. The first word is judged as a whole and after any comments, so SELECTED is
  // refused, and so is an UPDATE behind a comment that says SELECT.
  const struct {
    const char* Query;
    const char* Told; // nullptr: taken
  } cases[] = {
    {"SELECT * FROM orders", nullptr},
    {"  -- the large ones\n with big AS (SELECT 1) SELECT * FROM big;  ", nullptr},
    {"SELECT 'a;b', \"c;d\", [e;f], `g;h` FROM t /* ; */ ; -- done", nullptr},
    {"SELECT 'it''s' FROM t", nullptr},
    {"DELETE FROM orders", "SELECT or WITH"},
    {"select 1; DELETE FROM orders", "one statement"},
    {"SELECT 1;; SELECT 2", "one statement"},
    {"SELECT 'a;b FROM t", "not closed"},
    {"SELECT 1 /* open", "not closed"},
    {"/* SELECT */ UPDATE t SET a = 1", "SELECT or WITH"},
    {"SELECTED FROM t", "SELECT or WITH"},
  };
  for (const auto& c : cases) {
    QString error;
    const bool taken = Engine::CheckOdbcReadQuery(QString::fromUtf8(c.Query), error);
    EXPECT_EQ(taken, c.Told == nullptr) << c.Query;
    if (c.Told)
      EXPECT_TRUE(error.contains(QString::fromLatin1(c.Told))) << c.Query << ": " << error.toStdString();
  }
}

// A query joins the tables of its source: after its last table, before the next source's, so that
// a source's tables are imported and moved together.
TEST_F(EngineImportFormOdbc, AQueryGoesAfterTheTablesOfItsSource)
{
  QStringList locations;
  for (const QString& table : {u"north"_s, u"south"_s}) {
    const QString file = FFolder.filePath(table + u".sqlite"_s);
    Engine::TConnectionSettings direct = Engine::SqliteConnection(file);
    direct.Database = file;
    DirectRows(u"import-form-query-place"_s, direct, u"CREATE TABLE %1 (id INTEGER)"_s.arg(table));
    // The same connection name is used for each file, so it is removed before the next round opens
    // another one. TearDown would not do it, since its prefix differs.
    QSqlDatabase::removeDatabase(u"import-form-query-place"_s);
    locations << u"DRIVER=%1;DATABASE=%2"_s.arg(FOdbc.value(u"sqlite"_s), file);
    ASSERT_NE(AddOdbcSource(locations.last()), 0u);
  }
  // A query is tied to its source by the connection string and not by a handle, so the string must
  // match the one the source was added with.
  Engine::ImportFormAddQuery(Context(), FForm, locations.first().toUtf8().constData(), "ids", "SELECT id FROM north");
  QStringList order;
  for (const TDeverirHandle mapping : List(FImport, Prop::TableMappings))
    order << Held<QString>(mapping, MappingProp::SourceTableName);
  // The query belongs to the first source and stands right after its only table; simply appended,
  // it would come after south.
  EXPECT_EQ(order, (QStringList{u"north"_s, u"ids"_s, u"south"_s})) << Errors().join(u'\n').toStdString();
}

// An ODBC source's user queries: each is checked and read once before it becomes a table of its
// own; it runs on the source only, in a transaction that is rolled back, and its rows land in the
// target like a table's.
TEST_F(EngineImportFormOdbc, UserQueriesReadTheSourceOnlyAndImportLikeTables)
{
  const QString file = FFolder.filePath(u"queries.sqlite"_s);
  Engine::TConnectionSettings direct = Engine::SqliteConnection(file);
  direct.Database = file;
  for (const QString& sql : {u"CREATE TABLE orders (id INTEGER, region TEXT, amount REAL)"_s,
                             u"INSERT INTO orders VALUES (1, 'North', 0.5), (2, 'x;y', 2), (3, 'South', 4.25)"_s})
    DirectRows(u"import-form-read-odbc-queries"_s, direct, sql);
  const QString location = u"DRIVER=%1;DATABASE=%2"_s.arg(FOdbc.value(u"sqlite"_s), file);
  const TDeverirHandle source = AddOdbcSource(location);
  ASSERT_NE(source, 0u);
  EXPECT_TRUE(Engine::ImportFormVerifyIsSupportPropertyForSource(Context(), FForm, source,
                                                                 Engine::ImportFormProp::IsSupportTableQuery));
  const TDeverirHandle orders = List(FImport, Prop::TableMappings).front();
  // The preview begins with the column names, then has one line for each row, with tabs between
  // the values.
  EXPECT_TRUE(Held<QString>(orders, MappingProp::FilePreview).startsWith(u"id\tregion\tamount\n1\tNorth\t0.5\n"_s))
    << Held<QString>(orders, MappingProp::FilePreview).toStdString();

  // The outcome is read from the errors: the call's new message, or an empty text if it told
  // nothing. Counting before and after avoids having to clear the inbox.
  const auto add = [&](const QString& name, const QString& query) {
    const qsizetype told = Errors().size();
    Engine::ImportFormAddQuery(Context(), FForm, location.toUtf8().constData(), name.toUtf8().constData(),
                               query.toUtf8().constData());
    return Errors().size() > told ? Errors().last() : QString();
  };
  // A name must be free and neither name nor query blank; the text must be one reading statement;
  // and the source must be able to run it. Each case fails at one of these.
  const struct {
    const char* Name;
    const char* Query;
    const char* Told;
  } refused[] = {
    {"orders", "SELECT 1", "Table name exists"},
    {"", "SELECT 1", "must not be empty"},
    {"q", "   ", "must not be empty"},
    {"q", "DELETE FROM orders", "SELECT or WITH"},
    {"q", "SELECT 1; DELETE FROM orders", "one statement"},
    {"q", "SELECT * FROM missing", "cannot be read"},
    // Starts like a read, changes rows: the rolled-back transaction keeps the source as it was.
    {"q", "WITH gone AS (SELECT 1) DELETE FROM orders", "q"},
  };
  for (const auto& c : refused) {
    const QString told = add(QString::fromUtf8(c.Name), QString::fromUtf8(c.Query));
    EXPECT_TRUE(told.contains(QString::fromLatin1(c.Told))) << c.Query << ": " << told.toStdString();
  }
  // Only the mapping of orders is there: a refused query adds no table.
  EXPECT_EQ(List(FImport, Prop::TableMappings).size(), 1u);
  EXPECT_EQ(DirectRows(u"import-form-read-odbc-queries"_s, direct, u"SELECT COUNT(*) FROM orders"_s),
            QStringList{u"3"_s});

  // Traced through the rows: the first fails amount > 1, the second has the excluded region, and
  // the third gives id 3 and 4.25 * 2 = 8.5. The semicolon inside the quoted region must not be
  // taken for the end of the statement.
  ASSERT_EQ(add(u"big orders"_s, u"-- the large ones\nSELECT id, amount * 2 AS doubled FROM orders "
                                 u"WHERE region <> 'x;y' AND amount > 1;"_s),
            QString());
  const TDeverirHandle query = List(FImport, Prop::TableMappings).back();
  EXPECT_TRUE(Held<bool>(query, MappingProp::IsUserDefinedQuery));
  // A query is selected as soon as it is added, whereas the tables a source lists start unticked.
  EXPECT_TRUE(Held<bool>(query, MappingProp::IsSelected));
  EXPECT_EQ(Held<QString>(query, MappingProp::FilePreview), u"id\tdoubled\n3\t8.5"_s);
  // There are two mappings now, so OnlyMapping does not apply; the target is named and noted for
  // dropping by hand.
  const QString target = u"odbc %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  Write(query, MappingProp::TargetTableName, target);
  FDropped.append({FTarget, target});
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  Run();
  ASSERT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess));
  EXPECT_EQ(Rows(u"SELECT id, doubled FROM %1"_s.arg(Quoted(target))), QStringList{u"3|8.5"_s});

  // Modify: a name another table has is refused; a new query reads its fields anew, and a target
  // the user chose stays.
  const auto modify = [&](TDeverirHandle mapping, const QString& name, const QString& text) {
    // Judges a call by the growth of the error list, as the helper for adding does.
    const qsizetype told = Errors().size();
    Engine::ImportFormModifyQuery(Context(), FForm, mapping, name.toUtf8().constData(), text.toUtf8().constData());
    return Errors().size() > told ? Errors().last() : QString();
  };
  EXPECT_EQ(modify(query, u"orders"_s, u"SELECT 1"_s), u"Table name exists"_s);
  EXPECT_EQ(modify(orders, u"other"_s, u"SELECT 1"_s), u"Please select the table containing query"_s);
  EXPECT_EQ(modify(query, u"regions"_s, u"SELECT DISTINCT region FROM orders ORDER BY region"_s), QString());
  EXPECT_EQ(Held<QString>(query, MappingProp::SourceTableName), u"regions"_s);
  EXPECT_EQ(Held<QString>(query, MappingProp::TargetTableName), target);
  // The old fields, id and doubled, do not fit the new query. They are gone at once, and new ones
  // come with the next preparation.
  EXPECT_TRUE(List(query, MappingProp::FieldMappings).empty());
  EXPECT_TRUE(Held<QString>(query, MappingProp::FilePreview).startsWith(u"region\nNorth\nSouth"_s));

  // Delete: only a query goes.
  Engine::ImportFormDeleteQuery(Context(), FForm, orders);
  // The mapping of a real table is not deleted, so both are still there.
  EXPECT_EQ(List(FImport, Prop::TableMappings).size(), 2u);
  Engine::ImportFormDeleteQuery(Context(), FForm, query);
  EXPECT_EQ(List(FImport, Prop::TableMappings), Engine::TObjectList{orders});
  EXPECT_EQ(DirectRows(u"import-form-read-odbc-queries"_s, direct, u"SELECT COUNT(*) FROM orders"_s),
            QStringList{u"3"_s});
}

// An ODBC source edited again: a string without a password keeps the source's own, "PWD=" clears
// it, and a replacement that cannot be read leaves the source as it was.
TEST_F(EngineImportFormOdbc, AnOdbcSourceReplacedKeepsItsPasswordUnlessANewOneIsGiven)
{
  const QString file = FFolder.filePath(u"edited.sqlite"_s);
  Engine::TConnectionSettings direct = Engine::SqliteConnection(file);
  direct.Database = file;
  DirectRows(u"import-form-read-odbc-edited"_s, direct, u"CREATE TABLE t (a TEXT)"_s);
  const QString driver = FOdbc.value(u"sqlite"_s);
  // The password holds a semicolon and is given in braces. Whether it is still there after an edit
  // is seen from the masked PWD member.
  const TDeverirHandle first = AddOdbcSource(u"DRIVER=%1;DATABASE=%2;UID=ann;PWD={s;cret}"_s.arg(driver, file));
  ASSERT_NE(first, 0u);
  // Gives an empty text unless there is exactly one source, so a replacement that left two behind
  // or none would fail the comparison.
  const auto shown = [&] {
    const Engine::TObjectList sources = List(FImport, Prop::ImportSources);
    return sources.size() == 1 ? Held<QString>(sources.front(), Engine::ImportSourceProp::SourceFile) : QString();
  };
  // The edits follow on one another. The first gives no password and keeps the old one, the second
  // names a driver that does not exist and changes nothing, and the third has an empty PWD, after
  // which the member is no longer shown.
  const struct {
    QString Connection;
    bool Taken;
    QString Shown;
  } edits[] = {
    {u"DRIVER=%1;DATABASE=%2;UID=bob"_s.arg(driver, file), true,
     u"DRIVER=%1;DATABASE=%2;UID=bob;PWD=********"_s.arg(driver, file)},
    {u"DRIVER=No Such Driver;DATABASE=%1;UID=bob"_s.arg(file), false,
     u"DRIVER=%1;DATABASE=%2;UID=bob;PWD=********"_s.arg(driver, file)},
    {u"DRIVER=%1;DATABASE=%2;UID=bob;PWD="_s.arg(driver, file), true,
     u"DRIVER=%1;DATABASE=%2;UID=bob"_s.arg(driver, file)},
  };
  for (const auto& edit : edits) {
    // The handle is read again each round and not carried over from before the last replacement.
    const TDeverirHandle source = List(FImport, Prop::ImportSources).front();
    EXPECT_EQ(Engine::ImportFormUpdateSourceWithTableMapping(Context(), FForm, source, edit.Connection.toUtf8().constData()),
              edit.Taken)
      << edit.Connection.toStdString();
    EXPECT_EQ(shown(), edit.Shown) << edit.Connection.toStdString();
    EXPECT_EQ(List(FImport, Prop::TableMappings).size(), 1u);
  }
}


} // namespace

namespace TargetTableProp = Engine::ImportTargetTableProp;
namespace TargetFieldProp = Engine::ImportTargetFieldProp;

// A table the target already has, named with quotes of both kinds, holding one row.
class EngineImportFormExisting : public EngineImportForm {
protected:
  // Holds an apostrophe, double quotes and a space, so each dialect has something to quote.
  static inline const QString Table = u"Shop's \"Orders\""_s;

  // Also serves as a reset: it drops the table and makes it again with its one row, so the runs of
  // a test can each start from the same state.
  void CreateTable()
  {
    Rows(u"DROP TABLE IF EXISTS %1"_s.arg(Quoted(Table)));
    Rows(u"CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 VARCHAR(20), %4 INTEGER, %5 TEXT)"_s.arg(
      Quoted(Table), Quoted(u"order_id"_s), Quoted(u"Customer"_s), Quoted(u"qty"_s), Quoted(u"note"_s)));
    Rows(u"INSERT INTO %1 VALUES (1, 'Old', 1, 'kept')"_s.arg(Quoted(Table)));
    // The table is made many times in a test but needs dropping once for each target, so it is
    // noted only if it is not there yet.
    if (std::none_of(FDropped.begin(), FDropped.end(), [&](const auto& dropped) {
          return dropped.first.Name == FTarget.Name && dropped.second == Table;
        }))
      FDropped.append({FTarget, Table});
  }

  // The only mapping, aimed at the table by a name that differs from its spelling in case only.
  TDeverirHandle AimAtTable()
  {
    const TDeverirHandle mapping = List(FImport, Prop::TableMappings).front();
    Write(mapping, MappingProp::TargetTableName, u"SHOP'S \"orders\""_s);
    // The announcement makes the service look the name up in the target; writing alone would leave
    // IsNewTable and TargetTable as they were.
    Engine::ImportFormNotifyTableMappingPropertyChanged(Context(), FForm, mapping, MappingProp::TargetTableName);
    return mapping;
  }

  QStringList TableRows()
  {
    return Rows(u"SELECT %1, %2, %3, %4 FROM %5 ORDER BY 1"_s.arg(Quoted(u"order_id"_s), Quoted(u"Customer"_s),
                                                                   Quoted(u"qty"_s), Quoted(u"note"_s), Quoted(Table)));
  }

  void ClearErrors()
  {
    const std::lock_guard lock(Inbox().Lock);
    Inbox().Errors.clear();
  }
};

TEST_F(EngineImportFormExisting, AnExistingTableTakesTheRowsOntoItsOwnFieldsInEveryMode)
{
  // Three header names match columns in all but case, and extra has no column. The table's note is
  // in turn not in the file, which shows what each mode does with a column that gets no value.
  const QString path = File(u"orders.csv"_s, "ORDER_ID,customer,Qty,extra\n1,Ann,5,x\n2,Bob,7,y\n");
  // The customer column's type as each kind's catalog tells it, with its length.
  const std::map<Engine::TConnectionKind, std::pair<QString, int32_t>> customerTypes{
    {Engine::TConnectionKind::Sqlite, {u"VARCHAR(20)"_s, 0}},
    {Engine::TConnectionKind::PostgreSql, {u"character varying"_s, 20}},
    {Engine::TConnectionKind::MySql, {u"varchar"_s, 20}}};
  // Every run starts from the row 1, Old, 1, kept. Update changes it and leaves the note;
  // AppendUpdate also adds row 2; AppendNoUpdate adds row 2 and leaves row 1; Delete removes the
  // rows whose key is in the file; Copy empties the table first, so the note is lost.
  const struct {
    Engine::TImportMode Mode;
    QStringList Rows;
  } modes[] = {
    {Engine::TImportMode::Update, {u"1|Ann|5|kept"_s}},
    {Engine::TImportMode::AppendUpdate, {u"1|Ann|5|kept"_s, u"2|Bob|7|"_s}},
    {Engine::TImportMode::AppendNoUpdate, {u"1|Old|1|kept"_s, u"2|Bob|7|"_s}},
    {Engine::TImportMode::Delete, {}},
    {Engine::TImportMode::Copy, {u"1|Ann|5|"_s, u"2|Bob|7|"_s}},
  };
  for (const TFormTarget& target : Targets()) {
    SCOPED_TRACE(target.Name);
    UseTarget(target);
    for (const TDeverirHandle source : List(FImport, Prop::ImportSources))
      Engine::ImportFormRemoveImportSource(Context(), FForm, source);
    // The table has to exist before the target's tables are prepared, or the mapping would find
    // nothing to match.
    CreateTable();
    AddSource(path);
    ASSERT_TRUE(Engine::ImportFormPrepareTargetTables(Context(), FForm)) << Errors().join(u'\n').toStdString();
    const TDeverirHandle mapping = AimAtTable();
    EXPECT_FALSE(Held<bool>(mapping, MappingProp::IsNewTable));
    EXPECT_EQ(TargetTable(mapping), Table) << "the table's own spelling";
    // The mapping refers to an object for the existing table, whose column objects the field
    // mappings refer to in turn.
    const TDeverirHandle table = Held<Engine::THandleRef>(mapping, MappingProp::TargetTable).Handle;
    ASSERT_NE(table, 0u);
    EXPECT_EQ(Held<QString>(table, TargetTableProp::Name), Table);

    ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
    const Engine::TObjectList fields = List(mapping, MappingProp::FieldMappings);
    ASSERT_EQ(fields.size(), 4u);
    const Engine::TObjectList columns = List(table, TargetTableProp::Fields);
    ASSERT_EQ(columns.size(), 4u);
    // Matched by name regardless of case, each onto its column with the column's type and key;
    // the field the table lacks is left out.
    const struct {
      QString Target;
      TDeverirHandle Column;
      bool Selected;
      bool Key;
    } expected[] = {{u"order_id"_s, columns.at(0), true, true},
                    {u"Customer"_s, columns.at(1), true, false},
                    {u"qty"_s, columns.at(2), true, false},
                    {QString(), 0, false, false}};
    for (size_t i = 0; i < fields.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Held<QString>(fields.at(i), FieldProp::TargetFieldName), expected[i].Target);
      // Handles are compared, so the field must point at that very column object and not just
      // carry its name.
      EXPECT_EQ(Held<Engine::THandleRef>(fields.at(i), Engine::ImportFieldMappingProp::TargetField).Handle,
                expected[i].Column);
      EXPECT_EQ(Held<bool>(fields.at(i), FieldProp::IsSelected), expected[i].Selected);
      EXPECT_EQ(Held<bool>(fields.at(i), FieldProp::IsKey), expected[i].Key);
    }
    // SQLite hands out the declared type as one text, with the length still in it and 0 as the
    // length; the servers give the name and the length 20 apart.
    EXPECT_EQ(Held<QString>(fields.at(1), FieldProp::FieldType), customerTypes.at(target.Kind).first);
    EXPECT_EQ(Held<int32_t>(fields.at(1), FieldProp::FieldLength), customerTypes.at(target.Kind).second);
    EXPECT_TRUE(Engine::ImportFormValidateFieldMapping(Context(), FForm, FieldProp::TargetFieldName));
    EXPECT_TRUE(Engine::ImportFormValidateFieldMapping(Context(), FForm, FieldProp::FieldType));

    for (const auto& mode : modes) {
      SCOPED_TRACE(int(mode.Mode));
      // Puts the original row back, since the previous mode has changed the table.
      CreateTable();
      Write(FImport, Prop::ImportMode, int32_t(mode.Mode));
      EXPECT_TRUE(Engine::ImportFormValidateImportConfigurations(Context(), FForm, Prop::ImportMode))
        << Errors().join(u'\n').toStdString();
      Run();
      const auto messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages);
      EXPECT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess))
        << QStringList(messages.begin(), messages.end()).join(u'\n').toStdString();
      EXPECT_EQ(TableRows(), mode.Rows);
    }
  }
}

TEST_F(EngineImportFormExisting, TwoFilesFillOneExistingTable)
{
  CreateTable();
  AddSource(File(u"first.csv"_s, "order_id,Customer\n2,Ann\n"));
  AddSource(File(u"second.csv"_s, "order_id,Customer\n3,Bob\n"));
  ASSERT_TRUE(Engine::ImportFormPrepareTargetTables(Context(), FForm)) << Errors().join(u'\n').toStdString();
  for (const TDeverirHandle mapping : List(FImport, Prop::TableMappings)) {
    Write(mapping, MappingProp::TargetTableName, Table);
    Engine::ImportFormNotifyTableMappingPropertyChanged(Context(), FForm, mapping, MappingProp::TargetTableName);
  }
  // Two mappings may share a target when the table exists. For tables that are still to be created
  // the same check refuses it, as ValidationsTellWhatIsWrong shows.
  ASSERT_TRUE(Engine::ImportFormValidateTableMapping(Context(), FForm, MappingProp::TargetTableName))
    << Errors().join(u'\n').toStdString();
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  // A copy replaces the table's rows with both files' rows, not with the last file's alone.
  const struct {
    Engine::TImportMode Mode;
    QStringList Rows;
  } modes[] = {
    {Engine::TImportMode::Append, {u"1|Old|1|kept"_s, u"2|Ann||"_s, u"3|Bob||"_s}},
    {Engine::TImportMode::Copy, {u"2|Ann||"_s, u"3|Bob||"_s}},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(int(mode.Mode));
    CreateTable();
    Write(FImport, Prop::ImportMode, int32_t(mode.Mode));
    Run();
    const auto messages = Held<Engine::TTextList>(FProgress, Engine::ImportProgressProp::ProgressMessages);
    EXPECT_TRUE(Held<bool>(FProgress, Engine::ImportProgressProp::ImportSuccess))
      << QStringList(messages.begin(), messages.end()).join(u'\n').toStdString();
    EXPECT_EQ(TableRows(), mode.Rows);
  }
}

TEST_F(EngineImportFormExisting, FieldsAreMatchedAgainAndWhatCannotWorkIsRefusedByName)
{
  CreateTable();
  // Five fields against the table's four columns, and no name in common, so nothing is matched
  // until the test asks for it.
  AddSource(File(u"orders.csv"_s, "a,b,c,d,e\n1,Ann,5,x,y\n"));
  const TDeverirHandle mapping = AimAtTable();
  ASSERT_TRUE(Engine::ImportFormPrepareFieldMappings(Context(), FForm)) << Errors().join(u'\n').toStdString();
  // Shows each field's target, or a dash for a field that is not selected, so one list compares
  // names and selection together.
  const auto targets = [&] {
    QStringList names;
    for (const TDeverirHandle field : List(mapping, MappingProp::FieldMappings))
      names.append(Held<bool>(field, FieldProp::IsSelected) ? Held<QString>(field, FieldProp::TargetFieldName)
                                                              : u"-"_s);
    return names;
  };
  EXPECT_EQ(targets(), (QStringList{u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s})) << "no name matches";
  const TDeverirHandle second = List(mapping, MappingProp::FieldMappings).at(1);
  // Each step works on what the one before left. By position a goes to order_id, b to Customer and
  // so on, and the fifth field finds no column left. The duplicate is placed right after its
  // original, which makes six fields.
  const struct {
    const char* Case;
    std::function<void()> Act;
    QStringList Targets;
  } matches[] = {
    {"by position", [&] { Engine::ImportFormDirectMatchFieldMappings(Context(), FForm, mapping); },
     {u"order_id"_s, u"Customer"_s, u"qty"_s, u"note"_s, u"-"_s}},
    {"cleared", [&] { Engine::ImportFormUnmatchFieldMappings(Context(), FForm, mapping); },
     {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s}},
    {"a field typed in another case, announced",
     [&] {
       // Typed in capitals, the name takes the column's own spelling once the change has been
       // announced.
       Write(second, FieldProp::TargetFieldName, u"CUSTOMER"_s);
       Write(second, FieldProp::IsSelected, true);
       Engine::ImportFormNotifyTableMappingPropertyChanged(Context(), FForm, mapping, Prop::FieldMappings);
     },
     {u"-"_s, u"Customer"_s, u"-"_s, u"-"_s, u"-"_s}},
    {"a duplicate of it, picked onto another field",
     [&] {
       const TDeverirHandle copy = Engine::ImportFormDuplicateFieldMapping(Context(), FForm, mapping, second);
       ASSERT_NE(copy, 0u);
       EXPECT_EQ(Held<QString>(copy, FieldProp::SourceFieldName), u"b"_s);
       Write(copy, FieldProp::TargetFieldName, u"note"_s);
       Write(copy, FieldProp::IsSelected, true);
     },
     {u"-"_s, u"Customer"_s, u"note"_s, u"-"_s, u"-"_s, u"-"_s}},
  };
  for (const auto& c : matches) {
    SCOPED_TRACE(c.Case);
    c.Act();
    EXPECT_EQ(targets(), c.Targets);
  }
  // The copy takes its field's type when the names are checked.
  EXPECT_TRUE(Engine::ImportFormValidateFieldMapping(Context(), FForm, FieldProp::TargetFieldName))
    << Errors().join(u'\n').toStdString();
  const Engine::TObjectList fields = List(mapping, MappingProp::FieldMappings);
  // TEXT is the type of note, the column the copy was pointed at, and not that of Customer, from
  // whose field it was duplicated.
  EXPECT_EQ(Held<QString>(fields.at(2), FieldProp::FieldType), u"TEXT"_s);

  const struct {
    const char* Case;
    std::function<void()> Break;
    std::function<bool()> Validate;
    QString Told;
  } refusals[] = {
    {"a field the table does not have", [&] { Write(fields.at(2), FieldProp::TargetFieldName, u"nope"_s); },
     [&] { return Engine::ImportFormValidateFieldMapping(Context(), FForm, FieldProp::TargetFieldName); },
     u"The table Shop's \"Orders\" has no field nope"_s},
    {"a mode that finds rows by a key no imported field is",
     [&] {
       // The name broken by the previous case is put right first, so that the mode is the only
       // thing left to refuse.
       Write(fields.at(2), FieldProp::TargetFieldName, u"note"_s);
       Write(FImport, Prop::ImportMode, int32_t(Engine::TImportMode::Update));
     },
     [&] { return Engine::ImportFormValidateImportConfigurations(Context(), FForm, Prop::ImportMode); },
     u"key, and the table Shop's \"Orders\" has none among the imported fields"_s},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.Case);
    c.Break();
    ClearErrors();
    EXPECT_FALSE(c.Validate());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().contains(c.Told)) << Errors().front().toStdString();
  }
  // A key among the imported fields lets the mode through.
  Write(fields.at(0), FieldProp::TargetFieldName, u"order_id"_s);
  // The field must be selected as well as marked: the check asks for a key among the fields that
  // are imported.
  Write(fields.at(0), FieldProp::IsKey, true);
  Write(fields.at(0), FieldProp::IsSelected, true);
  EXPECT_TRUE(Engine::ImportFormValidateImportConfigurations(Context(), FForm, Prop::ImportMode))
    << Errors().join(u'\n').toStdString();
}

TEST_F(EngineImportFormExisting, ATargetTableNamedAnewIsNewUntilTheTargetHasIt)
{
  AddSource(File(u"orders.csv"_s, "order_id\n1\n"));
  // The target has no such table at this point, so the mapping stays new and keeps the name as
  // typed.
  const TDeverirHandle mapping = AimAtTable();
  EXPECT_TRUE(Held<bool>(mapping, MappingProp::IsNewTable)) << "no such table yet";
  CreateTable();
  // Reading the target's tables again settles the open mapping as well; the name need not be
  // announced a second time.
  ASSERT_TRUE(Engine::ImportFormPrepareTargetTables(Context(), FForm));
  EXPECT_FALSE(Held<bool>(mapping, MappingProp::IsNewTable));
  QStringList tables;
  for (const TDeverirHandle table : List(FImport, Prop::TargetTables))
    tables.append(Held<QString>(table, TargetTableProp::Name));
  EXPECT_EQ(tables, QStringList{Table}) << "the file's own tables only";
  Write(mapping, MappingProp::TargetTableName, u"fresh"_s);
  Engine::ImportFormNotifyTableMappingPropertyChanged(Context(), FForm, mapping, MappingProp::TargetTableName);
  // A name the target does not have turns the mapping back into a new table, and the reference to
  // the old one is cleared so that its columns are no longer used.
  EXPECT_TRUE(Held<bool>(mapping, MappingProp::IsNewTable));
  EXPECT_EQ(Held<Engine::THandleRef>(mapping, MappingProp::TargetTable).Handle, 0u);
}
