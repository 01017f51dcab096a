#include "workspace/ChartsWorkspaceHelp.h"

#include "core/CommandLineRoutines.h"
#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "core/ManualHelp.h"
#include "core/MessageBoxes.h"
#include "forms/BaseForm.h"
#include "platform/DeverirRegistry.h"
#include "shell/UpdateDialog.h"
#include "shell/VexmoreMainForm.h"
#include "theme/ThemeStyle.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/WhatsNew.h"
#include "workspace/WorkspaceWindowActions.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QUrl>

namespace {

std::function<void(QWidget*)>& AboutBoxPresenter()
{
  static std::function<void(QWidget*)> presenter;
  return presenter;
}

QString HelpText(const char* text) { return Translate(QString::fromUtf8(text)); }

// Whether a welcome window is up: a second window opening meanwhile shows none of its own.
bool WelcomeShowing = false;

// The setting under the product key that holds the customer centre's address.
const QString CustomerCenterSetting = QStringLiteral("CustomerCenterURL");

// The customer centre's page at path (its root page for an empty path) through the desktop. The
// address is the user's setting, read when asked for; only a web address opens. Without one the
// box names the setting to fill in and the settings file that holds it.
void OpenCustomerCenterPage(const QString& path)
{
  TDeverirRegistry registry;
  const QString base = registry.OpenKeyReadOnly(ProductKey)
                         ? registry.ReadString(CustomerCenterSetting).value_or(QString()).trimmed()
                         : QString();
  if (base.isEmpty()) {
    ShowErrorBox(HelpText("No customer center address is configured. Set the text value \"%1\" of the key \"%2\" "
                          "in the settings file \"%3\" to the customer center's web address.")
                   .arg(CustomerCenterSetting, QString(ProductKey).replace(u'\\', u'/'),
                        TDeverirRegistry::FileName(TRegRoot::CurrentUser)));
    return;
  }
  QString address = base;
  if (!path.isEmpty()) {
    while (address.endsWith(u'/'))
      address.chop(1);
    address += path;
  }
  if (!IsShellOpenableUri(address)) {
    ShowErrorBox(HelpText("The customer center address \"%1\" could not be opened: only web addresses (http, https) "
                          "are opened.")
                   .arg(address));
    return;
  }
  // Without a web browser the desktop opens nothing: the box gives the address to open by hand.
  if (!QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)))
    ShowErrorBox(HelpText("The customer center address \"%1\" could not be opened: no web browser was found. "
                          "Open the address in a web browser yourself.")
                   .arg(address));
}

} // namespace

void SetAboutBoxPresenter(std::function<void(QWidget*)> presenter) { AboutBoxPresenter() = std::move(presenter); }

void ShowAboutBox(QWidget* owner)
{
  if (AboutBoxPresenter())
    AboutBoxPresenter()(owner);
}

TChartsWorkspaceHelp::TChartsWorkspaceHelp(TBaseForm* window, std::function<TBaseForm*()> activeDesign,
                                           std::function<void()> closeAll)
  : QObject(window), FWindow(window), FActiveDesign(std::move(activeDesign))
{
  const QString dots = QStringLiteral("...");
  NewWindowAction(window, TWindowAction::acHelp, HelpText("Deverir Dravent") + u' ' + HelpText("Help"), {}, this,
                  [window] { ShowHelp(window->HelpKeyword()); });
  NewWindowAction(window, TWindowAction::acShowShortcutsSheet, HelpText("Keyboard Shortcuts"),
                  QKeySequence(QStringLiteral("Ctrl+Shift+/")), this, [this] { acShowShortcutsSheetExecute(); });
  NewWindowAction(window, TWindowAction::acCustomerCenter, HelpText("Deverir Customer Center") + dots, {}, this,
                  [] { OpenCustomerCenterPage(QString()); });
  NewWindowAction(window, TWindowAction::acFeedback, HelpText("Provide Deverir Feedback") + dots, {}, this,
                  [] { OpenCustomerCenterPage(QStringLiteral("/en/support/survey")); });
  NewWindowAction(window, TWindowAction::acCheckUpdate, HelpText("Check For Updates") + dots, {}, this,
                  [closeAll] { ShowUpdateDialog(false, closeAll); });
  NewWindowAction(window, TWindowAction::acAbout, HelpText("About") + dots, {}, this,
                  [window] { ShowAboutBox(window); });
}

void TChartsWorkspaceHelp::AddMenuEntries(QMenu* help)
{
  const auto action = [this](TWindowAction id) { return FindWindowAction(FWindow, id); };
  help->addAction(action(TWindowAction::acHelp));
  help->addAction(action(TWindowAction::acShowShortcutsSheet));
  help->addAction(action(TWindowAction::acCustomerCenter));
  help->addAction(action(TWindowAction::acFeedback));
  help->addSeparator();
  help->addAction(action(TWindowAction::acCheckUpdate));
  help->addSeparator();
  help->addAction(action(TWindowAction::acWhatsNew));
  help->addAction(action(TWindowAction::acOpenSampleWorkspace));
  help->addAction(action(TWindowAction::acAbout));
}

void TChartsWorkspaceHelp::EnterMenuLoop()
{
  TBaseForm* design = FActiveDesign();
  const bool offered = (design ? design : FWindow)->ShouldShowShortCutOverlay();
  QAction* sheet = FindWindowAction(FWindow, TWindowAction::acShowShortcutsSheet);
  sheet->setVisible(offered);
  sheet->setEnabled(offered);
}

// The presentation window's sheet while it has the focus, else the active design tab's; nothing
// on the list's tab.
void TChartsWorkspaceHelp::acShowShortcutsSheetExecute()
{
  if (auto* present = qobject_cast<TChartsDashboardPresentForm*>(QApplication::activeWindow())) {
    present->ShowShortCutOverlay();
    return;
  }
  if (TBaseForm* design = FActiveDesign(); design && design->ShouldShowShortCutOverlay())
    design->ShowShortCutOverlay();
}

void TChartsWorkspaceHelp::ShowWhatsNew(bool isSkipRegistryChecking, QWidget* window)
{
  if (WelcomeShowing || (!isSkipRegistryChecking && WelcomeScreenAlreadyShown()))
    return;
  WelcomeShowing = true;
  // Owned by the window it greets, so that it opens centred on it.
  TWhatsNew welcome(window);
  // Its "Manage Cloud" opens the cloud manager over the program's context.
  if (TVexmoreMainForm* mainForm = VexmoreMainForm())
    welcome.SetCMContext(mainForm->CMContext());
  welcome.PrepareShow();
  welcome.SetThemeChangedCallback([window = QPointer<QWidget>(window)](TDeverirTheme theme) {
    if (theme == themeDark)
      ApplyDarkStyle(true);
    else
      ApplyLightStyle(true);
    if (auto* form = qobject_cast<TBaseForm*>(window.data()))
      form->ApplyTheme();
    if (window)
      window->update();
    StoreOption(&DeverirOptions.DeverirTheme);
  });
  welcome.exec();
  WelcomeShowing = false;
}
