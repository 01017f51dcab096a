// The dashboard designer: a tab of the workspace window that shows one dashboard's pages in a
// view of the dashboard library, with the page list, the zoom steps, the data refresh and its
// interval timer (run by the core library), the page and object commands, and the start of the
// presentation. The core library's notifications about the dashboard's charts come back on
// other threads and are handed to the main thread, where the page is redrawn.
//
// Main thread only.
#pragma once

#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"
#include "model/CMChartsTypes.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class TDVWorkspace;
class TVFView;

class TChartsDashboardDesignForm : public QWidget, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsDashboardDesignForm)
public:
  // Asked before pages are deleted; true goes ahead.
  using TConfirmDeletePages = std::function<bool(QWidget* parent, int count)>;

  explicit TChartsDashboardDesignForm(QWidget* owner = nullptr);
  ~TChartsDashboardDesignForm() override;

  // Lays the dashboard out in the library (through the core library), shows its first page and
  // starts listening to its charts' data.
  void PrepareShow(TDVWorkspace* DVWorkspace, TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle DashboardHandle);

  TDeverirHandle DVDashboardHandle() const { return FDVDashboardHandle; }
  TDeverirHandle DashboardHandle() const { return FDashboardHandle; }
  TVFView* VFView() const { return FVFView; }
  QListWidget* PageList() const { return FPageListFrame; }
  int CurrentPageIndex() const { return FCurrentPageIndex; }
  TDeverirHandle CurrentPage() const;
  QString PageInfoText() const;
  QString RefreshButtonCaption() const;
  QString ZoomButtonCaption() const;
  TCMChartsIntervalRefreshType IntervalType() const { return FIntervalType; }
  TConfirmDeletePages ConfirmDeletePages;

  // Shows the page at index (clamped) in the view and the list.
  void SetCurrentPage(int index);
  // The page list's keys: Home, End, previous (Page Up, Left, Up, Shift+Tab), next (Page Down,
  // Right, Down, Tab). Always handled.
  bool SelectPageByKey(int key, Qt::KeyboardModifiers shift);
  void MovePage(int sourceItemIndex, int targetItemIndex);

  double ObtainZoomPercent() const;
  void SetZoomPercent(int ZoomPercent);
  void ZoomFit();
  void ZoomReset();
  // The zoom steps, one step in or out from the current zoom.
  void ZoomStep(bool in);
  static const std::vector<int>& ZoomSteps();

  void NewPage();
  void DuplicatePage();
  // Asks first; removes the selected pages, never all of them, never with an empty list.
  void DeletePage();
  void RefreshData();
  void StartPresentation();

  // Auto refresh: the menu of the interval types, the choice, and the caption of the refresh
  // button.
  void ApplyIntervalRefreshChoice(TCMChartsIntervalRefreshType type);
  void LoadIntervalRefreshConfig();
  void UpdateRefreshButtonCaption();
  static QString IntervalRefreshText(TCMChartsIntervalRefreshType type, int64_t value,
                                     TCMChartsIntervalRefreshTimeUnit unit);

  // The arrangement commands on the selected objects of the current page.
  QAction* acBringToFront = nullptr;
  QAction* acBringToBack = nullptr;
  QAction* acAlignLeft = nullptr;
  QAction* acAlignRight = nullptr;
  QAction* acAlignTop = nullptr;
  QAction* acAlignBottom = nullptr;
  QAction* acAlignCenter = nullptr;
  QAction* acAlignMiddle = nullptr;
  QAction* acDistributeHorizontally = nullptr;
  QAction* acDistributeVertically = nullptr;
  QAction* acDeleteObjects = nullptr;

  void OnChartsChartDataFetched(void* observer, const QString& notificationName, TDeverirHandle subject,
                                void* ccUserInfo, void* uiUserInfo);
  // Copied objects of this dashboard go on the clipboard in the private format beside plain text.
  void OnChartsObjectCopied(void* observer, const QString& notificationName, TDeverirHandle subject,
                            void* ccUserInfo, void* uiUserInfo);

  // Pastes what the clipboard holds onto the current page, the first that applies: dashboard
  // objects (only a non-empty block of at most the library's size in the private format), image
  // files, a bitmap, text.
  void PasteFromClipboard(bool flag);
  static bool IsPasteableImageFile(const QString& fileName);
  // The page view's right click: the library's menu for the page (context type 0).
  QMenu* PopupMenuObject = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateControls();
  QAction* ArrangeAction(const QString& caption, void (*entry)(TDeverirHandle, TDeverirHandle));
  void RebuildPageList();
  void RefreshPageInfo();
  void RefreshCurrentPage();
  void FillZoomMenu();
  void FillAutoRefreshMenu();
  void ZoomRatioChanged();
  void UpdateZoomCaption();

  TDVWorkspace* FDVWorkspace = nullptr;
  TVFView* FVFView = nullptr;
  QListWidget* FPageListFrame = nullptr;
  QLabel* FPageInfo = nullptr;
  QToolButton* btZoom = nullptr;
  QToolButton* btRefresh = nullptr;
  QMenu* PopupZoom = nullptr;
  QMenu* PopupMenuAutoRefresh = nullptr;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FDashboardHandle = 0;
  TDeverirHandle FDVDashboardHandle = 0;
  int FCurrentPageIndex = 0;
  bool FIsSettingCurrentPage = false;
  TCMChartsIntervalRefreshType FIntervalType = ChartsIntervalRefreshTypeNone;
  int64_t FCustomIntervalValue = 0;
  TCMChartsIntervalRefreshTimeUnit FCustomIntervalUnitType = ChartsIntervalRefreshTimeUnitMinute;
  int32_t FObserverID = -1;
  // Whether the form still exists when a step queued for it runs.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
