/*
 * Runs a free-standing window whose tab strip and dock panel hold other forms, and keeps the two
 * in step. The strip's model is the one record of which forms are here; the bar's visibility, the
 * caption and the icon are worked out again from it after changes. Closing goes tab by tab through
 * each form's CloseForm, and one refusal keeps the window open. Forms that leave by another road
 * are noticed as children removed from the panel, and their tabs are cleared afterwards. A move by
 * the user drives DragOver, and a timer ends it with Drop, which hands the tabs to another
 * window's strip.
 */
#include "forms/Dock2Form.h"

#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/DataDockableBaseForm.h"
#include "forms/DesignDockableBaseForm.h"
#include "theme/ProgramTabStrip.h"
#include "theme/TabStripColors.h"
#include "theme/ThemePalette.h"

#include "ThemeImages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QMenu>
#include <QMoveEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds. Each move restarts the wait, so moves at 0, 300 and 600 end the drag at 1000.
constexpr int DragSettleInterval = 400;
// Qt takes opacity from 0 to 1, so 50 of 255 gives about 0.2.
constexpr double TranslucentOpacity = 50.0 / 255.0;
// The start-up option "Continue where you left off".
constexpr int32_t StartupContinueWhereYouLeftOff = 1;
// The form level of a tab recorded to continue with.
constexpr int32_t ContinueFormLevel = 1;

// The object a tab shows, to be opened again at the next start: a saved design's object or a
// data viewer's; nil for a new design and for any other form.
TDeverirHandle ContinueObjectOf(QObject* form)
{
  // A new design has no stored object to reopen, so it yields 0, and RecordContinues skips a form
  // that yields 0.
  if (auto* designer = qobject_cast<TDesignDockableBaseForm*>(form))
    return designer->GetIsNewDesignForm() ? 0 : designer->GetDirtyObjectHandle();
  if (auto* viewer = qobject_cast<TDataDockableBaseForm*>(form))
    return viewer->GetContextObjectHandle();
  return 0;
}

} // namespace

// Builds a new list on each call by filtering all window forms by type, so callers can walk it
// while windows change, but should not keep its pointers.
QList<TDock2Form*> SecondaryWindowList()
{
  QList<TDock2Form*> windows;
  for (TWindowBaseForm* form : WindowFormList())
    if (auto* window = qobject_cast<TDock2Form*>(form))
      windows.append(window);
  return windows;
}

QList<TDeverirRkSmartTabs*> SecondaryTabStrips()
{
  QList<TDeverirRkSmartTabs*> strips;
  for (TDock2Form* window : SecondaryWindowList())
    strips.append(window->DeverirRkSmartTabs);
  return strips;
}

// Looks at the top-level window around the form, so it works for a control at any depth. A null
// form gives null.
TDock2Form* Dock2FormOf(const QWidget* form) { return form ? qobject_cast<TDock2Form*>(form->window()) : nullptr; }

TDock2Form::TDock2Form(QWidget* owner) : TDockableBaseForm(owner)
{
  // Keeps it a separate window even when it is given an owner.
  setWindowFlags(Qt::Window);
  // An accepted close also deletes the window, so a pointer to it must not be kept past a close.
  setAttribute(Qt::WA_DeleteOnClose);
  FormCreate();
}

// The panel is a child and outlives this body. Taking the filter off here keeps the forms that go
// down with the panel from calling back into a half-destroyed window.
TDock2Form::~TDock2Form() { PanelDockHost->removeEventFilter(this); }

