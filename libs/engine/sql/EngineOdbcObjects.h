// The object tree of a saved ODBC connection, read through the driver manager's catalog
// functions (EngineOdbcCatalog.h) on the connection's executor: its catalogs, their schemas,
// the schemas' tables and views, and the tables' columns and foreign keys (their columns and
// rules in the numbers every kind's keys use, EngineDbObjects.h). A driver without catalogs (or without
// schemas) gets one catalog (or schema) named after its database, which the catalog calls then
// leave unrestricted.
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"
#include "cc_engine.h"

#include <QString>

namespace Engine {

namespace OdbcProp {
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcCatalog.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcNamedLevel.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcSchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/odbc/OdbcTableField.tbl"
#include "PropertyConstants.inc"
} // namespace OdbcProp

// Registers the ODBC object types once; later calls do nothing.
void RegisterOdbcObjectTypes();

// The connection's catalogs.
[[nodiscard]] bool FetchOdbcCatalogs(TDeverirHandle context, TDeverirHandle server, QString& error);
// The schemas of a catalog.
[[nodiscard]] bool FetchOdbcSchemas(TDeverirHandle context, TDeverirHandle catalog, QString& error);
// The tables and views of a schema.
[[nodiscard]] bool FetchOdbcSchemaObjects(TDeverirHandle context, TDeverirHandle schema, QString& error);
// The columns and foreign keys of every table of the schema, or of the one table given.
[[nodiscard]] bool FetchOdbcTableDetails(TDeverirHandle context, TDeverirHandle schema, TDeverirHandle onlyTable,
                                         QString& error);

} // namespace Engine
