// The workspace window: the design tabs and the record of the open tabs.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "chart/ChartsChartDesign.h"
#include "workspace/ChartsChartDesignOpening.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "platform/DeverirRegistry.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesignOpening.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspacePrinting.h"
#include "workspace/DVWorkspace.h"

#include <QGridLayout>
#include <QTreeView>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

// --- Design tabs -----------------------------------------------------------------------------

int TChartsWorkspaceDesignForm::FindTabIndexOfObject(TDeverirHandle handle) const
{
  if (!handle)
    return -1;
  for (int index = 1; index < DeverirRkSmartTabs->Count(); ++index)
    if (auto* form = qobject_cast<TChartsDesignTabForm*>(DeverirRkSmartTabs->Model().TabObject(index)))
      if (form->ObjectHandle() == handle)
        return index;
  return -1;
}

TChartsDesignTabForm* TChartsWorkspaceDesignForm::OpenDesignTab(int kind, TDeverirHandle handle)
{
  if (!handle || !FCSFormHandle)
    return nullptr;
  if (CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(FCSFormHandle, handle) ==
      JsonForwardCompatibleStateFullyIncompatible) {
    WShowError(CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FCSFormHandle, handle));
    return nullptr;
  }
  QString name;
  TChartsDesignKind designKind = TChartsDesignKind::DataSource;
  switch (kind) {
  case ObjectKindChart:
    name = CCDeverir->chartsWorkspaceFormObtainChartName(FCSFormHandle, handle);
    designKind = TChartsDesignKind::Chart;
    break;
  case ObjectKindDashboard:
    name = CCDeverir->chartsWorkspaceFormObtainDashboardName(FCSFormHandle, handle);
    designKind = TChartsDesignKind::Dashboard;
    break;
  default:
    name = CCDeverir->chartsWorkspaceFormObtainDataSourceName(FCSFormHandle, handle);
    break;
  }
  auto* form = new TChartsDesignTabForm(this, designKind, handle, name);
  if (designKind == TChartsDesignKind::Chart)
    OpenChartDesignInTab(form, this, FDesignerHost, FCSFormHandle, handle);
  else if (designKind == TChartsDesignKind::Dashboard) {
    if (auto* dashboard = OpenDashboardDesignInTab(form, this, FDesignerHost, FCSFormHandle, handle))
      connect(dashboard, &TChartsDashboardDesignForm::ControlChange, this, [this] { DesignFormControlChange(); });
    // The window's dashboard workspace of this form service, made with the first dashboard tab.
    auto* workspace = findChild<TDVWorkspace*>(u"DVWorkspace%1"_s.arg(FCSFormHandle), Qt::FindDirectChildrenOnly);
    if (workspace && !workspace->OnOpenURL)
      InstallDashboardWorkspaceCallbacks(this, workspace);
  }
  return form;
}

void TChartsWorkspaceDesignForm::DockDesignForm(TChartsDesignTabForm* form)
{
  if (!form)
    return;
  form->setWindowFlags(Qt::Widget);
  form->setParent(plDockHost);
  static_cast<QGridLayout*>(plDockHost->layout())->addWidget(form, 0, 0);
  form->show();
  const int index = FShowTabAtIndex;
  FShowTabAtIndex = -1;
  if (index != -1 && index < DeverirRkSmartTabs->Count()) {
    DeverirRkSmartTabs->InsertObj(index, form->windowTitle(), form, TSmartTabsModel::NoColor);
    DeverirRkSmartTabs->SetActiveTab(index);
  } else {
    DeverirRkSmartTabs->AddObject(form->windowTitle(), form, TSmartTabsModel::NoColor);
    DeverirRkSmartTabs->SetActiveTab(DeverirRkSmartTabs->Count() - 1);
  }
}

void TChartsWorkspaceDesignForm::OpenChartObject(TDeverirHandle handle)
{
  const int index = FindTabIndexOfObject(handle);
  if (index > 0)
    DeverirRkSmartTabs->SetActiveTab(index);
  else
    DockDesignForm(OpenDesignTab(ObjectKindChart, handle));
}

