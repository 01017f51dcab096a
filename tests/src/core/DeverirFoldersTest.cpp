/*
 * Checks how LoadOptions turns stored folder options into the paths that the rest of the program
 * reads from DataFolders, ToolPaths and OracleClientPath. Each test first prepares the store, and
 * files below Home() where they matter, then loads and reads those globals.
 * FolderOptions.ManualPaths decides the outcome: when false, the folders are derived from the root
 * folder; when true, the stored folders or their own defaults are taken. A separate table covers
 * CombinePath.
 */
#include "core/DeverirFolders.h"

#include "core/DeverirOptions.h"
#include "core/OracleClientLocator.h"
#include "model/UsageStatistics.h"
#include "platform/LibraryFolder.h"
#include "startup/OptionsLoading.h"

#include "src/core/OptionsFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString PostgreSQLKey = u"Software\\Ambervale\\DeverirPG"_s;
const QString OracleKey = u"Software\\Ambervale\\DeverirOra"_s;

class DeverirFoldersTest : public TOptionsFixture {
protected:
  // The expected places are spelled out here instead of being asked of DefaultRootPath, so the
  // expectations do not rest on the function they check.
  QString Documents() const { return Home() + u"/Documents"_s; }
  QString DataFolder() const { return Documents() + u"/Deverir Orvanta"_s; }

