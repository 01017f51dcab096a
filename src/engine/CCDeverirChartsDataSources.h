// The charts workspace members of the facade: data sources, their source servers, and imported
// connections and files.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsDataSourcesFamily : protected TCCDeverirFamily {
public:
  // Data sources, enumerated by index from 0. The add calls answer the new data source and its
  // join diagram through their handle variables.
  bool chartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  int32_t chartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle hCMFormService, bool includeIncompatible);
  bool chartsWorkspaceFormAddDataSource(TDeverirHandle hCMFormService, const QString& name,
                                        const QList<TDeverirHandle>& objectList, TDeverirHandle& hChartsDataSource,
                                        TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormDuplicateDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                              bool openAfterDuplicated);
  TDeverirHandle chartsWorkspaceFormObtainDataSource(TDeverirHandle hCMFormService, int32_t index,
                                                     bool includeIncompatible);
  QString chartsWorkspaceFormObtainDataSourceName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  QString chartsWorkspaceFormObtainNewDataSourceName(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormSetDataSourceName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            const QString& name);
  bool chartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle hCMFormService, const QString& name);
  bool chartsWorkspaceFormDeleteDataSources(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList);
  bool chartsWorkspaceFormIsDataSourceDeleted(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);

  // Source servers of a data source and the connections linked into it.
  uint32_t chartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
  TDeverirHandle chartsWorkspaceFormObtainSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                       int32_t index);
  TCMChartsDataSourceServerOwnership chartsWorkspaceFormObtainSourceServerOwnership(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hServer);
  void chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                           const QList<TDeverirHandle>& objectList);
  void chartsWorkspaceFormAddSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                          TDeverirHandle hServer);
  bool chartsWorkspaceFormRemoveSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                             TDeverirHandle hServer);
  bool chartsWorkspaceFormAddDataSourceWithLinkServers(TDeverirHandle hCMFormService, const QString& name,
                                                       const QList<TDeverirHandle>& objectList,
                                                       TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormAddLinkServersToDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     const QList<TDeverirHandle>& objectList);

  // Imported connections: prepare a new or existing server, edit it in the connection dialog,
  // then validate and add it, or cancel. A new server is of a connection kind (TCCConnType).
  void chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, int32_t connType, int32_t serviceProvider,
                                              TDeverirHandle& hOutServer);
  void chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  void chartsWorkspaceFormReprepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hRefServer,
                                                TDeverirHandle hImportServer);
  bool chartsWorkspaceFormValidateAndAssignImportServerUUID(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource,
                                                            TDeverirHandle hImportServer);
  void chartsWorkspaceFormCancelImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  bool chartsWorkspaceFormAddDataSourceWithImportServer(TDeverirHandle hCMFormService, const QString& name,
                                                        TDeverirHandle hImportServer, TDeverirHandle& hChartsDataSource,
                                                        TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      TDeverirHandle hServer);
  bool chartsWorkspaceFormEditImportServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormConvertLinkedServerToImportServer(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hServer);

  // Checks answer true when what their names state holds.
  bool chartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      TDeverirHandle hServer);
  bool chartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                   TDeverirHandle hServer);
  bool chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hServer);

  // Copying a workspace connection out into the user's own connection list.
  void chartsWorkspaceFormPrepareDuplicateServerToDeverir(TDeverirHandle hCMFormService, TDeverirHandle hServer,
                                                          TDeverirHandle& hOutServer);
  void chartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  bool chartsWorkspaceFormCreateServerInDeverir(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                TDeverirHandle hServer);
  bool chartsWorkspaceFormReplaceSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                              TDeverirHandle hSourceServer, TDeverirHandle hNewServer);

  // Imported files: a session opened for a file server, ended by one of the add or update calls
  // or cancelled.
  bool chartsWorkspaceFormPrepareImportFile(TDeverirHandle hCMFormService, TDeverirHandle hChartsFileServer,
                                            TDeverirHandle& hChartsDataSourceImportFileSession);
  bool chartsWorkspaceFormAddDataSourceWithImportFile(TDeverirHandle hCMFormService, const QString& name,
                                                      TDeverirHandle hChartsDataSourceImportFileSession,
                                                      TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormAddImportFileToDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle hChartsDataSourceImportFileSession);
  bool chartsWorkspaceFormUpdateImportFileInDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                       TDeverirHandle hChartsFileServer,
                                                       TDeverirHandle hChartsDataSourceImportFileSession);
  void chartsWorkspaceFormCancelImportFile(TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsDataSourceImportFileSession);
  bool chartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               TDeverirHandle hChartsFileServer, const QString& newFilePath);

  // Archive mode (true) or live mode (false), and the in-use checks before deleting.
  bool chartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               bool isArchiveMode);
  bool chartsWorkspaceFormDeleteDataSouceCheckInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDeleteDataSourceServerCheckInUse(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
  bool chartsWorkspaceFormDeleteDataSourceTableCheckInUse(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, TDeverirHandle hNode);
  bool chartsWorkspaceFormValidateDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                             bool forceSilence);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
