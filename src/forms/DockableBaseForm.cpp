/*
 * Moves a tab form between windows and into and out of full-screen focus mode, and handles its
 * closing, scaling, wheel turns and grid column widths. FloatForm builds a secondary tab window
 * and hands over to DockForm, which reparents the form; FinishLayout then ends the docking state
 * both of them opened. Focus mode is built on these two: a deferred step records the form's place
 * in FFocusModeInfo, and the opposite step reads it to put the form back. A scale change met while
 * the form is docked and hidden is parked in FPendingPPI until showEvent.
 */
#include "forms/DockableBaseForm.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/ResourceLibraries.h"
#include "forms/Dock2Form.h"
#include "forms/FormPlacement.h"
#include "forms/ObjectFolderPaths.h"
#include "forms/ReadOnlyNote.h"
#include "icons/ResourceImages.h"
#include "platform/DeverirRegistry.h"
#include "theme/ProgramTabStrip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr TColor DarkFocusModePanelColor = 0x404040;
constexpr TColor DarkModelToolBarColor = 0x282828;

// Changes only two roles in a copy of the widget's palette, so its other colours stay. Without
// auto-fill a child widget lets its parent's background show through and the colour would not be
// seen.
void SetBackground(QWidget* widget, TColor color)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorRefToQColor(color));
  palette.setColor(QPalette::Button, ColorRefToQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The deepest visible child (not a window of its own) under the point in screen coordinates;
// later children lie above earlier ones.
QWidget* ChildAtGlobal(QWidget* parent, const QPoint& global)
{
  const QObjectList& children = parent->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (!child || child->isWindow() || !child->isVisible())
      continue;
    if (child->rect().contains(child->mapFromGlobal(global))) {
      QWidget* deeper = ChildAtGlobal(child, global);
      // The first child hit decides: siblings beneath it are not tried, even when nothing deeper
      // lies under the point.
      return deeper ? deeper : child;
    }
  }
  return nullptr;
}

void SendWheel(QWidget* target, const QWheelEvent* event)
{
  // The position is worked out again for the target, because a wheel event carries coordinates
  // local to its receiver. sendEvent delivers at once, so an event on the stack lives long enough.
  QWheelEvent forwarded(target->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                        event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
  QApplication::sendEvent(target, &forwarded);
}

// A null object gives -1 like one that is not in the strip, so a neighbour whose QPointer was
// cleared counts as not found.
int TabOfObject(const TDeverirRkSmartTabs* tabs, const QObject* object)
{
  for (int i = 0; object && i < tabs->Count(); ++i)
    if (tabs->Model().TabObject(i) == object)
      return i;
  return -1;
}

// A screen scale of 1.25 gives 120 pixels per inch.
int ScreenPPI(const QWidget* widget) { return int(std::lround(96.0 * ScreenScale(widget->screen()))); }

} // namespace

// When focus mode did not float the tab, the original window is itself the full-screen one and the
// answer is null. That keeps keyPressEvent from sending a key back to the window it came from.
TBaseForm* STFocusModeInfo::TryAndGetOriginalTopForm() const
{
  TBaseForm* form = originalTopForm;
  if (form && (!form->isFullScreen() || form->parentWidget()))
    return form;
  return nullptr;
}

TDockableBaseForm::TDockableBaseForm(QWidget* owner)
    : TWindowBaseForm(owner), FMainMenuCaption(Translate(QStringLiteral("Form")))
{}

// A tab form that goes away leaves its secondary window's strip (the last one closes it).
TDockableBaseForm::~TDockableBaseForm()
{
  if (auto* secondary = qobject_cast<TDock2Form*>(window()); secondary && secondary != this)
    secondary->DeleteTabAndCheckClose(this, true);
}

void TDockableBaseForm::SetStatusBar(QStatusBar* value)
{
  FStatusBar = value;
  if (!value)
    return;
  value->setSizeGripEnabled(false);
  // The lasting items, which end at the bar's right, keep the layout's margin from the edge.
  value->setContentsMargins(0, 0, value->style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, value), 0);
  // First of the bar's lasting items, so that it reads before the tab's own buttons; Qt takes
  // index 0 for it only while the bar holds no passing items (the tabs set their bar up first).
  value->insertPermanentWidget(0, new TReadOnlyNote(value));
}

