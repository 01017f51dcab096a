// Text routines that the whole program shares: natural-order comparison, SQL literal unescaping,
// menu-caption escaping, splitting quoted value lists and the fixed Yes/No texts. They keep no
// state and may run on any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

// File-name order: digit runs compare by value, letters ignore case, and texts that this finds
// equal are ordered by an ordinal, case-sensitive comparison. Gives -1, 0 or 1.
int CompareTextNatural(const QString& s1, const QString& s2);

// Two texts (UTF-16 or 8-bit) in natural order; any other values by their own order, with 0 for
// values that have none. Gives -1, 0 or 1.
int CompareVariants(const QVariant& left, const QVariant& right);

// The body of a quoted SQL literal without its outer quotes: backslash escapes and doubled
// single quotes are decoded; a single quote that is not doubled makes the whole result empty.
QString UnescapeQuotedString(const QString& text);

// Shows a name literally as a menu caption: "&" becomes "&&" and then "-" becomes "&-".
QString EscapeMenuCaption(const QString& text);

// Shows a text that may come from outside literally as a tool tip: a text Qt would take for rich
// text (markup, pictures) is escaped inside a rich text of its own, its line breaks kept; others
// stay as they are.
QString PlainToolTip(const QString& text);

// A new GUID in upper-case standard form without braces (36 characters).
QString NewGuidString();

// Items separated by separator; an item may be enclosed in double or single quotes, which are
// removed, and is then kept untrimmed; other items are trimmed. A trailing separator adds no item.
QStringList SplitQuotedValueList(const QString& text, const QString& separator);

struct TCharReplacement {
  QChar Char;
  QString Replacement;
};

// Each character that the table names becomes the replacement of its first pair.
QString ReplaceCharsByTable(const QString& text, std::span<const TCharReplacement> table);

QString YesNoText(bool value);
QString EnabledDisabledText(bool value);
