#include "platform/LibraryFolder.h"

#include <QFileInfo>

namespace {

QString& OverriddenFolder()
{
  static QString folder;
  return folder;
}

QString ExecutableFolder() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath(); }

} // namespace

QString LibraryFolder()
{
  const QString& folder = OverriddenFolder();
  return folder.isEmpty() ? ExecutableFolder() : folder;
}

void SetLibraryFolder(const QString& folder) { OverriddenFolder() = folder; }
