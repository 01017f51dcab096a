// Encrypted SQLite files, made here with the cipher library itself: the program's connections read
// and write them with their key and format beside Qt's plain SQLite driver, refuse a wrong key
// with the library's reason, make new ones and stop a running statement.
#include "sql/EngineConnectionTest.h"
#include "sql/EngineConnections.h"
#include "sql/EngineSqlCipher.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The cipher library reached directly, as another program that writes such files would.
class TCipherLibrary {
public:
  // When the library cannot be opened the function pointers stay null, and so does one whose name
  // dlsym does not find. The constructor reports neither; callers have to ask Loaded before Run.
  TCipherLibrary()
  {
    FLibrary = Engine::OpenCipherLibrary();
    if (!FLibrary)
      return;
    // The cast takes its type from the member, so each signature is written only once, at the
    // declaration below.
    FOpen = reinterpret_cast<decltype(FOpen)>(dlsym(FLibrary, "sqlite3_open_v2"));
    FExec = reinterpret_cast<decltype(FExec)>(dlsym(FLibrary, "sqlite3_exec"));
    FClose = reinterpret_cast<decltype(FClose)>(dlsym(FLibrary, "sqlite3_close"));
    FFree = reinterpret_cast<decltype(FFree)>(dlsym(FLibrary, "sqlite3_free"));
  }
  ~TCipherLibrary()
  {
    if (FLibrary)
      dlclose(FLibrary);
  }
  // Run calls all four functions without checking them, so one missing function counts as no
  // library.
  bool Loaded() const { return FOpen && FExec && FClose && FFree; }

  // Runs the statements on the file (made when missing); the library's error, empty when all ran.
  // Rows a statement gives are added to rows, their columns joined by blanks.
  QString Run(const QString& path, const QStringList& statements, QStringList* rows = nullptr) const
  {
    void* database = nullptr;
    const QByteArray file = path.toUtf8();
    if (FOpen(file.constData(), &database, 0x2 | 0x4, nullptr) != 0) {
      // SQLite usually hands out a connection even when opening fails, and it has to be closed all
      // the same; closing a null one does nothing.
      FClose(database);
      return u"cannot open"_s;
    }
    QString error;
    for (const QString& statement : statements) {
      char* message = nullptr;
      const QByteArray text = statement.toUtf8();
      // The message is allocated by the library, so it is copied into the QString first and then
      // released with the library's own free function.
      if (FExec(database, text.constData(), &Collect, rows, &message) != 0) {
        error = QString::fromUtf8(message ? message : "failed");
        FFree(message);
        break;
      }
    }
    FClose(database);
    return error;
  }

private:
  // The library calls this once for each result row. The first argument is the list passed to Run,
  // null when the caller wants no rows. An SQL NULL arrives as a null pointer and is written as
  // "NULL". Returning anything but 0 would abort the statement.
  static int Collect(void* rows, int columns, char** values, char**)
  {
    if (rows) {
      QStringList row;
      for (int column = 0; column < columns; ++column)
        row << QString::fromUtf8(values[column] ? values[column] : "NULL");
      static_cast<QStringList*>(rows)->append(row.join(u' '));
    }
    return 0;
  }

  // The library's header is not included, so its connection is a plain void pointer here and the
  // signatures are spelled out by hand.
  void* FLibrary = nullptr;
  int (*FOpen)(const char*, void**, int, const char*) = nullptr;
  int (*FExec)(void*, const char*, int (*)(void*, int, char**, char**), void*, char**) = nullptr;
  int (*FClose)(void*) = nullptr;
  void (*FFree)(void*) = nullptr;
};

