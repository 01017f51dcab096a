// The update dialog and the updater library. Without an update feed a manual check reports the
// connection problem; an automatic one stays hidden, and runs at most once per 23 hours after the
// last check without error. With a feed (a loopback service of the test over TLS) a check reads
// the release, the download shows its progress and keeps the package only when it came whole and
// as the feed described it; the proxy and the certificate check set are honoured, and a package
// is handed to the desktop's opener.
#include "shell/UpdateDialog.h"

#include "core/DeverirThreadCenter.h"
#include "engine/LibUpdater.h"
#include "platform/DeverirRegistry.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/CloudTestService.h"
#include "support/LoopbackHttpServer.h"
#include "support/ThreadCalls.h"
#include "support/Waiting.h"

#include "startup/EngineCallbacks.h"
#include "store/EngineCallbacks.h"

#include <QAbstractHttpServer>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class UpdateDialog : public testing::Test {
protected:
  void SetUp() override
  {
    LoadLibUpdater();
    ASSERT_EQ(LibUpdaterLoadState(), lsLoaded);
    FSavedCenter = std::exchange(DeverirThreadCenter, &FCenter);
  }
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = FSavedCenter;
    UnloadLibUpdater();
  }

  // Checks in the given mode at the given local time; the stage once the check has answered.
  TUpdateStage Check(TUpdateDialogForm& dialog, bool autoCheck, const QDateTime& now)
  {
    dialog.FNow = [now] { return now; };
    dialog.SetAutoCheck(autoCheck);
    dialog.PrepareShow();
    FCenter.WaitThreadsTerminate();
    QApplication::processEvents();
    return dialog.Stage();
  }

  static void StoreLastCheck(const QDateTime& localTime)
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Update"_s, true));
    const QDateTime asUtc(localTime.date(), localTime.time(), Qt::UTC);
    registry.WriteString(u"LastCheckTime"_s, QString::number(asUtc.toSecsSinceEpoch()));
  }

  TTemporaryRegistry FRegistry;
  TDeverirThreadCenter FCenter;
  TDeverirThreadCenter* FSavedCenter = nullptr;
};

TEST_F(UpdateDialog, AManualCheckReportsThatTheServerCannotBeReached)
{
  TUpdateDialogForm dialog;
  EXPECT_EQ(dialog.windowTitle(), u"Deverir Updater"_s);
  EXPECT_EQ(Check(dialog, false, QDateTime::currentDateTime()), usError);
  EXPECT_EQ(dialog.laTitle->text(), u"An error was encountered"_s);
  EXPECT_EQ(dialog.laMessage->text(), u"There is a problem connecting the server, please try again later."_s);
  EXPECT_FALSE(dialog.btClose->isHidden());
  EXPECT_TRUE(dialog.btDownload->isHidden());
  EXPECT_TRUE(dialog.imgAppIcon->isHidden());
  // A failed check is no check: the time of the last one is not written.
  TDeverirRegistry registry;
  EXPECT_FALSE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Update"_s, false) &&
               registry.ValueExists(u"LastCheckTime"_s));
}