void TChartsWorkspaceDesignForm::OpenDashboardObject(TDeverirHandle handle)
{
  const int index = FindTabIndexOfObject(handle);
  if (index > 0)
    DeverirRkSmartTabs->SetActiveTab(index);
  else
    DockDesignForm(OpenDesignTab(ObjectKindDashboard, handle));
}

void TChartsWorkspaceDesignForm::OpenDataSourceObject(TDeverirHandle handle)
{
  const int index = FindTabIndexOfObject(handle);
  if (index > 0)
    DeverirRkSmartTabs->SetActiveTab(index);
  else
    DockDesignForm(OpenDesignTab(ObjectKindDataSource, handle));
}

// A designer keeps the control that had the focus when its tab was left and gets it back when its
// tab returns; the object list takes the focus on its own tab, where the right pane shows.
void TChartsWorkspaceDesignForm::TabChanged()
{
  const int active = DeverirRkSmartTabs->ActiveTab();
  const int previous = std::exchange(FPreviousActiveTab, active);
  if (previous != active && previous > 0 && previous < DeverirRkSmartTabs->Count())
    if (TChartsChartDesignForm* chart = ChartDesignOfTab(previous)) {
      QWidget* focused = focusWidget();
      if (!focused)
        chart->FLastActiveControl = nullptr;
      else if (chart->isAncestorOf(focused))
        chart->FLastActiveControl = focused;
    }
  if (active > 0) {
    if (TChartsChartDesignForm* chart = ChartDesignOfTab(active); chart && previous != active) {
      QWidget* control = chart->FLastActiveControl;
      if (control && focusWidget() != control && CanFocusControlWithin(chart, control) && control->window() == this)
        control->setFocus();
    }
    plRight->hide();
    return;
  }
  if (ListView()->isVisible())
    ListView()->setFocus();
  plRight->setVisible(Action(TWindowAction::acShowRightPanel)->isChecked());
}

void TChartsWorkspaceDesignForm::CloseForm(int tabIndex)
{
  if (tabIndex <= 0 || tabIndex >= DeverirRkSmartTabs->Count())
    return;
  auto* form = qobject_cast<TChartsDesignTabForm*>(DeverirRkSmartTabs->Model().TabObject(tabIndex));
  if (!form || !form->ObjectHandle())
    return;
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle handle = form->ObjectHandle();
  DeverirThreadCenter->StartThread(
    [service, handle] { CCDeverir->chartsWorkspaceFormCloseObjectDesign(service, handle); });
}

void TChartsWorkspaceDesignForm::acCloseAllTabsExecute()
{
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([service] { CCDeverir->chartsWorkspaceFormCloseAllObjectsDesign(service); });
}

void TChartsWorkspaceDesignForm::CloseDesignTab(int index) { DeleteTabAndForm(DeverirRkSmartTabs, index); }

void TChartsWorkspaceDesignForm::CloseTabOfObject(TDeverirHandle handle)
{
  const int index = FindTabIndexOfObject(handle);
  if (index > 0)
    CloseDesignTab(index);
}

void TChartsWorkspaceDesignForm::DesignFormControlChange()
{
  RefreshCaption();
  DeverirRkSmartTabs->update();
}

bool TChartsWorkspaceDesignForm::ObtainWorkspaceRegistryKey(QString& key)
{
  key = ChartsWorkspaceKey;
  if (IsStartPageShown() || !FCSFormHandle)
    return false;
  const QString hash = CCDeverir->chartsWorkspaceFormObtainChartsWorkspaceHashedPath(FCSFormHandle);
  // Without a hash every workspace would share one record.
  if (hash.isEmpty())
    return false;
  key += u"\\"_s + hash;
  return true;
}

