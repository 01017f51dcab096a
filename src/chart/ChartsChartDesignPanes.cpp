// The chart designer's panes and commands: the chart type sent, refresh, the
// overlay and the error bar, the bars below the chart, the header strip, the info pane, the
// view's right-click menu and the theme.
#include "chart/ChartsChartDesign.h"

#include "chart/CollectionPanel.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/VFView.h"
#include "forms/OverlayDialogPanel.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsRightClickMenuContext.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/ChartsRightClickMenu.h"
#include "widgets/ColorPicker.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "widgets/SortNestedListFrame.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The system's error icon identifier of the core library's responses.
constexpr int SystemErrorIcon = 32513;
constexpr int RightClickContextMenu = 1;

} // namespace

// --- Chart type and edits ---------------------------------------------------------------------

std::optional<QList<int32_t>> TChartsChartDesignForm::StripChartTypes() const
{
  return CCDeverir->chartsWorkspaceFormObtainSupportChartTypes(FWorkspaceDesignFormHandle, FChartHandle);
}

void TChartsChartDesignForm::UpdateChartType(int chartType) { FChartTypeStrip->Choose(chartType); }

void TChartsChartDesignForm::SendChartType(int chartType)
{
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DisableControls();
  DeverirThreadCenter->StartThread([form = this, formID, service, chart, chartType] {
    CCDeverir->chartsWorkspaceFormUpdateChartType(service, chart, chartType);
    DeverirThreadCenter->Queue([form, formID] {
      if (IsFormIDAlive(formID))
        form->EnableControls();
    });
  });
}

void TChartsChartDesignForm::RefreshData()
{
  if (!FControlsEnabled || !FChartHandle)
    return;
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DisableControls();
  DeverirThreadCenter->StartThread([form = this, formID, service, chart] {
    CCDeverir->chartsWorkspaceFormRefreshData(service, chart);
    DeverirThreadCenter->Queue([form, formID] {
      if (IsFormIDAlive(formID))
        form->EnableControls();
    });
  });
}

// --- Overlay and error bar --------------------------------------------------------------------

void TChartsChartDesignForm::ShowOverlayDialog(const QString& title, const QString& msg, int iconName,
                                               const QString& AButtonCaption, std::function<void()> AButtonOnClick)
{
  if (!FOverlayDialog)
    FOverlayDialog = new TOverlayDialogPanel(this);
  FOverlayDialog->ShowMessage(iconName == SystemErrorIcon, title, msg, AButtonCaption, std::move(AButtonOnClick));
}

void TChartsChartDesignForm::CloseOverlayDialog()
{
  if (FOverlayDialog && FOverlayDialog->CanClose())
    FOverlayDialog->hide();
}

bool TChartsChartDesignForm::IsShowingOverlayDialog() const
{
  // Shown is the overlay's own state: on a tab that is not the active one it is shown, though not
  // on screen, and the core library's completion must still close it.
  return FOverlayDialog && !FOverlayDialog->isHidden();
}

void TChartsChartDesignForm::UpdateNotificationBarError(const QString& AMessage, const QString& AUrl,
                                                        const QString& AUrlCaption,
                                                        const QList<TErrorBarAction>* AActionList)
{
  plNotificationBarError->hide();
  FNotificationBarErrorActionList = AActionList ? *AActionList : QList<TErrorBarAction>();
  QStringList captions;
  for (const TErrorBarAction& action : FNotificationBarErrorActionList)
    captions << action.first;
  FNotificationBarError->ShowErrorWithActions(AMessage, AUrl, AUrlCaption, captions, [this](const QString& caption) {
    NotificationBarErrorButtonClick(caption);
  });
  plNotificationBarError->setFixedHeight(FNotificationBarError->height());
  ShowBarBelowChart(plNotificationBarError, !AMessage.isEmpty());
  // A read that failed fetched no rows, but the chart is not empty: the error says why nothing
  // shows, and "no data" would tell the same failure a second time, wrongly.
  if (!AMessage.isEmpty())
    plNotificationBarNoData->hide();
}

