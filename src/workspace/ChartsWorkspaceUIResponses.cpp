/*
 * Show sorts each response record by its type into an error bar, an overlay or a dialog, and
 * Complete takes it down again. Bars and overlays live in the designer found through the tab index
 * of the record's object, so the one thing kept here about a shown response is the pointer to the
 * dialog. ShowOverlay stores the focused control in the designer, and Complete reads it back to
 * restore the focus. A modeless dialog disables the window until Complete is called with object 0.
 * Chosen actions run on a worker thread with handles copied beforehand.
 */
#include "workspace/ChartsWorkspaceUIResponses.h"

#include "chart/ChartsChartDesign.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/LibccBaseForm.h"
#include "forms/WDialogAdvOptions.h"
#include "forms/WDialogs.h"
#include "forms/WindowBaseForm.h"
#include "theme/ProgramTabStrip.h"
#include "widgets/PresentationWindow.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDashboardPresent.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceTabs.h"
#include "workspace/CustomWDialogForm.h"

using namespace Qt::StringLiterals;

namespace {

// The flags are bits tested one by one, so a value of 3 ends the overlay and the error bar in the
// same call.
constexpr int32_t CloseOverlayFlag = 1;
constexpr int32_t CloseErrorBarFlag = 2;

// The open presentation of that dashboard; nil when none presents it.
TChartsDashboardPresentForm* PresenterOf(TDeverirHandle dashboard)
{
  // A zero handle matches no presentation, so a record without an object cannot reach one.
  TChartsDashboardPresentForm* presenter = ChartsDashboardPresentForm;
  return dashboard && presenter && presenter->PresentationDashboardHandle() == dashboard ? presenter : nullptr;
}

} // namespace

int TChartsWorkspaceUIResponses::Icon(int32_t responseType)
{
  switch (responseType) {
  case 3:
    return StockIconQuestion;
  case 6:
    return StockIconWarning;
  case 7:
    return StockIconError;
  default:
    return StockIconInformation;
  }
}

// Type 9 gives the bar, 1, 5 and 7 an overlay, 0, 2 and 4 a modeless dialog; everything else, such
// as 3, 6 or an unknown type, becomes modal. Show sends both dialog kinds to ShowDialog, which
// asks here again to tell them apart.
TChartsWorkspaceUIResponses::TPresentation TChartsWorkspaceUIResponses::Presentation(int32_t responseType)
{
  switch (responseType) {
  case 9:
    return TPresentation::ErrorBar;
  case 1:
  case 5:
  case 7:
    return TPresentation::Overlay;
  case 0:
  case 2:
  case 4:
    return TPresentation::Modeless;
  default:
    return TPresentation::Modal;
  }
}

TChartsWorkspaceUIResponses::TChartsWorkspaceUIResponses(TLibccBaseForm* window, const TChartsWorkspaceTabs& tabs,
                                                         std::function<bool()> isLoading)
    : QObject(window), FWindow(window), FTabs(tabs), FIsLoading(std::move(isLoading))
{}

void TChartsWorkspaceUIResponses::Show(const TChartsUIResponseRecord& record)
{
  switch (Presentation(record.responseType)) {
  case TPresentation::ErrorBar:
    ShowErrorBar(record);
    break;
  case TPresentation::Overlay:
    ShowOverlay(record);
    break;
  default:
    ShowDialog(record);
    break;
  }
}

