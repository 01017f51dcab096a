// The desktop's Secret Service as the keeping place of the engine's key, through QtKeychain.
#include "core/StoredSecrets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <mutex>

namespace {

const QString KeyringService = QStringLiteral("deverir-dravent");
const QString KeyringEntry = QStringLiteral("engine-secret-key");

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

// Runs the job to its end on the keyring's thread. The job never falls back to a plain file of
// its own.
void RunToEnd(QKeychain::Job& job)
{
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  job.setKey(KeyringEntry);
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  job.start();
  if (!finished)
    loop.exec();
}

std::optional<QByteArray> ReadKeyringKey()
{
  std::optional<QByteArray> key;
  RunOnKeyringThread([&] {
    QKeychain::ReadPasswordJob job(KeyringService);
    RunToEnd(job);
    if (job.error() == QKeychain::EntryNotFound)
      key = QByteArray();
    else if (job.error() == QKeychain::NoError)
      key = job.binaryData();
  });
  return key;
}

bool WriteKeyringKey(const QByteArray& key)
{
  bool written = false;
  RunOnKeyringThread([&] {
    QKeychain::WritePasswordJob job(KeyringService);
    job.setBinaryData(key);
    RunToEnd(job);
    written = job.error() == QKeychain::NoError;
  });
  return written;
}

} // namespace

TSecretKeyring DesktopSecretKeyring() { return {ReadKeyringKey, WriteKeyringKey}; }
