// The charts workspace members of the facade: data sources, their source servers, and imported
// connections and files.
#include "engine/CCDeverirChartsDataSources.h"

#include "engine/LibCC.h"

// Passes the caller's object lists and text on to the core library when a data source or its
// source servers are added, and readies an imported server for editing. Each QList is first copied
// into a vector with TCCPtrVector::Of, since the entries take a vector handle. Only the adding of
// a data source reports success; the other two calls return nothing to test.
bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddDataSource(TDeverirHandle hCMFormService,
                                                                         const QString& name,
                                                                         const QList<TDeverirHandle>& objectList,
                                                                         TDeverirHandle& hChartsDataSource,
                                                                         TDeverirHandle& hDiagram)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  // Both handle variables go in by address, with no local in between, so whatever the entry leaves
  // in them is what the caller sees, also when the result is false.
  return LibCC::chartsWorkspaceFormAddDataSource(FCCHandle, hCMFormService, TCCTextArg(name), objectListVector.Handle(),
                                                 &hChartsDataSource, &hDiagram) != 0;
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsDataSource,
                                                                            const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  LibCC::chartsWorkspaceFormAddSourceServers(FCCHandle, hCMFormService, hChartsDataSource, objectListVector.Handle());
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hServer)
{
  // The entry's name ends in ForEditing, unlike this member's, so a search for the member's name
  // alone does not find it.
  LibCC::chartsWorkspaceFormPrepareImportServerForEditing(FCCHandle, hCMFormService, hServer);
}
