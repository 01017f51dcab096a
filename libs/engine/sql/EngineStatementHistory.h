// The statement history of a table view form: every statement the form's view runs on the
// database (page reads, counts, saves), with what came of it. The list is an object of the store
// (items at property 0) that the program reads as it reads any object; each item holds the
// statement, its kind, a message (rows read or affected, or the database's error), an error flag
// and the local time it ended ("yyyy-MM-dd hh:mm:ss"). Any thread may append.
#pragma once

#include "PropertyNumbers.h"
#include "DeverirAbi.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Engine {

inline constexpr int32_t StatementHistoryObjectType = 1021;
inline constexpr int32_t StatementHistoryItemObjectType = 1022;

namespace StatementHistoryProp {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewHistoryItems.tbl"
#include "PropertyConstants.inc"
} // namespace StatementHistoryProp

namespace StatementHistoryItemProp {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewHistoryItem.tbl"
#include "PropertyConstants.inc"
} // namespace StatementHistoryItemProp

// TCMTableViewHistoryQueryType.
enum class TStatementKind : int32_t { Unknown = 0, Select = 1, Insert = 2, Update = 3, Delete = 4 };

// The kind by the statement's first word (comments and blanks before it skipped).
TStatementKind StatementKindOf(const QString& sql);

// Registers the two types once; the form registers them before it makes its own object.
void RegisterStatementHistoryTypes();

// One statement run and what came of it: the rows read or written, or the database's message.
struct TStatementRun {
  QString Sql;
  QString Message;
  bool IsError = false;
};

inline constexpr size_t MaxStatementHistoryItems = 1000;
// Appends an item per run to the history list, in their order and in one access, dropping the
// oldest beyond MaxStatementHistoryItems (a save of many rows keeps only its newest runs);
// nothing when the list is gone.
void AppendStatementHistory(TDeverirHandle history, const QList<TStatementRun>& runs);

} // namespace Engine
