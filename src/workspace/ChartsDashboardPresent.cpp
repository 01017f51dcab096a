/*
 * Presents a dashboard in a borderless window and ties the core library's presentation copy to the
 * window's life. PrepareShow stores the handles, subscribes to page requests and has a worker make
 * the copy; a step on the main thread then builds the view in PresentationReady. The presentation
 * starts once the window is shown and the view is ready, in whichever order that happens. Work
 * that crosses threads carries the form ID, so a late answer never touches a form that is gone.
 */
#include "workspace/ChartsDashboardPresent.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "forms/LibccBaseForm.h"
#include "forms/MainThreadSteps.h"
#include "model/CMChartsDashboard.h"
#include "model/CONotificationCenter.h"
#include "widgets/ChartsWorkspaceUtilities.h"
#include "widgets/PresentationWindow.h"
#include "widgets/UIResponseErrorBar.h"
#include "workspace/DVRightClickMenu.h"
#include "workspace/InputValuesDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChartsDashboardPresentForm* ChartsDashboardPresentForm = nullptr;

// PrepareShow also names this handler as a string when it subscribes, so a rename has to change
// both places.
DEVERIR_NOTIFICATION_TABLE(TChartsDashboardPresentForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDashboardPresentForm,
                                                        OnChartsDashboardSwitchPageRequired))

namespace {

// A worker of the thread center; without one (tests), on the calling thread.
void StartWorker(std::function<void()> work)
{
  // Without the thread center the work has finished by the time StartWorker returns, so callers
  // must not count on it running later.
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(std::move(work));
  else
    work();
}

// The keyboard-shortcut sheet the core library keeps with a presented dashboard.
TDeverirHandle PresentedShortCutVariant(TDeverirHandle dashboardHandle)
{
  TCMReading<TCMChartsDashboard> dashboard(dashboardHandle);
  return dashboard.ShortCutVariant();
}

} // namespace

TChartsDashboardPresentForm::TChartsDashboardPresentForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ChartsDashboardPresentForm"_s);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(480, 480);
  PopupMenu1 = new QMenu(this);
  plClient = new QWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plClient, 1);
  // The handle is read through a function because it is still 0 here; PrepareShow sets it later.
  FNotificationBarError = new TUIResponseErrorBar(this, [this] { return FWorkspaceDesignFormHandle; });
  layout->addWidget(FNotificationBarError);
  ChartsDashboardPresentForm = this;
  MarkPresentationWindow(this);
}

TChartsDashboardPresentForm::~TChartsDashboardPresentForm()
{
  // Unsubscribe before anything is torn down, so that no new notification is sent to a form being
  // destroyed.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  if (FDVDashboardHandle)
    LibDV::dv_dashboardEndPresentation(FDVDashboardHandle);
  delete FVFView;
  FVFView = nullptr;
  // The worker may run after the form is gone, so it gets copies of the handles and not this. If
  // the window closes before PresentationReady, the presentation handle is still 0 and nothing is
  // ended here; the step queued by PrepareShow ends the copy instead.
  const TDeverirHandle formHandle = FWorkspaceDesignFormHandle;
  const TDeverirHandle presentation = FPresentationDashboardHandle;
  if (formHandle && presentation && CCDeverir)
    StartWorker(
      [formHandle, presentation] { CCDeverir->chartsWorkspaceFormEndPresentation(formHandle, presentation); });
  // Another form may have taken over the global since; its pointer must stay.
  if (ChartsDashboardPresentForm == this)
    ChartsDashboardPresentForm = nullptr;
  UnmarkPresentationWindow(this);
}

void TChartsDashboardPresentForm::PrepareShow(TVFContext* VFContext, TDeverirHandle DVDiagramHandle,
                                              TDeverirHandle DVDashboardHandle,
                                              TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle ChartHandle,
                                              TDeverirHandle DashboardHandle,
                                              TChartsDashboardDesignForm* ChartsDashboardDesignForm)
{
  FDVDashboardHandle = DVDashboardHandle;
  FDVDiagramHandle = DVDiagramHandle;
  FWorkspaceDesignFormHandle = WorkspaceDesignFormHandle;
  FChartsDashboardDesignForm = ChartsDashboardDesignForm;
  // The presentation copy keeps the sheet of the dashboard it presents.
  SetShortCutSheet(ReadShortCutSheet(PresentedShortCutVariant(DashboardHandle)));
  const uint32_t formID = FormID();
  const TDeverirHandle formHandle = WorkspaceDesignFormHandle;
  // A chart takes precedence: with chart 7 on dashboard 9 the copy is begun for 7, while the
  // observer below still listens to 9.
  const TDeverirHandle presented = ChartHandle ? ChartHandle : DashboardHandle;
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnChartsDashboardSwitchPageRequired"_s,
                                      u"ChartsDashboardSwitchPageRequired"_s, DashboardHandle, nullptr);
  // The worker only passes this along and never uses it, since the form can be deleted meanwhile.
  // The ID is read beforehand on the main thread for the same reason.
  StartWorker([this, formID, formHandle, presented, VFContext] {
    TDeverirHandle presentation = 0;
    CCDeverir->chartsWorkspaceFormBeginPresentation(formHandle, presented, presentation);
    QueueStepInMainThread([this, formID, formHandle, presentation, VFContext] {
      // Checked on the main thread, where the form is also deleted, so it cannot vanish between
      // the check and the call.
      if (IsFormIDAlive(formID)) {
        PresentationReady(presentation, VFContext);
        return;
      }
      // The window closed before the copy was made: nobody else will end it.
      if (presentation)
        StartWorker(
          [formHandle, presentation] { CCDeverir->chartsWorkspaceFormEndPresentation(formHandle, presentation); });
    });
  });
}