void TDockableBaseForm::SetCurrentInformationPane(TInformationPane value)
{
  // Removing before appending moves the pane to the end without a duplicate: with ipGeneral, ipDDL
  // in the list, choosing ipGeneral gives ipDDL, ipGeneral. The list is never left empty, which
  // CurrentInformationPane relies on when it takes the last entry.
  FInformationPaneList.removeAll(value);
  FInformationPaneList.append(value);
  if (DeverirOptions.ShowBigAIButton && value != ipAIAssistant)
    FInformationPaneList.removeAll(ipAIAssistant);
}

// close() runs closeEvent before it returns, so FCloseQueryPassed already holds the answer to this
// attempt.
bool TDockableBaseForm::CloseForm()
{
  close();
  return FCloseQueryPassed;
}

TCloseFormStatus TDockableBaseForm::CloseDockableForm()
{
  close();
  return CloseFormStatus();
}

// Reports the last close attempt. A passed question wins over FCloseAfterSave; a refused one means
// cfClosing when FCloseAfterSave is set and cfAbort otherwise.
TCloseFormStatus TDockableBaseForm::CloseFormStatus() const
{
  if (FCloseQueryPassed)
    return cfClosed;
  return FCloseAfterSave ? cfClosing : cfAbort;
}

void TDockableBaseForm::closeEvent(QCloseEvent* event)
{
  FCloseQueryPassed = CloseQuery();
  if (FCloseQueryPassed)
    TWindowBaseForm::closeEvent(event);
  else
    event->ignore();
}

// The viewer's object model has no server wrappers, so no server colour reaches a tab.
TColor TDockableBaseForm::GetServerLabelColor() { return clNone; }

void TDockableBaseForm::ApplyTheme()
{
  TWindowBaseForm::ApplyTheme();
  // Comes after the base class's theme pass, so that the focus-mode colours are laid on last.
  UpdateFocusModeControlsColor();
  const TColor labelColor = GetServerLabelColor();
  if (labelColor != clNone && MainMenuBar()) {
    const TColor fontColor = ChooseByLuminance(labelColor, 0x000000, 0xF0F0F0);
    QPalette palette = MainMenuBar()->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(labelColor));
    palette.setColor(QPalette::WindowText, ColorRefToQColor(fontColor));
    palette.setColor(QPalette::HighlightedText, ColorRefToQColor(fontColor));
    MainMenuBar()->setPalette(palette);
  }
}

void TDockableBaseForm::SetLastActiveControl(QWidget* value)
{
  // Null clears the remembered control, while a control of another form is ignored and leaves the
  // earlier one in place. FloatForm depends on this when it passes whatever had the focus in the
  // old window.
  if (!value || value->window() == this || isAncestorOf(value))
    FLastActiveControl = value;
}

// Gives up silently when a condition fails. The test against the window's focusWidget() also holds
// for an inactive window, so a control that already has the focus there is not focused again.
void TDockableBaseForm::SetActiveControl(QWidget* control)
{
  if (!control || control == window()->focusWidget() || !isEnabled() || !control->isEnabled() ||
      control->focusPolicy() == Qt::NoFocus || control->window() != window())
    return;
  control->setFocus();
}

