/*
 * Finds names on this machine that a user can pick for a connection. ObtainTNSNames takes the
 * paths from TnsNamesOraCandidates and hands the first file found to ParseTnsNames; the driver
 * filter works alone on the list it is given.
 */
#include "shell/ConnectionClientLookups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTextStream>

using namespace Qt::StringLiterals;

QStringList TnsNamesOraCandidates(const QString& clientLibraryPath)
{
  if (clientLibraryPath.trimmed().isEmpty())
    return {};
  QString home = QFileInfo(clientLibraryPath).absolutePath();
  // A library in /opt/client/bin gives /opt/client as the home.
  if (QFileInfo(home).fileName().compare(u"bin"_s, Qt::CaseInsensitive) == 0)
    home = QFileInfo(home).absolutePath();
  if (QDir(home).isRoot())
    return {};
  const QDir dir(home);
  return {dir.filePath(u"network/admin/tnsnames.ora"_s), dir.filePath(u"net80/admin/tnsnames.ora"_s)};
}

QStringList ParseTnsNames(const QString& text)
{
  QStringList names;
  QString pending;
  qsizetype opened = 0, closed = 0;
  for (const QString& raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    pending += line;
    opened += line.count(u'(');
    closed += line.count(u')');
    // For "ORCL =" followed by "(A=(B=c))" the first line counts 0 and 0 and stays pending; the
    // second makes 2 and 2, which ends the entry named ORCL.
    if (opened == closed && opened > 0) {
      // A block without "=" names nothing, and is listed as such.
      const qsizetype equals = pending.indexOf(u'=');
      names.append(equals < 0 ? QString() : pending.left(equals).trimmed());
      pending.clear();
      opened = closed = 0;
    }
  }
  return names;
}

QStringList ObtainTNSNames(const QString& clientLibraryPath)
{
  for (const QString& candidate : TnsNamesOraCandidates(clientLibraryPath)) {
    if (!QFileInfo(candidate).isFile())
      continue;
    QFile file(candidate);
    // The first existing file decides: if it cannot be opened, the next candidate is not tried.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      return {};
    QTextStream stream(&file);
    // A byte-order mark chooses the encoding; without one the file is read as the system's.
    stream.setEncoding(QStringConverter::System);
    stream.setAutoDetectUnicode(true);
    return ParseTnsNames(stream.readAll());
  }
  return {};
}

QStringList SqlServerNativeClientDrivers(const QStringList& installedDrivers)
{
  static const QRegularExpression odbcDriver(u"ODBC DRIVER[A-Za-z0-9 ]+SQL SERVER"_s);
  QStringList drivers;
  for (const QString& driver : installedDrivers) {
    const QString upper = driver.toUpper();
    // Both tests run on the upper-case copy, while the driver's own spelling is returned.
    if (upper.startsWith(u"SQL SERVER NATIVE CLIENT "_s) || odbcDriver.match(upper).hasMatch())
      drivers.append(driver);
  }
  return drivers;
}
