// The users (SQL Server: logins) and roles of a connection's server, as the server lists them: the
// accounts of a MySQL or MariaDB server and MariaDB's roles, PostgreSQL's roles (those that may
// log in are its users), a Redis server's ACL users. A SQLite database has none; the kinds without
// a client here answer that reading them is not available.
#pragma once

#include "cc_engine.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineServers.h"

#include <QString>

namespace Engine {

// The object types of the users and roles and the lists that hold them on each kind's server.
void RegisterServerUserTypes();
void AddServerUserLists(TServerKind kind, TPropertyDefs& defs);

[[nodiscard]] bool FetchServerUsers(TDeverirHandle context, TDeverirHandle server, QString& error);
[[nodiscard]] bool FetchServerRoles(TDeverirHandle context, TDeverirHandle server, QString& error);

} // namespace Engine
