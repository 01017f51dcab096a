// Encrypted SQLite database files, read and written through the SQLCipher library. Qt's SQLite
// driver is bound to the plain SQLite library, whose function names the cipher library shares, so
// the cipher library is loaded on its own (its names reach no other library and none reach it) and
// reached through a Qt SQL driver of the engine's, registered under CipherSqliteDriverName. The
// key is the connection's password; a wrong key fails the open with the library's own reason.
#pragma once

#include <QString>
#include <QStringList>

class QSqlDriver;

namespace Engine {

inline constexpr const char16_t* CipherSqliteDriverName = u"DEVERIR_SQLCIPHER";

// Registers the driver when the cipher library can be loaded; false (with the reason) when it
// cannot. Safe to call from any thread, any number of times.
bool RegisterCipherSqliteDriver(QString& error);

// Loads the cipher library local to itself and bound to its own functions first (null when it is
// not installed), for the driver and for anything that writes such files directly.
void* OpenCipherLibrary();

// The file formats the loaded library reads and writes, by the names a connection keeps: the
// library's own format first, then the older ones, whose names say "legacy". Empty when the
// library is not installed.
QStringList CipherSchemeNames();

// Serves the list of those names to the connection dialog.
void RegisterCipherSchemeList();

// The driver's connect options for a format name (empty: the library's own format) and a page
// size (0: the format's own; other values are taken for the legacy formats only). False with the
// reason for a name the library does not offer or a page size that is none.
bool CipherConnectOptions(const QString& scheme, int legacyPageSize, QStringList& options, QString& error);

// The cipher library's own functions for a connection of the cipher driver; none of the plain
// library's functions may be given that connection.
struct TCipherSqliteNative {
  void* Connection = nullptr;
  void (*ProgressHandler)(void*, int, int (*)(void*), void*) = nullptr;
  int (*DbConfig)(void*, int, ...) = nullptr;
};
// Nothing (all nil) when the driver is not the cipher driver or holds no open connection.
TCipherSqliteNative CipherSqliteNativeOf(const QSqlDriver* driver);

// Makes a new encrypted database file under the key with the connect options; empty on success,
// else why not. An existing file is left as it is and refused.
QString CreateCipherSqliteFile(const QString& path, const QString& key, const QStringList& options);

} // namespace Engine
