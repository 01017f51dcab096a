/*
 * Stacks four message bars in one container, each in a panel of its own that stays hidden until
 * there is something to tell. An accessor such as ReloadBar builds its bar on the first call, and
 * Placed themes it and puts it in the panel. To show a bar, the code sets its message, calls
 * MoveToTop and then shows the panel. Hiding touches the panel alone, so a bar once made is kept
 * and used again. The panel's hidden flag is the record of what is shown.
 */
#include "workspace/ChartsWorkspaceBottomBars.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "model/DeverirRoutinesLibCC.h"
#include "platform/DeverirRegistryStore.h"
#include "theme/NotificationBar.h"

#include <QDir>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

TChartsWorkspaceBottomBars::TChartsWorkspaceBottomBars(QWidget* container)
    : QObject(container), plNotificationBarReload(new QWidget(container)),
      plNotificationBarFileGone(new QWidget(container)), plNotificationBarCompatibleForViewer(new QWidget(container)),
      plNotificationBarSettings(new QWidget(container))
{
  auto* layout = NewColumnLayout(container);
  plNotificationBarReload->setObjectName(u"plNotificationBarReload"_s);
  plNotificationBarFileGone->setObjectName(u"plNotificationBarFileGone"_s);
  plNotificationBarCompatibleForViewer->setObjectName(u"plNotificationBarCompatibleForViewer"_s);
  plNotificationBarSettings->setObjectName(u"plNotificationBarSettings"_s);
  for (QWidget* panel : {plNotificationBarReload, plNotificationBarFileGone, plNotificationBarCompatibleForViewer,
                         plNotificationBarSettings}) {
    (new QVBoxLayout(panel))->setContentsMargins(0, 0, 0, 0);
    // Hidden explicitly, so that showing the container later does not bring up the empty panels
    // with it.
    panel->hide();
    layout->addWidget(panel);
  }
  connect(&TSettingsSaveFailures::Instance(), &TSettingsSaveFailures::Reported, this,
          &TChartsWorkspaceBottomBars::TellSettingsCannotBeSaved);
  // Failures reported before this window existed sent it no signal, so they are fetched once by
  // hand. This comes last because it may build and show the settings bar at once, which needs the
  // panels and their layouts.
  TellSettingsCannotBeSaved();
}

TNotificationBar* TChartsWorkspaceBottomBars::Placed(TNotificationBar* bar, QWidget* panel)
{
  // FDark is empty until ApplyTheme was first called; a bar made before that gets its theme from
  // that call.
  if (FDark)
    bar->ApplyTheme(*FDark);
  panel->layout()->addWidget(bar);
  return bar;
}

TNotificationBar* TChartsWorkspaceBottomBars::ReloadBar()
{
  if (!FNotificationBarReload) {
    // The button's callback emits the signal and leaves the panel up; HideReloadBar or
    // HideFileBars takes it away.
    auto* bar = CreateReloadNotificationBar(
      plNotificationBarReload, [this] { emit ReloadRequested(); }, [this] { HideReloadBar(); });
    bar->SetStyle(nbsWarning);
    bar->SetMessage(Translate(u"The BI workspace has been modified on server. Do you want to reload it?"_s));
    FNotificationBarReload = Placed(bar, plNotificationBarReload);
  }
  return FNotificationBarReload;
}

TNotificationBar* TChartsWorkspaceBottomBars::FileGoneBar()
{
  if (!FNotificationBarFileGone) {
    auto* bar =
      CreateDismissibleNotificationBar(plNotificationBarFileGone, [this] { plNotificationBarFileGone->hide(); });
    bar->SetStyle(nbsWarning);
    FNotificationBarFileGone = Placed(bar, plNotificationBarFileGone);
  }
  return FNotificationBarFileGone;
}

TNotificationBar* TChartsWorkspaceBottomBars::CompatibleBar()
{
  if (!FNotificationBarCompatible) {
    auto* bar = CreateDismissibleNotificationBar(plNotificationBarCompatibleForViewer,
                                                 [this] { plNotificationBarCompatibleForViewer->hide(); });
    bar->SetStyle(nbsInfo);
    FNotificationBarCompatible = Placed(bar, plNotificationBarCompatibleForViewer);
  }
  return FNotificationBarCompatible;
}

TNotificationBar* TChartsWorkspaceBottomBars::SettingsBar()
{
  if (!FNotificationBarSettings) {
    auto* bar =
      CreateDismissibleNotificationBar(plNotificationBarSettings, [this] { plNotificationBarSettings->hide(); });
    bar->SetStyle(nbsWarning);
    FNotificationBarSettings = Placed(bar, plNotificationBarSettings);
  }
  return FNotificationBarSettings;
}

