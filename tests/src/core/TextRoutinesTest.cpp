/*
 * Checks text helpers: natural ordering, comparing variants, unescaping and splitting quoted text,
 * and preparing captions and tool tips for display. Most of it is tables of inputs with exact
 * results, run through parameterized tests, so a new rule is usually added as one more table
 * entry. The helpers are called as plain functions, and no test depends on another or on an order
 * of running.
 */
#include "core/TextRoutines.h"

#include <QDate>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct TCompareCase {
  QString Left;
  QString Right;
  int Expected;
};

class NaturalOrder : public testing::TestWithParam<TCompareCase> {};

// The swapped call must give the negated result, as sorting needs. Results are compared exactly,
// so they have to be -1, 0 or 1 and not just have the right sign.
TEST_P(NaturalOrder, ComparesBothWays)
{
  const TCompareCase& c = GetParam();
  EXPECT_EQ(CompareTextNatural(c.Left, c.Right), c.Expected);
  EXPECT_EQ(CompareTextNatural(c.Right, c.Left), -c.Expected);
}

// Digit runs count as numbers, so a2 comes before a10, and letter case is ignored at first. On a
// tie the character codes decide: file01 and file1 are equal by value, then '0' is below '1',
// giving -1; abc against ABC gives 1 because 'a' has the higher code. The long runs start at 2 to
// the power of 64, where a conversion to a 64-bit integer would overflow.
INSTANTIATE_TEST_SUITE_P(TextRoutines, NaturalOrder,
                         testing::Values(TCompareCase{u"a2"_s, u"a10"_s, -1}, TCompareCase{u"Item2"_s, u"item10"_s, -1},
                                         // Equal by value and letter case: the ordinal comparison decides.
                                         TCompareCase{u"abc"_s, u"ABC"_s, 1}, TCompareCase{u"file01"_s, u"file1"_s, -1},
                                         TCompareCase{u"a1b"_s, u"a01b"_s, 1}, TCompareCase{u"same"_s, u"same"_s, 0},
                                         TCompareCase{u""_s, u"a"_s, -1}, TCompareCase{u"abc"_s, u"abcd"_s, -1},
                                         TCompareCase{u"x2y10"_s, u"x2y9"_s, 1},
                                         // Digit runs longer than any integer still compare by value.
                                         TCompareCase{u"v18446744073709551616"_s, u"v18446744073709551617"_s, -1},
                                         TCompareCase{u"v99999999999999999999999"_s, u"v100000000000000000000000"_s,
                                                      -1},
                                         // Punctuation before digits before letters.
                                         TCompareCase{u"_a"_s, u"1a"_s, -1}, TCompareCase{u"1a"_s, u"aa"_s, -1},
                                         TCompareCase{u"Zeta"_s, u"alpha"_s, 1}, TCompareCase{u"ä2"_s, u"Ä10"_s, -1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TextRoutines, NaturalOrderSortsFileNames)
{
  // item02 and item2 tie by value and are ordered by character code. No two names compare equal,
  // so the result is fixed although std::sort is not stable.
  QStringList names = {u"Item10"_s, u"item2"_s, u"Item1"_s, u"item02"_s, u"Item1a"_s};
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return CompareTextNatural(a, b) < 0; });
  EXPECT_EQ(names, (QStringList{u"Item1"_s, u"Item1a"_s, u"item02"_s, u"item2"_s, u"Item10"_s}));
}

TEST(TextRoutines, CompareVariants)
{
  // Texts of either width compare in natural order.
  EXPECT_EQ(CompareVariants(u"a2"_s, QByteArray("a10")), -1);
  EXPECT_EQ(CompareVariants(QByteArray("b"), u"A"_s), 1);
  EXPECT_EQ(CompareVariants(u"x"_s, u"x"_s), 0);
  EXPECT_EQ(CompareVariants(2, 10), -1);
  EXPECT_EQ(CompareVariants(10.5, 2), 1);
  // The largest unsigned 64-bit value would turn into -1 if it were compared as signed, and so
  // come out below 1.
  EXPECT_EQ(CompareVariants(qulonglong(18446744073709551615ULL), qulonglong(1)), 1);
  EXPECT_EQ(CompareVariants(true, false), 1);
  EXPECT_EQ(CompareVariants(QDate(2024, 1, 1), QDate(2023, 12, 31)), 1);
  EXPECT_EQ(CompareVariants(QVariant(), QVariant()), 0);
}

struct TTextCase {
  QString Input;
  QString Expected;
};

class UnescapeQuoted : public testing::TestWithParam<TTextCase> {};

TEST_P(UnescapeQuoted, Decodes) { EXPECT_EQ(UnescapeQuotedString(GetParam().Input), GetParam().Expected); }

