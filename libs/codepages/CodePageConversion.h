// Texts to bytes and back: UTF-8 at every library boundary, UTF-16 in either byte order, and any
// other code page through the system's converters (iconv). None of these raises; an unknown code
// page gives an empty result. The program and the engine share this one copy.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

inline constexpr int CP_UTF8 = 65001;
inline constexpr int CP_UTF16LE = 1200;
inline constexpr int CP_UTF16BE = 1201;

enum TStreamEncoding { seAnsi = 0, seUnicode = 1, seUnicodeBigEndian = 2, seUTF8 = 3 };

QByteArray StringToBytes(const QString& text, int codePage);
QString BytesToString(const QByteArray& bytes, int codePage);
// The bytes themselves when both code pages are the same, valid or not.
QByteArray ConvertCodePage(const QByteArray& bytes, int sourceCodePage, int targetCodePage);
// Looks for a byte-order mark at the device's position and leaves the position where it was.
TStreamEncoding DetectStreamBom(QIODevice& stream);
// Swaps the bytes of every 16-bit unit up to the first zero unit, in place.
void SwapUtf16Bytes(char16_t* buffer);

// Decodes a code page's bytes piece by piece, as a file is read: the bytes of a character cut
// between two pieces wait for the rest, and a code page with shift states keeps its state.
// Bytes that encode nothing become U+FFFD, as in BytesToString.
class TCodePageDecoder {
public:
  explicit TCodePageDecoder(int codePage);
  ~TCodePageDecoder();
  TCodePageDecoder(const TCodePageDecoder&) = delete;
  TCodePageDecoder& operator=(const TCodePageDecoder&) = delete;
  // False when the system has no converter for the code page.
  bool IsValid() const;
  // The text of the bytes whose characters are whole; atEnd: the last piece, an incomplete
  // character at its end becomes U+FFFD.
  QString Decode(const QByteArray& bytes, bool atEnd);
  // The bytes of an incomplete character at the end of the last piece, waiting for the rest.
  qsizetype PendingBytes() const { return FPending.size(); }

private:
  void* FConverter;
  QByteArray FPending;
};
