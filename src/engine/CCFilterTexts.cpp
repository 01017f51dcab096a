/*
 * Converts a filter list to script text and back, and classifies a typed value, by passing each
 * request to the core library under the shared facade's handle, so CCDeverir must exist before any
 * of these calls.
 */
#include "engine/CCFilterTexts.h"

#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

std::optional<QString> ObtainFiltersScript(TDeverirHandle filters, TCCConnType connType, QString& error)
{
  TCCTextResult text;
  TCCTextResult reason;
  const bool done =
    LibCC::obtainFiltersScript(CCDeverir->FCCHandle, filters, int32_t(connType), text.Out(), reason.Out()) != 0;
  // Set on success too, so an old reason never lingers.
  error = reason.Text();
  // Success with an empty text still gives a value; only a failure gives nullopt.
  return done ? std::optional(text.Text()) : std::nullopt;
}

bool CreateFiltersFromScript(TDeverirHandle filters, TCCConnType connType, const QString& script,
                             const QStringList& fieldNames, const QList<int32_t>& fieldTypes, QString& error)
{
  TCCStrVector names = TCCStrVector::Create();
  TCCIntVector types = TCCIntVector::Create();
  // Names and types are matched by position, so callers keep both lists in the same order and
  // length.
  names.Append(fieldNames);
  types.Append(fieldTypes);
  TCCTextResult reason;
  const bool done = LibCC::createFiltersFromScript(CCDeverir->FCCHandle, filters, int32_t(connType),
                                                   TCCTextArg(script), names.Handle(), types.Handle(),
                                                   reason.Out()) != 0;
  error = reason.Text();
  return done;
}

int32_t GuessFilterValueType(const QString& value, TCCConnType connType)
{
  return LibCC::guessFieldValueType(CCDeverir->FCCHandle, TCCTextArg(value), int32_t(connType));
}
