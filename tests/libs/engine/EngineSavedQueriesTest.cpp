// Saved queries as the .sql files of a connection's data folder: names that stay one file of the
// folder, files written whole, a file put there by hand listed, and handles kept across listings.
#include "sql/EngineConnectionStore.h"
#include "sql/EngineSavedQueries.h"
#include "SavedConnections.h"

#include "cc_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using Engine::TServerKind;

class EngineSavedQueries : public testing::Test {
protected:
  void SetUp() override { FServer = FConnections.Add(TServerKind::Sqlite, u"Shop"_s, {.Database = u"shop.db"_s}); }

  // Reads the list held by the connection's object rather than the folder, so the tests call
  // FetchServerQueries after changing files by hand.
  QStringList QueryNames() const
  {
    QStringList names;
    for (const TDeverirHandle query : ListOf(FServer, Engine::ServerProp::Queries))
      names.append(HeldValue<QString>(query, Engine::QueryProp::Name));
    return names;
  }

  // Gives 0 when no query has the name. The server is a parameter because the copy test also looks
  // into a second connection.
  static TDeverirHandle QueryNamed(TDeverirHandle server, const QString& name)
  {
    for (const TDeverirHandle query : ListOf(server, Engine::ServerProp::Queries))
      if (HeldValue<QString>(query, Engine::QueryProp::Name) == name)
        return query;
    return 0;
  }

  // For checks where only the set of names matters, not the order in which copies joined the list.
  static QStringList Sorted(QStringList names)
  {
    names.sort();
    return names;
  }

  SavedConnections FConnections;
  TDeverirHandle FServer = 0;
};

TEST(SavedQueryNames, StayOneFileOfTheFolder)
{
  // A single dot inside a name is fine, two in a row are not, and both kinds of slash are refused.
  // The literal carries its length, so the name with the null character reaches the check whole
  // instead of ending at "nul".
  const std::pair<QString, bool> cases[] = {
    {u"Top customers"_s, true}, {u"Größe ✓"_s, true},    {u"a.b"_s, true},     {QString(), false},
    {u"  "_s, false},           {u"../escape"_s, false}, {u"a/b"_s, false},    {u"a\\b"_s, false},
    {u".."_s, false},           {u"x..y"_s, false},      {u"nul\0x"_s, false},
  };
  for (const auto& [name, accepted] : cases) {
    QString error;
    EXPECT_EQ(Engine::CheckQueryName(name, error), accepted) << name.toStdString();
    // The error text is filled exactly when the name is refused. It is declared anew for each
    // case, so a message from an earlier one can't satisfy this.
    EXPECT_EQ(error.isEmpty(), accepted) << name.toStdString();
  }
}

TEST_F(EngineSavedQueries, AQueryIsAFileInTheConnectionsDataFolder)
{
  QString error;
  // Quotes and letters outside ASCII in the text show that it survives the way to the file and
  // back.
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
  // Joined to the folder as it stands, the refused name would have landed one level above it.
  EXPECT_FALSE(QFileInfo::exists(Engine::ConnectionDataFolder(FServer, false) + u"/../outside.sql"_s));
  // The saved connections hold the folder's name, not the query.
  QFile store(Engine::ConnectionStoreFile());
  // The file has to open, or the check below would pass on an empty read.
  ASSERT_TRUE(store.open(QIODevice::ReadOnly));
  // "SELECT 2" is what the query's file holds at this point, so finding it here would mean the
  // text was stored twice.
  EXPECT_FALSE(store.readAll().contains("SELECT 2"));
}

TEST_F(EngineSavedQueries, ListingFollowsTheFolderAndKeepsHandles)
{
  QString error;
  const TDeverirHandle beta = Engine::SaveQuery(FServer, u"beta"_s, u"SELECT 2"_s, error);
  ASSERT_NE(beta, 0u) << error.toStdString();
  const QString folder = Engine::ConnectionDataFolder(FServer, false);
  {
    // The block closes the file, and so writes out its text, before the folder is listed.
    QFile byHand(folder + u"/alpha.sql"_s);
    ASSERT_TRUE(byHand.open(QIODevice::WriteOnly));
    byHand.write("SELECT 1");
  }
  // The temporary creates an empty file and closes it at the end of the statement. With its other
  // suffix it must not be listed.
  QFile(folder + u"/notes.txt"_s).open(QIODevice::WriteOnly);
  ASSERT_TRUE(Engine::FetchServerQueries(FServer, error));
  EXPECT_EQ(QueryNames(), (QStringList{u"alpha"_s, u"beta"_s}));
  // alpha sorts ahead and pushes beta from the first place to the second, yet beta's handle stays
  // the one SaveQuery gave.
  EXPECT_EQ(ListOf(FServer, Engine::ServerProp::Queries)[1], beta);

  ASSERT_TRUE(Engine::RenameQuery(beta, u"gamma"_s, error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + u"/gamma.sql"_s));
  EXPECT_FALSE(QFileInfo::exists(folder + u"/beta.sql"_s));
  // Both refused renames must leave the query as it was: the listing below still finds gamma,
  // under the same handle.
  EXPECT_FALSE(Engine::RenameQuery(beta, u"alpha"_s, error)) << "a query of that name exists";
  EXPECT_FALSE(Engine::RenameQuery(beta, u"../x"_s, error));
  ASSERT_TRUE(Engine::FetchServerQueries(FServer, error));
  EXPECT_EQ(QueryNames(), (QStringList{u"alpha"_s, u"gamma"_s}));
  EXPECT_EQ(ListOf(FServer, Engine::ServerProp::Queries)[1], beta);

  // One file goes by hand and the other through the engine; the next fetch has to drop the first
  // from the list as well.
  QFile::remove(folder + u"/alpha.sql"_s);
  ASSERT_TRUE(Engine::DeleteQuery(beta, error));
  EXPECT_FALSE(QFileInfo::exists(folder + u"/gamma.sql"_s));
  ASSERT_TRUE(Engine::FetchServerQueries(FServer, error));
  EXPECT_TRUE(QueryNames().isEmpty());
}

