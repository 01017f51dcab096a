// The charts workspace members of the facade: callbacks and workspace-level calls.
#include "engine/CCDeverirChartsWorkspace.h"

#include "engine/LibCC.h"

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetAskPasswordCallbackFunc(
  TDeverirHandle hCMFormService, TCCChartsAskPasswordCallback callback)
{
  LibCC::chartsWorkspaceFormSetAskPasswordCallbackFunc(FCCHandle, hCMFormService, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(
  TDeverirHandle hCMFormService, void* uiForm, int64_t formID, TCCChartsServerStatusCallback callback)
{
  LibCC::chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetServerEndConnectingCallbackFunc(
  TDeverirHandle hCMFormService, void* uiForm, int64_t formID, TCCChartsServerEndConnectingCallback callback)
{
  LibCC::chartsWorkspaceFormSetServerEndConnectingCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(
  TDeverirHandle hCMFormService, void* uiForm, int64_t formID, TCCChartsServerStatusCallback callback)
{
  LibCC::chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(FCCHandle, hCMFormService, uiForm, formID,
                                                                    callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle hCMFormService,
                                                                                    void* uiForm, int64_t formID,
                                                                                    void* callback)
{
  LibCC::chartsWorkspaceFormSetBrowseImageCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle hCMFormService,
                                                                               void* uiForm, int64_t formID,
                                                                               void* callback)
{
  LibCC::chartsWorkspaceFormSetRenameCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(
  TDeverirHandle hCMFormService, void* uiForm, int64_t formID, TCCChartsChangeFilePathCallback callback)
{
  LibCC::chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormPrepareClose(TDeverirHandle hCMFormService, bool& needSave,
                                                                      bool& canClose)
{
  uint8_t needSaveByte = needSave;
  uint8_t canCloseByte = canClose;
  LibCC::chartsWorkspaceFormPrepareClose(FCCHandle, hCMFormService, &needSaveByte, &canCloseByte);
  needSave = needSaveByte != 0;
  canClose = canCloseByte != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormPrepareSampleFileSource(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverirChartsWorkspaceFamily::chartsWorkspaceObtainDVContext(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceObtainDVContext(FCCHandle, hCMFormService);
}

TDeverirHandle TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainDiagram(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormObtainDiagram(FCCHandle, hCMFormService, hChartsDataSource);
}

QString TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainSnapshotPath(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainSnapshotPath(FCCHandle, hCMFormService, hChartsObject, text.Out());
  return text.Text();
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormRunRightClickAction(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hRightClickAction)
{
  LibCC::chartsWorkspaceFormRunRightClickAction(FCCHandle, hCMFormService, hRightClickAction);
}

void TCCDeverirChartsWorkspaceFamily::chartsRunRightClickAction(TDeverirHandle hRightClickAction)
{
  LibCC::chartsRunRightClickAction(FCCHandle, hRightClickAction);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormRunUIResponseAction(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hUIResponseAction)
{
  LibCC::chartsWorkspaceFormRunUIResponseAction(FCCHandle, hCMFormService, hUIResponseAction);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hUIResponseAction,
                                                                                       bool uiResponseResult)
{
  LibCC::chartsWorkspaceFormRunUIResponseActionWithResult(FCCHandle, hCMFormService, hUIResponseAction,
                                                          uiResponseResult);
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormCanPrintObject(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormCanPrintObject(FCCHandle, hCMFormService, hChartsObject) != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormPrintObject(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsObject,
                                                                     TCMChartsPrintType fileType, const char* filePath)
{
  LibCC::chartsWorkspaceFormPrintObject(FCCHandle, hCMFormService, hChartsObject, fileType, filePath);
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle hCMFormService,
                                                                                  TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormHasPendingChangesToApply(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormHasPendingChangesToDiscard(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsObject,
                                                                                      TDeverirHandle hSQLCriteriaObject)
{
  return LibCC::chartsWorkspaceFormHasSQLCriteriaPendingChanges(FCCHandle, hCMFormService, hChartsObject,
                                                                hSQLCriteriaObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormDiscardPendingChanges(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormDiscardPendingChanges(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormApplyChanges(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormApplyChanges(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormRefreshData(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormRefreshData(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormCloseObjectDesign(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormCloseObjectDesign(FCCHandle, hCMFormService, hChartsObject) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormCloseAllObjectsDesign(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsObject)
{
  return LibCC::chartsWorkspaceFormCloseAllObjectsDesignExcept(FCCHandle, hCMFormService, hChartsObject) != 0;
}

TCMJsonForwardCompatibleState
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsObject)
{
  return static_cast<TCMJsonForwardCompatibleState>(
    LibCC::chartsWorkspaceFormObtainForwardCompatibleState(FCCHandle, hCMFormService, hChartsObject));
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormDeleteChartsObjects(
  TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList,
  const QList<TDeverirHandle>& showingObjectList)
{
  TCCPtrVector objectListVector = TCCPtrVector::Create();
  TCCPtrVector showingObjectListVector = TCCPtrVector::Create();
  objectListVector.Append(objectList);
  showingObjectListVector.Append(showingObjectList);
  return LibCC::chartsWorkspaceFormDeleteChartsObjects(FCCHandle, hCMFormService, objectListVector.Handle(),
                                                       showingObjectListVector.Handle()) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormAreChartsObjectsCopyable(
  TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  return LibCC::chartsWorkspaceFormAreChartsObjectsCopyable(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle hCMFormService,
                                                                                const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  LibCC::chartsWorkspaceFormDuplicateChartsObjects(FCCHandle, hCMFormService, objectListVector.Handle());
}

QString
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainPendingObjectWarningMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainIsValid(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hCMObject)
{
  return LibCC::chartsWorkspaceFormObtainIsValid(FCCHandle, hCMFormService, hCMObject) != 0;
}

int32_t TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hCMObject)
{
  return LibCC::chartsWorkspaceFormObtainObjectDisplayStatus(FCCHandle, hCMFormService, hCMObject);
}

QString
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainInvalidObjectErrorMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormValidateWorkspace(TDeverirHandle hCMFormService,
                                                                           bool forceSilence)
{
  return LibCC::chartsWorkspaceFormValidateWorkspace(FCCHandle, hCMFormService, forceSilence) != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormFetchObjectRelation(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hCMObject, bool postRelated)
{
  LibCC::chartsWorkspaceFormFetchObjectRelation(FCCHandle, hCMFormService, hCMObject, postRelated);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormLockObjectRelations(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormLockObjectRelations(FCCHandle, hCMFormService);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormUnlockObjectRelations(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormUnlockObjectRelations(FCCHandle, hCMFormService);
}

TDeverirHandle
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle)
{
  return LibCC::chartsWorkspaceFormGetObjectRelationObject(objectRelationHandle);
}

TDeverirHandle
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle)
{
  return LibCC::chartsWorkspaceFormGetObjectRelationUsingList(objectRelationHandle);
}

TDeverirHandle
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle)
{
  return LibCC::chartsWorkspaceFormGetObjectRelationUsedByList(objectRelationHandle);
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormUndo(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormUndo(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormRedo(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormRedo(FCCHandle, hCMFormService) != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormBeginUndoSession(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormBeginUndoSession(FCCHandle, hCMFormService);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormEndUndoSession(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormEndUndoSession(FCCHandle, hCMFormService);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormNotifyActionBegin(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormNotifyActionBegin(FCCHandle, hCMFormService);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormNotifyActionDone(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormNotifyActionDone(FCCHandle, hCMFormService);
}

QString
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                                         TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormOpenServer(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsDataSource,
                                                                    TDeverirHandle hServer, bool needFetchServerInfo)
{
  return LibCC::chartsWorkspaceFormOpenServer(FCCHandle, hCMFormService, hChartsDataSource, hServer,
                                              needFetchServerInfo) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormCloseServer(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormCloseServer(FCCHandle, hCMFormService, hServer) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormChangeConnectionPassword(TDeverirHandle hCMFormService,
                                                                                  TDeverirHandle hServer)
{
  return LibCC::chartsWorkspaceFormChangeConnectionPassword(FCCHandle, hCMFormService, hServer) != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(
  TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(FCCHandle, hCMFormService);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormResetServerPasswords(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsObject)
{
  LibCC::chartsWorkspaceFormResetServerPasswords(FCCHandle, hCMFormService, hChartsObject);
}

TDeverirHandle TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormObtainWorkspaceOwner(FCCHandle, hCMFormService);
}

QString
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainChartsWorkspaceHashedPath(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetupWorkspaceFromDataObject(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hBase)
{
  return LibCC::chartsWorkspaceFormSetupWorkspaceFromDataObject(FCCHandle, hCMFormService, hBase) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormSetupWorkspaceFromSQL(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hHolder,
                                                                               const QString& sqlName,
                                                                               const QString& sql)
{
  return LibCC::chartsWorkspaceFormSetupWorkspaceFromSQL(FCCHandle, hCMFormService, hHolder, TCCTextArg(sqlName),
                                                         TCCTextArg(sql)) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(
  TDeverirHandle hCMFormService, TDeverirHandle hHolder, const QString& sql)
{
  return LibCC::chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(FCCHandle, hCMFormService, hHolder,
                                                                        TCCTextArg(sql)) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormUpdateIntervalRefreshTimer(
  TDeverirHandle hCMFormService, TDeverirHandle hChartObject, TCMChartsIntervalRefreshType intervalType,
  int64_t customIntervalValue, TCMChartsIntervalRefreshTimeUnit customIntervalUnitType)
{
  return LibCC::chartsWorkspaceFormUpdateIntervalRefreshTimer(FCCHandle, hCMFormService, hChartObject, intervalType,
                                                              customIntervalValue, customIntervalUnitType) != 0;
}
