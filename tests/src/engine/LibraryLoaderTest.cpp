/*
 * Checks the loading rules the library bindings share: reloading, missing libraries and entries,
 * what stays mapped after an unload, and loading put off until first use. The tests prepare the
 * library folder, trigger a load directly or through a first call, and then compare the load
 * state, the bound pointers, the log lines and the message boxes. Bindings and states are global
 * to the process, so a test that loads a library also unloads it, in its body or in TearDown.
 */
#include "support/LibraryFolderFixture.h"

#include "engine/LibCF.h"
#include "engine/LibCurl.h"
#include "engine/LibODBC.h"
#include "engine/LibQParser.h"
#include "engine/LibVF.h"
#include "platform/LibraryFolder.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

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

// Whether the library is mapped into the process now, without loading it.
bool Mapped(const QByteArray& path)
{
  // With RTLD_NOLOAD, dlopen returns a handle only if the library is already resident, but that
  // handle still counts as a reference, so it is closed again.
  void* const handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
  if (handle)
    dlclose(handle);
  return handle != nullptr;
}

// One system library: the name dlopen knows it by, and the functions that load it, unload it and
// report its state.
struct TUnloadCase {
  const char* Name;
  void (*Load)();
  void (*Unload)();
  TLibraryLoadState (*State)();
};

class UnloadMappingTest : public TLibraryFolderFixture, public testing::WithParamInterface<TUnloadCase> {};

// A system library keeps tables of its own until the process ends (unixODBC its configuration):
// unmapping it on unload would leak them, so it stays mapped while its binding forgets it.
TEST_P(UnloadMappingTest, SystemLibrariesStayMappedAfterUnload)
{
  const TUnloadCase& library = GetParam();
  library.Load();
  ASSERT_EQ(library.State(), lsLoaded) << Boxes.join(u'\n').toStdString();
  library.Unload();

  EXPECT_EQ(library.State(), lsNotLoaded);
  EXPECT_TRUE(Mapped(library.Name));
}

INSTANTIATE_TEST_SUITE_P(
  Libraries, UnloadMappingTest,
  testing::Values(TUnloadCase{"libcurl.so.4", LoadLibCurl, UnloadLibCurl, LibCurlLoadState},
                  TUnloadCase{"libodbc.so.2", LoadLibODBC, UnloadLibODBC, LibODBCLoadState}),
  [](const testing::TestParamInfo<TUnloadCase>& info) {
    // GoogleTest accepts only letters, digits and underscores in these names, so "libcurl.so.4"
    // becomes "libcurl_so_4". The cast is needed because isalnum is undefined for negative char
    // values.
    std::string name = info.param.Name;
    std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
  });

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
  // Proves the entry was bound by the first load; otherwise the null check at the end would say
  // nothing about clearing old pointers.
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

// The parser differs from the other bindings here: its unload leaves the load state as the last
// load set it, instead of returning to lsNotLoaded.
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
  // The copy has to come first, since the next line removes the file it is made from.
  ASSERT_TRUE(QFile::copy(QDir(FolderPath()).filePath(u"libvf.so"_s), QDir(working.path()).filePath(u"libvf.so"_s)));
  RemoveLibrary(u"libvf.so"_s);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(working.path());

  LoadLibVF();

  // The working folder belongs to the whole process, so it is restored before the checks, where a
  // failed assertion would leave the test early.
  QDir::setCurrent(previous);
  EXPECT_EQ(LibVFLoadState(), lsLibraryMissing);
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes.first().startsWith(u"Missing required library libvf.so, "_s));
}

// Outlives the single test, so FirstUseTest resets it in SetUp.
int AfterLoadRuns = 0;

void CountAfterLoad() { ++AfterLoadRuns; }

class FirstUseTest : public TLibraryFolderFixture {
protected:
  void SetUp() override
  {
    TLibraryFolderFixture::SetUp();
    AfterLoadRuns = 0;
  }
  void TearDown() override
  {
    // Also covers tests that leave the library loaded or its first use still pending, so neither
    // reaches the next test.
    UnloadLibVF();
    TLibraryFolderFixture::TearDown();
  }
};