// The caller takes the tab out of the old strip first, as EnterFocusMode does; the form is only
// added to the new strip here.
void TDockableBaseForm::FloatForm(QWidget* boundsWindow, std::optional<QPoint> origin)
{
  QWidget* oldWindow = window();
  if (oldWindow == this)
    return;
  FUnderDockingOrFloating = true;
  auto* oldSecondary = qobject_cast<TDock2Form*>(oldWindow);
  // Read before hide(), because hiding the form moves the focus away from its controls.
  if (oldSecondary)
    SetLastActiveControl(oldSecondary->focusWidget());
  // Also taken before the move: once the form has a new parent, its old place on the screen can no
  // longer be asked for.
  const QRect ownBounds(mapToGlobal(QPoint(0, 0)), size());
  hide();
  FOwnerWinControl = nullptr;
  // Counts the tabs that remain, so a window left with one tab loses its strip.
  if (oldSecondary)
    oldSecondary->SetSmartTabsVisible(oldSecondary->DeverirRkSmartTabs->Count() > 1);

  auto* newWindow = new TDock2Form();
  QRect bounds = ownBounds;
  // A maximized or minimized window has no useful current bounds, so its restored ones are used.
  if (boundsWindow && boundsWindow->isWindow())
    bounds = boundsWindow->isMaximized() || boundsWindow->isMinimized() ? boundsWindow->normalGeometry()
                                                                        : boundsWindow->geometry();
  newWindow->setGeometry(bounds);
  // Without an origin the new window is shifted by 20 scaled units: at 150 percent, bounds
  // starting at 100, 100 put it at 130, 130.
  newWindow->move(origin ? *origin : bounds.topLeft() + QPoint(GetScaledValue(20), GetScaledValue(20)));
  // The tab is added before DockForm, which decides from the tab count whether the strip shows;
  // with this single tab it stays hidden.
  newWindow->DeverirRkSmartTabs->AddObject(windowTitle(), this, GetServerLabelColor());
  DockForm(newWindow->PanelDockHost, true);
  newWindow->show();
  // Showing the window delivers the form's show event, which may apply a waiting scale, so the
  // height is worked out again here with the current one.
  if (FStatusBar) {
    FStatusBar->setFixedHeight(GetScaledValue(22));
    FStatusBar->setVisible(true);
  }
  RestoreSidePanels();
  // The remembered control may have been destroyed, which clears the QPointer, or may lie in
  // another window; then the focus is left alone.
  if (FLastActiveControl && FLastActiveControl->window() == newWindow)
    FLastActiveControl->setFocus();
  FinishLayout();
}

void TDockableBaseForm::RestoreSidePanels()
{
  RestoreSnippetPanel();
  RestoreColumnListPanel();
  RestoreDatasetValueTypeColorPanel();
  RestoreTableViewInfoPanel();
  RestorePubSubInfoPanel();
}

// Activating the layout places the controls now instead of at the next event. The docking flag is
// cleared last, so UnderDockingOrFloating() stays true throughout the move.
void TDockableBaseForm::FinishLayout()
{
  if (layout())
    layout()->activate();
  update();
  FUnderDockingOrFloating = false;
}

void TDockableBaseForm::DockForm(QWidget* host, bool leaveLayoutToCaller)
{
  if (!host)
    return;
  FUnderDockingOrFloating = true;
  hide();
  FOwnerWinControl = host;
  QWidget* hostWindow = host->window();
  // The form is hidden and has its host by now, so this call only notes the scale in FPendingPPI;
  // showEvent applies it once the form appears.
  if (const int ppi = ScreenPPI(hostWindow); ppi != CurrentPPI())
    ScaleForPPI(ppi);
  setWindowFlags(Qt::Widget);
  // Qt hides a widget that gets a new parent, hence the show() further down.
  setParent(host);
  if (auto* grid = qobject_cast<QGridLayout*>(host->layout()))
    grid->addWidget(this, 0, 0);
  else if (host->layout())
    host->layout()->addWidget(this);
  else
    setGeometry(host->rect());
  if (auto* secondary = qobject_cast<TDock2Form*>(hostWindow))
    secondary->SetSmartTabsVisible(secondary->DeverirRkSmartTabs->Count() > 1);
  // Inside a workspace window the form's own menu bar is hidden; in other windows it is shown.
  SetMainMenuBarVisible(!::IsWorkspaceWindow(hostWindow));
  if (FStatusBar)
    FStatusBar->setFixedHeight(GetScaledValue(22));
  show();
  if (!leaveLayoutToCaller)
    FinishLayout();
}

// While waiting, a newer value replaces the older: changes to 144 and then 192 on a hidden tab
// cost one scaling, to 192.
void TDockableBaseForm::ScaleForPPI(int NewPPI)
{
  if (FOwnerWinControl && !isVisible()) {
    FPendingPPI = NewPPI;
    return;
  }
  TWindowBaseForm::ScaleForPPI(NewPPI);
  // Must follow the base call, since the icon variant is chosen by FormScale(), which reads the
  // current pixels per inch.
  LoadFocusModeButtonImage();
  FPendingPPI = 0;
}

void TDockableBaseForm::showEvent(QShowEvent* event)
{
  TWindowBaseForm::showEvent(event);
  // Qt already reports the widget as visible when its show event arrives, so ScaleForPPI does the
  // work this time instead of putting it off again.
  if (FPendingPPI > 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ScaleForPPI(FPendingPPI);
    QApplication::restoreOverrideCursor();
    FPendingPPI = 0;
  }
}

