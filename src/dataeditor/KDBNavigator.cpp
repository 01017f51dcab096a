/*
 * Runs a bar of buttons whose clicks go through BtnClick to the data link, and whose enabled
 * states come back from the link. Each click that BeforeAction lets through ends in EnableBtnsAll,
 * which reads the state afresh. Mouse presses, held buttons and the Space key lead to the same
 * BtnClick, so the hooks and the delete question apply to each of them. FFocusedButton is the
 * bar's own notion of focus, since the buttons themselves take none. Layout places the buttons by
 * hand and has to run after a change of size or visibility.
 */
#include "dataeditor/KDBNavigator.h"

#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "forms/WDialogs.h"
#include "forms/ImageLoadFunctions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemedControls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// Indexed by TKNavigateBtn, so the order must match that enumeration. Two buttons share the INSERT
// picture.
const char* const NavigatorImageSuffixes[KNavigateBtnCount] = {
  "FIRST", "PRIOR", "NEXT", "LAST", "INSERT", "INSERT", "DELETE", "POST", "CANCEL", "REFRESH", "STOP",
};

// Relies on the enumeration's order: buttons before nbInsert use the same picture in both themes.
bool NavigatorImageHasDarkVariant(TKNavigateBtn button) { return button >= nbInsert; }

} // namespace

// A button of the bar: the bar has the keyboard focus, not the button; the bar's focused button
// draws the focus frame.
class TKDBNavigator::TKNavButton : public TSpeedButton {
public:
  TKNavButton(TKDBNavigator* navigator, TKNavigateBtn index) : TSpeedButton(navigator), FNavigator(navigator), FIndex(index)
  {
    // A click must not move the keyboard focus off the bar, which handles the keys for all its
    // buttons.
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    TSpeedButton::paintEvent(event);
    if (!FNavigator->hasFocus() || FNavigator->FocusedButton() != FIndex)
      return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    const int pressed = isDown() ? 1 : 0;
    // drawRect paints one pixel beyond the width and height it is given, so -4 leaves the same 3
    // pixel gap on the right and bottom as on the left and top. The frame shifts by one pixel
    // while the button is down.
    painter.drawRect(rect().adjusted(3, 3, -4, -4).translated(pressed, pressed));
  }

private:
  TKDBNavigator* FNavigator;
  TKNavigateBtn FIndex;
};

TKDBNavigator::TKDBNavigator(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("KDBNavigator1"));
  setFocusPolicy(Qt::TabFocus);
  for (int index = 0; index < KNavigateBtnCount; ++index) {
    const auto button = TKNavigateBtn(index);
    auto* speed = new TKNavButton(this, button);
    speed->setObjectName(QStringLiteral("navigator%1").arg(index));
    speed->setAutoRaise(true);
    connect(speed, &QToolButton::clicked, this, [this, button] { BtnClick(button); });
    connect(speed, &QToolButton::pressed, this, [this, button] { ButtonPressed(button); });
    FButtons[index] = speed;
  }
  FButtons[nbInsert]->hide();
  FRepeatTimer = new QTimer(this);
  // The first tick comes after the 400 ms set by StartRepeat, later ones every 100 ms. The repeat
  // ends once the button is released or disabled, for instance when EnableBtnsAll disables it
  // after a step.
  connect(FRepeatTimer, &QTimer::timeout, this, [this] {
    FRepeatTimer->setInterval(100);
    if (FButtons[FRepeating]->isDown() && FButtons[FRepeating]->isEnabled())
      BtnClick(FRepeating);
    else
      FRepeatTimer->stop();
  });
  ApplyHints();
  // FIsFormView starts as true, so this call is a real change: it hides the movement buttons and
  // lays out the bar.
  SetIsFormView(false);
  DisableBtnsAll();
  resize(ScaleValue(this, 261), ScaleValue(this, 25));
}

// The link is kept as a plain pointer and not owned, so it must be replaced or set to null before
// it is destroyed. With null the buttons follow a default TNavigatorState.
void TKDBNavigator::SetDataLink(TNavigatorDataLink* link)
{
  FDataLink = link;
  EnableBtnsAll();
}

void TKDBNavigator::SetIsFormView(bool formView)
{
  if (formView == FIsFormView)
    return;
  FIsFormView = formView;
  for (const TKNavigateBtn button : {nbFirst, nbPrior, nbNext, nbLast})
    FButtons[button]->setVisible(formView);
  Layout();
}

void TKDBNavigator::SetHints(const QStringList& hints)
{
  QStringList defaults;
  for (int index = 0; index < KNavigateBtnCount; ++index)
    defaults.append(NavigatorDefaultHint(TKNavigateBtn(index)));
  // Hints equal to the defaults are stored as an empty list, so Hints() reports only what the
  // owner really changed.
  FHints = hints == defaults ? QStringList() : hints;
  ApplyHints();
}

void TKDBNavigator::ApplyHints()
{
  for (int index = 0; index < KNavigateBtnCount; ++index) {
    const QString hint = index < FHints.size() && !FHints.at(index).isEmpty()
                           ? FHints.at(index)
                           : NavigatorDefaultHint(TKNavigateBtn(index));
    FButtons[index]->setToolTip(hint);
  }
}

