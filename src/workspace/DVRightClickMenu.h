// The dashboard library's right-click menu as a Qt menu: entries in the library's order, an entry
// indented deeper than the one before becomes its sub-item; a click runs the entry's action when
// its action type is the plain one (0). Main thread only.
#pragma once

#include "DeverirAbi.h"

class QMenu;

void FillRightClickMenu(QMenu* menu, TDeverirHandle rightClickMenu);
