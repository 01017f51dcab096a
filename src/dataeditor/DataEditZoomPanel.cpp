/*
 * Builds the panel once and then shows, places and hides it; presses on its buttons go to the
 * host, which owns the zoom itself. Show writes the ratio into the label, so a changed zoom
 * appears when Show runs again. While the panel is up, an event filter on the whole application
 * looks for presses elsewhere, and the timer runs only while the icon is unchecked.
 */
#include "dataeditor/DataEditZoomPanel.h"

#include "grid/DeverirGrid.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

TDataEditZoomPanel::TDataEditZoomPanel(TDataEditZoomPanelHost& host, QWidget* view, QToolButton* icon)
    : QObject(view), FHost(host), FIcon(icon), FPanel(new QWidget(view))
{
  FPanel->setObjectName(QStringLiteral("PanelGridZoom"));
  FPanel->setAutoFillBackground(true);
  FPanel->setFixedSize(ScaleValue(view, 200), ScaleValue(view, 54));
  auto* layout = new QHBoxLayout(FPanel);
  FLabel = new QLabel(QStringLiteral("100%"), FPanel);
  FLabel->setAlignment(Qt::AlignCenter);
  QToolButton* zoomOut = FHost.MakeZoomPanelButton(FPanel, QStringLiteral("BB2_DELETE"), QStringLiteral("Zoom Out"));
  zoomOut->setObjectName(QStringLiteral("btGridZoomOut"));
  QToolButton* zoomIn = FHost.MakeZoomPanelButton(FPanel, QStringLiteral("BB2_ADD"), QStringLiteral("Zoom In"));
  zoomIn->setObjectName(QStringLiteral("btGridZoomIn"));
  auto* reset = new QPushButton(QStringLiteral("Reset"), FPanel);
  reset->setObjectName(QStringLiteral("btGridZoomReset"));
  reset->setToolTip(QStringLiteral("Reset to Default"));
  layout->addWidget(FLabel);
  layout->addWidget(zoomOut);
  layout->addWidget(zoomIn);
  layout->addWidget(reset);
  connect(zoomOut, &QToolButton::clicked, this, [this] { FHost.StepZoom(false); });
  connect(zoomIn, &QToolButton::clicked, this, [this] { FHost.StepZoom(true); });
  connect(reset, &QPushButton::clicked, this, [this] { FHost.ResetZoom(); });
  // This filter brings the pointer's Enter and Leave. While the panel is shown the application
  // filter brings them too; handling them twice just restarts the timer.
  FPanel->installEventFilter(this);
  FPanel->hide();
  FTimer.setSingleShot(true);
  FTimer.setInterval(3000);
  connect(&FTimer, &QTimer::timeout, this, &TDataEditZoomPanel::Hide);
}

void TDataEditZoomPanel::Show()
{
  if (!FHost.ViewZooms())
    return;
  // The small addend keeps floor from losing a per cent to binary rounding: 1.15 * 100 comes out
  // just under 115 and would read 114%.
  FLabel->setText(QStringLiteral("%1%").arg(int(std::floor(FHost.ZoomRatio() * 100 + 1e-9))));
  Place();
  FPanel->show();
  FPanel->raise();
  FTimer.stop();
  if (!FIcon->isChecked())
    FTimer.start();
  // Qt keeps one entry per filter object, so repeated Show calls still need a single removal in
  // Hide.
  qApp->installEventFilter(this);
}

void TDataEditZoomPanel::Hide()
{
  FPanel->hide();
  // An outside press can close a panel the icon holds open, so the icon is released to match.
  FIcon->setChecked(false);
  FTimer.stop();
  qApp->removeEventFilter(this);
}

void TDataEditZoomPanel::Place()
{
  const QWidget* parent = FPanel->parentWidget();
  const TDeverirGrid* grid = FHost.ZoomedGrid();
  const int margin = ScaleValue(FPanel, 10);
  int left = parent->width() - FPanel->width() - margin;
  if (grid->verticalScrollBar()->isVisible())
    left -= grid->verticalScrollBar()->width();
  int top = parent->height() - FPanel->height() - margin;
  if (grid->horizontalScrollBar()->isVisible())
    top -= grid->horizontalScrollBar()->height();
  // In a view too small for the panel the margin wins, so the top left corner stays in view.
  FPanel->move(std::max(left, margin), std::max(top, margin));
}

bool TDataEditZoomPanel::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FPanel && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    FTimer.stop();
    if (event->type() == QEvent::Leave && !FIcon->isChecked())
      FTimer.start();
  }
  if (event->type() == QEvent::MouseButtonPress && FPanel->isVisible()) {
    // A press anywhere outside the zoom panel and its icon closes the panel.
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // Tests by position, not by the watched object, so that presses on the panel's own buttons
    // count as inside.
    const auto inside = [&](const QWidget* widget) {
      return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(global));
    };
    if (!inside(FPanel) && !inside(FIcon))
      Hide();
  }
  return QObject::eventFilter(watched, event);
}
