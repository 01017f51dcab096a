// The facade's members of the control services.
#include "engine/CCDeverirControls.h"

#include "engine/LibCC.h"

void TCCDeverirControlsFamily::controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                            TStringItems* optionsStrings)
{
  if (!optionsStrings)
    return;
  // AddItemToStrings only appends, so without this a repeated fetch would add its lines to those
  // of the one before.
  optionsStrings->clear();
  LibCC::controlFetch(FCCHandle, hCMControlService, hCMObject, optionsStrings, AddItemToStrings);
}

bool TCCDeverirControlsFamily::controlObtainGridViewClipboardText(TDeverirHandle hCMControlService,
                                                                  TDeverirHandle hCMObject,
                                                                  const QList<int32_t>& rowIndexes,
                                                                  QString& clipboardStr)
{
  // Keeps the row indexes in the caller's order and frees the vector after the call.
  const TCCIntVector vector = TCCIntVector::Of(rowIndexes);
  TCCTextResult text;
  const bool produced =
    LibCC::controlObtainGridViewClipboardText(FCCHandle, hCMControlService, hCMObject, vector.Handle(), text.Out());
  // Assigned whatever the result, so a text from an earlier call does not survive when none is
  // produced.
  clipboardStr = text.Text();
  return produced;
}
