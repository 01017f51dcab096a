/*
 * Rebuilds a menu from the library's flat list of items, in which each item's indent gives its
 * depth. A single pass keeps a stack of open parents and turns an item into a submenu only when
 * the next one is indented further. The actions hold bare item handles, which are used again when
 * one is triggered.
 */
#include "workspace/DVRightClickMenu.h"

#include "engine/LibDV.h"

#include <QMenu>

#include <utility>
#include <vector>

namespace {

// Only items of action type 0 are run; choosing another does nothing here.
void RunRightClickMenuItem(TDeverirHandle item)
{
  if (LibDV::dv_obtainRightClickMenuItemActionType(item) == 0)
    LibDV::dv_runRightClickMenuItemAction(item);
}

} // namespace

void FillRightClickMenu(QMenu* menu, TDeverirHandle rightClickMenu)
{
  menu->clear();
  // The open parents: (their indent, the menu their sub-items go to).
  std::vector<std::pair<int32_t, QMenu*>> stack;
  int32_t previousIndent = 0;
  QAction* previous = nullptr;
  const int32_t count = LibDV::dv_obtainRightClickMenuItemsCount(rightClickMenu);
  for (int32_t index = 0; index < count; ++index) {
    const TDeverirHandle item = LibDV::dv_obtainRightClickMenuItemAtIndex(rightClickMenu, index);
    char* caption = nullptr;
    int32_t indent = 0;
    uint8_t checked = 0;
    uint8_t enabled = 0;
    // A skipped item leaves previous and previousIndent as they were, so nesting goes on from the
    // last item added.
    if (!LibDV::dv_obtainRightClickMenuItemInfo(item, &caption, &indent, &checked, &enabled))
      continue;
    const QString text = caption ? QString::fromUtf8(caption) : QString();
    LibDV::dv_freeString(caption);
    // For indents 0, 1, 1, 0 the second item makes the first a submenu, the third joins it, and
    // the fourth pops it and lands in the top menu. A jump from 0 to 2 opens just one level.
    if (indent > previousIndent && previous) {
      auto* sub = new QMenu(previous->text(), menu);
      previous->setMenu(sub);
      stack.emplace_back(previousIndent, sub);
    } else if (indent < previousIndent) {
      while (!stack.empty() && stack.back().first >= indent)
        stack.pop_back();
    }
    QMenu* parent = stack.empty() ? menu : stack.back().second;
    QAction* action = parent->addAction(text);
    action->setCheckable(checked != 0);
    action->setChecked(checked != 0);
    action->setEnabled(enabled != 0);
    action->setData(QVariant::fromValue<qulonglong>(item));
    QObject::connect(action, &QAction::triggered, menu, [item] { RunRightClickMenuItem(item); });
    previousIndent = indent;
    previous = action;
  }
}
