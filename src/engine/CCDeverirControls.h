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
  // Rows of grid views (indexes from 0): a new row's handle (nil when none was added), removals
  // bracketed by begin and end, moves, duplicates; and the rows' clipboard text, the name of their
  // private clipboard format (empty: none), their 32-bit id, and pastes over or before rows
  // (whether the core library took the paste).
  bool controlObtainGridViewClipboardText(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                          const QList<int32_t>& rowIndexes, QString& clipboardStr);
  bool controlObtainGridViewClipboardInternalData(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                  const QList<int32_t>& rowIndexes, int32_t& clipboardHandleID);
  bool controlUpdateGridViewFromClipboard(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                          const QList<int32_t>& rowIndexes, const QString& clipboardStr,
                                          int32_t clipboardHandleID);
  bool controlInsertIntoGridViewFromClipboard(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                              int32_t rowIndex, const QString& clipboardStr, int32_t clipboardHandleID);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
