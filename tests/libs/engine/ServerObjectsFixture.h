// Tests of a server connection's object tree against the server's own catalog: before each test
// the fixture makes objects of awkward names with its statements and a saved connection to the
// kind's test server (of scripts/with-test-servers.sh), and drops the objects after it; a test
// skips without the server.
#pragma once

#include "SavedConnections.h"

#include "support/TestServers.h"

#include "cc_engine.h"

#include <QSqlDatabase>

#include <span>

// What a fixture makes: on which server, the connection's name, the statements that make the
// objects and the one that drops them again.
struct TServerObjects {
  Engine::TConnectionKind Kind;
  Engine::TServerKind ServerKind;
  const char* ServerLabel;
  QString ConnectionName;
  // The name of the test's own direct connection, beside the engine's.
  QString DirectConnection;
  QString Drop;
  std::span<const char* const> Statements;
  // Whether the saved connection names the test server's database.
  bool NamesDatabase = false;
};

class TServerObjectsFixture : public testing::Test {
protected:
  explicit TServerObjectsFixture(TServerObjects objects) : FObjects(std::move(objects)) {}

  void SetUp() override
  {
    if (!TestServerSettings(FObjects.Kind, FSettings))
      GTEST_SKIP() << "no " << FObjects.ServerLabel << " server: set " << TestServerVariable(FObjects.Kind);
    Direct(FObjects.Drop);
    for (const char* statement : FObjects.Statements)
      Direct(QString::fromUtf8(statement));
    FServer = FConnections.Add(FObjects.ServerKind, FObjects.ConnectionName,
                               {FSettings.Host, uint32_t(FSettings.Port), FSettings.User, FSettings.Password,
                                FObjects.NamesDatabase ? FSettings.Database : QString()});
  }
  void TearDown() override
  {
    if (!FSettings.Host.isEmpty())
      Direct(FObjects.Drop);
    QSqlDatabase::removeDatabase(FObjects.DirectConnection);
  }

  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FObjects.DirectConnection, FSettings, sql, values);
  }

  // The catalog of the test server's database among the server's children, with its own
  // children fetched.
  TDeverirHandle FetchedCatalog()
  {
    const TDeverirHandle context = FConnections.Context();
    EXPECT_TRUE(Engine::FetchServerChildren(context, FServer)) << FShown.Text();
    const TDeverirHandle catalog =
      ObjectNamed(ListOf(FServer, Engine::ServerChildrenPropertyOf(FServer)), FSettings.Database);
    EXPECT_NE(catalog, 0u);
    EXPECT_TRUE(Engine::FetchCatalogChildren(context, catalog)) << FShown.Text();
    return catalog;
  }

  Engine::TConnectionSettings FSettings;
  SavedConnections FConnections;
  TShownErrors FShown;
  TDeverirHandle FServer = 0;

private:
  const TServerObjects FObjects;
};
