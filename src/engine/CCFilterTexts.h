// The filter builder's text mode through the core library: a filter list written as the
// condition of a WHERE clause in the connection's syntax, and a text read back into the list.
// Kept apart from the facade's header, which nearly every file includes.
//
// Any thread: the calls touch only the core library's objects.
#pragma once

#include "engine/CCConnType.h"

#include "DeverirAbi.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rows of the filter list as text; nothing, with the reason, for a row the text cannot hold
// or a connection kind without text mode.
std::optional<QString> ObtainFiltersScript(TDeverirHandle filters, TCCConnType connType, QString& error);
// Replaces the rows of the filter list by those of the text; false with the place where reading
// stopped (the list as it was). The columns the text may name, each with its field type.
[[nodiscard]] bool CreateFiltersFromScript(TDeverirHandle filters, TCCConnType connType, const QString& script,
                             const QStringList& fieldNames, const QList<int32_t>& fieldTypes, QString& error);
// The value type (a TCMFilterValueType: string, number, date or object id) that a filter value
// typed for that kind of database reads as.
int32_t GuessFilterValueType(const QString& value, TCCConnType connType);