// BeforeAction answering false ends the click at once, without AfterAction or a refresh of the
// buttons. Otherwise AfterAction runs even when no built-in action did: without a link, with an
// inactive one, for Insert and Stop, or after a declined delete. The delete question comes last in
// the condition, so it is asked only when the delete could run.
void TKDBNavigator::BtnClick(TKNavigateBtn button)
{
  if (BeforeAction && !BeforeAction(button))
    return;
  // A delete the user cancels does nothing, but the click still ends as any other.
  if (FDataLink && FDataLink->NavigatorState().Active && button != nbInsert && button != nbStop &&
      (button != nbDelete || !FConfirmDelete || WConfirmQuestion(Translate(QStringLiteral("Delete record?"))) == mrOk))
    FDataLink->NavigatorAction(button);
  if (AfterAction)
    AfterAction(button);
  EnableBtnsAll();
}

void TKDBNavigator::EnableBtnsAll()
{
  SetupButtonsImage();
  TNavigatorState state = FDataLink ? FDataLink->NavigatorState() : TNavigatorState();
  // A disabled bar overrides the link's answer.
  state.Enabled = state.Enabled && isEnabled();
  SetEnabledButtons(NavigatorButtonsEnabled(state));
}

void TKDBNavigator::DisableBtnsExceptStopBtn()
{
  SetupButtonsImage();
  std::array<bool, KNavigateBtnCount> enabled{};
  enabled[nbStop] = true;
  SetEnabledButtons(enabled);
}

void TKDBNavigator::DisableBtnsAll()
{
  SetupButtonsImage();
  SetEnabledButtons({});
}

void TKDBNavigator::SetEnabledButtons(const std::array<bool, KNavigateBtnCount>& enabled)
{
  for (int index = 0; index < KNavigateBtnCount; ++index)
    FButtons[index]->setEnabled(enabled[index]);
}

// Runs with each change of the enabled states, so a new theme shows at the next one even without a
// direct call.
void TKDBNavigator::SetupButtonsImage()
{
  const bool dark = IsDarkTheme();
  for (int index = 0; index < KNavigateBtnCount; ++index) {
    const auto button = TKNavigateBtn(index);
    const QString name = DarkResourceName(QStringLiteral("kdbn_") + QLatin1String(NavigatorImageSuffixes[index]),
                                          dark && NavigatorImageHasDarkVariant(button));
    TImageLoadFunctions::LoadImageFromResourceName(this, FButtons[index], name, false, false);
  }
}

void TKDBNavigator::ButtonPressed(TKNavigateBtn button)
{
  SetFocusedButton(button);
  // A tab stop takes the focus from the press, as the user's pointer says where the keys go.
  if ((focusPolicy() & Qt::TabFocus) && !hasFocus())
    setFocus(Qt::MouseFocusReason);
  if (button == nbPrior || button == nbNext)
    StartRepeat(button);
}

void TKDBNavigator::SetFocusedButton(TKNavigateBtn button)
{
  if (button == FFocusedButton)
    return;
  // exchange returns the old button, which is repainted to lose its frame; the next line paints
  // the new one.
  FButtons[std::exchange(FFocusedButton, button)]->update();
  FButtons[button]->update();
}

void TKDBNavigator::keyPressEvent(QKeyEvent* event)
{
  const int focused = FFocusedButton;
  switch (event->key()) {
  case Qt::Key_Right:
    // Hidden buttons are skipped; with none shown further right, the focus stays where it is.
    for (int next = focused + 1; next < KNavigateBtnCount; ++next)
      if (!FButtons[next]->isHidden()) {
        SetFocusedButton(TKNavigateBtn(next));
        break;
      }
    break;
  case Qt::Key_Left: {
    // The first button when no shown one stands before the focused one, shown or not.
    int previous = focused - 1;
    while (previous > 0 && FButtons[previous]->isHidden())
      --previous;
    SetFocusedButton(TKNavigateBtn(std::max(previous, 0)));
    break;
  }
  // click() emits pressed as well, so Space on nbPrior or nbNext starts the repeat timer too; its
  // first tick finds the button up and stops it.
  case Qt::Key_Space:
    if (FButtons[focused]->isEnabled())
      FButtons[focused]->click();
    break;
  // Other keys go to QWidget, and the return keeps them from being accepted here.
  default:
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

void TKDBNavigator::focusInEvent(QFocusEvent* event)
{
  QWidget::focusInEvent(event);
  FButtons[FFocusedButton]->update();
}

void TKDBNavigator::focusOutEvent(QFocusEvent* event)
{
  QWidget::focusOutEvent(event);
  FButtons[FFocusedButton]->update();
}

void TKDBNavigator::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  Layout();
}

void TKDBNavigator::Layout()
{
  // Every visible button is a tenth of the bar, however many are shown; hidden ones lie past
  // its right edge.
  const int buttonWidth = width() / 10;
  int x = 0;
  for (QToolButton* button : FButtons) {
    // isVisibleTo asks whether the button would show along with the bar, so the layout is also
    // right before the bar itself is shown.
    if (!button->isVisibleTo(this)) {
      button->setGeometry(width() + 1, 0, buttonWidth, height());
      continue;
    }
    button->setGeometry(x, 0, buttonWidth, height());
    x += buttonWidth;
  }
}

void TKDBNavigator::StartRepeat(TKNavigateBtn button)
{
  FRepeating = button;
  // Starting again also puts the interval back to 400 after an earlier repeat left it at 100.
  FRepeatTimer->start(400);
}
