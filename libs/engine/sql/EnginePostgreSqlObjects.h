// The object tree of a PostgreSQL connection, read from pg_catalog: its databases (catalogs),
// each read on a connection of its own, their schemas, the schemas' tables, views, materialized
// views, indexes and triggers, and the tables' columns and constraints, one query per list.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

[[nodiscard]] bool FetchPostgreSqlDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);
[[nodiscard]] bool FetchPostgreSqlSchemas(TDeverirHandle context, TDeverirHandle catalog, QString& error);
[[nodiscard]] bool FetchPostgreSqlSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error);
// Columns and constraints of every table and materialized view of the schema, or of one.
bool FetchPostgreSqlTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable,
                                 QString& error);

} // namespace Engine
