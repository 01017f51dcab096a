/*
 * Works out where the engine's data files live, which names and paths may be used, and moves whole
 * file texts in and out. Failures come back as text instead of exceptions: an empty result means
 * success in UnreadablePathError, while the bool functions fill error only when they return false.
 * ReadDataFolder opens each file and hands its text to the caller's reader, which can pass it to
 * ReadDataFileObject. Nothing here keeps state between calls.
 */
#include "store/EngineDataFiles.h"

#include "store/EngineCallbacks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Engine {

QString EngineDataFolder()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/deverir-dravent"_s;
}

QString UnreadablePathError(const QString& path, bool folder)
{
  const QString shown = QDir::toNativeSeparators(path);
  // A blank path is caught first, because the later messages would have no name to show. The tests
  // then run from missing to wrong kind to unreadable, so the text gives the first cause that
  // applies.
  if (path.trimmed().isEmpty())
    return LocaliseText(folder ? u"No folder is given."_s : u"No file is given."_s);
  const QFileInfo info(path);
  if (!info.exists())
    return LocaliseText(folder ? u"The folder %1 does not exist."_s : u"The file %1 does not exist."_s).arg(shown);
  if (folder ? !info.isDir() : !info.isFile())
    return LocaliseText(folder ? u"%1 is no folder."_s : u"%1 is no file."_s).arg(shown);
  if (!info.isReadable())
    return LocaliseText(folder ? u"The folder %1 cannot be read."_s : u"The file %1 cannot be read."_s).arg(shown);
  return {};
}

bool CheckDataFileName(const QString& noun, const QString& name, QString& error)
{
  // The name is refused, never altered. The ".." test matches anywhere, so "a..b" fails as well as
  // "..". QChar() is the NUL character, shown in the message as the two characters \0.
  if (name.trimmed().isEmpty())
    error = u"A %1 needs a name."_s.arg(noun);
  else if (name.contains(u'/') || name.contains(u'\\'))
    error = u"The %1 name \"%2\" contains a path separator."_s.arg(noun, name);
  else if (name.contains(QChar()))
    error = u"The %1 name \"%2\" contains a NUL character."_s.arg(noun, QString(name).replace(QChar(), u"\\0"_s));
  else if (name.contains(u".."_s))
    error = u"The %1 name \"%2\" contains \"..\"."_s.arg(noun, name);
  else
    return true;
  return false;
}

QString FileTimeText(const QDateTime& time)
{
  return time.isValid() ? time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

bool ReadDataFileObject(const QByteArray& text, QJsonObject& root, QString& error)
{
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    // A fragment, not a full sentence: it fits after the colon of the line ReadDataFolder builds.
    // root stays untouched on failure.
    error = u"%1 at byte %2."_s.arg(parseError.errorString()).arg(parseError.offset);
    return false;
  }
  if (!document.isObject()) {
    error = u"it holds no JSON object."_s;
    return false;
  }
  root = document.object();
  return true;
}

bool WriteDataFile(const QString& folder, const QString& path, const QByteArray& text, const QString& noun,
                   const QString& name, QString& error)
{
  // The result is not tested, since a folder that could not be made shows up as a failed open
  // below.
  QDir().mkpath(folder);
  // QSaveFile writes to a temporary file and puts it in place of path at commit. Leaving before
  // commit discards the new text and keeps the old file.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(text) >= 0 && file.commit())
    return true;
  error = u"The %1 \"%2\" cannot be saved to \"%3\": %4"_s.arg(noun, name, path, file.errorString());
  return false;
}

void ReadDataFolder(const QString& folder, const QString& suffix, const QString& noun, QStringList& errors,
                    const TDataFileReader& read)
{
  const QDir dir(folder);
  if (!dir.exists())
    return;
  if (!dir.isReadable()) {
    errors << u"The %1 folder \"%2\" cannot be read."_s.arg(noun, dir.path());
    return;
  }
  for (const QFileInfo& info : dir.entryInfoList({u"*"_s + suffix}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    QFile file(info.absoluteFilePath());
    // Declared per file, so one file's reason cannot appear in the next file's line; a failed file
    // does not stop the loop.
    QString error;
    if (!file.open(QIODevice::ReadOnly))
      error = file.errorString();
    else if (read(info, file.readAll(), error))
      continue;
    errors << u"The %1 file \"%2\" cannot be read: %3"_s.arg(noun, info.absoluteFilePath(), error);
  }
}

} // namespace Engine
