/*
 * Keeps a bounded list of the statements that were run, each with its kind, message, error flag
 * and time, as objects of the object store. AppendStatementHistory opens the history for writing,
 * drops the oldest item when the list is full and adds the new one at the end. The item's kind
 * comes from StatementKindOf, which looks only at the first word.
 */
#include "EngineStatementHistory.h"

#include "EngineObjectStore.h"
#include "EngineObjectTypes.h"

#include <QDateTime>
#include <QRegularExpression>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

TStatementKind StatementKindOf(const QString& sql)
{
  // Blanks, "-- line" and "/* block */" comments before the first word.
  static const QRegularExpression firstWord(uR"(^(?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/)*([A-Za-z]+))"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = firstWord.match(sql);
  const QString word = match.hasMatch() ? match.captured(1).toUpper() : QString();
  if (word == u"SELECT"_s)
    return TStatementKind::Select;
  if (word == u"INSERT"_s)
    return TStatementKind::Insert;
  if (word == u"UPDATE"_s)
    return TStatementKind::Update;
  if (word == u"DELETE"_s)
    return TStatementKind::Delete;
  return TStatementKind::Unknown;
}

void RegisterStatementHistoryTypes()
{
  // Registration happens once, however often and from whichever threads this is called.
  static std::once_flag once;
  std::call_once(once, [] {
    using enum TPropertyKind;
    RegisterObjectType(StatementHistoryObjectType,
                       {{StatementHistoryProp::Items, {Objects, TObjectType(StatementHistoryItemObjectType)}}});
    using namespace StatementHistoryItemProp;
    RegisterObjectType(StatementHistoryItemObjectType,
                       {{Query, {Text}}, {QueryType, {Int32}}, {Message, {Text}}, {IsError, {Bool}}, {Timestamp, {Text}}});
  });
}

void AppendStatementHistory(TDeverirHandle history, const QString& sql, const QString& message, bool isError)
{
  const QString timestamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
  // Without a history, or when access is refused, the statement is not recorded.
  const TDeverirHandle accessor = history ? BeginAccess(history, TAccessKind::ReadWrite) : 0;
  if (!accessor)
    return;
  // The oldest item goes first: a long session of scrolling reads many pages.
  if (const auto items = ReadProperty(accessor, StatementHistoryProp::Items, -1))
    if (const auto* list = std::get_if<TObjectList>(&*items); list && list->size() >= MaxStatementHistoryItems)
      RemoveObjectAt(0, accessor, StatementHistoryProp::Items, 0, false);
  using namespace StatementHistoryItemProp;
  // Index -1 adds at the end, which is why item 0 above is the oldest.
  InsertNewObjectWith(accessor, StatementHistoryProp::Items, StatementHistoryItemObjectType, -1,
                      {{Query, sql},
                       {QueryType, int32_t(StatementKindOf(sql))},
                       {Message, message},
                       {IsError, isError},
                       {Timestamp, timestamp}});
  // Must be reached whenever BeginAccess succeeded.
  EndAccess(accessor);
}

} // namespace Engine
