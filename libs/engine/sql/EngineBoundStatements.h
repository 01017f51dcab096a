// A statement run with its values bound in order, as the readers of a database's rows run theirs.
#pragma once

#include "sql/EngineConnections.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace Engine {

// Prepares the statement on the query, forward only, binds the values in order and runs it; the
// database's message of the step that failed, else empty. On SQLite the statement is prepared
// against the schema as it is now, whatever another connection changed since this one last read
// it (see the source for why).
QString RunBoundStatement(QSqlQuery& query, const QString& sql, const QVariantList& bindings);

} // namespace Engine