void TChartsWorkspaceBottomBars::TellSettingsCannotBeSaved()
{
  const QStringList files = TSettingsSaveFailures::Instance().TakeUntold();
  if (files.isEmpty())
    return;
  // The text supplies the outer quotes and the separator the inner ones: files a and b read as
  // "a", "b".
  SettingsBar()->SetMessage(
    Translate(u"Settings cannot be saved to \"%1\"; changes to them will be lost when the program ends."_s)
      .arg(files.join(u"\", \""_s)));
  // SettingsBar() above has set the member, so it is not null here.
  MoveToTop(plNotificationBarSettings, FNotificationBarSettings);
  plNotificationBarSettings->show();
}

// isHidden reads the panel's own flag; isVisible would also be false while the window itself is
// not shown.
bool TChartsWorkspaceBottomBars::IsReloadBarShown() const { return !plNotificationBarReload->isHidden(); }

bool TChartsWorkspaceBottomBars::IsFileGoneBarShown() const { return !plNotificationBarFileGone->isHidden(); }

bool TChartsWorkspaceBottomBars::IsCompatibleBarShown() const
{
  return !plNotificationBarCompatibleForViewer->isHidden();
}

bool TChartsWorkspaceBottomBars::IsSettingsBarShown() const { return !plNotificationBarSettings->isHidden(); }

void TChartsWorkspaceBottomBars::ShowReloadBar()
{
  MoveToTop(plNotificationBarReload, ReloadBar());
  plNotificationBarReload->show();
}

void TChartsWorkspaceBottomBars::HideReloadBar() { plNotificationBarReload->hide(); }

void TChartsWorkspaceBottomBars::ShowFileChange(TCMWorkspaceFileChange change, const QString& path)
{
  // Both file bars go first, so at most one of them shows afterwards; a change that is neither of
  // the two below leaves both hidden.
  HideFileBars();
  if (change == WorkspaceFileChanged) {
    ShowReloadBar();
  } else if (change == WorkspaceFileRemoved) {
    // A file that is gone cannot be read again: the bar says what happened and offers no reload.
    FileGoneBar()->SetMessage(
      Translate(u"The BI workspace file \"%1\" has been deleted or moved. The workspace stays open as it was read."_s)
        .arg(QDir::toNativeSeparators(path)));
    // Comes after SetMessage, since MoveToTop copies the height the bar has at that moment.
    MoveToTop(plNotificationBarFileGone, FNotificationBarFileGone);
    plNotificationBarFileGone->show();
  }
}

void TChartsWorkspaceBottomBars::HideFileBars()
{
  plNotificationBarReload->hide();
  plNotificationBarFileGone->hide();
}

void TChartsWorkspaceBottomBars::ShowCompatibleState(bool partiallyIncompatible, const QString& message)
{
  // A bar that exists passes this test even when the workspace is fully usable: its message is
  // replaced and its panel hidden below, so no old warning stays up.
  if (!partiallyIncompatible && !FNotificationBarCompatible)
    return;
  CompatibleBar()->SetMessage(message);
  if (partiallyIncompatible)
    MoveToTop(plNotificationBarCompatibleForViewer, FNotificationBarCompatible);
  plNotificationBarCompatibleForViewer->setVisible(partiallyIncompatible);
}

void TChartsWorkspaceBottomBars::ApplyTheme(bool dark)
{
  // Remembered for the bars not made yet, whose members are still null and are skipped below;
  // Placed hands it to them.
  FDark = dark;
  for (TNotificationBar* bar :
       {FNotificationBarReload, FNotificationBarFileGone, FNotificationBarCompatible, FNotificationBarSettings})
    if (bar)
      bar->ApplyTheme(dark);
}

void TChartsWorkspaceBottomBars::MoveToTop(QWidget* panel, const TNotificationBar* bar)
{
  // The cast is unchecked: it relies on the panel standing directly in the container, with the
  // column layout the constructor gave it.
  auto* layout = static_cast<QVBoxLayout*>(panel->parentWidget()->layout());
  layout->removeWidget(panel);
  // With the starting order reload, file-gone, compatibility, settings, moving the settings panel
  // gives settings, reload, file-gone, compatibility.
  layout->insertWidget(0, panel);
  panel->setFixedHeight(bar->height());
}
