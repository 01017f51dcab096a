// The base of every window the user switches between: workspace windows, tab forms and the
// stand-alone windows of other subsystems. It keeps the program-wide list of such windows,
// through which the core library's dirty-object callback finds the form of a form service,
// builds the Window menu from it, switches to the next or previous window (Ctrl+Tab) and
// brings a window, or a tab inside a window, to the front.
//
// The windows that Ctrl+Tab cycles through are the top-level ones among the listed forms
// (workspace windows, secondary tab windows and stand-alone windows), in order of creation;
// a window with a tab strip is walked tab by tab before the switch moves to the next window.
//
// Threads: the lists change on the main thread only; FindWindowFormOfService may be called
// from any thread (the core library reports dirty objects on whatever thread makes them).
#pragma once

#include "forms/LibccBaseForm.h"

#include <QPointer>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class TDeverirRkSmartTabs;
class TWindowBaseForm;

// A form found by its form service, with the id its steps must test.
struct TWindowFormRef {
  TLibccBaseForm* Form;
  uint32_t FormID;
};

class TWindowBaseForm : public TLibccBaseForm {
  Q_OBJECT
public:
  explicit TWindowBaseForm(QWidget* owner = nullptr);
  ~TWindowBaseForm() override;

  // The image index shown for this window in other windows' Window menus.
  int IconIndex() const { return FIconIndex; }
  QToolBar* ToolBar() const { return FToolBar; }
  virtual void SetToolBar(QToolBar* value) { FToolBar = value; }
  QMenuBar* MainMenuBar() const { return FMainMenuBar; }
  void SetMainMenuBar(QMenuBar* value) { FMainMenuBar = value; }

  // Rebuilds the Window menu: one item per window sorted by caption (the calling window
  // checked), a separator, then acNextWindow with Ctrl+Tab. Choosing a window's item brings
  // that window to the front.
  void DrawWindowMenu(QMenu* ActionClients, QAction* acNextWindow);
  void NextWindow();
  void PreviousWindow();

  // A top-level window is shown normal, raised and activated (a workspace window first shows
  // its object tab when SwitchToObjectTab); a tab form hosted in a workspace or secondary tab
  // window becomes that window's active tab and the window comes to the front. Anything else
  // is left alone. Reverse only travels with the inner call.
  static void BringWindowToFront(QWidget* WndHandle, bool Reverse = false, bool SwitchToObjectTab = false);

  // What kind of window this is: a secondary tab window that holds tab forms dragged out of
  // another window, or a workspace window. Each kind answers true for itself.
  virtual bool IsSecondaryWindow() const { return false; }
  virtual bool IsWorkspaceWindow() const { return false; }

protected:
  bool event(QEvent* event) override;

  int FIconIndex = 0;
  QToolBar* FToolBar = nullptr;
  QMenuBar* FMainMenuBar = nullptr;

private:
  void SwitchWindow(int direction);
};

// Every TWindowBaseForm that exists, in the order of creation.
QList<TWindowBaseForm*> WindowFormList();
std::optional<TWindowFormRef> FindWindowFormOfService(TDeverirHandle service);
// The windows Ctrl+Tab cycles through, and the position among them of the window activated
// last (-1 when that window is not among them).
QList<TWindowBaseForm*> SwitchableWindowList();
int SwitchableWindowIndex();

// Workspace windows and secondary tab windows carry their tab strip under this name.
TDeverirRkSmartTabs* GetWindowTabStrip(QWidget* form);
// Whether form is a window base form that is a workspace window.
bool IsWorkspaceWindow(const QWidget* form);
// Removes the tab and disposes of its form: a window owns the forms its tabs hold.
void DeleteTabAndForm(TDeverirRkSmartTabs* tabs, int index);
