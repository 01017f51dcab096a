// Scrambling of the secrets the program keeps itself (the proxy password): Blowfish in a
// ciphertext-stealing chain under a key text, written as upper-case hexadecimal text. The
// core library's encrypt and decrypt callbacks use the same scheme with a key text of their own.
// Every routine may run on any thread; none reports bad input.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The key text of a 32-bit key constant: its upper-case hexadecimal digits without leading zeros.
QByteArray SecretKeyText(uint32_t keyConstant);

// Both give exactly as many bytes as they are given.
QByteArray ScrambleBytes(const QByteArray& plain, const QByteArray& keyText);
QByteArray UnscrambleBytes(const QByteArray& scrambled, const QByteArray& keyText);

// The key text of stored settings: the built-in one until another is set (an empty text restores
// it). A value stored under one key text reads back only under the same one, so a replacement must
// be set before any secret is read or written and kept for the life of the stored data.
QByteArray StoredSecretKeyText();
// The defaults of the "StoredSecretKey" and "EngineSecretKey" settings.
QByteArray BuiltInStoredSecretKeyText();
QByteArray BuiltInEngineSecretKeyText();
void SetStoredSecretKeyText(const QByteArray& keyText);

// Where the per-user key of the engine's secrets is kept: in the desktop's Secret Service, in a
// key file that only the user may read, or nowhere (a key of this run alone, when the key file
// exists but cannot be read or cannot be made: secrets saved now are lost with the run).
enum class TSecretKeyPlace { Keyring, KeyFile, ThisRunOnly };

// A keeping place for the key in the desktop's Secret Service. Read gives the kept key text, an
// empty text when the service answers but keeps none, and nothing when no service answers; Write
// tells whether the service kept the key.
struct TSecretKeyring {
  std::function<std::optional<QByteArray>()> Read;
  std::function<bool(const QByteArray&)> Write;
};

// None until one is set: then the key file alone serves. The program sets the desktop's at
// start-up; it is first asked when a secret is first read or written, on whichever thread that
// is. Setting one forgets the loaded key.
void SetSecretKeyring(std::optional<TSecretKeyring> keyring);
// The desktop's Secret Service through QtKeychain. Its requests run on a thread of its own while
// the calling thread, any thread, waits without running its event loop; with no application
// object it does not answer.
TSecretKeyring DesktopSecretKeyring();

// The per-user key text of the secrets the engine keeps (saved connections' passwords): random,
// made on first use. Kept in the keyring when one is set and answers, unless a key file from
// before is there; otherwise in a key file that only the user may read
// ($XDG_CONFIG_HOME/deverir-dravent/engine-secret.key). A key that is kept but cannot be read
// is left alone and a key of this run stands in: secrets saved under the lost key then read as
// unreadable and their passwords are asked for again.
QByteArray UserEngineSecretKeyText();
QString UserEngineSecretKeyFile();
// Where the key that UserEngineSecretKeyText gives is kept; loads it when it is not loaded yet.
TSecretKeyPlace UserEngineSecretKeyPlace();

// The engine's enciphered form of a secret: the upper-case hexadecimal text of a check mark and
// the secret scrambled together under the key text, so that a text read under another key is
// noticed. An empty secret gives an empty text.
QByteArray EncipherEngineSecret(const QByteArray& plain, const QByteArray& keyText);
// The secret of an enciphered text. A text without the check mark was written under the old
// built-in key and is read under it when that gives text. Empty when the text cannot be read
// under either key: the password is then asked for again.
QByteArray DecipherEngineSecret(const QByteArray& hexText, const QByteArray& keyText);

QString EncryptStoredString(const QString& text);
QString DecryptStoredString(const QString& text);
// The program's own secrets in its settings (the proxy password, AI keys): enciphered as the
// engine's secrets are, under the per-user key, so that two users' settings never hold the same
// text for one password. A text stored before under the stored-settings key still reads.
QString EncryptUserSecret(const QString& text);
QString DecryptUserSecret(const QString& text);
