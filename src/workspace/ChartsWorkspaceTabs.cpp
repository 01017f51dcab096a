/*
 * Runs the workspace window's tab strip: tab 0 is the pinned object list, and the tabs from 1 up
 * each hold the designer of one chart, dashboard or data source, found by its object handle.
 * Opening goes through OpenObject, which activates an existing tab or builds a designer and docks
 * it. Closing goes in steps: unsaved data source editors are asked first, then EndDesigns has a
 * worker tell the core library, and the tab itself is taken away later through CloseTabOfObject.
 * FEnding and FOpenAfterEnd bridge that gap, so that an object opened while its design is ending
 * is opened again once the end is done.
 */
#include "workspace/ChartsWorkspaceTabs.h"

#include "chart/ChartsChartDesign.h"
#include "core/Localization.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/LibccBaseForm.h"
#include "forms/WDialogs.h"
#include "forms/WindowBaseForm.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMObjectNotificationInfo.h"
#include "platform/DeverirRegistry.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsChartDesignOpening.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDashboardDesignOpening.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/WorkspaceWindowActions.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

TChartsWorkspaceTabs::TChartsWorkspaceTabs(TLibccBaseForm* window, QWidget* stripParent, QWidget* dockParent,
                                           TChartsDesignerHost& host)
    : QObject(window), FWindow(window), FHost(host), FStrip(new TDeverirRkSmartTabs(stripParent)),
      plDockHost(new QWidget(dockParent))
{
  FStrip->setObjectName(u"DeverirRkSmartTabs"_s);
  FStrip->IsForm = IsBaseForm;
  FStrip->AllowTabUndock = false;
  FStrip->CanMouseMiddleClick = false;
  // Tabs open from the object list; the strip has no add button of its own.
  FStrip->Model().SetShowButton(false);
  FStrip->setFixedHeight(window->GetScaledValue(30));
  plDockHost->setObjectName(u"plDockHost"_s);
  // Every tab's widget lies in the one cell; the strip shows the active one and hides the others.
  auto* dockLayout = new QGridLayout(plDockHost);
  dockLayout->setContentsMargins(0, 0, 0, 0);
  FStrip->DockSiteControl = plDockHost;
  CreateActions();
}

void TChartsWorkspaceTabs::CreateActions()
{
  // setShortcuts replaces the key sequence given at creation, which is why Ctrl+W is repeated in
  // the list beside Ctrl+F4.
  NewWindowAction(FWindow, TWindowAction::acCloseActiveTab, Translate(u"&Hide"_s), QKeySequence(u"Ctrl+W"_s), this,
                  [this] { CloseForm(ActiveTab()); })
    ->setShortcuts({QKeySequence(u"Ctrl+W"_s), QKeySequence(u"Ctrl+F4"_s)});
  QAction* all = NewWindowAction(FWindow, TWindowAction::acCloseAllTabs, Translate(u"Hide All"_s),
                                 QKeySequence(u"Ctrl+Shift+W"_s), this, [this] { CloseAll(); });
  // The menu's commands act on the tab it was shown for; the keys close the active tab.
  const auto menuCommand = [this](TWindowAction id, const QString& caption,
                                  void (TChartsWorkspaceTabs::*command)(int)) {
    // The action is made without a handler because the handler needs the action itself, to ask
    // MenuTab which tab was meant at the moment of the click.
    QAction* action = NewWindowAction(FWindow, id, caption, {}, this, {});
    connect(action, &QAction::triggered, this, [this, action, command] { (this->*command)(MenuTab(action)); });
    return action;
  };
  PopupTab = new QMenu(FStrip);
  PopupTab->setObjectName(u"PopupTab"_s);
  PopupTab->addAction(menuCommand(TWindowAction::acCloseTab, Translate(u"&Hide"_s), &TChartsWorkspaceTabs::CloseForm));
  PopupTab->addAction(menuCommand(TWindowAction::acCloseOtherTabs, Translate(u"Hide Other Tabs"_s),
                                  &TChartsWorkspaceTabs::CloseOtherTabs));
  PopupTab->addAction(menuCommand(TWindowAction::acCloseRightTabs, Translate(u"Hide Tabs to the Right"_s),
                                  &TChartsWorkspaceTabs::CloseRightTabs));
  // This is the same action that holds Ctrl+Shift+W. It needs no tab index, so it is not made
  // through menuCommand.
  PopupTab->addAction(all);
}

