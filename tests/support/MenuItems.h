// Finding a menu's entry by its caption, through its submenus, for tests of context menus.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTimer>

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

// Answers the popup menu that opens next, from inside the loop it runs: its entries' captions go
// into offered (" (on)" after a checked one), the entry of that caption is triggered and the menu
// closed. Nothing is done if no menu pops up.
inline void AnswerNextPopupMenu(const QObject* context, QStringList& offered, const QString& caption)
{
  QTimer::singleShot(0, context, [&offered, caption] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
      return;
    offered.clear();
    for (QAction* action : menu->actions())
      offered << action->text() + (action->isChecked() ? QStringLiteral(" (on)") : QString());
    for (QAction* action : menu->actions())
      if (action->text() == caption)
        action->trigger();
    menu->close();
  });
}
