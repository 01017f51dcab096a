// The chart designer's commands: the hidden main menu whose View items the workspace window
// shows (the pane toggles of TChartsChartPaneToggles first), and the file, edit, window and help
// commands it hands to the window.
#include "chart/ChartsChartDesign.h"

#include "core/Localization.h"
#include "widgets/ChartsInfoStatusPanel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

// Fills a hidden menu bar with actions, most of which only pass the command on: ForwardToHost
// looks up the workspace window's own action and triggers it. CreatePanes has to run first,
// because the View menu takes its leading items from FPaneToggles, and FViewMenu must exist by
// then too.
void TChartsChartDesignForm::CreateCommands()
{
  // The tab is both parent and connection context, so the action and its captured this end with
  // the tab.
  const auto action = [this](const QString& name, const QString& caption, std::function<void()> run) {
    auto* made = new QAction(caption, this);
    made->setObjectName(name);
    connect(made, &QAction::triggered, this, std::move(run));
    return made;
  };
  // The inner lambda copies hostAction because it runs long after this call has returned; action
  // is used only during the call, so a reference will do.
  const auto forward = [this, &action](TWindowAction hostAction, const QString& caption) {
    return action(WindowActionName(hostAction), caption, [this, hostAction] { ForwardToHost(hostAction); });
  };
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
  // The toggles go before the first existing item; in an empty menu value(0) is null and Qt
  // appends them instead.
  FViewMenu->insertActions(FViewMenu->actions().value(0), FPaneToggles->Toggles());
  QMenu* window = ActionMainMenuBar->addMenu(Translate(u"Window"_s));
  window->addAction(forward(TWindowAction::acNextWindow, Translate(u"Next Window"_s)));
  QMenu* help = ActionMainMenuBar->addMenu(Translate(u"Help"_s));
  help->addAction(forward(TWindowAction::acHelp, u"Deverir Dravent "_s + Translate(u"Help"_s)));
}

void TChartsChartDesignForm::CreatePanes()
{
  // Takes the pointers as they are now, so the splitter, panes and status bar must already be
  // built.
  FPaneToggles = new TChartsChartPaneToggles(*this, {FBodySplitter, plLeft, {plChartType, plSetting}, plRight},
                                             TntStatusBar1);
  connect(FPaneToggles, &TChartsChartPaneToggles::TopPanesHidden, this,
          [this] { FInfoStatusPanel->ShowSort(false); });
}

void TChartsChartDesignForm::ForwardToHost(TWindowAction action)
{
  // Looked up on each trigger rather than kept; when the window returns null for the command,
  // nothing happens.
  if (QAction* own = FHost->WindowAction(action))
    own->trigger();
}

void TChartsChartDesignForm::HideTab() { FHost->CloseObjectDesigner(FChartHandle); }
