// ODBC sources of an import: the connection string read member by member, the tables listed
// through the catalog functions, and a table read row after row over a connection of the reader's
// own that the driver is told only reads.
#include "import/EngineImportOpeners.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr unsigned short IdentifierQuoteChar = 29; // SQL_IDENTIFIER_QUOTE_CHAR

// A connection of one reader or listing on the calling thread, closed and removed with it.
class TOdbcReadConnection {
public:
  TOdbcReadConnection() : FName(u"deverir-import-odbc-"_s + QUuid::createUuid().toString(QUuid::Id128)) {}
  ~TOdbcReadConnection()
  {
    if (QSqlDatabase::contains(FName)) {
      QSqlDatabase::database(FName, false).close();
      QSqlDatabase::removeDatabase(FName);
    }
  }
  TOdbcReadConnection(const TOdbcReadConnection&) = delete;
  TOdbcReadConnection& operator=(const TOdbcReadConnection&) = delete;

  // Empty on success.
  QString Open(const TConnectionSettings& settings)
  {
    const QString driver = ConnectionDriverName(TConnectionKind::Odbc);
    if (!QSqlDatabase::isDriverAvailable(driver))
      return u"The database driver %1 is not available."_s.arg(driver);
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, FName);
    database.setDatabaseName(QtOdbcDatabaseName(settings));
    // The source is only read: a driver that honours the access mode refuses any change.
    database.setConnectOptions(u"SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"_s);
    if (!database.open())
      return u"The ODBC source cannot be opened: %1"_s.arg(DatabaseMessage(database.lastError()));
    return {};
  }

  QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
  const QString FName;
};

// The table's name quoted with the driver's quote character, doubled inside; a driver that quotes
// nothing takes plain names only.
std::optional<QString> QuotedOdbcName(QSqlDatabase& database, const QString& name)
{
  const QString quote = OdbcInfoText(database, IdentifierQuoteChar);
  if (quote.isEmpty()) {
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch() ? std::optional<QString>(name) : std::nullopt;
  }
  return quote + QString(name).replace(quote, quote + quote) + quote;
}

class TOdbcTableReader final : public TImportTableReader {
public:
  ~TOdbcTableReader() override
  {
    // Whatever a user query may have changed is undone before the connection closes.
    FQuery.reset();
    if (FInTransaction)
      FConnection.Database().rollback();
  }

  bool Open(const TImportReadOptions& options, QString& error)
  {
    FTable = options.Sheet;
    if (!options.Query.isEmpty() && !CheckOdbcReadQuery(options.Query, error)) {
      error = u"The query %1: %2"_s.arg(FTable, error);
      return false;
    }
    if (error = FConnection.Open(options.Odbc); !error.isEmpty())
      return false;
    QSqlDatabase database = FConnection.Database();
    std::optional<QString> statement;
    if (!options.Query.isEmpty())
      statement = options.Query;
    else if (const std::optional<QString> quoted = QuotedOdbcName(database, FTable))
      statement = options.Condition.isEmpty() ? u"SELECT * FROM "_s + *quoted
                                              : u"SELECT * FROM "_s + *quoted + u' ' + options.Condition;
    if (!statement) {
      error = u"The ODBC table %1 cannot be named to its driver."_s.arg(FTable);
      return false;
    }
    // A table's condition is the user's text too: one reading statement with the table's SELECT.
    const bool conditioned = options.Query.isEmpty() && !options.Condition.isEmpty();
    if (conditioned && !CheckOdbcReadQuery(*statement, error)) {
      error = u"The condition of %1: %2"_s.arg(FTable, error);
      return false;
    }
    if (!options.Query.isEmpty() || conditioned) {
      // A driver that ignores the read-only mode still runs the user's text in a transaction that
      // is rolled back; one that cannot open a transaction is not given it.
      FInTransaction = database.transaction();
      if (!FInTransaction) {
        error = u"The query %1 cannot be read: the ODBC driver opens no transaction to keep the source unchanged."_s.arg(FTable);
        return false;
      }
    }
    if (options.CountRecords && options.Query.isEmpty())
      CountRecords(database, *statement);
    FQuery.emplace(database);
    FQuery->setForwardOnly(true);
    if (!FQuery->exec(*statement)) {
      error = u"The ODBC table %1 cannot be read: %2"_s.arg(FTable, DatabaseMessage(FQuery->lastError()));
      return false;
    }
    const QSqlRecord record = FQuery->record();
    if (record.isEmpty()) {
      error = u"The query %1 gives no columns to import."_s.arg(FTable);
      return false;
    }
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
      names.append(record.fieldName(i));
    FFields = UniqueFieldNames(names);
    return true;
  }

