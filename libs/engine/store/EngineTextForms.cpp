/*
 * Turns texts into and out of their SQL and JSON forms in two layers that share names through
 * overloading. The upper functions take and return QByteArray; those with a connection type look
 * it up with ServedConnKind and answer nullopt when it gives no kind. In string literals MySQL and
 * MariaDB go through the backslash helpers, while the remaining kinds just double the quote. The
 * entries that take a context first copy the caller's bytes in with BytesOf, call the upper
 * function and pass its result out through HandOut as a malloc'ed text.
 */
#include "store/EngineTextForms.h"

#include "store/EngineConnKinds.h"
#include "store/EngineFeatures.h"
#include "store/EngineObjectStore.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <string_view>

namespace Engine {

namespace {

bool IsMySqlDialect(TConnKind kind) { return kind == TConnKind::MySql || kind == TConnKind::MariaDb; }

// The backslash escapes of MySQL's default mode: the character and its escape letter.
constexpr std::array<std::pair<char, char>, 8> MySqlEscapes{
  {{'\0', '0'}, {'\'', '\''}, {'"', '"'}, {'\b', 'b'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {'\x1a', 'Z'}}};

// Works in one pass over the input, so a backslash it inserts is not escaped again. A tab between
// a and b becomes a backslash and the letter t between them, four bytes in all.
QByteArray MySqlEscape(const QByteArray& text)
{
  QByteArray escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto it = std::ranges::find(MySqlEscapes, c, &std::pair<char, char>::first);
    // The backslash is tested by itself because the table does not hold it. MySqlUnescape needs no
    // entry for it either, since there a letter missing from the table stands for itself.
    if (c == '\\')
      escaped.append("\\\\");
    else if (it != MySqlEscapes.end())
      escaped.append('\\').append(it->second);
    else
      escaped.append(c);
  }
  return escaped;
}

// A backslash before any other character stands for that character, as MySQL reads it.
QByteArray MySqlUnescape(const QByteArray& text)
{
  QByteArray plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A doubled quote is read as one, so it''s gives it's. The extra step passes the second quote,
    // which would otherwise be copied as well; a lone quote falls through and is kept.
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
      plain.append('\'');
      ++i;
      continue;
    }
    // A backslash in last place has nothing to escape and is kept as it is. The size test also
    // keeps the read of the next byte inside the text.
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain.append(text[i]);
      continue;
    }
    // Stepping onto the letter here makes backslashes pair from the left: two backslashes and an n
    // give one backslash and an n, not a line feed.
    const char letter = text[++i];
    const auto it = std::ranges::find(MySqlEscapes, letter, &std::pair<char, char>::second);
    plain.append(it != MySqlEscapes.end() ? it->first : letter);
  }
  return plain;
}

QByteArray Doubled(QByteArray text, char quote) { return text.replace(QByteArray(1, quote), QByteArray(2, quote)); }

// Pairs are replaced from the left and the result is not searched again, so four quotes become
// two, and three become two because the unpaired one stays.
QByteArray Undoubled(QByteArray text, char quote) { return text.replace(QByteArray(2, quote), QByteArray(1, quote)); }

// Takes ASCII letters, digits, _ and $, with neither a digit nor $ in front: a1$ is plain, 1a is
// not, nor is a name with a multi-byte character. The test for an empty name must come first, as
// the others read name[0] and begin() + 1.
bool IsPlainName(const QByteArray& name)
{
  const auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  const auto rest = [&](char c) { return start(c) || (c >= '0' && c <= '9') || c == '$'; };
  return !name.isEmpty() && start(name[0]) && std::all_of(name.begin() + 1, name.end(), rest);
}

// Words that the supported dialects all reserve, in lower case.
constexpr std::array<std::string_view, 64> ReservedWords{
  "add",    "all",        "alter",  "and",    "as",      "asc",    "between", "by",       "case",    "check",
  "column", "constraint", "create", "cross",  "default", "delete", "desc",    "distinct", "drop",    "else",
  "end",    "exists",     "false",  "for",    "foreign", "from",   "full",    "grant",    "group",   "having",
  "in",     "index",      "inner",  "insert", "into",    "is",     "join",    "key",      "left",    "like",
  "limit",  "natural",    "not",    "null",   "on",      "or",     "order",   "outer",    "primary", "references",
  "right",  "select",     "set",    "table",  "then",    "to",     "true",    "union",    "unique",  "update",
  "using",  "values",     "when",   "where"};

bool IsReserved(const QByteArray& name)
{
  // The words are listed in lower case, so Order is found as order. The lowered copy needs a name
  // of its own because the view merely points at its bytes.
  const QByteArray lower = name.toLower();
  return std::ranges::find(ReservedWords, std::string_view(lower.constData(), size_t(lower.size()))) !=
         ReservedWords.end();
}

bool HasCapitals(const QByteArray& name)
{
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The inner quotes are doubled before the outer ones are added, which must stay single. With " as
// the quote, a"b becomes "a""b".
QByteArray Quoted(const QByteArray& identifier, TConnKind kind)
{
  const char quote = IdentifierQuote(kind);
  return quote + Doubled(identifier, quote) + quote;
}

} // namespace

std::optional<QByteArray> JsonBeautify(const QByteArray& json)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError)
    return std::nullopt;
  // The text is written anew from the parsed document, so the input's spacing is lost and object
  // keys come out in QJsonObject's sorted order: {"b":1,"a":2} lists a first.
  return document.toJson(QJsonDocument::Indented);
}

