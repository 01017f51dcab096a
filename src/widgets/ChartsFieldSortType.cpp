/*
 * Keeps one sort order in the settings and mirrors it in three checkable actions. Loading reads
 * the stored number and checks the matching action; the three Execute functions differ only in the
 * constant they hand to StoreAndAnnounce, which checks, stores and then announces from a worker
 * thread.
 */
#include "widgets/ChartsFieldSortType.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "platform/DeverirRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

// Loading and storing share this key and the value name below; changing either loses sight of the
// order already stored.
const QString FieldSortSettingsKey = u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
const QString ValueName = u"ChartsFieldSortType"_s;

void CheckActions(int value, QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction)
{
  // Each action may be null and is then skipped. All three are set, so the former choice is
  // unchecked, and a value that matches no constant leaves none checked.
  if (defaultAction)
    defaultAction->setChecked(value == ChartsFieldSortTypeDefault);
  if (ascendingAction)
    ascendingAction->setChecked(value == ChartsFieldSortTypeAscending);
  if (descendingAction)
    descendingAction->setChecked(value == ChartsFieldSortTypeDescending);
}

void StoreAndAnnounce(TCMChartsFieldSortType value, QAction* defaultAction, QAction* ascendingAction,
                      QAction* descendingAction, TDeverirHandle formService)
{
  TDeverirRegistry registry;
  // When the key does not open, the actions keep their state and nothing is announced, so the menu
  // does not show an order that was not stored.
  if (!registry.OpenKey(FieldSortSettingsKey, true))
    return;
  CheckActions(value, defaultAction, ascendingAction, descendingAction);
  registry.WriteDword(ValueName, uint32_t(value));
  // Started after the write, so the new order is already stored when the core library hears of it.
  // The handle is captured by value because the worker can outlive this call.
  DeverirThreadCenter->StartThread([formService] { CCDeverir->chartsWorkspaceFormUpdatedFieldSortType(formService); });
}

} // namespace

int LoadChartsFieldSortTypeActions(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction)
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(FieldSortSettingsKey))
    return 0;
  // A key without the value counts as 0, and the actions are then set for 0, unlike the return
  // above.
  const int value = int(registry.ReadDword(ValueName).value_or(0));
  CheckActions(value, defaultAction, ascendingAction, descendingAction);
  return value;
}

void ColumnsSortByDefaultExecute(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction,
                                 TDeverirHandle formService)
{
  StoreAndAnnounce(ChartsFieldSortTypeDefault, defaultAction, ascendingAction, descendingAction, formService);
}

void ColumnsSortByAscExecute(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction,
                             TDeverirHandle formService)
{
  StoreAndAnnounce(ChartsFieldSortTypeAscending, defaultAction, ascendingAction, descendingAction, formService);
}

void ColumnsSortByDescExecute(QAction* defaultAction, QAction* ascendingAction, QAction* descendingAction,
                              TDeverirHandle formService)
{
  StoreAndAnnounce(ChartsFieldSortTypeDescending, defaultAction, ascendingAction, descendingAction, formService);
}