// Every test gets a new folder with an encrypted file that the cipher library wrote itself, not
// the code under test. Reading it therefore shows that the program's driver agrees with the
// library on key and format, and not merely with itself.
class EngineSqlCipherTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QString error;
    // Without the library there is nothing to compare with, so the tests are skipped and do not
    // fail. The driver has to be registered before any encrypted connection is opened.
    if (!Engine::RegisterCipherSqliteDriver(error) || !FLibrary.Loaded())
      GTEST_SKIP() << error.toStdString();
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(u"secret.db"_s);
    // The key comes before the first table, so the file is encrypted from its first page on. The
    // two rows hold text, a real number and a blob, one of each kind the first test reads back.
    ASSERT_EQ(FLibrary.Run(FPath, {u"PRAGMA key = 's3cret'"_s,
                                   u"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT, weight REAL, data BLOB)"_s,
                                   u"INSERT INTO notes (text, weight, data) VALUES ('hidden', 1.5, x'0102'), "
                                   "('kept', 2.0, x'0102')"_s}),
              QString());
  }

  // A plain SQLite connection with the encryption switched on. The cipher name is left alone, so
  // the file is opened in the library's own format unless a test names another.
  static Engine::TConnectionSettings Encrypted(const QString& path, const QString& key)
  {
    Engine::TConnectionSettings settings = Engine::SqliteConnection(path);
    settings.Kind = Engine::TConnectionKind::Sqlite;
    settings.Encrypted = true;
    settings.Password = key;
    return settings;
  }

  // The rows of the statement on an open executor, columns joined by blanks; the error instead
  // when it fails.
  static QStringList Rows(Engine::TConnectionExecutor& executor, const QString& statement)
  {
    // The lambda returns its error as text, empty when all went well, and fills rows by reference
    // while Run waits for it. An error takes the place of the rows, so a failed comparison prints
    // the database's reason.
    QStringList rows;
    const QString error = executor.Run([&](QSqlDatabase& database) {
      QSqlQuery query(database);
      if (!query.exec(statement))
        return query.lastError().text();
      while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column)
          row << query.value(column).toString();
        rows << row.join(u' ');
      }
      return QString();
    });
    return error.isEmpty() ? rows : QStringList{error};
  }

  // The folder and the files in it are deleted with the fixture, so no test sees another's
  // changes.
  TCipherLibrary FLibrary;
  QTemporaryDir FFolder;
  QString FPath;
};

TEST_F(EngineSqlCipherTest, AConnectionWithTheKeyReadsAndWritesTheFileAndAWrongKeyOrNoneIsRefused)
{
  struct TCase {
    const char* Name;
    bool Encrypted;
    const char16_t* Key;
    const char16_t* Refusal;
  };
  // A null refusal means that the file must open. An empty key is told apart from a wrong one and
  // gets its own message, while a wrong key can only be noticed when the first page does not
  // decrypt. The last case switches encryption off and so goes to Qt's own driver.
  const TCase cases[] = {{"the key", true, u"s3cret", nullptr},
                         {"a wrong key", true, u"wrong",
                          u"The password or the cipher does not fit the encrypted file (file is encrypted or is not a "
                          u"database)."},
                         {"no key", true, u"", u"The file is encrypted and no password was given"},
                         {"the plain driver", false, u"", u"file is not a database"}};
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    Engine::TConnectionSettings settings = Encrypted(FPath, QString::fromUtf16(each.Key));
    settings.Encrypted = each.Encrypted;
    Engine::TConnectionExecutor executor;
    const QString opened = executor.Open(settings);
    if (each.Refusal) {
      // The plain driver opens without reading; the first statement meets the cipher text.
      const QString error = opened.isEmpty() ? Rows(executor, u"SELECT count(*) FROM notes"_s).join(u' ') : opened;
      EXPECT_TRUE(error.contains(QString::fromUtf16(each.Refusal))) << error.toStdString();
      continue;
    }
    ASSERT_EQ(opened, QString());
    // The stored 2.0 reads as "2", since a double turned into text drops the trailing zero. The
    // blob goes through hex to be comparable as text.
    EXPECT_EQ(Rows(executor, u"SELECT text, weight, hex(data) FROM notes ORDER BY id"_s),
              (QStringList{u"hidden 1.5 0102"_s, u"kept 2 0102"_s}));
    // The write uses bound values, so the driver's prepared statements are exercised as well as
    // its plain queries.
    const QString written = executor.Run([](QSqlDatabase& database) {
      QSqlQuery query(database);
      query.prepare(u"UPDATE notes SET text = ? WHERE id = ?"_s);
      query.addBindValue(u"changed"_s);
      query.addBindValue(2);
      return query.exec() && query.numRowsAffected() == 1 ? QString() : query.lastError().text();
    });
    EXPECT_EQ(written, QString());
  }
  // What the program wrote, the library reads back with the key; the plain library reads nothing.
  QStringList rows;
  // Reading with the library on a connection of its own shows that the change reached the file and
  // was encrypted with the same key.
  EXPECT_EQ(FLibrary.Run(FPath, {u"PRAGMA key = 's3cret'"_s, u"SELECT text FROM notes ORDER BY id"_s}, &rows),
            QString());
  EXPECT_EQ(rows, (QStringList{u"hidden"_s, u"changed"_s}));
}

