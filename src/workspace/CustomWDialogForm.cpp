/*
 * Builds a message dialog with one button per option and, on a press, starts the action of the
 * same position on a worker thread. The caller fills FButtonActionPointers and calls SetupControls
 * before showing the dialog. FCanClose stays false until a button is pressed, and until then
 * closeEvent ignores every attempt to close.
 */
#include "workspace/CustomWDialogForm.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "forms/LibccBaseForm.h"
#include "forms/WDialogAdvOptions.h"
#include "theme/ThemedButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int MinButtonWidth = 75;
constexpr int RowMargin = 25;
constexpr int CustomButtonGap = 8;
constexpr int BottomGap = 16;

} // namespace

TCustomWDialogForm::TCustomWDialogForm(QWidget* owner) : TWDialogForm(owner)
{
  // The title bar's close button is off: only the buttons close the dialog.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
}

void TCustomWDialogForm::SetupControls(const QString& title, const QString& msg, const QString& checkBoxMsg,
                                       bool checkBoxDefault, int iconId, const TWDialogAdvOptions& buttonOptions)
{
  edUserInput->hide();
  for (QPushButton* button : {btOK, btNo, btYes, btCancel})
    button->hide();
  // Buttons of an earlier setup go, but FButtonActionPointers is not reset, since the caller may
  // have filled it already, as ShowDialog does.
  qDeleteAll(FButtons);
  FButtons.clear();
  FDefaultButton = nullptr;
  FCancelButton = nullptr;

  LoadStockIcon(iconId);
  Image1->resize(32, 32);
  laMessage->clear();
  SetMessage(msg);

  int clientWidth = std::max(MessageRight() + 16, 200);
  int clientHeight = 0;
  const int messageBottom = laMessage->y() + laMessage->height();
  if (!checkBoxMsg.isEmpty()) {
    ckMessage->setText(checkBoxMsg);
    ckMessage->setGeometry(laMessage->x(), messageBottom + 8, laMessage->width(), ckMessage->height());
    ckMessage->setChecked(checkBoxDefault);
    ckMessage->show();
    // With a message 30 high, a check box of 20 and a button of 25 this gives 131; without the
    // check box it would be 95, raised to the minimum of 100.
    clientHeight = std::max(laMessage->height() + ckMessage->height() + btOK->height() + 56, 100);
  } else {
    ckMessage->hide();
    clientHeight = std::max(laMessage->height() + btOK->height() + 40, 100);
  }
  setWindowTitle(title);

  int x = RowMargin;
  for (int i = 0; i < buttonOptions.Count(); ++i) {
    const TWDialogAdvOption* option = buttonOptions.GetItem(i);
    auto* button = new TButton(option->Caption(), this);
    const int height = btCancel->height();
    // A caption 50 wide needs 66 and gets the minimum of 75; one 90 wide gets 106, and the next
    // button then starts at 25 + 106 + 8 = 139.
    const int width = std::max(CaptionWidth(option->Caption()) + 16, MinButtonWidth);
    button->setGeometry(x, clientHeight - height - BottomGap, width, height);
    // Counting from 1 keeps 0 free as the result of a dialog dismissed without a button, as
    // ShowDialog does with done(0).
    const int modalResult = i + 1;
    connect(button, &QPushButton::clicked, this, [this, button, modalResult] { ButtonClick(button, modalResult); });
    // Only the option's default button is one: a focused button does not become the default.
    button->setAutoDefault(false);
    button->setDefault(option->Default());
    if (option->Default())
      FDefaultButton = button;
    button->show();
    FButtons.append(button);
    x += width + CustomButtonGap;
  }
  // Of several buttons the last one answers Escape; with a single button Escape does nothing.
  if (FButtons.size() > 1)
    FCancelButton = FButtons.last();
  // Without buttons the height reserved for their row is taken off again.
  if (FButtons.isEmpty())
    clientHeight -= btOK->height();

  clientWidth = std::max(clientWidth, x + RowMargin);
  // Centres the row when the message is wider than it. A single button of 75 leaves x at 108, so
  // in a client width of 200 the shift is (200 - 25 - 108) / 2 = 33 and the button moves from 25
  // to 58.
  if (x + RowMargin < clientWidth) {
    const int shift = (clientWidth - RowMargin - x) / 2;
    for (QPushButton* button : std::as_const(FButtons))
      button->move(button->x() + shift, button->y());
  }
  SetClientSize(clientWidth, clientHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TCustomWDialogForm::showEvent(QShowEvent* event)
{
  TWDialogForm::showEvent(event);
  if (FDefaultButton && FDefaultButton->isEnabled() && FDefaultButton->isVisible())
    FDefaultButton->setFocus();
}

void TCustomWDialogForm::closeEvent(QCloseEvent* event)
{
  if (FCanClose)
    TWDialogForm::closeEvent(event);
  else
    event->ignore();
}

// Escape presses the cancel button, when there is one.
QPushButton* TCustomWDialogForm::DefaultButton() const { return FDefaultButton; }

// The base method is not called, so Escape cannot hide the dialog without an answer; it goes
// through a real click and runs the button's action.
void TCustomWDialogForm::reject()
{
  if (FCancelButton && FCancelButton->isVisible() && FCancelButton->isEnabled())
    FCancelButton->click();
}

void TCustomWDialogForm::ButtonClick(QPushButton*, int modalResult)
{
  FCanClose = true;
  const int index = modalResult - 1;
  // A button without an action at its position starts no worker and only closes a modal dialog.
  if (index < FButtonActionPointers.size()) {
    auto* owner = qobject_cast<TLibccBaseForm*>(parentWidget());
    // Read here on the main thread and copied into the lambda, so the worker touches no widget.
    const TDeverirHandle formService = owner ? owner->CSFormHandle() : 0;
    const TDeverirHandle action = FButtonActionPointers[index];
    // A check box hidden by the setup counts as unchecked, whatever state it still holds.
    const bool result = ckMessage->isVisible() && ckMessage->isChecked();
    DeverirThreadCenter->StartThread([formService, action, result] {
      CCDeverir->chartsWorkspaceFormRunUIResponseActionWithResult(formService, action, result);
    });
  }
  if (isModal())
    done(modalResult);
}
