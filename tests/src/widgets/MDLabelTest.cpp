/*
 * Feeds tagged captions to TMDLabel and checks the result at three depths: the tokens NextMDToken
 * reads, the words with their formats, and the words placed on lines. The layout tests share a
 * fixture whose helpers look up a word by its text and give its position, so expectations are
 * pixel places or sums of font advances. Link clicks are simulated with mouse events on the
 * rectangles the label reports. The last test draws a TDeverirLabel into an image and compares
 * where its ink lies.
 */
#include "forms/DeverirLabel.h"
#include "widgets/MDLabel.h"
#include "widgets/MDLabelText.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Words holds the expected word texts joined by bars, so "|x" means an empty word and then x.
// Color, Bold and Size describe only the first word that is not blank.
struct TagCase {
  const char* Caption;
  const char* Words;
  TColor Color;
  bool Bold;
  int Size;
};

class MDLabelTagTest : public testing::TestWithParam<TagCase> {};

// Differs from the red used in the table, so a colour tag that is ignored can be told from one
// that works.
constexpr TColor DefaultColor = 0x123456;

TEST_P(MDLabelTagTest, TagsAndEntitiesGiveWordsAndFormats)
{
  const TagCase& c = GetParam();
  TMDLabel label;
  // The font and colour are set before the caption, as they are what a word has when no tag
  // changes it; the 9 here is the 9 in the table.
  QFont font = label.font();
  font.setPointSize(9);
  label.setFont(font);
  label.SetFontColor(DefaultColor);
  label.SetCaption(QString::fromUtf8(c.Caption));
  QStringList texts;
  const TMDLabel::TWordInfo* first = nullptr;
  for (const TMDLabel::TWordInfo& word : label.Words()) {
    texts.append(word.Text);
    // Empty and blank words are passed over: for "<bx <b>y" the formats are read from y, not from
    // the space before it.
    if (!first && !word.Text.trimmed().isEmpty())
      first = &word;
  }
  EXPECT_EQ(texts.join(QLatin1Char('|')), QString::fromUtf8(c.Words)) << c.Caption;
  if (first) {
    EXPECT_EQ(first->FontColor, c.Color) << c.Caption;
    EXPECT_EQ(first->Bold, c.Bold) << c.Caption;
    EXPECT_EQ(first->Size, c.Size) << c.Caption;
  }
}

// The name clRed, hexadecimal $0000FF and decimal 255 must all give one colour. Entities are
// decoded once: "&amp;lt;" becomes "&lt;" and stays so. White space is a word of its own, but
// &nbsp; keeps x and y together in one word.
INSTANTIATE_TEST_SUITE_P(
  Captions, MDLabelTagTest,
  testing::Values(
    TagCase{"<b>bold</b> plain", "bold| |plain", DefaultColor, true, 9},
    TagCase{"<c:clRed>x</c>", "x", 0x0000FF, false, 9}, TagCase{"<c:$0000FF>x</c>", "x", 0x0000FF, false, 9},
    TagCase{"<fc:255>x</fc>", "x", 0x0000FF, false, 9},
    // Too many hexadecimal digits: the tag vanishes, the colour stays.
    TagCase{"<c:$1234567>x", "|x", DefaultColor, false, 9}, TagCase{"<c:clNoSuch>x", "|x", DefaultColor, false, 9},
    TagCase{"<fs:100>x", "x", DefaultColor, false, 100}, TagCase{"<fs:1000>x", "|x", DefaultColor, false, 9},
    TagCase{"< b>x", "x", DefaultColor, true, 9}, TagCase{"<<b>x", "x", DefaultColor, true, 9},
    TagCase{"</c></c>x", "x", DefaultColor, false, 9},
    // Broken tags show as text, or vanish before white space.
    TagCase{"<x>", "<x>", DefaultColor, false, 9}, TagCase{"<b x>", "<b x>", DefaultColor, false, 9},
    TagCase{"<bx <b>y", " |y", DefaultColor, true, 9}, TagCase{"&FOO;", "foo", DefaultColor, false, 9},
    TagCase{"a&;b", "ab", DefaultColor, false, 9}, TagCase{"a&b", "a&b", DefaultColor, false, 9},
    TagCase{"&amp;lt;", "&lt;", DefaultColor, false, 9},
    TagCase{"x&nbsp;y &copy;", "x y| |\u00A9", DefaultColor, false, 9}, TagCase{"R&D", "R&D", DefaultColor, false, 9},
    // A value-carrying tag at the very end yields no token.
    TagCase{"x<c:clRed>", "x", DefaultColor, false, 9}, TagCase{"a\r\nb", "a| |b", DefaultColor, false, 9}));