// A doubled quote becomes one, and a single quote at the very end is dropped, but a single quote
// inside makes the whole result empty: a'b gives nothing, not ab. A backslash sequence becomes its
// character, except that \0 vanishes, as does a backslash with nothing after it.
INSTANTIATE_TEST_SUITE_P(TextRoutines, UnescapeQuoted,
                         testing::Values(TTextCase{u"It''s"_s, u"It's"_s}, TTextCase{u"a'b"_s, QString()},
                                         TTextCase{u"a\\nb"_s, u"a\nb"_s}, TTextCase{u"\\0x"_s, u"x"_s},
                                         TTextCase{u"\\\\"_s, u"\\"_s}, TTextCase{u"\\'"_s, u"'"_s},
                                         TTextCase{u"\\Z"_s, u"\x1A"_s}, TTextCase{u"\\r\\t"_s, u"\rt"_s},
                                         TTextCase{u"abc\\"_s, u"abc"_s}, TTextCase{u"abc'"_s, u"abc"_s},
                                         TTextCase{u"''''"_s, u"''"_s}, TTextCase{QString(), QString()},
                                         TTextCase{u"plain text"_s, u"plain text"_s}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TextRoutines, EscapeMenuCaption)
{
  // One pass over the original characters: the ampersand put before '-' is not doubled in turn.
  EXPECT_EQ(EscapeMenuCaption(u"A&B-C"_s), u"A&&B&-C"_s);
  EXPECT_EQ(EscapeMenuCaption(u"-"_s), u"&-"_s);
  EXPECT_EQ(EscapeMenuCaption(u"&&"_s), u"&&&&"_s);
  EXPECT_EQ(EscapeMenuCaption(u"plain"_s), u"plain"_s);
}

// What a tool tip shows of a text from outside, read back as Qt renders it: the text itself,
// markup and pictures included, its lines kept.
TEST(TextRoutines, PlainToolTipShowsMarkupLiterally)
{
  for (const QString& text : {u"Test User (user@example.com)\r\nOwner"_s, u"<b>Orders</b>"_s,
                              u"<img src=\"/tmp/x.png\">"_s, u"a < b & c"_s, u"<b>two</b>\nlines"_s}) {
    const QString hint = PlainToolTip(text);
    QString shown = hint;
    // The helper may return plain text or markup. Qt's own test decides which, and markup is
    // rendered before comparing, so the check is on what the user sees and not on how it was
    // escaped.
    if (Qt::mightBeRichText(hint)) {
      QTextDocument document;
      document.setHtml(hint);
      shown = document.toPlainText().replace(QChar::LineSeparator, u'\n');
    }
    QString expected = text;
    expected.replace(u"\r\n"_s, u"\n"_s);
    // Plain text may keep its carriage returns while rendered markup does not, so both sides are
    // brought to line feeds.
    EXPECT_EQ(shown.replace(u"\r\n"_s, u"\n"_s), expected) << text.toStdString();
  }
  EXPECT_EQ(PlainToolTip(u"Test User\r\nOwner"_s), u"Test User\r\nOwner"_s) << "plain texts stay as they are";
}

TEST(TextRoutines, NewGuidString)
{
  static const QRegularExpression form(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
  const QString first = NewGuidString();
  EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
  EXPECT_NE(NewGuidString(), first);
}

struct TSplitCase {
  QString Text;
  QStringList Items;
};

class SplitQuoted : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitQuoted, Splits) { EXPECT_EQ(SplitQuotedValueList(GetParam().Text, u","_s), GetParam().Items); }

// A gap between separators gives an empty item, but a separator at the end adds none: a,,b has
// three items and a,b, has two. Blank text gives an empty list, not one empty item. Quotes that do
// not pair up stay in the item as ordinary characters.
INSTANTIATE_TEST_SUITE_P(
  TextRoutines, SplitQuoted,
  testing::Values(TSplitCase{u"a,'b,c',d"_s, {u"a"_s, u"b,c"_s, u"d"_s}}, TSplitCase{QString(), {}},
                  TSplitCase{u"   "_s, {}}, TSplitCase{u"  a , b ,c  "_s, {u"a"_s, u"b"_s, u"c"_s}},
                  TSplitCase{u"a,b,"_s, {u"a"_s, u"b"_s}}, TSplitCase{u"a,,b"_s, {u"a"_s, QString(), u"b"_s}},
                  TSplitCase{u"\"x, y\",z"_s, {u"x, y"_s, u"z"_s}},
                  // A quoted item keeps its blanks.
                  TSplitCase{u"' spaced ', b"_s, {u" spaced "_s, u"b"_s}}, TSplitCase{u"'',x"_s, {QString(), u"x"_s}},
                  // A closing quote not followed by the separator ends the splitting.
                  TSplitCase{u"a,'x' ,y"_s, {u"a"_s, u"'x' ,y"_s}}, TSplitCase{u"'only'"_s, {u"only"_s}},
                  TSplitCase{u"\"only\""_s, {u"only"_s}}, TSplitCase{u"'mixed\""_s, {u"'mixed\""_s}},
                  TSplitCase{u"'"_s, {u"'"_s}}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TextRoutines, ReplaceCharsByTable)
{
  // For a repeated character the first entry wins, so 'a' becomes A and not X. An empty
  // replacement deletes, and a character without an entry stays: abcd turns into A, bb, nothing
  // and d.
  const TCharReplacement table[] = {{u'a', u"A"_s}, {u'b', u"bb"_s}, {u'a', u"X"_s}, {u'c', QString()}};
  EXPECT_EQ(ReplaceCharsByTable(u"abcd"_s, table), u"Abbd"_s);
  EXPECT_EQ(ReplaceCharsByTable(u"abcd"_s, {}), u"abcd"_s);
  EXPECT_EQ(ReplaceCharsByTable(QString(), table), QString());
}

TEST(TextRoutines, FixedTexts)
{
  EXPECT_EQ(YesNoText(true), u"Yes"_s);
  EXPECT_EQ(YesNoText(false), u"No"_s);
  EXPECT_EQ(EnabledDisabledText(true), u"Enabled"_s);
  EXPECT_EQ(EnabledDisabledText(false), u"Disabled"_s);
}

} // namespace
