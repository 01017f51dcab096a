/*
 * Checks the conversion of a number's text between its invariant form (decimal point, no grouping)
 * and its display form, and the parsing of unsigned 64-bit texts. Tables of cases feed one
 * parameterized suite per function group. A round-trip test sends the display form back through
 * the reverse conversion with all four separator pairs. The overload that takes only a text gets
 * its options from a reader shared by the whole process, so the test that installs one removes it
 * again before its last check.
 */
#include "core/NumberTexts.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// The decimal separator comes first and the grouping one second. English and German are exact
// mirror images, so swapping the two members would turn one into the other.
const TNumberSeparators English{u'.', u','};
const TNumberSeparators German{u',', u'.'};
const TNumberSeparators French{u',', u' '};
const TNumberSeparators Swiss{u'.', u'\''};

struct TLocalizeCase {
  QString Text;
  // The first flag selects the locale's separators, the second turns on grouping.
  TNumberTextOptions Options;
  TNumberSeparators Separators;
  QString Expected;
};

class LocalizeNumber : public testing::TestWithParam<TLocalizeCase> {};

TEST_P(LocalizeNumber, ToDisplayForm)
{
  const TLocalizeCase& c = GetParam();
  EXPECT_EQ(LocalizeNumberText(c.Text, c.Options, c.Separators), c.Expected);
}

