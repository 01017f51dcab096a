/*
 * Converts floating-point numbers to and from text independently of the user's locale, and splits
 * delimited texts into lists. Number output first breaks the value into decimal digits and a point
 * position, then lays these out in fixed or scientific form. The two list scanners each walk a
 * view of the text with one moving position, and differ in how they treat quotes and blanks. Their
 * input is cut at the first NUL beforehand, so they never meet one inside the text.
 */
#include "core/KestrStrUtils.h"

#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// As many significant digits as a double reliably carries.
constexpr int FloatPrecision = 15;
// The quiet NaN that the text "NAN" stands for, bit for bit.
constexpr std::uint64_t QuietNaNBits = 0xFFF8000000000000;

bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// The line up to its first NUL, which ends a text where these routines come from.
QStringView UpToNul(const QString& text)
{
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? QStringView(text) : QStringView(text).left(nul);
}

// A quote or delimiter that is not exactly one character long counts as absent, and the scanner's
// tests for it then stay false.
std::optional<QChar> SingleCharacter(const QString& text)
{
  return text.size() == 1 ? std::optional<QChar>(text[0]) : std::nullopt;
}

// Walks one line of SplitQuotedList.
class TQuotedLineScanner {
public:
  TQuotedLineScanner(QStringView text, const QString& quote, const QString& delimiter, QStringList& list)
      : FText(text), FQuote(SingleCharacter(quote)), FDelimiter(SingleCharacter(delimiter)), FList(list)
  {}

  void Split()
  {
    if (FText.isEmpty()) {
      FList.append(QString());
      return;
    }
    // A leading delimiter means an empty first field: ",a" gives "" and "a".
    if (AtDelimiter()) {
      FList.append(QString());
      SkipDelimiters();
    }
    while (!AtEnd()) {
      FList.append(AtQuote() ? QuotedField() : PlainField());
      // Blanks after a field are dropped, but a delimiter that is itself a blank, such as a tab,
      // must stay for the test below.
      while (AtBlank() && !AtDelimiter())
        ++FPosition;
      if (AtDelimiter())
        SkipDelimiters();
    }
  }

private:
  bool AtEnd() const { return FPosition >= FText.size(); }
  bool AtBlank() const { return !AtEnd() && IsBlank(FText[FPosition]); }
  bool AtQuote() const { return FQuote && !AtEnd() && FText[FPosition] == *FQuote; }
  bool AtDelimiter() const { return FDelimiter && !AtEnd() && FText[FPosition] == *FDelimiter; }

  // Every delimiter that follows another one, or ends the line, stands for an empty field.
  void SkipDelimiters()
  {
    // Entered with the position on a delimiter. "a,,b" adds one empty field here and "a," adds one
    // for the end of the line; blanks after a delimiter are passed over, so "a, ,b" reads like
    // "a,,b".
    do {
      ++FPosition;
      if (AtEnd() || AtDelimiter())
        FList.append(QString());
    } while (AtBlank() || AtDelimiter());
  }

  QString QuotedField()
  {
    ++FPosition;
    // A quote closes the field only when the delimiter follows at once, so quotes inside stay in
    // the value: "a"b",c gives a"b and then c.
    const qsizetype end = FDelimiter ? FText.indexOf(QString(*FQuote) + *FDelimiter, FPosition) : -1;
    if (end < 0) {
      // The last field has no delimiter after it: it takes the rest less the final character,
      // which is counted as the closing quote. A lone quote at the end gives an empty field.
      const QString value = FText.mid(FPosition, std::max<qsizetype>(0, FText.size() - FPosition - 1)).toString();
      FPosition = FText.size();
      return value;
    }
    const QString value = FText.mid(FPosition, end - FPosition).toString();
    // Leaves the position on the delimiter, where Split expects it.
    FPosition = end + 1;
    return value;
  }

