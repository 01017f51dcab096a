// A SQLite connection of an engine context's local project on a database file the test makes.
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

// Makes the file by running the statements, each expected to run, and adds a connection named name
// on it to the context's local project; the connection.
inline TDeverirHandle AddLocalSqliteConnection(TDeverirHandle context, const QString& name, const QString& file,
                                               const QStringList& statements)
{
  const QString maker = QStringLiteral("local-sqlite-maker");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), maker);
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    for (const QString& statement : statements) {
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(maker);
  const TDeverirHandle server =
    Engine::TObjectWriter(Engine::ContextLocalProjectOf(context))
      .NewChild(Engine::ProjectProp::Children, Engine::ServerTypeOf(Engine::TServerKind::Sqlite));
  Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
  const TDeverirHandle settings = Engine::ReadHandle(server, Engine::ServerProp::DefaultSettings);
  Engine::TObjectWriter(settings).Set(
    Engine::SettingsProperty(Engine::TServerKind::Sqlite, Engine::SettingsKey::DatabaseFile), file);
  return server;
}