// The error the manual check shows closes with Escape, and it does not stay above the program's
// other windows.
TEST_F(UpdateDialog, TheCheckErrorClosesWithEscapeAndDoesNotStayOnTop)
{
  TUpdateDialogForm dialog;
  ASSERT_EQ(Check(dialog, false, QDateTime::currentDateTime()), usError);
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
  QTest::keyClick(keys, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UpdateDialog, AnAutomaticCheckWaitsTwentyThreeHoursAndStaysHidden)
{
  const QDateTime last(QDate(2026, 12, 1), QTime(8, 0));
  StoreLastCheck(last);
  {
    TUpdateDialogForm dialog;
    EXPECT_EQ(Check(dialog, true, last.addSecs(22 * 3600)), usInitialized);
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    TUpdateDialogForm dialog;
    EXPECT_EQ(Check(dialog, false, last.addSecs(22 * 3600)), usError);
  }
  {
    TUpdateDialogForm dialog;
    EXPECT_EQ(Check(dialog, true, last.addSecs(23 * 3600)), usError);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// This program is 3.0.8: a later revision or minor version of it is offered, the same or an
// earlier one is not, nor a new major version; the download's progress shows one decimal.
TEST(UpdateRelease, OnlyALaterReleaseOfThisMajorVersionIsOfferedAndProgressShowsOneDecimal)
{
  struct TCase {
    int Major, Minor, Revision;
    bool Offered;
  };
  for (const TCase& release : {TCase{3, 0, 9, true}, TCase{3, 1, 0, true}, TCase{3, 0, 8, false}, TCase{3, 0, 7, false},
                               TCase{4, 0, 0, false}, TCase{2, 9, 9, false}}) {
    SCOPED_TRACE(testing::Message() << release.Major << '.' << release.Minor << '.' << release.Revision);
    EXPECT_EQ(TUpdateDialogForm::IsOfferedRelease(release.Major, release.Minor, release.Revision), release.Offered);
  }
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(TUpdateDialogForm::ProgressText(0.4567), u"45.7%"_s);
  EXPECT_EQ(TUpdateDialogForm::ProgressText(0), u"0.0%"_s);
  EXPECT_EQ(TUpdateDialogForm::ProgressText(1), u"100.0%"_s);
  QLocale::setDefault(saved);
}


// The update service of the tests: the feed at /feed.json announcing release 3.0.9 with the
// package at /package.deb (its checksum the package's, unless told otherwise), over TLS under the
// tests' own authority on a free loopback port, served on a thread of its own. The package can be
// held after its first half until Release(), cut off there, or missing (404).
class TUpdateTestService {
public:
  enum class TPackage { Whole, Held, CutOff, Missing };

  explicit TUpdateTestService(QByteArray package) : FPackage(std::move(package))
  {
    FThread.start();
    RunOnThreadAndWait(FThread, [this] {
      FServer = new TServer(*this);
      const TCloudTestCertificates& certificates = CloudTestCertificates();
      FServer->sslSetup(QSslCertificate(certificates.ServerCertificatePem), QSslKey(certificates.ServerKeyPem, QSsl::Ec));
      FPort = FServer->listen(QHostAddress::LocalHost, 0);
    });
  }
  ~TUpdateTestService()
  {
    RunOnThreadAndWait(FThread, [this] { delete FServer; });
    FThread.quit();
    FThread.wait();
  }

  QString Url(const QString& path) const { return u"https://127.0.0.1:%1%2"_s.arg(FPort).arg(path); }
  void SetPackage(TPackage package)
  {
    QMutexLocker lock(&FLock);
    FMode = package;
  }
  void SetChecksum(const QByteArray& checksum)
  {
    QMutexLocker lock(&FLock);
    FChecksum = checksum;
  }
  // The held package's second half goes out.
  void Release()
  {
    RunOnThreadAndWait(FThread, [this] {
      if (FHeld)
        FHeld->write(FPackage.mid(FPackage.size() / 2));
    });
  }
  QList<QUrl> Requests() const
  {
    QMutexLocker lock(&FLock);
    return FRequests;
  }

private:
  class TServer : public QAbstractHttpServer {
  public:
    explicit TServer(TUpdateTestService& service) : FService(service) {}

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
      QMutexLocker lock(&FService.FLock);
      FService.FRequests.append(request.url());
      const QByteArray& package = FService.FPackage;
      if (request.url().path() == u"/feed.json") {
        const QByteArray checksum = FService.FChecksum.isEmpty()
                                      ? QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()
                                      : FService.FChecksum;
        Write(socket, 200, QJsonDocument(QJsonObject{{u"major"_s, 3},
                                                     {u"minor"_s, 0},
                                                     {u"revision"_s, 9},
                                                     {u"message"_s, u"Faster charts."_s},
                                                     {u"file"_s, FService.Url(u"/package.deb"_s)},
                                                     {u"sha256"_s, QString::fromLatin1(checksum)}})
                             .toJson());
        return true;
      }
      if (request.url().path() != u"/package.deb" || FService.FMode == TPackage::Missing) {
        Write(socket, 404, "no such file");
        return true;
      }
      if (FService.FMode == TPackage::Whole) {
        Write(socket, 200, package);
        return true;
      }
      socket->write(Head(200, package.size()) + package.left(package.size() / 2));
      if (FService.FMode == TPackage::CutOff)
        socket->disconnectFromHost();
      else
        FService.FHeld = socket;
      return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { Write(socket, 404, {}); }

  private:
    static QByteArray Head(int status, qsizetype length)
    {
      return "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Length: " + QByteArray::number(length) +
             "\r\n\r\n";
    }
    static void Write(QTcpSocket* socket, int status, const QByteArray& body)
    {
      socket->write(Head(status, body.size()) + body);
    }
    TUpdateTestService& FService;
  };

  QThread FThread;
  TServer* FServer = nullptr;
  quint16 FPort = 0;
  mutable QMutex FLock;
  QByteArray FPackage;
  QByteArray FChecksum;
  TPackage FMode = TPackage::Whole;
  QPointer<QTcpSocket> FHeld;
  QList<QUrl> FRequests;
};

// The updater set up for this program with its package in a folder of the test, the feed of the
// test's service, no proxy and no certificate check (the tests' authority is no system one).
class Updater : public UpdateDialog {
protected:
  void SetUp() override
  {
    UpdateDialog::SetUp();
    // The proxy password crosses enciphered by the program's own callbacks.
    Engine::RegisterCallbacks(&EngineCallbackSet());
    ASSERT_TRUE(FFolder.isValid());
    qputenv("DEVERIR_UPDATE_FEED_URL", FService.Url(u"/feed.json"_s).toUtf8());
    LibUpdater::updaterSetup("qd", "f", "en", 1, 3, 0, 8, "", FFolder.path().toUtf8().constData(), "update.deb");
    SetProxy(false, "");
    LibUpdater::updaterSetVerifyCA(0);
  }
  void TearDown() override
  {
    qunsetenv("DEVERIR_UPDATE_FEED_URL");
    SetProxy(false, "");
    LibUpdater::updaterSetVerifyCA(1);
    Engine::RegisterCallbacks(&FSavedCallbacks);
    UpdateDialog::TearDown();
  }

  static void SetProxy(bool use, const char* host, int port = 0)
  {
    const QByteArray password = Engine::EncryptText("secret");
    LibUpdater::updaterSetProxy(use, "HTTP", host, port, use ? "user" : "", use ? password.constData() : "");
  }

  struct TChecked {
    int32_t Error = -1;
    int32_t Major = 0, Minor = 0, Revision = 0;
    QString Message, FileUrl;
  };
  static TChecked CheckNow()
  {
    TChecked checked;
    const char* message = nullptr;
    const char* fileUrl = nullptr;
    checked.Error =
      LibUpdater::updaterCheck(0, &checked.Major, &checked.Minor, &checked.Revision, &message, &fileUrl);
    checked.Message = QString::fromUtf8(message);
    checked.FileUrl = QString::fromUtf8(fileUrl);
    return checked;
  }
  QString PackagePath() const { return FFolder.filePath(u"update.deb"_s); }

  // Two megabytes of counted lines.
  static QByteArray MakePackage()
  {
    QByteArray bytes;
    for (int line = 0; bytes.size() < (2 << 20); ++line)
      bytes += "line " + QByteArray::number(line) + '\n';
    return bytes;
  }

  const TCCCallbackSet FSavedCallbacks = Engine::Callbacks();
  QTemporaryDir FFolder;
  const QByteArray FPackage = MakePackage();
  TUpdateTestService FService{FPackage};
};

// As the user sees it: the check offers 3.0.9, Download fills the bar and ends with the package
// whole in the package folder.
TEST_F(Updater, TheDialogOffersTheReleaseAndDownloadsItsPackage)
{
  TUpdateDialogForm dialog;
  dialog.PrepareShow();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return dialog.Stage() == usUpdateAvailable; })) << int(dialog.Stage());
  EXPECT_TRUE(dialog.laMessage->text().contains(u"3.0.9 is now available (you have 3.0.8)"_s))
    << dialog.laMessage->text().toStdString();
  ASSERT_FALSE(dialog.btDownload->isHidden());
  const QUrlQuery asked(FService.Requests().value(0));
  EXPECT_EQ(asked.queryItemValue(u"version"_s), u"3.0.8"_s);
  EXPECT_EQ(asked.queryItemValue(u"product"_s), u"qd"_s);
  dialog.btDownload->click();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return dialog.Stage() == usDownloadComplete; })) << int(dialog.Stage());
  QFile package(PackagePath());
  ASSERT_TRUE(package.open(QIODevice::ReadOnly));
  EXPECT_EQ(package.readAll(), FPackage);
  EXPECT_EQ(LibUpdater::updaterDownloadProgress(), 1.0);
}

