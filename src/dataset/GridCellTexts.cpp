/*
 * Turns a dataset's display text into the text a grid cell shows. GridValueKind first sorts the
 * cell into a kind from its connection, field and value types; GridValueText then picks the format
 * for that kind and passes the text to the number or date functions. Number texts arrive with "."
 * as decimal point, and the configured separators are put in only on output. A text that a number
 * pattern cannot read comes back unchanged.
 */
#include "dataset/GridCellTexts.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype MaxGroupedLength = 255;

bool IsRelational(TCCConnType connType)
{
  switch (connType) {
  case ccMYSQL:
  case ccPGSQL:
  case ccORA:
  case ccSQLITE:
  case ccMSSQL:
  case ccMARIADB:
  case ccODBC:
  case ccSNOWFLAKE:
  case ccDAMENG:
    return true;
  default:
    return false;
  }
}

TGridValueKind FieldTypeKind(TCMDatasetFieldType fieldType)
{
  switch (fieldType) {
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
  case DatasetFieldTypeInt64:
  case DatasetFieldTypeUInt64:
    return TGridValueKind::Integer;
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat:
    return TGridValueKind::Float;
  default:
    return TGridValueKind::Other;
  }
}

// The date and time types of the relational kinds, whatever field kind shows them (SQLite's
// dates are text fields).
TGridValueKind DateTypeKind(TCMDatasetFieldType fieldType)
{
  switch (fieldType) {
  case DatasetFieldTypeDate:
    return TGridValueKind::Date;
  case DatasetFieldTypeTime:
  case DatasetFieldTypeTimeWithTimeZone:
    return TGridValueKind::Time;
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    return TGridValueKind::DateTime;
  default:
    return TGridValueKind::Other;
  }
}

TGridValueKind FieldKindKind(TFieldKind fieldKind)
{
  switch (fieldKind) {
  case TFieldKind::Date:
    return TGridValueKind::Date;
  case TFieldKind::Time:
    return TGridValueKind::Time;
  case TFieldKind::DateTime:
    return TGridValueKind::DateTime;
  default:
    return TGridValueKind::Other;
  }
}

TGridValueKind DocumentValueKind(TCMDatasetValueType valueType)
{
  switch (valueType) {
  case DatasetValueTypeInt32:
  case DatasetValueTypeInt64:
    return TGridValueKind::Integer;
  case DatasetValueTypeDouble:
  case DatasetValueTypeDecimal128:
    return TGridValueKind::Float;
  case DatasetValueTypeDateTime:
    return TGridValueKind::DateTime;
  default:
    return TGridValueKind::Other;
  }
}

bool IsDigitPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

// The digits of a number with at most maxFraction decimals, trailing zeros cut down to
// minFraction; the integer part padded to minInteger digits ("" for a zero part when 0).
QString PatternDigits(double value, int minInteger, int minFraction, int maxFraction, bool grouped,
                      QChar decimalSeparator, QChar thousandSeparator)
{
  // The sign is left to the caller. The value is rounded to the most decimals first and trimmed
  // afterwards: 1234.5 under "#,##0.0#" becomes "1234.50", then "1234.5".
  QString digits = QString::number(std::fabs(value), 'f', maxFraction);
  const qsizetype point = digits.indexOf(u'.');
  QString integer = point < 0 ? digits : digits.left(point);
  QString fraction = point < 0 ? QString() : digits.mid(point + 1);
  while (fraction.size() > minFraction && fraction.endsWith(u'0'))
    fraction.chop(1);
  // A pattern without a "0" before the point drops a zero integer part, so 0.5 under "#.##" reads
  // ".5".
  if (integer == u"0"_s && minInteger == 0)
    integer.clear();
  // Padding comes before grouping so that the added zeros are grouped too: 5 under "0,000" becomes
  // "0005", then "0,005".
  while (integer.size() < minInteger)
    integer.prepend(u'0');
  if (grouped)
    integer = GridThousandsText(integer, decimalSeparator, thousandSeparator);
  return fraction.isEmpty() ? integer : integer + decimalSeparator + fraction;
}

} // namespace

TGridValueKind GridValueKind(TCCConnType connType, TCMDatasetFieldType fieldType, TFieldKind fieldKind,
                             TCMDatasetValueType cellValueType)
{
  if (connType == ccMONGODB)
    return DocumentValueKind(cellValueType);
  // Outside the relational kinds the field type is not looked at, so a number column there is of
  // kind Other and keeps its text.
  if (!IsRelational(connType))
    return FieldKindKind(fieldKind);
  // The number types are tested before the field kind, because outside reports a number column is
  // a text field and its field kind would not tell that it holds numbers.
  if (const TGridValueKind number = FieldTypeKind(fieldType); number != TGridValueKind::Other)
    return number;
  const TGridValueKind byKind = FieldKindKind(fieldKind);
  return byKind != TGridValueKind::Other ? byKind : DateTypeKind(fieldType);
}

