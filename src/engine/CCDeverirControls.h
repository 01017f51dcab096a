// The facade's members of the control services.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirControlsFamily : protected TCCDeverirFamily {
public:
  // Control services: a service per user of control trees, the counted use of a node, and the
  // user's edits, clicks and fetches (a fetch fills optionsStrings, a nil list asks nothing).
  TDeverirHandle createControlService();
  void deleteControlService(TDeverirHandle hCMControlService);
  void controlBeginUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlEndUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlClicked(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, TStringItems* optionsStrings);
  void controlPrepareMenuItems(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlMenuItemExecute(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlScrollToRootScrollBoxDefaultFocusControl(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  // The focused row, or row and cell, of a tabular or grid view moved (counted from 0).
  void controlRowFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t rowIndex);
  void controlCellFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t rowIndex,
                               int32_t columnIndex);
  // Rows of grid views (indexes from 0): a new row's handle (nil when none was added), removals
  // bracketed by begin and end, moves, duplicates; and the rows' clipboard text, the name of their
  // private clipboard format (empty: none), their 32-bit id, and pastes over or before rows
  // (whether the core library took the paste).
  TDeverirHandle controlRowAdd(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlRowBeginRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlRowRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlRowEndRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlRowMoveUp(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlRowMoveDown(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlDuplicateGridViewRows(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                    const QList<int32_t>& rowIndexes, int32_t currentRowIndex);
  bool controlObtainGridViewClipboardText(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                          const QList<int32_t>& rowIndexes, QString& clipboardStr);
  QString controlObtainGridViewClipboardHandleName(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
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
