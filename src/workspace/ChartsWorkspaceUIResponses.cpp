// The workspace window: the core library's UI responses (errors with remedies, warnings and
// questions) and their end.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "chart/ChartsChartDesign.h"
#include "widgets/PresentationWindow.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogAdvOptions.h"
#include "forms/WDialogs.h"
#include "model/CMChartsUIResponse.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

namespace {

constexpr int32_t CloseOverlayFlag = 1;
constexpr int32_t CloseErrorBarFlag = 2;

} // namespace

int TChartsWorkspaceDesignForm::UIResponseIcon(int32_t responseType)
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

TChartsWorkspaceDesignForm::TUIResponsePresentation
TChartsWorkspaceDesignForm::UIResponsePresentation(int32_t responseType)
{
  switch (responseType) {
  case 9:
    return TUIResponsePresentation::ErrorBar;
  case 1:
  case 5:
  case 7:
    return TUIResponsePresentation::Overlay;
  case 0:
  case 2:
  case 4:
    return TUIResponsePresentation::Modeless;
  default:
    return TUIResponsePresentation::Modal;
  }
}

void TChartsWorkspaceDesignForm::ShowUIResponse(const TChartsUIResponseRecord& record)
{
  switch (UIResponsePresentation(record.responseType)) {
  case TUIResponsePresentation::ErrorBar:
    ShowUIResponseErrorBar(record);
    break;
  case TUIResponsePresentation::Overlay:
    ShowUIResponseOverlay(record);
    break;
  default:
    ShowUIResponseDialog(record);
    break;
  }
}

// The bar goes to the chart's or the dashboard's tab; the presentation of this build carries no
// error bar, so a response about a dashboard without a tab shows nothing.
void TChartsWorkspaceDesignForm::ShowUIResponseErrorBar(const TChartsUIResponseRecord& record)
{
  const int index = FindTabIndexOfObject(record.chartObj);
  QList<QPair<QString, TDeverirHandle>> actions;
  for (const auto& [description, handle] : record.actions)
    actions.append({description, handle});
  const QString caption = Translate(u"Learn More"_s);
  if (TChartsChartDesignForm* chart = ChartDesignOfTab(index))
    chart->UpdateNotificationBarError(record.msg, record.url, caption, &actions);
  else if (TChartsDashboardDesignForm* dashboard = DashboardDesignOfTab(index))
    dashboard->UpdateNotificationBarError(record.msg, record.url, caption, &actions);
}

void TChartsWorkspaceDesignForm::ShowUIResponseOverlay(const TChartsUIResponseRecord& record)
{
  // A window still loading drops the request; the later completion finds nothing to close.
  if (plLoading->isVisible())
    return;
  const QString caption = record.actions.isEmpty() ? QString() : record.actions.first().first;
  const TDeverirHandle action = record.actions.isEmpty() ? 0 : record.actions.first().second;
  const int index = FindTabIndexOfObject(record.chartObj);
  if (index < 1)
    return;
  auto* tab = qobject_cast<TChartsDesignTabForm*>(Tabs()->Model().TabObject(index));
  TChartsChartDesignForm* chart = ChartDesignOfTab(index);
  QWidget* focused = focusWidget();
  if (chart && focused && tab->isAncestorOf(focused))
    chart->FLastActiveControl = focused;
  if (record.responseType == 7 && Tabs()->ActiveTab() != index)
    return;
  if (!chart)
    return;
  const uint32_t formID = FormID();
  chart->ShowOverlayDialog(QString(), record.msg, UIResponseIcon(record.responseType), caption, [this, formID, action] {
    if (!IsFormIDAlive(formID))
      return;
    // The form service as it is when the button is pressed.
    const TDeverirHandle service = FCSFormHandle;
    DeverirThreadCenter->StartThread(
      [service, action] { CCDeverir->chartsWorkspaceFormRunUIResponseAction(service, action); });
  });
}

void TChartsWorkspaceDesignForm::ShowUIResponseDialog(const TChartsUIResponseRecord& record)
{
  // A dialog whose modal loop still runs is left to end its loop; it is freed when it returns.
  if (FCustomDialog && !FCustomDialog->isModal())
    delete FCustomDialog.data();
  else if (FCustomDialog)
    FCustomDialog->done(0);
  const uint32_t formID = FormID();
  auto* dialog = new TCustomWDialogForm(this);
  FCustomDialog = dialog;
  TWDialogAdvOptions options;
  for (const auto& [description, handle] : record.actions) {
    options.Add(description, options.Count() == record.defaultActionIndex);
    dialog->FButtonActionPointers.append(handle);
  }
  dialog->SetupControls(record.title, record.msg, record.checkBoxMsg, record.checkBoxDefault,
                        UIResponseIcon(record.responseType), options);
  if (UIResponsePresentation(record.responseType) == TUIResponsePresentation::Modeless) {
    setEnabled(false);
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
  if (FCustomDialog == shown)
    FCustomDialog = nullptr;
  delete shown.data();
}

void TChartsWorkspaceDesignForm::CompleteUIResponse(TDeverirHandle object, int32_t flags)
{
  if (!object) {
    if (!FCustomDialog)
      return;
    setEnabled(true);
    if (!FCustomDialog->isModal()) {
      delete FCustomDialog.data();
      FCustomDialog = nullptr;
      BringWindowToFront(this);
    }
    return;
  }
  const int index = FindTabIndexOfObject(object);
  TChartsChartDesignForm* chart = ChartDesignOfTab(index);
  if (!chart) {
    TChartsDashboardDesignForm* dashboard = DashboardDesignOfTab(index);
    if (dashboard && (flags & CloseErrorBarFlag))
      dashboard->CloseNotificationBarError();
    return;
  }
  QWidget* refocus = nullptr;
  if ((flags & CloseOverlayFlag) && chart->IsShowingOverlayDialog()) {
    chart->CloseOverlayDialog();
    refocus = chart->FLastActiveControl;
  }
  if (flags & CloseErrorBarFlag)
    chart->CloseNotificationBarError();
  // An open presentation keeps the focus.
  if (refocus && !IsPresentationShown() && Tabs()->ActiveTab() == index && focusWidget() != refocus &&
      CanFocusControlWithin(chart, refocus) && refocus->window() == this)
    refocus->setFocus();
}
