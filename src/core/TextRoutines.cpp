/*
 * Compares, decodes, escapes and splits texts, each routine working only on its arguments. Natural
 * comparison walks both texts in step, taking two digit runs as numbers and everything else
 * character by character, and falls back on an ordinal comparison to settle ties. The decoding and
 * splitting routines go through the text once from left to right and build a new result.
 */
#include "core/TextRoutines.h"

#include <QTextDocument>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// Punctuation and symbols sort before digits, digits before letters, as the system's file lists
// order them; within a class characters compare by their case-folded code.
int CharacterClass(QChar c)
{
  if (c.isDigit())
    return 1;
  return c.isLetterOrNumber() ? 2 : 0;
}

// Compares by class first: "_" comes before "1" and "1" before "a", whatever their codes.
int CompareCharacters(QChar a, QChar b)
{
  const int byClass = CharacterClass(a) - CharacterClass(b);
  if (byClass != 0)
    return Sign(byClass);
  return Sign(a.toCaseFolded().unicode() - b.toCaseFolded().unicode());
}

qsizetype DigitRunEnd(const QString& text, qsizetype at)
{
  while (at < text.size() && text.at(at).isDigit())
    ++at;
  return at;
}

qsizetype SkipZeros(const QString& text, qsizetype at, qsizetype end)
{
  while (at < end && text.at(at).digitValue() == 0)
    ++at;
  return at;
}

// Compares two digit runs by value, whatever their length; leading zeros do not count.
int CompareDigitRuns(const QString& s1, qsizetype begin1, qsizetype end1, const QString& s2, qsizetype begin2,
                     qsizetype end2)
{
  // With the zeros gone, the longer run is the larger number and equal lengths compare digit by
  // digit. Nothing is converted to an integer, so no run can overflow: "007" and "7" are equal,
  // and "10" is above "9" by its length. Runs of zeros alone become empty and equal.
  begin1 = SkipZeros(s1, begin1, end1);
  begin2 = SkipZeros(s2, begin2, end2);
  const qsizetype length1 = end1 - begin1;
  const qsizetype length2 = end2 - begin2;
  if (length1 != length2)
    return length1 < length2 ? -1 : 1;
  for (qsizetype i = 0; i < length1; ++i) {
    const int byDigit = s1.at(begin1 + i).digitValue() - s2.at(begin2 + i).digitValue();
    if (byDigit != 0)
      return Sign(byDigit);
  }
  return 0;
}

// Gives 0 for texts that differ only in case or in leading zeros. For "a2" and "a10" the letters
// match, then 2 is below 10, so the result is -1. When one text runs out first, the one with
// characters left is the greater.
int CompareLogical(const QString& s1, const QString& s2)
{
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < s1.size() && j < s2.size()) {
    int result;
    if (s1.at(i).isDigit() && s2.at(j).isDigit()) {
      const qsizetype end1 = DigitRunEnd(s1, i);
      const qsizetype end2 = DigitRunEnd(s2, j);
      result = CompareDigitRuns(s1, i, end1, s2, j, end2);
      // Both positions jump past their whole runs, which may differ in length, as in "007" and
      // "7".
      i = end1;
      j = end2;
    } else {
      result = CompareCharacters(s1.at(i++), s2.at(j++));
    }
    if (result != 0)
      return result;
  }
  const qsizetype left1 = s1.size() - i;
  const qsizetype left2 = s2.size() - j;
  return (left1 > left2) - (left1 < left2);
}

bool IsText(const QVariant& value)
{
  const int type = value.metaType().id();
  return type == QMetaType::QString || type == QMetaType::QByteArray;
}

QString TextAfterBackslash(QChar c)
{
  switch (c.unicode()) {
  case u'Z':
    return QString(QChar(26));
  case u'n':
    return u"\n"_s;
  case u'r':
    return u"\r"_s;
  case u'0':
    return {};
  default:
    return QString(c);
  }
}

