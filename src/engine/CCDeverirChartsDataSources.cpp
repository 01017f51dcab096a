// The charts workspace members of the facade: data sources, their source servers, and imported
// connections and files.
#include "engine/CCDeverirChartsDataSources.h"

#include "engine/LibCC.h"

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddDataSource(TDeverirHandle hCMFormService,
                                                                         const QString& name,
                                                                         const QList<TDeverirHandle>& objectList,
                                                                         TDeverirHandle& hChartsDataSource,
                                                                         TDeverirHandle& hDiagram)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAddDataSource(FCCHandle, hCMFormService, TCCTextArg(name), objectListVector.Handle(),
                                                 &hChartsDataSource, &hDiagram) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormDeleteDataSources(TDeverirHandle hCMFormService,
                                                                             const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormDeleteDataSources(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsDataSource,
                                                                            const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  LibCC::chartsWorkspaceFormAddSourceServers(FCCHandle, hCMFormService, hChartsDataSource, objectListVector.Handle());
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddDataSourceWithLinkServers(
  TDeverirHandle hCMFormService, const QString& name, const QList<TDeverirHandle>& objectList,
  TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAddDataSourceWithLinkServers(
           FCCHandle, hCMFormService, TCCTextArg(name), objectListVector.Handle(), &hChartsDataSource, &hDiagram) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddLinkServersToDataSource(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAddLinkServersToDataSource(FCCHandle, hCMFormService, hChartsDataSource,
                                                              objectListVector.Handle()) != 0;
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService,
                                                                               int32_t connType,
                                                                               int32_t serviceProvider,
                                                                               TDeverirHandle& hOutServer)
{
  LibCC::chartsWorkspaceFormPrepareImportServer(FCCHandle, hCMFormService, connType, serviceProvider, &hOutServer);
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormPrepareImportServerForEditing(FCCHandle, hCMFormService, hServer);
}