  QString PlainField()
  {
    const qsizetype start = FPosition;
    // A space belongs to the field while a control character ends it: "a b" is one field, but a
    // tab between the letters makes two.
    while (!AtEnd() && FText[FPosition].unicode() > 31 && !AtDelimiter())
      ++FPosition;
    return FText.mid(start, FPosition - start).toString();
  }

  // A view, not a copy: the scanner must not outlive the text it was made over.
  QStringView FText;
  std::optional<QChar> FQuote;
  std::optional<QChar> FDelimiter;
  QStringList& FList;
  qsizetype FPosition = 0;
};

// Walks a comma-separated text of SetDelimitedTextWith.
class TDelimitedTextScanner {
public:
  TDelimitedTextScanner(QStringView text, QChar quote, bool strictDelimiter)
      : FText(text), FQuote(quote), FStrict(strictDelimiter)
  {}

  QStringList Split()
  {
    QStringList list;
    SkipLooseBlanks();
    while (!AtEnd()) {
      list.append(Current() == FQuote ? QuotedField() : PlainField());
      SkipLooseBlanks();
      if (Current() == Delimiter) {
        // A comma as the very last character stands for an empty last item, which the outer loop
        // would not reach: "a," gives "a" and "".
        if (FPosition + 1 == FText.size())
          list.append(QString());
        // Steps over the comma once; in loose mode the blanks after it go too, so "a, b" gives "b"
        // there and " b" in strict mode.
        do
          ++FPosition;
        while (!FStrict && !AtEnd() && IsBlank(Current()));
      }
    }
    return list;
  }

private:
  static constexpr QChar Delimiter = u',';

  bool AtEnd() const { return FPosition >= FText.size(); }
  // NUL stands for the end, so callers can compare with the comma without asking AtEnd first.
  QChar Current() const { return AtEnd() ? QChar(u'\0') : FText[FPosition]; }

  void SkipLooseBlanks()
  {
    while (!FStrict && !AtEnd() && IsBlank(Current()))
      ++FPosition;
  }

  // Up to the closing quote, a doubled quote standing for one; to the end when none closes it.
  QString QuotedField()
  {
    QString value;
    for (++FPosition; !AtEnd(); ++FPosition) {
      if (Current() != FQuote) {
        value.append(Current());
      } else if (FPosition + 1 < FText.size() && FText[FPosition + 1] == FQuote) {
        value.append(FQuote);
        ++FPosition;
      } else {
        // The break skips the loop's own increment, so the closing quote is passed here.
        ++FPosition;
        break;
      }
    }
    return value;
  }

  QString PlainField()
  {
    const qsizetype start = FPosition;
    // In loose mode blanks separate items as commas do: "a b" gives two items, in strict mode one.
    while (!AtEnd() && (FStrict || Current().unicode() > 32) && Current() != Delimiter)
      ++FPosition;
    return FText.mid(start, FPosition - start).toString();
  }

  QStringView FText;
  QChar FQuote;
  bool FStrict;
  qsizetype FPosition = 0;
};

// The 15 significant digits of a finite, non-zero value without trailing zeros, and the
// position of the decimal point relative to the first of them.
struct TDecimalDigits {
  bool Negative = false;
  QString Digits;
  int PointPosition = 0;
};

// Prints one digit before the point and 14 after it, then takes the text apart: 1234.5 prints as
// 1.23450000000000e+03, which gives the digits 12345 and the point position 3 + 1 = 4.
TDecimalDigits ToDecimalDigits(double value)
{
  char buffer[40];
  const auto result =
    std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::scientific, FloatPrecision - 1);
  std::string_view text(buffer, result.ptr);
  TDecimalDigits decimal;
  decimal.Negative = text.front() == '-';
  if (decimal.Negative)
    text.remove_prefix(1);
  const std::size_t exponent = text.find('e');
  for (const char c : text.substr(0, exponent))
    if (c != '.')
      decimal.Digits.append(QChar::fromLatin1(c));
  // Zero would lose all its digits here, which is why the caller deals with it first.
  while (decimal.Digits.endsWith(u'0'))
    decimal.Digits.chop(1);
  std::string_view exponentText = text.substr(exponent + 1);
  // from_chars accepts a minus sign but no plus sign.
  if (exponentText.front() == '+')
    exponentText.remove_prefix(1);
  int exponentValue = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponentValue);
  decimal.PointPosition = exponentValue + 1;
  return decimal;
}

