// The desktop's Secret Service as the keeping place of the engine's key, through QtKeychain.
#include "core/StoredSecrets.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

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

std::optional<QByteArray> ReadKeyringKey()
{
  QKeychain::ReadPasswordJob job(KeyringService);
  RunToEnd(job);
  if (job.error() == QKeychain::EntryNotFound)
    return QByteArray();
  if (job.error() != QKeychain::NoError)
    return std::nullopt;
  return job.binaryData();
}

bool WriteKeyringKey(const QByteArray& key)
{
  QKeychain::WritePasswordJob job(KeyringService);
  job.setBinaryData(key);
  RunToEnd(job);
  return job.error() == QKeychain::NoError;
}

} // namespace

TSecretKeyring DesktopSecretKeyring() { return {ReadKeyringKey, WriteKeyringKey}; }
