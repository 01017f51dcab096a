#include "sql/EngineSqlCipher.h"

#include "store/EngineMiscLists.h"

#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

#include <atomic>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

struct sqlite3;
struct sqlite3_stmt;

constexpr int SqliteOk = 0, SqliteRow = 100, SqliteDone = 101;
constexpr int SqliteInteger = 1, SqliteFloat = 2, SqliteText = 3, SqliteBlob = 4;
constexpr int OpenReadWrite = 0x2, OpenCreate = 0x4;
// The text and blob binds copy the value.
const auto SqliteTransient = reinterpret_cast<void (*)(void*)>(-1);

// The cipher library's functions this driver calls, taken from its own copy of them.
struct TCipherApi {
  int (*Open)(const char*, sqlite3**, int, const char*) = nullptr;
  int (*Key)(sqlite3*, const void*, int) = nullptr;
  int (*Close)(sqlite3*) = nullptr;
  const char* (*ErrorMessage)(sqlite3*) = nullptr;
  int (*ErrorCode)(sqlite3*) = nullptr;
  int (*Prepare)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
  int (*Step)(sqlite3_stmt*) = nullptr;
  int (*Finalize)(sqlite3_stmt*) = nullptr;
  int (*ColumnCount)(sqlite3_stmt*) = nullptr;
  const char* (*ColumnName)(sqlite3_stmt*, int) = nullptr;
  const char* (*ColumnDeclType)(sqlite3_stmt*, int) = nullptr;
  int (*ColumnType)(sqlite3_stmt*, int) = nullptr;
  long long (*ColumnInt64)(sqlite3_stmt*, int) = nullptr;
  double (*ColumnDouble)(sqlite3_stmt*, int) = nullptr;
  const unsigned char* (*ColumnText)(sqlite3_stmt*, int) = nullptr;
  const void* (*ColumnBlob)(sqlite3_stmt*, int) = nullptr;
  int (*ColumnBytes)(sqlite3_stmt*, int) = nullptr;
  int (*BindParameterCount)(sqlite3_stmt*) = nullptr;
  int (*BindNull)(sqlite3_stmt*, int) = nullptr;
  int (*BindInt64)(sqlite3_stmt*, int, long long) = nullptr;
  int (*BindDouble)(sqlite3_stmt*, int, double) = nullptr;
  int (*BindText)(sqlite3_stmt*, int, const char*, int, void (*)(void*)) = nullptr;
  int (*BindBlob)(sqlite3_stmt*, int, const void*, int, void (*)(void*)) = nullptr;
  int (*Changes)(sqlite3*) = nullptr;
  long long (*LastInsertRowId)(sqlite3*) = nullptr;
  void (*ProgressHandler)(void*, int, int (*)(void*), void*) = nullptr;
  int (*DbConfig)(void*, int, ...) = nullptr;
  // The major version of the library's own file format (3 for the 3.x releases).
  int FormatVersion = 0;
};

// The first column of the statement's first row; empty when it gives none.
QByteArray FirstValue(const TCipherApi& api, sqlite3* database, const char* statement)
{
  sqlite3_stmt* prepared = nullptr;
  QByteArray value;
  if (api.Prepare(database, statement, -1, &prepared, nullptr) == SqliteOk && api.Step(prepared) == SqliteRow)
    value = QByteArray(reinterpret_cast<const char*>(api.ColumnText(prepared, 0)));
  if (prepared)
    api.Finalize(prepared);
  return value;
}

// The library's version says which file formats it reads: its own and the older ones.
int LibraryFormatVersion(const TCipherApi& api)
{
  sqlite3* memory = nullptr;
  if (api.Open(":memory:", &memory, OpenReadWrite | OpenCreate, nullptr) != SqliteOk) {
    api.Close(memory);
    return 0;
  }
  const QByteArray version = FirstValue(api, memory, "PRAGMA cipher_version");
  api.Close(memory);
  return version.split('.').value(0).toInt();
}