// The progress counts the bytes come against the announced length: half of them while the rest is
// held back, all of them at the end.
TEST_F(Updater, TheProgressCountsTheBytesCome)
{
  ASSERT_EQ(CheckNow().Error, UpdaterNoError);
  FService.SetPackage(TUpdateTestService::TPackage::Held);
  const QByteArray url = FService.Url(u"/package.deb"_s).toUtf8();
  int32_t error = -1;
  std::thread download([&] { error = LibUpdater::updaterDownload(url.constData()); });
  // The download starts from 0, and stops short of 1 while the second half is held back.
  const bool half = ServeMainThreadUntil([] {
    const double now = LibUpdater::updaterDownloadProgress();
    return now >= 0.4999 && now < 1;
  });
  const double held = LibUpdater::updaterDownloadProgress();
  FService.Release();
  download.join();
  ASSERT_TRUE(half);
  EXPECT_NEAR(held, 0.5, 1e-3);
  EXPECT_EQ(error, UpdaterNoError);
  EXPECT_EQ(LibUpdater::updaterDownloadProgress(), 1.0);
  EXPECT_TRUE(QFileInfo(PackagePath()).isFile());
}

// The end of the program's run ends a download under way, which keeps nothing.
TEST_F(Updater, QuittingEndsADownloadUnderWay)
{
  ASSERT_EQ(CheckNow().Error, UpdaterNoError);
  FService.SetPackage(TUpdateTestService::TPackage::Held);
  const QByteArray url = FService.Url(u"/package.deb"_s).toUtf8();
  int32_t error = -1;
  std::thread download([&] { error = LibUpdater::updaterDownload(url.constData()); });
  const bool half = ServeMainThreadUntil([] {
    const double now = LibUpdater::updaterDownloadProgress();
    return now >= 0.4999 && now < 1;
  });
  LibUpdater::updaterQuit();
  download.join();
  ASSERT_TRUE(half);
  EXPECT_EQ(error, UpdaterConnectionError);
  EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), QStringList());
}

