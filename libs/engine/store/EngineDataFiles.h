// The engine's files in the user's data folder ($XDG_DATA_HOME/deverir-dravent): where they live,
// which names may become a file there, and how a file's times are written.
//
// Threads: any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QByteArray;
class QDateTime;
class QFileInfo;
class QJsonObject;

namespace Engine {

// The data folder, without a trailing separator.
QString EngineDataFolder();
// Why path names no file (folder false) or no folder (folder true) that can be read, in the
// user's language and naming the path: none given, missing, of the other kind, unreadable. Empty
// when it can be read.
QString UnreadablePathError(const QString& path, bool folder);
// Whether name may name a file of the data folder: not empty, no path separator, NUL character or
// "..". Otherwise error says why, calling the object by noun ("query", "snippet").
[[nodiscard]] bool CheckDataFileName(const QString& noun, const QString& name, QString& error);
// A file's time as the engine's objects hold it: local, "yyyy-MM-dd HH:mm:ss"; empty for an
// invalid time.
QString FileTimeText(const QDateTime& time);
// The JSON object a data file holds; otherwise error says what is wrong with the text ("… at byte
// n.", "it holds no JSON object.").
[[nodiscard]] bool ReadDataFileObject(const QByteArray& text, QJsonObject& root, QString& error);

// Writes the file of an object whole, making its folder: a reader sees the old text or the new
// one, never a part. Otherwise error says why, calling the object by noun and name ("The snippet
// "x" cannot be saved to "path": …").
[[nodiscard]] bool WriteDataFile(const QString& folder, const QString& path, const QByteArray& text,
                                 const QString& noun, const QString& name, QString& error);

// What a folder read makes of one file: whether it took the file's text, else why not.
using TDataFileReader = std::function<bool(const QFileInfo& file, const QByteArray& text, QString& error)>;
// Hands each file of folder whose name ends in suffix to read, by name, case-blind; a folder that
// is not there holds none. A folder or file that cannot be read, or a file read does not take,
// adds a line to errors that names it, calling the objects by noun ("The snippet folder "…" cannot
// be read.", "The snippet file "…" cannot be read: …").
void ReadDataFolder(const QString& folder, const QString& suffix, const QString& noun, QStringList& errors,
                    const TDataFileReader& read);

} // namespace Engine