// The order matters: the strip must exist before its callbacks and the icon are set, and the
// actions before SetLocalization gives them their texts.
void TDock2Form::FormCreate()
{
  resize(GetScaledValue(600), GetScaledValue(440));
  FIconIndex = -1;

  auto* layout = NewColumnLayout(this);
  plTabs = NewNamedPanel(this, u"plTabs"_s);
  plTabs->setFixedHeight(GetScaledValue(30));
  SetPanelColor(plTabs, TabContrastColor(clBtnFace, false));
  auto* tabsLayout = new QVBoxLayout(plTabs);
  tabsLayout->setContentsMargins(0, 0, 0, 0);
  DeverirRkSmartTabs = new TDeverirRkSmartTabs(plTabs);
  DeverirRkSmartTabs->setObjectName(u"DeverirRkSmartTabs"_s);
  DeverirRkSmartTabs->IsForm = IsBaseForm;
  tabsLayout->addWidget(DeverirRkSmartTabs);
  layout->addWidget(plTabs);
  PanelDockHost = NewNamedPanel(this, u"PanelDockHost"_s);
  auto* dockLayout = new QGridLayout(PanelDockHost);
  dockLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PanelDockHost, 1);
  // A tab form that is destroyed or docked elsewhere leaves the strip; the last one closes the window.
  PanelDockHost->installEventFilter(this);

  CreateActions();
  SetLocalization();

  TDeverirRkSmartTabs* strip = DeverirRkSmartTabs;
  strip->DockSiteControl = PanelDockHost;
  strip->AllowTabDrag = true;
  strip->AllowTabUndock = true;
  strip->Model().SetShowButton(false);
  strip->Model().SetPinnedStr(u"!PinnedStr!"_s);
  strip->Model().SetTabOffset(0);
  strip->ShowImages = true;
  strip->Transparent = true;
  strip->ColorBrdActive = strip->ColorBrdHot = strip->ColorBrdInActive = GetShadowColor(clMenuBar, -50);
  strip->ColorBackground = clWindow;
  strip->OnTabChange = [this](TTabChangeSender) { DeverirRkSmartTabsTabChange(); };
  strip->OnCloseTab = [this](int index, bool& close) {
    // The strip never deletes a tab itself: the form decides.
    close = false;
    // The form is asked first, and only its consent removes tab and form together. A refusal
    // leaves both as they were.
    auto* form = qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(index));
    if (form && form->CloseForm()) {
      DeleteTabAndForm(DeverirRkSmartTabs, index);
      SetSmartTabsVisible(DeverirRkSmartTabs->Count() > 1);
    }
  };
  strip->OnGetImageIndex = [this](int tab, int& index) {
    auto* form = qobject_cast<TWindowBaseForm*>(DeverirRkSmartTabs->Model().TabObject(tab));
    index = form ? form->IconIndex() : -1;
  };
  strip->OnCustomPopupMenuItems = [this](QMenu& menu, bool& includeTabsItems) {
    BuildPopupMenuItems(menu, includeTabsItems, PopUpTab());
  };
  // Answers with the window that now holds the form. It is null when the form is no tab form or
  // has become a top-level window itself, so the strip gets a window only when there is one around
  // the form.
  strip->OnFormFloat = [](QWidget* form, QWidget* oldWindow, QPoint topLeft) -> QWidget* {
    auto* tab = qobject_cast<TDockableBaseForm*>(form);
    if (!tab)
      return nullptr;
    tab->FloatForm(oldWindow, topLeft);
    return tab->isWindow() ? nullptr : tab->window();
  };
  strip->OnFormDock = [](QWidget* form, QWidget* site) {
    if (auto* tab = qobject_cast<TDockableBaseForm*>(form))
      tab->DockForm(site, false);
  };

  FDragSettleTimer.setSingleShot(true);
  FDragSettleTimer.setInterval(DragSettleInterval);
  connect(&FDragSettleTimer, &QTimer::timeout, this, [this] { DragSettled(); });
  // A new window has no tabs yet, so the bar starts hidden and SetWindowIcon falls back to the
  // general icon.
  plTabs->hide();
  SetWindowIcon();
}

