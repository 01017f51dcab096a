/*
 * Makes a window's actions and finds them again by the object name both functions derive from the
 * id.
 */
#include "workspace/WorkspaceWindowActions.h"

#include <QAction>
#include <QWidget>

QAction* NewWindowAction(QWidget* window, TWindowAction id, const QString& caption, const QKeySequence& shortcut,
                         QObject* context, std::function<void()> execute)
{
  auto* action = new QAction(caption, window);
  action->setObjectName(WindowActionName(id));
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  // An empty function, once connected, would throw on the trigger.
  if (execute)
    QObject::connect(action, &QAction::triggered, context, std::move(execute));
  // Parenting alone leaves the shortcut dead; it works only once a widget lists the action.
  window->addAction(action);
  return action;
}

QAction* FindWindowAction(const QWidget* window, TWindowAction id)
{
  // An action parented deeper in the window is not found.
  return window->findChild<QAction*>(WindowActionName(id), Qt::FindDirectChildrenOnly);
}
