/*
 * Gives dialogs their common behaviour: scaling, disabling and restoring controls, a shortcut
 * overlay, a feature tour, theming and F1 help. event() drives the theme and the reaction to a new
 * screen scale, while the show, close, resize and key handlers keep the overlay and tour in step
 * with the form. DisableUI and EnableUI form a pair around a bookmark that remembers the state of
 * each control and action. The tour sits in a guarded pointer, and an application-wide event
 * filter steers it by keyboard until that pointer is null.
 */
#include "forms/BaseForm.h"

#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/ManualHelp.h"
#include "forms/FormPlacement.h"
#include "forms/ShortCutOverlay.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TBaseForm::TBaseForm(QWidget* owner) : QDialog(owner)
{
  FFormID = RegisterNewFormID();
  FScalingFactor = CurrentScaleFactor();
  // The scale as a rounded PPI, so 1.25 becomes 120; event() compares against it to notice a
  // change.
  FCurrentPPI = int(std::lround(96.0 * FScalingFactor));
  FFocusTrap = new TEdit(this);
  FFocusTrap->setObjectName(QStringLiteral("FocusTrap"));
  // Lies outside the form's visible area, so it can hold the focus without being seen while the
  // other controls are disabled.
  FFocusTrap->setGeometry(-10, -10, 1, 1);
  FFocusTrap->setVisible(false);
  FHelpKeyword = DefaultHelpKeyword;
}

TBaseForm::~TBaseForm()
{
  // Qt ignores this if the filter is not installed, so a form that never had a tour needs no
  // check.
  qApp->removeEventFilter(this);
  RemoveFormID(FFormID);
}

uint32_t TBaseForm::RenewFormID()
{
  RemoveFormID(FFormID);
  FFormID = RegisterNewFormID();
  return FFormID;
}

uint32_t TBaseForm::RenewFormIDVirtual() { return RenewFormID(); }

// Asked afresh each time, so the answer follows the form to another screen, unlike the factor
// stored by the constructor.
float TBaseForm::CurrentScaleFactor() const { return ScreenScale(screen()); }

int TBaseForm::GetScaledValue(int value) const { return ScaleValue(this, value); }

int TBaseForm::PixelToMilliPt(int APixel) const { return PixelToMilliPtByScale(APixel, CurrentScaleFactor()); }

int TBaseForm::MilliPtToPixel(int AMilliPt) const { return MilliPtToPixelByScale(AMilliPt, CurrentScaleFactor()); }

// Recording the value keeps event() from calling this again for the same scale.
void TBaseForm::ScaleForPPI(int NewPPI) { FCurrentPPI = NewPPI; }

// The flag stops a loop: a subform that leaves the event alone may let it travel back up to this
// form. The event is ignored first, so that its state after sendEvent tells whether the subform
// took it; if not, this form's wheelEvent runs with the flag still set.
void TBaseForm::ForwardMouseWheelToSubForm(QWidget* subForm, QWheelEvent* event)
{
  if (!subForm || FForwardingToSubForm)
    return;
  FForwardingToSubForm = true;
  event->ignore();
  QApplication::sendEvent(subForm, event);
  if (!event->isAccepted())
    wheelEvent(event);
  FForwardingToSubForm = false;
}

