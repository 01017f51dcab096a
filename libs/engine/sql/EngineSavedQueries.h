// Saved queries: the .sql files in a connection's data folder
// ($XDG_DATA_HOME/deverir-dravent/connections/<folder>/), listed as the connection's query
// objects. The folder's name is made once per connection and kept with its settings; the files
// are the queries, so that a query saved by hand in the folder is listed too.
//
// A query's name is its file's name without ".sql": one file of the folder, so a name with a
// path separator or "..", or an empty one, is refused. Files are written whole and atomically.
//
// Threads: any thread.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

// The connection's data folder, made (name and folder) when make is set; empty when the object
// is no connection or it has none yet.
QString ConnectionDataFolder(TDeverirHandle server, bool make);
// False with the reason when the name cannot be a query's.
[[nodiscard]] bool CheckQueryName(const QString& name, QString& error);

// Lists the folder's .sql files as the connection's queries, by name: a query still there keeps
// its handle. False and an error naming the connection when the folder cannot be read.
[[nodiscard]] bool FetchServerQueries(TDeverirHandle server, QString& error);
// Writes the query's file (replacing one of that name) and lists it; its handle, nil with the
// reason when the name is refused or the file cannot be written.
TDeverirHandle SaveQuery(TDeverirHandle server, const QString& name, const QString& text, QString& error);
// The same under the name, or the first free "name (n)" when the connection has a query of that
// name already, so that no query is written over.
TDeverirHandle SaveQueryCopy(TDeverirHandle server, const QString& name, const QString& text, QString& error);
[[nodiscard]] bool ReadQueryText(TDeverirHandle query, QString& text, QString& error);
[[nodiscard]] bool RenameQuery(TDeverirHandle query, const QString& newName, QString& error);
[[nodiscard]] bool DeleteQuery(TDeverirHandle query, QString& error);
// The .sql files of one connection's folder copied into another's, which is made when needed.
[[nodiscard]] bool CopySavedQueries(TDeverirHandle from, TDeverirHandle to, QString& error);

} // namespace Engine
