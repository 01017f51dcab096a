// The filter and the sort of a table view as texts a user reads and edits, and back; and the
// filter profiles, a table's filters and sort kept under a name.
//
// A script is only ever read into conditions whose values are bound: its text never becomes part
// of a statement. The forms:
//   filter: condition [AND condition]…, where a condition is
//           column op value (op one of = <> != < <= > >=), column CONTAINS 'text',
//           column IS NULL or column IS NOT NULL;
//   sort:   column [ASC | DESC].
// A column is a name in double quotes (a quote inside doubled), in backquotes or a bare word; a
// value is a text in single quotes (a quote inside doubled), a number, TRUE or FALSE. Keywords
// ignore letter case.
#pragma once

#include "query/EngineTableView.h"

#include <QList>
#include <QString>

#include <optional>

namespace Engine {

QString FilterScript(const QList<TTableViewFilter>& filters);
// The conditions of a script; nullopt with the error, naming where the text went wrong.
std::optional<QList<TTableViewFilter>> ParseFilterScript(const QString& script, QString& error);

struct TSortScript {
  QString Column;
  TColumnSortType Order = TColumnSortType::Default;
};
// Empty for no sort.
QString SortScript(const TSortScript& sort);
// An empty text is no sort.
std::optional<TSortScript> ParseSortScript(const QString& script, QString& error);

// A table's filters and sort kept under a name, for the program's run.
struct TFilterProfile {
  QList<TTableViewFilter> Filters;
  TSortScript Sort;
};
// table: what names the table among all (its connection, database, schema and name). Saving
// under a name that is taken replaces it, unless saveAs asks for a new name (then it is refused).
bool KeepFilterProfile(const QString& table, const QString& name, const TFilterProfile& profile, bool saveAs);
std::optional<TFilterProfile> FindFilterProfile(const QString& table, const QString& name);
bool DropFilterProfile(const QString& table, const QString& name);

} // namespace Engine
