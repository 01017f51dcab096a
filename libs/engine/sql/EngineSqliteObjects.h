// The object tree of an SQLite connection, read from the live database: its databases (the
// main one and the attached ones), their tables, views, indexes and triggers from the
// database's schema table, and the tables' columns, keys, indexes and checks from its table
// pragmas, one query per list.
#pragma once

#include "cc_engine.h"

#include <QString>
#include <QStringList>

namespace Engine {

// The connection's databases.
[[nodiscard]] bool FetchSqliteDatabases(TDeverirHandle context, TDeverirHandle server, QString& error);
// The tables, views, indexes and triggers of a database.
[[nodiscard]] bool FetchSqliteSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error);
// The columns, primary key, foreign keys, uniques, checks and index columns of every table of
// the database, or of the one table given.
[[nodiscard]] bool FetchSqliteTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable,
                                           QString& error);

// The CHECK constraints of a CREATE TABLE statement: names (empty when unnamed) and expressions.
struct TCheckConstraint {
  QString Name;
  QString Expression;
};
std::vector<TCheckConstraint> ParseSqliteChecks(const QString& createTable);

// What a CREATE TABLE statement says of one column beyond the table pragmas: its collation, the
// conflict clause of its NOT NULL (0 none, 1 abort, 2 fail, 3 ignore, 4 replace, 5 rollback) and
// the expression a generated column is computed from.
struct TSqliteColumnClauses {
  QString Name;
  QString Collate;
  int32_t NotNullOnConflict = 0;
  QString GeneratedExpression;
};
std::vector<TSqliteColumnClauses> ParseSqliteColumnClauses(const QString& createTable);

// The columns of an UPDATE OF trigger and the condition of its WHEN clause.
struct TSqliteTriggerClauses {
  QStringList Columns;
  QString Condition;
};
TSqliteTriggerClauses ParseSqliteTriggerClauses(const QString& createTrigger);

} // namespace Engine
