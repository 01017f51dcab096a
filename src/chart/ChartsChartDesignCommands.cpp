// The chart designer's commands: the hidden main menu whose View items the workspace window
// shows, the file, edit, window and help commands it hands to the window, the pane toggles with
// their status bar buttons, and the pane widths kept in the registry.
#include "chart/ChartsChartDesign.h"

#include "core/Localization.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ChartsInfoStatusPanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString PaneSizesKey = u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
const QString LeftPaneSize = u"ChartLeftPaneSize"_s;
const QString RightPaneSize = u"ChartRightPaneSize"_s;
const QString MilliPt = u"MilliPt"_s;

constexpr int PaneButtonSize = 21;

} // namespace

void TChartsChartDesignForm::CreateCommands()
{
  const auto action = [this](const QString& name, const QString& caption, std::function<void()> run) {
    auto* made = new QAction(caption, this);
    made->setObjectName(name);
    connect(made, &QAction::triggered, this, std::move(run));
    return made;
  };
  const auto forward = [this, &action](TWindowAction hostAction, const QString& caption) {
    return action(WindowActionName(hostAction), caption, [this, hostAction] { ForwardToHost(hostAction); });
  };
  acShowLeftPanel =
    action(u"acShowLeftPanel"_s, Translate(u"Show Data Source"_s), [this] { acShowLeftPanelExecute(); });
  acShowTopPanel = action(u"acShowTopPanel"_s, Translate(u"Show Metric"_s), [this] { acShowTopPanelExecute(); });
  acShowRightPanel =
    action(u"acShowRightPanel"_s, Translate(u"Show Properties"_s), [this] { acShowRightPanelExecute(); });
  for (QAction* toggle : {acShowLeftPanel, acShowTopPanel, acShowRightPanel}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
    // Hidden in the menus: the status bar's buttons offer them.
    toggle->setVisible(false);
  }

  ActionMainMenuBar = new QMenuBar(this);
  ActionMainMenuBar->setObjectName(u"ActionMainMenuBar"_s);
  ActionMainMenuBar->hide();
  QMenu* file = ActionMainMenuBar->addMenu(Translate(u"File"_s));
  file->addActions({forward(TWindowAction::acSave, Translate(u"Save"_s)),
                    forward(TWindowAction::acSaveAs, Translate(u"Save As"_s) + u"..."_s),
                    forward(TWindowAction::acSaveToFile, Translate(u"Save As External File"_s) + u"..."_s),
                    forward(TWindowAction::acSaveToDeverir, Translate(u"Save to Deverir"_s) + u"..."_s)});
  file->addSeparator();
  file->addAction(action(u"acHide"_s, Translate(u"&Hide"_s), [this] { HideTab(); }));
  QMenu* edit = ActionMainMenuBar->addMenu(Translate(u"Edit"_s));
  edit->addActions(
    {forward(TWindowAction::acUndo, Translate(u"Undo"_s)), forward(TWindowAction::acRedo, Translate(u"Redo"_s))});
  ActionMainMenuBar->addMenu(FViewMenu);
  FViewMenu->insertActions(FViewMenu->actions().value(0), {acShowLeftPanel, acShowTopPanel, acShowRightPanel});
  QMenu* window = ActionMainMenuBar->addMenu(Translate(u"Window"_s));
  window->addAction(forward(TWindowAction::acNextWindow, Translate(u"Next Window"_s)));
  QMenu* help = ActionMainMenuBar->addMenu(Translate(u"Help"_s));
  help->addAction(forward(TWindowAction::acHelp, u"Deverir Dravent "_s + Translate(u"Help"_s)));
}

