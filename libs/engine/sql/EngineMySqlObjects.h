// The object tree of a MySQL or MariaDB connection, read from information_schema: its
// databases, their tables (engine, estimated rows, sizes, character set) and views, and the
// tables' columns, indexes, keys, checks and triggers, one query per list.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

[[nodiscard]] bool FetchMySqlDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);
[[nodiscard]] bool FetchMySqlSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error);
// Columns, indexes, keys, checks and triggers of every table of the database, or of one.
[[nodiscard]] bool FetchMySqlTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable,
                                          QString& error);

} // namespace Engine