// An index carried in the action's data wins, which lets a copied menu item name its own tab.
// Without data, the tab the strip's popup was opened on is taken.
int TChartsWorkspaceTabs::MenuTab(const QAction* action) const
{
  return action->data().isValid() ? action->data().toInt() : FStrip->PopUpTab();
}

// Has to run before any design tab is added: the page must get index 0, which is pinned here and
// which the loops over design tabs skip by starting at 1.
void TChartsWorkspaceTabs::AddListTab(QWidget* page)
{
  static_cast<QGridLayout*>(plDockHost->layout())->addWidget(page, 0, 0);
  FStrip->AddObject(Translate(u"Workspace"_s), page, TSmartTabsModel::NoColor);
  FStrip->PinTab(0);
  FStrip->SetCustomPinnedTabWidth(120);
  FStrip->OnTabChange = [this](TTabChangeSender sender) {
    // The strip switches the visible widget first, because TabChanged may then give the focus to a
    // control inside the tab just shown.
    FStrip->ShowActiveTab(sender);
    TabChanged();
  };
  FStrip->OnCloseTab = [this](int index, bool& close) {
    // The strip must not remove the tab by itself. CloseForm may be held back by an unsaved
    // editor, and even when it goes ahead the tab stays until the core library has closed the
    // design.
    close = false;
    CloseForm(index);
  };
}

int TChartsWorkspaceTabs::ActiveTab() const { return FStrip->ActiveTab(); }

// Answers nil for the list tab, for -1 and for an index past the end, so callers can pass an
// unchecked index, such as the -1 of a failed search.
TChartsDesignTabForm* TChartsWorkspaceTabs::DesignTab(int index) const
{
  return index >= 1 && index < FStrip->Count() ? qobject_cast<TChartsDesignTabForm*>(FStrip->Model().TabObject(index))
                                               : nullptr;
}

QObject* TChartsWorkspaceTabs::ActiveDesignTab() const { return DesignTab(FStrip->ActiveTab()); }

int TChartsWorkspaceTabs::FindTabIndexOfObject(TDeverirHandle handle) const
{
  // A nil handle is turned away first, as it would otherwise match a tab whose form has no object.
  // A found index is at least 1, which is why callers test for greater than 0.
  if (!handle)
    return -1;
  for (int index = 1; index < FStrip->Count(); ++index)
    if (TChartsDesignTabForm* form = DesignTab(index); form && form->ObjectHandle() == handle)
      return index;
  return -1;
}

// Builds the form with its designer but does not dock it; DockDesignForm does that. The result is
// nil when a handle is missing or the object is fully incompatible, and the caller must accept
// that.
TChartsDesignTabForm* TChartsWorkspaceTabs::OpenDesignTab(int kind, TDeverirHandle handle)
{
  const TDeverirHandle service = FWindow->CSFormHandle();
  if (!handle || !service)
    return nullptr;
  // Checked before any widget is made, so a refused object leaves nothing to clean up. A partially
  // incompatible object passes and opens.
  if (CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(service, handle) ==
      JsonForwardCompatibleStateFullyIncompatible) {
    WShowError(CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(service, handle));
    return nullptr;
  }
  QString name;
  TChartsDesignKind designKind = TChartsDesignKind::DataSource;
  switch (kind) {
  case ObjectKindChart:
    name = CCDeverir->chartsWorkspaceFormObtainChartName(service, handle);
    designKind = TChartsDesignKind::Chart;
    break;
  case ObjectKindDashboard:
    name = CCDeverir->chartsWorkspaceFormObtainDashboardName(service, handle);
    designKind = TChartsDesignKind::Dashboard;
    break;
  // Any kind other than chart or dashboard is treated as a data source, matching the initial value
  // of designKind.
  default:
    name = CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, handle);
    break;
  }
  auto* form = new TChartsDesignTabForm(FWindow, designKind, handle, name);
  if (designKind == TChartsDesignKind::Chart) {
    OpenChartDesignInTab(form, FWindow, FHost, service, handle);
  } else if (designKind == TChartsDesignKind::Dashboard) {
    // The designer may be nil, so the change signal is connected only when there is one.
    if (auto* dashboard = OpenDashboardDesignInTab(form, FWindow, FHost, service, handle))
      connect(dashboard, &TChartsDashboardDesignForm::ControlChange, this, [this] {
        FStrip->update();
        emit DesignChanged();
      });
    emit DashboardTabOpened();
  } else {
    auto* designer = new TChartsDataSourceDesignForm(form, FHost, service, handle);
    form->SetContent(designer);
    form->AddStatusBar();
    // The tab is captioned with the data source's name, also after a rename.
    connect(designer, &QWidget::windowTitleChanged, form, &QWidget::setWindowTitle);
    connect(designer, &TChartsDataSourceDesignForm::DesignChanged, this, &TChartsWorkspaceTabs::DesignChanged);
  }
  return form;
}