// Children first, then the child itself, so that a nested control records its own state
// before its container's is changed; the trap is recorded but stays enabled.
void TBaseForm::DisableControls(QWidget* control, TEnableDisableBookmark& bookmark, QWidget* focused)
{
  for (QObject* object : control->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // Child windows, such as dialogs owned by this form, are left working.
    if (!child || child->isWindow())
      continue;
    DisableControls(child, bookmark, focused);
    // A second DisableUI with the same bookmark must not replace the recorded state with the
    // disabled one it finds now.
    if (bookmark.ControlsDict().contains(child))
      continue;
    // The control's own switch, not what its parent makes of it: a control below a disabled panel
    // comes back enabled, to follow that panel when it is enabled again.
    bookmark.ControlsDict().insert(child, !child->testAttribute(Qt::WA_ForceDisabled));
    if (child == focused)
      bookmark.SetFocusedControl(child);
    if (child != FFocusTrap)
      child->setEnabled(false);
  }
  // Direct actions only, since the recursion reaches those of nested controls at their own level.
  for (QAction* action : control->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    if (!bookmark.ActionsDict().contains(action)) {
      bookmark.ActionsDict().insert(action, action->isEnabled());
      action->setEnabled(false);
    }
}

// The focus is taken before the walk: disabling the focused control moves the focus on.
void TBaseForm::DisableUI(TEnableDisableBookmark& bookmark)
{
  DisableControls(this, bookmark, QApplication::focusWidget());
  FFocusTrap->setVisible(true);
  if (window()->isActiveWindow())
    FFocusTrap->setFocus();
}

void TBaseForm::DisableUIOwn() { DisableUI(FEnableDisableBookmark); }

// Answers whether there is anything left to restore.
bool TBaseForm::EnableControls(QWidget* control, TEnableDisableBookmark& bookmark, QWidget*& refocus)
{
  for (QObject* object : control->children()) {
    // Entries are erased as they are restored, so two empty maps mean the rest of the tree need
    // not be searched.
    if (bookmark.ControlsDict().isEmpty() && bookmark.ActionsDict().isEmpty())
      return false;
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow())
      continue;
    if (!EnableControls(child, bookmark, refocus))
      return false;
    // Controls without an entry, such as those added since the disabling, keep their present
    // state.
    if (const auto it = bookmark.ControlsDict().constFind(child); it != bookmark.ControlsDict().cend()) {
      child->setEnabled(it.value());
      bookmark.ControlsDict().erase(it);
      // Only noted here: the containers around it are restored later, and a control below a
      // disabled parent cannot take the focus.
      if (child == bookmark.FocusedControl())
        refocus = child;
    }
  }
  for (QAction* action : control->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    if (const auto it = bookmark.ActionsDict().constFind(action); it != bookmark.ActionsDict().cend()) {
      action->setEnabled(it.value());
      bookmark.ActionsDict().erase(it);
    }
  return !bookmark.ControlsDict().isEmpty() || !bookmark.ActionsDict().isEmpty();
}

void TBaseForm::EnableUI(TEnableDisableBookmark& bookmark)
{
  // The search covers the whole window, so recorded controls that have since moved out of this
  // form but not out of its window are found too.
  QWidget* topForm = window();
  QWidget* refocus = nullptr;
  EnableControls(topForm, bookmark, refocus);
  if (refocus && CanFocusControlWithin(topForm, refocus) && topForm->isActiveWindow())
    refocus->setFocus();
  // Comes after the refocus, because hiding the trap while it has the focus would make Qt pick
  // another control.
  FFocusTrap->setVisible(false);
}

void TBaseForm::EnableUIOwn()
{
  EnableUI(FEnableDisableBookmark);
  // Drops entries the walk did not find, such as controls destroyed meanwhile, so that they do not
  // reach the next DisableUIOwn.
  FEnableDisableBookmark.Clear();
}

// The first control decides whether the row exists, and a skipped row leaves top unchanged.
// Unscaled, a control 24 high makes the row 32 and sits at top + 4, while one 17 high keeps the
// row at 28 and sits at top + 5. isVisibleTo also works before the form itself is on screen.
void TBaseForm::LayoutRow(int& top, const QList<QWidget*>& controls, QWidget* container)
{
  if (controls.isEmpty() || !controls.first()->isVisibleTo(controls.first()->parentWidget()))
    return;
  const int s8 = GetScaledValue(8), s28 = GetScaledValue(28);
  int rowHeight = s28;
  for (QWidget* control : controls) {
    if (!control->isVisibleTo(control->parentWidget()))
      continue;
    if (s8 + control->height() > s28) {
      rowHeight = std::max(rowHeight, s8 + control->height());
      control->move(control->x(), top + s8 / 2);
    } else {
      control->move(control->x(), top + int(std::floor((s28 - control->height()) / 2.0)));
    }
  }
  top += rowHeight;
  // Each row stretches the container to its lower edge, so after the last row it encloses them
  // all.
  if (container)
    container->resize(container->width(), top);
}

QString TBaseForm::GetShortCutSheetTitle() { return FShortCutSheet.Title; }

int TBaseForm::GetShortCutSectionCount() { return int(FShortCutSheet.Sections.size()); }

QString TBaseForm::GetShortCutSectionTitle(int section) { return FShortCutSheet.Sections.at(section).first; }

int TBaseForm::GetShortCutItemCount(int section) { return int(FShortCutSheet.Sections.at(section).second.size()); }

// section runs from 0 to GetShortCutSectionCount() - 1, and item from 0 to
// GetShortCutItemCount(section) - 1.
QString TBaseForm::GetShortCutItemKey(int section, int item)
{
  return FShortCutSheet.Sections.at(section).second.at(item).first;
}

QString TBaseForm::GetShortCutItemValue(int section, int item)
{
  return FShortCutSheet.Sections.at(section).second.at(item).second;
}

void TBaseForm::SetShortCutPrevFocusControl(QWidget* control) { FShortCutPrevFocusControl = control; }

bool TBaseForm::ShouldShowShortCutOverlay() { return false; }

void TBaseForm::ShowShortCutOverlay()
{
  if (!FShortCutOverlay)
    FShortCutOverlay = new TShortCutOverlay(this);
  // Remembered before the overlay appears, so that HideShortCutOverlay can give the focus back.
  SetShortCutPrevFocusControl(QApplication::focusWidget());
  FShortCutOverlay->ShowOver(window());
}

void TBaseForm::HideShortCutOverlay()
{
  if (FShortCutOverlay)
    FShortCutOverlay->setVisible(false);
  if (QWidget* previous = FShortCutPrevFocusControl) {
    // A control disabled or hidden in the meantime does not get the focus back, but it is
    // forgotten either way.
    if (previous->isEnabled() && previous->isVisible())
      previous->setFocus();
    FShortCutPrevFocusControl = nullptr;
  }
}

void TBaseForm::ApplyTheme() {}

TFeatureTourServices& FeatureTourServices()
{
  // One table shared by all forms. Its entries may be empty, which is why ShowFeatureTour tests
  // each before calling it.
  static TFeatureTourServices services;
  return services;
}

TFeatureTourType TBaseForm::GetFeatureTourType() { return FeatureTourTypeUnknown; }

// The tour closes with the action free: closing it destroys it, which clears FFeatureTour.
void TBaseForm::SetFeatureTour(TBaseForm* tour)
{
  FFeatureTour = tour;
  if (tour) {
    tour->setAttribute(Qt::WA_DeleteOnClose);
    // The filter goes on the application because key presses are sent to whichever child has the
    // focus, not to the form.
    qApp->installEventFilter(this);
  }
}

// Prepares the tour without popping it up; PopupFeatureTour does that. A finished tour is deleted
// unless skipFinished is set, and one of another type is deleted and replaced. A matching one is
// reused and just has its cards updated.
void TBaseForm::ShowFeatureTour(bool skipFinished, bool)
{
  const TFeatureTourServices& services = FeatureTourServices();
  const TFeatureTourType type = GetFeatureTourType();
  if (type == FeatureTourTypeUnknown || !services.HasVisibleFeatureCard || !services.HasVisibleFeatureCard(type))
    return;
  if (!skipFinished && services.AlreadyFinish && services.AlreadyFinish(type)) {
    delete FFeatureTour.data();
    return;
  }
  if (auto* current = dynamic_cast<TFeatureTourPopup*>(FFeatureTour.data()); current && current->TourType() != type)
    delete FFeatureTour.data();
  if (!FFeatureTour && services.CreateFeatureTour)
    SetFeatureTour(services.CreateFeatureTour(this, this, type));
  if (FFeatureTour && services.UpdateFeatureTourAICards)
    services.UpdateFeatureTourAICards(FFeatureTour);
}

void TBaseForm::PopupFeatureTour(bool withDelay)
{
  auto* tour = dynamic_cast<TFeatureTourPopup*>(FFeatureTour.data());
  if (!tour)
    return;
  if (withDelay)
    tour->PopupWithDelay(1000);
  else
    tour->Popup();
}

void TBaseForm::HideFeatureTour()
{
  if (FFeatureTour && FFeatureTour->isVisible())
    FFeatureTour->hide();
}

void TBaseForm::CloseFeatureTour()
{
  if (FFeatureTour)
    FFeatureTour->close();
}

void TBaseForm::RepopupFeatureTour()
{
  if (auto* tour = dynamic_cast<TFeatureTourPopup*>(FFeatureTour.data()); tour && FFeatureTour->isVisible())
    tour->Popup();
}

void TBaseForm::ShowHelpFeatureTour(TBaseForm* AFeatureTour)
{
  if (AFeatureTour) {
    // A tour already held must not be closed here, since closing destroys it and it is about to be
    // shown.
    if (FFeatureTour != AFeatureTour)
      CloseFeatureTour();
    SetFeatureTour(AFeatureTour);
  } else {
    // The first true leaves out the finished check, so help can show a tour again after it was
    // completed.
    ShowFeatureTour(true, true);
  }
  PopupFeatureTour(false);
}

bool TBaseForm::RouteKeyToFeatureTour(QObject* watched, QKeyEvent* event)
{
  auto* tour = dynamic_cast<TFeatureTourPopup*>(FFeatureTour.data());
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees events of the whole application, so keys for widgets outside this form are let
  // through.
  if (!tour || !FFeatureTour->isVisible() || !widget || (widget != this && !isAncestorOf(widget)))
    return false;
  // The keypad modifier is not in this list, so Enter on the keypad still works. A handled key is
  // swallowed and neither closes the dialog nor presses its default button.
  if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
    return false;
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
    tour->GoNextCard(true);
    return true;
  case Qt::Key_Right:
    tour->GoNextCard(false);
    return true;
  case Qt::Key_Left:
    tour->GoPreviousCard();
    return true;
  default:
    return false;
  }
}