void TDock2Form::CreateActions()
{
  const auto add = [this](const QString& name, const QKeySequence& shortcut, std::function<void()> execute) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // The shortcut works wherever the focus is in this window. That needs the action to belong to
    // the window itself, hence addAction below, as being in a menu that is not shown would not be
    // enough.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(execute));
    addAction(action);
    return action;
  };
  // From the keyboard the commands act on the active tab; from the menu on the right-clicked one.
  acCloseTab = add(u"acCloseTab"_s, QKeySequence(u"Ctrl+W"_s), [this] {
    // The flag tells acCloseTabExecute to take the active tab. The menu's copy calls that method
    // directly and leaves the flag unset, so it gets the right-clicked tab.
    DeverirRkSmartTabs->CloseTabByShortcut = true;
    acCloseTabExecute();
  });
  // Replaces the single shortcut set by add, so Ctrl+W has to be listed again.
  acCloseTab->setShortcuts({QKeySequence(u"Ctrl+W"_s), QKeySequence(u"Ctrl+F4"_s)});
  acCloseOtherTabs = add(u"acCloseOtherTabs"_s, {}, [this] { acCloseOtherTabsExecute(); });
  acCloseRightTabs = add(u"acCloseRightTabs"_s, {}, [this] { acCloseRightTabsExecute(); });
  acCloseAllTabs = add(u"acCloseAllTabs"_s, QKeySequence(u"Ctrl+Shift+W"_s), [this] { acCloseAllTabsExecute(); });
  acMoveToNewWindow = add(u"acMoveToNewWindow"_s, {}, [this] { acMoveToNewWindowExecute(); });
  acAddToFavorites = add(u"acAddToFavorites"_s, QKeySequence(u"Ctrl+Shift+1"_s), [this] { acAddToFavoritesExecute(); });

  // Serves as the template that BuildPopupMenuItems copies into the strip's own menu: order and
  // separators are decided here.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(u"PopupMenu1"_s);
  PopupMenu1->addAction(acCloseTab);
  PopupMenu1->addAction(acCloseOtherTabs);
  PopupMenu1->addAction(acCloseRightTabs);
  PopupMenu1->addAction(acCloseAllTabs);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(acMoveToNewWindow);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(acAddToFavorites);
}

void TDock2Form::SetLocalization()
{
  setWindowTitle(QString());
  acCloseTab->setText(Translate(u"Close"_s));
  acCloseOtherTabs->setText(Translate(u"Close Other Tabs"_s));
  acCloseRightTabs->setText(Translate(u"Close Tabs to the Right"_s));
  acCloseAllTabs->setText(Translate(u"Close All"_s));
  acMoveToNewWindow->setText(Translate(u"Move Tab to New Window"_s));
  acAddToFavorites->setText(Translate(u"Add to Favorites"_s));
}

void TDock2Form::ApplyTheme()
{
  TDockableBaseForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  DeverirRkSmartTabs->ApplyTheme(dark);
  if (dark)
    SetPanelColor(plTabs, TabContrastColor(0x404040, true));
}

int TDock2Form::PopUpTab() const { return DeverirRkSmartTabs->PopUpTab(); }

// Leaves out this window's own strip, so that a dragged window can't be merged into itself.
QList<TDeverirRkSmartTabs*> TDock2Form::OtherStrips() const
{
  QList<TDeverirRkSmartTabs*> strips;
  for (TDeverirRkSmartTabs* strip : SecondaryTabStrips())
    if (strip != DeverirRkSmartTabs)
      strips.append(strip);
  return strips;
}

// --- Tabs ------------------------------------------------------------------------------------

void TDock2Form::SetSmartTabsVisible(bool visible)
{
  // The icon is refreshed even when the bar stays as it is, since callers come here after tabs
  // were removed and another one may be active.
  if (visible != plTabs->isVisible()) {
    DeverirRkSmartTabs->setFixedHeight(plTabs->height());
    plTabs->setVisible(visible);
  }
  SetWindowIcon();
}

TDockableBaseForm* TDock2Form::GetActiveTabForm() const
{
  const int active = DeverirRkSmartTabs->ActiveTab();
  // The active index can be -1 or lie outside the tabs; both give null, as does a tab without a
  // form.
  if (active < 0 || active >= DeverirRkSmartTabs->Count())
    return nullptr;
  return qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(active));
}