// The bar goes to the tab of the data source, chart or dashboard; without one, to an open
// presentation of the dashboard.
void TChartsWorkspaceUIResponses::ShowErrorBar(const TChartsUIResponseRecord& record)
{
  // The index is not checked here: the chain below relies on each lookup giving null where the tab
  // has no designer of that kind, and so falls through to the presentation.
  const int index = FTabs.FindTabIndexOfObject(record.chartObj);
  // The record is const and two of the designers take the list by address, so they get a local
  // copy, which lives only until this method returns.
  QList<QPair<QString, TDeverirHandle>> actions = record.actions;
  const QString caption = Translate(u"Learn More"_s);
  if (TChartsDataSourceDesignForm* dataSource = FTabs.DataSourceDesignOfTab(index))
    dataSource->UpdateNotificationBarError(record.msg, record.url, caption, actions);
  else if (TChartsChartDesignForm* chart = FTabs.ChartDesignOfTab(index))
    chart->UpdateNotificationBarError(record.msg, record.url, caption, &actions);
  else if (TChartsDashboardDesignForm* dashboard = FTabs.DashboardDesignOfTab(index))
    dashboard->UpdateNotificationBarError(record.msg, record.url, caption, &actions);
  else if (TChartsDashboardPresentForm* presenter = PresenterOf(record.chartObj))
    presenter->UpdateNotificationBarError(record.msg, record.url, caption, actions);
}

void TChartsWorkspaceUIResponses::ShowOverlay(const TChartsUIResponseRecord& record)
{
  // A window still loading drops the request; the later completion finds nothing to close.
  if (FIsLoading())
    return;
  // An overlay has room for one button, so only the first action counts. Without actions the
  // caption stays empty and the handle 0.
  const QString caption = record.actions.isEmpty() ? QString() : record.actions.first().first;
  const TDeverirHandle action = record.actions.isEmpty() ? 0 : record.actions.first().second;
  const int index = FTabs.FindTabIndexOfObject(record.chartObj);
  // Tab 0 is the pinned object list, so design tabs start at 1.
  if (index < 1)
    return;
  auto* tab = qobject_cast<TChartsDesignTabForm*>(FTabs.Strip()->Model().TabObject(index));
  TChartsChartDesignForm* chart = FTabs.ChartDesignOfTab(index);
  TChartsDataSourceDesignForm* dataSource = FTabs.DataSourceDesignOfTab(index);
  // Every designer remembers the control that had the focus, a dashboard's too though it shows
  // no overlay.
  QWidget* focused = FWindow->focusWidget();
  // This must come before the overlay is shown, which may take the focus. A focus outside this tab
  // leaves the control remembered earlier in place.
  if (focused && tab->isAncestorOf(focused)) {
    if (chart)
      chart->FLastActiveControl = focused;
    else if (dataSource)
      dataSource->SetLastActiveControl(focused);
    else if (TChartsDashboardDesignForm* dashboard = FTabs.DashboardDesignOfTab(index))
      dashboard->SetLastActiveControl(focused);
  }
  // Type 7 appears only on the active tab, while types 1 and 5 are also put on a tab in the
  // background. The focus has been recorded by now either way.
  if (record.responseType == 7 && FTabs.ActiveTab() != index)
    return;
  // The click may come after the window has gone, so the handler holds the form's ID and checks it
  // before it touches any member.
  const uint32_t formID = FWindow->FormID();
  auto click = [this, formID, action] {
    if (!IsFormIDAlive(formID))
      return;
    // The form service as it is when the button is pressed.
    const TDeverirHandle service = FWindow->CSFormHandle();
    // The lambda copies both handles and captures no object, so the worker never reaches into the
    // window.
    DeverirThreadCenter->StartThread(
      [service, action] { CCDeverir->chartsWorkspaceFormRunUIResponseAction(service, action); });
  };
  if (chart)
    chart->ShowOverlayDialog(QString(), record.msg, Icon(record.responseType), caption, click);
  else if (dataSource)
    dataSource->ShowOverlayDialog(QString(), record.msg, Icon(record.responseType), caption, click);
}

