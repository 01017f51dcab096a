// Texts in the forms that SQL and JSON want: pretty-printed JSON, string literals escaped and
// unescaped, byte strings as PostgreSQL bytea literals, and identifiers quoted and unquoted, each
// by the rules of a connection kind (EngineConnKinds.h). Texts are UTF-8 bytes; the quote and
// escape characters are ASCII, so multi-byte characters pass through whole. Nothing answers a
// kind the engine does not serve. Thread-safe: no state.
#pragma once

#include <QByteArray>

#include <optional>

namespace Engine {

// Indented JSON; nothing when json is not a JSON document.
std::optional<QByteArray> JsonBeautify(const QByteArray& json);

// The inside of a string literal: quotes doubled, and for MySQL and MariaDB the backslash
// escapes of their default mode.
std::optional<QByteArray> EscapeString(const QByteArray& text, int32_t connType);
std::optional<QByteArray> UnescapeString(const QByteArray& text, int32_t connType);
// A PostgreSQL bytea literal's contents in hex form ("\x..."); other kinds have no bytea.
std::optional<QByteArray> EscapeBytea(const QByteArray& bytes, int32_t connType);

// Always quoted, the quote character doubled inside.
std::optional<QByteArray> FormatIdentifier(const QByteArray& identifier, int32_t connType);
// Quoted only when the identifier would not stand for itself unquoted: empty, not a plain name,
// a reserved word, or (PostgreSQL, which folds unquoted names to lower case) with capitals.
std::optional<QByteArray> SmartFormatIdentifier(const QByteArray& identifier, int32_t connType);
// The name of a quoted identifier; an identifier not in the kind's quotes comes back as it is.
std::optional<QByteArray> UnformatIdentifier(const QByteArray& identifier, int32_t connType);

} // namespace Engine
