// The facade's members of the control services.
#include "engine/CCDeverirControls.h"

#include "engine/LibCC.h"

TDeverirHandle TCCDeverirControlsFamily::createControlService() { return LibCC::createControlService(FCCHandle); }

void TCCDeverirControlsFamily::deleteControlService(TDeverirHandle hCMControlService)
{
  LibCC::deleteControlService(FCCHandle, hCMControlService);
}

void TCCDeverirControlsFamily::controlBeginUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlBeginUse(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlEndUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlEndUse(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlChanged(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlClicked(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlClicked(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                            TStringItems* optionsStrings)
{
  if (!optionsStrings)
    return;
  optionsStrings->clear();
  LibCC::controlFetch(FCCHandle, hCMControlService, hCMObject, optionsStrings, AddItemToStrings);
}

void TCCDeverirControlsFamily::controlPrepareMenuItems(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlPrepareMenuItems(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlMenuItemExecute(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlMenuItemExecute(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlScrollToRootScrollBoxDefaultFocusControl(TDeverirHandle hCMControlService,
                                                                               TDeverirHandle hCMObject)
{
  LibCC::controlScrollToRootScrollBoxDefaultFocusControl(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlRowFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                      int32_t rowIndex)
{
  LibCC::controlRowFocusChanged(FCCHandle, hCMControlService, hCMObject, rowIndex);
}

void TCCDeverirControlsFamily::controlCellFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                       int32_t rowIndex, int32_t columnIndex)
{
  LibCC::controlCellFocusChanged(FCCHandle, hCMControlService, hCMObject, rowIndex, columnIndex);
}

TDeverirHandle TCCDeverirControlsFamily::controlRowAdd(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                       int32_t index)
{
  return LibCC::controlRowAdd(FCCHandle, hCMControlService, hCMObject, index);
}

void TCCDeverirControlsFamily::controlRowBeginRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlRowBeginRemove(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlRowRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                int32_t index)
{
  LibCC::controlRowRemove(FCCHandle, hCMControlService, hCMObject, index);
}

void TCCDeverirControlsFamily::controlRowEndRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  LibCC::controlRowEndRemove(FCCHandle, hCMControlService, hCMObject);
}

void TCCDeverirControlsFamily::controlRowMoveUp(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                int32_t index)
{
  LibCC::controlRowMoveUp(FCCHandle, hCMControlService, hCMObject, index);
}

void TCCDeverirControlsFamily::controlRowMoveDown(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                  int32_t index)
{
  LibCC::controlRowMoveDown(FCCHandle, hCMControlService, hCMObject, index);
}

void TCCDeverirControlsFamily::controlDuplicateGridViewRows(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                            const QList<int32_t>& rowIndexes, int32_t currentRowIndex)
{
  const TCCIntVector vector = TCCIntVector::Of(rowIndexes);
  LibCC::controlDuplicateGridViewRows(FCCHandle, hCMControlService, hCMObject, vector.Handle(), currentRowIndex);
}

bool TCCDeverirControlsFamily::controlObtainGridViewClipboardText(TDeverirHandle hCMControlService,
                                                                  TDeverirHandle hCMObject,
                                                                  const QList<int32_t>& rowIndexes,
                                                                  QString& clipboardStr)
{
  const TCCIntVector vector = TCCIntVector::Of(rowIndexes);
  TCCTextResult text;
  const bool produced =
    LibCC::controlObtainGridViewClipboardText(FCCHandle, hCMControlService, hCMObject, vector.Handle(), text.Out());
  clipboardStr = text.Text();
  return produced;
}

QString TCCDeverirControlsFamily::controlObtainGridViewClipboardHandleName(TDeverirHandle hCMControlService,
                                                                           TDeverirHandle hCMObject)
{
  TCCTextResult name;
  LibCC::controlObtainGridViewClipboardHandleName(FCCHandle, hCMControlService, hCMObject, name.Out());
  return name.Text();
}

bool TCCDeverirControlsFamily::controlObtainGridViewClipboardInternalData(TDeverirHandle hCMControlService,
                                                                          TDeverirHandle hCMObject,
                                                                          const QList<int32_t>& rowIndexes,
                                                                          int32_t& clipboardHandleID)
{
  const TCCIntVector vector = TCCIntVector::Of(rowIndexes);
  return LibCC::controlObtainGridViewClipboardInternalData(FCCHandle, hCMControlService, hCMObject, vector.Handle(),
                                                           &clipboardHandleID);
}

bool TCCDeverirControlsFamily::controlUpdateGridViewFromClipboard(TDeverirHandle hCMControlService,
                                                                  TDeverirHandle hCMObject,
                                                                  const QList<int32_t>& rowIndexes,
                                                                  const QString& clipboardStr,
                                                                  int32_t clipboardHandleID)
{
  const TCCIntVector vector = TCCIntVector::Of(rowIndexes);
  return LibCC::controlUpdateGridViewFromClipboard(FCCHandle, hCMControlService, hCMObject, vector.Handle(),
                                                   TCCTextArg(clipboardStr), clipboardHandleID);
}

bool TCCDeverirControlsFamily::controlInsertIntoGridViewFromClipboard(TDeverirHandle hCMControlService,
                                                                      TDeverirHandle hCMObject, int32_t rowIndex,
                                                                      const QString& clipboardStr,
                                                                      int32_t clipboardHandleID)
{
  return LibCC::controlInsertIntoGridViewFromClipboard(FCCHandle, hCMControlService, hCMObject, rowIndex,
                                                       TCCTextArg(clipboardStr), clipboardHandleID);
}