void TChartsChartDesignForm::CloseNotificationBarError() { plNotificationBarError->hide(); }

void TChartsChartDesignForm::NotificationBarErrorButtonClick(const QString& caption)
{
  // Two actions of one caption: the first of them runs.
  TDeverirHandle action = 0;
  for (const TErrorBarAction& entry : FNotificationBarErrorActionList)
    if (entry.first == caption) {
      action = entry.second;
      break;
    }
  // The bar goes when its action starts: what the action leads to (a chart drawn, or a new error
  // with its own bar) may reach this tab before the action's worker has ended, and must stay.
  plNotificationBarError->hide();
  if (!action)
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  DeverirThreadCenter->StartThread(
    [service, action] { CCDeverir->chartsWorkspaceFormRunUIResponseAction(service, action); });
}

// A bar shown below the chart takes the first place below it.
void TChartsChartDesignForm::ShowBarBelowChart(QWidget* panel, bool show)
{
  auto* layout = static_cast<QVBoxLayout*>(plBottom->layout());
  layout->removeWidget(panel);
  layout->insertWidget(layout->indexOf(plDiagram) + 1, panel);
  panel->setVisible(show);
}

// --- Header strip, info pane, menus, presentation ---------------------------------------------

void TChartsChartDesignForm::CreateInfoPane()
{
  auto* page = new QVBoxLayout(plInfoPageControl);
  page->setContentsMargins(0, 0, 0, 0);
  FGeneralInfoFrame = new TOrvantaGeneralInfoFrame(plInfoPageControl);
  FGeneralInfoFrame->setObjectName(u"FGeneralInfoFrame"_s);
  FGeneralInfoFrame->PrepareShow();
  FGeneralInfoFrame->ApplyTheme();
  FGeneralInfoFrame->PresentButtonOnClickEvent = [this](QObject*) { acPresent->trigger(); };
  FGeneralInfoFrame->RefreshDataOnClickEvent = [this](QObject*) { acRefreshData->trigger(); };
  // As tall as its rows need: the page scrolls when the pane is shorter than them.
  const auto fitGeneralInfo = [this] { FGeneralInfoFrame->setFixedHeight(FGeneralInfoFrame->NeededHeight()); };
  connect(FGeneralInfoFrame->InfoFrame(), &TChartsObjectInfoFrame::RowsLaidOut, this, fitGeneralInfo);
  fitGeneralInfo();
  page->addWidget(FGeneralInfoFrame);
  FDependencyTrees = new TChartsChartDependencyTrees(*this, this);
  connect(FDependencyTrees, &TChartsChartDependencyTrees::DesignRequested, this,
          [this](TChartsDesignKind kind, TDeverirHandle object) { FHost->OpenObjectDesigner(kind, object); });
  FDependencyTrees->Create(plInfoPageControl);
  page->addStretch(1);
}

void TChartsChartDesignForm::RefreshHeaderInfo()
{
  if (!FChartHandle)
    return;
  laHeaderName->setText(CCDeverir->chartsWorkspaceFormObtainChartName(FWorkspaceDesignFormHandle, FChartHandle));
}

void TChartsChartDesignForm::RefreshGeneralInfo()
{
  if (!FChart)
    return;
  QString created, modified, remarks;
  QString name;
  {
    const TCMReadAccess access(*FChart);
    name = FChart->GetName();
    created = FChart->GetCreateTime();
    modified = FChart->GetModifyTime();
    remarks = FChart->GetRemarks();
  }
  TCMInfoLines lines;
  for (const auto& [caption, value] : {std::pair{u"Created Date"_s, created}, std::pair{u"Modified Date"_s, modified},
                                       std::pair{u"Remarks"_s, remarks}})
    lines.append(TCMInfoLine{Translate(caption) + u'=' + value, 0, std::nullopt});
  FGeneralInfoFrame->UpdateInfo(name, acRefreshData->isVisible(), false, lines);
}

