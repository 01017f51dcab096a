// Scrambling of the secrets the program keeps itself (the proxy password): Blowfish in a
// ciphertext-stealing chain under a key text, written as upper-case hexadecimal text. The
// core library's encrypt and decrypt callbacks use the same scheme with a key text of their own.
// Every routine may run on any thread; none reports bad input.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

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

// The per-user key text of the secrets the engine keeps (saved connections' passwords): random,
// made on first use and kept in a key file that only the user may read
// ($XDG_CONFIG_HOME/deverir-dravent/engine-secret.key). A key file that exists but cannot be
// read is left alone and a key of this run stands in: secrets saved under the lost key then
// read back as nonsense and their passwords are asked for again.
QByteArray UserEngineSecretKeyText();
QString UserEngineSecretKeyFile();

QString EncryptStoredString(const QString& text);
QString DecryptStoredString(const QString& text);
