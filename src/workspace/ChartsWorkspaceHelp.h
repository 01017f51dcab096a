// The workspace window's Help menu: the manual at the window's chapter, the keyboard-shortcut
// sheet of the active designer, the customer centre's root page and its feedback survey (at the
// address of the "CustomerCenterURL" setting; none is set at installation), Check For Updates,
// About; and the welcome window that a new installation shows at its first workspace window.
#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QWidget;
class TBaseForm;

// The about window's presenter; start-up installs the real one (the about window derives from
// the splash, which lives above this layer). Nothing shows until one is installed.
void SetAboutBoxPresenter(std::function<void(QWidget* owner)> presenter);
void ShowAboutBox(QWidget* owner);

class TChartsWorkspaceHelp : public QObject {
  Q_OBJECT
public:
  // activeDesign: the form of the active design tab, nil on the list's tab; closeAll: what Exit
  // does, for the update dialog's restart.
  TChartsWorkspaceHelp(TBaseForm* window, std::function<TBaseForm*()> activeDesign, std::function<void()> closeAll);

  // The entries in their order, with the two separators.
  void AddMenuEntries(QMenu* help);
  // Keyboard Shortcuts is shown when the active tab's form (or the window) offers a sheet.
  void EnterMenuLoop();

  // The welcome window, unless the settings say it was shown (skipped with
  // isSkipRegistryChecking). A chosen theme applies to the program at once and is stored.
  static void ShowWhatsNew(bool isSkipRegistryChecking, QWidget* window);

private:
  void acShowShortcutsSheetExecute();

  TBaseForm* FWindow;
  std::function<TBaseForm*()> FActiveDesign;
};
