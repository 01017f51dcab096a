/*
 * Runs the sample builder as a separate process and checks the SQLite files it leaves. RunBuilder
 * turns a run into an exit code, and Query then opens the finished file read-only and returns one
 * column as texts, so a test compares plain lists. Both report failure as a value, -1 or an empty
 * list, which the expected results never equal. The builder and the bundled database are found
 * relative to the test executable's folder.
 */
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The exit code of one run of the builder.
int RunBuilder(const QStringList& arguments)
{
  QProcess builder;
  builder.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"deverir-sample-builder"_s), arguments);
  // A builder that does not start, runs past two minutes or crashes gives -1, distinct from the 0
  // and 2 the tests expect.
  if (!builder.waitForFinished(120'000) || builder.exitStatus() != QProcess::NormalExit)
    return -1;
  return builder.exitCode();
}

// The first column of each row of a query on a database file, as texts.
QStringList Query(const QString& path, const QString& sql)
{
  QStringList values;
  const QString connection = u"sample-test-"_s + path;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    database.setDatabaseName(path);
    // Read-only, so a missing file fails to open instead of being created empty.
    database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    if (database.open()) {
      QSqlQuery query(database);
      if (query.exec(sql))
        while (query.next())
          values << query.value(0).toString();
    }
  }
  // The block above has ended, so the database and query objects are gone; Qt warns about a
  // connection removed while still in use.
  QSqlDatabase::removeDatabase(connection);
  return values;
}

// Counts, sums, the date span and a mix of the keys of every order: any change in what is drawn
// changes it.
const QString Checksum =
  u"SELECT count(*) || '|' || sum(quantity) || '|' || printf('%.2f', sum(amount)) || '|' || "
  "min(order_date) || '|' || max(order_date) || '|' || sum(id * customer_id * product_id % 9973) "
  "FROM orders"_s;

// Orders whose copied names and amount agree with the tables they come from.
const QString Consistent =
  u"SELECT count(*) FROM orders o JOIN customers c ON c.id = o.customer_id JOIN countries k ON k.id = c.country_id "
  "JOIN regions r ON r.id = k.region_id JOIN products p ON p.id = o.product_id JOIN categories g ON g.id = "
  "p.category_id "
  "WHERE o.region = r.name AND o.country = k.name AND o.product = p.name AND o.category = g.name "
  "AND o.unit_price = p.unit_price AND abs(o.amount - o.quantity * o.unit_price) < 0.005"_s;

TEST(SampleDatabaseBuilder, WritesTheSameConsistentOrdersEveryTime)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString first = folder.filePath(u"first.sqlite"_s);
  const QString second = folder.filePath(u"second.sqlite"_s);
  ASSERT_EQ(RunBuilder({u"--rows"_s, u"2000"_s, first}), 0);
  ASSERT_EQ(RunBuilder({u"--rows"_s, u"2000"_s, second}), 0);

  EXPECT_EQ(Query(first, Checksum), QStringList{u"2000|9755|1695808.88|2023-01-07|2025-12-31|10003837"_s});
  // Two failed queries would also be equal; the fixed value above rules that out.
  EXPECT_EQ(Query(second, Checksum), Query(first, Checksum));
  // The inner joins drop an order whose key has no match, so a full 2000 also proves that every
  // reference resolves.
  EXPECT_EQ(Query(first, Consistent), QStringList{u"2000"_s});
  EXPECT_EQ(Query(first, u"SELECT count(DISTINCT substr(order_date, 1, 4)) FROM orders"_s), QStringList{u"3"_s});

  // Building again over an existing file replaces it.
  ASSERT_EQ(RunBuilder({u"--rows"_s, u"10"_s, first}), 0);
  // Adding to the old file would give 2010.
  EXPECT_EQ(Query(first, u"SELECT count(*) FROM orders"_s), QStringList{u"10"_s});
}

TEST(SampleDatabaseBuilder, TheBundledDatabaseHoldsAFewThousandOrders)
{
  const QString bundled = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/Sales.sqlite"_s);
  EXPECT_EQ(Query(bundled, u"SELECT count(*) FROM orders"_s), QStringList{u"5000"_s});
  EXPECT_EQ(Query(bundled, u"SELECT count(*) FROM regions"_s), QStringList{u"5"_s});
}

TEST(SampleDatabaseBuilder, RefusesArgumentsItCannotUse)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString output = folder.filePath(u"out.sqlite"_s);
  // In turn: a count that is no number, a negative one, no output file, and two of them.
  for (const QStringList& arguments :
       {QStringList{u"--rows"_s, u"many"_s, output}, QStringList{u"--rows"_s, u"-3"_s, output}, QStringList{},
        QStringList{output, output}}) {
    SCOPED_TRACE(arguments.join(u' ').toStdString());
    EXPECT_EQ(RunBuilder(arguments), 2);
  }
  EXPECT_FALSE(QFile::exists(output));
}

} // namespace
