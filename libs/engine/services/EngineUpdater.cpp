// The updater library. A check reads the update feed, a JSON object at the https address the
// environment variable DEVERIR_UPDATE_FEED_URL names (no feed: the check answers a connection
// error, as an unreachable one does):
//   {"major": 3, "minor": 0, "revision": 9, "message": "…", "file": "https://…", "sha256": "…"}
// asked with the product, edition, language, version and whether the check is automatic in its
// query. A download fetches the file the last check announced into the package folder and file
// set up, through "<file>.part", and keeps it only when its SHA-256 is the feed's. Both go
// through the proxy and the certificate check set last. Starting the package hands it to the
// desktop's opener (xdg-open), which offers it to the system's package installer: the program
// cannot install a system package itself, which takes the administrator's consent.
//
// Threads: every entry may be called from any thread; a check and a download may run at once.
#include "sql/EngineConnectivity.h"
#include "store/EngineCallbacks.h"
#include "updater_engine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// A feed larger than this is no feed.
constexpr qsizetype MaxFeedBytes = 1 << 20;

struct TUpdaterState {
  std::mutex Lock;
  QString Product, Edition, Language, SkippedVersion, PackageFolder, PackageFile;
  int32_t Major = 0, Minor = 0, Release = 0;
  TConnectivitySettings Connectivity;
  // The texts the last check handed out, kept until the next one.
  QByteArray Message, FileUrl;
  // The checksum the feed gave for each file it announced.
  std::map<QString, QByteArray> Checksums;
  std::atomic<double> Progress = 0;
  std::atomic<bool> Quitting = false;
};

TUpdaterState& State()
{
  static TUpdaterState state;
  return state;
}

QString Text(const char* text) { return QString::fromUtf8(text ? text : ""); }

TConnectivitySettings Connectivity()
{
  TUpdaterState& state = State();
  const std::lock_guard lock(state.Lock);
  return state.Connectivity;
}

// The feed's address with what it is asked about; empty without a feed.
QString FeedUrl(bool automatic)
{
  QUrl url(qEnvironmentVariable("DEVERIR_UPDATE_FEED_URL"));
  if (url.isEmpty())
    return {};
  TUpdaterState& state = State();
  const std::lock_guard lock(state.Lock);
  QUrlQuery query(url);
  query.addQueryItem(u"product"_s, state.Product);
  query.addQueryItem(u"edition"_s, state.Edition);
  query.addQueryItem(u"language"_s, state.Language);
  query.addQueryItem(u"version"_s, u"%1.%2.%3"_s.arg(state.Major).arg(state.Minor).arg(state.Release));
  query.addQueryItem(u"automatic"_s, automatic ? u"1"_s : u"0"_s);
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// Whether the transfer ended well; otherwise the error the caller answers.
int32_t TransferError(bool fetched, long status)
{
  if (!fetched)
    return UpdaterConnectionError;
  return status >= 200 && status < 300 ? UpdaterNoError : UpdaterServerError;
}

} // namespace

void UpdaterSetup(const char* product, const char* edition, const char* language, uint8_t /*flag*/, int32_t major,
                  int32_t minor, int32_t release, const char* skippedVersion, const char* packageFolder,
                  const char* packageFile)
{
  TUpdaterState& state = State();
  const std::lock_guard lock(state.Lock);
  state.Product = Text(product);
  state.Edition = Text(edition);
  state.Language = Text(language);
  state.Major = major;
  state.Minor = minor;
  state.Release = release;
  state.SkippedVersion = Text(skippedVersion);
  state.PackageFolder = Text(packageFolder);
  state.PackageFile = Text(packageFile);
  state.Quitting = false;
}

// The password comes enciphered the way the engine's texts are.
void UpdaterSetProxy(uint8_t useProxy, const char* proxyType, const char* host, int32_t port, const char* userName,
                     const char* password)
{
  TUpdaterState& state = State();
  const std::lock_guard lock(state.Lock);
  TConnectivitySettings& settings = state.Connectivity;
  settings.UseProxy = useProxy != 0;
  settings.ProxyType = Text(proxyType) == u"SOCKS5" ? ConnectivityProxySocks5 : ConnectivityProxyHttp;
  settings.ProxyHost = Text(host);
  settings.ProxyPort = port > 0 && port < 65536 ? uint32_t(port) : 0;
  settings.ProxyUserName = Text(userName);
  settings.ProxyPassword = password && *password ? QString::fromUtf8(DecryptText(QByteArray(password))) : QString();
}

void UpdaterSetVerifyCA(uint8_t verify)
{
  TUpdaterState& state = State();
  const std::lock_guard lock(state.Lock);
  state.Connectivity.VerifyCA = verify != 0;
}

double UpdaterDownloadProgress() { return State().Progress; }

