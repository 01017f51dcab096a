/*
 * Builds SQLite files for the benchmarks, registers such a file as a server in an engine context,
 * and takes the benchmarks' own options out of argv. The two Make functions share one connection
 * name and run all their inserts in a single transaction, which is committed only if every step
 * succeeded. The Take functions each remove what they recognise and shrink argc, so they have to
 * run before StartBenchmarks, which rejects unknown arguments.
 */
#include "SqliteBench.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

bool MakeSqliteDatabase(const QString& path, long long count,
                        const std::function<bool(QSqlQuery&, long long)>& statement)
{
  const QString connection = u"bench-make"_s;
  bool made = false;
  {
    // The inner block destroys the connection object and its queries before removeDatabase, which
    // warns and leaves them unusable when the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    db.setDatabaseName(path);
    made = db.open() && db.transaction();
    for (long long i = 0; made && i < count; ++i) {
      QSqlQuery query(db);
      // The callback both prepares and executes its statement on the query; returning false ends
      // the loop and skips the commit, and closing then discards the rows inserted so far.
      made = statement(query, i);
      if (!made)
        std::fprintf(stderr, "%s\n", query.lastError().text().toUtf8().constData());
    }
    made = made && db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return made;
}

bool MakeSqliteTable(const QString& path, const QString& create, const QString& insert, long long rows,
                     const std::function<QVariantList(long long)>& valuesOf)
{
  const QString connection = u"bench-make"_s;
  bool made = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    db.setDatabaseName(path);
    QSqlQuery query(db);
    // The insert is prepared once and executed for each row, so valuesOf has to return its values
    // in the order of the placeholders.
    made = db.open() && db.transaction() && query.exec(create) && query.prepare(insert);
    for (long long i = 0; made && i < rows; ++i) {
      for (const QVariant& value : valuesOf(i))
        query.addBindValue(value);
      made = query.exec();
    }
    if (!made)
      std::fprintf(stderr, "%s\n", query.lastError().text().toUtf8().constData());
    // Drops the prepared statement before the commit and the close, so that it doesn't hold the
    // connection; the error text is printed above because it would be lost with the query.
    query = QSqlQuery();
    made = made && db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return made;
}

QString BenchOrderDate(long long i)
{
  // Days stop at 28 so that every month has them: i = 13 gives month 2 and day 14, "2024-02-14".
  // The dates repeat after 84 values, the least common multiple of 12 and 28.
  return u"2024-%1-%2"_s.arg(int(i % 12 + 1), 2, 10, QLatin1Char('0')).arg(int(i % 28 + 1), 2, 10, QLatin1Char('0'));
}

// Property 3 of the context's object has to hold a handle, which is used as the project. The
// server is inserted among that project's children, and the path is written not to the server
// itself but to the settings object its DefaultSettings refers to.
TDeverirHandle AddSqliteServer(TDeverirHandle context, const QString& path)
{
  const std::optional<Engine::TPropertyValue> held = Engine::ReadObjectProperty(Engine::ContextObject(context), 3);
  const TDeverirHandle project = std::get<Engine::THandleRef>(*held).Handle;
  const TDeverirHandle writer = Engine::BeginAccess(project, Engine::TAccessKind::ReadWrite);
  const TDeverirHandle server = Engine::InsertNewObject(writer, Engine::ProjectProp::Children,
                                                        Engine::ServerTypeOf(Engine::TServerKind::Sqlite), -1);
  Engine::EndAccess(writer);
  const std::optional<Engine::TPropertyValue> settings =
    Engine::ReadObjectProperty(server, Engine::ServerProp::DefaultSettings);
  Engine::TObjectWriter(std::get<Engine::THandleRef>(*settings).Handle)
    .Set(Engine::SettingsProperty(Engine::TServerKind::Sqlite, Engine::SettingsKey::DatabaseFile), path);
  return server;
}

long long TakeTablesOption(int& argc, char** argv, long long fallback)
{
  long long tables = fallback;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    // atoll gives 0 for text that is no number, so "--tables=x" and "--tables=0" both end as 1.
    if (std::strncmp(argv[i], "--tables=", 9) == 0)
      tables = std::max(1LL, std::atoll(argv[i] + 9));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return tables;
}

QString TakeTextOption(int& argc, char** argv, const char* prefix, const QString& fallback)
{
  QString text = fallback;
  const size_t length = std::strlen(prefix);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    // The value is whatever follows the prefix, possibly nothing, and the last occurrence wins:
    // "--megabytes=12" yields "12".
    if (std::strncmp(argv[i], prefix, length) == 0)
      text = QString::fromLocal8Bit(argv[i] + length);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return text;
}

TBenchDatabaseOptions TakeDatabaseOptions(int& argc, char** argv, long long defaultRows)
{
  TBenchDatabaseOptions options{QString(), defaultRows};
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--database=", 11) == 0)
      options.Database = QString::fromLocal8Bit(argv[i] + 11);
    else if (std::strncmp(argv[i], "--rows=", 7) == 0)
      options.Rows = std::atoll(argv[i] + 7);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return options;
}

QString ReadyBenchDatabase(const TBenchDatabaseOptions& options, const QTemporaryDir& folder,
                           const std::function<bool(const QString&, long long)>& make)
{
  // A file that already exists is returned as it is, without calling make or looking at Rows. The
  // default path lies inside the temporary folder, so it is valid only as long as the caller keeps
  // that folder alive.
  const QString path = options.Database.isEmpty() ? folder.filePath(u"orders.sqlite"_s) : options.Database;
  if (QFileInfo::exists(path))
    return path;
  std::printf("making %s with %lld rows\n", qPrintable(path), options.Rows);
  if (make(path, options.Rows))
    return path;
  std::fprintf(stderr, "could not make %s\n", qPrintable(path));
  return QString();
}
