// The facade's members of the control services.
#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

TDeverirHandle TCCDeverir::createControlService() { return LibCC::createControlService(FCCHandle); }

void TCCDeverir::deleteControlService(TDeverirHandle hCMControlService)
{
  LibCC::deleteControlService(FCCHandle, hCMControlService);
}

void TCCDeverir::controlBeginUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlBeginUse(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlEndUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlEndUse(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlChanged(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlClicked(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlClicked(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, TStringItems* optionsStrings)
{
  if (!optionsStrings)
    return;
  optionsStrings->clear();
  LibCC::controlFetch(FCCHandle, hCMControlService, hCMObject, optionsStrings, AddItemToStrings);
}

void TCCDeverir::controlPrepareMenuItems(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlPrepareMenuItems(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlMenuItemExecute(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlMenuItemExecute(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlScrollToRootScrollBoxDefaultFocusControl(TDeverirHandle hCMControlService,
                                                                 TDeverirHandle hCMObject)
{
  LibCC::controlScrollToRootScrollBoxDefaultFocusControl(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverir::controlRowFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t rowIndex)
{
  LibCC::controlRowFocusChanged(FCCHandle, hCMControlService, hCMObject, rowIndex);
}

void TCCDeverir::controlCellFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t rowIndex,
                                         int32_t columnIndex)
{
  LibCC::controlCellFocusChanged(FCCHandle, hCMControlService, hCMObject, rowIndex, columnIndex);
}