// Takes the result of OpenDesignTab as it comes; nil means the opening was refused and adds no
// tab.
void TChartsWorkspaceTabs::DockDesignForm(TChartsDesignTabForm* form)
{
  if (!form)
    return;
  // The form was made with the window as its parent. The plain widget flag makes it an embedded
  // child of the dock instead of a window of its own.
  form->setWindowFlags(Qt::Widget);
  form->setParent(plDockHost);
  static_cast<QGridLayout*>(plDockHost->layout())->addWidget(form, 0, 0);
  // Laid out once, at the size the dock gives it, rather than first at its own size and again when
  // the dock's layout places it.
  form->setGeometry(plDockHost->layout()->contentsRect());
  // Changing a widget's parent hides it in Qt, so it has to be shown explicitly.
  form->show();
  FStrip->AddObject(form->windowTitle(), form, TSmartTabsModel::NoColor);
  // AddObject appends, so the new tab is the last one: with the list and two designs open, the
  // third design gets index 3 of a count of 4.
  FStrip->SetActiveTab(FStrip->Count() - 1);
  // The tab's text follows its form's caption (a renamed object).
  connect(form, &QWidget::windowTitleChanged, FStrip, [strip = FStrip, form](const QString& title) {
    // The tab is looked up by its form on each change, because its index shifts when tabs to its
    // left are closed.
    for (int index = 0; index < strip->Count(); ++index)
      if (strip->Model().TabObject(index) == form) {
        strip->Model().SetTabName(index, title);
        strip->update();
      }
  });
}

void TChartsWorkspaceTabs::OpenObject(int kind, TDeverirHandle handle)
{
  // While the object's design is still ending, its old tab may still be there and is about to go.
  // The request is stored, and DesignsEnded carries it out; a repeated request for the same handle
  // replaces the stored one.
  if (FEnding.contains(handle)) {
    FOpenAfterEnd.insert(handle, kind);
    return;
  }
  const int index = FindTabIndexOfObject(handle);
  if (index > 0)
    FStrip->SetActiveTab(index);
  else
    DockDesignForm(OpenDesignTab(kind, handle));
}

// A designer keeps the control that had the focus when its tab was left and gets it back when its
// tab returns.
void TChartsWorkspaceTabs::TabChanged()
{
  const int active = FStrip->ActiveTab();
  // The previous index is replaced before anything else, so a tab change set off further down
  // already sees the current state.
  const int previous = std::exchange(FPreviousActiveTab, active);
  if (previous != active)
    if (TChartsChartDesignForm* chart = ChartDesignOfTab(previous)) {
      // Three cases: with no focus widget the remembered control is cleared; a control inside the
      // chart is remembered; focus elsewhere in the window, such as on the object list, leaves the
      // earlier memory as it is.
      QWidget* focused = FWindow->focusWidget();
      if (!focused)
        chart->FLastActiveControl = nullptr;
      else if (chart->isAncestorOf(focused))
        chart->FLastActiveControl = focused;
    }
  if (TChartsChartDesignForm* chart = ChartDesignOfTab(active); chart && previous != active) {
    QWidget* control = chart->FLastActiveControl;
    // Focus moves only if the control does not have it yet, can take it within this chart, and
    // still belongs to this window.
    if (control && FWindow->focusWidget() != control && CanFocusControlWithin(chart, control) &&
        control->window() == FWindow)
      control->setFocus();
  }
  // Sent for every report from the strip, even when the index is the same as before; only the
  // focus handling above depends on a real change.
  emit ActiveTabChanged(active);
}