// The minus sign is not a digit when groups are counted: "-123" stays as it is, where counting
// four characters would give "-,123". An empty text gives an empty text.
INSTANTIATE_TEST_SUITE_P(NumberTexts, LocalizeNumber,
                         testing::Values(TLocalizeCase{u"-123456.5"_s, {false, true}, English, u"-123,456.5"_s},
                                         TLocalizeCase{u"-123456.5"_s, {true, true}, English, u"-123,456.5"_s},
                                         TLocalizeCase{u"-123"_s, {true, true}, English, u"-123"_s},
                                         TLocalizeCase{u"-1234"_s, {true, true}, English, u"-1,234"_s},
                                         TLocalizeCase{u"1234567"_s, {false, true}, English, u"1,234,567"_s},
                                         TLocalizeCase{u"123456.789"_s, {true, true}, German, u"123.456,789"_s},
                                         TLocalizeCase{u"1234.5"_s, {true, false}, German, u"1234,5"_s},
                                         TLocalizeCase{u"1234.5"_s, {false, false}, German, u"1234.5"_s},
                                         // Without the locale format the grouping is "," and the point stays.
                                         TLocalizeCase{u"1234.5"_s, {false, true}, German, u"1,234.5"_s},
                                         TLocalizeCase{u"9876543.21"_s, {true, true}, French, u"9 876 543,21"_s},
                                         // Only the last point is the decimal point.
                                         TLocalizeCase{u"1.2.3"_s, {true, false}, German, u"1.2,3"_s},
                                         TLocalizeCase{QString(), {true, true}, German, QString()}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct TDelocalizeCase {
  QString Text;
  bool UseLocale;
  TNumberSeparators Separators;
  QString Expected;
};

class DelocalizeNumber : public testing::TestWithParam<TDelocalizeCase> {};

// The grouping flag must not matter when reading: both calls expect the same result, since a user
// may type separators that the display would not show.
TEST_P(DelocalizeNumber, ToInvariantForm)
{
  const TDelocalizeCase& c = GetParam();
  EXPECT_EQ(DelocalizeNumberText(c.Text, {c.UseLocale, true}, c.Separators), c.Expected);
  EXPECT_EQ(DelocalizeNumberText(c.Text, {c.UseLocale, false}, c.Separators), c.Expected);
}

// With the German separators "1.234,5" first loses its grouping points and then has its comma
// turned into the decimal point, giving "1234.5". With the locale off the same text only loses the
// comma and becomes "1.2345".
INSTANTIATE_TEST_SUITE_P(NumberTexts, DelocalizeNumber,
                         testing::Values(TDelocalizeCase{u"1.234,5"_s, true, German, u"1234.5"_s},
                                         TDelocalizeCase{u"1,234.5"_s, true, English, u"1234.5"_s},
                                         TDelocalizeCase{u"9 876 543,21"_s, true, French, u"9876543.21"_s},
                                         TDelocalizeCase{u"1'234.5"_s, true, Swiss, u"1234.5"_s},
                                         // Without the locale format only the commas go.
                                         TDelocalizeCase{u"1.234,5"_s, false, German, u"1.2345"_s},
                                         TDelocalizeCase{QString(), true, German, QString()}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(NumberTexts, DisplayFormReadsBack)
{
  for (const TNumberSeparators& separators : {English, German, French, Swiss})
    for (const QString& text : {u"-1234567.125"_s, u"0.5"_s, u"42"_s, u"-7"_s}) {
      // In German "-1234567.125" is shown as "-1.234.567,125". The text without a fraction and the
      // one below a thousand check that nothing is added which reading back would not remove.
      const QString shown = LocalizeNumberText(text, {true, true}, separators);
      EXPECT_EQ(DelocalizeNumberText(shown, {true, true}, separators), text) << shown.toStdString();
    }
}

TEST(NumberTexts, OptionsComeFromTheReader)
{
  // The system's separators are fetched so that the last check holds under whatever locale the
  // machine has.
  const TNumberSeparators system = SystemNumberSeparators();
  // The locale flag is off here, so the literal expectations do not depend on the machine. The
  // second reader shows that a replacement takes effect at the next call.
  SetNumberTextOptionsReader([] { return TNumberTextOptions{false, true}; });
  EXPECT_EQ(LocalizeNumberText(u"1234.5"_s), u"1,234.5"_s);
  SetNumberTextOptionsReader([] { return TNumberTextOptions{false, false}; });
  EXPECT_EQ(LocalizeNumberText(u"1234.5"_s), u"1234.5"_s);
  // Null brings back the defaults and also keeps this reader from leaking into later tests.
  SetNumberTextOptionsReader(nullptr);
  // The defaults: the locale's format, no grouping.
  EXPECT_EQ(LocalizeNumberText(u"1234.5"_s), LocalizeNumberText(u"1234.5"_s, {true, false}, system));
}

struct TUInt64Case {
  QString Text;
  bool Valid;
  // Compared only when Valid is true; the zeros in the failing rows are fillers.
  uint64_t Value;
};

class ParseUInt64 : public testing::TestWithParam<TUInt64Case> {};

TEST_P(ParseUInt64, Parses)
{
  const TUInt64Case& c = GetParam();
  // No row expects 12345, so a parser that reports success without storing a result is caught.
  uint64_t value = 12345;
  EXPECT_EQ(TryStrToUInt64(c.Text, value), c.Valid);
  if (c.Valid) {
    EXPECT_EQ(value, c.Value);
  }
  // On failure the caller's default must come back. No row parses to 777, so the two outcomes
  // cannot be confused.
  EXPECT_EQ(StrToUInt64Def(c.Text, 777), c.Valid ? c.Value : 777);
}

// "$" introduces hexadecimal digits in either case, and alone it reads as 0. Blanks around the
// number are ignored, but a blank inside it or a plus sign is refused. 184467440737095516159 is
// UINT64_MAX * 10 + 9, which modulo 2^64 is UINT64_MAX again, so testing whether the value got
// smaller would miss this overflow.
INSTANTIATE_TEST_SUITE_P(
  NumberTexts, ParseUInt64,
  testing::Values(TUInt64Case{u"0"_s, true, 0}, TUInt64Case{u" 42 "_s, true, 42}, TUInt64Case{u"$FF"_s, true, 255},
                  TUInt64Case{u"$ff"_s, true, 255}, TUInt64Case{u"$"_s, true, 0},
                  TUInt64Case{u"$FFFFFFFFFFFFFFFF"_s, true, UINT64_MAX}, TUInt64Case{u"$1FFFFFFFFFFFFFFFF"_s, false, 0},
                  TUInt64Case{u"18446744073709551615"_s, true, UINT64_MAX},
                  TUInt64Case{u"18446744073709551616"_s, false, 0},
                  // A value that wraps around to exactly the previous one still overflows.
                  TUInt64Case{u"184467440737095516159"_s, false, 0}, TUInt64Case{u"99999999999999999999"_s, false, 0},
                  TUInt64Case{u"-1"_s, false, 0}, TUInt64Case{QString(), false, 0}, TUInt64Case{u"   "_s, false, 0},
                  TUInt64Case{u"12a"_s, false, 0}, TUInt64Case{u"$G"_s, false, 0}, TUInt64Case{u"+5"_s, false, 0},
                  TUInt64Case{u"1 2"_s, false, 0}, TUInt64Case{u"FF"_s, false, 0}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
