// Float texts that read the same in every locale, and the splitting of delimited lines.
#include "core/KestrStrUtils.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Checks both directions of the float conversion and three ways of splitting text, mostly with
// tables of cases. Each table row carries a name, the input and the expected result, and one test
// body per table passes the row to the function and compares. The float tables meet in the
// formatting test, which reads its own output back. The locale test changes the default locale of
// the whole process and has to put it back.
constexpr double Infinity = std::numeric_limits<double>::infinity();

struct TFloatCase {
  // Becomes the end of the test's name through the lambda that closes the table, so it must be
  // unique there and hold no blanks or punctuation.
  std::string Name;
  QString Text;
  double Value;
};

class StrToFloatInvariantCase : public testing::TestWithParam<TFloatCase> {};

// The comparison is exact, without tolerance. NaN cannot be a row here, since it is unequal even
// to itself.
TEST_P(StrToFloatInvariantCase, Converts) { EXPECT_EQ(StrToFloatInvariant(GetParam().Text), GetParam().Value); }

INSTANTIATE_TEST_SUITE_P(
  Texts, StrToFloatInvariantCase,
  testing::Values(TFloatCase{"InfWithBlanks", u"  inf "_s, Infinity}, TFloatCase{"Inf", u"INF"_s, Infinity},
                  TFloatCase{"MinusInf", u"-Inf"_s, -Infinity}, TFloatCase{"Point", u"1.5"_s, 1.5},
                  TFloatCase{"Negative", u"-2.25"_s, -2.25}, TFloatCase{"Exponent", u"-2.25e3"_s, -2250},
                  TFloatCase{"UpperExponent", u"1E-5"_s, 1e-5}, TFloatCase{"Integer", u"42"_s, 42},
                  TFloatCase{"BlanksAround", u" 3.5 "_s, 3.5}, TFloatCase{"NoIntegerPart", u".5"_s, 0.5}),
  [](const auto& info) { return info.param.Name; });

TEST(KestrStrUtils, NanTextGivesTheQuietNaN)
{
  for (const QString& text : {u"NAN"_s, u" nan "_s, u"NaN"_s}) {
    const double value = StrToFloatInvariant(text);
    // Comparing the bits is the only way to tell one NaN from another. This pattern has the sign
    // bit, all exponent bits and the top fraction bit set, so a NaN with a clear sign bit would
    // fail.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0xFFF8000000000000u) << text.toStdString();
  }
}

class StrToFloatInvariantError : public testing::TestWithParam<QString> {};

TEST_P(StrToFloatInvariantError, RaisesTheConversionError)
{
  EXPECT_THROW(StrToFloatInvariant(GetParam()), EConvertError);
}

// A sign is accepted before inf only as a minus, and the long word infinity is refused. 1e999
// exceeds the range of a double and must raise the error instead of giving Infinity. A comma is
// refused both as decimal and as thousands separator.
INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatInvariantError,
                         testing::Values(u"1,5"_s, u"1,000.5"_s, u"abc"_s, QString(), u"1.5x"_s, u"+inf"_s,
                                         u"infinity"_s, u"1e999"_s, u"- 1"_s));

// A locale whose decimal separator is a comma changes neither direction.
TEST(KestrStrUtils, PointIsTheSeparatorWhateverTheLocale)
{
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const double value = StrToFloatInvariant(u"1234.5"_s);
  const QString text = FloatToStrInvariant(1234.5);
  // Under the German locale 1,5 would be a valid number. The lambda turns the expected exception
  // into a result, so that the test goes on to restore the locale below.
  const bool commaRejected = [] {
    try {
      StrToFloatInvariant(u"1,5"_s);
      return false;
    } catch (const EConvertError&) {
      return true;
    }
  }();
  QLocale::setDefault(saved);
  EXPECT_EQ(value, 1234.5);
  EXPECT_EQ(text, u"1234.5"_s);
  EXPECT_TRUE(commaRejected);
}

struct TFloatTextCase {
  std::string Name;
  double Value;
  QString Text;
};

class FloatToStrInvariantCase : public testing::TestWithParam<TFloatTextCase> {};

TEST_P(FloatToStrInvariantCase, FormatsAndReadsBack)
{
  const QString text = FloatToStrInvariant(GetParam().Value);
  EXPECT_EQ(text, GetParam().Text);
  const double back = StrToFloatInvariant(text);
  // The text holds at most 15 significant digits, so the number read back may differ from the
  // original: 1.0 / 3 comes back as 0.333333333333333. Hence the second formatting is compared,
  // not the double. NaN needs its own check.
  if (std::isnan(GetParam().Value))
    EXPECT_TRUE(std::isnan(back));
  else
    EXPECT_EQ(FloatToStrInvariant(back), text);
}

