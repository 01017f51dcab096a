#include "workspace/ChartsWorkspaceBottomBars.h"

#include "core/Localization.h"
#include "model/DeverirRoutinesLibCC.h"
#include "platform/DeverirRegistryStore.h"
#include "theme/NotificationBar.h"

#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

TChartsWorkspaceBottomBars::TChartsWorkspaceBottomBars(QWidget* container)
    : QObject(container), plNotificationBarReload(new QWidget(container)),
      plNotificationBarCompatibleForViewer(new QWidget(container)), plNotificationBarSettings(new QWidget(container))
{
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  plNotificationBarReload->setObjectName(u"plNotificationBarReload"_s);
  plNotificationBarCompatibleForViewer->setObjectName(u"plNotificationBarCompatibleForViewer"_s);
  plNotificationBarSettings->setObjectName(u"plNotificationBarSettings"_s);
  for (QWidget* panel : {plNotificationBarReload, plNotificationBarCompatibleForViewer, plNotificationBarSettings}) {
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
  FNotificationBarSettings =
    CreateDismissibleNotificationBar(plNotificationBarSettings, [this] { plNotificationBarSettings->hide(); });
  FNotificationBarSettings->SetStyle(nbsWarning);
  plNotificationBarSettings->layout()->addWidget(FNotificationBarSettings);
  connect(&TSettingsSaveFailures::Instance(), &TSettingsSaveFailures::Reported, this,
          &TChartsWorkspaceBottomBars::TellSettingsCannotBeSaved);
  TellSettingsCannotBeSaved();
}

void TChartsWorkspaceBottomBars::TellSettingsCannotBeSaved()
{
  const QStringList files = TSettingsSaveFailures::Instance().TakeUntold();
  if (files.isEmpty())
    return;
  FNotificationBarSettings->SetMessage(
    Translate(u"Settings cannot be saved to \"%1\"; changes to them will be lost when the program ends."_s)
      .arg(files.join(u"\", \""_s)));
  MoveToTop(plNotificationBarSettings, FNotificationBarSettings);
  plNotificationBarSettings->show();
}

bool TChartsWorkspaceBottomBars::IsReloadBarShown() const { return !plNotificationBarReload->isHidden(); }

bool TChartsWorkspaceBottomBars::IsCompatibleBarShown() const
{
  return !plNotificationBarCompatibleForViewer->isHidden();
}

bool TChartsWorkspaceBottomBars::IsSettingsBarShown() const { return !plNotificationBarSettings->isHidden(); }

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
  FNotificationBarSettings->ApplyTheme(dark);
}

void TChartsWorkspaceBottomBars::MoveToTop(QWidget* panel, const TNotificationBar* bar)
{
  auto* layout = static_cast<QVBoxLayout*>(panel->parentWidget()->layout());
  layout->removeWidget(panel);
  layout->insertWidget(0, panel);
  panel->setFixedHeight(bar->height());
}
