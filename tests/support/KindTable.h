// One small table on each kind of database, for tests that compare the engine's SQL with the SQL
// a person writes: SQLite in a temporary folder, PostgreSQL and MariaDB under
// scripts/with-test-servers.sh (the test skips with a clear message without them). Values are
// compared in a form the kinds agree on: NULL as "NULL", numbers by their value, true and false
// as 1 and 0.
#pragma once

#include "sql/EngineConnections.h"

#include "support/TestServers.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

struct TKindTableKind {
  Engine::TConnectionKind Kind;
  const char* Name;
};

inline auto KindTableKinds()
{
  return ::testing::Values(TKindTableKind{Engine::TConnectionKind::Sqlite, "sqlite"},
                           TKindTableKind{Engine::TConnectionKind::PostgreSql, "postgresql"},
                           TKindTableKind{Engine::TConnectionKind::MySql, "mariadb"});
}

inline std::string KindTableKindName(const ::testing::TestParamInfo<TKindTableKind>& info) { return info.param.Name; }

// A value in the form the kinds agree on.
inline QString CommonValue(const QString& value)
{
  if (value == u"true")
    return QStringLiteral("1");
  if (value == u"false")
    return QStringLiteral("0");
  bool number = false;
  const double n = value.toDouble(&number);
  if (number)
    return QString::number(std::abs(n) < 1e-12 ? 0.0 : n, 'g', 12);
  return value;
}

inline QString CommonValues(const QStringList& values)
{
  QStringList common;
  for (const QString& value : values)
    common.append(CommonValue(value));
  return common.join(u',');
}

class TKindTableTest : public ::testing::TestWithParam<TKindTableKind> {
protected:
  Engine::TConnectionKind Kind() const { return GetParam().Kind; }

  // Opens the kind's database (skipping without its server) and makes the table, its first
  // column "id", with the rows.
  void MakeTable(const QString& table, const QString& columns, const QList<QVariantList>& rows)
  {
    if (Kind() == Engine::TConnectionKind::Sqlite) {
      ASSERT_TRUE(FFolder.isValid());
      FSettings = Engine::SqliteConnection(FFolder.filePath(table + QStringLiteral(".sqlite")));
      FSettings.Database = FSettings.DatabasePath;
    } else if (!TestServerSettings(Kind(), FSettings)) {
      GTEST_SKIP() << "no test server: set " << TestServerVariable(Kind())
                   << " (scripts/with-test-servers.sh) to check this kind";
    }
    FTable = table;
    FConnection = table + u'-' + QString::fromUtf8(GetParam().Name);
    Direct(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    Direct(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    for (const QVariantList& row : rows) {
      QStringList marks(row.size(), QStringLiteral("?"));
      Direct(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u", ")), row);
    }
  }

  void TearDown() override
  {
    if (QSqlDatabase::contains(FConnection)) {
      Direct(QStringLiteral("DROP TABLE IF EXISTS ") + FTable);
      QSqlDatabase::database(FConnection).close();
      QSqlDatabase::removeDatabase(FConnection);
    }
  }

  // The connection settings of the kind's database, once MakeTable opened it.
  const Engine::TConnectionSettings& Settings() const { return FSettings; }

  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FConnection, FSettings, sql, values);
  }

  // The values of an SQL expression over the table's rows in id order (or the rows that where
  // keeps), in the common form.
  QString Values(const QString& sql, const QVariantList& bindings = {}, const QString& where = {})
  {
    const QString text =
      Kind() == Engine::TConnectionKind::PostgreSql ? QStringLiteral("VARCHAR") : QStringLiteral("CHAR(200)");
    const QString marked =
      QStringLiteral("CASE WHEN (%1) IS NULL THEN 'NULL' ELSE CAST((%1) AS %2) END").arg(sql, text);
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    return CommonValues(
      Direct(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY id").arg(marked, FTable, filter), bindings + bindings));
  }

  // The SQL a person writes for this kind: PostgreSQL's and MariaDB's own, or else SQLite's.
  QString ForKind(const char* sqlite, const char* postgreSql, const char* mySql) const
  {
    const char* own = Kind() == Engine::TConnectionKind::PostgreSql ? postgreSql
                      : Kind() == Engine::TConnectionKind::MySql    ? mySql
                                                                    : sqlite;
    return QString::fromUtf8(*own ? own : sqlite);
  }

private:
  QTemporaryDir FFolder;
  Engine::TConnectionSettings FSettings;
  QString FTable;
  QString FConnection;
};
