/*
 * Converts number texts between "." notation and the display form, and parses unsigned 64-bit
 * numbers. The short overloads fetch the current options and the system's separators and pass them
 * to the long ones, which depend on their arguments alone. The only shared state is the pointer to
 * the options reader.
 */
#include "core/NumberTexts.h"

#include "core/TextRoutines.h"

#include <QLocale>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

TNumberTextOptions DefaultOptions() { return {}; }

// Atomic, so that a reader can be installed while other threads convert texts. It is never null:
// the setter puts DefaultOptions in place of a null pointer.
std::atomic<TNumberTextOptionsReader> OptionsReader{DefaultOptions};

QChar FirstOr(const QString& text, QChar fallback) { return text.isEmpty() ? fallback : text.front(); }

// Inserts the grouping character before every third character from the right, never right
// after a leading minus sign.
QString GroupThousands(const QString& integerPart, QChar grouping)
{
  QString result;
  // counted is the number of characters already placed. For "-123456" a comma goes in before the
  // 3, but at the minus sign, where counted is 6, the extra test prevents "-,123,456".
  for (qsizetype i = integerPart.size() - 1, counted = 0; i >= 0; --i, ++counted) {
    if (counted > 0 && counted % 3 == 0 && !(i == 0 && integerPart.front() == u'-'))
      result.prepend(grouping);
    result.prepend(integerPart.at(i));
  }
  return result;
}

// Knows capital letters only, so the caller converts to upper case first; -1 marks a character
// that is no digit of the base.
int DigitValue(QChar c, int base)
{
  if (c >= u'0' && c <= u'9')
    return c.unicode() - u'0';
  if (base == 16 && c >= u'A' && c <= u'F')
    return c.unicode() - u'A' + 10;
  return -1;
}

} // namespace

void SetNumberTextOptionsReader(TNumberTextOptionsReader reader)
{
  OptionsReader = reader != nullptr ? reader : DefaultOptions;
}

TNumberSeparators SystemNumberSeparators()
{
  const QLocale locale = QLocale::system();
  return {FirstOr(locale.decimalPoint(), u'.'), FirstOr(locale.groupSeparator(), u',')};
}

QString LocalizeNumberText(const QString& text)
{
  return LocalizeNumberText(text, OptionsReader.load()(), SystemNumberSeparators());
}

QString LocalizeNumberText(const QString& text, TNumberTextOptions options, TNumberSeparators separators)
{
  QString result = text;
  // The position stays valid after the replacement, because one character takes the place of one;
  // the splitting below relies on that.
  const qsizetype point = result.lastIndexOf(u'.');
  if (options.UseLocaleNumberFormat && point >= 0 && separators.Decimal != u'.')
    result[point] = separators.Decimal;
  if (!options.ShowThousandsSeparator)
    return result;
  const QChar grouping = options.UseLocaleNumberFormat ? separators.Thousands : u',';
  if (point < 0)
    return GroupThousands(result, grouping);
  return GroupThousands(result.left(point), grouping) + result.mid(point);
}

QString DelocalizeNumberText(const QString& text)
{
  return DelocalizeNumberText(text, OptionsReader.load()(), SystemNumberSeparators());
}

QString DelocalizeNumberText(const QString& text, TNumberTextOptions options, TNumberSeparators separators)
{
  QString result = text;
  // With "," as decimal and "." as thousands separator, "1.234,5" becomes "1,234.5" here and
  // "1234.5" once the commas are removed. Two successive replacements would mix up the separators.
  if (options.UseLocaleNumberFormat) {
    // One pass, so that locales that swap the two separators come out right.
    QList<TCharReplacement> table;
    if (separators.Decimal != u'.')
      table.append({separators.Decimal, u"."_s});
    if (separators.Thousands != u',')
      table.append({separators.Thousands, u","_s});
    result = ReplaceCharsByTable(result, table);
  }
  result.remove(u',');
  return result;
}

bool TryStrToUInt64(const QString& text, uint64_t& value)
{
  const QString digits = text.trimmed().toUpper();
  if (digits.isEmpty() || digits.front() == u'-')
    return false;
  const bool hexadecimal = digits.front() == u'$';
  // "$" and 16 digits fill 64 bits; longer texts are refused even when the extra digits are
  // leading zeros.
  if (hexadecimal && digits.size() > 17)
    return false;
  const int base = hexadecimal ? 16 : 10;
  uint64_t result = 0;
  for (qsizetype i = hexadecimal ? 1 : 0; i < digits.size(); ++i) {
    const int digit = DigitValue(digits.at(i), base);
    // The builtins return true on overflow. 18446744073709551616 passes the last multiplication
    // and fails when its final 6 is added.
    if (digit < 0 || __builtin_mul_overflow(result, static_cast<uint64_t>(base), &result) ||
        __builtin_add_overflow(result, static_cast<uint64_t>(digit), &result))
      return false;
  }
  // Written only on success, so a failed parse leaves the caller's variable untouched.
  value = result;
  return true;
}

uint64_t StrToUInt64Def(const QString& text, uint64_t defaultValue)
{
  // May stay uninitialized, since it is read only after a successful parse.
  uint64_t value;
  return TryStrToUInt64(text, value) ? value : defaultValue;
}
