// The charts workspace members of the facade: data sources, their source servers, and imported
// connections and files.
#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

bool TCCDeverir::chartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormOpenDataSourceDesign(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

int32_t TCCDeverir::chartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle hCMFormService,
                                                                 bool includeIncompatible)
{
  return LibCC::chartsWorkspaceFormObtainNumberOfDataSources(FCCHandle, hCMFormService, includeIncompatible);
}

bool TCCDeverir::chartsWorkspaceFormAddDataSource(TDeverirHandle hCMFormService, const QString& name,
                                                  const QList<TDeverirHandle>& objectList,
                                                  TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAddDataSource(FCCHandle, hCMFormService, TCCTextArg(name), objectListVector.Handle(),
                                                 &hChartsDataSource, &hDiagram) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDuplicateDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        bool openAfterDuplicated)
{
  return LibCC::chartsWorkspaceFormDuplicateDataSource(FCCHandle, hCMFormService, hChartsDataSource,
                                                       openAfterDuplicated) != 0;
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormObtainDataSource(TDeverirHandle hCMFormService, int32_t index,
                                                               bool includeIncompatible)
{
  return LibCC::chartsWorkspaceFormObtainDataSource(FCCHandle, hCMFormService, index, includeIncompatible);
}

QString TCCDeverir::chartsWorkspaceFormObtainDataSourceName(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainDataSourceName(FCCHandle, hCMFormService, hChartsDataSource, text.Out());
  return text.Text();
}

QString TCCDeverir::chartsWorkspaceFormObtainNewDataSourceName(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainNewDataSourceName(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormSetDataSourceName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      const QString& name)
{
  return LibCC::chartsWorkspaceFormSetDataSourceName(FCCHandle, hCMFormService, hChartsDataSource, TCCTextArg(name)) !=
         0;
}

bool TCCDeverir::chartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle hCMFormService, const QString& name)
{
  return LibCC::chartsWorkspaceFormIsDataSourceNameAvailable(FCCHandle, hCMFormService, TCCTextArg(name)) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDeleteDataSources(TDeverirHandle hCMFormService,
                                                      const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormDeleteDataSources(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

bool TCCDeverir::chartsWorkspaceFormIsDataSourceDeleted(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormIsDataSourceDeleted(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

uint32_t TCCDeverir::chartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormObtainNumberOfSourceServers(FCCHandle, hCMFormService, hChartsDataSource);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormObtainSourceServer(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, int32_t index)
{
  return LibCC::chartsWorkspaceFormObtainSourceServer(FCCHandle, hCMFormService, hChartsDataSource, index);
}

TCMChartsDataSourceServerOwnership
TCCDeverir::chartsWorkspaceFormObtainSourceServerOwnership(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return static_cast<TCMChartsDataSourceServerOwnership>(
    LibCC::chartsWorkspaceFormObtainSourceServerOwnership(FCCHandle, hCMFormService, hChartsDataSource, hServer));
}

void TCCDeverir::chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  LibCC::chartsWorkspaceFormAddSourceServers(FCCHandle, hCMFormService, hChartsDataSource, objectListVector.Handle());
}

void TCCDeverir::chartsWorkspaceFormAddSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormAddSourceServer(FCCHandle, hCMFormService, hChartsDataSource, hServer);
}

bool TCCDeverir::chartsWorkspaceFormRemoveSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                       TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormRemoveSourceServer(FCCHandle, hCMFormService, hChartsDataSource, hServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormAddDataSourceWithLinkServers(TDeverirHandle hCMFormService, const QString& name,
                                                                 const QList<TDeverirHandle>& objectList,
                                                                 TDeverirHandle& hChartsDataSource,
                                                                 TDeverirHandle& hDiagram)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAddDataSourceWithLinkServers(
           FCCHandle, hCMFormService, TCCTextArg(name), objectListVector.Handle(), &hChartsDataSource, &hDiagram) != 0;
}

bool TCCDeverir::chartsWorkspaceFormAddLinkServersToDataSource(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsDataSource,
                                                               const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAddLinkServersToDataSource(FCCHandle, hCMFormService, hChartsDataSource,
                                                              objectListVector.Handle()) != 0;
}

void TCCDeverir::chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, int32_t connType,
                                                        int32_t serviceProvider, TDeverirHandle& hOutServer)
{
  LibCC::chartsWorkspaceFormPrepareImportServer(FCCHandle, hCMFormService, connType, serviceProvider, &hOutServer);
}

void TCCDeverir::chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormPrepareImportServerForEditing(FCCHandle, hCMFormService, hServer);
}

void TCCDeverir::chartsWorkspaceFormReprepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hRefServer,
                                                          TDeverirHandle hImportServer)
{
  LibCC::chartsWorkspaceFormReprepareImportServer(FCCHandle, hCMFormService, hRefServer, hImportServer);
}

bool TCCDeverir::chartsWorkspaceFormValidateAndAssignImportServerUUID(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hImportServer)
{
  return LibCC::chartsWorkspaceFormValidateAndAssignImportServerUUID(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hImportServer) != 0;
}

void TCCDeverir::chartsWorkspaceFormCancelImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormCancelImportServer(FCCHandle, hCMFormService, hServer);
}

bool TCCDeverir::chartsWorkspaceFormAddDataSourceWithImportServer(TDeverirHandle hCMFormService, const QString& name,
                                                                  TDeverirHandle hImportServer,
                                                                  TDeverirHandle& hChartsDataSource,
                                                                  TDeverirHandle& hDiagram)
{
  return LibCC::chartsWorkspaceFormAddDataSourceWithImportServer(FCCHandle, hCMFormService, TCCTextArg(name),
                                                                 hImportServer, &hChartsDataSource, &hDiagram) != 0;
}

