// A statement run with its values bound in order, as the readers of a database's rows run theirs.
#pragma once

#include "sql/EngineConnections.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace Engine {

// Prepares the statement on the query, forward only, binds the values in order and runs it; the
// database's message of the step that failed, else empty.
inline QString RunBoundStatement(QSqlQuery& query, const QString& sql, const QVariantList& bindings)
{
  query.setForwardOnly(true);
  if (!query.prepare(sql))
    return DatabaseMessage(query.lastError());
  for (const QVariant& value : bindings)
    query.addBindValue(value);
  return query.exec() ? QString() : DatabaseMessage(query.lastError());
}

} // namespace Engine
