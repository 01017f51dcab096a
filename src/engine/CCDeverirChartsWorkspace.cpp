// The charts workspace members of the facade: callbacks and workspace-level calls.
#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

void TCCDeverir::chartsWorkspaceFormSetAskPasswordCallbackFunc(TDeverirHandle hCMFormService,
                                                               TCCChartsAskPasswordCallback callback)
{
  LibCC::chartsWorkspaceFormSetAskPasswordCallbackFunc(FCCHandle, hCMFormService, callback);
}

void TCCDeverir::chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                                         int64_t formID,
                                                                         TCCChartsServerStatusCallback callback)
{
  LibCC::chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverir::chartsWorkspaceFormSetServerEndConnectingCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                                       int64_t formID,
                                                                       TCCChartsServerEndConnectingCallback callback)
{
  LibCC::chartsWorkspaceFormSetServerEndConnectingCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverir::chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                                            int64_t formID,
                                                                            TCCChartsServerStatusCallback callback)
{
  LibCC::chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(FCCHandle, hCMFormService, uiForm, formID,
                                                                    callback);
}

void TCCDeverir::chartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                               int64_t formID, void* callback)
{
  LibCC::chartsWorkspaceFormSetBrowseImageCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverir::chartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                          void* callback)
{
  LibCC::chartsWorkspaceFormSetRenameCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverir::chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                                         int64_t formID,
                                                                         TCCChartsChangeFilePathCallback callback)
{
  LibCC::chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverir::chartsWorkspaceFormPrepareClose(TDeverirHandle hCMFormService, bool& needSave, bool& canClose)
{
  uint8_t needSaveByte = needSave;
  uint8_t canCloseByte = canClose;
  LibCC::chartsWorkspaceFormPrepareClose(FCCHandle, hCMFormService, &needSaveByte, &canCloseByte);
  needSave = needSaveByte != 0;
  canClose = canCloseByte != 0;
}

void TCCDeverir::chartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormPrepareSampleFileSource(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverir::chartsWorkspaceObtainDVContext(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceObtainDVContext(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormObtainDiagram(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormObtainDiagram(FCCHandle, hCMFormService, hChartsDataSource);
}

QString TCCDeverir::chartsWorkspaceFormObtainSnapshotPath(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainSnapshotPath(FCCHandle, hCMFormService, hChartsObject, text.Out());
  return text.Text();
}

void TCCDeverir::chartsWorkspaceFormRunRightClickAction(TDeverirHandle hCMFormService, TDeverirHandle hRightClickAction)
{
  LibCC::chartsWorkspaceFormRunRightClickAction(FCCHandle, hCMFormService, hRightClickAction);
}

void TCCDeverir::chartsRunRightClickAction(TDeverirHandle hRightClickAction)
{
  LibCC::chartsRunRightClickAction(FCCHandle, hRightClickAction);
}

void TCCDeverir::chartsWorkspaceFormRunUIResponseAction(TDeverirHandle hCMFormService, TDeverirHandle hUIResponseAction)
{
  LibCC::chartsWorkspaceFormRunUIResponseAction(FCCHandle, hCMFormService, hUIResponseAction);
}

void TCCDeverir::chartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hUIResponseAction,
                                                                  bool uiResponseResult)
{
  LibCC::chartsWorkspaceFormRunUIResponseActionWithResult(FCCHandle, hCMFormService, hUIResponseAction,
                                                          uiResponseResult);
}

bool TCCDeverir::chartsWorkspaceFormCanPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormCanPrintObject(FCCHandle, hCMFormService, hChartsObject) != 0;
}

void TCCDeverir::chartsWorkspaceFormPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                                TCMChartsPrintType fileType, const char* filePath)
{
  LibCC::chartsWorkspaceFormPrintObject(FCCHandle, hCMFormService, hChartsObject, fileType, filePath);
}

bool TCCDeverir::chartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormHasPendingChangesToApply(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormHasPendingChangesToDiscard(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsObject,
                                                                 TDeverirHandle hSQLCriteriaObject)
{
  return LibCC::chartsWorkspaceFormHasSQLCriteriaPendingChanges(FCCHandle, hCMFormService, hChartsObject,
                                                                hSQLCriteriaObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormDiscardPendingChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormDiscardPendingChanges(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormApplyChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormApplyChanges(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormRefreshData(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormRefreshData(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCloseObjectDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormCloseObjectDesign(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormCloseAllObjectsDesign(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormCloseAllObjectsDesignExcept(FCCHandle, hCMFormService, hChartsObject) != 0;
}

TCMJsonForwardCompatibleState TCCDeverir::chartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                                          TDeverirHandle hChartsObject)
{
  return static_cast<TCMJsonForwardCompatibleState>(
    LibCC::chartsWorkspaceFormObtainForwardCompatibleState(FCCHandle, hCMFormService, hChartsObject));
}

bool TCCDeverir::chartsWorkspaceFormDeleteChartsObjects(TDeverirHandle hCMFormService,
                                                        const QList<TDeverirHandle>& objectList,
                                                        const QList<TDeverirHandle>& showingObjectList)
{
  TCCPtrVector objectListVector = TCCPtrVector::Create();
  TCCPtrVector showingObjectListVector = TCCPtrVector::Create();
  objectListVector.Append(objectList);
  showingObjectListVector.Append(showingObjectList);
  return LibCC::chartsWorkspaceFormDeleteChartsObjects(FCCHandle, hCMFormService, objectListVector.Handle(),
                                                       showingObjectListVector.Handle()) != 0;
}

bool TCCDeverir::chartsWorkspaceFormAreChartsObjectsCopyable(TDeverirHandle hCMFormService,
                                                             const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAreChartsObjectsCopyable(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

void TCCDeverir::chartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle hCMFormService,
                                                           const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  LibCC::chartsWorkspaceFormDuplicateChartsObjects(FCCHandle, hCMFormService, objectListVector.Handle());
}

QString TCCDeverir::chartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainPendingObjectWarningMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormObtainIsValid(TDeverirHandle hCMFormService, TDeverirHandle hCMObject)
{
  return LibCC::chartsWorkspaceFormObtainIsValid(FCCHandle, hCMFormService, hCMObject) != 0;
}

int32_t TCCDeverir::chartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hCMObject)
{
  return LibCC::chartsWorkspaceFormObtainObjectDisplayStatus(FCCHandle, hCMFormService, hCMObject);
}

QString TCCDeverir::chartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainInvalidObjectErrorMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormValidateWorkspace(TDeverirHandle hCMFormService, bool forceSilence)
{
  return LibCC::chartsWorkspaceFormValidateWorkspace(FCCHandle, hCMFormService, forceSilence) != 0;
}

void TCCDeverir::chartsWorkspaceFormFetchObjectRelation(TDeverirHandle hCMFormService, TDeverirHandle hCMObject,
                                                        bool postRelated)
{
  LibCC::chartsWorkspaceFormFetchObjectRelation(FCCHandle, hCMFormService, hCMObject, postRelated);
}

void TCCDeverir::chartsWorkspaceFormLockObjectRelations(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormLockObjectRelations(FCCHandle, hCMFormService);
}

void TCCDeverir::chartsWorkspaceFormUnlockObjectRelations(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormUnlockObjectRelations(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle)
{
  return LibCC::chartsWorkspaceFormGetObjectRelationObject(objectRelationHandle);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle)
{
  return LibCC::chartsWorkspaceFormGetObjectRelationUsingList(objectRelationHandle);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle)
{
  return LibCC::chartsWorkspaceFormGetObjectRelationUsedByList(objectRelationHandle);
}

bool TCCDeverir::chartsWorkspaceFormUndo(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormUndo(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::chartsWorkspaceFormRedo(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormRedo(FCCHandle, hCMFormService) != 0;
}

void TCCDeverir::chartsWorkspaceFormBeginUndoSession(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormBeginUndoSession(FCCHandle, hCMFormService);
}

void TCCDeverir::chartsWorkspaceFormEndUndoSession(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormEndUndoSession(FCCHandle, hCMFormService);
}

void TCCDeverir::chartsWorkspaceFormNotifyActionBegin(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormNotifyActionBegin(FCCHandle, hCMFormService);
}

void TCCDeverir::chartsWorkspaceFormNotifyActionDone(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormNotifyActionDone(FCCHandle, hCMFormService);
}

QString TCCDeverir::chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormOpenServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               TDeverirHandle hServer, bool needFetchServerInfo)
{
  return LibCC::chartsWorkspaceFormOpenServer(FCCHandle, hCMFormService, hChartsDataSource, hServer,
                                              needFetchServerInfo) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCloseServer(TDeverirHandle hCMFormService, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCloseServer(FCCHandle, hCMFormService, hServer) != 0;
}

bool TCCDeverir::chartsWorkspaceFormChangeConnectionPassword(TDeverirHandle hCMFormService, TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormChangeConnectionPassword(FCCHandle, hCMFormService, hServer) != 0;
}

void TCCDeverir::chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(FCCHandle, hCMFormService);
}

void TCCDeverir::chartsWorkspaceFormResetServerPasswords(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject)
{
  LibCC::chartsWorkspaceFormResetServerPasswords(FCCHandle, hCMFormService, hChartsObject);
}

TDeverirHandle TCCDeverir::chartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormObtainWorkspaceOwner(FCCHandle, hCMFormService);
}

QString TCCDeverir::chartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainChartsWorkspaceHashedPath(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverir::chartsWorkspaceFormSetupWorkspaceFromDataObject(TDeverirHandle hCMFormService, TDeverirHandle hBase)
{
  return LibCC::chartsWorkspaceFormSetupWorkspaceFromDataObject(FCCHandle, hCMFormService, hBase) != 0;
}

bool TCCDeverir::chartsWorkspaceFormSetupWorkspaceFromSQL(TDeverirHandle hCMFormService, TDeverirHandle hHolder,
                                                          const QString& sqlName, const QString& sql)
{
  return LibCC::chartsWorkspaceFormSetupWorkspaceFromSQL(FCCHandle, hCMFormService, hHolder, TCCTextArg(sqlName),
                                                         TCCTextArg(sql)) != 0;
}

bool TCCDeverir::chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hHolder, const QString& sql)
{
  return LibCC::chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(FCCHandle, hCMFormService, hHolder,
                                                                        TCCTextArg(sql)) != 0;
}

bool TCCDeverir::chartsWorkspaceFormUpdateIntervalRefreshTimer(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartObject,
                                                               TCMChartsIntervalRefreshType intervalType,
                                                               int64_t customIntervalValue,
                                                               TCMChartsIntervalRefreshTimeUnit customIntervalUnitType)
{
  return LibCC::chartsWorkspaceFormUpdateIntervalRefreshTimer(FCCHandle, hCMFormService, hChartObject, intervalType,
                                                              customIntervalValue, customIntervalUnitType) != 0;
}
