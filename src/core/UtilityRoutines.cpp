/*
 * Hands files and addresses to the desktop or starts them as detached programs, and splits file
 * names from their extensions.
 */
#include "core/UtilityRoutines.h"

#include "core/MessageBoxes.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

void ShellOpen(const QString& file, const QString& parameters, const QString& directory)
{
  if (parameters.isEmpty())
    QDesktopServices::openUrl(QUrl::fromUserInput(file, directory, QUrl::AssumeLocalFile));
  else
    QProcess::startDetached(file, QProcess::splitCommand(parameters), directory);
}

void OpenLocalPathOrTell(const QString& path, const QString& failure)
{
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    ShowErrorBox(failure);
}

// "/" separates folders here as "\" does on Windows, so a dot in a folder name is no extension.
void SplitFileExtension(const QString& name, QString& base, QString& extension)
{
  // "archive.tar.gz" gives "archive.tar" and ".gz"; "dir.d/file" stops at the slash and has no
  // extension. The name must not be the same object as base, which is written first.
  qsizetype last = name.size() - 1;
  while (last >= 0 && !u"./\\:"_s.contains(name[last]))
    --last;
  if (last >= 0 && name[last] == u'.') {
    base = name.left(last);
    extension = name.mid(last);
  } else {
    base = name;
    extension.clear();
  }
}
