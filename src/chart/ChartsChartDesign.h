// The chart designer tab: one tab of a workspace window per open chart. It holds no chart model:
// the chart lives in the core library, the tab holds the chart's and the workspace window's
// form-service handles, sends its edits (the chart type, a refresh) through the facade on a
// worker and redraws from the notifications that follow. The chart is drawn by the view library
// into a TVFView bound to the diagram that the core library built for the chart.
//
// What the user sees is the chart view, the notification bars below it, the chart-type strip,
// the header strip with its refresh button, the status bar and the info pane on the right; the
// left pane (data source choice) is built and kept current but hidden.
//
// Opening runs as a chain: PrepareShow binds the view, registers the observers and starts a
// worker that waits until the tab is first shown; a main-thread step fills the strip; a second
// worker opens the chart's design in the core library; a last main-thread step shows the view
// when the open succeeded. Every step that comes back checks the form identity first.
//
// Threads: the notification handlers run on the posting thread and touch no control; everything
// else runs on the main thread.
#pragma once

#include "chart/ChartsChartCriteriaBars.h"
#include "chart/ChartsChartDataSourceList.h"
#include "chart/ChartsChartDependencyTrees.h"
#include "chart/ChartsChartNoticeBars.h"
#include "chart/ChartsChartOverlay.h"
#include "chart/ChartsChartPaneToggles.h"
#include "chart/ChartsChartTypeStrip.h"
#include "chart/ChartsChartViewMenu.h"
#include "forms/DockableBaseForm.h"
#include "model/NotificationHandlers.h"
#include "widgets/ChartsDesignerHost.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QPushButton;
class QStatusBar;
class QToolButton;
class TCollectionFrameMetricHost;
class TChartsFieldTree;
class QTreeView;
class TChartsInfoStatusPanel;
class TCollectionPanel;
class TOrvantaGeneralInfoFrame;
class TCMChartsChart;
class TControlFrame;
class TDeverirEvent;
class TFilterNestedListFrame;
class TSortNestedListFrame;
class TNotificationBar;
class TOverlayDialogPanel;
class TVFContext;
class TVFDiagram;
class TVFView;
struct TVFDiagramRightClickParam;

class TChartsChartDesignForm : public TDockableBaseForm,
                               public TNotificationTarget,
                               private TChartsChartDependencyTreesHost,
                               private TChartsChartTypeStripHost,
                               private TChartsChartCriteriaBarsHost,
                               private TChartsChartDataSourceListHost,
                               private TChartsChartViewMenuHost {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsChartDesignForm)
