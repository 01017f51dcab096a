#include "core/HexTexts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HexTexts, BinToHexTextWritesUpperCasePairs)
{
  const QByteArray bytes("\x00\x0A\x7F\x80\xAB\xFF", 6);
  EXPECT_EQ(BinToHexText(bytes), QByteArray("000A7F80ABFF"));
  EXPECT_EQ(BinToHexText(bytes.constData(), 3), QByteArray("000A7F"));
  // A negative count stops at the first zero byte.
  EXPECT_EQ(BinToHexText("ab\0cd", -1), QByteArray("6162"));
  EXPECT_EQ(BinToHexText(nullptr, 4), QByteArray());
  EXPECT_EQ(BinToHexText(QByteArray()), QByteArray());
}

TEST(HexTexts, HexTextToBinReadsEitherLetterCase)
{
  EXPECT_EQ(HexTextToBin(QByteArray("0a1B")), QByteArray("\x0A\x1B"));
  EXPECT_EQ(HexTextToBin(QByteArray("0A1B")), QByteArray("\x0A\x1B"));
  EXPECT_EQ(HexTextToBin(QByteArray("000a7f80abff")), QByteArray("\x00\x0A\x7F\x80\xAB\xFF", 6));
  EXPECT_EQ(HexTextToBin("4142\0"
                         "4344",
                         -1),
            QByteArray("AB"));
  EXPECT_EQ(HexTextToBin(nullptr, 4), QByteArray());
  // The last of an odd count of digits gives a byte of its own.
  EXPECT_EQ(HexTextToBin(QByteArray("ABC")), QByteArray("\xAB\xC0"));
  // Unchecked input still gives one byte per pair and never reads past the text.
  EXPECT_EQ(HexTextToBin(QByteArray("zz!?")).size(), 2);
}

TEST(HexTexts, RoundTripOfEveryByte)
{
  QByteArray bytes;
  for (int b = 0; b < 256; ++b)
    bytes.append(static_cast<char>(b));
  EXPECT_EQ(BinToHexText(bytes), bytes.toHex().toUpper());
  EXPECT_EQ(HexTextToBin(BinToHexText(bytes)), bytes);
  EXPECT_EQ(HexTextToBin(BinToHexText(bytes).toLower()), bytes);
}

TEST(HexTexts, Md5Digests)
{
  EXPECT_EQ(Md5HexOfAnsiString("abc"), QByteArray("900150983CD24FB0D6963F7D28E17F72"));
  EXPECT_EQ(Md5HexOfAnsiString({}), QByteArray("D41D8CD98F00B204E9800998ECF8427E"));
  // A text's digest is over its UTF-16 little-endian bytes.
  EXPECT_EQ(Md5HexOfString(u"abc"_s), u"CE1473CF80C6B3FDA8E3DFC006ADC315"_s);
  EXPECT_EQ(Md5HexOfString(u"Größe"_s), u"A8DC6E658769EE39DFD3BF6557D70A43"_s);
}

} // namespace
