/*
 * Redirects both settings stores through the XDG variables, then gives tests the files' paths and
 * the user file's raw bytes.
 */
#include "src/platform/TemporaryRegistry.h"

#include "platform/DeverirRegistry.h"

#include <QFile>

using namespace Qt::StringLiterals;

TTemporaryRegistry::TTemporaryRegistry()
{
  FEnvironment.Set("XDG_CONFIG_HOME", QFile::encodeName(FFolder.path() + u"/config"_s));
  FEnvironment.Set("XDG_CONFIG_DIRS", QFile::encodeName(FFolder.path() + u"/system"_s));
}

QString TTemporaryRegistry::UserFile() const { return TDeverirRegistry::FileName(TRegRoot::CurrentUser); }

// The "/system" part must match the XDG_CONFIG_DIRS value set in the constructor.
QString TTemporaryRegistry::MachineFile() const { return FFolder.path() + u"/system/deverir-dravent/registry.conf"_s; }

QByteArray TTemporaryRegistry::UserFileBytes() const
{
  QFile file(UserFile());
  // A file that cannot be opened reads like an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
