// Locale-independent float texts and three ways of splitting delimited text.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A text that is not a number where a number is required.
class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "NAN", "INF" and "-INF" in any letter case, blanks around allowed; otherwise a decimal number
// with "." as its separator and no group separators, whatever the user's locale. Throws
// EConvertError for any other text.
double StrToFloatInvariant(const QString& text);
// 15 significant digits with "." as separator, fixed or scientific as is shorter for the value;
// "NAN", "INF" and "-INF" for the special values. StrToFloatInvariant reads every result back.
QString FloatToStrInvariant(double value);

// Appends the fields of one delimited line to the list, which is not cleared. quote and
// delimiter match a character only when they are exactly that one character, so an empty quote
// never matches. Consecutive delimiters give empty fields and a trailing delimiter a trailing
// empty field; blanks (characters 1 to 32) before a field after a delimiter are skipped and
// blanks after a field kept. A quoted field ends at a quote directly followed by the delimiter;
// doubled quotes are kept as they stand.
void SplitQuotedList(QStringList& list, const QString& text, const QString& quote, const QString& delimiter);
// Replaces the list's contents with the fields of the comma-separated text, quoted with quote
// (a doubled quote inside a quoted field stands for one). Without strictDelimiter blanks also
// separate fields and blanks around fields are dropped.
void SetDelimitedTextWith(QStringList& list, const QString& text, QChar quote, bool strictDelimiter);
// The parts of the text between occurrences of the separator, without a trailing empty part;
// the whole text when the separator is empty (nothing for an empty text).
QStringList SplitByString(const QString& text, const QString& separator);