// The rows sit on both sides of each switch of notation: 999999999999999 stays plain while 1e15
// becomes 1E15, and 0.0001 stays plain while 0.00001 becomes 1E-5. The exponent has no plus sign
// and no leading zeros. 123456789012345678 is rounded at the 15th digit, so ...345678 ends in 346.
INSTANTIATE_TEST_SUITE_P(
  Values, FloatToStrInvariantCase,
  testing::Values(TFloatTextCase{"Zero", 0, u"0"_s}, TFloatTextCase{"Fraction", 1.5, u"1.5"_s},
                  TFloatTextCase{"Negative", -2.25, u"-2.25"_s}, TFloatTextCase{"Integer", 100, u"100"_s},
                  TFloatTextCase{"Tenth", 0.1, u"0.1"_s}, TFloatTextCase{"Third", 1.0 / 3, u"0.333333333333333"_s},
                  TFloatTextCase{"FifteenDigits", 999999999999999, u"999999999999999"_s},
                  TFloatTextCase{"SixteenDigits", 1e15, u"1E15"_s},
                  TFloatTextCase{"Rounded", 123456789012345678.0, u"1.23456789012346E17"_s},
                  TFloatTextCase{"TenThousandth", 0.0001, u"0.0001"_s},
                  TFloatTextCase{"HundredThousandth", 0.00001, u"1E-5"_s},
                  TFloatTextCase{"SmallNegative", -1.5e-7, u"-1.5E-7"_s}, TFloatTextCase{"Large", 1e100, u"1E100"_s},
                  TFloatTextCase{"Mixed", 12345.678, u"12345.678"_s}, TFloatTextCase{"Nan", std::nan(""), u"NAN"_s},
                  TFloatTextCase{"Inf", Infinity, u"INF"_s}, TFloatTextCase{"MinusInf", -Infinity, u"-INF"_s}),
  [](const auto& info) { return info.param.Name; });

struct TStrSplitCase {
  std::string Name;
  QString Text;
  QString Quote;
  QString Delimiter;
  QStringList Fields;
};

class SplitQuotedListCase : public testing::TestWithParam<TStrSplitCase> {};

TEST_P(SplitQuotedListCase, AppendsTheFields)
{
  const TStrSplitCase& c = GetParam();
  // The entry already in the list must survive in front of the new fields.
  QStringList list = {u"kept"_s};
  SplitQuotedList(list, c.Text, c.Quote, c.Delimiter);
  EXPECT_EQ(list, QStringList{u"kept"_s} + c.Fields);
}

// Blanks after a delimiter are skipped but blanks before one are kept, so the middle of a, tab,
// blank b blank, tab, c is "b " with its trailing blank; the first field keeps its leading blank
// too. An empty text still gives one empty field, and n delimiters outside quotes give n + 1
// fields. Doubled quotes stay doubled, and an unclosed quote costs the last character: "abc gives
// ab. A quote or delimiter of two characters matches nothing.
INSTANTIATE_TEST_SUITE_P(
  Lines, SplitQuotedListCase,
  testing::Values(TStrSplitCase{"TabsEmptyBetween", u"a\t\tb"_s, QString(), u"\t"_s, {u"a"_s, QString(), u"b"_s}},
                  TStrSplitCase{"TrailingTab", u"a\t"_s, QString(), u"\t"_s, {u"a"_s, QString()}},
                  TStrSplitCase{"LeadingTab", u"\tb"_s, QString(), u"\t"_s, {QString(), u"b"_s}},
                  TStrSplitCase{"Empty", QString(), QString(), u"\t"_s, {QString()}},
                  TStrSplitCase{"LoneTab", u"\t"_s, QString(), u"\t"_s, {QString(), QString()}},
                  TStrSplitCase{"TwoTabs", u"\t\t"_s, QString(), u"\t"_s, {QString(), QString(), QString()}},
                  TStrSplitCase{"BlanksAroundField", u"a\t b \tc"_s, QString(), u"\t"_s, {u"a"_s, u"b "_s, u"c"_s}},
                  TStrSplitCase{"FirstFieldKeepsLeadingBlank", u" a"_s, QString(), u"\t"_s, {u" a"_s}},
                  TStrSplitCase{"BlankBetweenTabs", u"a\t \tb"_s, QString(), u"\t"_s, {u"a"_s, QString(), u"b"_s}},
                  TStrSplitCase{
                    "CommasEmptyBetween", u"a,,b,"_s, QString(), u","_s, {u"a"_s, QString(), u"b"_s, QString()}},
                  TStrSplitCase{"ControlCharacterEndsField", u"a\u0001b"_s, QString(), u","_s, {u"a"_s, u"b"_s}},
                  TStrSplitCase{"NulEndsText", u"a,b"_s + QChar(u'\0') + u",c"_s, QString(), u","_s, {u"a"_s, u"b"_s}},
                  TStrSplitCase{"QuotedDelimiter", u"\"a,b\",c"_s, u"\""_s, u","_s, {u"a,b"_s, u"c"_s}},
                  TStrSplitCase{"DoubledQuotesKept", u"\"a\"\"b\",c"_s, u"\""_s, u","_s, {u"a\"\"b"_s, u"c"_s}},
                  TStrSplitCase{"QuotedLast", u"x,\"y\""_s, u"\""_s, u","_s, {u"x"_s, u"y"_s}},
                  TStrSplitCase{"UnclosedQuoteLosesLastCharacter", u"\"abc"_s, u"\""_s, u","_s, {u"ab"_s}},
                  TStrSplitCase{"LongQuoteNeverMatches", u"\"a\",b"_s, u"\"\""_s, u","_s, {u"\"a\""_s, u"b"_s}},
                  TStrSplitCase{"LongDelimiterNeverMatches", u"a,b"_s, QString(), u",,"_s, {u"a,b"_s}}),
  [](const auto& info) { return info.param.Name; });

