// The connection kinds that the engine connects to, by the core library's TCCConnType numbers,
// and the quoting rules of their SQL dialects.
#pragma once

#include <cstdint>
#include <optional>

namespace Engine {

enum class TConnKind : int32_t { MySql = 1, PgSql = 2, Sqlite = 4, MariaDb = 6 };

// The kinds this engine serves; nothing for any other number.
std::optional<TConnKind> ServedConnKind(int32_t connType);

// Whether the Qt SQL driver of the kind is there.
bool ConnKindDriverAvailable(TConnKind kind);

// The character that quotes an identifier: a backtick for MySQL and MariaDB, a double quote for
// the others.
char IdentifierQuote(TConnKind kind);

} // namespace Engine
