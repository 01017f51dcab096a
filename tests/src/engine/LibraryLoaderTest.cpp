#include "support/LibraryFolderFixture.h"

#include "engine/LibCF.h"
#include "engine/LibQParser.h"
#include "engine/LibVF.h"
#include "platform/LibraryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using LibraryLoaderTest = TLibraryFolderFixture;

TEST_F(LibraryLoaderTest, LoadingTwiceFreesTheFirstModuleAndBindsAgain)
{
  LoadLibVF();
  LoadLibVF();

  EXPECT_EQ(LibVFLoadState(), lsLoaded);
  EXPECT_NE(LibVF::vf_registerCallback, nullptr);
  EXPECT_EQ(LogLines, QStringList({u"loaded libvf.so"_s, u"unloaded libvf.so"_s, u"loaded libvf.so"_s}));
  UnloadLibVF();
  EXPECT_EQ(LibVFLoadState(), lsNotLoaded);
  UnloadLibVF();
  EXPECT_EQ(LibVFLoadState(), lsNotLoaded);
  EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(LibraryLoaderTest, MissingEntryKeepsTheLibraryAndTheEntriesBeforeIt)
{
  UseVariant(u"cf-no-freestring"_s, u"libcf.so"_s);

  LoadLibCF();

  EXPECT_EQ(LibCFLoadState(), lsEntryMissing);
  EXPECT_NE(LibCF::cfObtainExtendedFilePath_wchar_t, nullptr);
  EXPECT_EQ(Boxes, QStringList{u"libcf function cfFreeString_wchar_t cannot linked"_s});
  UnloadLibCF();
  EXPECT_EQ(LogLines.last(), u"unloaded libcf.so"_s);
}

TEST_F(LibraryLoaderTest, AReloadLeavesNoEntryOfTheEarlierLoadBound)
{
  LoadLibVF();
  ASSERT_NE(LibVF::vf_viewZoomReset, nullptr);
  UnloadLibVF();
  // The libraries stay mapped after an unload, so the variant comes from a folder of its own:
  // under the earlier path the loader would be handed the library it loaded first.
  QTemporaryDir other;
  ASSERT_TRUE(
    QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(u"variants/vf-no-viewzoomreset/libvf.so"_s),
                QDir(other.path()).filePath(u"libvf.so"_s)));
  SetLibraryFolder(other.path());

  LoadLibVF();

  EXPECT_EQ(LibVFLoadState(), lsEntryMissing);
  EXPECT_NE(LibVF::vf_registerCallback, nullptr);
  EXPECT_EQ(LibVF::vf_viewZoomReset, nullptr);
  EXPECT_EQ(LibVF::vf_viewSetZoomRatio, nullptr);
  UnloadLibVF();
}

TEST_F(LibraryLoaderTest, ParserKeepsItsStateAcrossUnload)
{
  UseVariant(u"qparser-no-idequote"_s, u"libqparser.so"_s);
  LoadQParser();
  ASSERT_EQ(QParserLoadState(), lsEntryMissing);

  UnloadQParser();

  EXPECT_EQ(QParserLoadState(), lsEntryMissing);
}

TEST_F(LibraryLoaderTest, LibraryPlantedInTheWorkingFolderIsNotLoaded)
{
  QTemporaryDir working;
  ASSERT_TRUE(QFile::copy(QDir(FolderPath()).filePath(u"libvf.so"_s), QDir(working.path()).filePath(u"libvf.so"_s)));
  RemoveLibrary(u"libvf.so"_s);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(working.path());

  LoadLibVF();

  QDir::setCurrent(previous);
  EXPECT_EQ(LibVFLoadState(), lsLibraryMissing);
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes.first().startsWith(u"Missing required library libvf.so, "_s));
}

TEST_F(LibraryLoaderTest, ExtendedFilePathIsThePathItself)
{
  LoadLibCF();
  ASSERT_EQ(LibCFLoadState(), lsLoaded);

  EXPECT_EQ(ObtainExtendedFilePath(u"/tmp/Größe/a b.qbi"_s), u"/tmp/Größe/a b.qbi"_s);
  UnloadLibCF();
}

} // namespace
