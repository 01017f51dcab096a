/*
 * Checks how copies of libclntsh.so are found through PATH and the working folder, and which one
 * is chosen as the client path. Each test builds a small tree of empty files below the fixture's
 * home folder, sets PATH, runs the search or the choice and compares the result. The candidate
 * list and the chosen path are shared by the process and handed out as references, which some
 * tests write to directly. The working folder also belongs to the whole process, so the fixture
 * saves and restores it.
 */
#include "core/OracleClientLocator.h"

#include "platform/LibraryFolder.h"

#include "src/core/OptionsFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class OracleClientLocatorTest : public TOptionsFixture {
protected:
  // The search also walks the working folder: it is an empty folder of the test's own.
  void SetUp() override
  {
    TOptionsFixture::SetUp();
    // Must be read before setCurrent below, or the way back is lost.
    FWorkingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(Folder(u"work"_s)));
    ASSERT_TRUE(QDir::setCurrent(Folder(u"work"_s)));
  }
  void TearDown() override
  {
    // Leaves the test's folder first, so the process is not standing in it when the base and the
    // members clean up.
    QDir::setCurrent(FWorkingFolder);
    TOptionsFixture::TearDown();
  }

  QString Folder(const QString& name) const { return Home() + u'/' + name; }

  // The file stays empty: the search is expected to go by name and kind, not by content.
  void MakeLibrary(const QString& path) const
  {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  void SetPath(const QString& value) { FEnvironment.Set("PATH", QFile::encodeName(value)); }

  QString FWorkingFolder;
};

TEST_F(OracleClientLocatorTest, TakesOneCandidatePerEntryInPathOrder)
{
  const QString a = Folder(u"a"_s);
  const QString b = Folder(u"b"_s);
  const QString both = Folder(u"both"_s);
  MakeLibrary(a + u"/bin/libclntsh.so"_s);
  MakeLibrary(b + u"/libclntsh.so"_s);
  MakeLibrary(both + u"/bin/libclntsh.so"_s);
  MakeLibrary(both + u"/libclntsh.so"_s);
  ASSERT_TRUE(QDir().mkpath(Folder(u"none"_s)));
  // The entries are "a/", an empty one, b with blanks and control characters around it, "none",
  // "both" and two more empty ones. The trailing slash must not be doubled, the padding goes,
  // empty entries and folders without the library give nothing, and "both" gives only its bin
  // copy.
  SetPath(a + u"/::  "_s + b + u"\t\x01:"_s + Folder(u"none"_s) + u':' + both + u"::"_s);

  LocateOciLibraries();

  EXPECT_EQ(OracleClientCandidates(),
            (QStringList{a + u"/bin/libclntsh.so"_s, b + u"/libclntsh.so"_s, both + u"/bin/libclntsh.so"_s}));
}

TEST_F(OracleClientLocatorTest, TheWorkingFolderIsWalkedTwoFoldersDeepAfterPathAndACopyFoundBothWaysIsListedTwice)
{
  // The working folder as the system names it, links resolved.
  const QString work = QDir::currentPath();
  MakeLibrary(work + u"/client/libclntsh.so"_s);
  MakeLibrary(work + u"/a/b/libclntsh.so"_s);
  // Two folders deep at the most: the home folder's whole tree is not walked at every start.
  MakeLibrary(work + u"/a/b/c/libclntsh.so"_s);
  MakeLibrary(work + u"/libclntsh.so"_s);
  // The name must match exactly; hidden folders and links to folders are not entered.
  MakeLibrary(work + u"/upper/LIBCLNTSH.SO"_s);
  MakeLibrary(work + u"/.hidden/libclntsh.so"_s);
  MakeLibrary(Folder(u"outside/libclntsh.so"_s));
  ASSERT_TRUE(QFile::link(Folder(u"outside"_s), work + u"/linked"_s));
  // A folder with the library's name must not be taken for the library.
  ASSERT_TRUE(QDir().mkpath(work + u"/folder/libclntsh.so"_s));
  SetPath(work + u"/client"_s);

  LocateOciLibraries();

  // The first entry comes from PATH, the other three from the walk, which meets client a second
  // time. The copy at a/b/c is three folders down and so stays out.
  EXPECT_EQ(OracleClientCandidates(), (QStringList{work + u"/client/libclntsh.so"_s, work + u"/a/b/libclntsh.so"_s,
                                                   work + u"/client/libclntsh.so"_s, work + u"/libclntsh.so"_s}));
}

