// Finding a menu's entry by its caption, through its submenus, for tests of context menus.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

// The first entry of the menu or of one of its submenus with that caption; nil for none.
inline QAction* MenuItem(const QMenu& menu, const QString& caption)
{
  for (QAction* action : menu.actions()) {
    if (action->text() == caption)
      return action;
    if (action->menu())
      if (QAction* inner = MenuItem(*action->menu(), caption))
        return inner;
  }
  return nullptr;
}
