// The charts workspace members of the facade: data sources, their source servers, and imported
// connections and files.
#include "engine/CCDeverirChartsDataSources.h"

#include "engine/LibCC.h"

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormOpenDataSourceDesign(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

int32_t TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle hCMFormService,
                                                                                        bool includeIncompatible)
{
  return LibCC::chartsWorkspaceFormObtainNumberOfDataSources(FCCHandle, hCMFormService, includeIncompatible);
}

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

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormDuplicateDataSource(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsDataSource,
                                                                               bool openAfterDuplicated)
{
  return LibCC::chartsWorkspaceFormDuplicateDataSource(FCCHandle, hCMFormService, hChartsDataSource,
                                                       openAfterDuplicated) != 0;
}

TDeverirHandle TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainDataSource(TDeverirHandle hCMFormService,
                                                                                      int32_t index,
                                                                                      bool includeIncompatible)
{
  return LibCC::chartsWorkspaceFormObtainDataSource(FCCHandle, hCMFormService, index, includeIncompatible);
}

QString TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainDataSourceName(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainDataSourceName(FCCHandle, hCMFormService, hChartsDataSource, text.Out());
  return text.Text();
}

QString TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainNewDataSourceName(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainNewDataSourceName(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormSetDataSourceName(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsDataSource,
                                                                             const QString& name)
{
  return LibCC::chartsWorkspaceFormSetDataSourceName(FCCHandle, hCMFormService, hChartsDataSource, TCCTextArg(name)) !=
         0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle hCMFormService,
                                                                                     const QString& name)
{
  return LibCC::chartsWorkspaceFormIsDataSourceNameAvailable(FCCHandle, hCMFormService, TCCTextArg(name)) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormDeleteDataSources(TDeverirHandle hCMFormService,
                                                                             const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormDeleteDataSources(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormIsDataSourceDeleted(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormIsDataSourceDeleted(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

uint32_t
TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle hCMFormService,
                                                                                  TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormObtainNumberOfSourceServers(FCCHandle, hCMFormService, hChartsDataSource);
}

TDeverirHandle TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainSourceServer(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, int32_t index)
{
  return LibCC::chartsWorkspaceFormObtainSourceServer(FCCHandle, hCMFormService, hChartsDataSource, index);
}

TCMChartsDataSourceServerOwnership TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormObtainSourceServerOwnership(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return static_cast<TCMChartsDataSourceServerOwnership>(
    LibCC::chartsWorkspaceFormObtainSourceServerOwnership(FCCHandle, hCMFormService, hChartsDataSource, hServer));
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsDataSource,
                                                                            const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  LibCC::chartsWorkspaceFormAddSourceServers(FCCHandle, hCMFormService, hChartsDataSource, objectListVector.Handle());
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddSourceServer(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsDataSource,
                                                                           TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormAddSourceServer(FCCHandle, hCMFormService, hChartsDataSource, hServer);
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormRemoveSourceServer(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsDataSource,
                                                                              TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormRemoveSourceServer(FCCHandle, hCMFormService, hChartsDataSource, hServer) != 0;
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

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormReprepareImportServer(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hRefServer,
                                                                                 TDeverirHandle hImportServer)
{
  LibCC::chartsWorkspaceFormReprepareImportServer(FCCHandle, hCMFormService, hRefServer, hImportServer);
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormValidateAndAssignImportServerUUID(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hImportServer)
{
  return LibCC::chartsWorkspaceFormValidateAndAssignImportServerUUID(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hImportServer) != 0;
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormCancelImportServer(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormCancelImportServer(FCCHandle, hCMFormService, hServer);
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddDataSourceWithImportServer(
  TDeverirHandle hCMFormService, const QString& name, TDeverirHandle hImportServer, TDeverirHandle& hChartsDataSource,
  TDeverirHandle& hDiagram)
{
  return LibCC::chartsWorkspaceFormAddDataSourceWithImportServer(FCCHandle, hCMFormService, TCCTextArg(name),
                                                                 hImportServer, &hChartsDataSource, &hDiagram) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource,
                                                                                       TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormAddImportServerToDataSource(FCCHandle, hCMFormService, hChartsDataSource, hServer) !=
         0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormEditImportServer(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormEditImportServer(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormConvertLinkedServerToImportServer(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormConvertLinkedServerToImportServer(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hServer) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource,
                                                                                       TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCheckIsSourceServerEditable(FCCHandle, hCMFormService, hChartsDataSource, hServer) !=
         0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCheckIsSourceServerInUse(FCCHandle, hCMFormService, hChartsDataSource, hServer) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(FCCHandle, hCMFormService, hChartsDataSource,
                                                                         hServer) != 0;
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormPrepareDuplicateServerToDeverir(
  TDeverirHandle hCMFormService, TDeverirHandle hServer, TDeverirHandle& hOutServer)
{
  LibCC::chartsWorkspaceFormPrepareDuplicateServerToDeverir(FCCHandle, hCMFormService, hServer, &hOutServer);
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle hCMFormService,
                                                                                          TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormFinishDuplicateServerToDeverir(FCCHandle, hCMFormService, hServer);
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormCreateServerInDeverir(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsDataSource,
                                                                                 TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCreateServerInDeverir(FCCHandle, hCMFormService, hChartsDataSource, hServer) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormReplaceSourceServer(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsDataSource,
                                                                               TDeverirHandle hSourceServer,
                                                                               TDeverirHandle hNewServer)
{
  return LibCC::chartsWorkspaceFormReplaceSourceServer(FCCHandle, hCMFormService, hChartsDataSource, hSourceServer,
                                                       hNewServer) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormPrepareImportFile(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsFileServer, TDeverirHandle& hChartsDataSourceImportFileSession)
{
  return LibCC::chartsWorkspaceFormPrepareImportFile(FCCHandle, hCMFormService, hChartsFileServer,
                                                     &hChartsDataSourceImportFileSession) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddDataSourceWithImportFile(
  TDeverirHandle hCMFormService, const QString& name, TDeverirHandle hChartsDataSourceImportFileSession,
  TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram)
{
  return LibCC::chartsWorkspaceFormAddDataSourceWithImportFile(FCCHandle, hCMFormService, TCCTextArg(name),
                                                               hChartsDataSourceImportFileSession, &hChartsDataSource,
                                                               &hDiagram) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormAddImportFileToDataSource(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hChartsDataSourceImportFileSession)
{
  return LibCC::chartsWorkspaceFormAddImportFileToDataSource(FCCHandle, hCMFormService, hChartsDataSource,
                                                             hChartsDataSourceImportFileSession) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormUpdateImportFileInDataSource(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hChartsFileServer,
  TDeverirHandle hChartsDataSourceImportFileSession)
{
  return LibCC::chartsWorkspaceFormUpdateImportFileInDataSource(
           FCCHandle, hCMFormService, hChartsDataSource, hChartsFileServer, hChartsDataSourceImportFileSession) != 0;
}

void TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormCancelImportFile(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSourceImportFileSession)
{
  LibCC::chartsWorkspaceFormCancelImportFile(FCCHandle, hCMFormService, hChartsDataSourceImportFileSession);
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource,
                                                                                TDeverirHandle hChartsFileServer,
                                                                                const QString& newFilePath)
{
  return LibCC::chartsWorkspaceFormChangeLinkedFilePath(FCCHandle, hCMFormService, hChartsDataSource, hChartsFileServer,
                                                        TCCTextArg(newFilePath)) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource,
                                                                                bool isArchiveMode)
{
  return LibCC::chartsWorkspaceFormUpdateDataSourceMode(FCCHandle, hCMFormService, hChartsDataSource, isArchiveMode) !=
         0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormDeleteDataSouceCheckInUse(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDeleteDataSouceCheckInUse(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormDeleteDataSourceServerCheckInUse(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormDeleteDataSourceServerCheckInUse(FCCHandle, hCMFormService, hChartsDataSource,
                                                                    hServer) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormDeleteDataSourceTableCheckInUse(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hNode)
{
  return LibCC::chartsWorkspaceFormDeleteDataSourceTableCheckInUse(FCCHandle, hCMFormService, hChartsDataSource,
                                                                   hNode) != 0;
}

bool TCCDeverirChartsDataSourcesFamily::chartsWorkspaceFormValidateDataSource(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsDataSource,
                                                                              bool forceSilence)
{
  return LibCC::chartsWorkspaceFormValidateDataSource(FCCHandle, hCMFormService, hChartsDataSource, forceSilence) != 0;
}