void TChartsWorkspaceUIResponses::ShowDialog(const TChartsUIResponseRecord& record)
{
  // A dialog whose modal loop still runs is left to end its loop; it is freed when it returns.
  if (FCustomDialog && !FCustomDialog->isModal())
    delete FCustomDialog.data();
  else if (FCustomDialog)
    FCustomDialog->done(0);
  // Taken before the modal loop, because afterwards neither FWindow nor this object, its child,
  // may be used until the ID is known to be alive.
  const uint32_t formID = FWindow->FormID();
  auto* dialog = new TCustomWDialogForm(FWindow);
  FCustomDialog = dialog;
  TWDialogAdvOptions options;
  // Option i and action pointer i are added in step, since the dialog finds the action by the
  // button's position. Count() is read before the option is added, so a defaultActionIndex of 1
  // marks the second button, and an index outside the list marks none.
  for (const auto& [description, handle] : record.actions) {
    options.Add(description, options.Count() == record.defaultActionIndex);
    dialog->FButtonActionPointers.append(handle);
  }
  dialog->SetupControls(record.title, record.msg, record.checkBoxMsg, record.checkBoxDefault, Icon(record.responseType),
                        options);
  if (Presentation(record.responseType) == TPresentation::Modeless) {
    // Disabling the window stands in for a modal loop: the method returns at once, and Complete
    // with object 0 enables the window and deletes the dialog.
    FWindow->setEnabled(false);
    // The dialog itself stays usable inside the disabled window.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setEnabled(true);
    dialog->show();
    return;
  }
  // The window, and the dialog with it, may be gone when the dialog's loop returns.
  const QPointer<TCustomWDialogForm> shown = dialog;
  dialog->exec();
  if (!IsFormIDAlive(formID))
    return;
  // Another response may have put its own dialog here while the loop ran; that one must stay.
  if (FCustomDialog == shown)
    FCustomDialog = nullptr;
  delete shown.data();
}

void TChartsWorkspaceUIResponses::Complete(TDeverirHandle object, int32_t flags)
{
  // Object 0 means the dialog; without one there is nothing to end, and the window's enabled state
  // is left alone.
  if (!object) {
    if (!FCustomDialog)
      return;
    FWindow->setEnabled(true);
    if (!FCustomDialog->isModal()) {
      delete FCustomDialog.data();
      FCustomDialog = nullptr;
      TWindowBaseForm::BringWindowToFront(FWindow);
    }
    return;
  }
  if (TChartsDashboardPresentForm* presenter = PresenterOf(object))
    presenter->CloseNotificationBarError();
  const int index = FTabs.FindTabIndexOfObject(object);
  // A dashboard's designer has no overlay, so only the error bar's bit matters to it.
  if (TChartsDashboardDesignForm* dashboard = FTabs.DashboardDesignOfTab(index)) {
    if (flags & CloseErrorBarFlag)
      dashboard->CloseNotificationBarError();
    return;
  }
  TChartsChartDesignForm* chart = FTabs.ChartDesignOfTab(index);
  TChartsDataSourceDesignForm* dataSource = FTabs.DataSourceDesignOfTab(index);
  QWidget* design = chart ? static_cast<QWidget*>(chart) : dataSource;
  if (!design)
    return;
  // Stays null unless an overlay is really closed below, so a completion that ends only a bar, or
  // finds no overlay, does not move the focus.
  QWidget* refocus = nullptr;
  if ((flags & CloseOverlayFlag) && chart && chart->IsShowingOverlayDialog()) {
    chart->CloseOverlayDialog();
    refocus = chart->FLastActiveControl;
  } else if ((flags & CloseOverlayFlag) && dataSource && dataSource->IsShowingOverlayDialog()) {
    dataSource->CloseOverlayDialog();
    refocus = dataSource->LastActiveControl();
  }
  // One of the two designers is set at this point, so when chart is null the second branch can use
  // dataSource unchecked.
  if ((flags & CloseErrorBarFlag) && chart)
    chart->CloseNotificationBarError();
  else if (flags & CloseErrorBarFlag)
    dataSource->CloseNotificationBarError();
  // An open presentation keeps the focus.
  if (refocus && !IsPresentationShown() && FTabs.ActiveTab() == index && FWindow->focusWidget() != refocus &&
      CanFocusControlWithin(design, refocus) && refocus->window() == FWindow)
    refocus->setFocus();
}

// The QPointer turns null by itself, so a second call deletes nothing, and a modal loop still
// returning in ShowDialog finds its own pointer null.
void TChartsWorkspaceUIResponses::Clear() { delete FCustomDialog.data(); }
