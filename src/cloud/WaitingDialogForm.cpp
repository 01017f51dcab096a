/*
 * Shows a fixed-size waiting box with a timer-driven title. A new message or a show lays it out
 * and centres it again. Cancel runs reject, and reject, done and closeEvent each test FAllowClose
 * before passing on to the base form.
 */
#include "cloud/WaitingDialogForm.h"

#include "core/Localization.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

TWaitingDialogForm::TWaitingDialogForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"WaitingDialogForm"_s);
  FConnectingStr = Translate(u"Connecting"_s);
  setWindowTitle(FConnectingStr);
  laConnectingTo = new QLabel(this);
  laConnectingTo->setObjectName(u"laConnectingTo"_s);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btCancel->setObjectName(u"btCancel"_s);
  btCancel->setAutoDefault(false);
  connect(btCancel, &QPushButton::clicked, this, &TWaitingDialogForm::reject);
  Timer1.setInterval(500);
  connect(&Timer1, &QTimer::timeout, this, &TWaitingDialogForm::Timer1Timer);
  Timer1.start();
  UpdateSize();
}

void TWaitingDialogForm::UpdateContent(const QString& message)
{
  laConnectingTo->setText(message);
  UpdateSize();
}

void TWaitingDialogForm::ShowCloseButton(bool show)
{
  // Qt hides a visible window when its flags change, so call this before showing the box or show
  // it again afterwards.
  setWindowFlag(Qt::WindowCloseButtonHint, show);
  setWindowFlag(Qt::WindowSystemMenuHint, show);
}

void TWaitingDialogForm::UseTitleAnimation(bool use)
{
  if (use)
    Timer1.start();
  else
    Timer1.stop();
}

// As wide as the message needs (at least 240), the button centred under it; without the button
// the message sits in the middle of a lower box. The box is centred on its screen.
void TWaitingDialogForm::UpdateSize()
{
  laConnectingTo->adjustSize();
  // Unscaled, a message 300 wide gives 332 and one 100 wide gives 240.
  const int width = std::max(GetScaledValue(240), laConnectingTo->width() + GetScaledValue(32));
  int height = GetScaledValue(86);
  // isHidden reports an explicit hide; isVisible would also be false before the box is shown, when
  // the constructor already lays it out.
  if (!btCancel->isHidden()) {
    laConnectingTo->move(GetScaledValue(16), GetScaledValue(16));
    btCancel->setGeometry((width - GetScaledValue(75)) / 2, GetScaledValue(45), GetScaledValue(75), GetScaledValue(25));
  } else {
    height = GetScaledValue(60);
    laConnectingTo->move((width - laConnectingTo->width()) / 2, (height - laConnectingTo->height()) / 2);
  }
  setFixedSize(width, height);
  if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + area.width() / 2 - width / 2, area.top() + area.height() / 2 - height / 2);
  }
}

void TWaitingDialogForm::Timer1Timer()
{
  // Runs 0, 1, 2, 3, 0, so a cycle takes four ticks, or two seconds.
  FDotLength = FDotLength >= 3 ? 0 : FDotLength + 1;
  setWindowTitle(FConnectingStr + QString(FDotLength, u'.'));
}

void TWaitingDialogForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  UpdateSize();
  // Takes up a text that was set while the animation was off.
  setWindowTitle(FConnectingStr);
}

void TWaitingDialogForm::reject()
{
  if (FAllowClose)
    TBaseForm::reject();
}

// Accepting results are refused too, so the host must allow closing before it ends the box.
void TWaitingDialogForm::done(int result)
{
  if (FAllowClose)
    TBaseForm::done(result);
}

void TWaitingDialogForm::closeEvent(QCloseEvent* event)
{
  if (!FAllowClose) {
    event->ignore();
    return;
  }
  TBaseForm::closeEvent(event);
}
