/*
 * Checks which calls the update routines make to the updater library, with which values and in
 * which order, while no real update is started. The fixture loads the library and puts a fake in
 * place of each entry used here; a fake turns its arguments into one line of UpdateCalls. Tests
 * set the global options and data folder, call a routine and compare the whole list, so a missing,
 * extra or misplaced call fails. Those globals are saved before each test and put back after it.
 * Fakes go in after the library is loaded and come out before it is unloaded.
 */
#include "startup/UpdateRoutines.h"

#include "platform/DeverirRegistry.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/StoredSecrets.h"
#include "engine/LibUpdater.h"
#include "model/UsageStatistics.h"

#include "support/LibraryFolderFixture.h"
#include "support/ScopedEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Written out instead of built, so that a change in what BuildUpdatePackageFileName returns fails
// a test.
const QString PackageName = u"orvanta3_en_x64_update.zip"_s;

// What the program handed the updater library, one line per call.
QStringList UpdateCalls;
// What the fake start call returns: 1 means the library starts the package, 0 that it declines.
uint8_t StartPackageAnswer = 0;

uint8_t FakeStartPackage(const char* folder, const char* file, const char* programFolder, const char* programFile)
{
  UpdateCalls.append(u"start "_s + QStringList({QString::fromUtf8(folder), QString::fromUtf8(file),
                                                QString::fromUtf8(programFolder), QString::fromUtf8(programFile)})
                                     .join(u'|'));
  return StartPackageAnswer;
}

void FakeSetup(const char* product, const char* edition, const char* language, uint8_t flag, int32_t major,
               int32_t minor, int32_t release, const char* skippedVersion, const char* packageFolder,
               const char* packageFile)
{
  // QString::arg fills the lowest numbered markers still left: the first call takes %1 to %3, the
  // flag %4, the version %5 to %7 and the last call %8 and %9. The package file is a tenth value
  // and is appended after the final bar. Without a skipped version, two bars stand next to each
  // other after 3.0.8.
  UpdateCalls.append(u"setup %1|%2|%3|%4|%5.%6.%7|%8|%9|"_s
                       .arg(QString::fromUtf8(product), QString::fromUtf8(edition), QString::fromUtf8(language))
                       .arg(flag)
                       .arg(major)
                       .arg(minor)
                       .arg(release)
                       .arg(QString::fromUtf8(skippedVersion), QString::fromUtf8(packageFolder)) +
                     QString::fromUtf8(packageFile));
}

// Kept out of UpdateCalls, so the expected proxy lines need not contain the enciphered password.
QByteArray LastProxyPassword;

void FakeSetProxy(uint8_t useProxy, const char* proxyType, const char* host, int32_t port, const char* userName,
                  const char* password)
{
  // The assignment copies the characters, so the test can read them after the caller's buffer is
  // gone.
  LastProxyPassword = password;
  UpdateCalls.append(u"proxy "_s + QString::number(useProxy) + u'|' + QString::fromUtf8(proxyType) + u'|' +
                     QString::fromUtf8(host) + u'|' + QString::number(port) + u'|' + QString::fromUtf8(userName));
}

void FakeSetVerifyCA(uint8_t verify) { UpdateCalls.append(u"verify "_s + QString::number(verify)); }

void FakeQuit() { UpdateCalls.append(u"quit"_s); }

// The updater library loaded from a folder of its own with its entries replaced by recorders,
// and a data folder of the test's own.
class UpdateRoutinesTest : public TLibraryFolderFixture {
protected:
  void SetUp() override
  {
    TLibraryFolderFixture::SetUp();
    ASSERT_TRUE(FData.isValid());
    // Both globals are saved before they are replaced, because TearDown writes these copies back.
    FOptions = DeverirOptions;
    FDataFolders = DataFolders;
    DeverirOptions = TDeverirOptions{};
    DataFolders.DataFolder = FData.path() + u"/Deverir Orvanta"_s;
    ASSERT_TRUE(QDir().mkpath(DataFolders.DataFolder));
    UpdateCalls.clear();
    StartPackageAnswer = 0;
    LastProxyPassword.clear();
    LoadLibUpdater();
    // A failure here ends SetUp, and the test body is then skipped instead of running without the
    // library.
    ASSERT_EQ(LibUpdaterLoadState(), lsLoaded);
    FStartPackage.emplace(LibUpdater::updaterStartPackage, FakeStartPackage);
    FSetup.emplace(LibUpdater::updaterSetup, FakeSetup);
    FSetProxy.emplace(LibUpdater::updaterSetProxy, FakeSetProxy);
    FSetVerifyCA.emplace(LibUpdater::updaterSetVerifyCA, FakeSetVerifyCA);
    FQuit.emplace(LibUpdater::updaterQuit, FakeQuit);
  }

  void TearDown() override
  {
    // The scoped entries are ended by hand because, as members, they would otherwise live until
    // the fixture is destroyed, which is after the unload below.
    FStartPackage.reset();
    FSetup.reset();
    FSetProxy.reset();
    FSetVerifyCA.reset();
    FQuit.reset();
    UnloadLibUpdater();
    DeverirOptions = FOptions;
    DataFolders = FDataFolders;
    TLibraryFolderFixture::TearDown();
  }