bool TBaseForm::eventFilter(QObject* watched, QEvent* event)
{
  // isNull() reads no pointer: while the tour is being destroyed (it hides, and the hide passes
  // through here) it is no longer a TBaseForm, and converting the guarded pointer would be wrong.
  if (FFeatureTour.isNull()) {
    qApp->removeEventFilter(this);
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress && RouteKeyToFeatureTour(watched, static_cast<QKeyEvent*>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

STAIChatAttachFormInfo TBaseForm::ObtainAIChatAttachmentInfo(bool) { return {}; }

std::unique_ptr<QList<STAICodeBlockAction>> TBaseForm::ObtainAICodeBlockActions() { return nullptr; }

// Polish comes once, before the form is first shown, after every constructor has run: the
// place where the theme reaches the controls the subclasses built.
bool TBaseForm::event(QEvent* event)
{
  if (event->type() == QEvent::Polish && !FThemeApplied) {
    ApplyTheme();
    FThemeApplied = true;
  }
  // Qt announces a move to another screen to every widget of the window.
  if (event->type() == QEvent::ScreenChangeInternal) {
    // Going from scale 1 to 1.5 compares 144 with 96 and rescales; a move between screens of equal
    // scale does nothing.
    if (const int ppi = int(std::lround(96.0 * CurrentScaleFactor())); ppi != FCurrentPPI)
      ScaleForPPI(ppi);
  }
  return QDialog::event(event);
}

void TBaseForm::showEvent(QShowEvent* event)
{
  // Spontaneous show events come from the window system, for instance on restoring a minimized
  // window, and must not refit it.
  if (FFitsScreenOnShow && !event->spontaneous() && isWindow())
    FitWindowToScreen(this);
  QDialog::showEvent(event);
  DoShow();
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
  QDialog::closeEvent(event);
  // The tour goes only with a form that is about to be destroyed; a refused close, or one that
  // merely hides the form, keeps it.
  if (event->isAccepted() && testAttribute(Qt::WA_DeleteOnClose))
    CloseFeatureTour();
}

// Ignoring the event passes it on to the parent widget.
void TBaseForm::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }

void TBaseForm::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  if (FShortCutOverlay && FShortCutOverlay->parentWidget())
    FShortCutOverlay->FitToParent();
}

void TBaseForm::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // With Shift held, many keyboard layouts report the slash key as a question mark, so both count.
  const bool slash = event->key() == Qt::Key_Slash || event->key() == Qt::Key_Question;
  if (slash && (event->modifiers() & ctrlShift) == ctrlShift && ShouldShowShortCutOverlay()) {
    ShowShortCutOverlay();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelp(FHelpKeyword);
    event->accept();
    return;
  }
  // A form placed inside a tab or a frame is no dialog of its own: Escape would hide it and leave
  // its place empty. The key goes on to the form around it instead.
  if (event->key() == Qt::Key_Escape && !isWindow()) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Subclasses count as well, and a null object gives false.
bool IsBaseForm(QObject* object) { return qobject_cast<TBaseForm*>(object) != nullptr; }
