#include "workspace/ChartsWorkspaceBottomBars.h"

#include "core/Localization.h"
#include "model/DeverirRoutinesLibCC.h"
#include "theme/NotificationBar.h"

#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

TChartsWorkspaceBottomBars::TChartsWorkspaceBottomBars(QWidget* container)
    : QObject(container), plNotificationBarReload(new QWidget(container)),
      plNotificationBarCompatibleForViewer(new QWidget(container))
{
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  plNotificationBarReload->setObjectName(u"plNotificationBarReload"_s);
  plNotificationBarCompatibleForViewer->setObjectName(u"plNotificationBarCompatibleForViewer"_s);
  for (QWidget* panel : {plNotificationBarReload, plNotificationBarCompatibleForViewer}) {
    (new QVBoxLayout(panel))->setContentsMargins(0, 0, 0, 0);
    panel->hide();
    layout->addWidget(panel);
  }
  FNotificationBarReload = CreateReloadNotificationBar(
    plNotificationBarReload, [this] { emit ReloadRequested(); }, [this] { HideReloadBar(); });
  FNotificationBarReload->SetStyle(nbsWarning);
  FNotificationBarReload->SetMessage(
    Translate(u"The BI workspace has been modified on server. Do you want to reload it?"_s));
  plNotificationBarReload->layout()->addWidget(FNotificationBarReload);
  FNotificationBarCompatible = CreateDismissibleNotificationBar(
    plNotificationBarCompatibleForViewer, [this] { plNotificationBarCompatibleForViewer->hide(); });
  FNotificationBarCompatible->SetStyle(nbsInfo);
  plNotificationBarCompatibleForViewer->layout()->addWidget(FNotificationBarCompatible);
}

bool TChartsWorkspaceBottomBars::IsReloadBarShown() const { return !plNotificationBarReload->isHidden(); }

bool TChartsWorkspaceBottomBars::IsCompatibleBarShown() const
{
  return !plNotificationBarCompatibleForViewer->isHidden();
}

void TChartsWorkspaceBottomBars::ShowReloadBar()
{
  MoveToTop(plNotificationBarReload, FNotificationBarReload);
  plNotificationBarReload->show();
}

void TChartsWorkspaceBottomBars::HideReloadBar() { plNotificationBarReload->hide(); }

void TChartsWorkspaceBottomBars::ShowCompatibleState(bool partiallyIncompatible, const QString& message)
{
  FNotificationBarCompatible->SetMessage(message);
  if (partiallyIncompatible)
    MoveToTop(plNotificationBarCompatibleForViewer, FNotificationBarCompatible);
  plNotificationBarCompatibleForViewer->setVisible(partiallyIncompatible);
}

void TChartsWorkspaceBottomBars::ApplyTheme(bool dark)
{
  FNotificationBarReload->ApplyTheme(dark);
  FNotificationBarCompatible->ApplyTheme(dark);
}

void TChartsWorkspaceBottomBars::MoveToTop(QWidget* panel, const TNotificationBar* bar)
{
  auto* layout = static_cast<QVBoxLayout*>(panel->parentWidget()->layout());
  layout->removeWidget(panel);
  layout->insertWidget(0, panel);
  panel->setFixedHeight(bar->height());
}