// Copies onto a connection: .sql files and saved queries land in its own folder under their own
// names, never over a query of the same name; anything else is refused with an error naming it.
TEST_F(EngineSavedQueries, FilesAndQueriesAreCopiedOntoAConnectionWithoutWritingOverAny)
{
  QTemporaryDir dropped;
  ASSERT_TRUE(dropped.isValid());
  // Writes a file into the temporary folder and gives its full path. The file is closed on return,
  // so its text is on disk before a copy reads it.
  const auto file = [&dropped](const QString& name, const QByteArray& text) {
    QFile out(dropped.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return out.fileName();
  };
  // Packs the handles and paths into the engine's own vectors for the call. The caller keeps
  // ownership of both vectors and frees them whatever the result.
  const auto copy = [this](const QList<TDeverirHandle>& objects, const QStringList& paths, TDeverirHandle target,
                           bool isMove) {
    const TDeverirHandle objectList = Engine::PtrVectorCreate(), pathList = Engine::StrVectorCreate();
    for (const TDeverirHandle object : objects)
      Engine::PtrVectorAppend(objectList, object);
    for (const QString& path : paths)
      Engine::StrVectorAppend(pathList, path.toUtf8().constData());
    const bool copied = Engine::CopyFiles(FConnections.Context(), objectList, pathList, target, isMove);
    Engine::PtrVectorFree(objectList);
    Engine::StrVectorFree(pathList);
    return copied;
  };
  QString error;
  // Saved first so that the copied report.sql meets a taken name. The copy becomes "report (2)"
  // with SELECT 1, while "report" keeps SELECT 0.
  ASSERT_NE(Engine::SaveQuery(FServer, u"report"_s, u"SELECT 0"_s, error), 0u);
  const QString report = file(u"report.sql"_s, "SELECT 1");
  // The suffix in capitals counts as .sql too and is not part of the query's name.
  const QString moved = file(u"Größe.SQL"_s, "SELECT 2");
  EXPECT_TRUE(copy({}, {report}, FServer, false));
  EXPECT_TRUE(copy({}, {moved}, FServer, true));
  // A copy leaves its source file in place, a move removes it.
  EXPECT_TRUE(QFileInfo::exists(report));
  EXPECT_FALSE(QFileInfo::exists(moved));
  EXPECT_EQ(Sorted(QueryNames()), Sorted({u"Größe"_s, u"report"_s, u"report (2)"_s}));
  QString text;
  ASSERT_TRUE(Engine::ReadQueryText(QueryNamed(FServer, u"report"_s), text, error));
  EXPECT_EQ(text, u"SELECT 0"_s);
  ASSERT_TRUE(Engine::ReadQueryText(QueryNamed(FServer, u"report (2)"_s), text, error));
  EXPECT_EQ(text, u"SELECT 1"_s);

  // A saved query moved onto another connection leaves its first one.
  const TDeverirHandle other = FConnections.Add(TServerKind::Sqlite, u"Archive"_s, {.Database = u"archive.db"_s});
  EXPECT_TRUE(copy({QueryNamed(FServer, u"Größe"_s)}, {}, other, true));
  EXPECT_EQ(Sorted(QueryNames()), Sorted({u"report"_s, u"report (2)"_s}));
  ASSERT_NE(QueryNamed(other, u"Größe"_s), 0u);
  ASSERT_TRUE(Engine::ReadQueryText(QueryNamed(other, u"Größe"_s), text, error));
  EXPECT_EQ(text, u"SELECT 2"_s);

  struct TRefused {
    QList<TDeverirHandle> Objects;
    QStringList Paths;
    TDeverirHandle Target;
    const char* Shown;
  };
  // The files are written while this table is built, so notes.txt exists and is refused for its
  // suffix, not for being missing. The other rows try a folder, a target that is no connection, a
  // connection as the thing copied, and a saved query onto the project.
  const TRefused refused[] = {
    {{}, {file(u"notes.txt"_s, "x")}, FServer, "no .sql file"},
    {{}, {dropped.path()}, FServer, "no .sql file"},
    {{}, {report}, FConnections.Project(), "saved queries of a connection"},
    {{other}, {}, FServer, "cannot be copied onto"},
    {{QueryNamed(FServer, u"report"_s)}, {}, FConnections.Project(), "cannot be copied onto"},
  };
  for (const TRefused& test : refused) {
    // Made anew in each round, so the count of one message belongs to this case alone.
    TShownErrors shown;
    EXPECT_FALSE(copy(test.Objects, test.Paths, test.Target, false)) << test.Shown;
    ASSERT_EQ(shown.Messages.size(), 1u) << shown.Text();
    EXPECT_NE(shown.Messages.front().find(test.Shown), std::string::npos) << shown.Text();
  }
  // None of the refused copies added or removed a query.
  EXPECT_EQ(Sorted(QueryNames()), Sorted({u"report"_s, u"report (2)"_s}));
}

} // namespace