bool TCCDeverir::chartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormAddImportServerToDataSource(FCCHandle, hCMFormService, hChartsDataSource, hServer) !=
         0;
}

bool TCCDeverir::chartsWorkspaceFormEditImportServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormEditImportServer(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverir::chartsWorkspaceFormConvertLinkedServerToImportServer(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormConvertLinkedServerToImportServer(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCheckIsSourceServerEditable(FCCHandle, hCMFormService, hChartsDataSource, hServer) !=
         0;
}

bool TCCDeverir::chartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCheckIsSourceServerInUse(FCCHandle, hCMFormService, hChartsDataSource, hServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(TDeverirHandle hCMFormService,
                                                                          TDeverirHandle hChartsDataSource,
                                                                          TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(FCCHandle, hCMFormService, hChartsDataSource,
                                                                         hServer) != 0;
}

void TCCDeverir::chartsWorkspaceFormPrepareDuplicateServerToDeverir(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hServer, TDeverirHandle& hOutServer)
{
  LibCC::chartsWorkspaceFormPrepareDuplicateServerToDeverir(FCCHandle, hCMFormService, hServer, &hOutServer);
}

void TCCDeverir::chartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hServer)
{
  LibCC::chartsWorkspaceFormFinishDuplicateServerToDeverir(FCCHandle, hCMFormService, hServer);
}

bool TCCDeverir::chartsWorkspaceFormCreateServerInDeverir(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCreateServerInDeverir(FCCHandle, hCMFormService, hChartsDataSource, hServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormReplaceSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle hSourceServer, TDeverirHandle hNewServer)
{
  return LibCC::chartsWorkspaceFormReplaceSourceServer(FCCHandle, hCMFormService, hChartsDataSource, hSourceServer,
                                                       hNewServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormPrepareImportFile(TDeverirHandle hCMFormService, TDeverirHandle hChartsFileServer,
                                                      TDeverirHandle& hChartsDataSourceImportFileSession)
{
  return LibCC::chartsWorkspaceFormPrepareImportFile(FCCHandle, hCMFormService, hChartsFileServer,
                                                     &hChartsDataSourceImportFileSession) != 0;
}

bool TCCDeverir::chartsWorkspaceFormAddDataSourceWithImportFile(TDeverirHandle hCMFormService, const QString& name,
                                                                TDeverirHandle hChartsDataSourceImportFileSession,
                                                                TDeverirHandle& hChartsDataSource,
                                                                TDeverirHandle& hDiagram)
{
  return LibCC::chartsWorkspaceFormAddDataSourceWithImportFile(FCCHandle, hCMFormService, TCCTextArg(name),
                                                               hChartsDataSourceImportFileSession, &hChartsDataSource,
                                                               &hDiagram) != 0;
}

bool TCCDeverir::chartsWorkspaceFormAddImportFileToDataSource(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource,
                                                              TDeverirHandle hChartsDataSourceImportFileSession)
{
  return LibCC::chartsWorkspaceFormAddImportFileToDataSource(FCCHandle, hCMFormService, hChartsDataSource,
                                                             hChartsDataSourceImportFileSession) != 0;
}

bool TCCDeverir::chartsWorkspaceFormUpdateImportFileInDataSource(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hChartsFileServer,
                                                                 TDeverirHandle hChartsDataSourceImportFileSession)
{
  return LibCC::chartsWorkspaceFormUpdateImportFileInDataSource(
           FCCHandle, hCMFormService, hChartsDataSource, hChartsFileServer, hChartsDataSourceImportFileSession) != 0;
}

void TCCDeverir::chartsWorkspaceFormCancelImportFile(TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSourceImportFileSession)
{
  LibCC::chartsWorkspaceFormCancelImportFile(FCCHandle, hCMFormService, hChartsDataSourceImportFileSession);
}

bool TCCDeverir::chartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         TDeverirHandle hChartsFileServer, const QString& newFilePath)
{
  return LibCC::chartsWorkspaceFormChangeLinkedFilePath(FCCHandle, hCMFormService, hChartsDataSource, hChartsFileServer,
                                                        TCCTextArg(newFilePath)) != 0;
}

bool TCCDeverir::chartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, bool isArchiveMode)
{
  return LibCC::chartsWorkspaceFormUpdateDataSourceMode(FCCHandle, hCMFormService, hChartsDataSource, isArchiveMode) !=
         0;
}

bool TCCDeverir::chartsWorkspaceFormDeleteDataSouceCheckInUse(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDeleteDataSouceCheckInUse(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDeleteDataSourceServerCheckInUse(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsDataSource,
                                                                     TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormDeleteDataSourceServerCheckInUse(FCCHandle, hCMFormService, hChartsDataSource,
                                                                    hServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDeleteDataSourceTableCheckInUse(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsDataSource,
                                                                    TDeverirHandle hNode)
{
  return LibCC::chartsWorkspaceFormDeleteDataSourceTableCheckInUse(FCCHandle, hCMFormService, hChartsDataSource,
                                                                   hNode) != 0;
}

bool TCCDeverir::chartsWorkspaceFormValidateDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                       bool forceSilence)
{
  return LibCC::chartsWorkspaceFormValidateDataSource(FCCHandle, hCMFormService, hChartsDataSource, forceSilence) != 0;
}
