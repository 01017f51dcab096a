// What the parts of the workspace window share: its settings key, the current window and small
// helpers. Private to src/workspace. Main thread only.
#pragma once

#include "workspace/ChartsWorkspaceDesignForm.h"

#include "ProductInfo.h"
#include "core/DeverirOptions.h"
#include "model/CMObjectNotificationInfo.h"
#include "workspace/ChartsWorkspaceBusyCursor.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>

namespace WorkspaceFormShared {

using namespace Qt::StringLiterals;

inline const QString ChartsWorkspaceKey = ProductKey + u"\\ChartsWorkspace"_s;

// The window created or activated last.
inline QPointer<TChartsWorkspaceDesignForm> CurrentWindow;

inline QString ApplicationTitleText() { return ApplicationTitle.toString(); }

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