  // Returns void because the ASSERT macros need it; a failed one leaves this helper but not the
  // calling test. The parent folders come first, since QFile does not create them, and the file is
  // flushed and closed when it goes out of scope.
  static void MakeFile(const QString& path, const QByteArray& contents = QByteArray())
  {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
};

// Derived log and profile folders end without a slash, while the query, snippet and statistics
// folders end with one. The last check holds that loading only computes paths and creates no
// folder.
TEST_F(DeverirFoldersTest, AFirstRunDerivesEveryFolderFromTheDataFolder)
{
  LoadOptions();

  EXPECT_FALSE(FolderOptions.ManualPaths);
  EXPECT_EQ(DefaultRootPath(), DataFolder());
  EXPECT_EQ(DocumentsProductFolder(false), DataFolder() + u'/');
  EXPECT_EQ(DataFolders.DataFolder, DataFolder());
  EXPECT_EQ(DataFolders.LogPath, DataFolder() + u"/logs"_s);
  EXPECT_EQ(DataFolders.ProductLineProfilePath, DataFolder() + u"/profiles"_s);
  EXPECT_EQ(DataFolders.KindProfilePaths[dkMySQL], DataFolder() + u"/MySQL/profiles"_s);
  EXPECT_EQ(DataFolders.KindProfilePaths[dkSQLServer], DataFolder() + u"/SQL Server/profiles"_s);
  EXPECT_EQ(DataFolders.AIAssistantQueryPath, DataFolder() + u"/profiles/AIActions/"_s);
  EXPECT_EQ(DataFolders.SnippetPath, DataFolder() + u"/profiles/Snippets/"_s);
  EXPECT_EQ(GetStatsFolder(), DataFolder() + u"/stats/"_s);
  EXPECT_FALSE(QFileInfo::exists(DataFolder()));
}

// The stored logs folder differs from the default only in case and in the closing slash, so it
// does not count as chosen. A root of its own does not switch to stored folders either: the logs
// are derived from the new root.
TEST_F(DeverirFoldersTest, AStoredFolderEqualToItsDefaultKeepsTheFoldersDerived)
{
  Store(ProductKey, u"LogsPath"_s, DataFolder().toUpper() + u"/LOGS"_s);
  Store(ProductKey, u"RootPath"_s, Home() + u"/Elsewhere"_s);

  LoadOptions();

  EXPECT_FALSE(FolderOptions.ManualPaths);
  EXPECT_EQ(DataFolders.LogPath, Home() + u"/Elsewhere/logs"_s);
}

// One deviating folder under the key of a single kind is enough to switch every folder. Those
// without a stored value then take their defaults below the documents folder, not below the stored
// root, and MySQL gets the common profiles folder instead of a subfolder of its own.
TEST_F(DeverirFoldersTest, AFolderOfAnotherKindChosenByHandMakesAllFoldersStored)
{
  Store(ProductKey, u"RootPath"_s, Home() + u"/Elsewhere"_s);
  Store(PostgreSQLKey, u"ProfilesPath"_s, u"/srv/pg-profiles/"_s);

  LoadOptions();

  EXPECT_TRUE(FolderOptions.ManualPaths);
  EXPECT_EQ(DataFolders.DataFolder, Home() + u"/Elsewhere"_s);
  EXPECT_EQ(DataFolders.KindProfilePaths[dkPostgreSQL], u"/srv/pg-profiles/"_s);
  EXPECT_EQ(DataFolders.KindProfilePaths[dkMySQL], DataFolder() + u"/profiles/"_s);
  EXPECT_EQ(DataFolders.LogPath, DataFolder() + u"/logs/"_s);
  EXPECT_EQ(DataFolders.ProductLineProfilePath, DataFolder() + u"/profiles/"_s);
  EXPECT_EQ(DataFolders.SnippetPath, DataFolder() + u"/profiles/Snippets/"_s);
}

// An explicit 0 outweighs the deviating folders, which would otherwise switch ManualPaths on. The
// stored path still reaches FolderOptions; only DataFolders passes it over.
TEST_F(DeverirFoldersTest, StoredFoldersAreIgnoredWhenNotChosenByHand)
{
  Store(ProductKey, u"ManualPaths"_s, 0u);
  Store(ProductKey, u"LogsPath"_s, u"/var/log/deverir/"_s);
  Store(PostgreSQLKey, u"ProfilesPath"_s, u"/srv/pg-profiles/"_s);

  LoadOptions();

  EXPECT_FALSE(FolderOptions.ManualPaths);
  EXPECT_EQ(FolderOptions.LogsPath, u"/var/log/deverir/"_s);
  EXPECT_EQ(DataFolders.LogPath, DataFolder() + u"/logs"_s);
  EXPECT_EQ(DataFolders.KindProfilePaths[dkPostgreSQL], DataFolder() + u"/PostgreSQL/profiles"_s);
}

TEST_F(DeverirFoldersTest, StoredManualPathsTakesTheStoredFolders)
{
  Store(ProductKey, u"ManualPaths"_s, 1u);
  Store(ProductKey, u"LogsPath"_s, u"/var/log/deverir/"_s);

  LoadOptions();

  EXPECT_TRUE(FolderOptions.ManualPaths);
  EXPECT_EQ(DataFolders.LogPath, u"/var/log/deverir/"_s);
}

// A root stored as empty is not replaced by the default. Joining an empty first part gives the
// second part alone, hence plain "logs".
TEST_F(DeverirFoldersTest, AnEmptyRootGivesRelativeFolders)
{
  Store(ProductKey, u"RootPath"_s, QString());

  LoadOptions();

  EXPECT_EQ(DataFolders.DataFolder, QString());
  EXPECT_EQ(DataFolders.LogPath, u"logs"_s);
  EXPECT_EQ(DataFolders.ProductLineProfilePath, u"profiles"_s);
  EXPECT_EQ(DataFolders.KindProfilePaths[dkRedis], u"Redis/profiles"_s);
}

// The documents folder moved away, while the profiles folder stayed where documents are by
// default: the folder in its old place is kept, which makes the folders count as chosen.
TEST_F(DeverirFoldersTest, TheProfilesFolderOfTheDefaultDocumentsFolderIsKept)
{
  const QString redirected = Home() + u"/Moved"_s;
  // QStandardPaths reads this file to find the documents folder, so writing it before the load
  // moves that folder to Home()/Moved.
  MakeFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/user-dirs.dirs"_s,
           "XDG_DOCUMENTS_DIR=\"$HOME/Moved\"\n");
  // This existing folder in the old place is what the load finds and keeps.
  ASSERT_TRUE(QDir().mkpath(DataFolder() + u"/profiles"_s));
  // The checks below look at none of these three values; storing them makes their keys exist
  // before the load.
  Store(ProductKey, u"ShowSnippet"_s, 1u);
  Store(u"Software\\Ambervale\\Deverir"_s, u"Other"_s, 1u);
  Store(u"Software\\Ambervale\\DeverirREDIS"_s, u"Other"_s, 1u);

  LoadOptions();

  EXPECT_EQ(DefaultRootPath(), redirected + u"/Deverir Orvanta"_s);
  EXPECT_EQ(FolderOptions.ProfilesPath, DataFolder() + u"/profiles/"_s);
  EXPECT_EQ(FolderOptions.KindProfilesPaths[dkMySQL], DataFolder() + u"/profiles/"_s);
  // Redis does not take over the kept folder and gets its default below the moved documents
  // folder.
  EXPECT_EQ(FolderOptions.KindProfilesPaths[dkRedis], redirected + u"/Deverir Orvanta/profiles/"_s);
  EXPECT_TRUE(FolderOptions.ManualPaths);
  EXPECT_EQ(DataFolders.ProductLineProfilePath, DataFolder() + u"/profiles/"_s);
}