void TDock2Form::SetWindowIcon()
{
  const int active = DeverirRkSmartTabs->ActiveTab();
  auto* form = active >= 0 && active < DeverirRkSmartTabs->Count()
                 ? qobject_cast<TWindowBaseForm*>(DeverirRkSmartTabs->Model().TabObject(active))
                 : nullptr;
  if (form && !form->windowIcon().isNull())
    setWindowIcon(form->windowIcon());
  else
    setWindowIcon(
      QIcon(QPixmap::fromImage(ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, u"QICON_DOCK"))));
}

void TDock2Form::DeverirRkSmartTabsTabChange()
{
  // Painting is held back while one form replaces another. Every path must reach the line that
  // turns it on again, so don't return early in between.
  PanelDockHost->setUpdatesEnabled(false);
  const TSmartTabsModel& model = DeverirRkSmartTabs->Model();
  const int previous = model.PreviousActiveTab();
  const int active = model.ActiveTab();
  DeverirRkSmartTabs->ShowActiveTab(TTabChangeSender::Nil);
  if (active >= 0 && active < model.Count()) {
    setWindowTitle(model.GetTabName(active));
    SetWindowIcon();
    // Qt keeps the last focused control of each form: it becomes the window's again.
    if (active != previous)
      if (auto* form = qobject_cast<TDockableBaseForm*>(model.TabObject(active)); form && form->focusWidget())
        form->focusWidget()->setFocus();
  }
  PanelDockHost->setUpdatesEnabled(true);
  PanelDockHost->update();
}

// Removes the tab but doesn't delete the form, unlike DeleteTabAndForm. A form without a tab here,
// or one that refuses, gives false, yet the bar and the empty-window check below still run.
bool TDock2Form::DeleteTabAndCheckClose(TDockableBaseForm* form, bool notClosing)
{
  bool deleted = false;
  for (int index = 0; index < DeverirRkSmartTabs->Count(); ++index) {
    if (DeverirRkSmartTabs->Model().TabObject(index) != form)
      continue;
    if (notClosing || form->CloseForm()) {
      DeverirRkSmartTabs->DeleteTab(index);
      deleted = true;
    }
    break;
  }
  // With no tab left, closeEvent has nobody to ask and accepts at once.
  if (DeverirRkSmartTabs->Count() == 0)
    close();
  else
    SetSmartTabsVisible(DeverirRkSmartTabs->Count() >= 2);
  return deleted;
}

bool TDock2Form::CloseTabAt(int index)
{
  auto* form = qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(index));
  // Drop leaves such empty tabs behind when it has moved their forms away; they go without a
  // question.
  if (!form) {
    DeverirRkSmartTabs->DeleteTab(index);
    return true;
  }
  // The tab comes to the front first, so that whatever the form asks is seen together with its
  // content.
  DeverirRkSmartTabs->SetActiveTab(index);
  if (!form->CloseForm())
    return false;
  DeleteTabAndForm(DeverirRkSmartTabs, index);
  return true;
}

void TDock2Form::CloseTabsDownTo(int lowest, int skip)
{
  // Going down keeps the lower indexes valid, skip included, while tabs vanish. With five tabs and
  // tab 2 right-clicked, closing the others visits 4, 3, 1, 0, and closing to the right visits 4,
  // 3. The first refusal ends the run, and tabs closed before it stay closed.
  for (int index = DeverirRkSmartTabs->Count() - 1; index >= lowest; --index)
    if (index != skip && !CloseTabAt(index))
      break;
  SetSmartTabsVisible(DeverirRkSmartTabs->Count() > 1);
}

void TDock2Form::acCloseTabExecute()
{
  const int index = DeverirRkSmartTabs->CloseTabByShortcut ? DeverirRkSmartTabs->ActiveTab() : PopUpTab();
  // Cleared before the early returns, so that a shortcut that closed nothing doesn't make the next
  // menu command act on the active tab.
  DeverirRkSmartTabs->CloseTabByShortcut = false;
  if (index < 0 || index >= DeverirRkSmartTabs->Count())
    return;
  auto* form = qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(index));
  if (!form || !form->CloseForm())
    return;
  DeleteTabAndForm(DeverirRkSmartTabs, index);
  SetSmartTabsVisible(DeverirRkSmartTabs->Count() > 1);
}

