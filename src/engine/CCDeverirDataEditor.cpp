// The data editor's members of the facade: the page a table view shows, and a model workspace's
// view of an object stored by a newer version.
#include "engine/CCDeverirDataEditor.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

TCMJsonForwardCompatibleState
TCCDeverirDataEditorFamily::modelWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hModelWorkspaceObject)
{
  return static_cast<TCMJsonForwardCompatibleState>(
    LibCC::modelWorkspaceFormObtainForwardCompatibleState(FCCHandle, hCMFormService, hModelWorkspaceObject));
}

QString
TCCDeverirDataEditorFamily::modelWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::modelWorkspaceFormObtainIncompatibleObjectErrorMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

int64_t TCCDeverirDataEditorFamily::obtainPageTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::obtainPageTableViewForm(FCCHandle, hFormService);
}
