// The chart designer's presentation: the chart alone, full screen.
#include "chart/ChartsChartDesign.h"

#include "chart/ChartsChartPresentation.h"
#include "engine/CCDeverir.h"
#include "engine/VFContext.h"
#include "engine/VFView.h"
#include "widgets/PresentationWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <exception>

void TChartsChartDesignForm::PresentChartDashboard()
{
  // The engine of this build makes no presentation dashboard for a chart: the presentation shows
  // the chart's own diagram.
  if (!FVFView || !FVFDiagram)
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (QWidget* shown = ShownPresentationWindow()) {
    shown->raise();
    shown->activateWindow();
    if (ChartsChartPresentForm && ChartsChartPresentForm->VFView())
      ChartsChartPresentForm->VFView()->setFocus();
    QGuiApplication::restoreOverrideCursor();
    return;
  }
  auto* present = new TChartsChartPresentForm(this);
  try {
    present->PrepareShow(FVFView->VFContext(), FVFDiagram->VFDiagramHandle);
    // Task bars and window lists name the presentation after what it shows.
    present->setWindowTitle(CCDeverir->chartsWorkspaceFormObtainChartName(FWorkspaceDesignFormHandle, FChartHandle));
    present->OnCloseQuery = [this](bool& CanClose) { PresentFormCloseQuery(CanClose); };
    // Covers the tab's screen also where the window system does not size full-screen windows.
    present->setGeometry((screen() ? screen() : QGuiApplication::primaryScreen())->geometry());
    present->showFullScreen();
  } catch (const std::exception&) {
    delete present;
  }
  QGuiApplication::restoreOverrideCursor();
}

void TChartsChartDesignForm::PresentFormCloseQuery(bool& CanClose)
{
  if (FVFView && !FVFView->hasFocus() && FVFView->isVisible())
    FVFView->setFocus();
  CanClose = true;
}

void TChartsChartDesignForm::ClosePresentation()
{
  if (ChartsChartPresentForm && ChartsChartPresentForm->parent() == this)
    delete ChartsChartPresentForm;
}
