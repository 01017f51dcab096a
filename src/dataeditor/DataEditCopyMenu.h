// The copy blocks of the data editor's context menus: Copy, Copy Field Name, the Copy As submenu
// (statements and text formats) and Paste, and the shorter block without statements and Paste.
// The text formats are the core library's (tab- and comma-separated values, JSON), over the
// grid's selection: its visible columns in their shown order and its rows.
//
// Main thread only.
#pragma once

#include "engine/CCDatasetTypes.h"

#include <QList>

#include <functional>

class QMenu;
class TCCDataset;
class TDeverirGrid;

// What the copy blocks act on; Paste and PasteEnabled come from the owner of the paste.
struct TCopyMenuTarget {
  TDeverirGrid* Grid = nullptr;
  TCCDataset* Dataset = nullptr;
  bool MongoDB = false;
  std::function<void()> Copy;
  std::function<void()> Paste;
  bool PasteEnabled = false;
};

// Appends the copy-and-paste block to the menu.
void AddCopyPasteActions(QMenu* menu, const TCopyMenuTarget& target);
// Inserts the copy block at index in the menu's actions.
void InsertCopyActions(QMenu* menu, int index, const TCopyMenuTarget& target);

// The columns of a Copy As: the grid's selected visible columns in their shown order (the
// current one without a selection).
QList<int32_t> CopyAsColumns(const TDeverirGrid& grid);
// Puts the core library's text of the selection in the format on the clipboard.
void CopyAs(const TDeverirGrid& grid, const TCCDataset& dataset, TCMDatasetCopyAsFormat format, bool includeFieldName,
            bool includeData);
