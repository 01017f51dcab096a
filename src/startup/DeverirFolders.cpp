/*
 * Builds the data folder's path under the user's documents; it does not create the folder.
 */
#include "startup/DeverirFolders.h"

#include <QDir>
#include <QStandardPaths>

QString DataFolder()
{
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(documents).filePath(QStringLiteral("Deverir Orvanta")) + u'/';
}
