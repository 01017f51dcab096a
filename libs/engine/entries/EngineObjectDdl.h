// The definition script of a database object (a table with its indexes and triggers, a view, a
// materialized view, an index, a trigger) of an SQLite, PostgreSQL, MySQL or MariaDB connection,
// read from the database's catalog on the caller's thread.
#pragma once

#include "DeverirAbi.h"

#include <QString>

namespace Engine {

// Empty, and the reason in error (naming the connection where the database answered), when the
// object has no script or it could not be read.
QString ObjectDdl(TDeverirHandle object, QString& error);

// The script of the table (or view) called name as a script in holder's scope names it: in the
// schema given, else the holder's schema, else the connection's default one.
QString NamedObjectDdl(TDeverirHandle holder, const QString& schema, const QString& name, bool view, QString& error);

} // namespace Engine
