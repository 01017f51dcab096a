// The engine's files in the user's data folder ($XDG_DATA_HOME/deverir-dravent): where they live,
// which names may become a file there, and how a file's times are written.
//
// Threads: any thread.
#pragma once

#include <QString>

class QByteArray;
class QDateTime;
class QJsonObject;

namespace Engine {

// The data folder, without a trailing separator.
QString EngineDataFolder();
// Whether name may name a file of the data folder: not empty, no path separator, NUL character or
// "..". Otherwise error says why, calling the object by noun ("query", "snippet").
[[nodiscard]] bool CheckDataFileName(const QString& noun, const QString& name, QString& error);
// A file's time as the engine's objects hold it: local, "yyyy-MM-dd HH:mm:ss"; empty for an
// invalid time.
QString FileTimeText(const QDateTime& time);
// The JSON object a data file holds; otherwise error says what is wrong with the text ("… at byte
// n.", "it holds no JSON object.").
[[nodiscard]] bool ReadDataFileObject(const QByteArray& text, QJsonObject& root, QString& error);

} // namespace Engine
