#include "services/EngineChartsArchive.h"

#include "store/EngineDataFiles.h"
#include "query/EngineDatasets.h"
#include "store/EngineCallbacks.h"
#include "services/EnginePipelineForm.h"
#include "query/EnginePipelineJoins.h"
#include "sql/EngineBoundStatements.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <atomic>
#include <functional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

const QString ArchiveTimesTable = u"archive_refresh_times"_s;

// A connection of its own to an archive file, closed and removed with the object.
class TArchiveConnection {
public:
  explicit TArchiveConnection(const QString& path) : FName(u"deverir-archive-%1"_s.arg(NextArchiveConnection()++))
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, FName);
    database.setDatabaseName(path);
    database.open();
  }
  ~TArchiveConnection()
  {
    {
      QSqlDatabase database = QSqlDatabase::database(FName, false);
      database.close();
    }
    QSqlDatabase::removeDatabase(FName);
  }
  QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
  static std::atomic<int>& NextArchiveConnection()
  {
    static std::atomic<int> next{0};
    return next;
  }
  const QString FName;
};

// The rows to archive: their columns' names, and the next row while there is one; why the rows
// stopped early, if they did.
struct TArchiveRows {
  QStringList Columns;
  std::function<bool(QVariantList&)> Next;
  std::function<QString()> Error;
};

// The rows of a forward-only read, as they come.
TArchiveRows ReadRows(QSqlQuery& read)
{
  TArchiveRows rows;
  const QSqlRecord record = read.record();
  for (int column = 0; column < record.count(); ++column)
    rows.Columns << record.fieldName(column);
  rows.Next = [&read, count = record.count()](QVariantList& row) {
    if (!read.next())
      return false;
    row.clear();
    for (int column = 0; column < count; ++column)
      row << read.value(column);
    return true;
  };
  rows.Error = [&read] { return read.lastError().isValid() ? DatabaseMessage(read.lastError()) : QString(); };
  return rows;
}

// Copies the rows, as they come, into the data source's table of the archive.
QString WriteArchiveTable(QSqlDatabase& database, const TChartSource& source, const TArchiveRows& rows,
                          int64_t refreshTime)
{
  const QString table = QuoteIdentifier(source.DataSource, TConnectionKind::Sqlite);
  QStringList columns;
  QStringList marks;
  for (const QString& column : rows.Columns) {
    columns << QuoteIdentifier(column, TConnectionKind::Sqlite);
    marks << u"?"_s;
  }
  if (!database.transaction())
    return DatabaseMessage(database.lastError());
  QSqlQuery query(database);
  const auto run = [&](const QString& sql) { return query.exec(sql); };
  bool done =
    run(
      u"CREATE TABLE IF NOT EXISTS %1 (data_source TEXT PRIMARY KEY, refreshed_at INTEGER)"_s.arg(ArchiveTimesTable)) &&
    run(u"DROP TABLE IF EXISTS "_s + table) && run(u"CREATE TABLE %1 (%2)"_s.arg(table, columns.join(u", "_s))) &&
    query.prepare(u"INSERT INTO %1 VALUES (%2)"_s.arg(table, marks.join(u", "_s)));
  QVariantList row;
  while (done && rows.Next(row)) {
    for (qsizetype column = 0; column < row.size(); ++column)
      query.bindValue(int(column), row.at(column));
    done = query.exec();
  }
  QString error = done ? rows.Error() : DatabaseMessage(query.lastError());
  if (error.isEmpty() && !query.prepare(u"INSERT OR REPLACE INTO %1 VALUES (?, ?)"_s.arg(ArchiveTimesTable)))
    error = DatabaseMessage(query.lastError());
  if (error.isEmpty()) {
    query.addBindValue(source.DataSource);
    query.addBindValue(QVariant::fromValue<qlonglong>(refreshTime));
    if (!query.exec())
      error = DatabaseMessage(query.lastError());
  }
  query = QSqlQuery();
  if (!error.isEmpty()) {
    database.rollback();
    return error;
  }
  return database.commit() ? QString() : DatabaseMessage(database.lastError());
}

// Writes the rows into a copy of the archive and puts the copy in the archive's place
// once it is complete.
QString ReplaceArchive(const TChartSource& source, const TArchiveRows& rows, const QString& archivePath,
                       int64_t refreshTime)
{
  if (!QDir().mkpath(QFileInfo(archivePath).absolutePath()))
    return u"The folder of the archive %1 cannot be made."_s.arg(QDir::toNativeSeparators(archivePath));
  const QString copy = archivePath + u".tmp"_s;
  QFile::remove(copy);
  if (QFile::exists(archivePath) && !QFile::copy(archivePath, copy))
    return u"The archive %1 cannot be copied."_s.arg(QDir::toNativeSeparators(archivePath));
  QString error;
  {
    const TArchiveConnection connection(copy);
    QSqlDatabase database = connection.Database();
    error = database.isOpen() ? WriteArchiveTable(database, source, rows, refreshTime)
                              : DatabaseMessage(database.lastError());
  }
  if (error.isEmpty() && !QFile::remove(archivePath) && QFile::exists(archivePath))
    error = u"The archive %1 cannot be replaced."_s.arg(QDir::toNativeSeparators(archivePath));
  if (error.isEmpty() && !QFile::rename(copy, archivePath))
    error = u"The archive %1 cannot be written."_s.arg(QDir::toNativeSeparators(archivePath));
  if (!error.isEmpty())
    QFile::remove(copy);
  return error;
}

} // namespace

