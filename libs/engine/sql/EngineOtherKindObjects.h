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
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleSchema.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OraclePhysicalAttributes.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTable.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTableField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleIndexField.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleTrigger.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/oracle/OracleCheck.tbl"
#include "PropertyConstants.inc"
} // namespace OracleProp

} // namespace Engine
