// Stand-in entries of the charts family (chartsdatasources.tbl): each hands its arguments
// unchanged to the engine's charts facade (EngineChartsFacade.h).
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFacade.h"

// Relays data source requests to functions of the same name in Engine: listing and naming, linked
// servers, imported servers, imported files and the checks made before deletion. Each body is one
// call, and nothing here ties one step to the next. Imports are split into a prepare step, then an
// add or update step, or a cancel, with the server or session handle carried between them by the
// caller. A step left out or repeated is not noticed at this level.
CC_EXPORT_chartsWorkspaceFormOpenDataSourceDesign
{
  return Engine::ChartsWorkspaceFormOpenDataSourceDesign(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormObtainNumberOfDataSources
{
  return Engine::ChartsWorkspaceFormObtainNumberOfDataSources(context, hCMFormService, includeIncompatible);
}
CC_EXPORT_chartsWorkspaceFormAddDataSource
{
  return Engine::ChartsWorkspaceFormAddDataSource(context, hCMFormService, name, objectList, hChartsDataSource,
                                                  hDiagram);
}
CC_EXPORT_chartsWorkspaceFormDuplicateDataSource
{
  return Engine::ChartsWorkspaceFormDuplicateDataSource(context, hCMFormService, hChartsDataSource,
                                                        openAfterDuplicated);
}
// The index has meaning only together with includeIncompatible. Pass the same flag as in the
// counting call, because a count taken with incompatible sources included need not fit a lookup
// that leaves them out.
CC_EXPORT_chartsWorkspaceFormObtainDataSource
{
  return Engine::ChartsWorkspaceFormObtainDataSource(context, hCMFormService, index, includeIncompatible);
}
CC_EXPORT_chartsWorkspaceFormObtainDataSourceName
{
  Engine::ChartsWorkspaceFormObtainDataSourceName(context, hCMFormService, hChartsDataSource, result);
}
CC_EXPORT_chartsWorkspaceFormObtainNewDataSourceName
{
  Engine::ChartsWorkspaceFormObtainNewDataSourceName(context, hCMFormService, result);
}
CC_EXPORT_chartsWorkspaceFormSetDataSourceName
{
  return Engine::ChartsWorkspaceFormSetDataSourceName(context, hCMFormService, hChartsDataSource, name);
}
// Merely asks; no name is reserved by this call. The later add or rename is a separate request
// whose own answer still has to be looked at.
CC_EXPORT_chartsWorkspaceFormIsDataSourceNameAvailable
{
  return Engine::ChartsWorkspaceFormIsDataSourceNameAvailable(context, hCMFormService, name);
}
CC_EXPORT_chartsWorkspaceFormDeleteDataSources
{
  return Engine::ChartsWorkspaceFormDeleteDataSources(context, hCMFormService, objectList);
}
CC_EXPORT_chartsWorkspaceFormIsDataSourceDeleted
{
  return Engine::ChartsWorkspaceFormIsDataSourceDeleted(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormObtainNumberOfSourceServers
{
  return Engine::ChartsWorkspaceFormObtainNumberOfSourceServers(context, hCMFormService, hChartsDataSource);
}
// The index is not range-checked here; the limit comes from
// chartsWorkspaceFormObtainNumberOfSourceServers for the same data source. After a server is added
// or removed the count should be fetched again.
CC_EXPORT_chartsWorkspaceFormObtainSourceServer
{
  return Engine::ChartsWorkspaceFormObtainSourceServer(context, hCMFormService, hChartsDataSource, index);
}
CC_EXPORT_chartsWorkspaceFormObtainSourceServerOwnership
{
  return Engine::ChartsWorkspaceFormObtainSourceServerOwnership(context, hCMFormService, hChartsDataSource, hServer);
}
// Neither this entry nor the single-server one below returns an outcome, while removal does. A
// caller that needs confirmation can ask for the number of source servers afterwards.
CC_EXPORT_chartsWorkspaceFormAddSourceServers
{
  Engine::ChartsWorkspaceFormAddSourceServers(context, hCMFormService, hChartsDataSource, objectList);
}
CC_EXPORT_chartsWorkspaceFormAddSourceServer
{
  Engine::ChartsWorkspaceFormAddSourceServer(context, hCMFormService, hChartsDataSource, hServer);
}
CC_EXPORT_chartsWorkspaceFormRemoveSourceServer
{
  return Engine::ChartsWorkspaceFormRemoveSourceServer(context, hCMFormService, hChartsDataSource, hServer);
}
// Creates the data source and links servers in one request; the next entry serves a data source
// that exists already and therefore needs no name or diagram.
CC_EXPORT_chartsWorkspaceFormAddDataSourceWithLinkServers
{
  return Engine::ChartsWorkspaceFormAddDataSourceWithLinkServers(context, hCMFormService, name, objectList,
                                                                 hChartsDataSource, hDiagram);
}
CC_EXPORT_chartsWorkspaceFormAddLinkServersToDataSource
{
  return Engine::ChartsWorkspaceFormAddLinkServersToDataSource(context, hCMFormService, hChartsDataSource, objectList);
}
// Returns nothing, so the prepared server can come back only through hOutServer. The caller then
// passes that handle to validation and to one of the add entries, or to cancel.
CC_EXPORT_chartsWorkspaceFormPrepareImportServer
{
  Engine::ChartsWorkspaceFormPrepareImportServer(context, hCMFormService, connType, serviceProvider, hOutServer);
}
// Has no out argument: the server handed in is the one made ready for editing.
CC_EXPORT_chartsWorkspaceFormPrepareImportServerForEditing
{
  Engine::ChartsWorkspaceFormPrepareImportServerForEditing(context, hCMFormService, hServer);
}
CC_EXPORT_chartsWorkspaceFormReprepareImportServer
{
  Engine::ChartsWorkspaceFormReprepareImportServer(context, hCMFormService, hRefServer, hImportServer);
}
// Returns an answer the caller must examine, since the add entries below do not run this check
// themselves before calling the facade.
CC_EXPORT_chartsWorkspaceFormValidateAndAssignImportServerUUID
{
  return Engine::ChartsWorkspaceFormValidateAndAssignImportServerUUID(context, hCMFormService, hChartsDataSource,
                                                                      hImportServer);
}
CC_EXPORT_chartsWorkspaceFormCancelImportServer
{
  Engine::ChartsWorkspaceFormCancelImportServer(context, hCMFormService, hServer);
}
CC_EXPORT_chartsWorkspaceFormAddDataSourceWithImportServer
{
  return Engine::ChartsWorkspaceFormAddDataSourceWithImportServer(context, hCMFormService, name, hImportServer,
                                                                  hChartsDataSource, hDiagram);
}
CC_EXPORT_chartsWorkspaceFormAddImportServerToDataSource
{
  return Engine::ChartsWorkspaceFormAddImportServerToDataSource(context, hCMFormService, hChartsDataSource, hServer);
}
// Identifies what to edit by data source alone; no server handle is passed, unlike the conversion
// below, which names the linked server.
CC_EXPORT_chartsWorkspaceFormEditImportServer
{
  return Engine::ChartsWorkspaceFormEditImportServer(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormConvertLinkedServerToImportServer
{
  return Engine::ChartsWorkspaceFormConvertLinkedServerToImportServer(context, hCMFormService, hChartsDataSource,
                                                                      hServer);
}
CC_EXPORT_chartsWorkspaceFormCheckIsSourceServerEditable
{
  return Engine::ChartsWorkspaceFormCheckIsSourceServerEditable(context, hCMFormService, hChartsDataSource, hServer);
}
CC_EXPORT_chartsWorkspaceFormCheckIsSourceServerInUse
{
  return Engine::ChartsWorkspaceFormCheckIsSourceServerInUse(context, hCMFormService, hChartsDataSource, hServer);
}
CC_EXPORT_chartsWorkspaceFormCheckIsSourceServerPasswordChangeable
{
  return Engine::ChartsWorkspaceFormCheckIsSourceServerPasswordChangeable(context, hCMFormService, hChartsDataSource,
                                                                          hServer);
}
// The copy can come back only through hOutServer, as there is no return value. Finishing is a
// separate entry taking one server handle, and the caller is responsible for making that second
// call.
CC_EXPORT_chartsWorkspaceFormPrepareDuplicateServerToDeverir
{
  Engine::ChartsWorkspaceFormPrepareDuplicateServerToDeverir(context, hCMFormService, hServer, hOutServer);
}
CC_EXPORT_chartsWorkspaceFormFinishDuplicateServerToDeverir
{
  Engine::ChartsWorkspaceFormFinishDuplicateServerToDeverir(context, hCMFormService, hServer);
}
CC_EXPORT_chartsWorkspaceFormCreateServerInDeverir
{
  return Engine::ChartsWorkspaceFormCreateServerInDeverir(context, hCMFormService, hChartsDataSource, hServer);
}
// The present server comes before its replacement. The entry does not check that the two differ,
// so the order of the arguments matters.
CC_EXPORT_chartsWorkspaceFormReplaceSourceServer
{
  return Engine::ChartsWorkspaceFormReplaceSourceServer(context, hCMFormService, hChartsDataSource, hSourceServer,
                                                        hNewServer);
}
// The session handle links this step to the later ones: adding a new data source, adding to an
// existing one, updating a file, or cancelling. It must be kept by the caller, since no copy is
// held here.
CC_EXPORT_chartsWorkspaceFormPrepareImportFile
{
  return Engine::ChartsWorkspaceFormPrepareImportFile(context, hCMFormService, hChartsFileServer,
                                                      hChartsDataSourceImportFileSession);
}
CC_EXPORT_chartsWorkspaceFormAddDataSourceWithImportFile
{
  return Engine::ChartsWorkspaceFormAddDataSourceWithImportFile(
    context, hCMFormService, name, hChartsDataSourceImportFileSession, hChartsDataSource, hDiagram);
}
CC_EXPORT_chartsWorkspaceFormAddImportFileToDataSource
{
  return Engine::ChartsWorkspaceFormAddImportFileToDataSource(context, hCMFormService, hChartsDataSource,
                                                              hChartsDataSourceImportFileSession);
}
// Needs both the file server being updated and the session, whereas adding a file to a data source
// needs just the session.
CC_EXPORT_chartsWorkspaceFormUpdateImportFileInDataSource
{
  return Engine::ChartsWorkspaceFormUpdateImportFileInDataSource(context, hCMFormService, hChartsDataSource,
                                                                 hChartsFileServer, hChartsDataSourceImportFileSession);
}
CC_EXPORT_chartsWorkspaceFormCancelImportFile
{
  Engine::ChartsWorkspaceFormCancelImportFile(context, hCMFormService, hChartsDataSourceImportFileSession);
}
// The new path goes down as given, with no test here that the file exists; the returned value is
// the caller's only report from this entry.
CC_EXPORT_chartsWorkspaceFormChangeLinkedFilePath
{
  return Engine::ChartsWorkspaceFormChangeLinkedFilePath(context, hCMFormService, hChartsDataSource, hChartsFileServer,
                                                         newFilePath);
}
CC_EXPORT_chartsWorkspaceFormUpdateDataSourceMode
{
  return Engine::ChartsWorkspaceFormUpdateDataSourceMode(context, hCMFormService, hChartsDataSource, isArchiveMode);
}
// The spelling DataSouce is shared by the macro and the facade function, so changing it in this
// place alone would not compile.
CC_EXPORT_chartsWorkspaceFormDeleteDataSouceCheckInUse
{
  return Engine::ChartsWorkspaceFormDeleteDataSouceCheckInUse(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDeleteDataSourceServerCheckInUse
{
  return Engine::ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(context, hCMFormService, hChartsDataSource,
                                                                     hServer);
}
// Asks about a table through hNode, where the entry above asks about a server through hServer.
// Both just return an answer and remove nothing here.
CC_EXPORT_chartsWorkspaceFormDeleteDataSourceTableCheckInUse
{
  return Engine::ChartsWorkspaceFormDeleteDataSourceTableCheckInUse(context, hCMFormService, hChartsDataSource, hNode);
}
CC_EXPORT_chartsWorkspaceFormValidateDataSource
{
  return Engine::ChartsWorkspaceFormValidateDataSource(context, hCMFormService, hChartsDataSource, forceSilence);
}
