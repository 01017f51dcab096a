// The throwaway database servers of scripts/with-test-servers.sh, as the engine's connection
// settings: DEVERIR_TEST_PGSQL or DEVERIR_TEST_MYSQL ("host=127.0.0.1 port=5432 user=u
// dbname=d password=p"). Tests that need a server skip when its variable is not set.
#pragma once

#include "sql/EngineConnections.h"

#include <QDir>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>

// The "key=value key=value" pairs of a variable that scripts/with-test-servers.sh exports
// (DEVERIR_TEST_SSH, DEVERIR_TEST_TLS, …); empty when it is not set.
inline QMap<QString, QString> TestServerValues(const char* variable)
{
  QMap<QString, QString> values;
  const char* text = std::getenv(variable);
  for (const QString& pair : QString::fromUtf8(text ? text : "").split(u' ', Qt::SkipEmptyParts))
    values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
  return values;
}

// Tests that empty and fill the one Redis server of a run take turns across the test processes
// CTest runs at once: each holds this lock from its set-up to its end. A lock left by a process
// that died is taken over (QLockFile checks the holder's process).
class TRedisServerTurn {
public:
  TRedisServerTurn() : FLock(QDir::temp().filePath(QStringLiteral("deverir-test-redis.lock")))
  {
    FLock.setStaleLockTime(0);
    FLock.lock();
  }

private:
  QLockFile FLock;
};

inline const char* TestServerVariable(Engine::TConnectionKind kind)
{
  return kind == Engine::TConnectionKind::PostgreSql ? "DEVERIR_TEST_PGSQL" : "DEVERIR_TEST_MYSQL";
}

// "key=value key=value" into server settings; false when the variable is not set.
inline bool TestServerSettings(Engine::TConnectionKind kind, Engine::TConnectionSettings& settings)
{
  const char* text = std::getenv(TestServerVariable(kind));
  if (!text || !*text)
    return false;
  settings.Kind = kind;
  for (const QString& pair : QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts)) {
    const QString key = pair.section(u'=', 0, 0);
    const QString value = pair.section(u'=', 1);
    if (key == QStringLiteral("host"))
      settings.Host = value;
    else if (key == QStringLiteral("port"))
      settings.Port = value.toInt();
    else if (key == QStringLiteral("user"))
      settings.User = value;
    else if (key == QStringLiteral("dbname"))
      settings.Database = value;
    else if (key == QStringLiteral("password"))
      settings.Password = value;
  }
  return true;
}

// The rows of a statement on a test's own connection to the server (opened on first use under
// the given name), each row's values joined by "|".
inline QStringList DirectRows(const QString& connection, const Engine::TConnectionSettings& settings,
                              const QString& sql, const QVariantList& values = {})
{
  QSqlDatabase db = QSqlDatabase::contains(connection)
                      ? QSqlDatabase::database(connection)
                      : QSqlDatabase::addDatabase(Engine::ConnectionDriverName(settings.Kind), connection);
  if (!db.isOpen()) {
    db.setHostName(settings.Host);
    db.setPort(settings.Port);
    db.setUserName(settings.User);
    db.setPassword(settings.Password);
    db.setDatabaseName(settings.Database);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
  }
  QSqlQuery query(db);
  // Statements without values run as they are: PostgreSQL prepares no DDL.
  bool ran = false;
  if (values.isEmpty())
    ran = query.exec(sql);
  else {
    EXPECT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
    for (const QVariant& value : values)
      query.addBindValue(value);
    ran = query.exec();
  }
  EXPECT_TRUE(ran) << query.lastError().text().toStdString() << " in " << sql.toStdString();
  QStringList rows;
  while (query.next()) {
    QStringList row;
    for (int i = 0; i < query.record().count(); ++i)
      row.append(query.value(i).toString());
    rows.append(row.join(u'|'));
  }
  return rows;
}