// Binds the library's functions once.
const TCipherApi* CipherApi(QString& error)
{
  static QMutex lock;
  static TCipherApi api;
  static QString failure;
  static bool tried = false;
  const QMutexLocker locker(&lock);
  if (!tried) {
    tried = true;
    void* library = OpenCipherLibrary();
    const auto bind = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      return function != nullptr;
    };
    const bool bound = library && bind(api.Open, "sqlite3_open_v2") && bind(api.Key, "sqlite3_key") &&
                       bind(api.Close, "sqlite3_close") && bind(api.ErrorMessage, "sqlite3_errmsg") &&
                       bind(api.ErrorCode, "sqlite3_errcode") && bind(api.Prepare, "sqlite3_prepare_v2") &&
                       bind(api.Step, "sqlite3_step") && bind(api.Finalize, "sqlite3_finalize") &&
                       bind(api.ColumnCount, "sqlite3_column_count") && bind(api.ColumnName, "sqlite3_column_name") &&
                       bind(api.ColumnDeclType, "sqlite3_column_decltype") &&
                       bind(api.ColumnType, "sqlite3_column_type") && bind(api.ColumnInt64, "sqlite3_column_int64") &&
                       bind(api.ColumnDouble, "sqlite3_column_double") && bind(api.ColumnText, "sqlite3_column_text") &&
                       bind(api.ColumnBlob, "sqlite3_column_blob") && bind(api.ColumnBytes, "sqlite3_column_bytes") &&
                       bind(api.BindParameterCount, "sqlite3_bind_parameter_count") &&
                       bind(api.BindNull, "sqlite3_bind_null") && bind(api.BindInt64, "sqlite3_bind_int64") &&
                       bind(api.BindDouble, "sqlite3_bind_double") && bind(api.BindText, "sqlite3_bind_text") &&
                       bind(api.BindBlob, "sqlite3_bind_blob") && bind(api.Changes, "sqlite3_changes") &&
                       bind(api.LastInsertRowId, "sqlite3_last_insert_rowid") &&
                       bind(api.ProgressHandler, "sqlite3_progress_handler") && bind(api.DbConfig, "sqlite3_db_config");
    if (bound)
      api.FormatVersion = LibraryFormatVersion(api);
    if (!bound || api.FormatVersion <= 0)
      failure = u"Encrypted SQLite databases need the SQLCipher library (libsqlcipher0), which is not installed."_s;
  }
  error = failure;
  return failure.isEmpty() ? &api : nullptr;
}

} // namespace

// Local to itself, so that neither it nor the plain SQLite library Qt's driver uses takes the
// other's names. AddressSanitizer cannot follow a library that binds its own functions first; its
// builds leave that to the lookup order, which still finds the library's own functions because
// the plain library is only ever loaded local to Qt's driver, never into the global scope.
void* OpenCipherLibrary()
{
#if defined(__SANITIZE_ADDRESS__)
  constexpr int OwnFunctionsFirst = 0;
#else
  constexpr int OwnFunctionsFirst = RTLD_DEEPBIND;
#endif
  return dlopen("libsqlcipher.so.0", RTLD_NOW | RTLD_LOCAL | OwnFunctionsFirst);
}