  // Built from FData and not read from DataFolders, so it stays the expected path, without a
  // closing slash, when a test changes the global.
  QString DataFolder() const { return FData.path() + u"/Deverir Orvanta"_s; }

  static void MakeFile(const QString& path)
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is never unpacked here, since the fake only records the path; the file just has
    // to exist.
    file.write("PK");
  }

  // The line a start call must leave, such as "start /tmp/x/Deverir
  // Orvanta|orvanta3_en_x64_update.zip|/build/bin/|tests". The program's folder ends in a slash,
  // the data folder does not.
  static QString ExpectedStart()
  {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return u"start "_s +
           QStringList({DataFolders.DataFolder, PackageName, program.absolutePath() + u'/', program.fileName()})
             .join(u'|');
  }

  QTemporaryDir FData;

private:
  TDeverirOptions FOptions;
  TDataFolders FDataFolders;
  // Optional, because the entries can be replaced only once SetUp has loaded the library, long
  // after the fixture's construction.
  std::optional<TScopedEntry<decltype(LibUpdater::updaterStartPackage)>> FStartPackage;
  std::optional<TScopedEntry<decltype(LibUpdater::updaterSetup)>> FSetup;
  std::optional<TScopedEntry<decltype(LibUpdater::updaterSetProxy)>> FSetProxy;
  std::optional<TScopedEntry<decltype(LibUpdater::updaterSetVerifyCA)>> FSetVerifyCA;
  std::optional<TScopedEntry<decltype(LibUpdater::updaterQuit)>> FQuit;
};

TEST_F(UpdateRoutinesTest, ThePackageWaitsInTheDataFolder)
{
  EXPECT_EQ(BuildUpdatePackageFileName(), PackageName);
  EXPECT_EQ(GetUpdatesFolder(), DataFolder());

  // A closing slash on the stored folder must not reach the result.
  DataFolders.DataFolder = DataFolder() + u'/';
  EXPECT_EQ(GetUpdatesFolder(), DataFolder());
}

enum class TPackage { None, File, LinkToFile, Folder };

// Handed and Result are separate because a package can be passed to the library and still be
// declined: answer 0 gives one recorded call and a false result.
struct TPendingCase {
  const char* Name;
  TPackage Package;
  uint8_t LibraryAnswer;
  bool Handed;
  bool Result;
};

// Lets GoogleTest print the case's name in a failure message instead of the bytes of the struct.
void PrintTo(const TPendingCase& c, std::ostream* out) { *out << c.Name; }

class PendingUpdateTest : public UpdateRoutinesTest, public testing::WithParamInterface<TPendingCase> {};

TEST_P(PendingUpdateTest, OnlyAWaitingPackageFileIsHandedToTheLibrary)
{
  const TPendingCase& c = GetParam();
  const QString package = DataFolder() + u'/' + PackageName;
  switch (c.Package) {
  case TPackage::None:
    break;
  case TPackage::File:
    MakeFile(package);
    break;
  case TPackage::LinkToFile:
    MakeFile(FData.path() + u"/downloaded.zip"_s);
    // The link carries the package's name and points to a file with another name, so the package
    // is found only through the link.
    ASSERT_TRUE(QFile::link(FData.path() + u"/downloaded.zip"_s, package));
    break;
  case TPackage::Folder:
    ASSERT_TRUE(QDir().mkpath(package));
    break;
  }
  StartPackageAnswer = c.LibraryAnswer;

  EXPECT_EQ(StartPendingUpdate(), c.Result);

  EXPECT_EQ(UpdateCalls, c.Handed ? QStringList{ExpectedStart()} : QStringList());
}

// The cases where nothing may be handed over still have the library answer 1, so a call made by
// mistake would show in the result as well as in the list.
INSTANTIATE_TEST_SUITE_P(Packages, PendingUpdateTest,
                         testing::Values(TPendingCase{"NoPackage", TPackage::None, 1, false, false},
                                         TPendingCase{"LibraryStartsIt", TPackage::File, 1, true, true},
                                         TPendingCase{"LibraryDeclines", TPackage::File, 0, true, false},
                                         TPendingCase{"LinksAreFollowed", TPackage::LinkToFile, 1, true, true},
                                         TPendingCase{"AFolderIsNoPackage", TPackage::Folder, 1, false, false}),
                         [](const testing::TestParamInfo<TPendingCase>& info) { return std::string(info.param.Name); });

TEST_F(UpdateRoutinesTest, APackageNameAloneIsNeverHandedOn)
{
  // Before the options load there is no data folder: the package's bare name must not be
  // looked for in the working folder.
  const QString working = QDir::currentPath();
  // A file with the package's name now lies in the working folder. If the empty data folder were
  // simply joined with the name, that relative path would find it.
  ASSERT_TRUE(QDir::setCurrent(FData.path()));
  MakeFile(FData.path() + u'/' + PackageName);
  DataFolders.DataFolder.clear();
  StartPackageAnswer = 1;

  const bool started = StartPendingUpdate();
  // Restored before the expectations, so later tests do not run in a temporary folder that is
  // about to be deleted.
  QDir::setCurrent(working);

  EXPECT_FALSE(started);
  EXPECT_TRUE(UpdateCalls.isEmpty()) << UpdateCalls.join(u", "_s).toStdString();
}

