/*
 * Ties object-type numbers of the connections family to the wrapper classes that stand for them.
 * One function holds the table of pairs and hands out a view of it; the register step gives that
 * view to the general object-type table and the unregister step gives the same view back to be
 * taken out. The two steps belong together as a pair around the time in which these types are in
 * use. The table itself is constant, so the only state that changes is that of the general table.
 */
#include "model/CMServerObjectTypeRows.h"

#include "model/CMQuery.h"
#include "model/CMServer.h"
#include "model/CMServerSettings.h"
#include "model/CMServerUsers.h"

// Both steps below get their rows from here, so a type added to the table is registered and
// unregistered without any other edit in this file. The span does not own the rows; it only points
// at them.
std::span<const TCMObjectTypeRow> ServerObjectTypeRows()
{
  // Static, because the returned span points into this array and would dangle if the array ended
  // with the call. Several types may share one class: the users of SQLite, Oracle, Snowflake and
  // Dameng are all TCMServerUser, and ProfileTable and ProfileTableDefault are both
  // TCMTableProfile. So a class alone does not tell which type an object has. The list entries,
  // SSL and compatibility sub-objects of the settings have no row in this table.
  static const TCMObjectTypeRow rows[] = {
    {TCMObjectType::ServerSettings_MARIADB, TCMBaseClass::Of<TCMServerSettings_MARIADB>()},
    {TCMObjectType::ServerSettings_MONGODB, TCMBaseClass::Of<TCMServerSettings_MONGODB>()},
    {TCMObjectType::ServerSettings_MYSQL, TCMBaseClass::Of<TCMServerSettings_MYSQL>()},
    {TCMObjectType::ServerSettings_ODBC, TCMBaseClass::Of<TCMServerSettings_ODBC>()},
    {TCMObjectType::ServerSettings_ORA, TCMBaseClass::Of<TCMServerSettings_ORA>()},
    {TCMObjectType::ServerSettings_PGSQL, TCMBaseClass::Of<TCMServerSettings_PGSQL>()},
    {TCMObjectType::ServerSettings_REDIS, TCMBaseClass::Of<TCMServerSettings_REDIS>()},
    {TCMObjectType::ServerSettings_SNOWFLAKE, TCMBaseClass::Of<TCMServerSettings_ODBC_SNOWFLAKE>()},
    {TCMObjectType::ServerSettings_DAMENG, TCMBaseClass::Of<TCMServerSettings_ODBC_DAMENG>()},
    {TCMObjectType::ServerSettings_SQLITE, TCMBaseClass::Of<TCMServerSettings_SQLITE>()},
    {TCMObjectType::ServerSettings_MSSQL, TCMBaseClass::Of<TCMServerSettings_MSSQL>()},
    {TCMObjectType::Server_MYSQL, TCMBaseClass::Of<TCMServer_MYSQL>()},
    {TCMObjectType::Server_MARIADB, TCMBaseClass::Of<TCMServer_MARIADB>()},
    {TCMObjectType::Server_PGSQL, TCMBaseClass::Of<TCMServer_PGSQL>()},
    {TCMObjectType::Server_SQLITE, TCMBaseClass::Of<TCMServer_SQLITE>()},
    {TCMObjectType::Server_MONGODB, TCMBaseClass::Of<TCMServer_MONGODB>()},
    {TCMObjectType::Server_ORA, TCMBaseClass::Of<TCMServer_ORA>()},
    {TCMObjectType::Server_MSSQL, TCMBaseClass::Of<TCMServer_MSSQL>()},
    {TCMObjectType::Server_REDIS, TCMBaseClass::Of<TCMServer_REDIS>()},
    {TCMObjectType::Server_ODBC, TCMBaseClass::Of<TCMServer_ODBC>()},
    {TCMObjectType::Server_SNOWFLAKE, TCMBaseClass::Of<TCMServer_SNOWFLAKE>()},
    {TCMObjectType::Server_DAMENG, TCMBaseClass::Of<TCMServer_DAMENG>()},
    {TCMObjectType::User_MYSQL, TCMBaseClass::Of<TCMUser_MYSQL>()},
    {TCMObjectType::User_MARIADB, TCMBaseClass::Of<TCMUser_MARIADB>()},
    {TCMObjectType::Role_MARIADB, TCMBaseClass::Of<TCMServerRole>()},
    {TCMObjectType::User_PGSQL, TCMBaseClass::Of<TCMUser_PGSQL>()},
    {TCMObjectType::Role_PGSQL, TCMBaseClass::Of<TCMRole_PGSQL>()},
    {TCMObjectType::User_REDIS, TCMBaseClass::Of<TCMUser_REDIS>()},
    {TCMObjectType::User_SQLITE, TCMBaseClass::Of<TCMServerUser>()},
    {TCMObjectType::User_ORA, TCMBaseClass::Of<TCMServerUser>()},
    {TCMObjectType::Role_ORA, TCMBaseClass::Of<TCMServerRole>()},
    {TCMObjectType::Login_MSSQL, TCMBaseClass::Of<TCMLogin_MSSQL>()},
    {TCMObjectType::Role_MSSQL, TCMBaseClass::Of<TCMServerRole>()},
    {TCMObjectType::User_SNOWFLAKE, TCMBaseClass::Of<TCMServerUser>()},
    {TCMObjectType::Role_SNOWFLAKE, TCMBaseClass::Of<TCMServerRole>()},
    {TCMObjectType::User_DAMENG, TCMBaseClass::Of<TCMServerUser>()},
    {TCMObjectType::Role_DAMENG, TCMBaseClass::Of<TCMServerRole>()},
    {TCMObjectType::SSHTunnel, TCMBaseClass::Of<TCMSSHTunnel>()},
    {TCMObjectType::HTTPTunnel, TCMBaseClass::Of<TCMHTTPTunnel>()},
    {TCMObjectType::Query, TCMBaseClass::Of<TCMQuery>()},
    {TCMObjectType::AggregationPipelineFile_MONGODB, TCMBaseClass::Of<TCMAggregationPipelineFile_MONGODB>()},
    {TCMObjectType::ProfileAggregationPipelineExport, TCMBaseClass::Of<TCMAggrPipelineExportProfile>()},
    {TCMObjectType::ProfileBackup, TCMBaseClass::Of<TCMBackupProfile>()},
    {TCMObjectType::ProfileDataPumpExport_ORA, TCMBaseClass::Of<TCMDataPumpExportProfile>()},
    {TCMObjectType::ProfileMaterializedViewExport, TCMBaseClass::Of<TCMMaterializedViewExportProfile>()},
    {TCMObjectType::ProfileQueryExport, TCMBaseClass::Of<TCMQueryExportProfile>()},
    {TCMObjectType::ProfileRedisPubSub, TCMBaseClass::Of<TCMRedisPubSubProfile>()},
    {TCMObjectType::ProfileSQLServerBackup, TCMBaseClass::Of<TCMSQLServerBackupProfile>()},
    {TCMObjectType::ProfileTable, TCMBaseClass::Of<TCMTableProfile>()},
    {TCMObjectType::ProfileTableDefault, TCMBaseClass::Of<TCMTableProfile>()},
    {TCMObjectType::ProfileTableExport, TCMBaseClass::Of<TCMTableExportProfile>()},
    {TCMObjectType::ProfileTableImport, TCMBaseClass::Of<TCMTableImportProfile>()},
    {TCMObjectType::ProfileTableSchemaAnalysis, TCMBaseClass::Of<TCMTableSchemaAnalysisProfile>()},
    {TCMObjectType::ProfileViewExport, TCMBaseClass::Of<TCMViewExportProfile>()},
    {TCMObjectType::ProfileViewSchemaAnalysis, TCMBaseClass::Of<TCMViewSchemaAnalysisProfile>()},
  };
  // The array converts to a span that carries its length, so no count has to be kept in step with
  // the rows.
  return rows;
}

// Needed before code relies on the general table to find the class of one of these types.
void RegisterServerObjectTypeRows() { RegisterCMObjectTypeRows(ServerObjectTypeRows()); }

// Passes the very rows that were registered, so exactly this family is named for removal and the
// rows of other families are not.
void UnregisterServerObjectTypeRows() { UnregisterCMObjectTypeRows(ServerObjectTypeRows()); }