namespace {

constexpr QStringView FormatOption = u"DEVERIR_CIPHER_FORMAT=", PageSizeOption = u"DEVERIR_CIPHER_PAGE_SIZE=";
constexpr int OldestFormatVersion = 1;

// The name a connection keeps for a file format of the library.
QString FormatName(int version, int libraryVersion)
{
  return version == libraryVersion ? u"SQLCipher %1"_s.arg(version) : u"SQLCipher %1 legacy"_s.arg(version);
}

// The format a kept name stands for: its version, also where it was kept by a library of another
// version (whose own format was then another); 0 for a name of no format this library reads.
int FormatOfName(const QString& name, int libraryVersion)
{
  static const QRegularExpression Pattern(u"^SQLCipher (\\d+)( legacy)?$"_s);
  const QRegularExpressionMatch match = Pattern.match(name.trimmed());
  const int version = match.hasMatch() ? match.captured(1).toInt() : 0;
  return version >= OldestFormatVersion && version <= libraryVersion ? version : 0;
}

// The value of a connect option ("KEY=value" among ";"-separated options); empty when absent.
QString OptionValue(const QString& options, QStringView key)
{
  for (const QStringView option : QStringView(options).split(u';'))
    if (option.trimmed().startsWith(key))
      return option.trimmed().mid(key.size()).toString();
  return {};
}

// The statements that make the library read and write an older format, then the page size. A
// library of the 4.x line and later names the old format by its number; the 3.x line by its key
// derivation rounds and, for the first format, by its missing page checksums.
QList<QByteArray> FormatStatements(int version, int pageSize, int libraryVersion)
{
  QList<QByteArray> statements;
  if (version > 0 && version < libraryVersion) {
    if (libraryVersion >= 4) {
      statements << "PRAGMA cipher_compatibility = " + QByteArray::number(version);
    } else {
      statements << "PRAGMA kdf_iter = 4000";
      if (version == OldestFormatVersion)
        statements << "PRAGMA cipher_use_hmac = OFF";
    }
  }
  if (pageSize > 0)
    statements << "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
  return statements;
}

// The field type a column's declared type stands for, as SQLite reads declared types.
QMetaType DeclaredType(const char* declared)
{
  const QByteArray type = QByteArray(declared ? declared : "").toUpper();
  if (type.contains("INT"))
    return QMetaType(QMetaType::LongLong);
  if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
    return QMetaType(QMetaType::Double);
  if (type.contains("BLOB"))
    return QMetaType(QMetaType::QByteArray);
  return QMetaType(QMetaType::QString);
}

// One statement: prepared, its parameters bound at each run and every row it gives read at once.
class TCipherResult final : public QSqlResult {
public:
  TCipherResult(const QSqlDriver* driver, const TCipherApi& api, sqlite3* database)
      : QSqlResult(driver), FApi(api), FDatabase(database)
  {}
  ~TCipherResult() override { Finalize(); }

protected:
  QVariant data(int field) override { return FRows.value(at()).value(field); }
  bool isNull(int field) override { return data(field).isNull(); }
  bool reset(const QString& query) override { return prepare(query) && exec(); }
  bool prepare(const QString& query) override
  {
    Finalize();
    FPrepared = query;
    FRows.clear();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    const QByteArray text = query.toUtf8();
    const char* tail = nullptr;
    if (FApi.Prepare(FDatabase, text.constData(), int(text.size()), &FStatement, &tail) != SqliteOk)
      return Fail(QSqlError::StatementError);
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
      Finalize();
      setLastError(QSqlError(u"Unable to execute multiple statements at a time"_s, {}, QSqlError::StatementError));
      return false;
    }
    return true;
  }
  bool exec() override
  {
    FRows.clear();
    setAt(QSql::BeforeFirstRow);
    if (!Bind())
      return Fail(QSqlError::StatementError);
    FRecord = QSqlRecord();
    const int columns = FApi.ColumnCount(FStatement);
    for (int column = 0; column < columns; ++column)
      FRecord.append(QSqlField(QString::fromUtf8(FApi.ColumnName(FStatement, column)),
                               DeclaredType(FApi.ColumnDeclType(FStatement, column))));
    int step = SqliteRow;
    while ((step = FApi.Step(FStatement)) == SqliteRow) {
      QVariantList row;
      for (int column = 0; column < columns; ++column)
        row.append(Value(column));
      FRows.append(row);
    }
    // The statement is run again from its start next time.
    const int ended = FApi.Finalize(FStatement);
    FStatement = nullptr;
    if (step != SqliteDone || ended != SqliteOk)
      return Fail(QSqlError::StatementError);
    FAffected = columns > 0 ? -1 : FApi.Changes(FDatabase);
    setSelect(columns > 0);
    setActive(true);
    return true;
  }
  bool fetch(int index) override
  {
    if (index < 0 || index >= FRows.size())
      return false;
    setAt(index);
    return true;
  }
  bool fetchFirst() override { return fetch(0); }
  bool fetchLast() override { return fetch(int(FRows.size()) - 1); }
  int size() override { return isSelect() ? int(FRows.size()) : -1; }
  int numRowsAffected() override { return FAffected; }
  QSqlRecord record() const override { return isActive() && isSelect() ? FRecord : QSqlRecord(); }
  QVariant lastInsertId() const override { return QVariant::fromValue(qlonglong(FApi.LastInsertRowId(FDatabase))); }

private:
  bool Fail(QSqlError::ErrorType type)
  {
    setLastError(QSqlError(QString::fromUtf8(FApi.ErrorMessage(FDatabase)), {}, type));
    Finalize();
    return false;
  }
  void Finalize()
  {
    if (FStatement)
      FApi.Finalize(FStatement);
    FStatement = nullptr;
  }
  bool Bind()
  {
    // A run after the first prepares the statement again: the rows of the last were all read.
    if (!FStatement && (FPrepared.isEmpty() || !prepare(FPrepared)))
      return false;
    const QList<QVariant> values = boundValues();
    for (int index = 0; index < values.size(); ++index) {
      const QVariant& value = values.at(index);
      const int at = index + 1;
      int bound = SqliteOk;
      if (value.isNull()) {
        bound = FApi.BindNull(FStatement, at);
      } else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        bound = FApi.BindBlob(FStatement, at, bytes.constData(), int(bytes.size()), SqliteTransient);
      } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        bound = FApi.BindDouble(FStatement, at, value.toDouble());
      } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                 value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong ||
                 value.typeId() == QMetaType::Bool) {
        bound = FApi.BindInt64(FStatement, at, value.toLongLong());
      } else {
        const QByteArray text = value.toString().toUtf8();
        bound = FApi.BindText(FStatement, at, text.constData(), int(text.size()), SqliteTransient);
      }
      if (bound != SqliteOk)
        return false;
    }
    return true;
  }
  QVariant Value(int column) const
  {
    switch (FApi.ColumnType(FStatement, column)) {
    case SqliteInteger:
      return QVariant::fromValue(qlonglong(FApi.ColumnInt64(FStatement, column)));
    case SqliteFloat:
      return FApi.ColumnDouble(FStatement, column);
    case SqliteText:
      return QString::fromUtf8(reinterpret_cast<const char*>(FApi.ColumnText(FStatement, column)),
                               FApi.ColumnBytes(FStatement, column));
    case SqliteBlob:
      return QByteArray(static_cast<const char*>(FApi.ColumnBlob(FStatement, column)),
                        FApi.ColumnBytes(FStatement, column));
    default:
      return QVariant(FRecord.field(column).metaType());
    }
  }

  const TCipherApi& FApi;
  sqlite3* FDatabase;
  sqlite3_stmt* FStatement = nullptr;
  QString FPrepared;
  QSqlRecord FRecord;
  QList<QVariantList> FRows;
  int FAffected = -1;
};

