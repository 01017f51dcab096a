/*
 * Keeps the toggles, the status bar buttons and the panes in step, with the action holding the
 * state that counts. A click on a button triggers its action; the action's slot reads the new
 * checked state, copies it to the button and sets the pane's visibility. Widths take a separate
 * path: a splitter move saves both side widths to the registry, as pixels and as milli-points, and
 * LoadPaneSizes reads them back and applies them through SetPaneWidths.
 */
#include "chart/ChartsChartPaneToggles.h"

#include "core/Localization.h"
#include "forms/BaseForm.h"
#include "platform/DeverirRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString PaneSizesKey = u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
const QString LeftPaneSize = u"ChartLeftPaneSize"_s;
const QString RightPaneSize = u"ChartRightPaneSize"_s;
// Suffix to a pixel value's name: ChartLeftPaneSizeMilliPt holds the left width in milli-points.
const QString MilliPt = u"MilliPt"_s;

constexpr int PaneButtonSize = 21;

} // namespace

TChartsChartPaneToggles::TChartsChartPaneToggles(TBaseForm& form, const TPanes& panes, QStatusBar* statusBar)
    : QObject(&form), FForm(form), FPanes(panes)
{
  FShowLeft = MakeToggle(u"acShowLeftPanel"_s, Translate(u"Show Data Source"_s));
  FShowTop = MakeToggle(u"acShowTopPanel"_s, Translate(u"Show Metric"_s));
  FShowRight = MakeToggle(u"acShowRightPanel"_s, Translate(u"Show Properties"_s));
  // triggered does not fire on setChecked, so code that wants a pane to follow must trigger the
  // action.
  connect(FShowLeft, &QAction::triggered, this, &TChartsChartPaneToggles::ShowLeft);
  connect(FShowTop, &QAction::triggered, this, &TChartsChartPaneToggles::ShowTop);
  connect(FShowRight, &QAction::triggered, this, &TChartsChartPaneToggles::ShowRight);

  auto* strip = new QWidget(statusBar);
  strip->setObjectName(u"plLayout"_s);
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FLeftButton = MakeButton(strip, u"btLeftPanel"_s, FShowLeft, QStyle::SP_ArrowLeft,
                           Translate(u"Hide or show the Data Source"_s));
  FTopButton =
    MakeButton(strip, u"btTopPanel"_s, FShowTop, QStyle::SP_ArrowUp, Translate(u"Hide or show the Metric"_s));
  FRightButton = MakeButton(strip, u"btRightPanel"_s, FShowRight, QStyle::SP_ArrowRight,
                            Translate(u"Hide or show the Properties"_s));
  statusBar->addPermanentWidget(strip);
  // Qt emits splitterMoved for a moved handle, not for setSizes, so applying loaded widths does
  // not write them back.
  connect(FPanes.Body, &QSplitter::splitterMoved, this, &TChartsChartPaneToggles::SavePaneSizes);
}

QAction* TChartsChartPaneToggles::MakeToggle(const QString& name, const QString& caption)
{
  auto* toggle = new QAction(caption, &FForm);
  toggle->setObjectName(name);
  toggle->setCheckable(true);
  toggle->setChecked(true);
  // Hidden in the menus: the status bar's buttons offer them.
  toggle->setVisible(false);
  return toggle;
}

QToolButton* TChartsChartPaneToggles::MakeButton(QWidget* strip, const QString& name, QAction* toggle, int icon,
                                                 const QString& hint)
{
  auto* made = new QToolButton(strip);
  made->setObjectName(name);
  made->setFixedSize(PaneButtonSize, PaneButtonSize);
  made->setAutoRaise(true);
  made->setCheckable(true);
  made->setChecked(true);
  made->setIcon(FForm.style()->standardIcon(QStyle::StandardPixmap(icon)));
  made->setToolTip(hint);
  // The click has already flipped the button and trigger then flips the action; the slot copies
  // the action's state to the button, so the two agree even if they had come apart.
  connect(made, &QToolButton::clicked, toggle, &QAction::trigger);
  strip->layout()->addWidget(made);
  return made;
}

void TChartsChartPaneToggles::HideDataSourceAndMetricButtons()
{
  FLeftButton->hide();
  FTopButton->hide();
}

void TChartsChartPaneToggles::ShowLeft()
{
  const bool show = FShowLeft->isChecked();
  FLeftButton->setChecked(show);
  FPanes.Left->setVisible(show);
}

void TChartsChartPaneToggles::ShowTop()
{
  const bool show = FShowTop->isChecked();
  FTopButton->setChecked(show);
  for (QWidget* panel : FPanes.Top)
    panel->setVisible(show);
  // Emitted after the panels are hidden, and not when they are shown again.
  if (!show)
    emit TopPanesHidden();
}

void TChartsChartPaneToggles::ShowRight()
{
  const bool show = FShowRight->isChecked();
  FRightButton->setChecked(show);
  FPanes.Right->setVisible(show);
}

// The middle pane takes what the sides leave: of a total of 1000, left 200 and right 250 leave it
// 550. Sides wider than the total leave it 0, not a negative size.
void TChartsChartPaneToggles::SetPaneWidths(int left, int right)
{
  QList<int> sizes = FPanes.Body->sizes();
  if (sizes.size() != 3)
    return;
  const int total = sizes[0] + sizes[1] + sizes[2];
  sizes = {left, std::max(0, total - left - right), right};
  FPanes.Body->setSizes(sizes);
  // SavePaneSizes reads width() of a pane that is not visible, so a hidden pane must be given its
  // new width here too.
  FPanes.Left->resize(left, FPanes.Left->height());
  FPanes.Right->resize(right, FPanes.Right->height());
}

void TChartsChartPaneToggles::SavePaneSizes()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(PaneSizesKey, true))
    return;
  const QList<int> sizes = FPanes.Body->sizes();
  // The splitter reports 0 for a hidden pane; saving that would lose its width when the other side
  // is dragged.
  const int left = FPanes.Left->isVisible() ? sizes.value(0) : FPanes.Left->width();
  const int right = FPanes.Right->isVisible() ? sizes.value(2) : FPanes.Right->width();
  const TDeverirRegistryUpdate update;
  registry.WriteDword(LeftPaneSize, uint32_t(left));
  registry.WriteDword(LeftPaneSize + MilliPt, uint32_t(FForm.PixelToMilliPt(left)));
  registry.WriteDword(RightPaneSize, uint32_t(right));
  registry.WriteDword(RightPaneSize + MilliPt, uint32_t(FForm.PixelToMilliPt(right)));
}

void TChartsChartPaneToggles::LoadPaneSizes()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(PaneSizesKey))
    return;
  QWidget* rightPane = FPanes.Right;
  // The present widths are the defaults, so a value missing from the registry leaves that pane as
  // it is.
  int left = FPanes.Left->width();
  int right = std::max(rightPane->width(), rightPane->minimumWidth());
  // A milli-point value wins over the pixel value beside it.
  if (const auto pixels = registry.ReadDword(LeftPaneSize))
    left = int(*pixels);
  if (const auto milliPt = registry.ReadDword(LeftPaneSize + MilliPt))
    left = FForm.MilliPtToPixel(int(*milliPt));
  if (const auto pixels = registry.ReadDword(RightPaneSize))
    right = int(*pixels);
  if (const auto milliPt = registry.ReadDword(RightPaneSize + MilliPt))
    right = FForm.MilliPtToPixel(int(*milliPt));
  // A stored width may be below the pane's minimum: 150 with a minimum of 200 gives 200.
  SetPaneWidths(left, std::max(right, rightPane->minimumWidth()));
}
