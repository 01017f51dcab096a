/*
 * Maps connection type numbers to the kinds served here and gives each kind its Qt driver check
 * and identifier quote.
 */
#include "store/EngineConnKinds.h"

#include <QSqlDatabase>

namespace Engine {

std::optional<TConnKind> ServedConnKind(int32_t connType)
{
  // The enum's fixed underlying type makes this cast valid for any number; one without a case,
  // such as 3, gives nullopt.
  switch (TConnKind(connType)) {
  case TConnKind::MySql:
  case TConnKind::PgSql:
  case TConnKind::Sqlite:
  case TConnKind::MariaDb:
    return TConnKind(connType);
  }
  return std::nullopt;
}

bool ConnKindDriverAvailable(TConnKind kind)
{
  switch (kind) {
  case TConnKind::PgSql:
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
  case TConnKind::Sqlite:
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
  // MariaDB shares the MySQL driver.
  case TConnKind::MySql:
  case TConnKind::MariaDb:
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL"));
  }
  return false;
}

char IdentifierQuote(TConnKind kind) { return kind == TConnKind::MySql || kind == TConnKind::MariaDb ? '`' : '"'; }

} // namespace Engine