class TCipherDriver final : public QSqlDriver {
public:
  explicit TCipherDriver(const TCipherApi& api) : FApi(api) {}
  ~TCipherDriver() override { close(); }

  bool hasFeature(DriverFeature feature) const override
  {
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case LowPrecisionNumbers:
      return true;
    default:
      return false;
    }
  }
  bool open(const QString& db, const QString&, const QString& key, const QString&, int, const QString& options) override
  {
    close();
    const bool readOnly = options.contains(u"QSQLITE_OPEN_READONLY"_s);
    const bool createNew = options.contains(u"DEVERIR_CIPHER_CREATE"_s);
    const int flags = readOnly ? 0x1 : createNew ? OpenReadWrite | OpenCreate : OpenReadWrite;
    const QByteArray path = db.toUtf8();
    const QByteArray secret = key.toUtf8();
    const QList<QByteArray> format = FormatStatements(OptionValue(options, FormatOption).toInt(),
                                                      OptionValue(options, PageSizeOption).toInt(), FApi.FormatVersion);
    // A file opened without a key is read as a plain one.
    bool opened = FApi.Open(path.constData(), &FDatabase, flags, nullptr) == SqliteOk &&
                  (secret.isEmpty() || FApi.Key(FDatabase, secret.constData(), int(secret.size())) == SqliteOk);
    for (const QByteArray& statement : format)
      opened = opened && RunStatement(statement.constData());
    if (!opened || !Readable()) {
      setLastError(QSqlError(u"Error opening database"_s, OpenFailure(!secret.isEmpty()), QSqlError::ConnectionError));
      FApi.Close(FDatabase);
      FDatabase = nullptr;
      setOpenError(true);
      return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
  }
  sqlite3* Connection() const { return FDatabase; }
  void close() override
  {
    if (FDatabase)
      FApi.Close(FDatabase);
    FDatabase = nullptr;
    setOpen(false);
  }
  QSqlResult* createResult() const override { return new TCipherResult(this, FApi, FDatabase); }
  bool beginTransaction() override { return Run("BEGIN"); }
  bool commitTransaction() override { return Run("COMMIT"); }
  bool rollbackTransaction() override { return Run("ROLLBACK"); }
  QStringList tables(QSql::TableType type) const override
  {
    QStringList kinds;
    if (type & QSql::Tables)
      kinds << u"'table'"_s;
    if (type & QSql::Views)
      kinds << u"'view'"_s;
    QStringList names;
    if (kinds.isEmpty())
      return names;
    QSqlQuery query(createResult());
    query.exec(u"SELECT name FROM sqlite_master WHERE type IN (%1) AND name NOT LIKE 'sqlite_%' ORDER BY name"_s.arg(
      kinds.join(u',')));
    while (query.next())
      names << query.value(0).toString();
    if (type & QSql::SystemTables)
      names << u"sqlite_master"_s;
    return names;
  }
  // Not Qt's SQLite handle: the plain library's functions must never be given it.
  QVariant handle() const override { return QVariant::fromValue(static_cast<void*>(FDatabase)); }
  const TCipherApi& Api() const { return FApi; }

private:
  // A wrong key shows only when the file is first read.
  bool Readable() { return RunStatement("SELECT count(*) FROM sqlite_master"); }
  // Why the file did not open: the library's words, after what they mean for a key that does not
  // fit the file.
  QString OpenFailure(bool keyed) const
  {
    constexpr int NotADatabase = 26; // SQLITE_NOTADB
    const QString said = QString::fromUtf8(FApi.ErrorMessage(FDatabase));
    if (FApi.ErrorCode(FDatabase) != NotADatabase)
      return said;
    return keyed ? u"The password or the cipher does not fit the encrypted file (%1)."_s.arg(said)
                 : u"The file is encrypted and no password was given (%1)."_s.arg(said);
  }
  // Runs a statement to its end; false when it fails.
  bool RunStatement(const char* text)
  {
    sqlite3_stmt* statement = nullptr;
    if (FApi.Prepare(FDatabase, text, -1, &statement, nullptr) != SqliteOk)
      return false;
    int step = SqliteRow;
    while ((step = FApi.Step(statement)) == SqliteRow) {
    }
    FApi.Finalize(statement);
    return step == SqliteDone;
  }
  bool Run(const char* statement)
  {
    QSqlQuery query(createResult());
    if (query.exec(QString::fromLatin1(statement)))
      return true;
    setLastError(query.lastError());
    return false;
  }

  const TCipherApi& FApi;
  sqlite3* FDatabase = nullptr;
};

