// A data source whose rows never end: its nodes become one recursive query without a bound, so
// that reading or counting it runs until it is cancelled.
#pragma once

#include "services/EngineChartsFormService.h"

#include <QString>

inline QString MakeDataSourceEndless(Engine::TChartsWorkspaceService& service, TDeverirHandle source)
{
  return service.EditJoinTree(source, [](Engine::TDataSource& edited) {
    Engine::TDataSourceNode endless;
    endless.Name = QStringLiteral("endless");
    endless.Type = Engine::TJoinTreeNodeType::Query;
    endless.Sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n");
    edited.Nodes = {endless};
    edited.Joins.clear();
    edited.CustomFields.clear();
    return QString();
  });
}
