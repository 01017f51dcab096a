// The tables of an import's target database and the columns of one of them, for an import onto
// a table that is already there: read from the database's catalog with the names bound as
// values, never put into the statement's text.
//
// Threads: each call opens a connection of its own on the calling thread (a worker) and closes
// it before it returns.
#pragma once

#include "sql/EngineConnections.h"

#include <QSqlDatabase>
#include <QStringList>

namespace Engine {

struct TImportTargetField {
  QString Name;
  // The database's type name ("integer", "character varying", "VARCHAR(20)"), with the length
  // of a character type and the precision and scale of an exact number beside it.
  QString Type;
  int Length = 0;
  int Scale = 0;
  // Part of the table's primary key.
  bool IsKey = false;
};

// Opens a connection named connectionName to the target; false with the database's words.
bool OpenImportDatabase(const TConnectionSettings& target, const QString& connectionName, QSqlDatabase& database,
                        QString& error);

// The base tables of the target's database (SQLite: the file's; PostgreSQL: the current schema's;
// MariaDB/MySQL: the connection's database), by name.
QStringList ImportTargetTables(const TConnectionSettings& target, QString& error);

// The columns of one of those tables, in their order; empty with error when it cannot be read or
// has none.
QList<TImportTargetField> ImportTargetFields(const TConnectionSettings& target, const QString& table, QString& error);

} // namespace Engine
