// The database clients the engine drives, as the core library reports them to the program. A
// client counts as present when what the engine really uses for it can be loaded: the Qt SQL
// driver for SQLite, PostgreSQL, MySQL/MariaDB and ODBC, and the client libraries of MongoDB,
// the JavaScript engine and unixODBC. Loaded client libraries stay loaded until released.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

// The path the program handed over with oracleClientSetPath; empty once released.
QString OracleClientPath();

} // namespace Engine
