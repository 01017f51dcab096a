// What the window's own files share: the current window and the application title, with the parts
// its controllers share too. Private to src/workspace. Main thread only.
#pragma once

#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceParts.h"

#include "ProductInfo.h"
#include "model/CMObjectNotificationInfo.h"

#include <QPointer>
#include <QString>

namespace WorkspaceFormShared {

// The window created or activated last.
inline QPointer<TChartsWorkspaceDesignForm> CurrentWindow;

inline QString ApplicationTitleText() { return ApplicationTitle.toString(); }

} // namespace WorkspaceFormShared