void TChartsChartDesignForm::CreatePaneButtons()
{
  plLayout = new QWidget(TntStatusBar1);
  plLayout->setObjectName(u"plLayout"_s);
  auto* layout = new QHBoxLayout(plLayout);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const auto button = [this, layout](const QString& name, QAction* toggle, QStyle::StandardPixmap icon,
                                     const QString& hint) {
    auto* made = new QToolButton(plLayout);
    made->setObjectName(name);
    made->setFixedSize(PaneButtonSize, PaneButtonSize);
    made->setAutoRaise(true);
    made->setCheckable(true);
    made->setChecked(true);
    made->setIcon(style()->standardIcon(icon));
    made->setToolTip(hint);
    connect(made, &QToolButton::clicked, toggle, &QAction::trigger);
    layout->addWidget(made);
    return made;
  };
  btLeftPanel =
    button(u"btLeftPanel"_s, acShowLeftPanel, QStyle::SP_ArrowLeft, Translate(u"Hide or show the Data Source"_s));
  btTopPanel = button(u"btTopPanel"_s, acShowTopPanel, QStyle::SP_ArrowUp, Translate(u"Hide or show the Metric"_s));
  btRightPanel =
    button(u"btRightPanel"_s, acShowRightPanel, QStyle::SP_ArrowRight, Translate(u"Hide or show the Properties"_s));
  TntStatusBar1->addPermanentWidget(plLayout);
  connect(FBodySplitter, &QSplitter::splitterMoved, this, [this] { SavePaneSizes(); });
}

void TChartsChartDesignForm::ForwardToHost(TWindowAction action)
{
  if (QAction* own = FHost->WindowAction(action))
    own->trigger();
}

void TChartsChartDesignForm::HideTab() { FHost->CloseObjectDesigner(FChartHandle); }

void TChartsChartDesignForm::acShowLeftPanelExecute()
{
  const bool show = acShowLeftPanel->isChecked();
  btLeftPanel->setChecked(show);
  plLeft->setVisible(show);
}

void TChartsChartDesignForm::acShowTopPanelExecute()
{
  const bool show = acShowTopPanel->isChecked();
  btTopPanel->setChecked(show);
  for (QWidget* panel : {plChartType, plSetting})
    panel->setVisible(show);
  if (!show)
    FInfoStatusPanel->ShowSort(false);
}

void TChartsChartDesignForm::acShowRightPanelExecute()
{
  const bool show = acShowRightPanel->isChecked();
  btRightPanel->setChecked(show);
  plRight->setVisible(show);
}

void TChartsChartDesignForm::SetPaneWidths(int left, int right)
{
  QList<int> sizes = FBodySplitter->sizes();
  if (sizes.size() != 3)
    return;
  const int total = sizes[0] + sizes[1] + sizes[2];
  sizes = {left, std::max(0, total - left - right), right};
  FBodySplitter->setSizes(sizes);
  plLeft->resize(left, plLeft->height());
  plRight->resize(right, plRight->height());
}

void TChartsChartDesignForm::SavePaneSizes()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(PaneSizesKey, true))
    return;
  const QList<int> sizes = FBodySplitter->sizes();
  const int left = plLeft->isVisible() ? sizes.value(0) : plLeft->width();
  const int right = plRight->isVisible() ? sizes.value(2) : plRight->width();
  const TDeverirRegistryUpdate update;
  registry.WriteDword(LeftPaneSize, uint32_t(left));
  registry.WriteDword(LeftPaneSize + MilliPt, uint32_t(PixelToMilliPt(left)));
  registry.WriteDword(RightPaneSize, uint32_t(right));
  registry.WriteDword(RightPaneSize + MilliPt, uint32_t(PixelToMilliPt(right)));
}

void TChartsChartDesignForm::LoadPaneSizes()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(PaneSizesKey))
    return;
  int left = plLeft->width();
  int right = std::max(plRight->width(), plRight->minimumWidth());
  // A milli-point value wins over the pixel value beside it.
  if (const auto pixels = registry.ReadDword(LeftPaneSize))
    left = int(*pixels);
  if (const auto milliPt = registry.ReadDword(LeftPaneSize + MilliPt))
    left = MilliPtToPixel(int(*milliPt));
  if (const auto pixels = registry.ReadDword(RightPaneSize))
    right = int(*pixels);
  if (const auto milliPt = registry.ReadDword(RightPaneSize + MilliPt))
    right = MilliPtToPixel(int(*milliPt));
  SetPaneWidths(left, std::max(right, plRight->minimumWidth()));
}
