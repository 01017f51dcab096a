// What the AI assistant sends of attached database objects: each schema with its tables and
// views, each table or view with its columns, and as asked their types, primary keys and foreign
// keys, read from the database's catalog (SQLite, PostgreSQL, MySQL, MariaDB) on the calling
// thread; of a connection of another kind the names of the objects. The text is bounded.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QString>

namespace Engine {

struct TAISchemaOptions {
  bool Types = true;
  bool PrimaryKeys = true;
  bool ForeignKeys = true;
};

inline constexpr qsizetype AISchemaTextLimit = 256 * 1024;

// False with the reason (the database's words, naming the connection, or the bound) when the
// text could not be made; an empty list gives an empty text.
bool AISchemaText(const QList<TDeverirHandle>& objects, const TAISchemaOptions& options, QString& text,
                  QString& problem);

} // namespace Engine