QString GridThousandsText(const QString& text, QChar decimalSeparator, QChar thousandSeparator)
{
  const qsizetype point = text.indexOf(decimalSeparator);
  const qsizetype integerLength = point < 0 ? text.size() : point;
  // The first group takes what is left over after groups of three: "1234567" has 7 digits, 7 % 3 =
  // 1, giving "1,234,567". A remainder of 0 means a full first group.
  qsizetype group = (point <= 0 ? text.size() : point) % 3;
  if (group == 0)
    group = 3;
  QString result;
  qsizetype copied = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i < integerLength) {
      if (copied == group) {
        // The minus counts as a character of the first group. In "-123456" it fills that group
        // alone, and the separator due after it is left out, giving "-123,456".
        if (!(i == 1 && text.front() == u'-'))
          result += thousandSeparator;
        copied = 0;
        group = 3;
      }
      ++copied;
    }
    result += text.at(i);
  }
  return result.left(MaxGroupedLength);
}

QString GridNumberPatternText(const QString& pattern, const QString& text, QChar decimalSeparator,
                              QChar thousandSeparator)
{
  bool number = false;
  const double value = text.trimmed().toDouble(&number);
  // Only the part before the first ";" is used, for negative values as well.
  const QString section = pattern.section(u';', 0, 0);
  const qsizetype first = std::distance(section.begin(), std::find_if(section.begin(), section.end(), IsDigitPlaceholder));
  if (!number || first >= section.size())
    return text;
  // A placeholder is known to exist at first, so this backward search stops there at the latest.
  qsizetype last = section.size() - 1;
  while (!IsDigitPlaceholder(section.at(last)))
    --last;
  const QString body = section.mid(first, last - first + 1);
  // A point after the last placeholder belongs to the literal text behind the number: "0." has no
  // fraction part and keeps its "." as a suffix.
  const qsizetype point = section.indexOf(u'.', first);
  const QString integerPart = point < 0 || point > last ? body : section.mid(first, point - first);
  const QString fractionPart = point < 0 || point > last ? QString() : section.mid(point + 1, last - point);
  const int minFraction = int(fractionPart.count(u'0'));
  const int maxFraction = minFraction + int(fractionPart.count(u'#'));
  // For "-1234.5" under "$#,##0.00" the integer part is "#,##0" and the fraction "00", so one
  // integer digit and exactly two decimals are asked for; the digits are "1,234.50" and the result
  // "-$1,234.50".
  const QString digits = PatternDigits(value, int(integerPart.count(u'0')), minFraction, maxFraction,
                                       integerPart.contains(u','), decimalSeparator, thousandSeparator);
  // The minus depends on the rounded digits: -0.001 under "0.00" shows "0.00", not "-0.00".
  const bool negative = value < 0 && digits.contains(QRegularExpression(u"[1-9]"_s));
  return (negative ? u"-"_s : QString()) + section.left(first) + digits + section.mid(last + 1);
}

QString GridMaskedText(const QString& text)
{
  qsizetype characters = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      ++i;
    ++characters;
  }
  return QString(characters, u'*');
}

bool GridTextIsTrue(const QString& text)
{
  const QString value = text.trimmed();
  bool numeric = false;
  const double number = value.toDouble(&numeric);
  // A text that reads as a number is settled here, so "0.0" is false; the words are tried only for
  // other texts, and an empty one is false.
  if (numeric)
    return number != 0;
  for (const QString& word : {u"true"_s, u"t"_s, u"yes"_s, u"on"_s})
    if (value.compare(word, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString GridValueText(const QString& displayText, TGridValueKind kind, const TGridDisplayFormats& formats)
{
  const auto number = [&](const QString& pattern) {
    if (!pattern.isEmpty())
      return GridNumberPatternText(pattern, displayText, formats.DecimalSeparator, formats.ThousandSeparator);
    QString text = displayText;
    // The decimal point must be replaced before grouping, which finds the end of the integer part
    // by the configured separator: with "," and "." swapped, "1234.5" becomes "1234,5" and then
    // "1.234,5". The pattern branch above skips this, as it parses the text with ".".
    if (formats.DecimalSeparator != u'.' && kind == TGridValueKind::Float)
      text.replace(u'.', formats.DecimalSeparator);
    return formats.ShowThousandsSeparator
             ? GridThousandsText(text, formats.DecimalSeparator, formats.ThousandSeparator)
             : text;
  };
  switch (kind) {
  case TGridValueKind::Integer:
    return number(formats.IntegerFormat);
  case TGridValueKind::Float:
    return number(formats.FloatFormat);
  case TGridValueKind::Date:
    return GridDateTimeText(displayText, formats.DateFormat);
  case TGridValueKind::Time:
    return GridDateTimeText(displayText, formats.TimeFormat);
  case TGridValueKind::DateTime:
    return GridDateTimeText(displayText, formats.DateTimeFormat);
  default:
    return displayText;
  }
}