void TChartsChartDesignForm::VFViewRightClickMenu(const TVFDiagramRightClickParam& param)
{
  // Over a mark the core library describes the menu (context type 1); beside the marks the
  // view's own commands are offered.
  FRightClickMenu->clear();
  const QPoint at = FVFView->mapToGlobal(QPoint(param.popupPoint.x, param.popupPoint.y));
  if (param.clientContextType != RightClickContextMenu) {
    FRightClickMenu->addActions(ObtainViewActionClients());
    FRightClickMenu->insertActions(acPresent, {acZoomIn, acZoomOut, acZoomReset});
    FRightClickMenu->popup(at);
    return;
  }
  const auto context = TDeverirHandle(reinterpret_cast<uintptr_t>(param.clientContext));
  if (context && FillRightClickMenu(FRightClickMenu, context,
                                    [this](TDeverirHandle action) { RightClickMenuItemClick(action); }) > 0)
    FRightClickMenu->popup(at);
}

void TChartsChartDesignForm::RightClickMenuItemClick(TDeverirHandle actionHandle)
{
  TCMChartsRightClickMenuAction action;
  action.setCCHandle(actionHandle);
  TCMChartsRightClickMenuActionColorInfo info;
  {
    const TCMReadAccess access(action);
    if (action.ActionType() == ChartsRightClickMenuActionTypeColor)
      info.setCCHandle(action.Info());
  }
  if (info.CCHandle()) {
    TColor color = 0;
    {
      const TCMReadAccess access(info);
      color = TColor(info.R()) + 256 * TColor(info.G()) + 65536 * TColor(info.B());
    }
    // The picker runs its own event loop, in which the tab may close.
    const QPointer<TChartsChartDesignForm> alive(this);
    const bool changed = PickRightClickActionColor(color);
    if (!alive)
      return;
    if (changed) {
      const TCMReadWriteAccess access(info);
      info.SetR(int32_t(color & 0xFF));
      info.SetG(int32_t((color >> 8) & 0xFF));
      info.SetB(int32_t((color >> 16) & 0xFF));
    }
  }
  CCDeverir->chartsWorkspaceFormRunRightClickAction(FWorkspaceDesignFormHandle, actionHandle);
}

bool TChartsChartDesignForm::PickRightClickActionColor(TColor& color)
{
  const QPointer<TColorPickerForm> picker = new TColorPickerForm(this);
  picker->OnGetColorSeriesTemplateCount = [this] {
    return CCDeverir->chartsWorkspaceFormObtainColorSeriesTemplateCount(FWorkspaceDesignFormHandle);
  };
  picker->OnGetColorSeriesValues = [this](TColorPickerForm*, unsigned index) {
    return CCDeverir->chartsWorkspaceFormObtainColorSeriesValues(FWorkspaceDesignFormHandle, index);
  };
  picker->PrepareShow(color, false, 100);
  if (const QScreen* screen = picker->screen())
    picker->move(screen->availableGeometry().center() - picker->rect().center());
  const bool accepted = picker->exec() == QDialog::Accepted;
  if (!picker)
    return false;
  const TColor picked = picker->ColorPicked() & 0xFFFFFF;
  delete picker.data();
  if (!accepted || picked == color)
    return false;
  color = picked;
  return true;
}

void TChartsChartDesignForm::ApplyTheme()
{
  TDockableBaseForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  for (QWidget* panel : {plLeft, plRight, plClient, plHeaderView, plFilter, plChartType, plSetting, plChartProperties,
                         plInfoPageControl})
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  FChartTypeStrip->ApplyTheme();
  for (TNotificationBar* bar : {FNotificationBarNoData, FNotificationBarCompatible, FNotificationBarError})
    bar->ApplyTheme(dark);
  FCriteriaBars->ApplyTheme();
}
