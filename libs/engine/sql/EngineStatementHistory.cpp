/*
 * Keeps a bounded log of statements as objects in the store. A caller hands over a batch of
 * finished runs; the append opens one write access, makes room by removing items from the front of
 * the list, then adds an item per run with its kind worked out from the SQL text. The two types
 * have to be registered before a history object is made.
 */
#include "sql/EngineStatementHistory.h"

#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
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

void AppendStatementHistory(TDeverirHandle history, const QList<TStatementRun>& runs)
{
  if (runs.isEmpty())
    return;
  // Taken once, so the items of one batch carry the same time.
  const QString timestamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
  const TDeverirHandle accessor = history ? BeginAccess(history, TAccessKind::ReadWrite) : 0;
  if (!accessor)
    return;
  // The runs beyond the bound would go again at once: only the newest are added.
  const qsizetype added = std::min(runs.size(), qsizetype(MaxStatementHistoryItems));
  // With 990 items held and 30 runs to add, 990 + 30 - 1000 = 20 items go; a result of zero or
  // less removes nothing. The index stays 0 because the next oldest item moves there after each
  // removal.
  if (const auto items = ReadProperty(accessor, StatementHistoryProp::Items, -1))
    if (const auto* list = std::get_if<TObjectList>(&*items))
      for (qsizetype over = qsizetype(list->size()) + added - qsizetype(MaxStatementHistoryItems); over > 0; --over)
        RemoveObjectAt(0, accessor, StatementHistoryProp::Items, 0, false);
  // The rows of one save run the same few statements.
  QHash<QString, TStatementKind> kinds;
  using namespace StatementHistoryItemProp;
  // Starting at the end minus the added count passes over the oldest runs of an oversized batch:
  // of 1200 runs, the first 200 are skipped.
  for (auto run = runs.cend() - added; run != runs.cend(); ++run) {
    auto kind = kinds.find(run->Sql);
    if (kind == kinds.end())
      kind = kinds.insert(run->Sql, StatementKindOf(run->Sql));
    InsertNewObjectWith(accessor, StatementHistoryProp::Items, StatementHistoryItemObjectType, -1,
                        {{Query, run->Sql},
                         {QueryType, int32_t(*kind)},
                         {Message, run->Message},
                         {IsError, run->IsError},
                         {Timestamp, timestamp}});
  }
  EndAccess(accessor);
}

} // namespace Engine
