// The chart designer's side of its data filter, display filter and sort bars
// (TChartsChartCriteriaBars) and the chart's Apply and Discard. This program keeps the bars' panel
// and toggles hidden; the panes open through ShowDataFilterPane, ShowDisplayFilterPane and
// ShowSortPane.
#include "chart/ChartsChartDesign.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "widgets/ChartsInfoStatusPanel.h"

#include <QToolButton>

void TChartsChartDesignForm::CreateFilterSortBars()
{
  FCriteriaBars = new TChartsChartCriteriaBars(*this, plFilter);
  connect(FCriteriaBars, &TChartsChartCriteriaBars::PendingChanged, this, &TChartsChartDesignForm::UpdatePendingStatus);
}

THintPopoverManager* TChartsChartDesignForm::CriteriaHintPopovers()
{
  return FHost ? FHost->HintPopoverManager() : nullptr;
}

// Once the chart and its form service are known: the bars' set-up and the strip's Apply and
// Discard.
void TChartsChartDesignForm::PrepareFilterSortBars()
{
  FCriteriaBars->Prepare();
  FInfoStatusPanel->OnApply = [this](QObject*) { ApplyChanges(); };
  FInfoStatusPanel->OnDiscard = [this](QObject*) { DiscardPendingChanges(); };
  FInfoStatusPanel->UpdatePendingApplyStatus(QString(), false, false);
}

void TChartsChartDesignForm::RefreshFilterSortFieldLists()
{
  FDataSourceList->UpdateDesignButton();
  FCriteriaBars->RefreshFieldLists();
}

void TChartsChartDesignForm::UpdateInfoStatusToolBarStates(bool hasToApply)
{
  FInfoStatusPanel->UpdateToolBarStates(FCriteriaBars->ToolBarStates(hasToApply));
}

// Apply and discard run on a worker with the controls disabled; the bars, the shelves and the
// chart follow from what the core library posts.
void TChartsChartDesignForm::RunPendingCommand(bool apply)
{
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DisableControls();
  DeverirThreadCenter->StartThread([this, formID, service, chart, apply] {
    if (apply)
      CCDeverir->chartsWorkspaceFormApplyChanges(service, chart);
    else
      CCDeverir->chartsWorkspaceFormDiscardPendingChanges(service, chart);
    DeverirThreadCenter->Queue([this, formID] {
      if (!IsFormIDAlive(formID))
        return;
      EnableControls();
      UpdateCriteriaStatus({true, true, true});
    });
  });
}

void TChartsChartDesignForm::ApplyChanges() { RunPendingCommand(true); }
void TChartsChartDesignForm::DiscardPendingChanges() { RunPendingCommand(false); }
