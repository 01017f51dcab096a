/*
 * Reaches SSH tunnels through a module that is loaded when a tunnel object is made. The
 * constructor gets a session from it or keeps the reason there is none, and Open hands that reason
 * back. The other calls pass through to the session; without one they do nothing, or answer port
 * 0.
 */
#include "sql/EngineSshTunnel.h"

#include "ssh/SshTunnelModule.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The SSH module beside the engine library.
QString DefaultSshModuleFile()
{
  // The function's own address leads dladdr to the library that holds it, so the module is found
  // wherever the engine is installed.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&DefaultSshModuleFile), &info) || !info.dli_fname)
    return QLatin1StringView(SshModuleFileName);
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + QLatin1StringView(SshModuleFileName);
}

// A new session of the module, loaded on the first call (it stays loaded); nil and why when the
// module or libssh cannot be loaded.
TSshTunnelSession* NewSshSession(const QString& moduleFile, QString& error)
{
  const QString file = moduleFile.isEmpty() ? DefaultSshModuleFile() : moduleFile;
  // RTLD_NOW binds the module's symbols here, so an unresolved one fails the load and not a later
  // call.
  void* module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  const auto newTunnel =
    module ? reinterpret_cast<TSshModuleNewTunnel>(dlsym(module, SshModuleNewTunnelName)) : TSshModuleNewTunnel();
  if (newTunnel)
    return newTunnel();
  error = u"SSH tunnels are not available: the SSH library (libssh) cannot be loaded: %1"_s.arg(
    QString::fromLocal8Bit(dlerror()));
  return nullptr;
}

} // namespace

QString SshKnownHostsFile()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/deverir-dravent/known_hosts"_s;
}

// FLoadError must stay declared before FSession, because it is written while FSession is being
// initialised.
TSshTunnel::TSshTunnel(const QString& moduleFile) : FSession(NewSshSession(moduleFile, FLoadError)) {}

// Defined where TSshTunnelSession is complete, which unique_ptr needs to delete it.
TSshTunnel::~TSshTunnel() = default;

QString TSshTunnel::Open(const TSshTunnelSettings& given, const TSshHostKeyQuestion& question)
{
  if (!FSession)
    return FLoadError;
  TSshTunnelSettings settings = given;
  if (settings.KnownHostsFile.isEmpty())
    settings.KnownHostsFile = SshKnownHostsFile();
  return FSession->Open(settings, question);
}

int TSshTunnel::LocalPort() const { return FSession ? FSession->LocalPort() : 0; }

void TSshTunnel::Cancel()
{
  if (FSession)
    FSession->Cancel();
}

void TSshTunnel::Close()
{
  if (FSession)
    FSession->Close();
}

} // namespace Engine