void TDockableBaseForm::keyPressEvent(QKeyEvent* event)
{
  TWindowBaseForm::keyPressEvent(event);
  // A form inside a tab toggles that tab, once: the key goes no further up.
  if (event->key() == Qt::Key_F11 && FocusModeForm() != this) {
    FocusModeExecute();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F11 && !qobject_cast<TDock2Form*>(this))
    FocusModeExecute();
  // In focus mode the keys that get this far are also passed to the window the tab came from, as a
  // fresh copy of the event. Nothing is sent when that window is gone or is the full-screen one.
  if (IsFocusMode())
    if (TBaseForm* original = FFocusModeInfo.TryAndGetOriginalTopForm()) {
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                     ushort(event->count()));
      QApplication::sendEvent(original, &copy);
    }
}

void TDockableBaseForm::wheelEvent(QWheelEvent* event) { MouseWheelHandler(event); }

// Hands the turn to the deepest enabled control under the pointer. If that control ignores it, Qt
// offers the event to its parents and it comes back here; the flag ends that round, which would
// otherwise repeat without end. Accepting first keeps the turn from going on to the form's own
// parents.
void TDockableBaseForm::MouseWheelHandler(QWheelEvent* event)
{
  event->accept();
  if (FUnderMouseWheelHandler)
    return;
  FUnderMouseWheelHandler = true;
  // An open drop-down list is a popup, which takes every wheel turn before the form sees it.
  if (QWidget* target = ChildAtGlobal(this, event->globalPosition().toPoint()); target && target->isEnabled())
    SendWheel(target, event);
  FUnderMouseWheelHandler = false;
}

void TDockableBaseForm::SetToolBar(QToolBar* value)
{
  if (!value)
    return;
  // Frames and heights are set for the first tool bar only. In a frame within a frame, the outer
  // one loses its border and gets the height of 29; a tool bar whose parent is not a frame is
  // itself made borderless, 27 high. With a single frame around it nothing is changed.
  if (!FToolBarSet) {
    FToolBarSet = true;
    QWidget* parent = value->parentWidget();
    if (parent && parent->parentWidget() && parent->inherits("QFrame") && parent->parentWidget()->inherits("QFrame")) {
      if (auto* outer = qobject_cast<QFrame*>(parent->parentWidget())) {
        outer->setFrameShape(QFrame::NoFrame);
        outer->setFixedHeight(GetScaledValue(29));
      }
    } else if (!parent || !parent->inherits("QFrame")) {
      value->setStyleSheet(u"QToolBar { border: none; }"_s);
      value->setFixedHeight(GetScaledValue(27));
    }
  }
  TWindowBaseForm::SetToolBar(value);
}

// Puts the panel exactly where the tool bar was, then the tool bar inside the panel. There must be
// a tool bar, which AddFocusModeButtonIfToolBar checks beforehand.
void TDockableBaseForm::PlaceToolBarPanel(QWidget*& Panel)
{
  QToolBar* toolBar = ToolBar();
  QWidget* oldParent = toolBar->parentWidget();
  Panel->setParent(oldParent ? oldParent : this);
  Panel->setGeometry(toolBar->geometry());
  Panel->setFixedHeight(toolBar->height());
  Panel->setAutoFillBackground(true);
  if (QLayout* layout = oldParent ? oldParent->layout() : nullptr)
    delete layout->replaceWidget(toolBar, Panel);
  auto* panelLayout = NewRowLayout(Panel);
  toolBar->setParent(Panel);
  panelLayout->addWidget(toolBar, 1);
  // Both widgets were hidden by the change of parent.
  toolBar->show();
  Panel->show();
}

void TDockableBaseForm::SetMainMenuBarVisible(bool Visible)
{
  // isVisibleTo asks whether the bar would show if the form did. DockForm calls this while the
  // form is hidden, when isVisible() would be false for any bar.
  if (QMenuBar* bar = MainMenuBar(); bar && bar->isVisibleTo(this) != Visible)
    bar->setVisible(Visible);
}

void TDockableBaseForm::AddFocusModeButtonIfToolBar()
{
  if (ToolBar())
    AddFocusModeButton();
}

