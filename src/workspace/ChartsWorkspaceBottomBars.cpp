// The workspace window: the bars of its bottom area, the reload bar (the workspace changed where
// it is kept), the compatibility bar (the workspace holds what this version can use only in
// part) and the settings bar (changes to the settings cannot be saved).
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMChartsWorkspace.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "platform/DeverirRegistryStore.h"
#include "theme/NotificationBar.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

void TChartsWorkspaceDesignForm::CreateBottomBars(QWidget* container)
{
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  plNotificationBarReload = new QWidget(container);
  plNotificationBarReload->setObjectName(u"plNotificationBarReload"_s);
  plNotificationBarCompatibleForViewer = new QWidget(container);
  plNotificationBarCompatibleForViewer->setObjectName(u"plNotificationBarCompatibleForViewer"_s);
  plNotificationBarSettings = new QWidget(container);
  plNotificationBarSettings->setObjectName(u"plNotificationBarSettings"_s);
  for (QWidget* panel : {plNotificationBarReload, plNotificationBarCompatibleForViewer, plNotificationBarSettings}) {
    (new QVBoxLayout(panel))->setContentsMargins(0, 0, 0, 0);
    panel->hide();
    layout->addWidget(panel);
  }
  FNotificationBarReload = CreateReloadNotificationBar(
    plNotificationBarReload, [this] { ReloadWorkspaceFromServer(); },
    [this] { HideBottomBar(plNotificationBarReload); });
  FNotificationBarReload->SetStyle(nbsWarning);
  FNotificationBarReload->SetMessage(
    Translate(u"The BI workspace has been modified on server. Do you want to reload it?"_s));
  plNotificationBarReload->layout()->addWidget(FNotificationBarReload);
  FNotificationBarCompatible = CreateDismissibleNotificationBar(
    plNotificationBarCompatibleForViewer, [this] { HideBottomBar(plNotificationBarCompatibleForViewer); });
  FNotificationBarCompatible->SetStyle(nbsInfo);
  plNotificationBarCompatibleForViewer->layout()->addWidget(FNotificationBarCompatible);
  FNotificationBarSettings =
    CreateDismissibleNotificationBar(plNotificationBarSettings, [this] { HideBottomBar(plNotificationBarSettings); });
  FNotificationBarSettings->SetStyle(nbsWarning);
  plNotificationBarSettings->layout()->addWidget(FNotificationBarSettings);
  connect(&TSettingsSaveFailures::Instance(), &TSettingsSaveFailures::Reported, this,
          &TChartsWorkspaceDesignForm::TellSettingsCannotBeSaved);
  TellSettingsCannotBeSaved();
}

// Once per settings file, in the first window that hears of it.
void TChartsWorkspaceDesignForm::TellSettingsCannotBeSaved()
{
  const QStringList files = TSettingsSaveFailures::Instance().TakeUntold();
  if (files.isEmpty())
    return;
  FNotificationBarSettings->SetMessage(
    Translate(u"Settings cannot be saved to \"%1\"; changes to them will be lost when the program ends."_s)
      .arg(files.join(u"\", \""_s)));
  ShowBottomBarOnTop(plNotificationBarSettings, FNotificationBarSettings);
}

bool TChartsWorkspaceDesignForm::IsReloadBarShown() const { return !plNotificationBarReload->isHidden(); }

bool TChartsWorkspaceDesignForm::IsCompatibleBarShown() const
{
  return !plNotificationBarCompatibleForViewer->isHidden();
}

bool TChartsWorkspaceDesignForm::IsSettingsBarShown() const { return !plNotificationBarSettings->isHidden(); }

void TChartsWorkspaceDesignForm::HideBottomBar(QWidget* panel) { panel->hide(); }

// The newest bar stands on top of the others.
void TChartsWorkspaceDesignForm::ShowBottomBarOnTop(QWidget* panel, const TNotificationBar* bar)
{
  auto* layout = static_cast<QVBoxLayout*>(panel->parentWidget()->layout());
  layout->removeWidget(panel);
  layout->insertWidget(0, panel);
  panel->setFixedHeight(bar->height());
  panel->show();
}

void TChartsWorkspaceDesignForm::ShowReloadBar()
{
  ShowBottomBarOnTop(plNotificationBarReload, FNotificationBarReload);
}

void TChartsWorkspaceDesignForm::OnDeverirCloudFileUpdated(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueIfAlive([](TChartsWorkspaceDesignForm* form) { form->ShowReloadBar(); });
}

// The workspace is read again from its file; this build keeps no workspace on a server, so the
// reload opens the external file anew in this window.
void TChartsWorkspaceDesignForm::ReloadWorkspaceFromServer()
{
  if (IsCriticalThreadOpen(this))
    return;
  if (!FCanClose &&
      WConfirmWarning(Translate(u"Confirm Reload"_s), Translate(u"Reload"_s),
                      Translate(u"Are you sure to reload? Changes you made will not be saved."_s), true) != mrOk)
    return;
  HideBottomBar(plNotificationBarReload);
  const QString path = ExternalFilePath();
  const bool sample = IsSampleWorkspace();
  if (path.isEmpty() && !sample)
    return;
  ReleaseWorkspace();
  FReopeningWorkspace = true;
  PrepareShowLibCC(0, sample ? QString() : path, 0, 0, sample, false);
}

void TChartsWorkspaceDesignForm::UpdateCompatibleStateBar()
{
  auto* workspace = dynamic_cast<TCMChartsWorkspace*>(FDirtyObject.get());
  if (!workspace || !FCSFormHandle || !workspace->CCHandle())
    return;
  workspace->FCompatibleState_Cache =
    CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(FCSFormHandle, workspace->CCHandle());
  workspace->FIncompatibleError_Cache =
    CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FCSFormHandle, workspace->CCHandle());
  FNotificationBarCompatible->SetMessage(workspace->FIncompatibleError_Cache);
  const bool show = workspace->FCompatibleState_Cache == JsonForwardCompatibleStatePartiallyIncompatible;
  if (show) {
    plNotificationBarCompatibleForViewer->setFixedHeight(FNotificationBarCompatible->height());
    auto* layout = static_cast<QVBoxLayout*>(plNotificationBarCompatibleForViewer->parentWidget()->layout());
    layout->removeWidget(plNotificationBarCompatibleForViewer);
    layout->insertWidget(0, plNotificationBarCompatibleForViewer);
  }
  plNotificationBarCompatibleForViewer->setVisible(show);
}
