// The full-screen presentation of a dashboard, or of a chart on the one-page dashboard that
// presents it: a borderless maximized window whose only content is a view of the dashboard library
// in its presentation use case. The core library keeps a
// presentation copy of the dashboard while the window lives; the copy is ended when the window
// goes, also when it closes before the core library answered. At most one such window exists
// (ChartsDashboardPresentForm).
//
// Main thread only; the begin and end of the core library's copy run on workers.
#pragma once

#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"
#include "widgets/PresentationWindow.h"

#include "DeverirAbi.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QKeyEvent;
class QMenu;
class TChartsDashboardDesignForm;
class TVFContext;
class TVFView;
class TUIResponseErrorBar;

class TChartsDashboardPresentForm : public TBaseForm, public TNotificationTarget, public TPresentationF5 {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsDashboardPresentForm)
public:
  explicit TChartsDashboardPresentForm(QWidget* owner = nullptr);
  ~TChartsDashboardPresentForm() override;

  // ChartHandle: a chart presented on its dashboard (DashboardHandle), on which the core library
  // begins the presentation; nil for a dashboard of the workspace.
  void PrepareShow(TVFContext* VFContext, TDeverirHandle DVDiagramHandle, TDeverirHandle DVDashboardHandle,
                   TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle ChartHandle, TDeverirHandle DashboardHandle,
                   TChartsDashboardDesignForm* ChartsDashboardDesignForm);

  TVFView* VFView() const { return FVFView; }
  TDeverirHandle PresentationDashboardHandle() const { return FPresentationDashboardHandle; }
  // The core library's error about the presented dashboard: a bar below the pages with a button
  // per remedy, until the core library ends it.
  void UpdateNotificationBarError(const QString& AMessage, const QString& AUrl, const QString& AUrlCaption,
                                  const QList<QPair<QString, TDeverirHandle>>& AActionList);
  void CloseNotificationBarError();
  TUIResponseErrorBar* NotificationBarError() const { return FNotificationBarError; }
  // The presented dashboard's keyboard-shortcut sheet, over the window at Ctrl+Shift+/ and at
  // Help > Keyboard Shortcuts while the window has the focus.
  bool ShouldShowShortCutOverlay() override { return true; }
  // Asked when the window is about to close; it may refuse. The designer that opened the window
  // takes the focus back there.
  std::function<void(bool& CanClose)> OnCloseQuery;
  // The presentation view's right click: the library's menu (context type 32).
  QMenu* PopupMenu1 = nullptr;

  // The page keys go to the view, whose library asks for the page as its menu does (Right, Down,
  // Page Down and Space the next; Left, Up and Page Up the previous; Home and End the first and
  // last; Escape the end). The Exit request for the presentation (use case 32) closes the window;
  // the designer's own handler serves the page switches.
  void OnChartsDashboardSwitchPageRequired(void* observer, const QString& notificationName, TDeverirHandle subject,
                                           void* ccUserInfo, void* uiUserInfo);

protected:
  void showEvent(QShowEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void PresentationReady(TDeverirHandle presentationDashboard, TVFContext* VFContext);
  void StartPresentDiagram();

  TVFView* FVFView = nullptr;
  QWidget* plClient = nullptr;
  TUIResponseErrorBar* FNotificationBarError = nullptr;
  TDeverirHandle FDVDashboardHandle = 0;
  TDeverirHandle FDVDiagramHandle = 0;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FPresentationDashboardHandle = 0;
  bool FShouldStartPresentDiagram = true;
  bool FFormShown = false;
  bool FPresentationReady = false;
  TChartsDashboardDesignForm* FChartsDashboardDesignForm = nullptr;
};

// The one presentation window, or nil.
extern TChartsDashboardPresentForm* ChartsDashboardPresentForm;
