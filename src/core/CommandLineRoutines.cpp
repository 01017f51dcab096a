/*
 * Judges command line input by its form alone: a workspace path by its ending, a URI by its
 * scheme, both regardless of letter case.
 */
#include "core/CommandLineRoutines.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

QString WorkspacePathOfCommandLine(const QStringList& arguments)
{
  if (arguments.size() != 1)
    return {};
  const QString& path = arguments.first();
  const bool workspace =
    path.endsWith(u".qbi"_s, Qt::CaseInsensitive) || path.endsWith(u".qcharts"_s, Qt::CaseInsensitive);
  // A relative path is resolved against the current directory; the file need not exist.
  return workspace ? QFileInfo(path).absoluteFilePath() : QString();
}

bool IsShellOpenableUri(const QString& uri)
{
  // Strict parsing makes a malformed URI invalid instead of repairing it.
  const QUrl url(uri, QUrl::StrictMode);
  const QString scheme = url.scheme();
  return url.isValid() &&
         (scheme.compare(u"http"_s, Qt::CaseInsensitive) == 0 || scheme.compare(u"https"_s, Qt::CaseInsensitive) == 0);
}
