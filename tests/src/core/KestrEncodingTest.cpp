/*
 * Checks conversion between text and code page bytes, detection of byte order marks, and
 * TCPStream, which presents an input device re-encoded in a target code page. The conversion tests
 * compare exact bytes, and the stream tests compare the output with the whole text converted at
 * once. The stream keeps a list of mappings, pairs of source and target positions, from which
 * reading can resume after a seek backwards. The later tests read through several of these
 * boundaries to show that no text is lost, repeated or split.
 */
#include "core/KestrEncoding.h"
#include "CodepageStream.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

struct TEncodingCase {
  QString Text;
  int CodePage;
  QByteArray Bytes;
};

class EncodingRoundTrip : public testing::TestWithParam<TEncodingCase> {};

// Each row is checked in both directions, so a row may hold only text that its code page can
// represent without loss.
TEST_P(EncodingRoundTrip, TextToBytesAndBack)
{
  const TEncodingCase& c = GetParam();
  EXPECT_EQ(StringToBytes(c.Text, c.CodePage), c.Bytes);
  EXPECT_EQ(BytesToString(c.Bytes, c.CodePage), c.Text);
}

// Byte strings with zero bytes pass their length, as the array would otherwise end at the first
// zero. Some literals are split before an e, because a hex escape takes in every hex digit that
// follows and would swallow the letter.
INSTANTIATE_TEST_SUITE_P(CodePages, EncodingRoundTrip,
                         testing::Values(TEncodingCase{u"abc"_s, CP_UTF16LE, QByteArray("a\0b\0c\0", 6)},
                                         TEncodingCase{u"abc"_s, CP_UTF16BE, QByteArray("\0a\0b\0c", 6)},
                                         TEncodingCase{u"Größe €"_s, CP_UTF8,
                                                       QByteArray("Gr\xC3\xB6\xC3\x9F"
                                                                  "e \xE2\x82\xAC")},
                                         TEncodingCase{u"日本"_s, CP_UTF8, QByteArray("\xE6\x97\xA5\xE6\x9C\xAC")},
                                         TEncodingCase{u"Größe €"_s, 1252,
                                                       QByteArray("Gr\xF6\xDF"
                                                                  "e \x80")},
                                         TEncodingCase{u"日本"_s, 932, QByteArray("\x93\xFA\x96\x7B")},
                                         TEncodingCase{u"Привет"_s, 20866, QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4")},
                                         TEncodingCase{QString(), 1252, QByteArray()}),
                         [](const auto& info) {
                           // The code page alone would repeat, since 1252 occurs twice; the index
                           // keeps the names apart, as in CodePage1252_4 and CodePage1252_7.
                           return "CodePage" + std::to_string(info.param.CodePage) + "_" + std::to_string(info.index);
                         });

TEST(KestrEncoding, OddAndUnknownInput)
{
  // Five bytes hold two whole UTF-16 units and half of a third; the odd last byte is dropped.
  EXPECT_EQ(BytesToString(QByteArray("a\0b\0c", 5), CP_UTF16LE), u"ab"_s);
  // An unknown code page gives an empty result in both directions.
  EXPECT_TRUE(StringToBytes(u"abc"_s, 9999999).isEmpty());
  EXPECT_TRUE(BytesToString("abc", 9999999).isEmpty());
  // What a code page cannot hold becomes its default character.
  EXPECT_EQ(StringToBytes(u"a日b"_s, 1252), QByteArray("a?b"));
}

TEST(KestrEncoding, ConvertCodePage)
{
  const QByteArray invalidUtf8("\xFF\xFE\x00", 3);
  // With equal source and target the bytes pass through untouched. Decoding and encoding them
  // again would replace the invalid UTF-8.
  EXPECT_EQ(ConvertCodePage(invalidUtf8, CP_UTF8, CP_UTF8), invalidUtf8);
  EXPECT_EQ(ConvertCodePage("Gr\xF6\xDF"
                            "e",
                            1252, CP_UTF8),
            QByteArray("Gr\xC3\xB6\xC3\x9F"
                       "e"));
  EXPECT_EQ(ConvertCodePage(QByteArray("a\0b\0", 4), CP_UTF16LE, CP_UTF16BE), QByteArray("\0a\0b", 4));
}

struct TBomCase {
  QByteArray Bytes;
  qint64 Position;
  TStreamEncoding Expected;
};

class StreamBom : public testing::TestWithParam<TBomCase> {};

// The mark is looked for at the current position, not at the start of the device, and the position
// is the same afterwards, so the caller still has to skip the mark itself.
TEST_P(StreamBom, DetectsAndKeepsThePosition)
{
  QByteArray data = GetParam().Bytes;
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  buffer.seek(GetParam().Position);

  EXPECT_EQ(DetectStreamBom(buffer), GetParam().Expected);
  EXPECT_EQ(buffer.pos(), GetParam().Position);
}

// Anything without a complete mark counts as seAnsi, including the first two bytes of the UTF-8
// mark alone and a position just after a mark. FF FE 00 00, which is also the UTF-32 little-endian
// mark, is reported as seUnicode.
INSTANTIATE_TEST_SUITE_P(Marks, StreamBom,
                         testing::Values(TBomCase{QByteArray("\xFF\xFE\x41\x00", 4), 0, seUnicode},
                                         TBomCase{QByteArray("\xFF\xFE\x00\x00", 4), 0, seUnicode},
                                         TBomCase{QByteArray("\xFE\xFF\x00\x41", 4), 0, seUnicodeBigEndian},
                                         TBomCase{QByteArray("\xEF\xBB\xBF\x41"), 0, seUTF8},
                                         TBomCase{QByteArray("x\xEF\xBB\xBF"), 1, seUTF8},
                                         TBomCase{QByteArray("\xEF\xBB"), 0, seAnsi},
                                         TBomCase{QByteArray("\xEF\xBB\xBF\x41"), 3, seAnsi},
                                         TBomCase{QByteArray("abc"), 0, seAnsi}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(KestrEncoding, SwapUtf16BytesStopsAtTheFirstZeroUnit)
{
  // The zero unit ends the swap: 0x4100 becomes 0x0041, while 0x4300 behind the zero keeps its
  // byte order.
  char16_t units[] = {0x4100, 0x4200, 0x0000, 0x4300};
  SwapUtf16Bytes(units);
  EXPECT_EQ(units[0], 0x0041);
  EXPECT_EQ(units[1], 0x0042);
  EXPECT_EQ(units[2], 0x0000);
  EXPECT_EQ(units[3], 0x4300);
}

} // namespace

namespace {

// The stream of a UTF-16 or UTF-8 file (by its mark) or of a code page's text, re-encoded.
QByteArray Utf16(const QString& text, bool bigEndian)
{
  QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
  // The loop runs over UTF-16 units, so a character outside the basic plane is written as its two
  // surrogates. The letter a, 0x0061, becomes 61 00 in little-endian and 00 61 in big-endian
  // order.
  for (const QChar unit : text) {
    const char low = char(unit.unicode() & 0xFF), high = char(unit.unicode() >> 8);
    bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
  }
  return bytes;
}

TEST(CodepageStream, EachMarkIsReadAndSkippedAndTheOutputCarriesNone)
{
  // The first three rows pass CP_UTF8 as the source, yet two of them hold UTF-16: a mark overrides
  // the code page asked for. FirstSourcePos is the byte where the text begins, 2 after a UTF-16
  // mark, 3 after the UTF-8 one and 0 without a mark.
  const struct {
    const char* Name;
    QByteArray Input;
    int SourceCodepage;
    qint64 FirstSourcePos;
  } cases[] = {
    {"UTF-16 little-endian", Utf16(u"ab\r\nc"_s, false), CP_UTF8, 2},
    {"UTF-16 big-endian", Utf16(u"ab\r\nc"_s, true), CP_UTF8, 2},
    {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF" "ab\r\nc"), CP_UTF8, 3},
    {"UTF-16 asked for, no mark", Utf16(u"ab\r\nc"_s, false).mid(2), 65535, 0},
    {"an 8-bit code page", QByteArray("ab\r\nc"), 1252, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QBuffer input;
    input.setData(c.Input);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    TCPStream stream(&input, c.SourceCodepage, CP_UTF8);
    EXPECT_EQ(stream.Mappings().front().SourcePos, c.FirstSourcePos);
    EXPECT_EQ(stream.readAll(), QByteArray("ab\r\nc"));
    char rest[4];
    // At the end of the input, read returns 0 rather than -1.
    EXPECT_EQ(stream.read(rest, 4), 0) << "nothing beyond the converted input";
  }
}

TEST(CodepageStream, ALargeFileComesInChunksEndingAtLineBreaksAndOnce)
{
  QString text;
  // Every 100th unit is a line feed and the rest cycle through the alphabet, so a chunk that is
  // shifted or repeated shows up in the comparison. All units are ASCII, one byte each in UTF-8,
  // which makes target positions equal to unit counts.
  for (int unit = 1; unit <= 700000; ++unit)
    text.append(unit % 100 == 0 ? u'\n' : QChar(u'a' + unit % 26));
  QBuffer input;
  input.setData(Utf16(text, false));
  ASSERT_TRUE(input.open(QIODevice::ReadOnly));
  TCPStream stream(&input, CP_UTF8, CP_UTF8);
  QByteArray chunk(500000, '\0'), output;
  // The first read converts 500,100 units but hands out 500,000; the remaining 100 have to open
  // the second read, followed by 199,900 more, which makes 200,000. The third read finds nothing
  // left.
  for (const qint64 expected : {500000, 200000, 0}) {
    EXPECT_EQ(stream.read(chunk.data(), chunk.size()), expected);
    output.append(chunk.left(expected));
    if (expected == 500000) {
      // The first chunk ends after the first line break past the 500,000 units asked for.
      ASSERT_EQ(stream.Mappings().size(), 2u);
      EXPECT_EQ(stream.Mappings()[1].TargetPos, 500100);
      // The source position counts bytes: 2 for the mark plus 2 for each of the 500,100 units,
      // 1,000,202 in all.
      EXPECT_EQ(stream.Mappings()[1].SourcePos, 2 + 2 * 500100);
    }
  }
  EXPECT_EQ(output, text.toUtf8());
  // The second read went on from the first boundary to the end: a boundary there.
  EXPECT_EQ(stream.Mappings().back().TargetPos, 700000);
}

// The stream reads its input in pieces of 65,536 units, each up to the next line break: a
// character at any place around that edge, or one whose bytes hold a line break's, comes out
// whole and once, also when read again from a boundary.
TEST(CodepageStream, ACharacterAcrossAChunksEdgeComesOutWholeAndOnce)
{
  constexpr int Edge = 65536;
  const struct {
    const char* Name;
    int CodePage;
    QString Character;
    int UnitBytes;
  } cases[] = {
    {"UTF-8, three bytes", CP_UTF8, u"漢"_s, 1},
    {"UTF-8, four bytes", CP_UTF8, u"😊"_s, 1},
    {"a double-byte code page", 936, u"漢"_s, 1},
    {"a double-byte code page, a trail byte that is a backslash", 932, u"ソ"_s, 1},
    {"UTF-16 by its code page, a line break byte inside a character", CP_UTF16LE, u"Ċ"_s, 2},
    {"UTF-16 big-endian by its code page", CP_UTF16BE, u"ਊ"_s, 2},
    {"UTF-32 by its code page", 12000, u"😊"_s, 4},
  };
  for (const auto& c : cases) {
    const qsizetype length = StringToBytes(c.Character, c.CodePage).size();
    ASSERT_GT(length, 0) << c.Name;
    // The first start makes the character end exactly at the edge, and the last puts it one unit
    // beyond. For three UTF-8 bytes the starts run from 65533 to 65537; for UTF-32 they are 65532,
    // 65536 and 65540.
    for (qsizetype start = Edge - length; start <= Edge + c.UnitBytes; start += c.UnitBytes) {
      SCOPED_TRACE(std::string(c.Name) + ", the character from byte " + std::to_string(start));
      // Each a takes UnitBytes bytes, so start / UnitBytes of them place the character exactly at
      // byte start: 65532 / 4 gives 16383 in UTF-32. The copies after the line breaks check that
      // decoding continues correctly from there.
      const QString text = QString(start / c.UnitBytes, u'a') + c.Character + u"b\n"_s + c.Character +
                           u"\nend "_s + c.Character;
      QBuffer input;
      input.setData(StringToBytes(text, c.CodePage));
      // Confirms the padding arithmetic: the first occurrence of the character's bytes must be at
      // start, or the case would miss the edge.
      ASSERT_EQ(input.data().indexOf(StringToBytes(c.Character, c.CodePage)), start);
      ASSERT_TRUE(input.open(QIODevice::ReadOnly));
      TCPStream stream(&input, c.CodePage, CP_UTF8);
      QByteArray output;
      // Reads of 1000 bytes are much smaller than a converted piece, so leftover output has to
      // carry over from one read to the next.
      for (QByteArray piece = stream.read(1000); !piece.isEmpty(); piece = stream.read(1000))
        output.append(piece);
      const QByteArray expected = text.toUtf8();
      ASSERT_EQ(output, expected);
      ASSERT_GE(stream.Mappings().size(), 2u);
      // Back from the end, boundary by boundary.
      const std::vector<TCPStream::TPositionMapping> boundaries = stream.Mappings();
      // The order matters because the stream refuses to seek forward: after reading 16 bytes from
      // one boundary, the one before it is still behind. The list walked is a copy, so reads that
      // change the stream's own list cannot invalidate the iterators.
      for (auto boundary = boundaries.rbegin(); boundary != boundaries.rend(); ++boundary) {
        ASSERT_TRUE(stream.seek(boundary->TargetPos));
        EXPECT_EQ(stream.read(16), expected.mid(boundary->TargetPos, 16)) << "from " << boundary->TargetPos;
      }
    }
  }
}

TEST(CodepageStream, SeekingGoesBackOrStaysAndWritingIsRefused)
{
  QByteArray text;
  for (int i = 0; i < 1200; ++i)
    text.append(char('a' + i % 26));
  QBuffer input;
  input.setData(Utf16(QString::fromLatin1(text), false));
  ASSERT_TRUE(input.open(QIODevice::ReadOnly));
  TCPStream stream(&input, CP_UTF8, CP_UTF8);
  EXPECT_EQ(stream.read(5), text.left(5));
  const size_t boundaries = stream.Mappings().size();
  char none[1];
  // The count of boundaries taken before this empty read shows whether it converted anything.
  EXPECT_EQ(stream.read(none, 0), 0);
  EXPECT_EQ(stream.Mappings().size(), boundaries) << "a read of nothing converts nothing";

  // Position 10 lies ahead of 5, so the seek fails and the position stays where it was.
  EXPECT_FALSE(stream.seek(10));
  EXPECT_EQ(stream.errorString(), u"TCPStream does not support Seek forward"_s);
  EXPECT_EQ(stream.pos(), 5);
  EXPECT_TRUE(stream.seek(stream.pos() - 3));
  EXPECT_EQ(stream.pos(), 2);
  // The target is 2 - 10 = -8, which is clamped to the start instead of being refused.
  EXPECT_TRUE(stream.seek(stream.pos() - 10));
  EXPECT_EQ(stream.pos(), 0);

  EXPECT_EQ(stream.read(1000), text.left(1000));
  // The text has no line breaks and 100 was not the end of an earlier read, so the stream must
  // find its way to a position inside converted text and still deliver the right 50 bytes.
  ASSERT_TRUE(stream.seek(100));
  EXPECT_EQ(stream.read(50), text.mid(100, 50));
  EXPECT_EQ(stream.write("x"), -1);
}

} // namespace