std::optional<QByteArray> EscapeString(const QByteArray& text, int32_t connType)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  if (!kind)
    return std::nullopt;
  return IsMySqlDialect(*kind) ? MySqlEscape(text) : Doubled(text, '\'');
}

std::optional<QByteArray> UnescapeString(const QByteArray& text, int32_t connType)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  if (!kind)
    return std::nullopt;
  return IsMySqlDialect(*kind) ? MySqlUnescape(text) : Undoubled(text, '\'');
}

std::optional<QByteArray> EscapeBytea(const QByteArray& bytes, int32_t connType)
{
  // An empty optional is unequal to PgSql as well, so this one test turns away both unserved types
  // and the other served kinds.
  if (ServedConnKind(connType) != TConnKind::PgSql)
    return std::nullopt;
  return "\\x" + bytes.toHex();
}

std::optional<QByteArray> FormatIdentifier(const QByteArray& identifier, int32_t connType)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  if (!kind)
    return std::nullopt;
  return Quoted(identifier, *kind);
}

std::optional<QByteArray> SmartFormatIdentifier(const QByteArray& identifier, int32_t connType)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  if (!kind)
    return std::nullopt;
  // Unquoted, PostgreSQL would take Users for users, so there it is quoted; for the other kinds
  // the same name comes back bare.
  const bool folds = *kind == TConnKind::PgSql && HasCapitals(identifier);
  if (IsPlainName(identifier) && !IsReserved(identifier) && !folds)
    return identifier;
  return Quoted(identifier, *kind);
}

std::optional<QByteArray> UnformatIdentifier(const QByteArray& identifier, int32_t connType)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  if (!kind)
    return std::nullopt;
  const char quote = IdentifierQuote(*kind);
  // The size is tested first because an empty array has no front, and a single quote character
  // would otherwise count as both its opening and its closing quote.
  if (identifier.size() < 2 || identifier.front() != quote || identifier.back() != quote)
    return identifier;
  return Undoubled(identifier.mid(1, identifier.size() - 2), quote);
}

namespace {

// The caller's bytes; a nil text or a negative length is no text.
QByteArray BytesOf(const char* text, int64_t length)
{
  return text && length > 0 ? QByteArray(text, qsizetype(length)) : QByteArray();
}

// Hands a result out through out: new, or nil when there is none.
void HandOut(const std::optional<QByteArray>& result, char** out)
{
  // An empty result still becomes a text holding just the NUL, so the program can tell it from
  // nil, which means there was no answer. The program owns the copy.
  if (out)
    *out = result ? DuplicateText(*result) : nullptr;
}

} // namespace

uint8_t FeatureIsSupported(TDeverirHandle context, int32_t appFeature)
{
  return FeatureIsSupported(appFeature) ? 1 : 0;
}
uint8_t FeatureIsVisible(TDeverirHandle context, int32_t appFeature) { return FeatureIsVisible(appFeature) ? 1 : 0; }
uint8_t ConnectionIsSupported(TDeverirHandle context, int32_t connType, int32_t serviceProvider, int32_t connUseCase)
{
  return ConnectionIsSupported(connType, serviceProvider, connUseCase) ? 1 : 0;
}

// The return value and the text agree: 1 comes with a text, 0 with nil. A nil or empty input is no
// JSON document and gives 0.
uint8_t JsonBeautify(TDeverirHandle context, const char* data, int64_t length, char** beautified)
{
  const std::optional<QByteArray> pretty = JsonBeautify(BytesOf(data, length));
  HandOut(pretty, beautified);
  return pretty ? 1 : 0;
}

// For a served kind a nil text gives an empty text, not nil; nil is left for a type that is not
// served.
void EscapeStr(TDeverirHandle context, const char* text, int64_t length, int32_t connType, char** escaped)
{
  HandOut(EscapeString(BytesOf(text, length), connType), escaped);
}
void UnescapeStr(TDeverirHandle context, const char* text, int64_t length, int32_t connType, char** unescaped)
{
  HandOut(UnescapeString(BytesOf(text, length), connType), unescaped);
}
void EscapeBytea(TDeverirHandle context, const char* text, int64_t length, void* connSession, int32_t connType,
                 char** escaped)
{
  HandOut(EscapeBytea(BytesOf(text, length), connType), escaped);
}

// The dialects served quote alike in every server version.
void FormatIdentifier(TDeverirHandle context, const char* identifier, int64_t length, int32_t connType,
                      int32_t serverVersion, char** formatted)
{
  HandOut(FormatIdentifier(BytesOf(identifier, length), connType), formatted);
}
void SmartFormatIdentifier(TDeverirHandle context, const char* identifier, int64_t length, int32_t connType,
                           int32_t serverVersion, char** formatted)
{
  HandOut(SmartFormatIdentifier(BytesOf(identifier, length), connType), formatted);
}
void UnformatIdentifier(TDeverirHandle context, const char* identifier, int64_t length, int32_t connType,
                        int32_t serverVersion, char** unformatted)
{
  HandOut(UnformatIdentifier(BytesOf(identifier, length), connType), unformatted);
}
// The connection type comes from the holder instead of an argument; from there the path is that of
// SmartFormatIdentifier.
void SmartFormatIdentifierWithHolder(TDeverirHandle context, const char* identifier, int64_t length,
                                     TDeverirHandle holder, char** formatted)
{
  HandOut(SmartFormatIdentifier(BytesOf(identifier, length), ConnTypeOf(holder)), formatted);
}

} // namespace Engine
