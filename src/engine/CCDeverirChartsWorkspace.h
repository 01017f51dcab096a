// The charts workspace members of the facade: callbacks and workspace-level calls.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsWorkspaceFamily : protected TCCDeverirFamily {
public:
  // Charts workspace. Every member works on the form service of one workspace window
  // (hCMFormService) unless it takes none; objects, servers, diagrams and sessions are the core
  // library's handles and stay its own unless a member says otherwise. Failures come back as false,
  // nil, 0, an empty text or an empty list.
  //
  // Callbacks. The core library keeps them for the form service and calls them from any of its
  // threads, with the window object and form identity first (the password callback gets neither).
  // The browse-image and rename registrations take routines whose form the core library fixes.
  void chartsWorkspaceFormSetAskPasswordCallbackFunc(TDeverirHandle hCMFormService,
                                                     TCCChartsAskPasswordCallback callback);
  void chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                               int64_t formID, TCCChartsServerStatusCallback callback);
  void chartsWorkspaceFormSetServerEndConnectingCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                             int64_t formID,
                                                             TCCChartsServerEndConnectingCallback callback);
  void chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                                  int64_t formID,
                                                                  TCCChartsServerStatusCallback callback);
  void chartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                     void* callback);
  void chartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                void* callback);
  void chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                               int64_t formID,
                                                               TCCChartsChangeFilePathCallback callback);

  // Whether the workspace has changes to save, and whether the window may close now.
  void chartsWorkspaceFormPrepareClose(TDeverirHandle hCMFormService, bool& needSave, bool& canClose);
  void chartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle hCMFormService);

  // The dashboard library's workspace of this form service; the view-library diagram of a data
  // source, chart or dashboard; the snapshot image of an object.
  TDeverirHandle chartsWorkspaceObtainDVContext(TDeverirHandle hCMFormService);
  TDeverirHandle chartsWorkspaceFormObtainDiagram(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  QString chartsWorkspaceFormObtainSnapshotPath(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);

  // Actions of the core library's menus and prompts.
  void chartsWorkspaceFormRunRightClickAction(TDeverirHandle hCMFormService, TDeverirHandle hRightClickAction);
  void chartsRunRightClickAction(TDeverirHandle hRightClickAction);
  void chartsWorkspaceFormRunUIResponseAction(TDeverirHandle hCMFormService, TDeverirHandle hUIResponseAction);
  void chartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle hCMFormService, TDeverirHandle hUIResponseAction,
                                                        bool uiResponseResult);

  // filePath is UTF-8 as the caller encoded it; empty when printing to a printer.
  bool chartsWorkspaceFormCanPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  void chartsWorkspaceFormPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                      TCMChartsPrintType fileType, const char* filePath);

  // Pending changes, refresh (a nil object refreshes every data source) and open designs.
  bool chartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                                       TDeverirHandle hSQLCriteriaObject);
  bool chartsWorkspaceFormDiscardPendingChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormApplyChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormRefreshData(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormCloseObjectDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);

  // State 2 means the design of the object must not be opened; its message says why.
  TCMJsonForwardCompatibleState chartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsObject);

  // Lists of objects pass as one vector each; the window passes the same list twice to delete.
  bool chartsWorkspaceFormDeleteChartsObjects(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList,
                                              const QList<TDeverirHandle>& showingObjectList);
  bool chartsWorkspaceFormAreChartsObjectsCopyable(TDeverirHandle hCMFormService,
                                                   const QList<TDeverirHandle>& objectList);
  void chartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle hCMFormService,
                                                 const QList<TDeverirHandle>& objectList);

  // Status of an object: display status 0, 1 or 2 picks one of three images.
  QString chartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  bool chartsWorkspaceFormObtainIsValid(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  int32_t chartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  QString chartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  bool chartsWorkspaceFormValidateWorkspace(TDeverirHandle hCMFormService, bool forceSilence);

  // Object relations: the answer arrives as a notification carrying a relation handle, walked
  // while the relations are locked. The three reads take no context; the two lists are pointer
  // vectors of further relation handles that the core library keeps (read, never freed).
  void chartsWorkspaceFormFetchObjectRelation(TDeverirHandle hCMFormService, TDeverirHandle hCMObject,
                                              bool postRelated);
  void chartsWorkspaceFormLockObjectRelations(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormUnlockObjectRelations(TDeverirHandle hCMFormService);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle);

  // Undo and redo run inside one session begun and ended on the main thread; the action
  // brackets enclose a designer's work on a worker thread.
  bool chartsWorkspaceFormUndo(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormRedo(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormBeginUndoSession(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormEndUndoSession(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormNotifyActionBegin(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormNotifyActionDone(TDeverirHandle hCMFormService);
  QString chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hCMObject);

  // Source servers, their passwords, the workspace's owner and the hashed path that names its
  // open tabs in the registry.
  bool chartsWorkspaceFormOpenServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                     TDeverirHandle hServer, bool needFetchServerInfo);
  bool chartsWorkspaceFormCloseServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  bool chartsWorkspaceFormChangeConnectionPassword(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  void chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormResetServerPasswords(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  TDeverirHandle chartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle hCMFormService);
  QString chartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle hCMFormService);

  // Set-up from a data object or a query, and a dashboard's automatic refresh.
  bool chartsWorkspaceFormSetupWorkspaceFromDataObject(TDeverirHandle hCMFormService, TDeverirHandle hBase);
  bool chartsWorkspaceFormSetupWorkspaceFromSQL(TDeverirHandle hCMFormService, TDeverirHandle hHolder,
                                                const QString& sqlName, const QString& sql);
  bool chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(TDeverirHandle hCMFormService, TDeverirHandle hHolder,
                                                               const QString& sql);
  bool chartsWorkspaceFormUpdateIntervalRefreshTimer(TDeverirHandle hCMFormService, TDeverirHandle hChartObject,
                                                     TCMChartsIntervalRefreshType intervalType,
                                                     int64_t customIntervalValue,
                                                     TCMChartsIntervalRefreshTimeUnit customIntervalUnitType);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
