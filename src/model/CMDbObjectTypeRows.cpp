#include "model/CMDbObjectTypeRows.h"

#include "model/CMDbObjects_MYSQL.h"
#include "model/CMDbObjects_PGSQL.h"
#include "model/CMDbObjects_SQLITE.h"

std::span<const TCMObjectTypeRow> DbObjectTypeRows()
{
  using enum TCMObjectType;
  static const TCMObjectTypeRow rows[] = {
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

    {Schema_SQLITE, TCMBaseClass::Of<TCMSchema_SQLITE>()},
    {Table_SQLITE, TCMBaseClass::Of<TCMTable_SQLITE>()},
    {View_SQLITE, TCMBaseClass::Of<TCMView_SQLITE>()},
    {TableField_SQLITE, TCMBaseClass::Of<TCMTableField_SQLITE>()},
    {IndexField_SQLITE, TCMBaseClass::Of<TCMIndexField_SQLITE>()},
    {Trigger_SQLITE, TCMBaseClass::Of<TCMTrigger_SQLITE>()},
    {Check_SQLITE, TCMBaseClass::Of<TCMCheck_SQLITE>()},
  };
  return rows;
}

void RegisterDbObjectTypeRows() { RegisterCMObjectTypeRows(DbObjectTypeRows()); }

void UnregisterDbObjectTypeRows() { UnregisterCMObjectTypeRows(DbObjectTypeRows()); }