void TDock2Form::acCloseAllTabsExecute() { close(); }

void TDock2Form::acCloseOtherTabsExecute() { CloseTabsDownTo(0, PopUpTab()); }

void TDock2Form::acCloseRightTabsExecute() { CloseTabsDownTo(PopUpTab() + 1, -1); }

void TDock2Form::acMoveToNewWindowExecute()
{
  const int index = PopUpTab();
  if (index < 0 || index >= DeverirRkSmartTabs->Count())
    return;
  auto* form = qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(index));
  if (!form)
    return;
  // Only the tab goes here; the form lives on and is then floated out of this window.
  DeverirRkSmartTabs->DeleteTab(index);
  form->FloatForm(this, std::nullopt);
}

// Favourites are not kept by this program.
void TDock2Form::acAddToFavoritesExecute() {}

void TDock2Form::BuildPopupMenuItems(QMenu& menu, bool& includeTabsItems, int popUpTab)
{
  // With no tab under the cursor the index is -1, which would make the commands for other tabs and
  // tabs to the right run over every tab. Disabling them prevents that.
  const bool onTab = popUpTab >= 0;
  for (QAction* action : {acCloseTab, acCloseOtherTabs, acCloseAllTabs, acMoveToNewWindow, acAddToFavorites})
    action->setEnabled(onTab);
  // The last tab has nothing to its right.
  acCloseRightTabs->setEnabled(onTab && popUpTab != DeverirRkSmartTabs->Count() - 1);
  menu.clear();
  for (QAction* item : PopupMenu1->actions()) {
    if (item->isSeparator()) {
      menu.addSeparator();
      continue;
    }
    QAction* copy = AddTabMenuItemCopy(menu, item, popUpTab);
    // A copy acts on the right-clicked tab, not on the active one.
    if (item == acCloseTab)
      connect(copy, &QAction::triggered, this, [this] { acCloseTabExecute(); });
    else
      connect(copy, &QAction::triggered, item, &QAction::trigger);
  }
  includeTabsItems = true;
}

// --- Closing ---------------------------------------------------------------------------------

// The user chose to continue where they left off, and this window is the last one open: the
// program ends with it.
bool TDock2Form::RemembersTabsOnClose() const
{
  if (DeverirOptions.StartupOption != StartupContinueWhereYouLeftOff || DeverirRkSmartTabs->Count() == 0 ||
      !CCDeverir)
    return false;
  // Only visible windows of plain window type count as still open. Dialogs, popups and tool
  // windows have other types and don't stop this one from being the last.
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::none_of(windows.begin(), windows.end(), [this](const QWidget* window) {
    return window != this && window->isVisible() && window->windowType() == Qt::Window;
  });
}

void TDock2Form::RecordContinues()
{
  // What an earlier last window recorded was saved already: the list is this window's alone.
  CCDeverir->removeAllContinues();
  // Goes from left to right, so the records follow the order of the tabs. A new design beside a
  // saved one leaves one record.
  for (int index = 0; index < DeverirRkSmartTabs->Count(); ++index) {
    QObject* form = DeverirRkSmartTabs->Model().TabObject(index);
    if (const TDeverirHandle object = ContinueObjectOf(form))
      CCDeverir->addContinue(QString(), object, GetContinueFormType(form), ContinueFormLevel);
  }
}

void TDock2Form::closeEvent(QCloseEvent* event)
{
  // Decided and recorded before the loop, because closing the tabs destroys the forms that the
  // records are read from.
  const bool remembers = RemembersTabsOnClose();
  if (remembers)
    RecordContinues();
  // With four tabs where tab 1 refuses, tabs 3 and 2 are gone, 1 and 0 remain, and the window
  // stays open.
  for (int index = DeverirRkSmartTabs->Count() - 1; index >= 0; --index)
    if (!CloseTabAt(index))
      break;
  const bool closes = DeverirRkSmartTabs->Count() == 0;
  if (remembers) {
    // A tab that refused keeps the program running: nothing is to be continued.
    if (closes)
      CCDeverir->saveContinues();
    else
      CCDeverir->removeAllContinues();
  }
  if (closes) {
    event->accept();
    return;
  }
  event->ignore();
  SetSmartTabsVisible(DeverirRkSmartTabs->Count() > 1);
}

