// Encrypted SQLite database files, read and written through the SQLCipher library. Qt's SQLite
// driver is bound to the plain SQLite library, whose function names the cipher library shares, so
// the cipher library is loaded on its own (its names reach no other library and none reach it) and
// reached through a Qt SQL driver of the engine's, registered under CipherSqliteDriverName. The
// key is the connection's password; a wrong key fails the open with the library's own reason.
#pragma once

#include <QString>

namespace Engine {

inline constexpr const char16_t* CipherSqliteDriverName = u"DEVERIR_SQLCIPHER";

// Registers the driver when the cipher library can be loaded; false (with the reason) when it
// cannot. Safe to call from any thread, any number of times.
bool RegisterCipherSqliteDriver(QString& error);

} // namespace Engine
