// The object types of the database kinds this build reaches no server of (Oracle, SQL Server,
// Dameng, Snowflake), numbered as the core library numbers them, and their property numbers, read
// from the property tables both sides share.
#pragma once

#include "PropertyNumbers.h"

#include <cstdint>

namespace Engine {

// Oracle: its schemas, tables with their storage clause (physical attributes), views, columns, index
// columns, triggers with the FOLLOWS and PRECEDES entries and checks.
namespace OracleType {
inline constexpr int32_t Schema = 778;
inline constexpr int32_t PhysicalAttributes = 640;
inline constexpr int32_t Table = 878;
inline constexpr int32_t TableNormal = 879;
inline constexpr int32_t TableExternal = 880;
inline constexpr int32_t TableIndexOrganized = 881;
inline constexpr int32_t View = 985;
inline constexpr int32_t TableField = 902;
inline constexpr int32_t IndexField = 526;
inline constexpr int32_t TriggerOrderingReference = 938;
inline constexpr int32_t Trigger = 933;
inline constexpr int32_t Check = 188;
} // namespace OracleType
namespace OracleProp {
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleObjects.inc"
#include "PropertyConstants.inc"
} // namespace OracleProp

// SQL Server: its databases, schemas, tables, columns, views, index columns, triggers and checks.
namespace SqlServerType {
inline constexpr int32_t Catalog = 43;
inline constexpr int32_t Schema = 784;
inline constexpr int32_t Table = 892;
inline constexpr int32_t TableField = 899;
inline constexpr int32_t View = 989;
inline constexpr int32_t IndexField = 529;
inline constexpr int32_t Trigger = 936;
inline constexpr int32_t Check = 186;
} // namespace SqlServerType
namespace SqlServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/sqlserver/SqlServerObjects.inc"
#include "PropertyConstants.inc"
} // namespace SqlServerProp

// Dameng: its schemas, tables, views, columns, triggers and checks.
namespace DamengType {
inline constexpr int32_t Schema = 782;
inline constexpr int32_t Table = 866;
inline constexpr int32_t TableNormal = 867;
inline constexpr int32_t TableExternal = 868;
inline constexpr int32_t View = 980;
inline constexpr int32_t TableField = 895;
inline constexpr int32_t Trigger = 930;
inline constexpr int32_t Check = 191;
} // namespace DamengType
namespace DamengProp {
#define DEVERIR_PROPERTY_TABLE "properties/dameng/DamengObjects.inc"
#include "PropertyConstants.inc"
} // namespace DamengProp

// Snowflake: its databases, schemas, tables, views, columns and index columns.
namespace SnowflakeType {
inline constexpr int32_t Catalog = 46;
inline constexpr int32_t Schema = 781;
inline constexpr int32_t Table = 888;
inline constexpr int32_t TableHybrid = 889;
inline constexpr int32_t TableDynamic = 890;
inline constexpr int32_t View = 987;
inline constexpr int32_t TableField = 904;
inline constexpr int32_t IndexField = 531;
} // namespace SnowflakeType
namespace SnowflakeProp {
#define DEVERIR_PROPERTY_TABLE "properties/snowflake/SnowflakeObjects.inc"
#include "PropertyConstants.inc"
} // namespace SnowflakeProp

} // namespace Engine
