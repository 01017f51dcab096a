#include "dataeditor/KDBNavigator.h"

#include "core/KestrUtils.h"
#include "forms/ImageLoadFunctions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemedControls.h"

#include <QTimer>
#include <QToolButton>

namespace {

const char* const NavigatorImageSuffixes[KNavigateBtnCount] = {
  "FIRST", "PRIOR", "NEXT", "LAST", "INSERT", "INSERT", "DELETE", "POST", "CANCEL", "REFRESH", "STOP",
};

bool NavigatorImageHasDarkVariant(TKNavigateBtn button) { return button >= nbInsert; }

} // namespace

TKDBNavigator::TKDBNavigator(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("KDBNavigator1"));
  for (int index = 0; index < KNavigateBtnCount; ++index) {
    const auto button = TKNavigateBtn(index);
    auto* speed = new TSpeedButton(this);
    speed->setObjectName(QStringLiteral("navigator%1").arg(index));
    speed->setAutoRaise(true);
    speed->setFocusPolicy(Qt::NoFocus);
    connect(speed, &QToolButton::clicked, this, [this, button] { BtnClick(button); });
    if (button == nbPrior || button == nbNext)
      connect(speed, &QToolButton::pressed, this, [this, button] { StartRepeat(button); });
    FButtons[index] = speed;
  }
  FButtons[nbInsert]->hide();
  FRepeatTimer = new QTimer(this);
  connect(FRepeatTimer, &QTimer::timeout, this, [this] {
    FRepeatTimer->setInterval(100);
    if (FButtons[FRepeating]->isDown() && FButtons[FRepeating]->isEnabled())
      BtnClick(FRepeating);
    else
      FRepeatTimer->stop();
  });
  ApplyHints();
  SetIsFormView(false);
  DisableBtnsAll();
  resize(ScaleValue(this, 261), ScaleValue(this, 25));
}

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

void TKDBNavigator::BtnClick(TKNavigateBtn button)
{
  if (BeforeAction && !BeforeAction(button))
    return;
  if (FDataLink && FDataLink->NavigatorState().Active && button != nbInsert && button != nbStop)
    FDataLink->NavigatorAction(button);
  if (AfterAction)
    AfterAction(button);
  EnableBtnsAll();
}

void TKDBNavigator::EnableBtnsAll()
{
  SetupButtonsImage();
  TNavigatorState state = FDataLink ? FDataLink->NavigatorState() : TNavigatorState();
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
  FRepeatTimer->start(400);
}
