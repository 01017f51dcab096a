/*
 * Turns bytes into hexadecimal text through a digit table, and text back into bytes by arithmetic
 * on the character codes. The digest routines hash with nettle and send the 16 digest bytes
 * through the same conversion, which gives 32 characters.
 */
#include "core/HexTexts.h"

#include "core/KestrEncoding.h"

#include <nettle/md5.h>

#include <array>
#include <cstring>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

qsizetype ByteCount(const char* data, qsizetype count)
{
  return count < 0 ? static_cast<qsizetype>(std::strlen(data)) : count;
}

// A digit counts by its distance from '0', a letter by its distance from 'A' plus 10.
int NibbleValue(char character)
{
  // Lower-case letters are moved to upper case first: 'f' is 102, becomes 70, and 70 - 55 gives
  // 15. The ':' tested below is the character right after '9'.
  int code = static_cast<uint8_t>(character);
  if (code >= 'a' && code <= 'z')
    code -= 32;
  return code < ':' ? code - '0' : code - 55;
}

QByteArray Md5Hex(const void* data, qsizetype size)
{
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, static_cast<size_t>(size), static_cast<const uint8_t*>(data));
  std::array<char, MD5_DIGEST_SIZE> digest;
  md5_digest(&context, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
  return BinToHexText(digest.data(), digest.size());
}

} // namespace

QByteArray BinToHexText(const char* bytes, qsizetype count)
{
  if (bytes == nullptr)
    return {};
  const qsizetype size = ByteCount(bytes, count);
  QByteArray text(size * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) {
    // Plain char may be signed; without the cast a byte such as 0xF0 would shift to a negative
    // table index.
    const auto byte = static_cast<uint8_t>(bytes[i]);
    text[2 * i] = Digits[byte >> 4];
    text[2 * i + 1] = Digits[byte & 15];
  }
  return text;
}

QByteArray BinToHexText(const QByteArray& bytes) { return BinToHexText(bytes.constData(), bytes.size()); }

QByteArray HexTextToBin(const char* text, qsizetype count)
{
  if (text == nullptr)
    return {};
  const qsizetype size = ByteCount(text, count);
  // Rounded up so that a lone last character gets a byte: "ABC" gives 0xAB and 0xC0.
  QByteArray bytes((size + 1) / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const int high = NibbleValue(text[2 * i]);
    const int low = 2 * i + 1 < size ? NibbleValue(text[2 * i + 1]) : 0;
    // The mask cuts the result to one byte, since an unchecked character can give a nibble outside
    // 0 to 15.
    bytes[i] = static_cast<char>(((high << 4) | low) & 0xFF);
  }
  return bytes;
}

QByteArray HexTextToBin(const QByteArray& text) { return HexTextToBin(text.constData(), text.size()); }

QString Md5HexOfString(const QString& text)
{
  const QByteArray bytes = StringToBytes(text, CP_UTF16LE);
  return QString::fromLatin1(Md5Hex(bytes.constData(), bytes.size()));
}

QByteArray Md5HexOfAnsiString(const QByteArray& text) { return Md5Hex(text.constData(), text.size()); }
