// The database-client checks and releases. A test variant built with DEVERIR_FAIL_CLIENT set to
// a client's name reports that client missing.
#include "cc_exports.h"

#include "engine/EngineClients.h"

#include <QString>

using Engine::TClientKind;

namespace {

// Reports whether the engine finds a database client and releases clients, one entry per client
// kind and question. Presence questions go through Present, which turns the engine's bool into 1
// or 0, while releases go straight to the engine. Oracle has a path setter and its own release
// call instead of a client kind.
uint8_t Present(TClientKind kind, const char* name)
{
#ifdef DEVERIR_FAIL_CLIENT
  // The match is exact and case-sensitive, so the macro needs the spelling the entries pass, such
  // as PgSql. Other names still ask the engine.
  if (qstrcmp(name, DEVERIR_FAIL_CLIENT) == 0)
    return 0;
#endif
  return Engine::ClientPresent(kind) ? 1 : 0;
}

} // namespace

CC_EXPORT_mysqlClientPresent { return Present(TClientKind::MySql, "MySql"); }
CC_EXPORT_mysqlClientRelease { Engine::ReleaseClient(TClientKind::MySql); }
CC_EXPORT_pgsqlClientPresent { return Present(TClientKind::PgSql, "PgSql"); }
CC_EXPORT_oracleClientSetPath { Engine::SetOracleClientPath(QString::fromUtf8(path)); }
CC_EXPORT_oracleClientRelease { Engine::ReleaseOracleClient(); }
CC_EXPORT_sqliteClientPresent { return Present(TClientKind::Sqlite, "Sqlite"); }
CC_EXPORT_sqliteClientRelease { Engine::ReleaseClient(TClientKind::Sqlite); }
CC_EXPORT_mongoClientPresent { return Present(TClientKind::Mongo, "Mongo"); }
CC_EXPORT_mongoClientRelease { Engine::ReleaseClient(TClientKind::Mongo); }
CC_EXPORT_javaScriptEnginePresent { return Present(TClientKind::JavaScript, "JavaScript"); }
CC_EXPORT_odbcPresent { return Present(TClientKind::Odbc, "Odbc"); }
CC_EXPORT_odbcRelease { Engine::ReleaseClient(TClientKind::Odbc); }
