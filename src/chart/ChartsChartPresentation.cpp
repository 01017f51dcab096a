/*
 * A frameless window holds one view of a diagram whose handle the caller passes in. The
 * constructor announces the window through the global pointer and the presentation mark,
 * PrepareShow then makes the view, and closing deletes the window, which undoes all of this.
 */
#include "chart/ChartsChartPresentation.h"

#include "engine/LibVF.h"
#include "engine/VFContext.h"
#include "engine/VFView.h"
#include "widgets/PresentationWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChartsChartPresentForm* ChartsChartPresentForm = nullptr;

TChartsChartPresentForm::TChartsChartPresentForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ChartsChartPresentForm"_s);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ChartsChartPresentForm = this;
  MarkPresentationWindow(this);
}

TChartsChartPresentForm::~TChartsChartPresentForm()
{
  // Qt would delete the child view only after this body; deleting it here takes it down before the
  // pointer and the mark go.
  delete FVFView;
  FVFView = nullptr;
  if (ChartsChartPresentForm == this)
    ChartsChartPresentForm = nullptr;
  UnmarkPresentationWindow(this);
}

void TChartsChartPresentForm::PrepareShow(TVFContext* VFContext, TDeverirHandle VFDiagramHandle)
{
  FDiagramHandle = VFDiagramHandle;
  FVFView = new TVFView(this, VFContext);
  layout()->addWidget(FVFView);
  FVFView->ActivateUseCase(34);
  FVFView->ActivateUseCase(33);
  LibVF::vf_contextSetActiveDiagram(VFContext->VFContextHandle(), FVFView->VFControlHandle(), VFDiagramHandle);
  FVFView->show();
}

void TChartsChartPresentForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  if (FVFView && !FVFView->hasFocus())
    FVFView->setFocus();
}

// Escape goes through close, so OnCloseQuery can refuse it as well.
void TChartsChartPresentForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    event->accept();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

void TChartsChartPresentForm::keyReleaseEvent(QKeyEvent* event)
{
  // A held key also sends releases marked as auto-repeat; just the real one counts.
  if (event->key() == Qt::Key_F5 && !event->isAutoRepeat())
    FShouldHandleKeyF5 = true;
  TBaseForm::keyReleaseEvent(event);
}

void TChartsChartPresentForm::closeEvent(QCloseEvent* event)
{
  // With no handler set the window may close.
  bool canClose = true;
  if (OnCloseQuery)
    OnCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  TBaseForm::closeEvent(event);
}
