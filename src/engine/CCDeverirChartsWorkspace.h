// The charts workspace members of the facade: callbacks and workspace-level calls.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsWorkspaceFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(ChartsWorkspace).
#include "CCDeverirChartsWorkspaceForwarders.inc"

  // Charts workspace. Every member works on the form service of one workspace window
  // (hCMFormService) unless it takes none; objects, servers, diagrams and sessions are the core
  // library's handles and stay its own unless a member says otherwise. Failures come back as false,
  // nil, 0, an empty text or an empty list.
  //
  // The browse-image and rename registrations take routines whose form the core library fixes;
  // the core library keeps them for the form service and calls them from any of its threads.
  void chartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                     void* callback);
  void chartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                void* callback);

  // Whether the workspace has changes to save, and whether the window may close now.
  void chartsWorkspaceFormPrepareClose(TDeverirHandle hCMFormService, bool& needSave, bool& canClose);

  // filePath is UTF-8 as the caller encoded it; empty when printing to a printer.
  void chartsWorkspaceFormPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                      TCMChartsPrintType fileType, const char* filePath);

  // Lists of objects pass as one vector each; the window passes the same list twice to delete.
  bool chartsWorkspaceFormDeleteChartsObjects(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList,
                                              const QList<TDeverirHandle>& showingObjectList);
  bool chartsWorkspaceFormAreChartsObjectsCopyable(TDeverirHandle hCMFormService,
                                                   const QList<TDeverirHandle>& objectList);

  // Object relations: the answer arrives as a notification carrying a relation handle, walked
  // while the relations are locked. The three reads take no context; the two lists are pointer
  // vectors of further relation handles that the core library keeps (read, never freed).
  TDeverirHandle chartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
