// The object tree of a saved ODBC connection, read through the driver manager's catalog
// functions (EngineOdbcCatalog.h) on the connection's executor: its catalogs, their schemas,
// the schemas' tables and views, and the tables' columns and foreign keys (their columns and
// rules in the numbers every kind's keys use, EngineDbObjects.h). A driver without catalogs (or without
// schemas) gets one catalog (or schema) named after its database, which the catalog calls then
// leave unrestricted.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

namespace OdbcType {
inline constexpr int32_t Catalog = 44;
inline constexpr int32_t Schema = 777;
inline constexpr int32_t Table = 877;
inline constexpr int32_t TableField = 901;
inline constexpr int32_t View = 984;
inline constexpr int32_t ForeignKey = 435;
} // namespace OdbcType

namespace OdbcProp {
inline constexpr int32_t CatalogSchemas = 3;
inline constexpr int32_t SchemaTables = 14;
inline constexpr int32_t SchemaViews = 15;

inline constexpr int32_t TableFields = 3;
inline constexpr int32_t TablePrimaryKey = 4;
inline constexpr int32_t TableForeignKeys = 5;
inline constexpr int32_t TableComment = 6;

inline constexpr int32_t ViewComment = 3;

inline constexpr int32_t FieldType = 3;
inline constexpr int32_t FieldTypeName = 4;
inline constexpr int32_t FieldLength = 5;
inline constexpr int32_t FieldScale = 6;
inline constexpr int32_t FieldRadix = 7;
inline constexpr int32_t FieldIsNullable = 8;
inline constexpr int32_t FieldComment = 9;
inline constexpr int32_t FieldDefaultType = 10;
inline constexpr int32_t FieldDefault = 11;
inline constexpr int32_t FieldPosition = 12;

// The engine's own, on catalogs and schemas: whether the driver named it (false: a stand-in for
// a driver without that level, passed to the catalog calls as no restriction).
inline constexpr int32_t IsNamed = 1000;
} // namespace OdbcProp

// Registers the ODBC object types once; later calls do nothing.
void RegisterOdbcObjectTypes();

// The connection's catalogs.
bool FetchOdbcCatalogs(TDeverirHandle context, TDeverirHandle server, QString& error);
// The schemas of a catalog.
bool FetchOdbcSchemas(TDeverirHandle context, TDeverirHandle catalog, QString& error);
// The tables and views of a schema.
bool FetchOdbcSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error);
// The columns and foreign keys of every table of the schema, or of the one table given.
bool FetchOdbcTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable, QString& error);

} // namespace Engine
