#include "store/EngineDataFiles.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Engine {

QString EngineDataFolder()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/deverir-dravent"_s;
}

bool CheckDataFileName(const QString& noun, const QString& name, QString& error)
{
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

} // namespace Engine