QString ScientificText(const TDecimalDigits& decimal)
{
  QString text = decimal.Digits.left(1);
  if (decimal.Digits.size() > 1)
    text += u'.' + decimal.Digits.mid(1);
  return text + u'E' + QString::number(decimal.PointPosition - 1);
}

QString FixedText(const TDecimalDigits& decimal)
{
  // The digits 12 at position -3 give 0.00012.
  if (decimal.PointPosition <= 0)
    return u"0."_s + QString(-decimal.PointPosition, u'0') + decimal.Digits;
  // Zeros fill the places up to the point: the digits 12 at position 4 give 1200.
  const QString integral = decimal.Digits.left(decimal.PointPosition).leftJustified(decimal.PointPosition, u'0');
  const QString fraction = decimal.Digits.mid(decimal.PointPosition);
  return fraction.isEmpty() ? integral : integral + u'.' + fraction;
}

} // namespace

double StrToFloatInvariant(const QString& text)
{
  const QString special = text.trimmed().toUpper();
  if (special == u"NAN"_s)
    return std::bit_cast<double>(QuietNaNBits);
  if (special == u"INF"_s)
    return std::numeric_limits<double>::infinity();
  if (special == u"-INF"_s)
    return -std::numeric_limits<double>::infinity();
  QLocale invariant = QLocale::c();
  // Group separators would otherwise be accepted, and "1,000" would read as a thousand instead of
  // failing.
  invariant.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = invariant.toDouble(text, &ok);
  // Other spellings of the special values and numbers out of range are no valid float texts.
  if (!ok || !std::isfinite(value))
    throw EConvertError(u"'%1' is not a valid floating point value"_s.arg(text).toStdString());
  return value;
}

QString FloatToStrInvariant(double value)
{
  if (std::isnan(value))
    return u"NAN"_s;
  if (std::isinf(value))
    return value > 0 ? u"INF"_s : u"-INF"_s;
  // Negative zero compares equal too, so it gives "0" without a sign.
  if (value == 0)
    return u"0"_s;
  const TDecimalDigits decimal = ToDecimalDigits(value);
  // Fixed form covers up to 15 integral digits and down to 0.0001 (position -3); 1E15 (position
  // 16) and 1E-5 (position -4) are written in scientific form.
  const bool scientific = decimal.PointPosition > FloatPrecision || decimal.PointPosition < -3;
  const QString text = scientific ? ScientificText(decimal) : FixedText(decimal);
  return decimal.Negative ? u'-' + text : text;
}

void SplitQuotedList(QStringList& list, const QString& text, const QString& quote, const QString& delimiter)
{
  // Fields are appended; what the list already holds stays, unlike in SetDelimitedTextWith, which
  // replaces it.
  TQuotedLineScanner(UpToNul(text), quote, delimiter, list).Split();
}

void SetDelimitedTextWith(QStringList& list, const QString& text, QChar quote, bool strictDelimiter)
{
  list = TDelimitedTextScanner(UpToNul(text), quote, strictDelimiter).Split();
}

QStringList SplitByString(const QString& text, const QString& separator)
{
  QStringList parts;
  qsizetype start = 0;
  // An empty separator would be found at every position without moving start, so it skips the loop
  // and the whole text becomes one part.
  for (qsizetype found; !separator.isEmpty() && (found = text.indexOf(separator, start)) >= 0;
       start = found + separator.size())
    parts.append(text.mid(start, found - start));
  // Nothing is added for an empty rest: "a;b;" split at ";" gives two parts, while "a;;b" keeps
  // its empty middle one. An empty text gives no parts.
  if (start < text.size())
    parts.append(text.mid(start));
  return parts;
}
