// The rows a test reads straight from a database to compare with what the engine shows.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

// The rows a run query has left, each as its values in column order.
inline QList<QVariantList> QueryRows(QSqlQuery& query)
{
  QList<QVariantList> rows;
  const int columns = query.record().count();
  while (query.next()) {
    QVariantList row;
    for (int i = 0; i < columns; ++i)
      row.append(query.value(i));
    rows.append(row);
  }
  return rows;
}