TEST_F(OracleClientLocatorTest, FollowsLinksAndTakesOnlyFiles)
{
  const QString linked = Folder(u"linked"_s);
  const QString dangling = Folder(u"dangling"_s);
  const QString directory = Folder(u"directory"_s);
  MakeLibrary(Folder(u"real/libclntsh.so.19.1"_s));
  ASSERT_TRUE(QDir().mkpath(linked));
  ASSERT_TRUE(QFile::link(Folder(u"real/libclntsh.so.19.1"_s), linked + u"/libclntsh.so"_s));
  ASSERT_TRUE(QDir().mkpath(dangling));
  // The link exists but its target does not, so there is no file to take.
  ASSERT_TRUE(QFile::link(Folder(u"missing/libclntsh.so"_s), dangling + u"/libclntsh.so"_s));
  ASSERT_TRUE(QDir().mkpath(directory + u"/libclntsh.so"_s));
  // The two unusable entries stand before the good one, so the search has to go on past them.
  SetPath(dangling + u':' + directory + u':' + linked);

  LocateOciLibraries();

  // The candidate keeps the path of the link; it is not resolved to real/libclntsh.so.19.1.
  EXPECT_EQ(OracleClientCandidates(), QStringList{linked + u"/libclntsh.so"_s});
}

TEST_F(OracleClientLocatorTest, ANewSearchStartsAfreshAndNoPathFindsNothing)
{
  // A leftover of an earlier search, which must be dropped and not added to.
  OracleClientCandidates() = QStringList{u"/old/libclntsh.so"_s};
  // Removes the variable altogether, where the fixture had only made it empty.
  FEnvironment.Unset("PATH");

  LocateOciLibraries();

  EXPECT_TRUE(GetPathVariable().isEmpty());
  EXPECT_TRUE(OracleClientCandidates().isEmpty());
  EXPECT_FALSE(IsOciLibraryLoaded());
}

TEST_F(OracleClientLocatorTest, TheChoicePrefersTheStoredPathThenTheInstantClientThenABinCandidate)
{
  SetLibraryFolder(Folder(u"program"_s));
  const QString plain = Folder(u"plain"_s);
  const QString withBin = Folder(u"withbin"_s);
  MakeLibrary(plain + u"/libclntsh.so"_s);
  MakeLibrary(withBin + u"/bin/libclntsh.so"_s);
  // The plain copy stands first in PATH, so the second choice below shows that a bin folder
  // outweighs the order.
  SetPath(plain + u':' + withBin);

  // No such file exists: a stored path is taken as it is, without a look at the disk.
  ChooseOracleClientPath(u"/stored/libclntsh.so"_s);
  EXPECT_EQ(OracleClientPath(), u"/stored/libclntsh.so"_s);

  // A stored text of nothing but blanks counts as none, and the choice falls to the candidates.
  ChooseOracleClientPath(u" \t"_s);
  EXPECT_EQ(OracleClientPath(), withBin + u"/bin/libclntsh.so"_s);

  // Emptied so that the next result cannot be the one left from the step before.
  OracleClientPath().clear();
  SetPath(plain);
  ChooseOracleClientPath(std::nullopt);
  EXPECT_EQ(OracleClientPath(), plain + u"/libclntsh.so"_s);

  // Created only now, because its presence would have decided the two searches above. The plain
  // copy is still in PATH and must lose to it.
  MakeLibrary(Folder(u"program/instantclient_11_2/libclntsh.so"_s));
  ChooseOracleClientPath(QString());
  EXPECT_EQ(OracleClientPath(), Folder(u"program/instantclient_11_2/libclntsh.so"_s));
}

TEST_F(OracleClientLocatorTest, WithoutAnyCopyTheChoiceKeepsWhatItHad)
{
  SetLibraryFolder(Folder(u"program"_s));
  OracleClientPath() = u"/from/start-up/libclntsh.so"_s;

  // PATH and the working folder are both empty here, so the search offers nothing. With no stored
  // value the earlier path stays.
  ChooseOracleClientPath(std::nullopt);
  EXPECT_EQ(OracleClientPath(), u"/from/start-up/libclntsh.so"_s);

  // A stored value that is present but empty differs from an absent one: with no copy found it
  // replaces the earlier path with an empty text.
  ChooseOracleClientPath(QString());
  EXPECT_EQ(OracleClientPath(), QString());
}

} // namespace
