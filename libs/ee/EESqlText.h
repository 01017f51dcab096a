// Text work of the editor library that needs no widget: the SQL and JSON reformatting, the
// quoted copy in five languages and the identifier before the caret. Works on UTF-8 bytes.
#pragma once

#include <QByteArray>
#include <QList>

namespace Ee {

enum class TSqlTokenKind { Space, Word, Quoted, String, Number, LineComment, BlockComment, Symbol };

struct TSqlToken {
  TSqlTokenKind Kind = TSqlTokenKind::Space;
  QByteArray Text;
};

// Splits SQL into tokens; every byte of the text lands in exactly one token. hashComments: a #
// starts a line comment (MySQL, MariaDB).
QList<TSqlToken> TokenizeSql(const QByteArray& text, bool hashComments);

bool IsSqlKeyword(const QByteArray& word);

// One clause per line, lists broken after their commas, subqueries indented; a parenthesis
// whose text fits in shortBraceLength bytes stays on one line. Applying it twice gives what
// applying it once gave.
QByteArray BeautifySql(const QByteArray& text, int shortBraceLength, bool uppercaseKeywords, bool hashComments);
// The statements on as few bytes as they need, comments dropped except optimizer hints.
QByteArray MinifySql(const QByteArray& text, bool uppercaseKeywords, bool hashComments);

// JSON laid out with one member per line and two spaces per level; member order and the
// values' own text are kept. Text that is not JSON comes back unchanged.
QByteArray BeautifyJson(const QByteArray& text);
QByteArray MinifyJson(const QByteArray& text);

// Each line's leading blanks replaced by indentUnit once per bracket open at its start.
QByteArray IndentByBrackets(const QByteArray& text, const QByteArray& indentUnit);

// The text written as a string literal of a language: 0 Objective-C, 1 Java, 2 PHP, 3 C,
// 4 Delphi. Empty for an unknown language.
QByteArray QuotedString(const QByteArray& text, int language);

// The name of the identifier's parent at parentLevel (1: the name before the dot at position,
// 2: the one before that), quotes removed; empty when there is none.
QByteArray IdentifierParent(const QByteArray& text, qsizetype position, int parentLevel);

} // namespace Ee
