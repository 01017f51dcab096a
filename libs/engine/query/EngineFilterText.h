// The text mode of the filter builder: a filter tree written as the condition of a WHERE clause
// in the connection's syntax, and such a text read back into a filter tree. The text is only
// ever read into conditions whose values are bound when the filter is applied
// (EngineFilterApply.h); it never becomes part of a statement itself.
//
// The text understands comparisons (= <> != < <= > >=), [NOT] IN (…), [NOT] BETWEEN … AND …,
// [NOT] LIKE '…' [ESCAPE '…'], IS [NOT] NULL, column = TRUE or FALSE, AND, OR, NOT and
// brackets; a value is a text in single quotes (a quote inside doubled; in MySQL a backslash
// escapes too), a number or TRUE/FALSE; a column is one of the known columns, bare or quoted as
// the kind quotes names. Anything else is refused with the position where reading stopped.
// A NOT right after AND or OR is read as that join (AND NOT, OR NOT), one anywhere else negates
// what follows; so a text reads back into the rows it was written from.
//
// Threads: any thread.
#pragma once

#include "query/EngineFilterApply.h"

#include <QList>
#include <QString>

#include <optional>

namespace Engine {

struct TFilterTextColumn {
  QString Name;
  int32_t FieldType = 0;
};

// The conditions as text; nullopt, with the reason, for a condition the text cannot hold (a
// custom expression, a MongoDB type, a dynamic range, which the builder shows as rows only).
std::optional<QString> FilterConditionsText(const QList<TFilterCondition>& filters, TConnectionKind kind,
                                            QString& error);

// The conditions of a text; nullopt with the error, which names the position (from 1) where the
// text went wrong. An empty text is no condition.
std::optional<QList<TFilterCondition>> ParseFilterText(const QString& text, TConnectionKind kind,
                                                       const QList<TFilterTextColumn>& columns, QString& error);

// Replaces the filters of a filter list object by the conditions; false for a handle that is no
// filter list.
bool WriteFilterConditions(TDeverirHandle filters, const QList<TFilterCondition>& conditions);

} // namespace Engine
