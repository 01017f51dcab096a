/*
 * Builds a dialog from a list of button options and reports the one pressed. SetupControls hides
 * the base dialog's own controls and lays out one button per option; a click carries its index, by
 * which ButtonClick picks the action from FButtonActionPointers, so that list must follow the
 * order of the options. closeEvent ignores each close request until a click has set FCanClose.
 */
#include "workspace/ChartsCustomWDialogForm.h"

#include "engine/CCDeverir.h"
#include "startup/DeverirThreadCenter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TCustomWDialogForm::TCustomWDialogForm(QWidget* owner, std::function<TDeverirHandle()> serviceOfOwner)
  : TWDialogForm(owner), FServiceOfOwner(std::move(serviceOfOwner))
{
  // The title bar offers no close button: only the dialog's own buttons end it.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
}

void TCustomWDialogForm::SetupControls(const QString& title, const QString& msg, const QString& checkBoxMsg,
                                       bool checkBoxDefault, int iconName,
                                       const QList<TCustomWDialogButtonOption>& options)
{
  for (QWidget* control : {static_cast<QWidget*>(edUserInput), static_cast<QWidget*>(btOK),
                           static_cast<QWidget*>(btNo), static_cast<QWidget*>(btYes), static_cast<QWidget*>(btCancel)})
    control->hide();
  qDeleteAll(FButtons);
  FButtons.clear();
  FDefaultButton = nullptr;

  LoadStockIcon(iconName);
  SetMessage(msg);
  const int width = std::max(MessageRight() + 16, 200);
  int height = 0;
  if (!checkBoxMsg.isEmpty()) {
    ckMessage->setText(checkBoxMsg);
    // bottom() is y + height - 1, so the 1 completes the edge and 8 pixels stay free above the
    // check box.
    ckMessage->setGeometry(laMessage->x(), laMessage->geometry().bottom() + 1 + 8, laMessage->width(),
                           ckMessage->sizeHint().height());
    ckMessage->setChecked(checkBoxDefault);
    ckMessage->show();
    height = std::max(laMessage->height() + ckMessage->height() + btOK->height() + 56, 100);
  } else {
    ckMessage->hide();
    height = std::max(laMessage->height() + btOK->height() + 40, 100);
  }
  if (options.isEmpty())
    height -= btOK->height();
  SetClientSize(width, height);
  setWindowTitle(title);

  int x = 25;
  for (qsizetype index = 0; index < options.size(); ++index) {
    const TCustomWDialogButtonOption& option = options[index];
    auto* button = new QPushButton(option.Caption, this);
    button->resize(std::max(CaptionWidth(option.Caption) + 16, 75), btCancel->height());
    button->move(x, height - button->height() - 16);
    button->setDefault(option.Default);
    button->setAutoDefault(false);
    if (option.Default)
      FDefaultButton = button;
    connect(button, &QPushButton::clicked, this, [this, index] { ButtonClick(int(index)); });
    button->show();
    FButtons.append(button);
    x += button->width() + 8;
  }
  const int clientWidth = std::max(width, x + 25);
  SetClientSize(clientWidth, height);
  // x ends one gap past the last button. Two buttons of 75 bring it to 191; in a width of 300 each
  // moves right by (300 - 25 - 191) / 2 = 42. When the buttons themselves set the width, nothing
  // is left to share out.
  if (x + 25 < clientWidth)
    for (QPushButton* button : FButtons)
      button->move(button->x() + (clientWidth - 25 - x) / 2, button->y());
}

// Escape presses the last button when there are several; a lone button is never a Cancel.
void TCustomWDialogForm::reject()
{
  // click() takes the same path as the mouse and does nothing on a disabled button.
  if (FButtons.size() > 1)
    FButtons.last()->click();
}

void TCustomWDialogForm::showEvent(QShowEvent* event)
{
  TWDialogForm::showEvent(event);
  if (FDefaultButton && FDefaultButton->isEnabled())
    FDefaultButton->setFocus();
}

void TCustomWDialogForm::closeEvent(QCloseEvent* event)
{
  if (!FCanClose)
    event->ignore();
}

void TCustomWDialogForm::ButtonClick(int index)
{
  FCanClose = true;
  if (index >= FButtonActionPointers.size())
    return;
  // The handles and the check are read here and copied for the worker, which may outlive the
  // dialog. The result index + 1 keeps the first button apart from 0, which is QDialog's Rejected.
  const TDeverirHandle service = FServiceOfOwner ? FServiceOfOwner() : 0;
  const TDeverirHandle action = FButtonActionPointers[index];
  // isHidden() asks whether SetupControls hid the box, whatever the state of the dialog around it.
  const bool checked = !ckMessage->isHidden() && ckMessage->isChecked();
  DeverirThreadCenter->StartThread(
    [service, action, checked] { CCDeverir->chartsWorkspaceFormRunUIResponseActionWithResult(service, action, checked); });
  // A modal dialog ends with the button's result; a modeless one stays until its owner closes it.
  if (isModal())
    done(index + 1);
}