int32_t UpdaterCheck(uint8_t automatic, int32_t* major, int32_t* minor, int32_t* revision, const char** message,
                     const char** fileUrl)
{
  *major = *minor = *revision = 0;
  *message = nullptr;
  *fileUrl = nullptr;
  const QString url = FeedUrl(automatic != 0);
  if (url.isEmpty())
    return UpdaterConnectionError;
  if (QUrl(url).scheme() != u"https")
    return UpdaterHTTPStartError;
  QByteArray body;
  TFetchCallbacks callbacks;
  callbacks.Receive = [&body](const char* data, size_t size) {
    body.append(data, qsizetype(size));
    return body.size() <= MaxFeedBytes;
  };
  callbacks.Progress = [](int64_t, int64_t) { return !State().Quitting; };
  long status = 0;
  QString problem;
  const bool fetched = FetchHttps(Connectivity(), url, callbacks, status, problem);
  if (const int32_t error = TransferError(fetched, status); error != UpdaterNoError)
    return error;
  const QJsonObject feed = QJsonDocument::fromJson(body).object();
  const QString file = feed.value(u"file"_s).toString();
  const QByteArray checksum = feed.value(u"sha256"_s).toString().toLatin1().toLower();
  if (!feed.value(u"major"_s).isDouble() || !feed.value(u"minor"_s).isDouble() ||
      !feed.value(u"revision"_s).isDouble() || QUrl(file).scheme() != u"https" || checksum.size() != 64)
    return UpdaterServerError;
  TUpdaterState& state = State();
  const std::lock_guard lock(state.Lock);
  state.Message = feed.value(u"message"_s).toString().toUtf8();
  state.FileUrl = file.toUtf8();
  state.Checksums[file] = checksum;
  *major = feed.value(u"major"_s).toInt();
  *minor = feed.value(u"minor"_s).toInt();
  *revision = feed.value(u"revision"_s).toInt();
  *message = state.Message.constData();
  *fileUrl = state.FileUrl.constData();
  return UpdaterNoError;
}

int32_t UpdaterDownload(const char* fileUrl)
{
  TUpdaterState& state = State();
  const QString url = Text(fileUrl);
  QByteArray checksum;
  QString target;
  {
    const std::lock_guard lock(state.Lock);
    const auto known = state.Checksums.find(url);
    // Only a file a check announced, with its checksum, is fetched.
    if (known == state.Checksums.end())
      return UpdaterUnknownError;
    checksum = known->second;
    if (state.PackageFolder.isEmpty() || state.PackageFile.isEmpty())
      return UpdaterFileError;
    target = QDir(state.PackageFolder).filePath(QFileInfo(state.PackageFile).fileName());
  }
  state.Progress = 0;
  QFile part(target + u".part"_s);
  if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !part.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return UpdaterFileError;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  bool written = true;
  TFetchCallbacks callbacks;
  callbacks.Receive = [&](const char* data, size_t size) {
    hash.addData(QByteArrayView(data, qsizetype(size)));
    written = part.write(data, qint64(size)) == qint64(size);
    return written;
  };
  callbacks.Progress = [&state](int64_t received, int64_t total) {
    if (total > 0)
      state.Progress = std::min(1.0, double(received) / double(total));
    return !state.Quitting;
  };
  long status = 0;
  QString problem;
  const bool fetched = FetchHttps(Connectivity(), url, callbacks, status, problem);
  part.close();
  int32_t error = written ? TransferError(fetched, status) : UpdaterFileError;
  if (error == UpdaterNoError && hash.result().toHex() != checksum)
    error = UpdaterFileError;
  if (error == UpdaterNoError && QFile::exists(target) && !QFile::remove(target))
    error = UpdaterFileError;
  if (error == UpdaterNoError && !part.rename(target))
    error = UpdaterFileError;
  if (error != UpdaterNoError) {
    part.remove();
    return error;
  }
  state.Progress = 1;
  return UpdaterNoError;
}

// Ends a transfer still under way.
void UpdaterQuit() { State().Quitting = true; }

// The package is handed to the desktop's opener once: it moves into the package folder's
// "started" folder first, so that the next start of the program runs as usual.
uint8_t UpdaterStartPackage(const char* packageFolder, const char* packageFile, const char* /*programFolder*/,
                            const char* /*programFile*/)
{
  const QDir folder(Text(packageFolder));
  const QString name = QFileInfo(Text(packageFile)).fileName();
  const QString package = folder.filePath(name);
  if (name.isEmpty() || !QFileInfo(package).isFile() || !folder.mkpath(u"started"_s))
    return 0;
  const QString started = folder.filePath(u"started/"_s + name);
  QFile::remove(started);
  if (!QFile::rename(package, started))
    return 0;
  if (QProcess::startDetached(u"xdg-open"_s, {started}))
    return 1;
  QFile::rename(started, package);
  return 0;
}

} // namespace Engine