public:
  // An action of the error bar: its caption and the core library's action.
  using TErrorBarAction = QPair<QString, TDeverirHandle>;

  // AOwner: the workspace window, which the open chain marks busy while its workers run; host:
  // what the tab may ask of that window, which outlives the tab.
  TChartsChartDesignForm(QWidget* AOwner, TChartsDesignerHost& host);
  ~TChartsChartDesignForm() override;

  // Binds the view to the chart's diagram, registers the observers and starts the open. With no
  // context the tab makes its own, which it owns.
  void PrepareShow(TVFContext* VFContext, TDeverirHandle VFDiagramHandle, TDeverirHandle ChartHandle,
                   TDeverirHandle WorkspaceDesignFormHandle);
  TDeverirHandle ObtainDataSourceHandle() const;
  // The items of the tab's View menu, for the workspace window's main menu.
  QList<QAction*> ObtainViewActionClients();
  void ApplyTheme() override;
  void SetupControls() override;
  void BuildTitleCaption() override;

  // The core library's requests for the user's attention (the workspace window calls them).
  void ShowOverlayDialog(const QString& title, const QString& msg, int iconName, const QString& AButtonCaption,
                         std::function<void()> AButtonOnClick);
  void CloseOverlayDialog();
  bool IsShowingOverlayDialog() const;
  void UpdateNotificationBarError(const QString& AMessage, const QString& AUrl, const QString& AUrlCaption,
                                  const QList<TErrorBarAction>* AActionList);
  void CloseNotificationBarError();

  // Edits through the core library on a worker.
  void UpdateChartType(int chartType);
  void RefreshData();

  TDeverirHandle ChartHandle() const { return FChartHandle; }
  // The window's memory of the dialogs the tab opens.
  TChartsFormSessionInfoSaveLoadManager& ChartsFormSessionInfoSaveLoadManager() const
  {
    return FHost->ChartsFormSessionInfoSaveLoadManager();
  }
  int CurrentChartType() const { return FChartTypeStrip->Current(); }
  TVFView* VFView() const { return FVFView; }
  TCollectionPanel* ChartTypePanel() const { return FChartTypeStrip->Panel(); }
  // The metric shelves above the chart.
  TCollectionFrameMetricHost* MetricShelves() const { return FMetricHost.get(); }
  // The fields of the chart's data source in the (hidden) left pane; read again when the data
  // source changes.
  TChartsFieldTree* FieldTree() const { return vtFields; }
  QWidget* LeftPane() const { return plLeft; }
  TNotificationBar* NotificationBarError() const { return FNoticeBars->ErrorBar(); }
  TNotificationBar* NotificationBarNoData() const { return FNoticeBars->NoDataBar(); }
  TNotificationBar* NotificationBarCompatible() const { return FNoticeBars->CompatibleBar(); }
  QWidget* DiagramPanel() const { return plDiagram; }
  QWidget* ErrorBarPanel() const { return FNoticeBars->ErrorBarPanel(); }
  TOverlayDialogPanel* OverlayDialog() const { return FOverlay->Panel(); }
  QWidget* NoDataBarPanel() const { return FNoticeBars->NoDataBarPanel(); }
  QWidget* CompatibleBarPanel() const { return FNoticeBars->CompatibleBarPanel(); }
  QAction* RefreshDataAction() const { return acRefreshData; }
  QAction* PresentAction() const { return acPresent; }
  // The Using and Used By trees of the info pane.
  QTreeView* UsingTree() const;
  QTreeView* UsedByTree() const;
  // The header strip: refresh, present and the pending changes of the chart.
  TChartsInfoStatusPanel* InfoStatusPanel() const { return FInfoStatusPanel; }
  // Whether the controls are enabled between edits.
  bool ControlsEnabled() const { return FControlsEnabled; }
  // Whether the open chain has ended (the chart design opened and the controls are enabled).
  bool IsOpened() const { return FOpened; }
  // The pane widths kept in the registry: saved when a splitter moved, loaded when prepared.
  void SavePaneSizes() { FPaneToggles->SavePaneSizes(); }
  void LoadPaneSizes() { FPaneToggles->LoadPaneSizes(); }
  QWidget* RightPane() const { return plRight; }
  QWidget* HeaderStrip() const { return plHeaderView; }
  QWidget* InfoPane() const { return plInfoPageControl; }
  // The chart's property panel (in plChartProperties, which stays hidden); nil before the open
  // chain has built it.
  TControlFrame* ControlFrame() const;
  QWidget* ChartPropertiesPanel() const { return plChartProperties; }
  // Sends the property panel's held edit now; before the chart is saved or applied.
  void PostPendingChanges();
  QAction* ShowRightPanelAction() const { return FPaneToggles->ShowRightPanelAction(); }
  QMenuBar* MainMenuBar() const { return ActionMainMenuBar; }
  // The data filter, display filter and sort bars in plFilter (ChartsChartDesignBars.cpp): the
  // chart's own lists, pending until applied. This program keeps plFilter and the strip's
  // toggles hidden; the panes open here.
  TFilterNestedListFrame* DataFilterFrame() const { return FCriteriaBars->DataFilter(); }
  TFilterNestedListFrame* DisplayFilterFrame() const { return FCriteriaBars->DisplayFilter(); }
  TSortNestedListFrame* SortFrame() const { return FCriteriaBars->Sort(); }
  QWidget* FilterPanel() const { return plFilter; }
  void ShowDataFilterPane(bool show) { FCriteriaBars->ShowBar(TChartsChartCriteriaBars::ccDataFilter, show); }
  void ShowDisplayFilterPane(bool show) { FCriteriaBars->ShowBar(TChartsChartCriteriaBars::ccDisplayFilter, show); }
  void ShowSortPane(bool show) { FCriteriaBars->ShowBar(TChartsChartCriteriaBars::ccSort, show); }
  // The bars' field lists read again and the bars bound to the chart's lists, then validated.
  void RefreshAndValidateFilterSortFrame() { FCriteriaBars->RefreshAndValidate(); }
  // The validity and pending state of the flagged criteria (data filter, display filter, sort),
  // asked on a worker; done runs after. Nothing at all, done neither, when none is flagged.
  void UpdateCriteriaStatus(std::array<bool, 3> flags, std::function<void()> done = {})
  {
    FCriteriaBars->UpdateStatus(flags, std::move(done));
  }
  // The chart's pending criteria applied or discarded, on a worker.
  void ApplyChanges();
  void DiscardPendingChanges();

  // The control that had the focus when the tab was left or an overlay came over it.
  QPointer<QWidget> FLastActiveControl;

  // Notification handlers, found by name ("On" + the notification's name).
  void OnChartsDataSourceBeginOperation(void* observer, const QString& notificationName, TDeverirHandle subject,
                                        void* ccUserInfo, void* uiUserInfo);
  void OnChartsDataSourceEndOperation(void* observer, const QString& notificationName, TDeverirHandle subject,
                                      void* ccUserInfo, void* uiUserInfo);
  void OnChartsDataSourceModeChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                     void* ccUserInfo, void* uiUserInfo);
  void OnChartsObjectNameChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);
  void OnChartsObjectAdded(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                           void* uiUserInfo);
  void OnChartsObjectDeleted(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                             void* uiUserInfo);
  void OnChartsFieldSortTypeChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                    void* ccUserInfo, void* uiUserInfo);
  void OnChartsChartMetricChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                  void* ccUserInfo, void* uiUserInfo);
  void OnChartsChartTypeChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                void* ccUserInfo, void* uiUserInfo);
  void OnChartsChartDataSourceChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                      void* ccUserInfo, void* uiUserInfo);
  void OnChartsChartDataFetched(void* observer, const QString& notificationName, TDeverirHandle subject,
                                void* ccUserInfo, void* uiUserInfo);
  void OnChartsChartCompatibleStateChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                           void* ccUserInfo, void* uiUserInfo);
  void OnChartsObjectRelationFetched(void* observer, const QString& notificationName, TDeverirHandle subject,
                                     void* ccUserInfo, void* uiUserInfo);
  void OnChartsObjectDirtyStatusChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                        void* ccUserInfo, void* uiUserInfo);
  void OnChartsSQLCriteriaChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                  void* ccUserInfo, void* uiUserInfo);
  void OnChartsObjectValidityChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                     void* ccUserInfo, void* uiUserInfo);