// Starts the end of one design and returns without removing the tab. The list tab and invalid
// indexes give no form and are ignored.
void TChartsWorkspaceTabs::CloseForm(int index)
{
  TChartsDesignTabForm* form = DesignTab(index);
  if (!form || !form->ObjectHandle())
    return;
  const TDeverirHandle service = FWindow->CSFormHandle();
  const TDeverirHandle handle = form->ObjectHandle();
  // The first test keeps a second click from ending the same design twice. The callback holds the
  // handle rather than the index, since tabs may have moved by the time it runs; if the tab is
  // gone, the search gives -1 and CloseForm does nothing.
  if (FEnding.contains(handle) ||
      !AskSaveBeforeClose({handle}, [this, handle] { CloseForm(FindTabIndexOfObject(handle)); }))
    return;
  EndDesigns({handle}, [service, handle] { CCDeverir->chartsWorkspaceFormCloseObjectDesign(service, handle); });
}

// Each tab's design is ended by its object: an end of every design at once, which reaches the
// core library later on a worker, would also end a design begun meanwhile and take its new tab.
void TChartsWorkspaceTabs::CloseAll() { CloseDesigns(DesignHandles()); }

QList<TDeverirHandle> TChartsWorkspaceTabs::DesignHandles() const
{
  QList<TDeverirHandle> handles;
  for (int index = 1; index < FStrip->Count(); ++index)
    if (const TChartsDesignTabForm* form = DesignTab(index); form && form->ObjectHandle())
      handles.append(form->ObjectHandle());
  return handles;
}

// The end function runs on a worker thread, so it must carry its values with it and leave widgets
// and members alone. The bookkeeping before and after it stays on the main thread.
void TChartsWorkspaceTabs::EndDesigns(const QList<TDeverirHandle>& handles, std::function<void()> end)
{
  // Counted before the worker starts, so that an OpenObject coming right after this call already
  // finds the handle ending.
  for (const TDeverirHandle handle : handles)
    ++FEnding[handle];
  const uint32_t formID = FWindow->FormID();
  DeverirThreadCenter->StartThread([this, formID, handles, end = std::move(end)] {
    end();
    // Queued after the core library's "ChartsObjectClosed", which took the tabs away.
    DeverirThreadCenter->Queue([this, formID, handles] {
      // The window may be destroyed while the worker runs, and this object goes with it as its
      // child. The form's ID is tested first, so no member is touched after that.
      if (IsFormIDAlive(formID))
        DesignsEnded(handles);
    });
  });
}

void TChartsWorkspaceTabs::DesignsEnded(const QList<TDeverirHandle>& handles)
{
  for (const TDeverirHandle handle : handles) {
    // Several ends may overlap for one handle: a count of 2 drops to 1 and waits, and the next
    // round drops it to 0 and goes on.
    if (--FEnding[handle] > 0)
      continue;
    // Must come before OpenObject, which would otherwise find the handle still ending and store
    // the request again.
    FEnding.remove(handle);
    if (FOpenAfterEnd.contains(handle))
      OpenObject(FOpenAfterEnd.take(handle), handle);
  }
}

// Index 0 is allowed and closes every design tab, as the list tab itself is not part of the loop.
void TChartsWorkspaceTabs::CloseOtherTabs(int index)
{
  if (index < 0 || index >= FStrip->Count())
    return;
  QList<TDeverirHandle> handles;
  for (int other = FStrip->Count() - 1; other >= 1; --other)
    if (const TChartsDesignTabForm* form = DesignTab(other); other != index && form && form->ObjectHandle())
      handles.append(form->ObjectHandle());
  CloseDesigns(handles);
}

void TChartsWorkspaceTabs::CloseRightTabs(int index)
{
  if (index < 0)
    return;
  // With 5 tabs and index 2, tabs 4 and 3 are collected. An index at or past the last tab collects
  // nothing, so no upper check is needed.
  QList<TDeverirHandle> handles;
  for (int right = FStrip->Count() - 1; right > index; --right)
    if (const TChartsDesignTabForm* form = DesignTab(right); form && form->ObjectHandle())
      handles.append(form->ObjectHandle());
  CloseDesigns(handles);
}

