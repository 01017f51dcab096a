// Bytes as upper-case hexadecimal text and back, and MD5 digests in that form.
#pragma once

#include <QByteArray>
#include <QString>

// Two digits per byte, high nibble first. A negative count means up to the first zero byte; a
// null pointer gives the empty text.
QByteArray BinToHexText(const char* bytes, qsizetype count);
QByteArray BinToHexText(const QByteArray& bytes);

// One byte per pair of characters, high nibble first, lower-case letters accepted. A negative
// count means up to the first zero byte; a null pointer gives no bytes. The input is not checked:
// other characters give some byte, and a lone last character counts as the pair's high nibble.
QByteArray HexTextToBin(const char* text, qsizetype count);
QByteArray HexTextToBin(const QByteArray& text);

// The MD5 digest of the text's UTF-16 (little-endian) bytes.
QString Md5HexOfString(const QString& text);
QByteArray Md5HexOfAnsiString(const QByteArray& text);