void TChartsWorkspaceDesignForm::SaveOpenedTabs()
{
  QString key;
  if (!ObtainWorkspaceRegistryKey(key))
    return;
  TDeverirRegistry registry;
  const QString tabsKey = key + u"\\OpenedTabs"_s;
  registry.DeleteKey(tabsKey);
  if (DeverirRkSmartTabs->Count() <= 1)
    return;
  if (!registry.OpenKey(tabsKey, true))
    return;
  registry.WriteDword(u"ActiveTabIndex"_s, uint32_t(DeverirRkSmartTabs->ActiveTab()));
  for (int index = 1; index < DeverirRkSmartTabs->Count(); ++index) {
    TDeverirRegistry tab;
    if (!tab.OpenKey(tabsKey + u"\\"_s + QString::number(index), true))
      continue;
    tab.WriteString(u"Name"_s, DeverirRkSmartTabs->GetTabName(index));
    if (auto* form = qobject_cast<TChartsDesignTabForm*>(DeverirRkSmartTabs->Model().TabObject(index))) {
      if (form->Kind() == TChartsDesignKind::Chart)
        tab.WriteString(u"Type"_s, u"chart"_s);
      else if (form->Kind() == TChartsDesignKind::Dashboard)
        tab.WriteString(u"Type"_s, u"dashboard"_s);
    }
  }
}

void TChartsWorkspaceDesignForm::RestoreOpenedTabs()
{
  QString key;
  if (!ObtainWorkspaceRegistryKey(key))
    return;
  if (IsSampleWorkspace()) {
    const QStringList dashboards = ObtainDashboardList();
    if (!dashboards.isEmpty())
      for (TCMChartsObject* object : FObjects->Objects())
        if (dynamic_cast<TCMChartsDashboard*>(object) && object->FName_Cache == dashboards.first()) {
          OpenDashboardObject(object->CCHandle());
          break;
        }
    return;
  }
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(key + u"\\OpenedTabs"_s))
    return;
  // Each tab's record is named by its position: the active one is read by its number, as key
  // names listed in text order would put "10" before "2".
  const int active = int(registry.ReadDword(u"ActiveTabIndex"_s).value_or(0));
  if (active < 1)
    return;
  TDeverirRegistry entry;
  if (!entry.OpenKeyReadOnly(key + u"\\OpenedTabs\\"_s + QString::number(active)))
    return;
  const QString name = entry.ReadString(u"Name"_s).value_or(QString());
  const QString type = entry.ReadString(u"Type"_s).value_or(QString());
  for (TCMChartsObject* object : FObjects->Objects()) {
    QString objectName;
    {
      TCMReadAccess access(*object);
      objectName = object->GetStringProperty(0);
    }
    if (objectName != name)
      continue;
    if (type == u"chart"_s && dynamic_cast<TCMChartsChart*>(object)) {
      OpenChartObject(object->CCHandle());
      return;
    }
    if (type == u"dashboard"_s && dynamic_cast<TCMChartsDashboard*>(object)) {
      OpenDashboardObject(object->CCHandle());
      return;
    }
  }
}

QStringList TChartsWorkspaceDesignForm::ObtainDashboardList()
{
  QList<TCMChartsObject*> dashboards;
  for (TCMChartsObject* object : FObjects->Objects())
    if (dynamic_cast<TCMChartsDashboard*>(object))
      dashboards.append(object);
  const auto rank = [](TCMJsonForwardCompatibleState state) {
    switch (state) {
    case JsonForwardCompatibleStateCompatible:
      return 0;
    case JsonForwardCompatibleStatePartiallyIncompatible:
      return 1;
    case JsonForwardCompatibleStateFullyIncompatible:
      return 2;
    default:
      return 3;
    }
  };
  std::stable_sort(dashboards.begin(), dashboards.end(), [&rank](TCMChartsObject* a, TCMChartsObject* b) {
    if (rank(a->FCompatibleState_Cache) != rank(b->FCompatibleState_Cache))
      return rank(a->FCompatibleState_Cache) < rank(b->FCompatibleState_Cache);
    return a->FName_Cache < b->FName_Cache;
  });
  QStringList names;
  for (TCMChartsObject* object : std::as_const(dashboards))
    names.append(object->FName_Cache);
  return names;
}
