// What the workspace window and its controllers share without knowing the window: the settings key
// of the workspace windows, the wait cursor of a main-thread step and the look of the tool buttons
// of the list's header and the status bar. Main thread only.
#pragma once

#include "core/DeverirOptions.h"

#include <QApplication>
#include <QString>
#include <QToolButton>

namespace WorkspaceFormShared {

using namespace Qt::StringLiterals;

inline const QString ChartsWorkspaceKey = ProductKey + u"\\ChartsWorkspace"_s;

struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

inline QToolButton* NewToolButton(QWidget* parent, const QString& name, bool checkable)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCheckable(checkable);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

} // namespace WorkspaceFormShared
