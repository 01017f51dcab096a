/*
 * Passes the program's paths, skipped version and proxy options to the update library, and hands
 * it a package that waits on disk. InitializeUpdater and StartPendingUpdate both take the folder
 * and the file name from GetUpdatesFolder and BuildUpdatePackageFileName, so the place told to the
 * library is the place checked for a package. Text crosses as UTF-8, and the library is called
 * only when its load state is lsLoaded.
 */
#include "startup/UpdateRoutines.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/KestrEncoding.h"
#include "core/StoredSecrets.h"
#include "engine/LibUpdater.h"
#include "model/UsageStatistics.h"
#include "platform/DeverirRegistry.h"

#include "ProductInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool UpdaterLoaded() { return LibUpdaterLoadState() == lsLoaded; }

// Callers take constData() from the returned temporary, which lives until the library call it is
// an argument of has returned.
QByteArray Utf8(const QString& text) { return StringToBytes(text, CP_UTF8); }

// The package path, or empty while the data folder is unknown: a bare file name would be
// looked for in whatever the working folder happens to be.
QString PendingPackagePath()
{
  const QString folder = GetUpdatesFolder();
  if (!QDir::isAbsolutePath(folder))
    return {};
  return QDir(folder).filePath(BuildUpdatePackageFileName());
}

// The version the user chose to skip, written by the update dialog; empty when none.
QString SkippedVersion()
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(ProductKey + u"\\Update"_s))
    return QString();
  return reg.ReadString(u"AutoSkipVersion"_s).value_or(QString());
}

} // namespace

QString GetUpdatesFolder()
{
  const QString folder = DataFolders.DataFolder;
  // cleanPath drops a trailing delimiter: "/data/x/" becomes "/data/x".
  return folder.isEmpty() ? folder : QDir::cleanPath(folder);
}

QString BuildUpdatePackageFileName() { return u"orvanta%1_en_x64_update.zip"_s.arg(ProductVersionMajor); }

bool StartPendingUpdate()
{
  if (!UpdaterLoaded())
    return false;
  const QString package = PendingPackagePath();
  // isFile is false for a missing file and for a folder of that name, so neither reaches the
  // library.
  if (package.isEmpty() || !QFileInfo(package).isFile())
    return false;
  const QFileInfo program(QCoreApplication::applicationFilePath());
  return LibUpdater::updaterStartPackage(Utf8(GetUpdatesFolder()).constData(),
                                         Utf8(BuildUpdatePackageFileName()).constData(),
                                         Utf8(IncludeTrailingPathDelimiter(program.absolutePath())).constData(),
                                         Utf8(program.fileName()).constData()) != 0;
}

void InitializeUpdater()
{
  if (!UpdaterLoaded())
    return;
  // With no version skipped the argument is an empty string, not a null pointer.
  LibUpdater::updaterSetup("qd", "f", "en", 1, 3, 0, 8, Utf8(SkippedVersion()).constData(),
                           Utf8(GetUpdatesFolder()).constData(), Utf8(BuildUpdatePackageFileName()).constData());
}

void ApplyUpdaterProxySettings()
{
  if (!UpdaterLoaded())
    return;
  const TDeverirOptions& options = DeverirOptions;
  // Any type other than CURLPROXY_HTTP goes out as SOCKS5.
  const char* proxyType = options.DeverirProxyType == CURLPROXY_HTTP ? "HTTP" : "SOCKS5";
  const QByteArray password = EngineEncryptedText(DecryptUserSecret(options.DeverirProxyPassword));
  LibUpdater::updaterSetProxy(options.DeverirUseProxy, proxyType, Utf8(options.DeverirProxyHost).constData(),
                              options.DeverirProxyPort, Utf8(options.DeverirProxyUsername).constData(),
                              password.constData());
  LibUpdater::updaterSetVerifyCA(options.DeverirVerifyCA);
}

void NotifyUpdaterOnQuit()
{
  if (UpdaterLoaded())
    LibUpdater::updaterQuit();
}
