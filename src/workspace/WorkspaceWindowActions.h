// The window-wide actions of the workspace window, made by the window and by its controllers. Each
// is a child of the window named by its TWindowAction, so that the window's Action() finds it
// whoever made it; its shortcut works anywhere in the window.
//
// Main thread only.
#pragma once

#include "widgets/ChartsDesignerHost.h"

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;

// A new action of window; execute, when given, runs on its trigger while context lives.
QAction* NewWindowAction(QWidget* window, TWindowAction id, const QString& caption, const QKeySequence& shortcut,
                         QObject* context, std::function<void()> execute);
// The action of window named by id; nil when the window has none.
QAction* FindWindowAction(const QWidget* window, TWindowAction id);
