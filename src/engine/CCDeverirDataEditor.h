// The data editor's members of the facade: the page a table view shows, and a model workspace's
// view of an object stored by a newer version.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirDataEditorFamily : protected TCCDeverirFamily {
public:
  // A model workspace's view of an object stored by a newer version: its state and the message
  // that says what cannot be shown (empty when there is none).
  TCMJsonForwardCompatibleState modelWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hModelWorkspaceObject);
  QString modelWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hCMObject);

  // The 0-based page shown; -1 without paging.
  int64_t obtainPageTableViewForm(TDeverirHandle hFormService);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
