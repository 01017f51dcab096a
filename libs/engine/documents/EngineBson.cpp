/*
 * Loads libbson on first use and fills the table of its functions, all or nothing. The outcome is
 * decided once per run: a failure is remembered too, so a library installed later is found only
 * after a restart.
 */
#include "documents/EngineBson.h"

#include "store/EngineLibraries.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

template <typename TFunction>
bool Resolve(TSharedLibrary& library, const char* name, TFunction& function)
{
  // The member's own type decides the cast, so the pointer gets the signature that the library's
  // header declares.
  function = reinterpret_cast<TFunction>(library.Symbol(name));
  return function != nullptr;
}

// The table, or nothing when the library is not installed or lacks one of the functions.
const std::optional<TBsonFunctions>& LoadedFunctions()
{
  static const std::optional<TBsonFunctions> functions = []() -> std::optional<TBsonFunctions> {
    // Static, so the library object outlives the lambda and the pointers copied into the table
    // stay usable.
    static TSharedLibrary library(BsonLibraryName);
    TBsonFunctions table;
    bool resolved = true;
// After the first missing name the && skips the remaining lookups.
#define DEVERIR_BSON_RESOLVE(member, function) resolved = resolved && Resolve(library, #function, table.member);
    DEVERIR_BSON_FUNCTIONS(DEVERIR_BSON_RESOLVE)
#undef DEVERIR_BSON_RESOLVE
    if (resolved)
      return table;
    return std::nullopt;
  }();
  return functions;
}

QString MissingText() { return u"The BSON library (%1) is not installed."_s.arg(QLatin1StringView(BsonLibraryName)); }

} // namespace

bool BsonLibraryLoaded(QString& error)
{
  if (LoadedFunctions())
    return true;
  // The error text is written on failure only; on success the caller's string keeps what it held.
  error = MissingText();
  return false;
}

const TBsonFunctions& Bson()
{
  const std::optional<TBsonFunctions>& functions = LoadedFunctions();
  if (!functions)
    qFatal("%s", qPrintable(MissingText()));
  return *functions;
}

} // namespace Engine
