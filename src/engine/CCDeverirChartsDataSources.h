// The charts workspace members of the facade: data sources, their source servers, and imported
// connections and files.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsDataSourcesFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(ChartsDataSources).
#include "CCDeverirChartsDataSourcesForwarders.inc"

  // Data sources, enumerated by index from 0. The add calls answer the new data source and its
  // join diagram through their handle variables.
  bool chartsWorkspaceFormAddDataSource(TDeverirHandle hCMFormService, const QString& name,
                                        const QList<TDeverirHandle>& objectList, TDeverirHandle& hChartsDataSource,
                                        TDeverirHandle& hDiagram);

  // Source servers of a data source and the connections linked into it.
  void chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                           const QList<TDeverirHandle>& objectList);

  // Imported connections: prepare an existing server (a new one of a connection kind is a
  // generated member), edit it in the connection dialog, then validate and add it, or cancel.
  void chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