bool TDock2Form::eventFilter(QObject* watched, QEvent* event)
{
  // The event arrives while the form is still being taken out or destroyed, so the check waits for
  // the event loop, when its new window is settled. A queued call is dropped if this window is
  // destroyed first.
  if (watched == PanelDockHost && event->type() == QEvent::ChildRemoved)
    QMetaObject::invokeMethod(
      this, [this] { PurgeDeadTabs(); }, Qt::QueuedConnection);
  return TDockableBaseForm::eventFilter(watched, event);
}

// A tab whose form was destroyed, or docked into another window, is dead.
void TDock2Form::PurgeDeadTabs()
{
  bool purged = false;
  for (int index = DeverirRkSmartTabs->Count() - 1; index >= 0; --index) {
    auto* form = qobject_cast<QWidget*>(DeverirRkSmartTabs->Model().TabObject(index));
    // An empty tab counts as dead too.
    if (form && form->window() == this)
      continue;
    DeverirRkSmartTabs->DeleteTab(index);
    purged = true;
  }
  // A window whose last form left closes, also when its tab was removed before the form went.
  if (DeverirRkSmartTabs->Count() == 0)
    close();
  else if (purged)
    SetSmartTabsVisible(DeverirRkSmartTabs->Count() >= 2);
}

// --- Dragging the window over other secondary windows ----------------------------------------

void TDock2Form::moveEvent(QMoveEvent* event)
{
  TDockableBaseForm::moveEvent(event);
  // Only a move by the user (through the window manager) of the active window is a drag; Qt
  // reports neither the caption press nor the end of the move, so a pause ends the drag.
  if (!isVisible() || !event->spontaneous() || !isActiveWindow())
    return;
  // Set on every move, so the first one starts the drag and the later ones carry it on.
  FDeverirFormDragging = true;
  DragOver(QCursor::pos(), frameGeometry().left());
  FDragSettleTimer.start();
}

void TDock2Form::DragSettled()
{
  // The drag may have been ended by other means while the timer ran; then there is nothing to
  // drop.
  if (FDeverirFormDragging)
    Drop(QCursor::pos(), false);
}

void TDock2Form::SetTranslucent(bool translucent)
{
  setWindowOpacity(translucent ? TranslucentOpacity : 1.0);
  // Remembers the current state, which lets DragOver change the opacity only when hovering starts
  // or ends, not on each move.
  FDeverirFormShow = !translucent;
}

void TDock2Form::CheckToVisibleDeverirRkSmartTabs(bool show, QPoint cursor)
{
  // Where windows overlap under the cursor, the first in list order wins, whichever lies in front.
  // With show false no window qualifies, so all bars return to their normal state.
  bool first = true;
  for (TDock2Form* other : SecondaryWindowList()) {
    if (other == this || !other->isVisible())
      continue;
    const bool under = first && other->frameGeometry().contains(cursor);
    if (under)
      first = false;
    other->ShowTabsForDrag(under && show);
  }
}

void TDock2Form::ShowTabsForDrag(bool show)
{
  const int count = DeverirRkSmartTabs->Count();
  auto* single = count == 1 ? qobject_cast<TDockableBaseForm*>(DeverirRkSmartTabs->Model().TabObject(0)) : nullptr;
  // A lone form in focus mode keeps its bar hidden even under a drag.
  const bool focusMode = single && single->IsFocusMode();
  SetSmartTabsVisible(show && !focusMode ? true : count >= 2);
}