QString ArchivePath(const QString& workspacePath)
{
  const QByteArray key = QFileInfo(workspacePath).absoluteFilePath().toUtf8();
  return EngineDataFolder() + u"/Archives/"_s +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()) + u".sqlite"_s;
}

QString WriteArchiveSnapshot(TConnectionExecutor& live, const TChartSource& source, const QString& archivePath,
                             int64_t refreshTime)
{
  TChartSource everything = source;
  everything.Sampling = {};
  // The snapshot holds the source's own columns; custom fields are computed over it when read.
  everything.CustomFields.clear();
  const TConnectionKind kind = live.Kind();
  if (const QString error = SourceError(everything, kind); !error.isEmpty())
    return error;
  // The rows stream from one forward-only statement into the archive on the executor's thread, so
  // that no more than the row at hand is held whatever the size of the source.
  return live.Run([&](QSqlDatabase& database) {
    if (!database.isOpen())
      return u"The connection is not open."_s;
    QString sql;
    QVariantList bindings;
    QStringList sourceColumns;
    if (const QString error = CriteriaRowsStatement(database, everything, kind, {}, sql, bindings, sourceColumns);
        !error.isEmpty())
      return error;
    QSqlQuery read(database);
    if (const QString failed = RunBoundStatement(read, sql, bindings); !failed.isEmpty())
      return failed;
    return ReplaceArchive(source, ReadRows(read), archivePath, refreshTime);
  });
}

QString WritePipelineArchiveSnapshot(const TChartSource& source, const QString& folder, const QString& archivePath,
                                     int64_t refreshTime)
{
  TChartSource everything = source;
  everything.Sampling = {};
  everything.CustomFields.clear();
  Docs::TPipelineResult result = RunPipelineSource(everything, folder, Docs::TValue::Array({}), {});
  if (!result.Error.isEmpty())
    return result.Error;
  if (result.Documents.empty())
    return LocaliseText(u"The data source \"%1\" gives no rows to archive."_s).arg(source.DataSource);
  // The rows as the preview shows them: a joined document's fields as "node.field" columns, and a
  // field whose documents disagree on the type as text.
  if (!source.Joins.isEmpty())
    for (Docs::TDocument& document : result.Documents)
      document = FlattenJoinedDocument(document);
  const TDataset dataset = DocumentsDataset(result.Documents);
  result.Documents.clear();
  TArchiveRows rows;
  for (const TDatasetColumn& column : dataset.Columns())
    rows.Columns << column.Name;
  rows.Next = [&dataset, at = int32_t(0)](QVariantList& row) mutable {
    if (at == dataset.RowCount())
      return false;
    row.clear();
    for (int32_t column = 0; column < dataset.ColumnCount(); ++column) {
      const QVariant* cell = dataset.Cell(column, at);
      row << (cell ? *cell : QVariant());
    }
    ++at;
    return true;
  };
  rows.Error = [] { return QString(); };
  return ReplaceArchive(source, rows, archivePath, refreshTime);
}

TChartSource ArchivedSource(const TChartSource& source)
{
  TChartSource archived;
  archived.Kind = TChartNodeKind::Table;
  archived.Table = source.DataSource;
  archived.Sampling = source.Sampling;
  archived.DataSource = source.DataSource;
  // The snapshot holds the source's own columns: its custom fields are computed over them, a
  // joined source's still finding "orders.amount" by "amount".
  archived.CustomFields = source.CustomFields;
  if (!source.Joins.isEmpty())
    archived.ArchivedNodes = SourceNodeNames(source);
  archived.Parameters = source.Parameters;
  return archived;
}

std::optional<int64_t> ArchiveRefreshTime(const QString& archivePath, const QString& dataSource)
{
  if (!QFile::exists(archivePath))
    return std::nullopt;
  const TArchiveConnection connection(archivePath);
  QSqlDatabase database = connection.Database();
  QSqlQuery query(database);
  if (!query.prepare(u"SELECT refreshed_at FROM %1 WHERE data_source = ?"_s.arg(ArchiveTimesTable)))
    return std::nullopt;
  query.addBindValue(dataSource);
  if (!query.exec() || !query.next())
    return std::nullopt;
  return query.value(0).toLongLong();
}

} // namespace Engine
