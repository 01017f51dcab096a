// JSON text read into an ordered tree and written back: keys keep the order and the repeats of
// the text (QJsonObject would sort them and keep one of each), numbers keep their exact tokens.
// Plain values; any thread.
#pragma once

#include <QString>

#include <vector>

namespace Engine {

// The kinds of a JSON value, numbered as the dataset value types number them.
enum TJsonKind : int32_t {
  JsonKindDouble = 1,
  JsonKindString = 2,
  JsonKindObject = 3,
  JsonKindArray = 4,
  JsonKindBool = 12,
  JsonKindNull = 14,
  JsonKindInt32 = 20,
  JsonKindInt64 = 22,
};

struct TJsonNode {
  TJsonKind Kind = JsonKindNull;
  QString Key;
  // The string's text, the number's token, "true"/"false", "null"; empty for containers.
  QString Text;
  std::vector<TJsonNode> Children;
};

// A text holding one JSON object or array (white space around it allowed); false for anything
// else, the tree then untouched.
bool ReadJsonTree(const QString& text, TJsonNode& tree);
// The tree as compact JSON text, in its order.
QString WriteJsonTree(const TJsonNode& tree);
// The kind a number token reads as: Int32, Int64, or Double (fractions, exponents, and integers
// beyond 64 bits).
TJsonKind JsonNumberKind(QStringView token);
// Why a scalar's text is not a value of its kind; empty when it is.
QString JsonScalarError(TJsonKind kind, const QString& text);
// The scalar as JSON text (a string quoted and escaped); the text must pass JsonScalarError.
QString JsonScalarText(TJsonKind kind, const QString& text);
// A string quoted and escaped as JSON writes it.
QString JsonQuoted(const QString& text);
// The value of a hexadecimal digit (of a "\u" escape); -1 for any other character.
int JsonHexDigit(QChar c);

} // namespace Engine
