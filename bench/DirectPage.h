// The yardstick of the grid benchmarks: one page of a table read straight through Qt's SQLite
// driver, every value of it turned into text as a grid that shows it would.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <benchmark/benchmark.h>

// The rows read of "SELECT * FROM table LIMIT rows OFFSET first"; -1 when the statement failed.
inline int ReadTablePage(QSqlDatabase& db, const QString& table, int rows, long long first)
{
  QSqlQuery query(db);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral("SELECT * FROM %1 LIMIT ? OFFSET ?").arg(table));
  query.addBindValue(rows);
  query.addBindValue(first);
  if (!query.exec())
    return -1;
  const int columns = query.record().count();
  int read = 0;
  while (query.next()) {
    for (int column = 0; column < columns; ++column)
      benchmark::DoNotOptimize(query.value(column).toString().size());
    ++read;
  }
  return read;
}