// Closes a group as a whole: if one editor holds back, none of the designs is ended. The retry
// comes back through here, so handles that began to end in the meantime are filtered out again.
void TChartsWorkspaceTabs::CloseDesigns(const QList<TDeverirHandle>& asked)
{
  QList<TDeverirHandle> handles;
  for (const TDeverirHandle handle : asked)
    if (!FEnding.contains(handle))
      handles.append(handle);
  if (handles.isEmpty())
    return;
  if (!AskSaveBeforeClose(handles, [this, handles] { CloseDesigns(handles); }))
    return;
  const TDeverirHandle service = FWindow->CSFormHandle();
  // One worker job closes all the designs in list order, and their handles leave FEnding together
  // after the last one.
  EndDesigns(handles, [service, handles] {
    for (TDeverirHandle handle : handles)
      CCDeverir->chartsWorkspaceFormCloseObjectDesign(service, handle);
  });
}

bool TChartsWorkspaceTabs::AskSaveAllBeforeClose(const std::function<void()>& closeAgain)
{
  return AskSaveBeforeClose(DesignHandles(), closeAgain);
}

bool TChartsWorkspaceTabs::AskSaveBeforeClose(const QList<TDeverirHandle>& handles,
                                              const std::function<void()>& closeAgain)
{
  // Chart and dashboard handles find no data source designer and pass without a question. The
  // first designer that answers false stops the loop; closeAgain was handed to it so that the
  // whole close can be started over.
  for (TDeverirHandle handle : handles)
    if (TChartsDataSourceDesignForm* designer = DataSourceDesignOf(handle);
        designer && !designer->AskSaveEditorBeforeClose(closeAgain))
      return false;
  return true;
}

// Neither asks about unsaved edits nor tells the core library to end the design. CloseForm is the
// way to close a tab on the user's behalf.
void TChartsWorkspaceTabs::CloseDesignTab(int index) { DeleteTabAndForm(FStrip, index); }

void TChartsWorkspaceTabs::CloseTabOfObject(TDeverirHandle handle)
{
  const int index = FindTabIndexOfObject(handle);
  if (index > 0)
    CloseDesignTab(index);
}

void TChartsWorkspaceTabs::DropObject(TDeverirHandle handle)
{
  // A waiting request to open the object is dropped as well, or DesignsEnded would later open a
  // tab for it.
  FOpenAfterEnd.remove(handle);
  CloseTabOfObject(handle);
}

void TChartsWorkspaceTabs::Clear()
{
  // Only the waiting requests are cleared. FEnding stays, because ends already under way still
  // count it down in DesignsEnded.
  FOpenAfterEnd.clear();
  // From right to left, so that removing a tab does not shift the ones still to be removed.
  for (int index = FStrip->Count() - 1; index >= 1; --index)
    CloseDesignTab(index);
}

TChartsChartDesignForm* TChartsWorkspaceTabs::ChartDesignOfTab(int index) const
{
  TChartsDesignTabForm* tab = DesignTab(index);
  return tab ? tab->findChild<TChartsChartDesignForm*>() : nullptr;
}

TChartsDashboardDesignForm* TChartsWorkspaceTabs::DashboardDesignOfTab(int index) const
{
  TChartsDesignTabForm* tab = DesignTab(index);
  return tab ? tab->findChild<TChartsDashboardDesignForm*>() : nullptr;
}

TChartsDataSourceDesignForm* TChartsWorkspaceTabs::DataSourceDesignOfTab(int index) const
{
  TChartsDesignTabForm* tab = DesignTab(index);
  return tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
}

TChartsDataSourceDesignForm* TChartsWorkspaceTabs::DataSourceDesignOf(TDeverirHandle source) const
{
  for (int index = 1; index < FStrip->Count(); ++index)
    if (TChartsDataSourceDesignForm* designer = DataSourceDesignOfTab(index);
        designer && designer->DataSourceHandle() == source)
      return designer;
  return nullptr;
}

QList<TChartsDataSourceDesignForm*> TChartsWorkspaceTabs::DataSourceDesigns() const
{
  QList<TChartsDataSourceDesignForm*> designers;
  for (int index = 1; index < FStrip->Count(); ++index)
    if (TChartsDataSourceDesignForm* designer = DataSourceDesignOfTab(index))
      designers.append(designer);
  return designers;
}

void TChartsWorkspaceTabs::ApplyTheme(bool dark)
{
  // The strip takes the theme first, because the loop below reads the model's active tab colour
  // and passes it to each tab.
  FStrip->ApplyTheme(dark);
  // The object list's tab and the design tabs have no colour of their own: they take the theme's
  // tab colour, also when they were opened under the other theme.
  for (int index = 0; index < FStrip->Count(); ++index)
    FStrip->Model().SetTabColor(index, FStrip->Model().ColorTabActive(), false);
  FStrip->update();
}

