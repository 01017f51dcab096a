// The context menus of the data editor frame, filled anew each time one opens: the cell menu
// (set to empty or NULL, UUIDs, a collection cell's value type or its deletion, the side
// editor, add and delete records, or for a collection expand and collapse and its documents, the
// copy and paste block, save the value to a file), the column-title menu (copy block, freeze,
// widths), the row-indicator menu (delete the selected records, or for a collection a cell's
// value and its documents, copy block), and the copy and zoom blocks that other hosts place in
// their own menus. Items act on the frame when clicked; with hideIfDisabled the disabled
// top-level items are hidden, and so is a separator that follows no visible item.
//
// Main thread only.
#pragma once

#include "dataeditor/DataEditRules.h"

#include <QString>

class QMenu;
class TDataEditFrame;

void ObtainCellActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled);
void ObtainColumnActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled);
void ObtainColumnWidthActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled);
void ObtainIndicatorActions(TDataEditFrame& frame, QMenu* menu, bool hideIfDisabled);
// insertIndex: where the block goes among the menu's top-level items; negative for the end.
void ObtainCopyActions(TDataEditFrame& frame, QMenu* menu, int insertIndex, bool hideIfDisabled);
// The "Zoom" submenu with the grid's zoom steps; nothing outside the grid view.
void ObtainGridZoomActions(TDataEditFrame& frame, QMenu* menu, int insertIndex);

// Hides the disabled top-level items and every separator with no visible item since the previous
// one (or the top); a separator at the end stays.
void HideDisabledMenuItems(QMenu* menu);

// The caption of the row-indicator menu's delete item for the number of selected rows: records,
// a collection's documents, or the elements of an array opened from one.
QString DeleteRecordsCaption(int selectedRows, TShownRowsKind kind = TShownRowsKind::Records);

// Gives the frame's grid its cell, title and indicator menus (hiding disabled items), built on
// each opening.
void InstallDataEditMenus(TDataEditFrame& frame);

// The frame's Copy of the current view: the grid's selection, or the focused form editor's
// selected text.
void CopyFromDataEditFrame(TDataEditFrame& frame);