// Makes the drivers of the registered name.
class TCipherDriverCreator final : public QSqlDriverCreatorBase {
public:
  explicit TCipherDriverCreator(const TCipherApi& api) : FApi(api) {}
  QSqlDriver* createObject() const override { return new TCipherDriver(FApi); }

private:
  const TCipherApi& FApi;
};

} // namespace

QStringList CipherSchemeNames()
{
  QString error;
  const TCipherApi* api = CipherApi(error);
  QStringList names;
  for (int version = api ? api->FormatVersion : 0; version >= OldestFormatVersion; --version)
    names << FormatName(version, api->FormatVersion);
  return names;
}

void RegisterCipherSchemeList()
{
  constexpr int32_t MiscCipherName_SQLITE = 410;
  // Kept by their names; empty without the library, which the connection dialog then says.
  RegisterMiscList(TMiscListFamily::List, MiscCipherName_SQLITE,
                   [](TDeverirHandle, const void*, bool) -> std::optional<TMiscItems> {
                     TMiscItems items;
                     for (const QString& name : CipherSchemeNames())
                       items.emplace_back(name, 0);
                     return items;
                   });
}

bool CipherConnectOptions(const QString& scheme, int legacyPageSize, QStringList& options, QString& error)
{
  const TCipherApi* api = CipherApi(error);
  if (!api)
    return false;
  const int version = scheme.trimmed().isEmpty() ? api->FormatVersion : FormatOfName(scheme, api->FormatVersion);
  if (version == 0) {
    error = u"The cipher \"%1\" is not one the installed SQLCipher library offers (it offers %2)."_s.arg(
      scheme, CipherSchemeNames().join(u", "_s));
    return false;
  }
  // SQLite's page sizes: the powers of two from 512 to 65536.
  const bool pageSize =
    legacyPageSize >= 512 && legacyPageSize <= 65536 && (legacyPageSize & (legacyPageSize - 1)) == 0;
  if (legacyPageSize != 0 && !pageSize) {
    error = u"The cipher legacy page size %1 is not a page size: give a power of two from 512 to 65536, or 0 for "
            "the format's own."_s.arg(legacyPageSize);
    return false;
  }
  options << FormatOption.toString() + QString::number(version);
  if (version < api->FormatVersion && legacyPageSize > 0)
    options << PageSizeOption.toString() + QString::number(legacyPageSize);
  return true;
}

