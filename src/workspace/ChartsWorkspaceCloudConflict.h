// The workspace window's answer to an upload of its cloud workspace (its new name, say) that met a
// newer version on the service, or found the workspace gone there: the conflict box over the
// window, whose choice the core library applies. Keeping the server's version opens that version
// in the window again; keeping both opens the copy made under the new name. While a worker of the
// window that it must await runs, the new opening waits for its end.
//
// Threads: main thread. The object's details are read on a worker; the step it hands back first
// asks IsFormIDAlive.
#pragma once

#include "DeverirAbi.h"

#include <QObject>

#include <functional>

class TBaseForm;
class TResolveConflictDialogForm;

class TChartsWorkspaceCloudConflict : public QObject {
  Q_OBJECT
public:
  // window: owns the controller and the box, and its form id and critical workers are asked;
  // contextObject answers the workspace object the window shows (0 while none shows).
  TChartsWorkspaceCloudConflict(TBaseForm* window, std::function<TDeverirHandle()> contextObject);

  // The core library told of a conflict of the object: when it is the window's workspace its
  // details are read anew, then the box shows.
  void Resolve(TDeverirHandle object);
  // The workspace object that opens once the window's work ended; 0 when none waits.
  TDeverirHandle WaitingReopen() const { return FReopenObject; }

signals:
  // The window is to show the workspace object anew.
  void ReopenRequested(TDeverirHandle object);

private:
  void ShowBox(TDeverirHandle object);
  // What opens after the box's choice: the object itself after keeping the server's version, the
  // copy after keeping both, nothing after keeping mine or uploading it again.
  static TDeverirHandle ObjectToReopen(const TResolveConflictDialogForm& box, TDeverirHandle object);
  void ReopenWhenIdle(TDeverirHandle object);
  void CriticalWorkEnded(const QObject* owner);

  TBaseForm* FWindow;
  std::function<TDeverirHandle()> FContextObject;
  TDeverirHandle FReopenObject = 0;
};
