// The ODBC driver manager's catalog functions (SQLTables, SQLColumns, SQLPrimaryKeys,
// SQLForeignKeys) over a connection that Qt's ODBC driver opened: each call's result set read
// whole as rows of texts (a NULL stays a null QVariant), in the columns the ODBC standard gives.
//
// Names are passed as the functions' own arguments, never put into a statement; where an
// argument is a search pattern, the driver's escape character keeps "_" and "%" of a name plain.
//
// Threads: on the thread that owns the connection (the executor's).
#pragma once

#include "sql/EngineCatalogQueries.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Engine {

// A name argument: nothing (no restriction, or "no catalog" for a driver without catalogs), or
// a name.
using TOdbcName = std::optional<QString>;

// SQLTables' columns: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS.
namespace OdbcTableColumn {
inline constexpr int Catalog = 0, Schema = 1, Name = 2, Type = 3, Remarks = 4;
}
// SQLColumns' columns (the first 18 of the standard).
namespace OdbcColumnColumn {
inline constexpr int Catalog = 0, Schema = 1, Table = 2, Name = 3, DataType = 4, TypeName = 5, Size = 6, Decimals = 8,
                     Radix = 9, Nullable = 10, Remarks = 11, Default = 12, Position = 16;
}
// SQLPrimaryKeys': TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, KEY_SEQ, PK_NAME.
namespace OdbcKeyColumn {
inline constexpr int Column = 3, Sequence = 4, Name = 5;
}
// SQLForeignKeys' (by the referring table): PKTABLE_CAT … FK_NAME.
namespace OdbcForeignKeyColumn {
inline constexpr int ReferencedTable = 2, ReferencedColumn = 3, Table = 6, Column = 7, Sequence = 8, OnUpdate = 9,
                     OnDelete = 10, Name = 11;
}

// The catalogs the data source lists (SQL_ALL_CATALOGS); none for a driver without catalogs.
[[nodiscard]] bool OdbcCatalogNames(QSqlDatabase& database, QStringList& names, QString& error);
// The schemas the data source lists (SQL_ALL_SCHEMAS) with the catalog each belongs to.
[[nodiscard]] bool OdbcSchemaRows(QSqlDatabase& database, TCatalogRows& rows, QString& error);
// The tables and views of a catalog and schema (a null schema: every schema).
bool OdbcTableRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema, TCatalogRows& rows,
                   QString& error);
// The columns of every table of a catalog and schema, or of the one table named.
bool OdbcColumnRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema,
                    const TOdbcName& table, TCatalogRows& rows, QString& error);
// The primary key columns and the foreign key columns of one table. A driver that has no such
// function answers no rows.
bool OdbcPrimaryKeyRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema,
                        const QString& table, TCatalogRows& rows, QString& error);
bool OdbcForeignKeyRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema,
                        const QString& table, TCatalogRows& rows, QString& error);

// What the driver says of its data source (SQLGetInfo's SQL_DATABASE_NAME): the database a
// catalog-less driver reads, named in the tree.
QString OdbcDatabaseName(QSqlDatabase& database);

} // namespace Engine
