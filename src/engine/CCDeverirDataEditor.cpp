#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

TCMJsonForwardCompatibleState
TCCDeverir::modelWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hModelWorkspaceObject)
{
  return static_cast<TCMJsonForwardCompatibleState>(
    LibCC::modelWorkspaceFormObtainForwardCompatibleState(FCCHandle, hCMFormService, hModelWorkspaceObject));
}

QString TCCDeverir::modelWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hCMObject)
{
  TCCTextResult text;
  LibCC::modelWorkspaceFormObtainIncompatibleObjectErrorMessage(FCCHandle, hCMFormService, hCMObject, text.Out());
  return text.Text();
}

int64_t TCCDeverir::obtainPageTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::obtainPageTableViewForm(FCCHandle, hFormService);
}
