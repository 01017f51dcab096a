// The chart view's right-click menu as the core library describes it: a list of actions, each
// with an indent that places it one level below the last action of a smaller indent.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QList>

#include <functional>

class QMenu;

// The parent of each entry of a list of indents (-1: the top level). A deeper indent goes below
// the entry before it; a shallower one goes back to the last open level of a smaller indent.
QList<int> RightClickMenuParents(const QList<int32_t>& indents);

// Fills menu with the actions of a right-click menu context (an entry with entries below it
// becomes a submenu); a click on an entry calls onClick with the entry's action. The number of
// actions.
int FillRightClickMenu(QMenu* menu, TDeverirHandle context, const std::function<void(TDeverirHandle)>& onClick);