void TChartsDashboardPresentForm::PresentationReady(TDeverirHandle presentationDashboard, TVFContext* VFContext)
{
  FPresentationDashboardHandle = presentationDashboard;
  FVFView = new TVFView(plClient, VFContext);
  FVFView->OnVFCursorToCursor = DVViewCursor;
  FVFView->OnInputValue = [this](const QString& title, const QString& message, const QStringList& labels,
                                 const QStringList& defaults, int32_t focusIndex) {
    return InputValue(window(), title, message, labels, defaults, focusIndex);
  };
  FVFView->OnRightClickMenu = [this](TVFControl*, const TVFDiagramRightClickParam& param) {
    // The client context is a handle carried in a pointer, so it is converted back to a number and
    // not dereferenced.
    if (param.clientContextType == DVPresentationUseCase && param.clientContext)
      FillRightClickMenu(PopupMenu1, TDeverirHandle(reinterpret_cast<uintptr_t>(param.clientContext)));
    // The point is relative to the view, while popup expects screen coordinates. popup returns at
    // once and does not wait for a choice.
    PopupMenu1->popup(FVFView->mapToGlobal(QPoint(param.popupPoint.x, param.popupPoint.y)));
  };
  FVFView->ActivateUseCase(32);
  FVFView->ActivateUseCase(34);
  FVFView->ActivateUseCase(33);
  FVFView->show();
  // Set before the call below, which would otherwise return without starting anything.
  FPresentationReady = true;
  StartPresentDiagram();
}

void TChartsDashboardPresentForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  FFormShown = true;
  StartPresentDiagram();
}

void TChartsDashboardPresentForm::StartPresentDiagram()
{
  // showEvent and PresentationReady both call this, and the later of the two gets through. If the
  // window is shown first, that call stops at FPresentationReady and the one from
  // PresentationReady starts the presentation. Once started, a further showEvent, as after hiding
  // and showing again, does nothing.
  if (!FShouldStartPresentDiagram || !FFormShown || !FPresentationReady)
    return;
  LibDV::dv_dashboardBeginPresentation(FDVDashboardHandle, FVFView->VFControlHandle(), FDVDiagramHandle);
  // The page keys are handled by the view, so it needs the keyboard focus.
  if (!FVFView->hasFocus())
    FVFView->setFocus();
  FShouldStartPresentDiagram = false;
}

// On the posting thread: only the two values are copied.
void TChartsDashboardPresentForm::OnChartsDashboardSwitchPageRequired(void*, const QString&, TDeverirHandle,
                                                                      void* ccUserInfo, void*)
{
  // The data is copied now because the queued step runs after this call may have returned, when
  // the poster's data may be gone. Without user info the request stays zeroed and does not match
  // the presentation use case, so it is ignored.
  TDVDashboardSwitchPageInfo request{};
  if (ccUserInfo)
    request = *static_cast<const TDVDashboardSwitchPageInfo*>(ccUserInfo);
  const uint32_t formID = FormID();
  QueueStepInMainThread([this, formID, request] {
    // Page switches pass through here without effect; only Exit closes, and closeEvent can still
    // refuse it.
    if (IsFormIDAlive(formID) && request.useCase == DVPresentationUseCase &&
        request.switchAction == dvDashboardSwitchPageActionExit)
      close();
  });
}

void TChartsDashboardPresentForm::UpdateNotificationBarError(const QString& AMessage, const QString& AUrl,
                                                             const QString& AUrlCaption,
                                                             const QList<QPair<QString, TDeverirHandle>>& AActionList)
{
  FNotificationBarError->UpdateError(AMessage, AUrl, AUrlCaption, AActionList);
}

void TChartsDashboardPresentForm::CloseNotificationBarError() { FNotificationBarError->CloseError(); }

void TChartsDashboardPresentForm::keyReleaseEvent(QKeyEvent* event)
{
  // The release is noted and the event still goes on to the base form, so its own key handling
  // keeps working.
  if (event->key() == Qt::Key_F5)
    FShouldHandleKeyF5 = true;
  TBaseForm::keyReleaseEvent(event);
}

void TChartsDashboardPresentForm::closeEvent(QCloseEvent* event)
{
  // Starts as true, so a window without OnCloseQuery can close. A refusal ignores the event, which
  // keeps the window open and also prevents the deletion on close.
  bool canClose = true;
  if (OnCloseQuery)
    OnCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  // The view goes at the close itself, ahead of the form's own deletion. Clearing the pointer
  // makes the second delete in the destructor harmless.
  delete FVFView;
  FVFView = nullptr;
  TBaseForm::closeEvent(event);
}
