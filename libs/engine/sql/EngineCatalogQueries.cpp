/*
 * Runs a catalog statement on an executor and copies its result into plain rows of values. The
 * server form first obtains the executor for a connection's database, then takes the same path and
 * rewords a failure for that connection.
 */
#include "sql/EngineCatalogQueries.h"

#include "store/EngineNotifications.h"
#include "sql/EngineBoundStatements.h"
#include "sql/EngineServerConnections.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Engine {

bool RunCatalogQuery(TConnectionExecutor& executor, const QString& sql, const QVariantList& values, TCatalogRows& rows,
                     QString& error)
{
  rows.clear();
  error = executor.Run([&](QSqlDatabase& database) -> QString {
    QSqlQuery query(database);
    if (const QString failed = RunBoundStatement(query, sql, values); !failed.isEmpty())
      return failed;
    const int columns = query.record().count();
    while (query.next()) {
      TCatalogRow row;
      row.reserve(size_t(columns));
      for (int column = 0; column < columns; ++column)
        row.push_back(query.value(column));
      rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on a failure while reading; the last error tells
    // them apart. Rows read before a failure stay in the list.
    return query.lastError().isValid() ? DatabaseMessage(query.lastError()) : QString();
  });
  return error.isEmpty();
}

bool RunServerCatalogQuery(TDeverirHandle server, const QString& database, const QString& sql,
                           const QVariantList& values, TCatalogRows& rows, QString& error)
{
  const std::shared_ptr<TConnectionExecutor> executor = ServerExecutor(server, database, error);
  if (!executor)
    return false;
  if (RunCatalogQuery(*executor, sql, values, rows, error))
    return true;
  error = ServerErrorText(server, error);
  return false;
}

void PostObjectListFetched(TDeverirHandle context, const char* notification, TDeverirHandle holder, int32_t type)
{
  // The number itself travels in the pointer, with no memory behind it to free.
  NotificationPostToContext(context, notification, holder, reinterpret_cast<void*>(intptr_t(type)));
}

} // namespace Engine
