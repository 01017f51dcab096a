// A SQLite database file the test makes, and a SQLite connection of an engine context's local
// project on it.
#pragma once

#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Makes the SQLite file by running the statements, each expected to run.
inline void MakeSqliteFile(const QString& file, const QStringList& statements)
{
  const QString maker = QStringLiteral("local-sqlite-maker");
  bool opened = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), maker);
    db.setDatabaseName(file);
    opened = db.open();
    for (const QString& statement : opened ? statements : QStringList()) {
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(maker);
  ASSERT_TRUE(opened) << file.toStdString();
}

// Makes the file as MakeSqliteFile does and adds a connection named name on it to the context's
// local project; the connection.
inline TDeverirHandle AddLocalSqliteConnection(TDeverirHandle context, const QString& name, const QString& file,
                                               const QStringList& statements)
{
  MakeSqliteFile(file, statements);
  const TDeverirHandle server =
    Engine::TObjectWriter(Engine::ContextLocalProjectOf(context))
      .NewChild(Engine::ProjectProp::Children, Engine::ServerTypeOf(Engine::TServerKind::Sqlite));
  Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
  const TDeverirHandle settings = Engine::ReadHandle(server, Engine::ServerProp::DefaultSettings);
  Engine::TObjectWriter(settings).Set(
    Engine::SettingsProperty(Engine::TServerKind::Sqlite, Engine::SettingsKey::DatabaseFile), file);
  return server;
}