struct TDelimitedCase {
  std::string Name;
  QString Text;
  bool Strict;
  QStringList Fields;
};

class SetDelimitedTextWithCase : public testing::TestWithParam<TDelimitedCase> {};

TEST_P(SetDelimitedTextWithCase, ReplacesTheList)
{
  const TDelimitedCase& c = GetParam();
  // Unlike the fields of SplitQuotedList, the result takes the place of what the list held, even
  // when the text is empty.
  QStringList list = {u"replaced"_s};
  SetDelimitedTextWith(list, c.Text, u'\'', c.Strict);
  EXPECT_EQ(list, c.Fields);
}

// Strict decides what a blank means: kept as part of the field when true, a separator when false,
// so " a b " gives one field or two. In both modes a doubled quote inside quotes becomes one and a
// trailing comma adds an empty field. An unclosed quote keeps its whole text, and an empty text
// gives no field at all.
INSTANTIATE_TEST_SUITE_P(
  Texts, SetDelimitedTextWithCase,
  testing::Values(
    TDelimitedCase{"Strict", u"a, b,'c,d','e''f',"_s, true, {u"a"_s, u" b"_s, u"c,d"_s, u"e'f"_s, QString()}},
    TDelimitedCase{"Loose", u"a, b,'c,d','e''f',"_s, false, {u"a"_s, u"b"_s, u"c,d"_s, u"e'f"_s, QString()}},
    TDelimitedCase{"LooseBlankSeparates", u" a b "_s, false, {u"a"_s, u"b"_s}},
    TDelimitedCase{"StrictBlankKept", u" a b "_s, true, {u" a b "_s}},
    TDelimitedCase{"UnclosedQuote", u"'ab"_s, true, {u"ab"_s}}, TDelimitedCase{"Empty", QString(), true, {}}),
  [](const auto& info) { return info.param.Name; });

struct TSplitByStringCase {
  std::string Name;
  QString Text;
  QString Separator;
  QStringList Parts;
};

class SplitByStringCase : public testing::TestWithParam<TSplitByStringCase> {};

TEST_P(SplitByStringCase, Splits) { EXPECT_EQ(SplitByString(GetParam().Text, GetParam().Separator), GetParam().Parts); }

// Only the empty part after a final separator is dropped: ,a,,b, keeps the empty parts at the
// start and in the middle. A lone separator therefore gives one empty part, and an empty separator
// leaves the text whole.
INSTANTIATE_TEST_SUITE_P(
  Texts, SplitByStringCase,
  testing::Values(TSplitByStringCase{"NoTrailingEmpty", u",a,,b,"_s, u","_s, {QString(), u"a"_s, QString(), u"b"_s}},
                  TSplitByStringCase{"LongSeparator", u"a--b--c"_s, u"--"_s, {u"a"_s, u"b"_s, u"c"_s}},
                  TSplitByStringCase{"EmptySeparator", u"abc"_s, QString(), {u"abc"_s}},
                  TSplitByStringCase{"EmptyText", QString(), u","_s, {}},
                  TSplitByStringCase{"EmptyBoth", QString(), QString(), {}},
                  TSplitByStringCase{"SeparatorAbsent", u"abc"_s, u"x"_s, {u"abc"_s}},
                  TSplitByStringCase{"OnlySeparator", u","_s, u","_s, {QString()}},
                  TSplitByStringCase{"CaseCounts", u"aXbxc"_s, u"x"_s, {u"aXb"_s, u"c"_s}}),
  [](const auto& info) { return info.param.Name; });

} // namespace
