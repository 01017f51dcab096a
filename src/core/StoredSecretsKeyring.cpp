// The desktop's Secret Service as the keeping place of the engine's key, through the keyring
// module, which the first request loads.
#include "core/KeyringModule.h"
#include "core/StoredSecrets.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QThread>

#include <mutex>

namespace {

// The thread that every request to the Secret Service runs on, started with the first request
// and ended with the application object. QtKeychain hands its jobs on one by one through an
// object that lives on the thread of the first job, so every job must run on that same thread.
struct TKeyringThread {
  std::mutex Lock;
  QThread* Thread = nullptr;
  // Lives on the thread; the requests are posted to it.
  QObject* Receiver = nullptr;
};

TKeyringThread& KeyringThread()
{
  static TKeyringThread keyring;
  return keyring;
}

void EndKeyringThread()
{
  TKeyringThread& keyring = KeyringThread();
  const std::lock_guard guard(keyring.Lock);
  keyring.Thread->quit();
  keyring.Thread->wait();
  delete keyring.Receiver;
  delete keyring.Thread;
  keyring.Receiver = nullptr;
  keyring.Thread = nullptr;
}

// Runs the request on the keyring's thread and waits for it; false without an application
// object. The calling thread runs no event loop meanwhile, so nothing else of the caller's runs
// in the middle of its request; requests from several threads run one after the other.
bool RunOnKeyringThread(const std::function<void()>& request)
{
  if (!QCoreApplication::instance())
    return false;
  TKeyringThread& keyring = KeyringThread();
  const std::lock_guard guard(keyring.Lock);
  if (!keyring.Thread) {
    keyring.Thread = new QThread;
    keyring.Thread->setObjectName(QStringLiteral("Keyring"));
    keyring.Receiver = new QObject;
    keyring.Receiver->moveToThread(keyring.Thread);
    keyring.Thread->start();
    qAddPostRoutine(EndKeyringThread);
  }
  return QMetaObject::invokeMethod(keyring.Receiver, request, Qt::BlockingQueuedConnection);
}

// The module's functions, loaded on the first request; nil when the module cannot be loaded, and
// then the keyring does not answer.
struct TKeyringModuleFunctions {
  TKeyringModuleRead Read = nullptr;
  TKeyringModuleWrite Write = nullptr;
};

const TKeyringModuleFunctions& KeyringModuleFunctions()
{
  static const TKeyringModuleFunctions functions = [] {
    QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1StringView(KeyringModuleFileName)));
    TKeyringModuleFunctions resolved;
    if (!module.load()) {
      qWarning().noquote() << "The desktop's keyring cannot be used:" << module.errorString();
      return resolved;
    }
    resolved.Read = reinterpret_cast<TKeyringModuleRead>(module.resolve(KeyringModuleReadName));
    resolved.Write = reinterpret_cast<TKeyringModuleWrite>(module.resolve(KeyringModuleWriteName));
    return resolved;
  }();
  return functions;
}

std::optional<QByteArray> ReadKeyringKey()
{
  std::optional<QByteArray> key;
  RunOnKeyringThread([&] {
    QByteArray read;
    if (const TKeyringModuleRead readKey = KeyringModuleFunctions().Read; readKey && readKey(&read))
      key = read;
  });
  return key;
}

bool WriteKeyringKey(const QByteArray& key)
{
  bool written = false;
  RunOnKeyringThread([&] {
    const TKeyringModuleWrite writeKey = KeyringModuleFunctions().Write;
    written = writeKey && writeKey(&key);
  });
  return written;
}

} // namespace

TSecretKeyring DesktopSecretKeyring() { return {ReadKeyringKey, WriteKeyringKey}; }
