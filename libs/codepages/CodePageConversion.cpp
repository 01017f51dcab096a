/*
 * Converts between QString and the bytes of a code page, with UTF-16 as the form in the middle.
 * UTF-8 and both UTF-16 byte orders are handled directly; other code pages go through iconv under
 * the name that IconvName gives. The one-shot functions open and close a converter on each such
 * conversion, while TCodePageDecoder holds one for its lifetime, so that cut characters and shift
 * states carry over from piece to piece. Byte-order mark detection and the in-place byte swap need
 * no converter.
 */
#include "CodePageConversion.h"

#include <QIODevice>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <utility>

namespace {

// Code pages whose iconv name is not simply "CP<number>".
QByteArray IconvName(int codePage)
{
  static constexpr std::pair<int, const char*> Names[] = {
    {20127, "ASCII"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},
    {51936, "EUC-CN"},      {51949, "EUC-KR"},      {54936, "GB18030"},     {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},    {65000, "UTF-7"},       {65001, "UTF-8"},       {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
  };
  for (const auto& [number, name] : Names)
    if (number == codePage)
      return name;
  // Code page 1252 becomes "CP1252". A number that iconv does not know also gets a name here; it
  // is iconv_open that then refuses it.
  return "CP" + QByteArray::number(codePage);
}

// Converts with iconv. What the target cannot represent, or the source does not encode, becomes
// the replacement that the direction's caller gives, as the platform converters do.
QByteArray Iconv(const char* from, const char* to, const QByteArray& input, int unitSize, const QByteArray& replacement)
{
  iconv_t converter = iconv_open(to, from);
  // iconv_open reports failure as -1 cast to the handle type, not as null.
  if (converter == reinterpret_cast<iconv_t>(-1))
    return {};
  QByteArray output;
  std::array<char, 4096> chunk;
  char* in = const_cast<char*>(input.constData());
  size_t inLeft = static_cast<size_t>(input.size());
  while (inLeft > 0) {
    char* out = chunk.data();
    size_t outLeft = chunk.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    // iconv moves the pointers past what it has converted even when it then stops with an error,
    // so the output is saved before the result is looked at.
    output.append(chunk.data(), static_cast<qsizetype>(chunk.size() - outLeft));
    // E2BIG means just that the chunk is full: the next round goes on with an empty one.
    if (result != static_cast<size_t>(-1) || errno == E2BIG)
      continue;
    if (errno == EINVAL)
      break; // an incomplete sequence at the end
    output.append(replacement);
    // Steps over one unit of the source, 2 bytes for UTF-16 and 1 for other code pages, and tries
    // again there. The minimum keeps inLeft, which is unsigned, from wrapping below zero.
    const size_t skip = std::min(inLeft, static_cast<size_t>(unitSize));
    in += skip;
    inLeft -= skip;
  }
  iconv_close(converter);
  return output;
}

QByteArray Utf16Bytes(const QString& text, bool bigEndian)
{
  // Left uninitialised because the loop writes both bytes of every unit.
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text.at(i).unicode();
    // Shifting and masking make the result independent of the machine's own byte order: U+20AC
    // becomes AC 20 in little-endian and 20 AC in big-endian order.
    bytes[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(unit & 0xFF);
    bytes[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(unit >> 8);
  }
  return bytes;
}

QString Utf16Text(const QByteArray& bytes, bool bigEndian)
{
  // The division drops an odd last byte: 5 bytes give 2 units.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The cast to an unsigned byte matters: a negative char, such as 0xAC where char is signed,
    // would fill the upper bits when the two halves are joined.
    const auto low = static_cast<uint8_t>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    const auto high = static_cast<uint8_t>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    text[i] = QChar(static_cast<char16_t>(high << 8 | low));
  }
  return text;
}

} // namespace

QByteArray StringToBytes(const QString& text, int codePage)
{
  switch (codePage) {
  case CP_UTF8:
    return text.toUtf8();
  case CP_UTF16LE:
    return Utf16Bytes(text, false);
  case CP_UTF16BE:
    return Utf16Bytes(text, true);
  default:
    return Iconv("UTF-16LE", IconvName(codePage).constData(), Utf16Bytes(text, false), 2, "?");
  }
}

QString BytesToString(const QByteArray& bytes, int codePage)
{
  switch (codePage) {
  case CP_UTF8:
    return QString::fromUtf8(bytes);
  case CP_UTF16LE:
    return Utf16Text(bytes, false);
  case CP_UTF16BE:
    return Utf16Text(bytes, true);
  default:
    // The replacement is appended to the output as it stands, so it is given in the target's
    // encoding: FD FF is U+FFFD in UTF-16LE.
    return Utf16Text(Iconv(IconvName(codePage).constData(), "UTF-16LE", bytes, 1, "\xFD\xFF"), false);
  }
}

QByteArray ConvertCodePage(const QByteArray& bytes, int sourceCodePage, int targetCodePage)
{
  if (sourceCodePage == targetCodePage)
    return bytes;
  // An unknown code page on either side gives an empty result, since the text in the middle or the
  // final conversion is then empty.
  return StringToBytes(BytesToString(bytes, sourceCodePage), targetCodePage);
}

TStreamEncoding DetectStreamBom(QIODevice& stream)
{
  const qint64 remaining = stream.size() - stream.pos();
  if (remaining < 2)
    return seAnsi;
  // peek leaves the device's position alone, so the caller still has to step over a mark that was
  // found.
  const QByteArray head = stream.peek(3);
  if (head.startsWith("\xFF\xFE"))
    return seUnicode;
  if (head.startsWith("\xFE\xFF"))
    return seUnicodeBigEndian;
  if (head == "\xEF\xBB\xBF")
    return seUTF8;
  return seAnsi;
}

// The buffer must end with a zero unit, as nothing else stops the loop; 0x4100 becomes 0x0041.
void SwapUtf16Bytes(char16_t* buffer)
{
  for (; *buffer != 0; ++buffer)
    *buffer = static_cast<char16_t>((*buffer << 8) | (*buffer >> 8));
}

TCodePageDecoder::TCodePageDecoder(int codePage) : FConverter(iconv_open("UTF-16LE", IconvName(codePage).constData()))
{}

TCodePageDecoder::~TCodePageDecoder()
{
  // A failed iconv_open left -1 in FConverter, which must not be passed to iconv_close.
  if (IsValid())
    iconv_close(static_cast<iconv_t>(FConverter));
}

bool TCodePageDecoder::IsValid() const { return FConverter != reinterpret_cast<void*>(-1); }

QString TCodePageDecoder::Decode(const QByteArray& bytes, bool atEnd)
{
  if (!IsValid())
    return {};
  // The bytes kept from the last piece go in front of the new ones, so that a cut character is
  // seen whole.
  QByteArray input = FPending + bytes;
  FPending.clear();
  QByteArray output;
  std::array<char, 4096> chunk;
  char* in = input.data();
  size_t inLeft = static_cast<size_t>(input.size());
  while (inLeft > 0) {
    char* out = chunk.data();
    size_t outLeft = chunk.size();
    const size_t result = iconv(static_cast<iconv_t>(FConverter), &in, &inLeft, &out, &outLeft);
    output.append(chunk.data(), static_cast<qsizetype>(chunk.size() - outLeft));
    if (result != static_cast<size_t>(-1) || errno == E2BIG)
      continue;
    // EINVAL marks an incomplete character at the end of the input. Before the last piece it is
    // kept for the next call; in the last piece it falls through to the replacement.
    if (errno == EINVAL && !atEnd) {
      FPending = QByteArray(in, static_cast<qsizetype>(inLeft));
      break;
    }
    // Each U+FFFD stands for one skipped byte, and decoding starts again at the next, so a broken
    // sequence of several bytes can give several of them.
    output.append("\xFD\xFF", 2);
    ++in;
    --inLeft;
  }
  return Utf16Text(output, false);
}
