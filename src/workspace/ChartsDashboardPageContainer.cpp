/*
 * Runs a library preview of one diagram inside a frame. BeginPreview makes the view if needed,
 * shows it and starts the preview; EndPreview stops it, hides the view and clears the handles. To
 * change the diagram, EndPreview must come before the next BeginPreview.
 */
#include "workspace/ChartsDashboardPageContainer.h"

#include "engine/LibDV.h"
#include "engine/VFView.h"

#include <QVBoxLayout>

namespace {

// The view's use cases of a page thumbnail.
constexpr int32_t ThumbnailUseCases[] = {DVPagePreviewUseCase, 33};

} // namespace

TPageContainer::TPageContainer(QWidget* owner) : QFrame(owner)
{
  setFrameShape(QFrame::NoFrame);
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TPageContainer::~TPageContainer()
{
  // The preview ends first, while the view that supplied the control handle still exists.
  EndPreview();
  delete FVFView;
}

void TPageContainer::BeginPreview(TVFContext* context, TDeverirHandle dashboard, TDeverirHandle diagram)
{
  if (FIsPreviewing || !context)
    return;
  FDVDashboardHandle = dashboard;
  // The context matters only when the view is made; later calls reuse that view.
  if (!FVFView) {
    FVFView = new TVFView(this, context);
    layout()->addWidget(FVFView);
    for (const int32_t useCase : ThumbnailUseCases)
      FVFView->ActivateUseCase(useCase);
    // A thumbnail only shows: clicks select the item, not the page's objects.
    FVFView->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  FControlHandle = FVFView->VFControlHandle();
  FVFView->show();
  FDiagramHandle = diagram;
  // With diagram 0 or a refusal by the library the flag stays false, so the next BeginPreview
  // tries again.
  if (diagram && LibDV::dv_dashboardBeginPreview(dashboard, FControlHandle, diagram))
    FIsPreviewing = true;
}

void TPageContainer::EndPreview()
{
  if (FIsPreviewing && FDVDashboardHandle && FControlHandle)
    LibDV::dv_dashboardEndPreview(FDVDashboardHandle, FControlHandle);
  if (FVFView)
    FVFView->hide();
  FDVDashboardHandle = 0;
  FControlHandle = 0;
  FDiagramHandle = 0;
  FIsPreviewing = false;
}
