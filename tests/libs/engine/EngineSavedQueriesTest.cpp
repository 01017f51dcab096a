// Saved queries as the .sql files of a connection's data folder: names that stay one file of the
// folder, files written whole, a file put there by hand listed, and handles kept across listings.
#include "EngineConnectionStore.h"
#include "EngineSavedQueries.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;

class EngineSavedQueries : public testing::Test {
protected:
  void SetUp() override { FServer = FConnections.Add(TServerKind::Sqlite, u"Shop"_s, {.Database = u"shop.db"_s}); }

  QStringList QueryNames() const
  {
    QStringList names;
    for (const TDeverirHandle query : ListOf(FServer, Engine::ServerProp::Queries))
      names.append(HeldValue<QString>(query, Engine::QueryProp::Name));
    return names;
  }

  SavedConnections FConnections;
  TDeverirHandle FServer = 0;
};

TEST(SavedQueryNames, StayOneFileOfTheFolder)
{
  const std::pair<QString, bool> cases[] = {
    {u"Top customers"_s, true}, {u"Größe ✓"_s, true},    {u"a.b"_s, true},     {QString(), false},
    {u"  "_s, false},           {u"../escape"_s, false}, {u"a/b"_s, false},    {u"a\\b"_s, false},
    {u".."_s, false},           {u"x..y"_s, false},      {u"nul\0x"_s, false},
  };
  for (const auto& [name, accepted] : cases) {
    QString error;
    EXPECT_EQ(Engine::CheckQueryName(name, error), accepted) << name.toStdString();
    EXPECT_EQ(error.isEmpty(), accepted) << name.toStdString();
  }
}

TEST_F(EngineSavedQueries, AQueryIsAFileInTheConnectionsDataFolder)
{
  QString error;
  const TDeverirHandle query = Engine::SaveQuery(FServer, u"Top customers"_s, u"SELECT * FROM \"Größe\";"_s, error);
  ASSERT_NE(query, 0u) << error.toStdString();
  const QString path = HeldValue<QString>(query, Engine::QueryProp::Path);
  EXPECT_EQ(QFileInfo(path).fileName(), u"Top customers.sql"_s);
  EXPECT_EQ(QFileInfo(path).absolutePath(), Engine::ConnectionDataFolder(FServer, false));
  EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
  EXPECT_GT(HeldValue<int64_t>(query, Engine::QueryProp::FileSize), 0);
  QString text;
  ASSERT_TRUE(Engine::ReadQueryText(query, text, error));
  EXPECT_EQ(text, u"SELECT * FROM \"Größe\";"_s);

  // Saved again under the same name: the same query with the new text.
  EXPECT_EQ(Engine::SaveQuery(FServer, u"Top customers"_s, u"SELECT 2"_s, error), query);
  ASSERT_TRUE(Engine::ReadQueryText(query, text, error));
  EXPECT_EQ(text, u"SELECT 2"_s);

  // Refused names write nothing.
  EXPECT_EQ(Engine::SaveQuery(FServer, u"../outside"_s, u"SELECT 3"_s, error), 0u);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Engine::ConnectionDataFolder(FServer, false) + u"/../outside.sql"_s));
  // The saved connections hold the folder's name, not the query.
  QFile store(Engine::ConnectionStoreFile());
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  EXPECT_FALSE(store.readAll().contains("SELECT 2"));
}

TEST_F(EngineSavedQueries, ListingFollowsTheFolderAndKeepsHandles)
{
  QString error;
  const TDeverirHandle beta = Engine::SaveQuery(FServer, u"beta"_s, u"SELECT 2"_s, error);
  ASSERT_NE(beta, 0u) << error.toStdString();
  const QString folder = Engine::ConnectionDataFolder(FServer, false);
  {
    QFile byHand(folder + u"/alpha.sql"_s);
    ASSERT_TRUE(byHand.open(QIODevice::WriteOnly));
    byHand.write("SELECT 1");
  }
  QFile(folder + u"/notes.txt"_s).open(QIODevice::WriteOnly);
  ASSERT_TRUE(Engine::FetchServerQueries(FServer, error));
  EXPECT_EQ(QueryNames(), (QStringList{u"alpha"_s, u"beta"_s}));
  EXPECT_EQ(ListOf(FServer, Engine::ServerProp::Queries)[1], beta);

  ASSERT_TRUE(Engine::RenameQuery(beta, u"gamma"_s, error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + u"/gamma.sql"_s));
  EXPECT_FALSE(QFileInfo::exists(folder + u"/beta.sql"_s));
  EXPECT_FALSE(Engine::RenameQuery(beta, u"alpha"_s, error)) << "a query of that name exists";
  EXPECT_FALSE(Engine::RenameQuery(beta, u"../x"_s, error));
  ASSERT_TRUE(Engine::FetchServerQueries(FServer, error));
  EXPECT_EQ(QueryNames(), (QStringList{u"alpha"_s, u"gamma"_s}));
  EXPECT_EQ(ListOf(FServer, Engine::ServerProp::Queries)[1], beta);

  QFile::remove(folder + u"/alpha.sql"_s);
  ASSERT_TRUE(Engine::DeleteQuery(beta, error));
  EXPECT_FALSE(QFileInfo::exists(folder + u"/gamma.sql"_s));
  ASSERT_TRUE(Engine::FetchServerQueries(FServer, error));
  EXPECT_TRUE(QueryNames().isEmpty());
}

} // namespace
