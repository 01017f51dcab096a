// Stand-in entries of the charts family (chartsworkspace.tbl): each hands its arguments
// unchanged to the engine's charts facade (EngineChartsFacade.h).
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFacade.h"

// Control of a charts workspace as a whole is routed to the facade from here: callback
// registration, actions on objects, pending changes, relations, undo, servers, setup and the
// refresh timer. The form service handle identifies the workspace in nearly all of the calls, and
// an object, server or list narrows the target where needed. Paired operations such as lock and
// unlock, or beginning and ending an undo session, are independent calls. Because no state is
// held, callbacks are not stored at this level and no missing second half of a pair is noticed.
CC_EXPORT_chartsWorkspaceFormSetAskPasswordCallbackFunc
{
  Engine::ChartsWorkspaceFormSetAskPasswordCallbackFunc(context, hCMFormService, callback);
}
// The callback is accompanied by uiForm and formID, unlike the password callback above. The
// callback entries that follow keep this same order.
CC_EXPORT_chartsWorkspaceFormSetServerBeginConnectingCallbackFunc
{
  Engine::ChartsWorkspaceFormSetServerBeginConnectingCallbackFunc(context, hCMFormService, uiForm, formID, callback);
}
CC_EXPORT_chartsWorkspaceFormSetServerEndConnectingCallbackFunc
{
  Engine::ChartsWorkspaceFormSetServerEndConnectingCallbackFunc(context, hCMFormService, uiForm, formID, callback);
}
CC_EXPORT_chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc
{
  Engine::ChartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(context, hCMFormService, uiForm, formID, callback);
}
CC_EXPORT_chartsWorkspaceFormSetBrowseImageCallbackFunc
{
  Engine::ChartsWorkspaceFormSetBrowseImageCallbackFunc(context, hCMFormService, uiForm, formID, callback);
}
CC_EXPORT_chartsWorkspaceFormSetRenameCallbackFunc
{
  Engine::ChartsWorkspaceFormSetRenameCallbackFunc(context, hCMFormService, uiForm, formID, callback);
}
// Although its name lacks the word Set, this entry takes the same arguments as the callback
// setters above, including the callback itself.
CC_EXPORT_chartsWorkspaceFormChangeFileServerFilePathCallbackFunc
{
  Engine::ChartsWorkspaceFormChangeFileServerFilePathCallbackFunc(context, hCMFormService, uiForm, formID, callback);
}
// There is no return value, so needSave and canClose are the only arguments through which a
// decision about closing could travel. How each is passed is fixed by the macro.
CC_EXPORT_chartsWorkspaceFormPrepareClose
{
  Engine::ChartsWorkspaceFormPrepareClose(context, hCMFormService, needSave, canClose);
}
CC_EXPORT_chartsWorkspaceFormPrepareSampleFileSource
{
  Engine::ChartsWorkspaceFormPrepareSampleFileSource(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceObtainDVContext { return Engine::ChartsWorkspaceObtainDVContext(context, hCMFormService); }
CC_EXPORT_chartsWorkspaceFormObtainDiagram
{
  return Engine::ChartsWorkspaceFormObtainDiagram(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormObtainSnapshotPath
{
  Engine::ChartsWorkspaceFormObtainSnapshotPath(context, hCMFormService, hChartsObject, result);
}
CC_EXPORT_chartsWorkspaceFormRunRightClickAction
{
  Engine::ChartsWorkspaceFormRunRightClickAction(context, hCMFormService, hRightClickAction);
}
// This variant leaves out the form service and works from the context and the action alone. Use
// the workspace version above when the action belongs to a particular form service.
CC_EXPORT_chartsRunRightClickAction { Engine::ChartsRunRightClickAction(context, hRightClickAction); }
CC_EXPORT_chartsWorkspaceFormRunUIResponseAction
{
  Engine::ChartsWorkspaceFormRunUIResponseAction(context, hCMFormService, hUIResponseAction);
}
// The same action handle is sent as in the plain version, with the user's response added as
// uiResponseResult.
CC_EXPORT_chartsWorkspaceFormRunUIResponseActionWithResult
{
  Engine::ChartsWorkspaceFormRunUIResponseActionWithResult(context, hCMFormService, hUIResponseAction,
                                                           uiResponseResult);
}
CC_EXPORT_chartsWorkspaceFormCanPrintObject
{
  return Engine::ChartsWorkspaceFormCanPrintObject(context, hCMFormService, hChartsObject);
}
// Printing does not consult the can-print entry above, and it returns nothing. A caller that needs
// to know beforehand must ask separately.
CC_EXPORT_chartsWorkspaceFormPrintObject
{
  Engine::ChartsWorkspaceFormPrintObject(context, hCMFormService, hChartsObject, fileType, filePath);
}
// Changes to apply and changes to discard are two separate questions. Do not use one answer for
// the other, as the facade may judge them differently.
CC_EXPORT_chartsWorkspaceFormHasPendingChangesToApply
{
  return Engine::ChartsWorkspaceFormHasPendingChangesToApply(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormHasPendingChangesToDiscard
{
  return Engine::ChartsWorkspaceFormHasPendingChangesToDiscard(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormHasSQLCriteriaPendingChanges
{
  return Engine::ChartsWorkspaceFormHasSQLCriteriaPendingChanges(context, hCMFormService, hChartsObject,
                                                                 hSQLCriteriaObject);
}
CC_EXPORT_chartsWorkspaceFormDiscardPendingChanges
{
  return Engine::ChartsWorkspaceFormDiscardPendingChanges(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormApplyChanges
{
  return Engine::ChartsWorkspaceFormApplyChanges(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormRefreshData
{
  return Engine::ChartsWorkspaceFormRefreshData(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormCloseObjectDesign
{
  return Engine::ChartsWorkspaceFormCloseObjectDesign(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormCloseAllObjectsDesign
{
  return Engine::ChartsWorkspaceFormCloseAllObjectsDesign(context, hCMFormService);
}
// Here the object is the exception that stays open, the reverse of its role in the single close
// entry above.
CC_EXPORT_chartsWorkspaceFormCloseAllObjectsDesignExcept
{
  return Engine::ChartsWorkspaceFormCloseAllObjectsDesignExcept(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormObtainForwardCompatibleState
{
  return Engine::ChartsWorkspaceFormObtainForwardCompatibleState(context, hCMFormService, hChartsObject);
}
// The objects to delete come first and the showing objects second. If both lists have the same
// type, swapping them would compile and change what is deleted.
CC_EXPORT_chartsWorkspaceFormDeleteChartsObjects
{
  return Engine::ChartsWorkspaceFormDeleteChartsObjects(context, hCMFormService, objectList, showingObjectList);
}
CC_EXPORT_chartsWorkspaceFormAreChartsObjectsCopyable
{
  return Engine::ChartsWorkspaceFormAreChartsObjectsCopyable(context, hCMFormService, objectList);
}
// Nothing is returned and the copyable check above is not made here, so a caller that depends on
// that answer has to ask first.
CC_EXPORT_chartsWorkspaceFormDuplicateChartsObjects
{
  Engine::ChartsWorkspaceFormDuplicateChartsObjects(context, hCMFormService, objectList);
}
CC_EXPORT_chartsWorkspaceFormObtainPendingObjectWarningMessage
{
  Engine::ChartsWorkspaceFormObtainPendingObjectWarningMessage(context, hCMFormService, hCMObject, result);
}
CC_EXPORT_chartsWorkspaceFormObtainIsValid
{
  return Engine::ChartsWorkspaceFormObtainIsValid(context, hCMFormService, hCMObject);
}
CC_EXPORT_chartsWorkspaceFormObtainObjectDisplayStatus
{
  return Engine::ChartsWorkspaceFormObtainObjectDisplayStatus(context, hCMFormService, hCMObject);
}
CC_EXPORT_chartsWorkspaceFormObtainInvalidObjectErrorMessage
{
  Engine::ChartsWorkspaceFormObtainInvalidObjectErrorMessage(context, hCMFormService, hCMObject, result);
}
CC_EXPORT_chartsWorkspaceFormValidateWorkspace
{
  return Engine::ChartsWorkspaceFormValidateWorkspace(context, hCMFormService, forceSilence);
}
CC_EXPORT_chartsWorkspaceFormFetchObjectRelation
{
  Engine::ChartsWorkspaceFormFetchObjectRelation(context, hCMFormService, hCMObject, postRelated);
}
// Lock and unlock are plain calls with no guard object between them. A caller that leaves early
// after locking must still reach the unlock itself.
CC_EXPORT_chartsWorkspaceFormLockObjectRelations
{
  Engine::ChartsWorkspaceFormLockObjectRelations(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceFormUnlockObjectRelations
{
  Engine::ChartsWorkspaceFormUnlockObjectRelations(context, hCMFormService);
}
// The relation getters need only the relation handle, without context or form service. The handle
// must therefore be valid by itself when it arrives.
CC_EXPORT_chartsWorkspaceFormGetObjectRelationObject
{
  return Engine::ChartsWorkspaceFormGetObjectRelationObject(objectRelationHandle);
}
CC_EXPORT_chartsWorkspaceFormGetObjectRelationUsingList
{
  return Engine::ChartsWorkspaceFormGetObjectRelationUsingList(objectRelationHandle);
}
CC_EXPORT_chartsWorkspaceFormGetObjectRelationUsedByList
{
  return Engine::ChartsWorkspaceFormGetObjectRelationUsedByList(objectRelationHandle);
}
CC_EXPORT_chartsWorkspaceFormUndo { return Engine::ChartsWorkspaceFormUndo(context, hCMFormService); }
CC_EXPORT_chartsWorkspaceFormRedo { return Engine::ChartsWorkspaceFormRedo(context, hCMFormService); }
// Beginning and ending a session return nothing, whereas undo and redo above return a value. The
// end call must name the same form service as its begin.
CC_EXPORT_chartsWorkspaceFormBeginUndoSession { Engine::ChartsWorkspaceFormBeginUndoSession(context, hCMFormService); }
CC_EXPORT_chartsWorkspaceFormEndUndoSession { Engine::ChartsWorkspaceFormEndUndoSession(context, hCMFormService); }
CC_EXPORT_chartsWorkspaceFormNotifyActionBegin
{
  Engine::ChartsWorkspaceFormNotifyActionBegin(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceFormNotifyActionDone { Engine::ChartsWorkspaceFormNotifyActionDone(context, hCMFormService); }
CC_EXPORT_chartsWorkspaceFormObtainIncompatibleObjectErrorMessage
{
  Engine::ChartsWorkspaceFormObtainIncompatibleObjectErrorMessage(context, hCMFormService, hCMObject, result);
}
// Opening needs both the data source and the server, and needFetchServerInfo goes last. Closing
// below identifies its target by server alone.
CC_EXPORT_chartsWorkspaceFormOpenServer
{
  return Engine::ChartsWorkspaceFormOpenServer(context, hCMFormService, hChartsDataSource, hServer,
                                               needFetchServerInfo);
}
CC_EXPORT_chartsWorkspaceFormCloseServer
{
  return Engine::ChartsWorkspaceFormCloseServer(context, hCMFormService, hServer);
}
CC_EXPORT_chartsWorkspaceFormChangeConnectionPassword
{
  return Engine::ChartsWorkspaceFormChangeConnectionPassword(context, hCMFormService, hServer);
}
// No object is passed, so the reset covers all servers of the form service and also clears the
// local cache. The entry below is narrowed by hChartsObject.
CC_EXPORT_chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache
{
  Engine::ChartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceFormResetServerPasswords
{
  Engine::ChartsWorkspaceFormResetServerPasswords(context, hCMFormService, hChartsObject);
}
CC_EXPORT_chartsWorkspaceFormObtainWorkspaceOwner
{
  return Engine::ChartsWorkspaceFormObtainWorkspaceOwner(context, hCMFormService);
}
CC_EXPORT_chartsWorkspaceFormObtainChartsWorkspaceHashedPath
{
  Engine::ChartsWorkspaceFormObtainChartsWorkspaceHashedPath(context, hCMFormService, result);
}
CC_EXPORT_chartsWorkspaceFormSetupWorkspaceFromDataObject
{
  return Engine::ChartsWorkspaceFormSetupWorkspaceFromDataObject(context, hCMFormService, hBase);
}
CC_EXPORT_chartsWorkspaceFormSetupWorkspaceFromSQL
{
  return Engine::ChartsWorkspaceFormSetupWorkspaceFromSQL(context, hCMFormService, hHolder, sqlName, sql);
}
// The query's name is not part of this check, though setup from SQL above also takes sqlName. A
// positive answer therefore says nothing about the name.
CC_EXPORT_chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace
{
  return Engine::ChartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(context, hCMFormService, hHolder, sql);
}
// The custom value and unit are forwarded whatever the interval type is. A value of 5 has no
// meaning without its unit, so the two have to be changed together.
CC_EXPORT_chartsWorkspaceFormUpdateIntervalRefreshTimer
{
  return Engine::ChartsWorkspaceFormUpdateIntervalRefreshTimer(context, hCMFormService, hChartObject, intervalType,
                                                               customIntervalValue, customIntervalUnitType);
}
