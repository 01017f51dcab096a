#include "sql/EngineBoundStatements.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// SQLite's driver sizes a statement's first row by the statement's columns before its first step.
// When another connection changed the schema since this one read it, that step prepares the
// statement again, and a table whose columns were dropped or added then brings another number of
// columns than the row was sized for: the driver writes past the row and the process ends. A
// statement that reads each database's schema table first brings the schema up to date, and the
// savepoint around it holds that schema until the statement has begun.
const QString ReadSavepoint = u"deverir_fresh_schema"_s;

QString ReadSchemasFreshly(QSqlQuery& query)
{
  if (!query.exec(u"PRAGMA database_list"_s))
    return DatabaseMessage(query.lastError());
  QStringList reads;
  while (query.next())
    reads.append(u"SELECT COUNT(*) FROM "_s + QuoteIdentifier(query.value(1).toString(), TConnectionKind::Sqlite) +
                 u".sqlite_master"_s);
  if (!reads.isEmpty() && !query.exec(reads.join(u" UNION ALL "_s)))
    return DatabaseMessage(query.lastError());
  return {};
}

QString PrepareBindAndRun(QSqlQuery& query, const QString& sql, const QVariantList& bindings)
{
  if (!query.prepare(sql))
    return DatabaseMessage(query.lastError());
  for (const QVariant& value : bindings)
    query.addBindValue(value);
  return query.exec() ? QString() : DatabaseMessage(query.lastError());
}

} // namespace

QString RunBoundStatement(QSqlQuery& query, const QString& sql, const QVariantList& bindings)
{
  query.setForwardOnly(true);
  if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::SQLite)
    return PrepareBindAndRun(query, sql, bindings);
  if (!query.exec(u"SAVEPOINT "_s + ReadSavepoint))
    return DatabaseMessage(query.lastError());
  QString error = ReadSchemasFreshly(query);
  if (error.isEmpty())
    error = PrepareBindAndRun(query, sql, bindings);
  // The statement has begun: it keeps the schema it read while its rows are read.
  // The statement has begun: it keeps the schema it read while its rows are read. The savepoint
  // ends on a query of its own, since this one holds the statement's rows.
  QSqlQuery release(query.driver()->createResult());
  release.exec(u"RELEASE "_s + ReadSavepoint);
  return error;
}

} // namespace Engine
