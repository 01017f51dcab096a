// Saved connections named by URIs of this program:
//
//   deverir://bi@connection/<kind>?name=<name>&host=<host>&port=<port>&user=<user>&database=<db>
//
// <kind> is one of "mysql", "mariadb", "postgresql", "oracle", "sqlserver", "sqlite", "mongodb",
// "redis", "odbc", "snowflake", "dameng"; "database" is the initial database, or the database
// file of SQLite. A URI never carries a password: one that is made may hold an empty "password"
// slot for its reader to fill, and a password that a URI brings is never taken. Opening such a
// URI adds the connection to the user's saved connections, where the password is asked for when
// it connects.
//
// Threads: any thread.
#pragma once

#include "sql/EngineServers.h"

#include <QString>

#include <optional>

namespace Engine {

struct TConnectionUri {
  TServerKind Kind = TServerKind::MySql;
  QString Name, Host, User, Database;
  uint32_t Port = 0;
};

// The URI of a saved connection; without hostInfo it names neither host and port nor a database
// file. Empty for anything but a connection.
QString ConnectionUri(TDeverirHandle server, bool hostInfo, bool passwordSlot, const QString& scheme);
// The connection a URI names; nothing, and the reason, when the text is not such a URI or a part
// of it cannot be taken: an unknown kind, a port out of range, a database file that is not an
// absolute, clean path.
std::optional<TConnectionUri> ParseConnectionUri(const QString& uri, QString& error);
// Adds the connection to the context's saved connections under its name, made unique among
// them; its handle, or nil with the reason.
TDeverirHandle AddConnectionFromUri(TDeverirHandle context, const TConnectionUri& connection, QString& error);
// Shows the reason a URI was refused through the program's error callback.
void ShowUriError(const QString& message);
// Takes a URI of this program that names a connection; refuses any other text, and any URI asked
// for under a feature (features: a string vector of feature names, nil for none), with the reason.
uint8_t HandleConnectionURIForFeatures(TDeverirHandle context, const char* uri, TDeverirHandle features,
                                       void* userInfo);
// Shows the error a browser brought back with a URI; false, and nothing shown, when it brought none.
bool RefuseUriWithError(const char* errorCode, const char* errorMessage);

} // namespace Engine