TEST_F(EngineSqlCipherTest, TheConnectionTestOpensTheFileWithItsKeyAndFormat)
{
  struct TCase {
    const char16_t* Key;
    const char16_t* Cipher;
    Engine::TTestConnectionStatus Status;
    const char16_t* Message;
  };
  // The right key with the wrong format fails with the same words as a wrong key, because the
  // format decides how the key is derived and the pages are checked. An unknown format name is
  // refused by that name. The first case expects no text, and since every message contains an
  // empty one, only its status counts.
  const TCase cases[] = {
    {u"s3cret", u"", Engine::TTestConnectionStatus::DatabaseSuccess, u""},
    {u"wrong", u"", Engine::TTestConnectionStatus::DatabaseError, u"file is encrypted or is not a database"},
    {u"s3cret", u"SQLCipher 1 legacy", Engine::TTestConnectionStatus::DatabaseError,
     u"file is encrypted or is not a database"},
    {u"s3cret", u"Rot13", Engine::TTestConnectionStatus::DatabaseError, u"The cipher \"Rot13\" is not one"}};
  for (const TCase& each : cases) {
    Engine::TProbeSettings settings;
    settings.Kind = Engine::TServerKind::Sqlite;
    settings.File = FPath;
    settings.Encrypted = true;
    settings.EncryptPassword = QString::fromUtf16(each.Key);
    settings.CipherName = QString::fromUtf16(each.Cipher);
    Engine::TConnectionProbe probe;
    const Engine::TProbeResult result = probe.Run(settings, {}, {});
    EXPECT_EQ(result.Status, each.Status) << result.Message.toStdString();
    EXPECT_TRUE(result.Message.contains(QString::fromUtf16(each.Message))) << result.Message.toStdString();
  }
}

// Files in the older formats, written as the library's older releases wrote them, open under the
// format's name with their page size, and under no other.
TEST_F(EngineSqlCipherTest, EachOfferedFormatOpensItsOwnFilesAndOnlyThose)
{
  // The first name is the format the installed library writes by itself; the older ones follow and
  // are marked as legacy. At least three are needed, so that two older formats remain to be tried.
  const QStringList names = Engine::CipherSchemeNames();
  ASSERT_GE(names.size(), 3);
  EXPECT_FALSE(names.front().contains(u"legacy"_s)) << "the library's own format comes first";
  for (const QString& name : names.mid(1))
    EXPECT_TRUE(name.contains(u"legacy"_s)) << name.toStdString();
  // How the library of this machine writes each format; a 4.x library names the old ones.
  const bool numbered = !names.front().endsWith(u" 3"_s);
  const auto formatStatements = [&](int version) -> QStringList {
    if (numbered)
      return {u"PRAGMA cipher_compatibility = %1"_s.arg(version)};
    // Both older formats derive the key with 4000 rounds; version 1 also has no HMAC on its pages,
    // which version 2 does have.
    return version == 1 ? QStringList{u"PRAGMA kdf_iter = 4000"_s, u"PRAGMA cipher_use_hmac = OFF"_s}
                        : QStringList{u"PRAGMA kdf_iter = 4000"_s};
  };
  for (int index = 1; index < names.size(); ++index) {
    const QString& name = names.at(index);
    SCOPED_TRACE(name.toStdString());
    // The names run from new to old, so the version is counted from the end: with four names index
    // 1 is version 3 and index 3 is version 1; with three names index 1 is version 2.
    const int version = int(names.size()) - index;
    const QString path = FFolder.filePath(u"format%1.db"_s.arg(version));
    QStringList statements{u"PRAGMA key = 'old'"_s};
    // Key, format and page size must all be set before the first table, because creating it writes
    // the first page and fixes them for the file. The page size of 4096 is chosen on purpose: it
    // is not what these older formats use by default.
    statements << formatStatements(version) << u"PRAGMA cipher_page_size = 4096"_s << u"CREATE TABLE t (v TEXT)"_s
               << u"INSERT INTO t VALUES ('format %1')"_s.arg(version);
    ASSERT_EQ(FLibrary.Run(path, statements), QString());
    struct TOpen {
      QString Cipher;
      int PageSize;
      bool Reads;
    };
    // Only the right format with the right page size may open the file. With page size 0 the
    // format's default applies and does not fit the 4096 bytes, and the library's own format does
    // not fit at all.
    for (const TOpen& open : {TOpen{name, 4096, true}, TOpen{name, 0, false}, TOpen{names.front(), 0, false}}) {
      Engine::TConnectionSettings settings = Encrypted(path, u"old"_s);
      settings.CipherName = open.Cipher;
      settings.CipherLegacyPageSize = open.PageSize;
      Engine::TConnectionExecutor executor;
      const QString opened = executor.Open(settings);
      if (open.Reads) {
        ASSERT_EQ(opened, QString());
        EXPECT_EQ(Rows(executor, u"SELECT v FROM t"_s), QStringList{u"format %1"_s.arg(version)});
      } else {
        EXPECT_TRUE(opened.contains(u"file is encrypted or is not a database"_s))
          << open.Cipher.toStdString() << " " << open.PageSize << ": " << opened.toStdString();
      }
    }
  }
}

