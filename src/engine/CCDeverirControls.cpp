// The facade's members of the control services.
#include "engine/CCDeverirControls.h"

#include "engine/LibCC.h"

void TCCDeverirControlsFamily::controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                            TStringItems* optionsStrings)
{
  if (!optionsStrings)
    return;
  optionsStrings->clear();
  LibCC::controlFetch(FCCHandle, hCMControlService, hCMObject, optionsStrings, AddItemToStrings);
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