TEST(MDLabelTokenTest, TabStopsAndDigitSpaces)
{
  // Only the first token of each text is read. A value after $ is hexadecimal, so $50 is 5 * 16 =
  // 80. For "<tF:40>." mdtNone is just a mark that no tag is recognised, and Value is not checked
  // there.
  const struct {
    const char* Text;
    int Kind;
    int Value;
  } cases[] = {{"<t>.", mdtTab, 0},           {"<t:80>.", mdtTab, 80},  {"<t:$50>.", mdtTab, 80},
               {"<tf:40>.", mdtTabBreak, 40}, {"<tF:40>.", mdtNone, 0}, {"<t:12345>.", mdtText, 0},
               {"<dsp>.", mdtDigitSpace, 0},  {"<t:80 >.", mdtTab, 80}};
  for (const auto& c : cases) {
    int position = 0;
    TMDToken token;
    const bool found = NextMDToken(QString::fromLatin1(c.Text), position, token);
    if (c.Kind == mdtNone) {
      // The broken tag runs into the text that follows.
      EXPECT_TRUE(found);
      EXPECT_EQ(token.Kind, mdtText) << c.Text;
      EXPECT_EQ(token.Text, QString::fromLatin1(c.Text)) << c.Text;
      continue;
    }
    ASSERT_TRUE(found) << c.Text;
    EXPECT_EQ(token.Kind, c.Kind) << c.Text;
    EXPECT_EQ(token.Value, c.Value) << c.Text;
  }
  // With nothing after it, the digit space gives no token, which is why the texts above end in a
  // full stop.
  int position = 0;
  TMDToken token;
  EXPECT_FALSE(NextMDToken(QStringLiteral("<dsp>"), position, token));
}

class MDLabelLayoutTest : public testing::Test {
protected:
  void SetUp() override
  {
    QFont font = FLabel.font();
    font.setPointSize(9);
    FLabel.setFont(font);
  }
  // Takes the first word with exactly this text, so a caption should not repeat a word whose place
  // is asked for. -1 means there is no such word.
  int LeftOf(const QString& text) const
  {
    for (const TMDLabel::TWordInfo& word : FLabel.Words())
      if (word.Text == text)
        return word.Rect.x();
    return -1;
  }
  // Adds x and width because QRect::right() would give one pixel less.
  int RightOfWord(const QString& text) const
  {
    for (const TMDLabel::TWordInfo& word : FLabel.Words())
      if (word.Text == text)
        return word.Rect.x() + word.Rect.width();
    return -1;
  }
  int Advance(const QString& text) const { return QFontMetrics(FLabel.font()).horizontalAdvance(text); }
  // Lines hold indexes into Words(), not the words themselves. -1 means the word was placed on no
  // line.
  int LineOf(int wordIndex) const
  {
    for (int line = 0; line < FLabel.Lines().size(); ++line)
      if (FLabel.Lines()[line].Words.contains(wordIndex))
        return line;
    return -1;
  }
  TMDLabel FLabel;
};

TEST_F(MDLabelLayoutTest, EmptyCaptionIsOneSpaceHighAndNothingWide)
{
  FLabel.SetCaption(QString());
  EXPECT_EQ(FLabel.Lines().size(), 1);
  EXPECT_EQ(FLabel.width(), 0);
  EXPECT_EQ(FLabel.height(), QFontMetrics(FLabel.font()).height());
}

TEST_F(MDLabelLayoutTest, TabsMoveToTheirStops)
{
  FLabel.SetCaption(QStringLiteral("<t>a<t>b<t:80>c<t:$60>d"));
  EXPECT_EQ(LeftOf(QStringLiteral("a")), 50);
  EXPECT_EQ(LeftOf(QStringLiteral("b")), 100);
  // A stop left of the pen is ignored.
  EXPECT_GT(LeftOf(QStringLiteral("c")), 100);
  // $60 is 96, also left of the pen, so d follows c without a gap.
  EXPECT_EQ(LeftOf(QStringLiteral("d")),
            LeftOf(QStringLiteral("c")) + QFontMetrics(FLabel.font()).horizontalAdvance(QLatin1Char('c')));
}

TEST_F(MDLabelLayoutTest, WrappedLinesStartAtTheTabIndentUntilABreak)
{
  FLabel.SetMaxWidth(200);
  FLabel.SetCaption(QStringLiteral("x<tf:40>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk<br>zz"));
  ASSERT_GT(FLabel.Lines().size(), 2);
  EXPECT_LE(FLabel.width(), 200);
  // Leaves out the first line, which starts with x, and the last, which holds zz after the break.
  // The check for more than two lines ensures that at least one is left to test.
  for (int line = 1; line + 1 < FLabel.Lines().size(); ++line)
    EXPECT_EQ(FLabel.Words()[FLabel.Lines()[line].Words.first()].Rect.x(), 40);
  EXPECT_EQ(LeftOf(QStringLiteral("zz")), 0);
}

