// Set-up shared by the benchmarks that read a large SQLite schema: the database file made in one
// transaction, and a SQLite connection over it in an engine context's project.
#pragma once

#include "DeverirAbi.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QSqlQuery;
class QTemporaryDir;

// Runs statement(query, i) for i in [0, count) on a fresh connection to path, in one transaction;
// false (with the database's message on stderr) as soon as one fails.
bool MakeSqliteDatabase(const QString& path, long long count,
                        const std::function<bool(QSqlQuery&, long long)>& statement);

// A table made by create in a fresh database at path and filled with rows rows, in one
// transaction: insert is prepared once and bound with valuesOf(i) for row i. False (with the
// database's message on stderr) as soon as a statement fails.
bool MakeSqliteTable(const QString& path, const QString& create, const QString& insert, long long rows,
                     const std::function<QVariantList(long long)>& valuesOf);

// The order date of row i of the benchmarks' orders tables: 2024, its month and day cycling.
QString BenchOrderDate(long long i);

// A new SQLite connection object over path in the context's project.
TDeverirHandle AddSqliteServer(TDeverirHandle context, const QString& path);

// The number given by a "--tables=N" argument (at least 1), taken out of argv so the benchmark
// library never sees it; fallback when there is none.
long long TakeTablesOption(int& argc, char** argv, long long fallback);

// The text of a "--name=TEXT" argument (prefix "--name="), taken out of argv; fallback when none.
QString TakeTextOption(int& argc, char** argv, const char* prefix, const QString& fallback);

// The "--database=PATH" and "--rows=N" arguments of a benchmark over one SQLite file, taken out of
// argv so the benchmark library never sees them.
struct TBenchDatabaseOptions {
  QString Database;
  long long Rows;
};
TBenchDatabaseOptions TakeDatabaseOptions(int& argc, char** argv, long long defaultRows);

// The file the benchmark reads: the given one, else a file in folder; made by make(path, rows)
// when it does not exist yet. Empty (with a message on stderr) when making it failed.
QString ReadyBenchDatabase(const TBenchDatabaseOptions& options, const QTemporaryDir& folder,
                           const std::function<bool(const QString&, long long)>& make);
