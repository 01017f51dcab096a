/*
 * Binds object types of the supported database kinds to the wrapper classes that represent them,
 * in one static table. Each row pairs an enumerator of TCMObjectType with the class descriptor
 * that TCMBaseClass::Of gives for a wrapper. The accessor hands out a view of that table, and the
 * register and unregister steps both pass this same view on to the general object-type table. The
 * rows therefore have a single source, and what is withdrawn at shutdown is exactly what was added
 * at start-up.
 */
#include "model/CMDbObjectTypeRows.h"

#include "model/CMAggregationPipeline.h"
#include "model/CMDbObjects_DAMENG.h"
#include "model/CMDbObjects_MONGODB_REDIS.h"
#include "model/CMDbObjects_MSSQL.h"
#include "model/CMDbObjects_MYSQL.h"
#include "model/CMDbObjects_ORA.h"
#include "model/CMDbObjects_PGSQL.h"
#include "model/CMDbObjects_SNOWFLAKE.h"
#include "model/CMDbObjects_SQLITE.h"
#include "model/CMTable_MONGODB.h"

// The span points into a function-local static array, so it stays valid after the return and for
// later callers. The array is built on the first call, and C++ guarantees that this happens once
// even when threads race for it. Later calls return the same address and length, which lets the
// register and unregister steps work on identical rows.
std::span<const TCMObjectTypeRow> DbObjectTypeRows()
{
  using enum TCMObjectType;
  // The mapping from type to class is many to one for tables. Table_PGSQL, TableNormal_PGSQL,
  // TableForeign_PGSQL, TablePartitioned_PGSQL and TableRedshiftExternal_PGSQL all lead to
  // TCMTable_PGSQL, so the class alone does not tell which type a wrapper was made for. MariaDB
  // has rows and classes of its own beside the MySQL ones. The kinds do not cover the same
  // objects: ODBC has no field, trigger or check rows, and Redis has only a schema and a table. A
  // new type needs a row here and the header of its class among the includes.
  static const TCMObjectTypeRow rows[] = {
    {AggregationPipeline_MONGODB, TCMBaseClass::Of<TCMAggregationPipeline_MONGODB>()},
    {Schema_MYSQL, TCMBaseClass::Of<TCMSchema_MYSQL>()},
    {Table_MYSQL, TCMBaseClass::Of<TCMTable_MYSQL>()},
    {View_MYSQL, TCMBaseClass::Of<TCMView_MYSQL>()},
    {IndexField_MYSQL, TCMBaseClass::Of<TCMIndexField_MYSQL>()},
    {Trigger_MYSQL, TCMBaseClass::Of<TCMTrigger_MYSQL>()},
    {Check_MYSQL, TCMBaseClass::Of<TCMCheck_MYSQL>()},
    {TableField_MYSQL, TCMBaseClass::Of<TCMTableField_MYSQL>()},

    {Schema_MARIADB, TCMBaseClass::Of<TCMSchema_MARIADB>()},
    {Table_MARIADB, TCMBaseClass::Of<TCMTable_MARIADB>()},
    {View_MARIADB, TCMBaseClass::Of<TCMView_MARIADB>()},
    {IndexField_MARIADB, TCMBaseClass::Of<TCMIndexField_MARIADB>()},
    {Trigger_MARIADB, TCMBaseClass::Of<TCMTrigger_MARIADB>()},
    {Check_MARIADB, TCMBaseClass::Of<TCMCheck_MARIADB>()},
    {TableField_MARIADB, TCMBaseClass::Of<TCMTableField_MARIADB>()},

    {Catalog_PGSQL, TCMBaseClass::Of<TCMCatalog_PGSQL>()},
    {Schema_PGSQL, TCMBaseClass::Of<TCMSchema_PGSQL>()},
    {Table_PGSQL, TCMBaseClass::Of<TCMTable_PGSQL>()},
    {TableNormal_PGSQL, TCMBaseClass::Of<TCMTable_PGSQL>()},
    {TableForeign_PGSQL, TCMBaseClass::Of<TCMTable_PGSQL>()},
    {TablePartitioned_PGSQL, TCMBaseClass::Of<TCMTable_PGSQL>()},
    {TableRedshiftExternal_PGSQL, TCMBaseClass::Of<TCMTable_PGSQL>()},
    {TableField_PGSQL, TCMBaseClass::Of<TCMTableField_PGSQL>()},
    {View_PGSQL, TCMBaseClass::Of<TCMView_PGSQL>()},
    {MaterializedView_PGSQL, TCMBaseClass::Of<TCMMaterializedView_PGSQL>()},
    {IndexField_PGSQL, TCMBaseClass::Of<TCMIndexField_PGSQL>()},
    {Trigger_PGSQL, TCMBaseClass::Of<TCMTrigger_PGSQL>()},
    {Check_PGSQL, TCMBaseClass::Of<TCMCheck_PGSQL>()},
    {Exclude_PGSQL, TCMBaseClass::Of<TCMExclude_PGSQL>()},
    {ExcludeElement_PGSQL, TCMBaseClass::Of<TCMExcludeElement_PGSQL>()},
    {Rule_PGSQL, TCMBaseClass::Of<TCMRule_PGSQL>()},

    {Schema_SQLITE, TCMBaseClass::Of<TCMSchema_SQLITE>()},
    {Table_SQLITE, TCMBaseClass::Of<TCMTable_SQLITE>()},
    {View_SQLITE, TCMBaseClass::Of<TCMView_SQLITE>()},
    {TableField_SQLITE, TCMBaseClass::Of<TCMTableField_SQLITE>()},
    {IndexField_SQLITE, TCMBaseClass::Of<TCMIndexField_SQLITE>()},
    {Trigger_SQLITE, TCMBaseClass::Of<TCMTrigger_SQLITE>()},
    {Check_SQLITE, TCMBaseClass::Of<TCMCheck_SQLITE>()},

    {Schema_ORA, TCMBaseClass::Of<TCMSchema_ORA>()},
    {PhysicalAttributes_ORA, TCMBaseClass::Of<TCMPhysicalAttributes_ORA>()},
    {Table_ORA, TCMBaseClass::Of<TCMTable_ORA>()},
    {TableNormal_ORA, TCMBaseClass::Of<TCMTable_ORA>()},
    {TableExternal_ORA, TCMBaseClass::Of<TCMTable_ORA>()},
    {TableIndexOrganized_ORA, TCMBaseClass::Of<TCMTable_ORA>()},
    {View_ORA, TCMBaseClass::Of<TCMView_ORA>()},
    {TableField_ORA, TCMBaseClass::Of<TCMTableField_ORA>()},
    {IndexField_ORA, TCMBaseClass::Of<TCMIndexField_ORA>()},
    {Trigger_ORA, TCMBaseClass::Of<TCMTrigger_ORA>()},
    {TriggerOrderingReference_ORA, TCMBaseClass::Of<TCMTriggerOrderingReference_ORA>()},
    {Check_ORA, TCMBaseClass::Of<TCMCheck_ORA>()},

    {Catalog_MSSQL, TCMBaseClass::Of<TCMCatalog_MSSQL>()},
    {Schema_MSSQL, TCMBaseClass::Of<TCMSchema_MSSQL>()},
    {Table_MSSQL, TCMBaseClass::Of<TCMTable_MSSQL>()},
    {TableField_MSSQL, TCMBaseClass::Of<TCMTableField_MSSQL>()},
    {View_MSSQL, TCMBaseClass::Of<TCMView_MSSQL>()},
    {IndexField_MSSQL, TCMBaseClass::Of<TCMIndexField_MSSQL>()},
    {Trigger_MSSQL, TCMBaseClass::Of<TCMTrigger_MSSQL>()},
    {Check_MSSQL, TCMBaseClass::Of<TCMCheck_MSSQL>()},

    {Schema_DAMENG, TCMBaseClass::Of<TCMSchema_DAMENG>()},
    {Table_DAMENG, TCMBaseClass::Of<TCMTable_DAMENG>()},
    {TableNormal_DAMENG, TCMBaseClass::Of<TCMTable_DAMENG>()},
    {TableExternal_DAMENG, TCMBaseClass::Of<TCMTable_DAMENG>()},
    {View_DAMENG, TCMBaseClass::Of<TCMView_DAMENG>()},
    {TableField_DAMENG, TCMBaseClass::Of<TCMTableField_DAMENG>()},
    {Trigger_DAMENG, TCMBaseClass::Of<TCMTrigger_DAMENG>()},
    {Check_DAMENG, TCMBaseClass::Of<TCMCheck_DAMENG>()},

    {Catalog_ODBC, TCMBaseClass::Of<TCMCatalog_ODBC>()},
    {Schema_ODBC, TCMBaseClass::Of<TCMSchema_ODBC>()},
    {Table_ODBC, TCMBaseClass::Of<TCMTable_ODBC>()},
    {View_ODBC, TCMBaseClass::Of<TCMView_ODBC>()},
    {Catalog_SNOWFLAKE, TCMBaseClass::Of<TCMCatalog_SNOWFLAKE>()},
    {Schema_SNOWFLAKE, TCMBaseClass::Of<TCMSchema_SNOWFLAKE>()},
    {Table_SNOWFLAKE, TCMBaseClass::Of<TCMTable_SNOWFLAKE>()},
    {TableHybrid_SNOWFLAKE, TCMBaseClass::Of<TCMTable_SNOWFLAKE>()},
    {TableDynamic_SNOWFLAKE, TCMBaseClass::Of<TCMTable_SNOWFLAKE>()},
    {View_SNOWFLAKE, TCMBaseClass::Of<TCMView_SNOWFLAKE>()},
    {TableField_SNOWFLAKE, TCMBaseClass::Of<TCMTableField_SNOWFLAKE>()},
    {IndexField_SNOWFLAKE, TCMBaseClass::Of<TCMIndexField_SNOWFLAKE>()},

    {Schema_MONGODB, TCMBaseClass::Of<TCMSchema_MONGODB>()},
    {Table_MONGODB, TCMBaseClass::Of<TCMTable_MONGODB>()},
    {TableTimeSeries_MONGODB, TCMBaseClass::Of<TCMTable_MONGODB>()},
    {IndexField_MONGODB, TCMBaseClass::Of<TCMIndexField_MONGODB>()},
    {TableField_MONGODB, TCMBaseClass::Of<TCMTableField_MONGODB>()},
    {View_MONGODB, TCMBaseClass::Of<TCMView_MONGODB>()},
    {Schema_REDIS, TCMBaseClass::Of<TCMSchema_REDIS>()},
    {Table_REDIS, TCMBaseClass::Of<TCMTable_REDIS>()},
  };
  // The array converts to a span that takes its length from the array type, so adding or removing
  // a row needs no count to be kept in step.
  return rows;
}

// The first call also builds the static table, since nothing else in this module creates it
// earlier.
void RegisterDbObjectTypeRows() { RegisterCMObjectTypeRows(DbObjectTypeRows()); }

// Passes the very rows that were registered, not a copy, so it suits a general table that matches
// them by address as well as one that matches them by content.
void UnregisterDbObjectTypeRows() { UnregisterCMObjectTypeRows(DbObjectTypeRows()); }