TEST_F(FirstUseTest, FirstCallLoadsOnceAndIsAnswered)
{
  LoadLibVFOnFirstUse(CountAfterLoad);
  EXPECT_TRUE(LogLines.isEmpty());
  EXPECT_EQ(AfterLoadRuns, 0);

  // The first call does the load and runs the callback, yet still returns a real handle; the
  // second goes to the loaded library without repeating either.
  const TDeverirHandle first = LibVF::vf_contextCreate();
  const TDeverirHandle second = LibVF::vf_contextCreate();

  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(LogLines, QStringList{u"loaded libvf.so"_s});
  EXPECT_EQ(AfterLoadRuns, 1);
  EXPECT_EQ(LibVFLoadState(), lsLoaded);
  LibVF::vf_contextFree(first);
  LibVF::vf_contextFree(second);
  EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(FirstUseTest, AskingTheStateLoads)
{
  // Here no entry is called: asking for the state counts as a first use and loads the library.
  LoadLibVFOnFirstUse(CountAfterLoad);

  EXPECT_EQ(LibVFLoadState(), lsLoaded);
  EXPECT_EQ(LogLines, QStringList{u"loaded libvf.so"_s});
  EXPECT_EQ(AfterLoadRuns, 1);
}

TEST_F(FirstUseTest, UnloadBeforeAnyUseLoadsNothing)
{
  LoadLibVFOnFirstUse(CountAfterLoad);
  // Unloading cancels the pending load, so the later call answers 0 and even asking for the state
  // loads nothing.
  UnloadLibVF();

  EXPECT_EQ(LibVF::vf_contextCreate(), 0u);
  EXPECT_EQ(LibVFLoadState(), lsNotLoaded);
  EXPECT_TRUE(LogLines.isEmpty());
  EXPECT_EQ(AfterLoadRuns, 0);
}

// One way the first use can fail. An empty Variant means the library file is removed; otherwise it
// names the variant put in its place.
struct TFirstUseFailure {
  std::string Name;
  QString Variant;
  QString Box;
  TLibraryLoadState State;
};

class FirstUseFailureTest : public FirstUseTest, public testing::WithParamInterface<TFirstUseFailure> {
protected:
  // Has to run before the first use, which is when the library file is looked for.
  void Break()
  {
    if (GetParam().Variant.isEmpty())
      RemoveLibrary(u"libvf.so"_s);
    else
      UseVariant(GetParam().Variant, u"libvf.so"_s);
  }
};

// Nothing shows at start; the first use shows the box once, and from then on every entry, those
// bound before a missing one as well, answers "not available".
TEST_P(FirstUseFailureTest, BoxOnFirstUseThenEveryEntryAnswersNil)
{
  Break();
  LoadLibVFOnFirstUse(CountAfterLoad);
  EXPECT_TRUE(Boxes.isEmpty());

  EXPECT_EQ(LibVF::vf_contextCreate(), 0u);
  EXPECT_EQ(LibVF::vf_contextCreate(), 0u);
  // In the missing entry case this is the very entry that is absent. It must still be callable,
  // whereas a direct LoadLibVF leaves its pointer null.
  LibVF::vf_viewZoomReset(0);

  ASSERT_EQ(Boxes.size(), 1) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(Boxes.first().startsWith(GetParam().Box)) << Boxes.first().toStdString();
  EXPECT_EQ(LibVFLoadState(), GetParam().State);
  // The callback runs only after a complete load, not after a failed one.
  EXPECT_EQ(AfterLoadRuns, 0);
}

// A worker's first use answers at once; its box waits for the main thread.
TEST_P(FirstUseFailureTest, BoxOfAWorkersFirstUseShowsOnTheMainThread)
{
  Break();
  LoadLibVFOnFirstUse(CountAfterLoad);

  // Starts at 1 so that the 0 expected below can only come from the call.
  TDeverirHandle answer = 1;
  std::thread worker([&answer] { answer = LibVF::vf_contextCreate(); });
  // Joining first makes it valid to read the plain variable the worker wrote.
  worker.join();

  EXPECT_EQ(answer, 0u);
  EXPECT_TRUE(Boxes.isEmpty());
  // The box appears only once this thread processes events, so the test has to run them itself.
  ASSERT_TRUE(ProcessEventsUntil([] { return !Boxes.isEmpty(); }));
  EXPECT_TRUE(Boxes.first().startsWith(GetParam().Box)) << Boxes.first().toStdString();
}

// The expected texts are compared as beginnings, because the system's own reason follows the name
// of a missing library.
INSTANTIATE_TEST_SUITE_P(Failures, FirstUseFailureTest,
                         testing::Values(TFirstUseFailure{"MissingLibrary", QString(),
                                                          u"Missing required library libvf.so, "_s, lsLibraryMissing},
                                         TFirstUseFailure{"MissingEntry", u"vf-no-viewzoomreset"_s,
                                                          u"VF function vf_viewZoomReset cannot linked"_s,
                                                          lsEntryMissing}),
                         [](const auto& info) { return info.param.Name; });

TEST_F(LibraryLoaderTest, ExtendedFilePathIsThePathItself)
{
  LoadLibCF();
  ASSERT_EQ(LibCFLoadState(), lsLoaded);

  // The umlauts and the space must come back unchanged from the trip through the library.
  EXPECT_EQ(ObtainExtendedFilePath(u"/tmp/Größe/a b.qbi"_s), u"/tmp/Größe/a b.qbi"_s);
  UnloadLibCF();
}

} // namespace