// The tool bar panel is built once, but the button and its small panel are built anew on each
// call, so image and hint match the current mode. A click does not delete the button during its
// own signal, because FocusModeExecute defers the step that rebuilds it.
void TDockableBaseForm::AddFocusModeButton()
{
  if (!FToolBarPanel) {
    FToolBarPanel = NewNamedPanel(this, u"ToolBarPanel"_s);
    PlaceToolBarPanel(FToolBarPanel);
  }
  // The button is a child of this panel and goes with it; FBtFocusMode is set again below.
  delete FBtFocusModePanel;
  FBtFocusModePanel = NewNamedPanel(FToolBarPanel, u"BtFocusModePanel"_s);
  FBtFocusModePanel->setFixedWidth(GetScaledValue(24));
  FBtFocusModePanel->setAutoFillBackground(true);
  auto* panelLayout = new QVBoxLayout(FBtFocusModePanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  // PlaceToolBarPanel is virtual, and an override may leave the panel without a layout.
  if (!FToolBarPanel->layout())
    new QHBoxLayout(FToolBarPanel);
  FToolBarPanel->layout()->addWidget(FBtFocusModePanel);
  FBtFocusMode = new QToolButton(FBtFocusModePanel);
  FBtFocusMode->setObjectName(u"BtFocusMode"_s);
  FBtFocusMode->setAutoRaise(true);
  FBtFocusMode->setFixedSize(GetScaledValue(24), GetScaledValue(24));
  panelLayout->addWidget(FBtFocusMode, 0, Qt::AlignTop | Qt::AlignRight);
  connect(FBtFocusMode, &QToolButton::clicked, this, &TDockableBaseForm::FocusModeExecute);
  LoadFocusModeButtonImage();
  FBtFocusMode->setToolTip(Translate(IsFocusMode() ? u"Exit Focus Mode"_s : u"Enter Focus Mode"_s) + u" (F11)"_s);
  FBtFocusModePanel->show();
  UpdateFocusModeControlsColor();
}

// The image follows the form's scale: the density variant is chosen again on each load.
void TDockableBaseForm::LoadFocusModeButtonImage()
{
  if (!FBtFocusMode)
    return;
  const QString name = IsFocusMode() ? u"FOCUS_MODE_EXIT"_s : u"FOCUS_MODE"_s;
  const std::optional<TFoundResource> found = FindImageResource(name, FormScale());
  const QImage image = found ? QImage::fromData(ResourceData(found->Module, found->Name)) : QImage();
  // A missing or undecodable image clears the icon, so the one of the other mode does not linger.
  FBtFocusMode->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

// A designer inside a model workspace colours its tool bar along with the button's panel; other
// forms colour the button's panel alone.
void TDockableBaseForm::UpdateFocusModeControlsColor()
{
  const bool dark = DeverirOptions.DeverirTheme == themeDark;
  if (FIsDesignFormUnderModel) {
    const TColor color = dark ? DarkModelToolBarColor : clWindow;
    if (ToolBar())
      SetBackground(ToolBar(), color);
    if (FBtFocusModePanel)
      SetBackground(FBtFocusModePanel, color);
  } else if (FBtFocusModePanel) {
    SetBackground(FBtFocusModePanel, dark ? DarkFocusModePanelColor : clBtnFace);
  }
}

TDeverirRkSmartTabs* TDockableBaseForm::GetOriginalSmartTabControlBeforeFocus() const
{
  return IsFocusMode() ? GetWindowTabStrip(FFocusModeInfo.TryAndGetOriginalTopForm()) : nullptr;
}

// The step runs on the main thread after the current event, from a worker that hands it back
// and waits; the form id guards a form that is gone by then.
void TDockableBaseForm::RunFocusModeStep(void (TDockableBaseForm::*step)())
{
  // Drops a second request while one is pending, such as F11 pressed twice quickly. EnterFocusMode
  // clears the flag at its end, ExitFocusMode through Init().
  if (FFocusModeInfo.focusModeHandling || !DeverirThreadCenter)
    return;
  FFocusModeInfo.focusModeHandling = true;
  // Copied now because the form may be destroyed before the step runs; the lambda then tests the
  // id without touching the form.
  const uint32_t tmpFormID = FormID();
  DeverirThreadCenter->StartThread([this, tmpFormID, step] {
    DeverirThreadCenter->Synchronize([this, tmpFormID, step] {
      if (IsFormIDAlive(tmpFormID))
        (this->*step)();
    });
  });
}

// The walk goes on past the first dockable form it meets, so the outermost wins. It stops before
// the window itself, so a dockable form that is the window is not taken for the tab.
TDockableBaseForm* TDockableBaseForm::FocusModeForm() const
{
  auto* tab = const_cast<TDockableBaseForm*>(this);
  for (QWidget* holder = parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget())
    if (auto* outer = qobject_cast<TDockableBaseForm*>(holder))
      tab = outer;
  return tab;
}

void TDockableBaseForm::FocusModeExecute()
{
  if (TDockableBaseForm* tab = FocusModeForm(); tab != this) {
    tab->FocusModeExecute();
    return;
  }
  RunFocusModeStep(IsFocusMode() ? &TDockableBaseForm::ExitFocusMode : &TDockableBaseForm::EnterFocusMode);
}

// A tab that shares its window is floated out first, while a lone tab takes its whole window to
// full screen. The window's position and bounds are noted before either happens.
void TDockableBaseForm::EnterFocusMode()
{
  FFocusModeInfo.Init();
  FFocusModeInfo.originalTopForm = qobject_cast<TBaseForm*>(window());
  TBaseForm* original = FFocusModeInfo.originalTopForm;
  TDeverirRkSmartTabs* T = GetWindowTabStrip(window());
  FFocusModeInfo.useFloatForm = T && T->Count() > 1;
  FFocusModeInfo.originalFormLeft = window()->x();
  FFocusModeInfo.originalFormTop = window()->y();
  FFocusModeInfo.originalFormBoundsRect = window()->geometry();
  if (FFocusModeInfo.useFloatForm) {
    // Neighbours are read before DeleteTab shifts the indexes, and kept as objects because the
    // strip may change during focus mode. With tab 1 of 0 to 2 active, they are the objects of
    // tabs 0 and 2; at an end of the strip one stays null.
    const int active = T->ActiveTab();
    if (active > 0)
      FFocusModeInfo.originalPreviousTabObject = T->Model().TabObject(active - 1);
    if (active + 1 < T->Count())
      FFocusModeInfo.originalNextTabObject = T->Model().TabObject(active + 1);
    T->DeleteTab(active);
    FloatForm(original, std::nullopt);
  }
  // Asked again after the possible float: it is now either the new secondary window or the
  // unchanged original.
  FFocusModeInfo.focusTopForm = qobject_cast<TBaseForm*>(window());
  // Full screen is the window system's borderless window covering its whole monitor.
  if (TBaseForm* focusTop = FFocusModeInfo.focusTopForm)
    focusTop->showFullScreen();
  // Set before the buttons are rebuilt, since they choose image and hint by IsFocusMode().
  FFocusModeInfo.enteredFocusMode = true;
  UpdateFocusModeButtons();
  FFocusModeInfo.focusModeHandling = false;
}

// Docks the tab back if it was floated and its old window is still usable. If that window is gone,
// the focus window stays as the tab's home and only returns to normal size and the recorded
// bounds.
void TDockableBaseForm::ExitFocusMode()
{
  FFocusModeInfo.enteredFocusMode = false;
  TBaseForm* original = FFocusModeInfo.TryAndGetOriginalTopForm();
  TBaseForm* focusTop = FFocusModeInfo.focusTopForm;
  TDeverirRkSmartTabs* T = GetWindowTabStrip(original);
  if (FFocusModeInfo.useFloatForm && original && T) {
    T->AddObject(windowTitle(), this, GetServerLabelColor());
    // The re-added tab is last and is moved from there. If the former previous tab is now at 1, it
    // goes to 2; failing that, it takes the index of the former next tab; with neither left it
    // stays last.
    int position = -1;
    if (const int previous = TabOfObject(T, FFocusModeInfo.originalPreviousTabObject); previous >= 0)
      position = previous + 1;
    else if (const int next = TabOfObject(T, FFocusModeInfo.originalNextTabObject); next >= 0)
      position = next;
    if (position >= 0) {
      T->Model().MoveTab(T->Count() - 1, position);
      T->SetActiveTab(position);
    } else {
      T->SetActiveTab(T->Count() - 1);
    }
    // The form must leave the focus window before that window is closed below, or it would still
    // be its child at that moment.
    DockForm(T->DockSiteControl, false);
    if (auto* secondary = qobject_cast<TDock2Form*>(focusTop)) {
      TDeverirRkSmartTabs* focusTabs = secondary->DeverirRkSmartTabs;
      focusTabs->DeleteTab(focusTabs->ActiveTab());
      secondary->SetSmartTabsVisible(focusTabs->Count() > 1);
    }
    if (focusTop)
      focusTop->close();
  } else if (focusTop) {
    focusTop->showNormal();
    focusTop->move(FFocusModeInfo.originalFormLeft, FFocusModeInfo.originalFormTop);
    focusTop->setGeometry(FFocusModeInfo.originalFormBoundsRect);
  }
  // Also clears focusModeHandling, so that the next request is accepted.
  FFocusModeInfo.Init();
  UpdateFocusModeButtons();
}

// The buttons of this form and of the forms inside it show whether the tab is in focus mode.
void TDockableBaseForm::UpdateFocusModeButtons()
{
  AddFocusModeButtonIfToolBar();
  // findChildren searches at every depth, so designers nested inside the tab are reached too.
  for (TDockableBaseForm* inner : findChildren<TDockableBaseForm*>())
    inner->AddFocusModeButtonIfToolBar();
}

// Designers inside a model workspace share one fixed key, so their widths are not told apart by
// object.
QString TDockableBaseForm::ColumnWidthKey(TDeverirHandle objectHandle)
{
  return FIsDesignFormUnderModel ? u"dummyColResizeKey"_s : ObjectFolderPath(objectHandle);
}

// A missing, zero or negative ratio counts as 1, so callers can divide by the result.
double TDockableBaseForm::GridZoom(const QTableView* grid)
{
  const QVariant zoom = grid->property("ZoomRatio");
  return zoom.isValid() && zoom.toDouble() > 0 ? zoom.toDouble() : 1.0;
}

namespace {

QString ColumnFieldName(const QTableView* grid, int column)
{
  return grid->model() ? grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

int ColumnCount(const QTableView* grid) { return grid->model() ? grid->model()->columnCount() : 0; }

} // namespace

bool TDockableBaseForm::LoadColumnWidths(const QString& Key, QTableView* Grid, TColumnWidthRecords& Recorded)
{
  if (!Grid || Recorded.contains(Grid))
    return false;
  const double z = GridZoom(Grid), s = FormScale();
  // Creates the grid's entry even if it has no columns yet; a later call for the same grid then
  // returns false.
  QHash<int, int>& widths = Recorded[Grid];
  for (int column = 0; column < ColumnCount(Grid); ++column)
    widths.insert(column, int(std::floor(Grid->columnWidth(column) / z / s)));
  for (int column = 0; column < ColumnCount(Grid); ++column) {
    TDeverirRegistry reg;
    if (!reg.OpenKeyReadOnly(Key + u"\\Columns\\"_s + ColumnFieldName(Grid, column)))
      continue;
    // Rounds up here and down when normalising, so widths do not creep while zoom times scale is
    // at least 1: a stored 67 at scale 1.5 becomes 101 pixels, and 101 / 1.5 rounds down to 67
    // again.
    if (const std::optional<uint32_t> width = reg.ReadDword(u"Width"_s))
      Grid->setColumnWidth(column, int(std::ceil(double(int32_t(*width)) * z * s)));
  }
  return true;
}

void TDockableBaseForm::SaveColumnWidths(const QString& Key, QTableView* Grid, const TColumnWidthRecords& Recorded)
{
  const auto recorded = Grid ? Recorded.constFind(Grid) : Recorded.cend();
  // A grid that LoadColumnWidths never recorded has nothing to compare with, so nothing is
  // written.
  if (recorded == Recorded.cend())
    return;
  const double z = GridZoom(Grid), s = FormScale();
  TDeverirRegistryUpdate update;
  for (int column = 0; column < ColumnCount(Grid); ++column) {
    const auto loaded = recorded->constFind(column);
    // A column beyond the recorded positions ends the whole save, not just its own turn.
    if (loaded == recorded->cend())
      return;
    const int current = int(std::floor(Grid->columnWidth(column) / z / s));
    // Qt reports a hidden column's width as 0, which would otherwise be stored as its width.
    if (current == *loaded || Grid->isColumnHidden(column))
      continue;
    TDeverirRegistry reg;
    if (reg.OpenKey(Key + u"\\Columns\\"_s + ColumnFieldName(Grid, column), true))
      reg.WriteDword(u"Width"_s, uint32_t(current));
  }
}