TEST_F(DeverirFoldersTest, ToolPathsComeFromTheirKindsKeys)
{
  Store(OracleKey, u"SQLPlusPath"_s, u"/opt/oracle/sqlplus"_s);
  Store(u"Software\\Ambervale\\DeverirMONGODB"_s, u"MongoDumpPath"_s, u"/usr/bin/mongodump"_s);
  Store(u"Software\\Ambervale\\DeverirSNOWFLAKE"_s, u"SnowSQLPath"_s, u"/usr/bin/snowsql"_s);
  Store(u"Software\\Ambervale\\DeverirDAMENG"_s, u"DISQLPath"_s, u"/usr/bin/disql"_s);

  LoadOptions();

  EXPECT_EQ(ToolPaths.SQLPlusPath, u"/opt/oracle/sqlplus"_s);
  EXPECT_EQ(ToolPaths.MongoDumpPath, u"/usr/bin/mongodump"_s);
  // The key exists but holds no such value, so the path stays empty.
  EXPECT_EQ(ToolPaths.MongoShellPath, QString());
  EXPECT_EQ(ToolPaths.SnowSQLPath, u"/usr/bin/snowsql"_s);
  EXPECT_EQ(ToolPaths.DISQLPath, u"/usr/bin/disql"_s);
}

// The order matters: the first load finds no Oracle key and must leave the path set beforehand
// alone, and only then is the key stored for the second load to replace it.
TEST_F(DeverirFoldersTest, TheOracleClientPathIsTakenOnlyWhenTheOracleKeyOpens)
{
  OracleClientPath() = u"/from/start-up/libclntsh.so"_s;
  LoadOptions();
  EXPECT_EQ(OracleClientPath(), u"/from/start-up/libclntsh.so"_s);

  Store(OracleKey, u"OCIDLL64"_s, u"/opt/oracle/lib/libclntsh.so"_s);
  LoadOptions();
  EXPECT_EQ(OracleClientPath(), u"/opt/oracle/lib/libclntsh.so"_s);
}

TEST_F(DeverirFoldersTest, TheInstantClientBesideTheExecutableServesWhenNothingIsStored)
{
  // The path is cleared because a load may leave an earlier one in place, and the library folder
  // is pointed at Home() so the search finds the file made here.
  OracleClientPath().clear();
  SetLibraryFolder(Home());
  MakeFile(Home() + u"/instantclient_11_2/libclntsh.so"_s);
  // Makes the Oracle key exist without giving it a client path.
  Store(OracleKey, u"SQLPlusPath"_s, QString());

  LoadOptions();

  EXPECT_EQ(OracleClientPath(), Home() + u"/instantclient_11_2/libclntsh.so"_s);
  // Only the name is checked; no such file is made.
  EXPECT_EQ(CACertFile(), Home() + u"/cacert.pem"_s);
}

struct TCombineCase {
  const char* Label;
  QString First;
  QString Second;
  QString Expected;
};

// GoogleTest finds this by its name and prints the label for a failing case instead of the raw
// bytes.
void PrintTo(const TCombineCase& c, std::ostream* out) { *out << c.Label; }

class PathCombining : public testing::TestWithParam<TCombineCase> {};

TEST_P(PathCombining, FollowsThePlatformRule)
{
  EXPECT_EQ(CombinePath(GetParam().First, GetParam().Second), GetParam().Expected);
}

// A rooted second part replaces the first, and an existing closing slash is not doubled. The
// labels become test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Parts, PathCombining,
                         testing::Values(TCombineCase{"EmptyFirst", QString(), u"logs"_s, u"logs"_s},
                                         TCombineCase{"EmptySecond", u"/data"_s, QString(), u"/data"_s},
                                         TCombineCase{"RootedSecond", u"/data"_s, u"/logs"_s, u"/logs"_s},
                                         TCombineCase{"TrailingDelimiter", u"/data/"_s, u"logs"_s, u"/data/logs"_s},
                                         TCombineCase{"Plain", u"/data"_s, u"logs"_s, u"/data/logs"_s},
                                         TCombineCase{"Relative", u"data"_s, u"a/b"_s, u"data/a/b"_s}),
                         [](const auto& info) { return std::string(info.param.Label); });

} // namespace
