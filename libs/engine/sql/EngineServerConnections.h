// The live connections of saved connections: one executor per connection and database, opened
// from the connection's active settings (the password deciphered only here, in memory) and kept
// open until the connection is closed. PostgreSQL opens each database on a connection of its
// own; the other kinds have one.
//
// Threads: every member may be called from any thread, but not from inside work running on one
// of the executors.
#pragma once

#include "sql/EngineConnections.h"
#include "sql/EngineRedisClient.h"
#include "sql/EngineServers.h"

#include "cc_engine.h"

#include <QString>

#include <memory>

namespace Engine {

// The connection settings of a saved connection for one of its databases (empty: the one its
// settings name); an error that names the connection and the cause when there are none.
bool ServerConnectionSettings(TDeverirHandle server, const QString& database, TConnectionSettings& settings,
                              QString& error);

// The connection settings of an ODBC connection's saved values: its data source by name, else
// its connection string read member by member (ParseOdbcSource: any keyword but the data source,
// driver, server, port, database and user is refused), and a password in the string refused as
// well, since it belongs in the password setting, which is kept enciphered. The user of the
// settings, when given, takes the place of the string's. False with the reason in error.
bool OdbcSavedSettings(const QString& dataSource, const QString& connectionString, const QString& user,
                       const QString& password, TConnectionSettings& settings, QString& error);

// The driver's connect options of a connection's settings object (its active settings or a
// dirty copy): MySQL/MariaDB's connection, read and write timeouts and socket file (UNIX_SOCKET;
// useSocket tells that the host and port give way to it); other kinds' settings keep none. A socket file that the
// driver's option list cannot hold (";" in it) is refused with the reason in error.
bool DriverConnectOptions(TServerKind kind, TDeverirHandle settings, QStringList& options, bool& useSocket,
                          QString& error);

// The open executor of the connection's database, connecting when it is not open; nil and an
// error naming the connection and the cause when it cannot connect.
std::shared_ptr<TConnectionExecutor> ServerExecutor(TDeverirHandle server, const QString& database, QString& error);
// A connection of the caller's own to the connection's database, shared with nobody and closed
// when the last owner lets it go; nil and an error as above.
std::shared_ptr<TConnectionExecutor> ServerSessionExecutor(TDeverirHandle server, const QString& database,
                                                           QString& error);
bool IsServerConnected(TDeverirHandle server);
// Closes every database of the connection.
void CloseServerConnections(TDeverirHandle server);
// Closes one database of the connection (empty: the one its settings name).
void CloseServerDatabase(TDeverirHandle server, const QString& database);

// A connection whose settings do not save the password has it asked each session: the typed
// password is kept in memory for the connection until it closes, and used in place of the
// saved one. An encrypted SQLite file's password is its key.
bool NeedsSessionPassword(TDeverirHandle server);
// The settings' numbers of the kind's password asked each session and of its "save" flag.
int32_t SessionPasswordProperty(TServerKind kind);
int32_t SessionSavePasswordProperty(TServerKind kind);
void SetSessionPassword(TDeverirHandle server, const QString& password);
void ForgetSessionPassword(TDeverirHandle server);
// The password typed this session for the connection; empty when none was.
QString SessionPassword(TDeverirHandle server);
// Host, port and user of the connection's active settings, as a password dialog shows them.
void ServerLoginOf(TDeverirHandle server, QString& host, int& port, QString& user);
// A Redis connection holds no SQL executor: opening one connects (and authenticates) once to
// prove its address and password, after which it counts as open until it is closed. False with
// an error naming the connection and the server's or the network's words.
[[nodiscard]] bool OpenRedisServer(TDeverirHandle server, QString& error);
// Where a Redis connection reaches its server: host, port, and the password typed this session
// or saved (none when neither is set).
[[nodiscard]] bool RedisServerAddress(TDeverirHandle server, TRedisAddress& address, QString& error);
// The client connected (and authenticated) to the connection's Redis server; false with an error
// naming the connection and the server's or the network's words.
[[nodiscard]] bool ConnectRedisServer(TDeverirHandle server, TRedisClient& client, QString& error);

// The connection of an object: the object itself, or the one it belongs to; nil for neither.
TDeverirHandle ServerOf(TDeverirHandle object);

// "Cannot read \"Sales\": …", the text every failure of a connection's work begins with.
QString ServerErrorText(TDeverirHandle server, const QString& cause);
// The name of an object (property 0), empty for one that is gone.
QString ObjectNameOf(TDeverirHandle object);

} // namespace Engine
