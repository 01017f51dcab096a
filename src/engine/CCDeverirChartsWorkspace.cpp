// The charts workspace members of the facade: callbacks and workspace-level calls.
#include "engine/CCDeverirChartsWorkspace.h"

#include "engine/LibCC.h"

// Carries workspace-level calls to the core library: registering callbacks, closing, printing,
// deleting, checking for copying and reading object relations. Most arguments pass through
// unchanged; the exceptions are bools, which travel as bytes, and object lists, which are copied
// into vectors for the length of the call. The relation reads take a relation handle alone and
// return further handles, so they start from a handle the caller already holds.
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
  // callback is a plain void pointer, so the compiler accepts a routine of any signature here. A
  // mismatch with the form the core library calls shows up only when the callback runs.
  LibCC::chartsWorkspaceFormSetRenameCallbackFunc(FCCHandle, hCMFormService, uiForm, formID, callback);
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormPrepareClose(TDeverirHandle hCMFormService, bool& needSave,
                                                                      bool& canClose)
{
  // Both flags go in with the caller's values and come back from the same bytes, so a flag the
  // entry leaves alone keeps what the caller set. Initialise both before calling.
  uint8_t needSaveByte = needSave;
  uint8_t canCloseByte = canClose;
  LibCC::chartsWorkspaceFormPrepareClose(FCCHandle, hCMFormService, &needSaveByte, &canCloseByte);
  // Any byte other than 0 counts as true.
  needSave = needSaveByte != 0;
  canClose = canCloseByte != 0;
}

void TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormPrintObject(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsObject,
                                                                     TCMChartsPrintType fileType, const char* filePath)
{
  // filePath is handed over as a raw pointer, without the TCCTextArg conversion used for QString
  // arguments elsewhere. The caller's buffer must stay alive until this call returns.
  LibCC::chartsWorkspaceFormPrintObject(FCCHandle, hCMFormService, hChartsObject, fileType, filePath);
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormDeleteChartsObjects(
  TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList,
  const QList<TDeverirHandle>& showingObjectList)
{
  // Two vectors are built even when the caller passes the same list twice, so the entry receives
  // two distinct handles.
  TCCPtrVector objectListVector = TCCPtrVector::Create();
  TCCPtrVector showingObjectListVector = TCCPtrVector::Create();
  objectListVector.Append(objectList);
  showingObjectListVector.Append(showingObjectList);
  // Both vectors must be filled before this call. Their handles have the same type, so swapping
  // them would compile without a warning: the objects to delete come first, the showing ones
  // second.
  return LibCC::chartsWorkspaceFormDeleteChartsObjects(FCCHandle, hCMFormService, objectListVector.Handle(),
                                                       showingObjectListVector.Handle()) != 0;
}

bool TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormAreChartsObjectsCopyable(
  TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList)
{
  const TCCPtrVector objectListVector = TCCPtrVector::Of(objectList);
  // One answer covers the whole list; the caller is not told which object stood in the way when it
  // is false.
  return LibCC::chartsWorkspaceFormAreChartsObjectsCopyable(FCCHandle, hCMFormService, objectListVector.Handle()) != 0;
}

TDeverirHandle
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle)
{
  // The handle returned is the entry's own answer, passed on unchecked, so the caller has to test
  // it for nil before using it.
  return LibCC::chartsWorkspaceFormGetObjectRelationObject(objectRelationHandle);
}

TDeverirHandle
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle)
{
  // Returns the vector's handle rather than a QList, unlike the list members that copy. It must
  // not be given to a wrapper that would free it.
  return LibCC::chartsWorkspaceFormGetObjectRelationUsingList(objectRelationHandle);
}

TDeverirHandle
TCCDeverirChartsWorkspaceFamily::chartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle)
{
  // The same kind of borrowed vector as the using list, but for the opposite direction of the
  // relation; the two calls differ only in the entry they reach, so mixing them up goes unnoticed
  // by the compiler.
  return LibCC::chartsWorkspaceFormGetObjectRelationUsedByList(objectRelationHandle);
}
