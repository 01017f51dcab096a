// The order of every charts field list (default, ascending, descending), which the user chooses
// in the custom field editors: kept under the charts workspace key as "ChartsFieldSortType" and
// announced to the core library, from which the lists learn it.
//
// Main thread; the announcement runs on a worker.
#pragma once

#include "engine/CMChartsTypes.h"

#include "DeverirAbi.h"

class QAction;

// Checks the action of the stored order and answers it as stored (not range-checked); 0 and the
// actions untouched when the settings key does not exist.
int LoadChartsFieldSortTypeActions(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction);

// Checks the chosen order's action, stores the order and tells the core library of the workspace.
void ColumnsSortByDefaultExecute(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction,
                                 TDeverirHandle formService);
void ColumnsSortByAscExecute(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction,
                             TDeverirHandle formService);
void ColumnsSortByDescExecute(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction,
                              TDeverirHandle formService);