TCipherSqliteNative CipherSqliteNativeOf(const QSqlDriver* driver)
{
  const auto* cipher = dynamic_cast<const TCipherDriver*>(driver);
  if (!cipher || !cipher->Connection())
    return {};
  return {cipher->Connection(), cipher->Api().ProgressHandler, cipher->Api().DbConfig};
}

QString CreateCipherSqliteFile(const QString& path, const QString& key, const QStringList& options)
{
  QString error;
  if (!RegisterCipherSqliteDriver(error))
    return error;
  if (QFileInfo::exists(path))
    return u"The file %1 exists already: a new database is made only where no file is."_s.arg(path);
  if (key.isEmpty())
    return u"A new encrypted database needs a password."_s;
  static std::atomic<int> next{0};
  const QString name = u"deverir-cipher-create-%1"_s.arg(next.fetch_add(1));
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QString::fromUtf16(CipherSqliteDriverName), name);
    database.setDatabaseName(path);
    database.setPassword(key);
    database.setConnectOptions((QStringList(options) << u"DEVERIR_CIPHER_CREATE"_s).join(u';'));
    // Writing the header makes the file: until then the library keeps the new database in memory.
    if (!database.open())
      error = database.lastError().databaseText();
    else if (QSqlQuery write(database); !write.exec(u"PRAGMA user_version = 0"_s))
      error = write.lastError().databaseText();
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  return error.isEmpty() ? QString() : u"The encrypted database %1 cannot be made: %2"_s.arg(path, error);
}

bool RegisterCipherSqliteDriver(QString& error)
{
  const TCipherApi* api = CipherApi(error);
  if (!api)
    return false;
  static QMutex lock;
  static bool registered = false;
  const QMutexLocker locker(&lock);
  if (!registered) {
    // Qt keeps the creator for as long as the program runs.
    QSqlDatabase::registerSqlDriver(QString::fromUtf16(CipherSqliteDriverName), new TCipherDriverCreator(*api));
    registered = true;
  }
  return true;
}

} // namespace Engine
