// Runs the catalog queries of the object fetches on a connection's executor: each list of the
// tree comes from one query, its rows read whole and handed back to the calling thread.
#pragma once

#include "sql/EngineConnections.h"

#include "cc_engine.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace Engine {

using TCatalogRow = std::vector<QVariant>;
using TCatalogRows = std::vector<TCatalogRow>;

// The rows of one statement with its positional values bound; false and the database's
// message when it failed.
bool RunCatalogQuery(TConnectionExecutor& executor, const QString& sql, const QVariantList& values, TCatalogRows& rows,
                     QString& error);

// The same on a connection's executor for one of its databases (empty: the one its settings
// name), connecting when needed; an error names the connection.
bool RunServerCatalogQuery(TDeverirHandle server, const QString& database, const QString& sql,
                           const QVariantList& values, TCatalogRows& rows, QString& error);

// Tells the context's observers that a list of the holder was fetched: "<Holder>ObjectListFetched"
// with the object type of the list as the user information.
void PostObjectListFetched(TDeverirHandle context, const char* notification, TDeverirHandle holder, int32_t type);

} // namespace Engine
