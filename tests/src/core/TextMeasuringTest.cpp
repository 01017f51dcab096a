/*
 * Checks the size of a text in a given font, first as plain width and height, then as a rectangle
 * that may grow, wrap or cut the text. Expected sizes come from the font's own metrics or from
 * measuring another text, not from fixed pixel numbers, which would change with the installed
 * fonts and the screen resolution.
 */
#include "core/TextMeasuring.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QFont TestFont(int pointSize)
{
  QFont font(u"DejaVu Sans"_s);
  font.setPointSize(pointSize);
  return font;
}

TEST(TextMeasuring, WidthAndHeightFollowTheFont)
{
  const QFont small = TestFont(9);
  const QFont large = TestFont(18);
  EXPECT_EQ(TextWidthInFont(small, QString()), 0);
  EXPECT_LT(TextWidthInFont(small, u"iiii"_s), TextWidthInFont(small, u"WWWW"_s));
  EXPECT_LT(TextWidthInFont(small, u"Sample"_s), TextWidthInFont(large, u"Sample"_s));
  EXPECT_GT(TextHeightInFont(small, u"x"_s), 0);
  // The height belongs to the font's line, so accents and descenders do not change it.
  EXPECT_EQ(TextHeightInFont(small, u"x"_s), TextHeightInFont(small, u"Tall Ägj"_s));
  EXPECT_LT(TextHeightInFont(small, u"x"_s), TextHeightInFont(large, u"x"_s));
}

TEST(TextMeasuring, SingleAndSeveralLines)
{
  const QFont font = TestFont(10);
  const int lineHeight = QFontMetrics(font).height();
  // Five pixels are too narrow for the texts below: without word break or ellipsis the result
  // keeps the corner and takes its width from the text.
  const QRect origin(10, 20, 5, 5);

  const QRect single = MeasureTextRect(origin, font, u"Hello"_s, false, false, TTextEllipsis::None);
  EXPECT_EQ(single.topLeft(), origin.topLeft());
  EXPECT_EQ(single.width(), TextWidthInFont(font, u"Hello"_s));
  EXPECT_EQ(single.height(), lineHeight);

  // Carriage returns are dropped; line feeds break lines.
  const QRect twoLines = MeasureTextRect(origin, font, u"short\r\na longer line"_s, false, false, TTextEllipsis::None);
  EXPECT_EQ(twoLines.width(), TextWidthInFont(font, u"a longer line"_s));
  // The range leaves room for spacing between the two lines but not for a third line.
  EXPECT_GE(twoLines.height(), 2 * lineHeight);
  EXPECT_LT(twoLines.height(), 3 * lineHeight);
  EXPECT_EQ(MeasureTextRect(origin, font, u"a\rb"_s, false, false, TTextEllipsis::None).width(),
            TextWidthInFont(font, u"ab"_s));
}

TEST(TextMeasuring, WordBreakWrapsAtTheWidth)
{
  const QFont font = TestFont(10);
  const int lineHeight = QFontMetrics(font).height();
  const QString text = u"alpha beta gamma delta"_s;
  // Fits two of the four words with two pixels to spare, so the text needs at least two lines.
  const QRect narrow(0, 0, TextWidthInFont(font, u"alpha beta"_s) + 2, 10);

  const QRect wrapped = MeasureTextRect(narrow, font, text, false, true, TTextEllipsis::None);
  EXPECT_LE(wrapped.width(), narrow.width());
  EXPECT_GE(wrapped.height(), 2 * lineHeight);

  // A word wider than the rectangle widens it.
  const QRect tiny(0, 0, 5, 10);
  EXPECT_GE(MeasureTextRect(tiny, font, u"incomprehensibilities"_s, false, true, TTextEllipsis::None).width(),
            TextWidthInFont(font, u"incomprehensibilities"_s));
}

class TextEllipsis : public testing::TestWithParam<TTextEllipsis> {};

TEST_P(TextEllipsis, CutsToTheWidthInsteadOfWidening)
{
  const QFont font = TestFont(10);
  // Room for six letters against a path of 36 characters, so something has to be cut in each mode.
  const QRect narrow(0, 0, TextWidthInFont(font, u"abcdef"_s), 10);
  const QString text = u"C:\\some\\rather\\long\\path\\to\\file.txt"_s;
  const QRect measured = MeasureTextRect(narrow, font, text, false, false, GetParam());
  EXPECT_LE(measured.width(), narrow.width());
  EXPECT_GT(measured.width(), 0);
  EXPECT_EQ(measured.height(), QFontMetrics(font).height());
}

// None is left out because it widens the rectangle instead of cutting.
INSTANTIATE_TEST_SUITE_P(TextMeasuring, TextEllipsis,
                         testing::Values(TTextEllipsis::Path, TTextEllipsis::End, TTextEllipsis::Word));

} // namespace