TEST_F(EngineSqlCipherTest, AFormatTheLibraryLacksOrAPageSizeThatIsNoneIsRefusedByName)
{
  struct TCase {
    const char16_t* Cipher;
    int PageSize;
    const char16_t* Refusal; // nil: accepted
  };
  // An empty name means the library's own format, and a version is accepted with or without
  // "legacy". SQLite's page sizes are powers of two from 512 to 65536: 8192 passes, 1000 is no
  // power of two, and 131072 is one doubling too large. The refusal of "aes-128-ecb" also has to
  // list what is on offer.
  const TCase cases[] = {{u"", 0, nullptr},
                         {u"SQLCipher 2 legacy", 8192, nullptr},
                         {u"SQLCipher 2", 0, nullptr},
                         {u"SQLCipher 99", 0, u"The cipher \"SQLCipher 99\" is not one the installed SQLCipher"},
                         {u"aes-128-ecb", 0, u"(it offers SQLCipher "},
                         {u"SQLCipher 2 legacy", 1000, u"The cipher legacy page size 1000 is not a page size"},
                         {u"SQLCipher 2 legacy", 131072, u"is not a page size"}};
  for (const TCase& each : cases) {
    QStringList options;
    QString error;
    const bool accepted = Engine::CipherConnectOptions(QString::fromUtf16(each.Cipher), each.PageSize, options, error);
    EXPECT_EQ(accepted, each.Refusal == nullptr) << error.toStdString();
    if (each.Refusal)
      EXPECT_TRUE(error.contains(QString::fromUtf16(each.Refusal))) << error.toStdString();
  }
}

TEST_F(EngineSqlCipherTest, ANewEncryptedFileIsMadeUnderTheKeyAndAnExistingFileIsNeverOverwritten)
{
  const QString path = FFolder.filePath(u"new.db"_s);
  // The file must be there after the call although no table has been made in it yet.
  EXPECT_EQ(Engine::CreateSqliteFile(Encrypted(path, u"n3w"_s)), QString());
  ASSERT_TRUE(QFile::exists(path));
  QStringList rows;
  // The count of 0 shows an empty database under the key. The next check asks without the key and
  // must fail; it would succeed on a file of zero bytes, which SQLite takes for an empty database,
  // so it proves that an encrypted page was really written.
  EXPECT_EQ(FLibrary.Run(path, {u"PRAGMA key = 'n3w'"_s, u"SELECT count(*) FROM sqlite_master"_s}, &rows), QString());
  EXPECT_EQ(rows, QStringList{u"0"_s});
  EXPECT_EQ(FLibrary.Run(path, {u"SELECT count(*) FROM sqlite_master"_s}), u"file is encrypted or is not a database"_s);

  // A plain new file is a database the plain driver opens.
  const QString plain = FFolder.filePath(u"plain.db"_s);
  EXPECT_EQ(Engine::CreateSqliteFile(Engine::SqliteConnection(plain)), QString());
  Engine::TConnectionExecutor executor;
  EXPECT_EQ(executor.Open(Engine::SqliteConnection(plain)), QString());

  QFile existing(FPath);
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  // The content is kept and compared after both attempts, because a refusal that had already
  // truncated or touched the file would otherwise pass unseen.
  const QByteArray before = existing.readAll();
  existing.close();
  // An existing file is refused whether the new one would be encrypted or plain.
  for (const Engine::TConnectionSettings& settings : {Encrypted(FPath, u"other"_s), Engine::SqliteConnection(FPath)}) {
    const QString refused = Engine::CreateSqliteFile(settings);
    EXPECT_TRUE(refused.contains(u"exists already"_s)) << refused.toStdString();
  }
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), before);
  // A missing password has to be noticed before the file is made, so that no file remains under
  // that name.
  const QString keyless = Engine::CreateSqliteFile(Encrypted(FFolder.filePath(u"keyless.db"_s), QString()));
  EXPECT_TRUE(keyless.contains(u"needs a password"_s)) << keyless.toStdString();
  EXPECT_FALSE(QFile::exists(FFolder.filePath(u"keyless.db"_s)));
}

