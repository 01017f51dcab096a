// The workspace window's commands whose menu entries this program hides: the creation dialogs,
// renaming and duplicating the object of a tab or of the list. They are reached through the
// window's methods.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceParts.h"

#include "chart/ChartsChartDesign.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "engine/CCDeverir.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsParameter.h"
#include "model/CMChartsDataSource.h"
#include "model/CMObject.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsNewObjectForms.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using WorkspaceFormShared::TBusyCursor;

// A lookup gives null unless the tab holds a designer of that kind, so the first hit answers. The
// result is 0 for a tab with none of the three, such as the object list's.
TDeverirHandle TChartsWorkspaceDesignForm::ObjectOfTab(int index) const
{
  if (const TChartsDataSourceDesignForm* dataSource = FTabs->DataSourceDesignOfTab(index))
    return dataSource->DataSourceHandle();
  if (const TChartsChartDesignForm* chart = FTabs->ChartDesignOfTab(index))
    return chart->ChartHandle();
  if (const TChartsDashboardDesignForm* dashboard = FTabs->DashboardDesignOfTab(index))
    return dashboard->DashboardHandle();
  return 0;
}

void TChartsWorkspaceDesignForm::acNewChartExecute()
{
  if (IsStartPageShown() || !FCSFormHandle)
    return;
  // The data source of the designer in front is proposed.
  TDeverirHandle dataSource = 0;
  // With the object list or a dashboard in front, dataSource stays 0 and the dialog gets no
  // proposal.
  const int active = FTabs->ActiveTab();
  if (const TChartsDataSourceDesignForm* design = FTabs->DataSourceDesignOfTab(active))
    dataSource = design->DataSourceHandle();
  else if (const TChartsChartDesignForm* chart = FTabs->ChartDesignOfTab(active))
    dataSource = chart->ObtainDataSourceHandle();
  TChartsNewChartForm form(this);
  {
    // The inner block ends the wait cursor before exec, which blocks until the dialog is closed.
    const TBusyCursor busy;
    form.PrepareShow(FCSFormHandle, dataSource);
  }
  form.exec();
}

void TChartsWorkspaceDesignForm::acNewDashboardExecute()
{
  if (IsStartPageShown() || !FCSFormHandle)
    return;
  TChartsNewDashboardForm form(this);
  {
    const TBusyCursor busy;
    form.PrepareShow(FCSFormHandle);
  }
  form.exec();
}

// Handle 0 stands for no existing parameter. EditParameterObject itself returns early when there
// is no form service.
void TChartsWorkspaceDesignForm::acNewParameterExecute() { EditParameterObject(0, false); }

void TChartsWorkspaceDesignForm::acRenameTabExecute()
{
  const int index = Tabs()->PopUpTab();
  // Index 0 is the object list's tab; it and a negative index give 0, so the command does nothing.
  const TDeverirHandle handle = index > 0 ? ObjectOfTab(index) : 0;
  if (!handle)
    return;
  // Only the listed charts and dashboards are renamed here; a data source keeps its name.
  for (TCMChartsObject* object : FObjects->Objects())
    if (object->CCHandle() == handle) {
      QString name;
      {
        // Read access ends with this block and is not held while the rename dialog waits for the
        // user.
        const TCMReadAccess access(*object);
        name = object->Name();
      }
      RenameChartsObjectForTab(handle, name);
      // The search must end here: the dialog has run an event loop, in which the object list may
      // have been refreshed.
      return;
    }
}

// Asks for a name, sets it on a worker and, after a refusal, calls itself with the refused text.
// If "Sales" is refused, the dialog opens again with "Sales", not with the name the object had
// before.
void TChartsWorkspaceDesignForm::RenameChartsObjectForTab(TDeverirHandle object, const QString& name)
{
  QString entered = name;
  if (WInputQuery(Translate(u"Rename"_s), Translate(u"Name"_s), entered) != mrOk)
    return;
  // The wrapper serves to tell the object's kind by the casts below and goes when the method
  // returns; the worker gets handles and the text, not the wrapper.
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(object));
  // A copy for the worker, because the main thread sets the member to 0 when it releases the
  // service.
  const TDeverirHandle service = FCSFormHandle;
  // Sets the name on the worker: whether the core library took it.
  std::function<bool()> setName;
  if (dynamic_cast<TCMChartsDataSource*>(wrapper.get()))
    setName = [service, object, entered] {
      return CCDeverir->chartsWorkspaceFormSetDataSourceName(service, object, entered);
    };
  else if (dynamic_cast<TCMChartsChart*>(wrapper.get()))
    setName = [service, object, entered] { return CCDeverir->chartsWorkspaceFormSetChartName(service, object, entered); };
  else if (dynamic_cast<TCMChartsDashboard*>(wrapper.get()))
    setName = [service, object, entered] {
      return CCDeverir->chartsWorkspaceFormSetDashboardName(service, object, entered);
    };
  // An object of another kind, a parameter for example, has no setter here and keeps its name.
  if (!setName)
    return;
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, object, entered, setName, formID] {
    const bool accepted = setName();
    // The answer returns to the main thread, where the form id is checked before the window is
    // used, as the window may have closed meanwhile. An accepted name needs no further step here.
    DeverirThreadCenter->Queue([this, object, entered, accepted, formID] {
      // A refused name is offered again to be corrected or given up.
      if (!accepted && IsFormIDAlive(formID))
        RenameChartsObjectForTab(object, entered);
    });
  });
}

void TChartsWorkspaceDesignForm::acDuplicateTabExecute()
{
  const int index = Tabs()->PopUpTab();
  if (const TDeverirHandle object = index > 0 ? ObjectOfTab(index) : 0)
    DuplicateObject(object);
}

// Copies a data source, chart, dashboard or parameter on a worker. The menu command passes the
// handle of a tab's object; 0 asks for the row selected in the list.
void TChartsWorkspaceDesignForm::DuplicateObject(TDeverirHandle object)
{
  if (!FCSFormHandle)
    return;
  // Without an object, the one selected row's, and its copy is not opened.
  const bool open = object != 0;
  // The flag above was taken before object changes here: a call with 0 and one selected row copies
  // that row with open still false. With no row or several selected, object stays 0 and nothing is
  // copied.
  if (!object && FObjects->SelectedCount() == 1)
    object = FObjects->SelectedHandle();
  if (!object)
    return;
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(object));
  const TDeverirHandle service = FCSFormHandle;
  // Stays empty for a kind not matched below, and then no worker starts. The lambdas capture plain
  // values, so the copying does not depend on the window staying open; the parameter's call takes
  // no open flag.
  std::function<void()> duplicate;
  if (dynamic_cast<TCMChartsDataSource*>(wrapper.get()))
    duplicate = [service, object, open] { CCDeverir->chartsWorkspaceFormDuplicateDataSource(service, object, open); };
  else if (dynamic_cast<TCMChartsChart*>(wrapper.get()))
    duplicate = [service, object, open] { CCDeverir->chartsWorkspaceFormDuplicateChart(service, object, open); };
  else if (dynamic_cast<TCMChartsDashboard*>(wrapper.get()))
    duplicate = [service, object, open] { CCDeverir->chartsWorkspaceFormDuplicateDashboard(service, object, open); };
  else if (dynamic_cast<TCMChartsParameter*>(wrapper.get()))
    duplicate = [service, object] { CCDeverir->chartsWorkspaceFormDuplicateParameter(service, object); };
  // The copy and its tab arrive through the core library's notifications.
  if (duplicate)
    DeverirThreadCenter->StartThread(std::move(duplicate));
}