TEST_F(UpdateRoutinesTest, InitializeTellsTheLibraryTheProductAndItsFolder)
{
  InitializeUpdater();
  EXPECT_EQ(UpdateCalls, QStringList{u"setup qd|f|en|1|3.0.8||"_s + DataFolder() + u"|orvanta3_en_x64_update.zip"_s});

  // The version the user chose to skip goes along.
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Update"_s, true));
  ASSERT_TRUE(reg.WriteString(u"AutoSkipVersion"_s, u"3.0.9"_s));
  // Cleared so that the second comparison sees only the second call.
  UpdateCalls.clear();
  InitializeUpdater();
  EXPECT_EQ(UpdateCalls,
            QStringList{u"setup qd|f|en|1|3.0.8|3.0.9|"_s + DataFolder() + u"|orvanta3_en_x64_update.zip"_s});
  reg.DeleteValue(u"AutoSkipVersion"_s);
}

struct TUpdateProxyCase {
  const char* Name;
  bool UseProxy;
  CURLPROXYTYPE Type;
  bool VerifyCA;
  QStringList Expected;
};

void PrintTo(const TUpdateProxyCase& c, std::ostream* out) { *out << c.Name; }

class UpdaterProxyTest : public UpdateRoutinesTest, public testing::WithParamInterface<TUpdateProxyCase> {};

TEST_P(UpdaterProxyTest, TheProxyThenTheCertificateCheck)
{
  const TUpdateProxyCase& c = GetParam();
  // Host, port and user name are the same in all cases, so the expected lines differ only by the
  // switch, the type and the certificate check.
  DeverirOptions.DeverirUseProxy = c.UseProxy;
  DeverirOptions.DeverirProxyType = c.Type;
  DeverirOptions.DeverirProxyHost = u"proxy.intern"_s;
  DeverirOptions.DeverirProxyPort = 3128;
  // The fake decodes the name as UTF-8, so any other encoding of the umlaut would change the
  // recorded line.
  DeverirOptions.DeverirProxyUsername = u"jörg"_s;
  DeverirOptions.DeverirVerifyCA = c.VerifyCA;

  ApplyUpdaterProxySettings();

  EXPECT_EQ(UpdateCalls, c.Expected);
}

// HTTP is passed under its own name, while SOCKS4 comes out as SOCKS5. With the proxy switched off
// the call is still made, with 0 in front and the other values unchanged.
INSTANTIATE_TEST_SUITE_P(
  Proxies, UpdaterProxyTest,
  testing::Values(
    TUpdateProxyCase{"Http", true, CURLPROXY_HTTP, true, {u"proxy 1|HTTP|proxy.intern|3128|jörg"_s, u"verify 1"_s}},
    TUpdateProxyCase{
      "Socks5", true, CURLPROXY_SOCKS5, false, {u"proxy 1|SOCKS5|proxy.intern|3128|jörg"_s, u"verify 0"_s}},
    TUpdateProxyCase{"OtherTypesAreSocks5",
                     false,
                     CURLPROXY_SOCKS4,
                     true,
                     {u"proxy 0|SOCKS5|proxy.intern|3128|jörg"_s, u"verify 1"_s}}),
  [](const testing::TestParamInfo<TUpdateProxyCase>& info) { return std::string(info.param.Name); });

TEST_F(UpdateRoutinesTest, TheProxyPasswordGoesOnlyInTheCoreLibrarysEncipheredForm)
{
  const QString password = u"Geheim-ß-42"_s;
  // The options hold the password in the form for storage. The library must receive the form
  // EngineEncryptedText gives, so the stored text cannot simply be passed through.
  DeverirOptions.DeverirProxyPassword = EncryptStoredString(password);

  ApplyUpdaterProxySettings();

  EXPECT_EQ(LastProxyPassword, EngineEncryptedText(password));
  EXPECT_FALSE(LastProxyPassword.contains(password.toUtf8()));
}

TEST_F(UpdateRoutinesTest, QuitIsReported)
{
  NotifyUpdaterOnQuit();

  EXPECT_EQ(UpdateCalls, QStringList{u"quit"_s});
}

TEST_F(UpdateRoutinesTest, NothingReachesALibraryThatIsNotLoaded)
{
  // The package is in place and the fake would accept it, so only the unloaded library can hold
  // the start back. TearDown unloads once more, so UnloadLibUpdater has to cope with a second
  // call.
  MakeFile(DataFolder() + u'/' + PackageName);
  StartPackageAnswer = 1;
  UnloadLibUpdater();

  EXPECT_FALSE(StartPendingUpdate());
  InitializeUpdater();
  ApplyUpdaterProxySettings();
  NotifyUpdaterOnQuit();

  EXPECT_TRUE(UpdateCalls.isEmpty()) << UpdateCalls.join(u", "_s).toStdString();
}

} // namespace
