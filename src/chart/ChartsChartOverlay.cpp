/*
 * Shows a message panel over the covered widget and hides it again; the first Show makes the
 * panel, and later messages reuse it.
 */
#include "chart/ChartsChartOverlay.h"

#include "forms/OverlayDialogPanel.h"

#include <QWidget>

namespace {

// The system's error icon identifier of the core library's responses.
constexpr int SystemErrorIcon = 32513;

} // namespace

TChartsChartOverlay::TChartsChartOverlay(QWidget* covered) : QObject(covered), FCovered(covered) {}

void TChartsChartOverlay::Show(const QString& title, const QString& msg, int iconName, const QString& buttonCaption,
                               std::function<void()> buttonOnClick)
{
  if (!FPanel)
    FPanel = new TOverlayDialogPanel(FCovered);
  FPanel->ShowMessage(iconName == SystemErrorIcon, title, msg, buttonCaption, std::move(buttonOnClick));
}

void TChartsChartOverlay::Close()
{
  // A panel that refuses to close stays up, so IsShowing can still be true after this call.
  if (FPanel && FPanel->CanClose())
    FPanel->hide();
}

bool TChartsChartOverlay::IsShowing() const { return FPanel && !FPanel->isHidden(); }