// A statement that would run for minutes stops when its job is cancelled, and the connection
// serves the next one.
TEST_F(EngineSqlCipherTest, CancellingStopsARunningStatement)
{
  Engine::TConnectionExecutor executor;
  ASSERT_EQ(executor.Open(Encrypted(FPath, u"s3cret"_s)), QString());
  // The driver must say that it can interrupt; otherwise the cancel below could not reach a
  // statement that is already running.
  EXPECT_TRUE(executor.CanInterrupt());
  std::atomic<bool> started{false};
  // Post returns at once and the job runs on the executor's thread, so the flag that both threads
  // use is atomic.
  Engine::TExecutorJob job = executor.Post([&started](QSqlDatabase& database) {
    QSqlQuery query(database);
    started = true;
    // The recursion has no end condition and the count needs all its rows, so the statement gives
    // no result and no error by itself.
    return query.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n"_s)
             ? QString()
             : query.lastError().text();
  });
  // A job cancelled before it began would end without any statement being stopped, so the test
  // first waits until the job has started.
  while (!started)
    std::this_thread::yield();
  job.Cancel();
  // The statement never ends by itself: only an interrupt ends the job.
  ASSERT_TRUE(job.Wait(30000));
  // The job reports the program's own text for a cancelled job and not the driver's message about
  // an interrupted statement.
  EXPECT_EQ(job.Error(), Engine::CancelledText());
  // The same connection answers the next query with both rows, so the interrupt ended one
  // statement and not the session.
  EXPECT_EQ(Rows(executor, u"SELECT count(*) FROM notes"_s), QStringList{u"2"_s});
}

// Where the cipher library cannot be loaded (the WithoutTheCipherLibrary run): an encrypted
// connection, its test and a new encrypted file answer that the library is not installed and
// leave no file behind, and the cipher list is empty; a plain file opens as ever.
TEST(EngineSqlCipherAbsent, EncryptedFilesSayTheLibraryIsNotInstalledAndPlainOnesOpen)
{
  // The reverse of the condition above: this test runs only where the others are skipped. An empty
  // list of formats is the sign that the library cannot be loaded.
  if (!Engine::CipherSchemeNames().isEmpty())
    GTEST_SKIP() << "the cipher library is installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString plain = folder.filePath(u"plain.db"_s);
  // The file is made first, so the encrypted connection and its test below point to a file that
  // exists, and the missing library is the only thing left to complain about.
  ASSERT_EQ(Engine::CreateSqliteFile(Engine::SqliteConnection(plain)), QString());
  const QString missing = u"Encrypted SQLite databases need the SQLCipher library (libsqlcipher0), which is not "
                          u"installed."_s;
  Engine::TConnectionSettings encrypted = Engine::SqliteConnection(plain);
  encrypted.Encrypted = true;
  encrypted.Password = u"key"_s;
  Engine::TConnectionExecutor executor;
  EXPECT_EQ(executor.Open(encrypted), missing);
  Engine::TProbeSettings probe;
  probe.Kind = Engine::TServerKind::Sqlite;
  probe.File = plain;
  probe.Encrypted = true;
  probe.EncryptPassword = u"key"_s;
  const Engine::TProbeResult tested = Engine::TConnectionProbe().Run(probe, {}, {});
  EXPECT_EQ(tested.Status, Engine::TTestConnectionStatus::DatabaseError);
  EXPECT_EQ(tested.Message, missing);
  Engine::TConnectionSettings made = encrypted;
  // A path that does not exist yet, so that the refusal cannot come from an existing file and a
  // file left behind would be noticed.
  made.DatabasePath = folder.filePath(u"new.db"_s);
  EXPECT_EQ(Engine::CreateSqliteFile(made), missing);
  EXPECT_FALSE(QFile::exists(made.DatabasePath));
  // The executor that was refused above is used again: a failed opening must not keep it from
  // opening a plain file afterwards.
  EXPECT_EQ(executor.Open(Engine::SqliteConnection(plain)), QString());
}

} // namespace