// A download that does not come whole or as the feed described it keeps nothing, not even a part.
TEST_F(Updater, ABrokenDownloadKeepsNoPackage)
{
  struct TCase {
    const char* Name;
    TUpdateTestService::TPackage Package;
    QByteArray Checksum;
    int32_t Error;
  };
  const TCase cases[] = {
    {"cut off", TUpdateTestService::TPackage::CutOff, {}, UpdaterConnectionError},
    {"missing", TUpdateTestService::TPackage::Missing, {}, UpdaterServerError},
    {"other checksum", TUpdateTestService::TPackage::Whole, QByteArray(64, 'a'), UpdaterFileError},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    FService.SetChecksum(test.Checksum);
    ASSERT_EQ(CheckNow().Error, UpdaterNoError);
    FService.SetPackage(test.Package);
    EXPECT_EQ(LibUpdater::updaterDownload(FService.Url(u"/package.deb"_s).toUtf8().constData()), test.Error);
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), QStringList());
  }
  // Only what a check announced is fetched.
  EXPECT_EQ(LibUpdater::updaterDownload(FService.Url(u"/other.deb"_s).toUtf8().constData()), UpdaterUnknownError);
}

// The check reads the feed as it is told to reach it: the certificate check refuses a server whose
// authority the system does not trust, a feed that is not https is not asked, and a proxy is asked
// to pass the request on with the user's name and password.
TEST_F(Updater, TheCheckHonoursTheCertificateCheckTheFeedsSchemeAndTheProxy)
{
  const TChecked released = CheckNow();
  EXPECT_EQ(released.Error, UpdaterNoError);
  EXPECT_EQ(std::tuple(released.Major, released.Minor, released.Revision), std::tuple(3, 0, 9));
  EXPECT_EQ(released.Message, u"Faster charts."_s);
  EXPECT_EQ(released.FileUrl, FService.Url(u"/package.deb"_s));

  LibUpdater::updaterSetVerifyCA(1);
  EXPECT_EQ(CheckNow().Error, UpdaterConnectionError);
  LibUpdater::updaterSetVerifyCA(0);

  qputenv("DEVERIR_UPDATE_FEED_URL", FService.Url(u"/feed.json"_s).replace(u"https:"_s, u"http:"_s).toUtf8());
  EXPECT_EQ(CheckNow().Error, UpdaterHTTPStartError);
  qunsetenv("DEVERIR_UPDATE_FEED_URL");
  EXPECT_EQ(CheckNow().Error, UpdaterConnectionError);
  qputenv("DEVERIR_UPDATE_FEED_URL", FService.Url(u"/feed.json"_s).toUtf8());

  // A proxy that asks for credentials and then refuses to pass the request on.
  TLoopbackHttpServer proxy([](const TLoopbackHttpServer::TRequest& request) {
    if (!request.HasHeader("Proxy-Authorization"))
      return TLoopbackHttpServer::Response(407, {}, "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
    return TLoopbackHttpServer::Response(403, {});
  });
  SetProxy(true, "127.0.0.1", proxy.Port());
  const qsizetype asked = FService.Requests().size();
  EXPECT_EQ(CheckNow().Error, UpdaterConnectionError);
  EXPECT_EQ(FService.Requests().size(), asked);
  const std::vector<TLoopbackHttpServer::TRequest> requests = proxy.Requests();
  ASSERT_FALSE(requests.empty());
  const std::string target = "CONNECT 127.0.0.1:" + std::to_string(QUrl(FService.Url({})).port());
  EXPECT_EQ(requests.back().Line().rfind(target, 0), 0u) << requests.back().Line();
  EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic " + QByteArray("user:secret").toBase64().toStdString());
}

// A downloaded package is handed to the desktop's opener once, from the package folder's
// "started" folder; without a package nothing is started.
TEST_F(Updater, APackageIsHandedToTheDesktopsOpenerOnce)
{
  QTemporaryDir tools;
  ASSERT_TRUE(tools.isValid());
  const QString opened = tools.filePath(u"opened.txt"_s);
  QFile opener(tools.filePath(u"xdg-open"_s));
  ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
  opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.toUtf8() + ".new\" && mv \"" + opened.toUtf8() +
               ".new\" \"" + opened.toUtf8() + "\"\n");
  opener.close();
  opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", tools.path().toUtf8() + ':' + path);
  const auto start = [&] {
    return LibUpdater::updaterStartPackage(FFolder.path().toUtf8().constData(), "update.deb", "/usr/bin/", "deverir");
  };
  EXPECT_EQ(start(), 0);
  QFile package(PackagePath());
  ASSERT_TRUE(package.open(QIODevice::WriteOnly));
  package.write("package");
  package.close();
  EXPECT_EQ(start(), 1);
  const QString started = FFolder.filePath(u"started/update.deb"_s);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return QFileInfo::exists(opened); }));
  QFile said(opened);
  EXPECT_TRUE(said.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(said.readAll()), started);
  EXPECT_FALSE(QFileInfo::exists(PackagePath()));
  EXPECT_TRUE(QFileInfo(started).isFile());
  EXPECT_EQ(start(), 0);
  qputenv("PATH", path);
}

} // namespace
