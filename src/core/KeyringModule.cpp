// The keyring module's two functions over QtKeychain (see KeyringModule.h).
#include "core/KeyringModule.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

#include <type_traits>

namespace {

const QString KeyringService = QStringLiteral("deverir-dravent");
const QString KeyringEntry = QStringLiteral("engine-secret-key");

// Runs the job to its end on this thread. The job never falls back to a plain file of its own.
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

} // namespace

extern "C" Q_DECL_EXPORT bool deverir_keyring_read(QByteArray* key)
{
  QKeychain::ReadPasswordJob job(KeyringService);
  RunToEnd(job);
  if (job.error() == QKeychain::EntryNotFound)
    *key = QByteArray();
  else if (job.error() == QKeychain::NoError)
    *key = job.binaryData();
  else
    return false;
  return true;
}

extern "C" Q_DECL_EXPORT bool deverir_keyring_write(const QByteArray* key)
{
  QKeychain::WritePasswordJob job(KeyringService);
  job.setBinaryData(*key);
  RunToEnd(job);
  return job.error() == QKeychain::NoError;
}

// The program calls them through these types.
static_assert(std::is_same_v<decltype(&deverir_keyring_read), TKeyringModuleRead>);
static_assert(std::is_same_v<decltype(&deverir_keyring_write), TKeyringModuleWrite>);