void TChartsWorkspaceTabs::SaveOpenedTabs(const QString& key) const
{
  TDeverirRegistry registry;
  const QString tabsKey = key + u"\\OpenedTabs"_s;
  // The old record goes first, so entries of tabs closed since the last save do not linger. With
  // just the list tab open, nothing is written in its place and the next restore opens no tab.
  registry.DeleteKey(tabsKey);
  if (FStrip->Count() <= 1)
    return;
  if (!registry.OpenKey(tabsKey, true))
    return;
  registry.WriteDword(u"ActiveTabIndex"_s, uint32_t(FStrip->ActiveTab()));
  // Each design tab gets a subkey named by its index, so three designs give the subkeys 1, 2 and
  // 3. A subkey that cannot be opened is skipped and the rest are still written.
  for (int index = 1; index < FStrip->Count(); ++index) {
    TDeverirRegistry tab;
    if (!tab.OpenKey(tabsKey + u"\\"_s + QString::number(index), true))
      continue;
    tab.WriteString(u"Name"_s, FStrip->GetTabName(index));
    // A data source tab gets a name but no type, and RestoreOpenedTabs therefore does not reopen
    // it.
    if (TChartsDesignTabForm* form = DesignTab(index)) {
      if (form->Kind() == TChartsDesignKind::Chart)
        tab.WriteString(u"Type"_s, u"chart"_s);
      else if (form->Kind() == TChartsDesignKind::Dashboard)
        tab.WriteString(u"Type"_s, u"dashboard"_s);
    }
  }
}

// Opens at most one tab: for a sample the first dashboard in list order, otherwise the design tab
// that was active when the tabs were saved. The object is found by name and type among the given
// objects.
void TChartsWorkspaceTabs::RestoreOpenedTabs(const QString& key, const QList<TCMChartsObject*>& objects, bool sample)
{
  if (sample) {
    const QStringList dashboards = ObtainDashboardList(objects);
    if (!dashboards.isEmpty())
      for (TCMChartsObject* object : objects)
        if (dynamic_cast<TCMChartsDashboard*>(object) && object->FName_Cache == dashboards.first()) {
          OpenObject(ObjectKindDashboard, object->CCHandle());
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
  // 0 stands for the object list or for a missing value; in both cases there is no design to
  // reopen.
  if (active < 1)
    return;
  TDeverirRegistry entry;
  if (!entry.OpenKeyReadOnly(key + u"\\OpenedTabs\\"_s + QString::number(active)))
    return;
  const QString name = entry.ReadString(u"Name"_s).value_or(QString());
  const QString type = entry.ReadString(u"Type"_s).value_or(QString());
  for (TCMChartsObject* object : objects) {
    QString objectName;
    {
      // The block ends the read access before OpenObject is called further down.
      TCMReadAccess access(*object);
      objectName = object->GetStringProperty(0);
    }
    if (objectName != name)
      continue;
    // An object with the right name but another type does not end the search, so a chart and a
    // dashboard that share a name are told apart.
    if (type == u"chart"_s && dynamic_cast<TCMChartsChart*>(object)) {
      OpenObject(ObjectKindChart, object->CCHandle());
      return;
    }
    if (type == u"dashboard"_s && dynamic_cast<TCMChartsDashboard*>(object)) {
      OpenObject(ObjectKindDashboard, object->CCHandle());
      return;
    }
  }
}

// Sorts by compatibility first and by name within each group: a compatible "Sales" comes before a
// partially incompatible "Costs". Dashboards equal in both keep the order of the given list.
QStringList TChartsWorkspaceTabs::ObtainDashboardList(const QList<TCMChartsObject*>& objects)
{
  QList<TCMChartsObject*> dashboards;
  for (TCMChartsObject* object : objects)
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
    // QString's operator compares character codes, so upper case comes before lower case: "Zinc"
    // is listed ahead of "apple".
    return a->FName_Cache < b->FName_Cache;
  });
  QStringList names;
  for (TCMChartsObject* object : std::as_const(dashboards))
    names.append(object->FName_Cache);
  return names;
}
