// The property numbers of the database kinds this build reaches no server of (Oracle, SQL Server,
// Dameng, Snowflake), read from the property tables both sides share; their object types are the
// shared table's (ObjectTypeNumber::Table_ORA and the like).
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"

#include <cstdint>

namespace Engine {

// Oracle: its schemas, tables with their storage clause (physical attributes), views, columns, index
// columns, triggers with the FOLLOWS and PRECEDES entries and checks.
namespace OracleProp {
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleObjects.inc"
#include "PropertyConstants.inc"
} // namespace OracleProp

// SQL Server: its databases, schemas, tables, columns, views, index columns, triggers and checks.
namespace SqlServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerObjects.inc"
#include "PropertyConstants.inc"
} // namespace SqlServerProp

// Dameng: its schemas, tables, views, columns, triggers and checks.
namespace DamengProp {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengObjects.inc"
#include "PropertyConstants.inc"
} // namespace DamengProp

// Snowflake: its databases, schemas, tables, views, columns and index columns.
namespace SnowflakeProp {
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeObjects.inc"
#include "PropertyConstants.inc"
} // namespace SnowflakeProp

} // namespace Engine
