// The program's keyring module, libdeverir-keyring.so: the desktop's Secret Service through
// QtKeychain, kept out of the program so that its libraries load with the first request for the
// key of the saved passwords, not before the first window. Both functions run a request to its
// end on the calling thread; every call must come from one and the same thread.
#pragma once

#include <QByteArray>

inline constexpr char KeyringModuleFileName[] = "libdeverir-keyring.so";

// Reads the key into key (empty when the keyring holds none); false when the keyring did not
// answer.
using TKeyringModuleRead = bool (*)(QByteArray* key);
inline constexpr char KeyringModuleReadName[] = "deverir_keyring_read";
// Stores key; false when the keyring did not keep it.
using TKeyringModuleWrite = bool (*)(const QByteArray* key);
inline constexpr char KeyringModuleWriteName[] = "deverir_keyring_write";