  QStringList FieldNames() const override { return FFields; }

  TNext Next(TImportRecord& record) override
  {
    if (!FQuery)
      return End;
    if (!FQuery->next()) {
      const QSqlError error = FQuery->lastError();
      FQuery.reset();
      if (error.isValid())
        return Fail(u"The ODBC table %1, row %2: %3"_s.arg(FTable).arg(FRow + 1).arg(DatabaseMessage(error)));
      return End;
    }
    record.Number = ++FRow;
    record.Problem.clear();
    record.Values.clear();
    for (int i = 0; i < FFields.size(); ++i)
      record.Values.append(FQuery->value(i));
    return Record;
  }

  qint64 Position() const override { return FRow; }
  qint64 Size() const override { return std::max(FSize, FRow); }

private:
  void CountRecords(QSqlDatabase& database, const QString& statement)
  {
    QSqlQuery count(database);
    if (count.exec(u"SELECT COUNT(*) FROM ("_s + statement + u") counted"_s) && count.next())
      FSize = count.value(0).toLongLong();
  }

  // Declared first: the query goes before its connection.
  TOdbcReadConnection FConnection;
  std::optional<QSqlQuery> FQuery;
  QStringList FFields;
  QString FTable;
  qint64 FRow = 0;
  qint64 FSize = 0;
  bool FInTransaction = false;
};

} // namespace

bool CheckOdbcReadQuery(const QString& query, QString& error)
{
  QString outside; // the text outside quotes and comments, each of them one blank
  bool ended = false;
  for (qsizetype at = 0; at < query.size(); ++at) {
    const QChar c = query.at(at);
    const QChar next = at + 1 < query.size() ? query.at(at + 1) : QChar();
    const bool lineComment = c == u'-' && next == u'-';
    const bool blockComment = c == u'/' && next == u'*';
    const bool quote = c == u'\'' || c == u'"' || c == u'`' || c == u'[';
    if (c.isSpace()) {
      outside += u' ';
      continue;
    }
    if (ended && !lineComment && !blockComment) {
      error = u"a query is one statement; there is text after its ';'."_s;
      return false;
    }
    if (c == u';') {
      ended = true;
      continue;
    }
    if (!lineComment && !blockComment && !quote) {
      outside += c;
      continue;
    }
    qsizetype close = -1;
    if (lineComment)
      close = query.indexOf(u'\n', at) < 0 ? query.size() - 1 : query.indexOf(u'\n', at);
    else if (blockComment)
      close = query.indexOf(u"*/"_s, at + 2) < 0 ? -1 : query.indexOf(u"*/"_s, at + 2) + 1;
    else
      close = query.indexOf(c == u'[' ? QChar(u']') : c, at + 1);
    if (close < 0) {
      error = u"the quote or comment at character %1 is not closed."_s.arg(at + 1);
      return false;
    }
    outside += u' ';
    at = close;
  }
  static const QRegularExpression reading(u"^\\s*(SELECT|WITH)\\b"_s, QRegularExpression::CaseInsensitiveOption);
  if (!reading.match(outside).hasMatch()) {
    error = u"a query reads with SELECT or WITH and changes nothing."_s;
    return false;
  }
  return true;
}

QString MaskedOdbcSource(const TConnectionSettings& settings)
{
  TConnectionSettings shown = settings;
  if (!shown.Password.isEmpty())
    shown.Password = u"********"_s;
  return OdbcConnectionString(shown);
}

QStringList OdbcSourceTables(const TConnectionSettings& settings, QString& error)
{
  TOdbcReadConnection connection;
  if (error = connection.Open(settings); !error.isEmpty())
    return {};
  QSqlDatabase database = connection.Database();
  QStringList tables;
  for (const QSql::TableType type : {QSql::Tables, QSql::Views}) {
    QStringList names = database.tables(type);
    names.sort(Qt::CaseInsensitive);
    tables += names;
  }
  if (database.lastError().isValid())
    error = u"The ODBC source lists no tables: %1"_s.arg(DatabaseMessage(database.lastError()));
  else if (tables.isEmpty())
    error = u"The ODBC source holds no tables or views."_s;
  return error.isEmpty() ? tables : QStringList();
}

std::unique_ptr<TImportTableReader> OpenOdbcReader(const TImportReadOptions& options, QString& error)
{
  auto reader = std::make_unique<TOdbcTableReader>();
  if (!reader->Open(options, error))
    return nullptr;
  return reader;
}

} // namespace Engine