void TDock2Form::DragOver(QPoint cursor, int windowLeft)
{
  if (!FDeverirFormDragging || SecondaryTabStrips().isEmpty())
    return;
  CheckToVisibleDeverirRkSmartTabs(true, cursor);
  TDockableBaseForm* activeForm = GetActiveTabForm();
  for (TDeverirRkSmartTabs* strip : OtherStrips()) {
    const int active = strip->ActiveTab();
    // True once an earlier hover has put the dragged form into the target's active tab. Drop works
    // it out the same way, so both pass the same facts to IsControlOver.
    const bool tabExist =
      activeForm && active >= 0 && active < strip->Count() && strip->Model().TabObject(active) == activeForm;
    if (strip->IsControlOver(this, tabExist, cursor)) {
      strip->DraggingDeverirForm = activeForm;
      if (FDeverirFormShow)
        SetTranslucent(true);
      strip->TabDragOver(TSmartTabsModel::NoColor, windowLeft, cursor);
      return;
    }
    // Takes back the preview in a strip that the cursor is not over.
    strip->TabDragLeave();
  }
  // Reached when no strip is under the cursor: the window becomes opaque again and comes to the
  // front.
  if (!FDeverirFormShow)
    SetTranslucent(false);
  raise();
}

void TDock2Form::Drop(QPoint cursor, bool escape)
{
  if (!FDeverirFormDragging)
    return;
  // Cleared first, so a second call for the same drag, such as from the timer, does nothing.
  FDeverirFormDragging = false;
  if (SecondaryTabStrips().isEmpty())
    return;
  CheckToVisibleDeverirRkSmartTabs(false, cursor);
  TDockableBaseForm* activeForm = GetActiveTabForm();
  for (TDeverirRkSmartTabs* strip : OtherStrips()) {
    const int active = strip->ActiveTab();
    const bool tabExist =
      activeForm && active >= 0 && active < strip->Count() && strip->Model().TabObject(active) == activeForm;
    // If no strip is under the cursor, the loop runs out and the window keeps its tabs where it
    // was released.
    if (!strip->IsControlOver(this, tabExist, cursor))
      continue;
    if (escape) {
      strip->TabDragLeave();
      SetTranslucent(false);
      return;
    }
    // The hover made the provisional tab the target's active tab: the tabs take its place.
    int position = strip->Count();
    bool append = true;
    bool replace = false;
    int newActive = -1;
    // Example: the target holds A, P, B with the provisional P active at 1, and this window holds
    // X, Y with Y active. X and Y go in at 1 and 2, which pushes P to 3, where it is deleted. That
    // leaves A, X, Y, B, and the new active index is 1 + 1 = 2, which is Y. If P is last, the tabs
    // are added behind it and position stays on P.
    if (active != -1 && active < strip->Count() && strip->Model().TabObject(active)) {
      position = active;
      append = position + 1 == strip->Count();
      replace = true;
      newActive = position + DeverirRkSmartTabs->ActiveTab();
    }
    TSmartTabsModel& own = DeverirRkSmartTabs->Model();
    for (int index = 0; index < own.Count(); ++index) {
      auto* form = qobject_cast<QWidget*>(own.TabObject(index));
      if (!form)
        continue;
      const QString caption = own.GetTabName(index);
      strip->DraggingDeverirForm = form;
      // The slot is emptied but the tab stays, so the indexes of this loop hold. Closing the
      // window later then finds no form to ask or delete.
      own.SetTabObject(index, nullptr);
      if (append) {
        strip->AddObject(caption, form, TSmartTabsModel::NoColor);
      } else {
        strip->InsertObj(position, caption, form, TSmartTabsModel::NoColor);
        // Keeps the next tab behind this one, and keeps position on the provisional tab that each
        // insertion pushes right.
        ++position;
      }
      strip->TabDrop();
    }
    // Queued, so the target is finished before this window closes and is deleted.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    if (replace) {
      // The provisional tab goes only after the moved ones are in. Its removal shifts them into
      // the places that newActive was worked out for.
      strip->DeleteTab(position);
      strip->SetActiveTab(newActive);
    } else {
      // Without a provisional tab the forms were added at the end, so the last one moved becomes
      // active.
      strip->SetActiveTab(strip->Count() - 1);
    }
    return;
  }
}
