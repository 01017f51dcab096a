/*
 * Turns the bytes of a text file into pieces of QString and keeps the line and column reached, so
 * that invalid UTF-8 can be reported by its place. Open settles the code page and skips a
 * byte-order mark; each Next then reads a chunk and decodes it with the UTF-8 check here, Qt's
 * decoder for UTF-16, or TCodePageDecoder for the rest. The bytes of a UTF-8 character cut at a
 * chunk's end wait in FCarry for the next read.
 */
#include "import/EngineImportText.h"

#include "CodePageConversion.h"
#include "import/EngineImportReaders.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr qint64 ChunkSize = 256 * 1024;

// The length of the longest prefix of bytes that is whole, valid UTF-8; invalid is set when a
// byte there cannot start or continue a character (an incomplete character at the end is not
// invalid: its bytes wait for the next chunk).
qsizetype Utf8ValidPrefix(const QByteArray& bytes, bool& invalid)
{
  invalid = false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  while (i < size) {
    const uint8_t lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // minimum is the smallest code that needs this length; a smaller one is an overlong form and
    // is refused below. C0 80 has length 2 and code 0, which is under 0x80, so it is invalid.
    int length = 0;
    uint32_t minimum = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      minimum = 0x80;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      minimum = 0x800;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      minimum = 0x10000;
      code = lead & 0x07;
    } else {
      invalid = true;
      return i;
    }
    for (int k = 1; k < length; ++k) {
      // The bytes end inside a character: with E2 82 at the end the prefix stops before E2 and
      // invalid stays false, so the next chunk can bring AC and complete it.
      if (i + k >= size)
        return i;
      if ((data[i + k] & 0xC0) != 0x80) {
        invalid = true;
        return i;
      }
      code = code << 6 | (data[i + k] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      invalid = true;
      return i;
    }
    i += length;
  }
  return i;
}

} // namespace

// Defined here because the unique_ptr member needs the full type of TCodePageDecoder, which the
// header only declares.
TTextChunks::TTextChunks() = default;
TTextChunks::~TTextChunks() = default;

TImportTableReader::TNext TImportTableReader::Fail(const QString& error)
{
  FError = error;
  return Failed;
}

QString ImportPlaceText(const QString& path, const QString& place, const QString& what)
{
  const QString file = QFileInfo(path).fileName();
  return place.isEmpty() ? u"%1: %2"_s.arg(file, what) : u"%1: %2: %3"_s.arg(file, place, what);
}

bool TTextChunks::Open(const QString& path, int codePage, QString& error)
{
  FPath = path;
  FFile.setFileName(path);
  if (!FFile.open(QIODevice::ReadOnly)) {
    error = ImportPlaceText(path, {}, FFile.errorString());
    return false;
  }
  const QByteArray head = FFile.peek(3);
  int bomCodePage = 0;
  qint64 bomLength = 0;
  if (head.startsWith("\xEF\xBB\xBF")) {
    bomCodePage = CP_UTF8;
    bomLength = 3;
  } else if (head.startsWith("\xFF\xFE")) {
    bomCodePage = CP_UTF16LE;
    bomLength = 2;
  } else if (head.startsWith("\xFE\xFF")) {
    bomCodePage = CP_UTF16BE;
    bomLength = 2;
  }
  // The caller's choice wins over the mark, and the mark over the UTF-8 default.
  FCodePage = codePage ? codePage : (bomCodePage ? bomCodePage : CP_UTF8);
  // A byte-order mark is no part of the text, whatever code page was chosen.
  if (bomLength)
    FFile.seek(bomLength);
  // UTF-16 goes through a decoder that keeps a unit or a surrogate cut between two chunks.
  if (FCodePage == CP_UTF16LE || FCodePage == CP_UTF16BE)
    FDecoder.emplace(FCodePage == CP_UTF16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
  if (FCodePage != CP_UTF8 && !FDecoder) {
    FCodePageDecoder = std::make_unique<TCodePageDecoder>(FCodePage);
    if (!FCodePageDecoder->IsValid()) {
      error = ImportPlaceText(path, {}, u"the code page %1 is not available"_s.arg(FCodePage));
      return false;
    }
  }
  return true;
}

void TTextChunks::Count(const QString& text)
{
  const qsizetype lastBreak = text.lastIndexOf(u'\n');
  if (lastBreak < 0) {
    FColumn += text.size();
    return;
  }
  FLine += text.count(u'\n');
  // For "ab\ncd" the size is 5 and the last break is at 2, so the next character is at column 3.
  FColumn = text.size() - lastBreak;
}

QString TTextChunks::DecodeUtf8(QByteArray& bytes, bool atEnd)
{
  bool invalid = false;
  const qsizetype valid = Utf8ValidPrefix(bytes, invalid);
  QString text = QString::fromUtf8(bytes.constData(), valid);
  // At the end of the file an unfinished character can no longer be completed and counts as
  // invalid. Only the valid text before it is counted, so the place named is that of the first bad
  // byte.
  if (invalid || (atEnd && valid < bytes.size())) {
    Count(text);
    FError = ImportPlaceText(FPath, u"line %1, column %2"_s.arg(FLine).arg(FColumn),
                             u"the text is not valid UTF-8; choose the file's encoding"_s);
    bytes.clear();
    return {};
  }
  bytes.remove(0, valid);
  return text;
}

std::optional<QString> TTextChunks::Next()
{
  while (FError.isEmpty()) {
    QByteArray bytes = FCarry + FFile.read(ChunkSize);
    FCarry.clear();
    const bool atEnd = FFile.atEnd();
    if (bytes.isEmpty())
      return std::nullopt;
    QString text;
    if (FCodePage == CP_UTF8) {
      text = DecodeUtf8(bytes, atEnd);
      FCarry = bytes;
    } else if (FDecoder) {
      text = FDecoder->decode(bytes);
    } else {
      text = FCodePageDecoder->Decode(bytes, atEnd);
    }
    if (!FError.isEmpty())
      break;
    // A chunk may hold only the start of a character and give no text yet; that is not the end.
    if (text.isEmpty() && !atEnd)
      continue;
    Count(text);
    if (text.isEmpty())
      return std::nullopt;
    return text;
  }
  return std::nullopt;
}

} // namespace Engine
