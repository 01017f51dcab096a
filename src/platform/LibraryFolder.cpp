#include "platform/LibraryFolder.h"

#include <QFileInfo>

namespace {

QString& OverriddenFolder()
{
  static QString folder;
  return folder;
}

// The executable stays where it started: its folder is resolved once, not at every cloud request.
const QString& ExecutableFolder()
{
  static const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return folder;
}

} // namespace

QString LibraryFolder()
{
  const QString& folder = OverriddenFolder();
  return folder.isEmpty() ? ExecutableFolder() : folder;
}

void SetLibraryFolder(const QString& folder) { OverriddenFolder() = folder; }