TEST_F(MDLabelLayoutTest, WithoutWrapTheCrossingWordEndsInAnEllipsis)
{
  FLabel.SetAutoSizeWidth(false);
  FLabel.resize(60, 20);
  FLabel.WordWrap = false;
  FLabel.SetCaption(QStringLiteral("short averyveryverylongword after"));
  // The spaces count as words: 0 is "short", 2 the long word and 4 "after".
  const QList<TMDLabel::TWordInfo>& words = FLabel.Words();
  EXPECT_TRUE(words[2].Truncated);
  EXPECT_TRUE(words[2].Text.endsWith(QStringLiteral("...")));
  EXPECT_EQ(LineOf(4), -1);
  // The next layout starts from the full text again.
  FLabel.show();
  // Qt sends a resize event at once only to a visible widget; for a hidden one it waits until the
  // widget is shown.
  FLabel.resize(1000, 20);
  EXPECT_FALSE(FLabel.Words()[2].Truncated);
  EXPECT_EQ(LineOf(4), 0);
}

TEST_F(MDLabelLayoutTest, CompressedSpacesMeasureAsOne)
{
  FLabel.SetCaption(QStringLiteral("a    b"));
  const int spread = LeftOf(QStringLiteral("b"));
  FLabel.SetCompressSpaces(true);
  // Four spaces shrink to one, so b moves left by the width of three.
  EXPECT_EQ(spread - LeftOf(QStringLiteral("b")), Advance(QStringLiteral("    ")) - Advance(QStringLiteral(" ")));
  FLabel.SetCompressSpaces(false);
  FLabel.SetCaption(QStringLiteral("a\tb"));
  // Without compression a tab character is as wide as eight spaces.
  EXPECT_EQ(LeftOf(QStringLiteral("b")) - RightOfWord(QStringLiteral("a")), Advance(QString(8, QLatin1Char(' '))));
}

TEST_F(MDLabelLayoutTest, LinkClickNeedsPressAndReleaseOnOneWord)
{
  FLabel.SetCaption(QStringLiteral("See <a>the docs</a> now"));
  FLabel.grab();
  // One link gives three rectangles: "the", the space and "docs". Hence indexes 0 and 2 below.
  ASSERT_EQ(FLabel.LinkRects().size(), 3);
  QSignalSpy clicks(&FLabel, &TMDLabel::LinkClicked);
  const QRect the = FLabel.LinkRects()[0].Rect;
  const QRect docs = FLabel.LinkRects()[2].Rect;
  // Both words belong to the same link, yet pressing on one and releasing on the other must not
  // count as a click.
  QTest::mousePress(&FLabel, Qt::LeftButton, {}, the.center());
  QTest::mouseRelease(&FLabel, Qt::LeftButton, {}, docs.center());
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(&FLabel, Qt::LeftButton, {}, docs.center());
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.first().at(1).toInt(), 1);
  // The signal carries the text of the whole link, though only "docs" was clicked.
  EXPECT_EQ(clicks.first().at(2).toString(), QStringLiteral("the docs"));
}

// The rows and columns of the image that hold ink of the colour.
QRect InkedArea(const QImage& image, const QColor& ink)
{
  // Uniting a null rectangle with another gives the other, so the first match starts the area, and
  // without a match it stays empty. Only the exact colour counts, so the blended edges of smoothed
  // letters are left out.
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == ink)
        area |= QRect(x, y, 1, 1);
  return area;
}

TEST(DeverirLabelTest, SemiBoldKeepsTheFontAndAnAmpersandUnderlinesTheNextCharacter)
{
  const auto drawn = [](const QString& text) {
    TDeverirLabel label;
    label.setText(text);
    QFont font = label.font();
    font.setItalic(true);
    label.setFont(font);
    label.SemiBold = true;
    // The heavier weight appears only in the font used for painting; the label's own font keeps
    // its weight, and the italic carries over.
    EXPECT_EQ(label.PaintFont().weight(), QFont::DemiBold);
    EXPECT_TRUE(label.PaintFont().italic());
    EXPECT_NE(label.font().weight(), QFont::DemiBold);
    label.resize(200, 30);
    label.setEnabled(false);
    // Drawn in the normal text colour although disabled.
    return InkedArea(label.grab().toImage(), label.palette().color(QPalette::Active, QPalette::WindowText));
  };
  const QRect plain = drawn(QStringLiteral("Save"));
  const QRect marked = drawn(QStringLiteral("&Save"));
  ASSERT_FALSE(plain.isEmpty());
  // The ampersand takes no room (a drawn one would push the word right); the line under the S
  // reaches below the letters.
  EXPECT_EQ(marked.right(), plain.right());
  EXPECT_EQ(marked.top(), plain.top());
  EXPECT_GT(marked.bottom(), plain.bottom());

  // Whatever the vertical alignment asks, the text starts at the top of a tall label.
  TDeverirLabel tall;
  tall.setText(QStringLiteral("Save"));
  tall.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  tall.resize(200, 120);
  const QRect ink = InkedArea(tall.grab().toImage(), tall.palette().color(QPalette::Active, QPalette::WindowText));
  // The bottom of a null rectangle is -1, which would pass the next check with nothing drawn.
  ASSERT_FALSE(ink.isEmpty());
  // Text aligned to the bottom of the 120 pixel label would end far below the height of one line.
  EXPECT_LT(ink.bottom(), QFontMetrics(tall.font()).height());
}

} // namespace
