// A workspace's data sources as the program's tests look them up: by name, through the core
// library's charts facade.
#pragma once

#include "engine/CCDeverir.h"

#include <QString>

// The data source of the workspace's form service called name; nil when there is none.
inline TDeverirHandle DataSourceNamed(TDeverirHandle service, const QString& name)
{
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, true); ++i) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(service, i, true);
    if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, source) == name)
      return source;
  }
  return 0;
}
