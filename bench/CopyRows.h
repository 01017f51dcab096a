// The floor that the archive benchmarks compare a snapshot with: the rows a query reads copied
// into a new table of another SQLite database in one transaction, each insert prepared once.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// Copies every row read (a query already run, read forward) into the table "copied" of target;
// false when a statement failed.
inline bool CopyRowsInOneTransaction(QSqlQuery& read, QSqlDatabase& target)
{
  if (!target.transaction())
    return false;
  const QSqlRecord record = read.record();
  QStringList columns;
  QStringList marks;
  for (int column = 0; column < record.count(); ++column) {
    columns << QStringLiteral("\"%1\"").arg(record.fieldName(column));
    marks << QStringLiteral("?");
  }
  QSqlQuery insert(target);
  bool copied = insert.exec(QStringLiteral("CREATE TABLE copied (%1)").arg(columns.join(QStringLiteral(", ")))) &&
                insert.prepare(QStringLiteral("INSERT INTO copied VALUES (%1)").arg(marks.join(QStringLiteral(", "))));
  while (copied && read.next()) {
    for (int column = 0; column < record.count(); ++column)
      insert.bindValue(column, read.value(column));
    copied = insert.exec();
  }
  return target.commit() && copied;
}
