// The chart designer's panes and commands: the chart type sent, refresh, the core library's
// overlay and bars handed to their controllers, the header strip, the info pane, the view's
// right-click menu's place and commands and the theme.
#include "chart/ChartsChartDesign.h"

#include "chart/CollectionPanel.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/VFView.h"
#include "model/CMChartsChart.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "widgets/SortNestedListFrame.h"
#include "theme/ThemePalette.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int RightClickContextMenu = 1;

} // namespace

// --- Chart type and edits ---------------------------------------------------------------------

std::optional<QList<int32_t>> TChartsChartDesignForm::StripChartTypes() const
{
  return CCDeverir->chartsWorkspaceFormObtainSupportChartTypes(FWorkspaceDesignFormHandle, FChartHandle);
}

void TChartsChartDesignForm::UpdateChartType(int chartType) { FChartTypeStrip->Choose(chartType); }

// Sends the type on a worker thread while the controls are disabled, then queues their enabling
// back to the main thread. Nothing here shows the new type: OnChartsChartTypeChanged does that.
void TChartsChartDesignForm::SendChartType(int chartType)
{
  // What the worker needs is copied here, on the main thread. The form may be gone by the time the
  // core library returns, so the worker reads no member, and the form pointer is used only after
  // its ID was found alive.
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DisableControls();
  DeverirThreadCenter->StartThread([form = this, formID, service, chart, chartType] {
    CCDeverir->chartsWorkspaceFormUpdateChartType(service, chart, chartType);
    DeverirThreadCenter->Queue([form, formID] {
      // The check and the call share one queued body on the main thread, so the form cannot go
      // between them.
      if (IsFormIDAlive(formID))
        form->EnableControls();
    });
  });
}

// Asks the core library for the chart's data again, on a worker thread like SendChartType. The
// no-data bar follows from OnChartsChartDataFetched, which gets the row count.
void TChartsChartDesignForm::RefreshData()
{
  // A refresh asked for while the controls are disabled is dropped, not kept for later.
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

// --- Overlay and bars below the chart ---------------------------------------------------------

void TChartsChartDesignForm::ShowOverlayDialog(const QString& title, const QString& msg, int iconName,
                                               const QString& AButtonCaption, std::function<void()> AButtonOnClick)
{
  FOverlay->Show(title, msg, iconName, AButtonCaption, std::move(AButtonOnClick));
}

void TChartsChartDesignForm::CloseOverlayDialog() { FOverlay->Close(); }

bool TChartsChartDesignForm::IsShowingOverlayDialog() const { return FOverlay->IsShowing(); }

void TChartsChartDesignForm::UpdateNotificationBarError(const QString& AMessage, const QString& AUrl,
                                                        const QString& AUrlCaption,
                                                        const QList<TErrorBarAction>* AActionList)
{
  // A null action list means no actions and is passed on as an empty list.
  FNoticeBars->UpdateError(AMessage, AUrl, AUrlCaption, AActionList ? *AActionList : QList<TErrorBarAction>());
}

void TChartsChartDesignForm::CloseNotificationBarError() { FNoticeBars->CloseError(); }

// --- Header strip, info pane, menus, presentation ---------------------------------------------

void TChartsChartDesignForm::CreateInfoPane()
{
  auto* page = new QVBoxLayout(plInfoPageControl);
  page->setContentsMargins(0, 0, 0, 0);
  FGeneralInfoFrame = new TOrvantaGeneralInfoFrame(plInfoPageControl);
  FGeneralInfoFrame->setObjectName(u"FGeneralInfoFrame"_s);
  FGeneralInfoFrame->PrepareShow();
  FGeneralInfoFrame->ApplyTheme();
  // Both buttons trigger the form's actions instead of calling the methods behind them, so a
  // disabled action stops its button too.
  FGeneralInfoFrame->PresentButtonOnClickEvent = [this](QObject*) { acPresent->trigger(); };
  FGeneralInfoFrame->RefreshDataOnClickEvent = [this](QObject*) { acRefreshData->trigger(); };
  // As tall as its rows need: the page scrolls when the pane is shorter than them.
  const auto fitGeneralInfo = [this] { FGeneralInfoFrame->setFixedHeight(FGeneralInfoFrame->NeededHeight()); };
  // The needed height changes when the rows are laid out again, so the fit runs on each such
  // signal; the direct call below covers the time before the first one.
  connect(FGeneralInfoFrame->InfoFrame(), &TChartsObjectInfoFrame::RowsLaidOut, this, fitGeneralInfo);
  fitGeneralInfo();
  page->addWidget(FGeneralInfoFrame);
  FDependencyTrees = new TChartsChartDependencyTrees(*this, this);
  connect(FDependencyTrees, &TChartsChartDependencyTrees::DesignRequested, this,
          [this](TChartsDesignKind kind, TDeverirHandle object) { FHost->OpenObjectDesigner(kind, object); });
  FDependencyTrees->Create(plInfoPageControl);
  // The stretch takes the space left over, which keeps the info frame and the trees at the top of
  // a tall pane.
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
    // The read access covers only the copying into local strings; the lines are built and shown
    // after it has ended.
    const TCMReadAccess access(*FChart);
    name = FChart->GetName();
    created = FChart->GetCreateTime();
    modified = FChart->GetModifyTime();
    remarks = FChart->GetRemarks();
  }
  TCMInfoLines lines;
  // Each line is one text of translated caption, equals sign and value, so a remark of abc gives
  // Remarks=abc in English. An empty value still gets its line.
  for (const auto& [caption, value] : {std::pair{u"Created Date"_s, created}, std::pair{u"Modified Date"_s, modified},
                                       std::pair{u"Remarks"_s, remarks}})
    lines.append(TCMInfoLine{Translate(caption) + u'=' + value, 0, std::nullopt});
  FGeneralInfoFrame->UpdateInfo(name, acRefreshData->isVisible(), false, lines);
}

void TChartsChartDesignForm::VFViewRightClickMenu(const TVFDiagramRightClickParam& param)
{
  // Over a mark the core library describes the menu (context type 1); beside the marks the
  // view's own commands are offered.
  FRightClickMenu->Popup(FVFView->mapToGlobal(QPoint(param.popupPoint.x, param.popupPoint.y)),
                         param.clientContextType == RightClickContextMenu,
                         TDeverirHandle(reinterpret_cast<uintptr_t>(param.clientContext)));
}

QList<QAction*> TChartsChartDesignForm::ViewMenuCommands()
{
  QList<QAction*> commands = ObtainViewActionClients();
  // The zoom commands stand before Present, or last while Present is not offered.
  const qsizetype present = commands.indexOf(acPresent);
  // The index is fixed before the loop grows the list, so the zoom commands come out in the same
  // order with and without Present.
  const qsizetype at = present < 0 ? commands.size() : present;
  // Each insert at the same index pushes the earlier ones back, so the commands are named in
  // reverse: [A, Present] with at = 1 becomes [A, Reset, Present], then [A, Out, Reset, Present],
  // then [A, In, Out, Reset, Present].
  for (QAction* zoom : {acZoomReset, acZoomOut, acZoomIn})
    commands.insert(at, zoom);
  return commands;
}

void TChartsChartDesignForm::ApplyTheme()
{
  TDockableBaseForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  for (QWidget* panel : {plLeft, plRight, plClient, plHeaderView, plFilter, plChartType, plSetting, plChartProperties,
                         plInfoPageControl})
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  FChartTypeStrip->ApplyTheme();
  FNoticeBars->ApplyTheme(dark);
  FCriteriaBars->ApplyTheme();
}
