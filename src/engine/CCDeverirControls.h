// The facade's members of the control services.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirControlsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Controls).
#include "CCDeverirControlsForwarders.inc"

  // Control services: a service per user of control trees, the counted use of a node, and the
  // user's edits, clicks and fetches (a fetch fills optionsStrings, a nil list asks nothing).
  void controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, TStringItems* optionsStrings);
  // The grid view rows' clipboard text (indexes from 0); whether the core library gave one.
  bool controlObtainGridViewClipboardText(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                          const QList<int32_t>& rowIndexes, QString& clipboardStr);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
