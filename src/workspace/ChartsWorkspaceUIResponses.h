// The core library's UI responses in the workspace window: errors with their remedies, warnings
// and questions about the workspace or one of its charts and dashboards. Each shows as an error bar
// in the tab of the chart or dashboard concerned, as an overlay over a chart's designer, or as a
// dialog, modeless or modal, at most one at a time; each ends when the core library says so. A data
// source tab takes bars and overlays as a chart tab does, and an open presentation of a dashboard
// takes the bar about it. The controller owns the dialog; the chosen action goes back to the core
// library on a worker.
//
// Threads: main thread. A dialog's modal loop may outlive the window: what follows it first asks
// IsFormIDAlive.
#pragma once

#include "workspace/ChartsWorkspaceNotifications.h"

#include "DeverirAbi.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TChartsWorkspaceTabs;
class TCustomWDialogForm;
class TLibccBaseForm;

class TChartsWorkspaceUIResponses : public QObject {
  Q_OBJECT
public:
  // The icon and the way of showing each response type.
  enum class TPresentation { ErrorBar, Overlay, Modeless, Modal };
  static int Icon(int32_t responseType);
  static TPresentation Presentation(int32_t responseType);

  // window: the dialogs' parent, whose form service runs the chosen actions; tabs: the design tabs
  // whose designers show the bars and overlays; isLoading answers whether the window still loads
  // its workspace (an overlay asked for then is dropped).
  TChartsWorkspaceUIResponses(TLibccBaseForm* window, const TChartsWorkspaceTabs& tabs,
                              std::function<bool()> isLoading);

  void Show(const TChartsUIResponseRecord& record);
  // The core library ended the response about object (0: the one of the dialog); flags say which
  // presentations end.
  void Complete(TDeverirHandle object, int32_t flags);
  // The open dialog; nil when none.
  TCustomWDialogForm* Dialog() const { return FCustomDialog; }
  // The dialog goes (the workspace closes).
  void Clear();

private:
  void ShowErrorBar(const TChartsUIResponseRecord& record);
  void ShowOverlay(const TChartsUIResponseRecord& record);
  void ShowDialog(const TChartsUIResponseRecord& record);

  TLibccBaseForm* FWindow;
  const TChartsWorkspaceTabs& FTabs;
  std::function<bool()> FIsLoading;
  QPointer<TCustomWDialogForm> FCustomDialog;
};
