#include "forms/WindowBaseForm.h"

#include "core/DeverirOptions.h"
#include "forms/DockableBaseForm.h"
#include "icons/ImageCollections.h"
#include "model/CONotificationCenter.h"
#include "theme/ProgramTabStrip.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

struct TWindowForms {
  std::mutex Lock;
  QList<TWindowBaseForm*> Forms;
  // The window activated last; main thread only.
  QPointer<TWindowBaseForm> LastActivated;
};

TWindowForms& WindowForms()
{
  static TWindowForms forms;
  return forms;
}

bool IsSecondaryTabWindow(const QWidget* form)
{
  const auto* window = qobject_cast<const TWindowBaseForm*>(form);
  return window && window->IsSecondaryWindow();
}

// The start page of a workspace window shows while the window holds no workspace.
bool ShowsStartPage(const QWidget* form)
{
  const auto* startPage = form->findChild<QWidget*>(u"plStartup"_s);
  return startPage && startPage->isVisibleTo(const_cast<QWidget*>(form));
}

} // namespace

TWindowBaseForm::TWindowBaseForm(QWidget* owner) : TLibccBaseForm(owner)
{
  FCCConnType = ccUnknown;
  const std::lock_guard lock(WindowForms().Lock);
  WindowForms().Forms.append(this);
}

TWindowBaseForm::~TWindowBaseForm()
{
  const std::lock_guard lock(WindowForms().Lock);
  WindowForms().Forms.removeOne(this);
}

bool TWindowBaseForm::event(QEvent* event)
{
  if (event->type() == QEvent::WindowActivate && isWindow())
    WindowForms().LastActivated = this;
  // A modal dialog opened from the window has closed. A window system that hands the activation
  // to no window then (none without a window manager does) would leave the window's shortcuts,
  // Ctrl+Z among them, dead until a click: the window takes it back, with its focus widget.
  if (event->type() == QEvent::WindowUnblocked && isWindow() && isVisible() && !QApplication::activeWindow())
    activateWindow();
  return TLibccBaseForm::event(event);
}

bool IsWorkspaceWindow(const QWidget* form)
{
  const auto* window = qobject_cast<const TWindowBaseForm*>(form);
  return window && window->IsWorkspaceWindow();
}

TDeverirRkSmartTabs* GetWindowTabStrip(QWidget* form)
{
  if (!::IsWorkspaceWindow(form) && !IsSecondaryTabWindow(form))
    return nullptr;
  return form->findChild<TDeverirRkSmartTabs*>(u"DeverirRkSmartTabs"_s);
}

void DeleteTabAndForm(TDeverirRkSmartTabs* tabs, int index)
{
  QObject* object = tabs->Model().TabObject(index);
  tabs->DeleteTab(index);
  if (auto* form = qobject_cast<TBaseForm*>(object)) {
    if (CONotificationCenter)
      CONotificationCenter->removeAllObserver(form);
    form->hide();
    form->deleteLater();
  }
}

void TWindowBaseForm::BringWindowToFront(QWidget* WndHandle, bool Reverse, bool SwitchToObjectTab)
{
  if (!WndHandle)
    return;
  if (WndHandle->isWindow()) {
    if (!qobject_cast<TBaseForm*>(WndHandle))
      return;
    if (::IsWorkspaceWindow(WndHandle)) {
      if (TDeverirRkSmartTabs* tabs = GetWindowTabStrip(WndHandle); tabs && SwitchToObjectTab)
        tabs->SetActiveTab(0);
      WndHandle->show();
    }
    if (WndHandle->isMinimized())
      WndHandle->showNormal();
    WndHandle->raise();
    WndHandle->activateWindow();
    return;
  }
  if (!qobject_cast<TDockableBaseForm*>(WndHandle))
    return;
  QWidget* topForm = WndHandle->window();
  TDeverirRkSmartTabs* tabs = GetWindowTabStrip(topForm);
  if (!tabs)
    return;
  for (int i = 0; i < tabs->Count(); ++i)
    if (tabs->Model().TabObject(i) == WndHandle)
      tabs->SetActiveTab(i);
  BringWindowToFront(topForm, Reverse, false);
}

namespace {

// A form inside another form of its window (a designer inside a design tab) is part of that
// form, not an entry of its own.
bool IsInsideAnotherForm(const QWidget* form)
{
  for (const QWidget* holder = form->parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget())
    if (qobject_cast<const TWindowBaseForm*>(holder))
      return true;
  return false;
}

} // namespace

