// What the parts of the workspace window share: its settings keys, the current window, the
// notifications it observes and small helpers. Private to src/workspace. Main thread only.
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

// The observers registered once the workspace was fetched, on the charts handle unless named in
// the second list (any subject).
inline const QStringList FetchedChartsObservers = {
  u"UndoInfoChanged"_s,
  u"UndoBegin"_s,
  u"UndoEnd"_s,
  u"ChartsObjectAdded"_s,
  u"ChartsObjectDeleted"_s,
  u"ChartsObjectClosed"_s,
  u"ChartsObjectListFetched"_s,
  u"ChartsObjectNewContentUpdated"_s,
  u"ChartsObjectUndoContentUpdated"_s,
  u"ChartsObjectSnapshotted"_s,
  u"ChartsObjectNameChanged"_s,
  u"ChartsWorkspaceCompatibleStateChanged"_s,
  u"ChartsUIResponseRequired"_s,
  u"ChartsUIResponseCompleted"_s,
  u"ChartsObjectRelationFetched"_s,
};
// Registered on the form reference of the form service.
inline const QStringList FetchedFormObservers = {u"DeverirCloudFileUpdated"_s};
inline const QStringList FetchedAnyObservers = {u"ChartsDataSourceBeginOperation"_s, u"ChartsDataSourceEndOperation"_s};

// The handler of each notification where it differs from "On" + the name.
inline QString HandlerOf(const QString& notification)
{
  if (notification == u"ChartsObjectNewContentUpdated"_s || notification == u"ChartsObjectUndoContentUpdated"_s)
    return u"OnChartsObjectContentUpdated"_s;
  return u"On"_s + notification;
}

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
