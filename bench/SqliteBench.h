// Set-up shared by the benchmarks that read a large SQLite schema: the database file made in one
// transaction, and a SQLite connection over it in an engine context's project.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <functional>

class QSqlQuery;

// Runs statement(query, i) for i in [0, count) on a fresh connection to path, in one transaction;
// false (with the database's message on stderr) as soon as one fails.
bool MakeSqliteDatabase(const QString& path, long long count,
                        const std::function<bool(QSqlQuery&, long long)>& statement);

// A new SQLite connection object over path in the context's project.
TDeverirHandle AddSqliteServer(TDeverirHandle context, const QString& path);
