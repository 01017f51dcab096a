// A small SQLite database of orders in a temporary folder, made by the test itself, and an
// executor opened on it. Direct SQL on the same file is the yardstick of the engine's answers.
#pragma once

#include "sql/EngineConnections.h"

#include "support/QtPrinters.h"
#include "support/QueryRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>

class OrdersDatabase : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FPath = FFolder.filePath(QStringLiteral("orders.sqlite"));
    Exec({"CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, product TEXT, order_date TEXT, "
          "quantity INTEGER, amount REAL)"});
    // One transaction: a commit per row would wait for the disk sixty times.
    ASSERT_TRUE(Direct().transaction());
    const char* regions[] = {"North", "South", "East", "West", "O'Brien's"};
    const char* products[] = {"Tea", "Coffee", "Cocoa"};
    for (int i = 0; i < 60; ++i) {
      const QString date = QStringLiteral("2024-%1-%2 %3:15:30")
                             .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 24, 2, 10, QLatin1Char('0'));
      Exec(
        "INSERT INTO orders (region, product, order_date, quantity, amount) VALUES (?, ?, ?, ?, ?)",
        {QString::fromUtf8(regions[i % 5]), QString::fromUtf8(products[i % 3]), date, i % 7 + 1, 10.25 * (i % 11) + i});
    }
    // A null amount and a null region, which aggregates skip and groups keep.
    Exec("INSERT INTO orders (region, product, order_date, quantity, amount) VALUES (NULL, 'Tea', "
         "'2024-06-01 08:00:00', 1, NULL)");
    ASSERT_TRUE(Direct().commit());
    ASSERT_TRUE(Executor.Open(Engine::SqliteConnection(FPath)).isEmpty());
  }

  void TearDown() override
  {
    Executor.Close();
    if (QSqlDatabase::contains(FConnectionName))
      QSqlDatabase::removeDatabase(FConnectionName);
  }

  // Runs SQL on the test's own connection to the same file.
  QList<QVariantList> Exec(const char* sql, const QVariantList& values = {})
  {
    QSqlDatabase db = Direct();
    QSqlQuery query(db);
    EXPECT_TRUE(query.prepare(QString::fromUtf8(sql))) << query.lastError().text().toStdString();
    for (const QVariant& value : values)
      query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString() << " in " << sql;
    return QueryRows(query);
  }

  QSqlDatabase Direct()
  {
    if (!QSqlDatabase::contains(FConnectionName)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
      db.setDatabaseName(FPath);
      EXPECT_TRUE(db.open());
    }
    return QSqlDatabase::database(FConnectionName);
  }

  QTemporaryDir FFolder;
  QString FPath;
  const QString FConnectionName = QStringLiteral("orders-direct-%1").arg(NextId()++);
  Engine::TConnectionExecutor Executor;

private:
  static std::atomic<int>& NextId()
  {
    static std::atomic<int> id{0};
    return id;
  }
};