bool IsQuote(QChar c) { return c == u'"' || c == u'\''; }

} // namespace

int CompareTextNatural(const QString& s1, const QString& s2)
{
  const int logical = CompareLogical(s1, s2);
  // The tie-break keeps different texts from comparing equal: "file007" comes before "file7"
  // because "0" has the lower code.
  return logical != 0 ? logical : Sign(QString::compare(s1, s2, Qt::CaseSensitive));
}

int CompareVariants(const QVariant& left, const QVariant& right)
{
  if (IsText(left) && IsText(right))
    return CompareTextNatural(left.toString(), right.toString());
  const QPartialOrdering order = QVariant::compare(left, right);
  if (order == QPartialOrdering::Greater)
    return 1;
  // Values that cannot be ordered end here as 0, just as equal ones do.
  return order == QPartialOrdering::Less ? -1 : 0;
}

QString UnescapeQuotedString(const QString& text)
{
  // What the previous character left open: a backslash gives the next character its meaning, and a
  // quote must be followed by a second one. So "it''s" gives "it's", while "a'b" gives an empty
  // text.
  enum { None, AfterBackslash, AfterQuote } pending = None;
  QString result;
  for (const QChar c : text) {
    if (pending == AfterBackslash) {
      result += TextAfterBackslash(c);
      pending = None;
    } else if (pending == AfterQuote) {
      if (c != u'\'')
        return {};
      result += c;
      pending = None;
    } else if (c == u'\\') {
      pending = AfterBackslash;
    } else if (c == u'\'') {
      pending = AfterQuote;
    } else {
      result += c;
    }
  }
  return result;
}

QString EscapeMenuCaption(const QString& text)
{
  QString result = text;
  // Ampersands must be doubled first, or the one put before each dash would be doubled too:
  // "a&b-c" becomes "a&&b&-c".
  result.replace(u'&', u"&&"_s);
  result.replace(u'-', u"&-"_s);
  return result;
}

QString PlainToolTip(const QString& text)
{
  if (!Qt::mightBeRichText(text))
    return text;
  QString lines = text;
  lines.replace(u"\r\n"_s, u"\n"_s);
  return Qt::convertFromPlainText(lines);
}

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QStringList SplitQuotedValueList(const QString& text, const QString& separator)
{
  QStringList items;
  QString rest = text.trimmed();
  while (!rest.isEmpty()) {
    const bool quoted = IsQuote(rest.front());
    // A quoted item ends only at its quote followed by the separator, so separators inside it do
    // not split it: "a, b", c with a comma gives the items a, b and c, the first with its comma.
    const QString delimiter = quoted ? rest.front() + separator : separator;
    // A quoted item's closing quote is looked for after its opening one.
    const qsizetype at = rest.indexOf(delimiter, delimiter.size() - 1);
    if (at < 0)
      break;
    items.append(quoted ? rest.mid(1, at - 1) : rest.left(at).trimmed());
    rest = rest.mid(at + delimiter.size()).trimmed();
  }
  if (!rest.isEmpty()) {
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    const bool enclosed = rest.size() >= 2 && IsQuote(rest.front()) && rest.back() == rest.front();
    items.append(enclosed ? rest.mid(1, rest.size() - 2) : rest);
  }
  return items;
}

QString ReplaceCharsByTable(const QString& text, std::span<const TCharReplacement> table)
{
  if (table.empty())
    return text;
  QString result;
  result.reserve(text.size());
  // Replacements are not searched again, so a table that swaps "a" and "b" turns "ab" into "ba".
  for (const QChar c : text) {
    const auto pair = std::find_if(table.begin(), table.end(), [c](const TCharReplacement& r) { return r.Char == c; });
    if (pair != table.end())
      result += pair->Replacement;
    else
      result += c;
  }
  return result;
}

QString YesNoText(bool value) { return value ? u"Yes"_s : u"No"_s; }

QString EnabledDisabledText(bool value) { return value ? u"Enabled"_s : u"Disabled"_s; }