void TWindowBaseForm::DrawWindowMenu(QMenu* ActionClients, QAction* acNextWindow)
{
  QList<TWindowBaseForm*> forms;
  for (TWindowBaseForm* form : WindowFormList())
    if ((::IsWorkspaceWindow(form) || !::IsWorkspaceWindow(form->window())) && !IsInsideAnotherForm(form))
      forms.append(form);
  std::stable_sort(forms.begin(), forms.end(), [](const TWindowBaseForm* a, const TWindowBaseForm* b) {
    return a->windowTitle().compare(b->windowTitle(), Qt::CaseInsensitive) < 0;
  });
  ActionClients->clear();
  bool anyItem = false;
  for (TWindowBaseForm* form : forms) {
    if (::IsWorkspaceWindow(form) && ShowsStartPage(form))
      continue;
    QAction* item = ActionClients->addAction(form->windowTitle());
    item->setData(form->FormID());
    if (form == this) {
      item->setCheckable(true);
      item->setChecked(true);
    } else if (ImageCollection16x16) {
      item->setIcon(ImageCollection16x16->Icon(form->IconIndex(), DeverirOptions.DeverirTheme == themeDark));
    }
    // The window is found again by its id: it may be gone by the time the item is chosen.
    const uint32_t formID = form->FormID();
    connect(item, &QAction::triggered, ActionClients, [formID] {
      for (TWindowBaseForm* window : WindowFormList())
        if (window->FormID() == formID)
          BringWindowToFront(window);
    });
    anyItem = true;
  }
  if (anyItem)
    ActionClients->addSeparator();
  acNextWindow->setShortcut(QKeySequence(u"Ctrl+Tab"_s));
  ActionClients->addAction(acNextWindow);
}

void TWindowBaseForm::NextWindow() { SwitchWindow(+1); }

void TWindowBaseForm::PreviousWindow() { SwitchWindow(-1); }

// From the window activated last: the neighbouring tab of its tab strip while there is one,
// else the first (forward) or last (backward) tab of the next window in the list, wrapping;
// a window without a tab strip counts as one tab.
void TWindowBaseForm::SwitchWindow(int direction)
{
  const QList<TWindowBaseForm*> windows = SwitchableWindowList();
  const int index = SwitchableWindowIndex();
  if (index < 0 || index >= windows.size())
    return;
  QWidget* W = windows[index]->window();
  TDeverirRkSmartTabs* T = GetWindowTabStrip(W);
  int targetTab = T ? T->ActiveTab() + direction : -1;
  if (!T || targetTab < 0 || targetTab >= T->Count()) {
    if (windows.size() == 1)
      return;
    const auto count = windows.size();
    W = windows[(index + direction + count) % count];
    T = GetWindowTabStrip(W);
    targetTab = T && direction < 0 ? T->Count() - 1 : 0;
  }
  QWidget* target = nullptr;
  if (targetTab == 0 && ::IsWorkspaceWindow(W))
    target = W;
  else if (auto* tabForm = T ? qobject_cast<TWindowBaseForm*>(T->Model().TabObject(targetTab)) : nullptr)
    target = tabForm;
  else if (qobject_cast<TWindowBaseForm*>(W))
    target = W;
  if (target)
    BringWindowToFront(target, direction < 0, ::IsWorkspaceWindow(W));
}

QList<TWindowBaseForm*> WindowFormList()
{
  const std::lock_guard lock(WindowForms().Lock);
  return WindowForms().Forms;
}

QList<TWindowBaseForm*> SwitchableWindowList()
{
  QList<TWindowBaseForm*> windows;
  for (TWindowBaseForm* form : WindowFormList())
    if (form->isWindow() && form->isVisible())
      windows.append(form);
  return windows;
}

int SwitchableWindowIndex()
{
  TWindowBaseForm* last = WindowForms().LastActivated;
  return last ? int(SwitchableWindowList().indexOf(last)) : -1;
}

// The form id is read under the lock that its destructor takes, so the reference is of a
// form that existed at that moment; its steps test the id on the main thread.
std::optional<TWindowFormRef> FindWindowFormOfService(TDeverirHandle service)
{
  const std::lock_guard lock(WindowForms().Lock);
  for (TWindowBaseForm* form : WindowForms().Forms)
    if (form->CSFormHandle() == service)
      return TWindowFormRef{form, form->FormID()};
  return std::nullopt;
}