signals:
  // The header strip shows the pending state and the bars' states asked last.
  void PendingStatusShown();

protected:
  void DoShow() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  friend class TCollectionFrameMetricHost;
  // The one chart type without a sort.
  static constexpr int ChartTypeTreemap = 15;
  void FormCreate();
  bool RefreshOffered() const;
  void CreateLayout();
  void CreateActions();
  void CreateInfoPane();
  void SetLocalization();
  void AddObserver(const QString& name, TDeverirHandle subject);
  void RegisterDataSourceObservers(TDeverirHandle dataSource);
  void StartOpenChain();
  void OpenStepStrip();
  void OpenStepDone(bool opened);
  void PreparePropertyPanel();
  std::optional<QList<int32_t>> StripChartTypes() const override;
  // The chart takes the type chosen in the strip, on a worker.
  void SendChartType(int chartType);
  void DisableControls();
  void EnableControls();
  // The header strip's pending message with its Apply and Discard buttons, asked on a worker.
  void UpdatePendingStatus();
  void RefreshHeaderInfo();
  void RefreshGeneralInfo();
  // Commands (ChartsChartDesignCommands.cpp).
  void CreateCommands();
  void CreatePanes();
  void ForwardToHost(TWindowAction action);
  void HideTab();
  bool DataSourceIsArchived();
  // Offers Refresh Data, or shows the data as archived, by the mode of the chart's data source.
  void UpdateRefreshOffer();
  void VFViewRightClickMenu(const TVFDiagramRightClickParam& param);
  // The right-click menu's host side.
  TDeverirHandle ViewMenuService() const override { return FWorkspaceDesignFormHandle; }
  QList<QAction*> ViewMenuCommands() override;
  void PresentChartDashboard();
  void PresentFormCloseQuery(bool& CanClose);
  void ClosePresentation();
  TDeverirHandle DependencyFormService() const override { return FWorkspaceDesignFormHandle; }
  // The bars' host side and the chart's pending criteria (ChartsChartDesignBars.cpp).
  TDeverirHandle CriteriaService() const override { return FWorkspaceDesignFormHandle; }
  TDeverirHandle CriteriaChart() const override { return FChartHandle; }
  TDeverirHandle CriteriaDataSource() const override { return ObtainDataSourceHandle(); }
  uint32_t CriteriaFormID() const override { return FormID(); }
  // The data source list's host side.
  TDeverirHandle DataSourceListService() const override { return FWorkspaceDesignFormHandle; }
  TDeverirHandle DataSourceListChart() const override { return FChartHandle; }
  uint32_t DataSourceListFormID() const override { return FormID(); }
  THintPopoverManager* CriteriaHintPopovers() override;
  void CreateFilterSortBars();
  void PrepareFilterSortBars();
  void RefreshFilterSortFieldLists();
  void UpdateInfoStatusToolBarStates(bool hasToApply);
  void RunPendingCommand(bool apply);
  // Queues body to the main thread, to run only while this tab lives.
  void QueueWhileAlive(std::function<void(TChartsChartDesignForm*)> body);

  QObject* FOwner = nullptr;
  TChartsDesignerHost* FHost = nullptr;
  // The show gate of the open chain, shared with its first worker, which may outlive the tab;
  // FClosed tells that worker that the tab went before it was shown.
  std::shared_ptr<TDeverirEvent> FChartPrepareShowEvent;
  std::shared_ptr<std::atomic<bool>> FClosed;
  // Whether the first worker's busy mark of the window is still to be ended.
  std::shared_ptr<std::atomic<bool>> FShowMarkPending;
  TDeverirHandle FChartHandle = 0;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  std::unique_ptr<TCMChartsChart> FChart;
  TVFContext* FOwnVFContext = nullptr;
  std::unique_ptr<TVFDiagram> FVFDiagram;
  TVFView* FVFView = nullptr;
  QPointer<TControlFrame> FControlFrame;
  TDeverirHandle FDashboardHandleForPresent = 0;
  bool FControlsEnabled = true;
  bool FOpened = false;
  bool FObserversRegistered = false;

  QWidget* plLeft = nullptr;
  TChartsChartDataSourceList* FDataSourceList = nullptr;
  TChartsFieldTree* vtFields = nullptr;
  QWidget* plClient = nullptr;
  QWidget* plHeaderView = nullptr;
  QLabel* laHeaderName = nullptr;
  TChartsInfoStatusPanel* FInfoStatusPanel = nullptr;
  QWidget* plFilter = nullptr;
  TChartsChartCriteriaBars* FCriteriaBars = nullptr;
  QWidget* plChartType = nullptr;
  QWidget* plSetting = nullptr;
  QWidget* plBottom = nullptr;
  QWidget* plDiagram = nullptr;
  QWidget* plRight = nullptr;
  QWidget* plChartProperties = nullptr;
  QWidget* plInfoPageControl = nullptr;
  TOrvantaGeneralInfoFrame* FGeneralInfoFrame = nullptr;
  QStatusBar* TntStatusBar1 = nullptr;
  QToolButton* btStatusBarPresent = nullptr;

  QAction* acRefreshData = nullptr;
  QMenuBar* ActionMainMenuBar = nullptr;
  QSplitter* FBodySplitter = nullptr;
  QAction* acPresent = nullptr;
  QAction* acZoomIn = nullptr;
  QAction* acZoomOut = nullptr;
  QAction* acZoomReset = nullptr;
  QMenu* FViewMenu = nullptr;
  TChartsChartViewMenu* FRightClickMenu = nullptr;

  TChartsChartTypeStrip* FChartTypeStrip = nullptr;
  std::unique_ptr<TCollectionFrameMetricHost> FMetricHost;
  TChartsChartOverlay* FOverlay = nullptr;
  TChartsChartNoticeBars* FNoticeBars = nullptr;
  TChartsChartPaneToggles* FPaneToggles = nullptr;
  TChartsChartDependencyTrees* FDependencyTrees = nullptr;
};
