// The data source designer's entries in the workspace window's View menu: each stands for a control
// of the tab (the properties pane, the strip's bar toggles and its Refresh Data) and is brought up
// to date with it whenever the menu is entered.
#include "datasource/ChartsDataSourceDesign.h"

#include "core/Localization.h"
#include "widgets/ChartsInfoStatusPanel.h"

#include <QAction>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QAction* Separator(QObject* owner)
{
  auto* separator = new QAction(owner);
  separator->setSeparator(true);
  return separator;
}

// A checkable entry that clicks the strip's toggle button, so that the bar shows as from the strip.
QAction* BarToggle(QObject* owner, const QString& caption, QToolButton* button)
{
  auto* toggle = new QAction(caption, owner);
  toggle->setCheckable(true);
  QObject::connect(toggle, &QAction::triggered, button, [button] { button->click(); });
  return toggle;
}

void Mirror(QAction* toggle, const QToolButton* button)
{
  toggle->setEnabled(button->isEnabled() && !button->isHidden());
  toggle->setChecked(button->isChecked());
}

} // namespace

QList<QAction*> TChartsDataSourceDesignForm::ObtainViewActionClients()
{
  TChartsInfoStatusPanel* strip = FInfoStatusPanel;
  if (FViewActions.isEmpty()) {
    auto* properties = new QAction(Translate(u"Show Properties"_s), this);
    properties->setCheckable(true);
    connect(properties, &QAction::toggled, FRightPane, &QWidget::setVisible);
    auto* refresh = new QAction(Translate(u"Refresh Data"_s), this);
    connect(refresh, &QAction::triggered, this, [this] { RefreshData(); });
    FViewActions = {properties,
                    Separator(this),
                    BarToggle(this, Translate(u"Filter"_s), strip->ToggleFilterButton()),
                    BarToggle(this, Translate(u"Sort"_s), strip->ToggleSortButton()),
                    BarToggle(this, Translate(u"Projection"_s), strip->ToggleProjectionButton()),
                    Separator(this),
                    refresh};
  }
  FViewActions[0]->setChecked(!FRightPane->isHidden());
  Mirror(FViewActions[2], strip->ToggleFilterButton());
  Mirror(FViewActions[3], strip->ToggleSortButton());
  Mirror(FViewActions[4], strip->ToggleProjectionButton());
  // Refresh Data, while the strip offers it or has changes to apply.
  const QToolButton* refresh = strip->RefreshButton();
  FViewActions[6]->setEnabled((!strip->RefreshPanel()->isHidden() && refresh->isEnabled()) ||
                              !strip->ApplyButton()->isHidden());
  return FViewActions;
}
