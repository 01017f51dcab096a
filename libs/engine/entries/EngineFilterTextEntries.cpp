// The entries of the filter builder's text mode over a filter list object (EngineFilterText.h).
#include "store/EngineConnKinds.h"
#include "store/EngineContext.h"
#include "store/EngineFilterSorts.h"
#include "query/EngineFilterText.h"
#include "store/EngineObjectStore.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Converts a filter list object to text for one connection kind and parses such text back into the
// list. Both directions begin with RefusalOf, where an empty answer means go on, and then pass a
// list of TFilterCondition between the object store and the text functions. The same reason string
// first carries the refusal and then whatever the text functions report, and it leaves through the
// error slot. A null slot is skipped.
void HandOut(char** slot, const QString& text)
{
  if (slot)
    *slot = DuplicateText(text.toUtf8());
}

// PostgreSQL and SQLite have their own text kinds; each other served kind is written as MySQL. A
// kind that is not served has none.
std::optional<TConnectionKind> TextKind(int32_t connType)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  if (!kind)
    return std::nullopt;
  switch (*kind) {
  case TConnKind::PgSql:
    return TConnectionKind::PostgreSql;
  case TConnKind::Sqlite:
    return TConnectionKind::Sqlite;
  default:
    return TConnectionKind::MySql;
  }
}

// What every entry checks first; the reason when it cannot go on.
QString RefusalOf(TDeverirHandle context, TDeverirHandle filters, int32_t connType)
{
  if (ContextObject(context) == 0)
    return u"There is no engine context."_s;
  if (ObjectTypeOf(filters) != ObjectTypeNumber::Filters)
    return u"The object is not a filter list."_s;
  // This check is what lets both entries dereference TextKind(connType) without testing it again.
  if (!TextKind(connType))
    return u"Filters as text are not available for this connection kind."_s;
  return {};
}

} // namespace

uint8_t ObtainFiltersScript(TDeverirHandle context, TDeverirHandle hFilters, int32_t connType, char** result,
                            char** error)
{
  QString reason = RefusalOf(context, hFilters, connType);
  std::optional<QString> text;
  if (reason.isEmpty()) {
    const std::optional<QList<TFilterCondition>> conditions = ReadFilterConditions(hFilters);
    text = conditions ? FilterConditionsText(*conditions, *TextKind(connType), reason) : std::nullopt;
  }
  // Both slots are filled on every outcome, with an empty text where there is nothing to say.
  HandOut(result, text.value_or(QString()));
  HandOut(error, text ? QString() : reason);
  return text.has_value();
}

uint8_t CreateFiltersFromScript(TDeverirHandle context, TDeverirHandle hFilters, int32_t connType, const char* script,
                                TDeverirHandle fieldNames, TDeverirHandle fieldTypes, char** error)
{
  QString reason = RefusalOf(context, hFilters, connType);
  if (reason.isEmpty()) {
    QList<TFilterTextColumn> columns;
    const int64_t count = fieldNames ? StrVectorCount(fieldNames) : 0;
    const int64_t types = fieldTypes ? IntVectorCount(fieldTypes) : 0;
    // The names decide how many columns there are. A column without a type gets 0: with three
    // names and two types, the third column has type 0.
    for (int64_t i = 0; i < count; ++i)
      columns.append({QString::fromUtf8(StrVectorItem(fieldNames, i)), i < types ? IntVectorItem(fieldTypes, i) : 0});
    const std::optional<QList<TFilterCondition>> conditions =
      ParseFilterText(QString::fromUtf8(script ? script : ""), *TextKind(connType), columns, reason);
    // The list is written only after the whole text has parsed, so a text that is refused does not
    // reach the filter list.
    if (conditions && WriteFilterConditions(hFilters, *conditions)) {
      HandOut(error, {});
      return 1;
    }
  }
  HandOut(error, reason);
  return 0;
}

} // namespace Engine
