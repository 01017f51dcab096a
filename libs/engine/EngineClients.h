// The database clients the engine drives, as the core library reports them to the program. A
// client counts as present when what the engine really uses for it can be loaded: the Qt SQL
// driver for SQLite, PostgreSQL, MySQL/MariaDB and ODBC, and the client libraries of MongoDB,
// the JavaScript engine and unixODBC. Loaded client libraries stay loaded until released.
#pragma once

#include <QString>

namespace Engine {

enum class TClientKind { MySql, PgSql, Sqlite, Mongo, JavaScript, Odbc };

bool ClientPresent(TClientKind kind);
void ReleaseClient(TClientKind kind);

void SetOracleClientPath(const QString& path);
QString OracleClientPath();
void ReleaseOracleClient();

} // namespace Engine
