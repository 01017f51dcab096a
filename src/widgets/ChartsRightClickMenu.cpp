/*
 * Turns a flat list of indented actions into nested menus in three steps: the entries are copied
 * out of the context, each entry's parent is worked out from the indents alone, then the items are
 * created in list order. A parent precedes its children in that list, so its item already exists
 * when a child looks it up.
 */
#include "widgets/ChartsRightClickMenu.h"

#include "model/CMChartsRightClickMenuContext.h"

#include <QMenu>

#include <utility>

// Indents 0, 2, 1, 0 give -1, 0, 0, -1: the step back to 1 leaves entry 0 open, the step back to 0
// closes it.
QList<int> RightClickMenuParents(const QList<int32_t>& indents)
{
  QList<std::pair<int32_t, int>> open; // (indent, entry) of the levels entered
  QList<int> parents;
  int32_t lastIndent = 0;
  int last = -1;
  for (int entry = 0; entry < indents.size(); ++entry) {
    const int32_t indent = indents.at(entry);
    // The first entry has none before it and stays at the top level whatever its indent.
    if (indent > lastIndent && last >= 0)
      open.append({lastIndent, last});
    else if (indent < lastIndent)
      while (!open.isEmpty() && open.last().first >= indent)
        open.removeLast();
    parents.append(open.isEmpty() ? -1 : open.last().second);
    lastIndent = indent;
    last = entry;
  }
  return parents;
}

namespace {

struct TRightClickEntry {
  TDeverirHandle Action = 0;
  QString Description;
  int32_t Indent = 0;
  bool Checked = false;
};

QList<TRightClickEntry> ReadRightClickEntries(TDeverirHandle context)
{
  TCMReading<TCMChartsRightClickMenuContext> menu(context);
  QList<TRightClickEntry> entries;
  const uint32_t count = menu.ActionsCount();
  for (uint32_t index = 0; index < count; ++index) {
    TCMReading<TCMChartsRightClickMenuAction> action(menu.GetAction(index));
    entries.append({action.CCHandle(), action.Description(), action.Indent(), action.Checked()});
  }
  return entries;
}

} // namespace

int FillRightClickMenu(QMenu* menu, TDeverirHandle context, const std::function<void(TDeverirHandle)>& onClick)
{
  const QList<TRightClickEntry> entries = ReadRightClickEntries(context);
  QList<int32_t> indents;
  for (const TRightClickEntry& entry : entries)
    indents.append(entry.Indent);
  const QList<int> parents = RightClickMenuParents(indents);
  QList<QAction*> items;
  for (int index = 0; index < entries.size(); ++index) {
    const TRightClickEntry& entry = entries.at(index);
    QMenu* level = menu;
    if (const int parent = parents.at(index); parent >= 0) {
      level = items.at(parent)->menu();
      if (!level) {
        // setMenu does not take ownership, so the top menu is made the submenu's parent and
        // deletes it.
        level = new QMenu(items.at(parent)->text(), menu);
        items.at(parent)->setMenu(level);
      }
    }
    QAction* item = level->addAction(entry.Description);
    // Must come before setChecked, which has no effect on an item that is not checkable.
    item->setCheckable(entry.Checked);
    item->setChecked(entry.Checked);
    item->setData(QVariant::fromValue(quint64(entry.Action)));
    QObject::connect(item, &QAction::triggered, menu, [onClick, action = entry.Action] { onClick(action); });
    items.append(item);
  }
  return int(entries.size());
}
