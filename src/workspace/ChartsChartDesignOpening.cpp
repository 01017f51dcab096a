/*
 * Makes a chart's designer, prepares it and hands it to the tab as the last step, so a preparation
 * that fails leaves the tab's content untouched.
 */
#include "workspace/ChartsChartDesignOpening.h"

#include "chart/ChartsChartDesign.h"
#include "engine/CCDeverir.h"
#include "engine/LibVF.h"
#include "forms/WDialogs.h"
#include "workspace/ChartsDesignTabForm.h"

#include <exception>

TChartsChartDesignForm* OpenChartDesignInTab(TChartsDesignTabForm* tab, QWidget* workspaceWindow,
                                             TChartsDesignerHost& host, TDeverirHandle workspaceDesignFormHandle,
                                             TDeverirHandle chart)
{
  // Without the view library there is nothing to draw the chart with: the tab keeps showing
  // the chart's name.
  if (!tab || LibVFLoadState() != lsLoaded)
    return nullptr;
  const TDeverirHandle diagram = CCDeverir->chartsWorkspaceFormObtainDiagram(workspaceDesignFormHandle, chart);
  auto* form = new TChartsChartDesignForm(workspaceWindow, host);
  try {
    form->PrepareShow(nullptr, diagram, chart, workspaceDesignFormHandle);
  } catch (const std::exception& error) {
    // The tab has not been given the form yet, so it is deleted here; the message stays readable
    // afterwards, as the exception lives until the handler ends.
    delete form;
    WShowError(QString::fromUtf8(error.what()));
    return nullptr;
  }
  tab->SetContent(form);
  return form;
}
