/*
 * Builds the program's modal boxes: a routine fills a TWDialogForm on its own stack, runs it with
 * exec and passes on the modal result, so the form lives no longer than the call. The steps depend
 * on one another: the message is set first because its wrapped size decides the client size, and
 * the button row is placed last because its position is computed from the final width and height.
 * The shorter routines only choose captions, icons and defaults and forward to a fuller one. Where
 * a message presenter is installed, WMessageBox and WShowMessageWithCaption hand the message to it
 * and open no form. Besides the modal result, the confirmations can answer through the options'
 * results or the ticked argument.
 */
#include "forms/WDialogs.h"

#include "core/ApplicationTermination.h"

#include "core/Localization.h"
#include "forms/WDialogAdvOptions.h"
#include "forms/WDialogForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace WDialogCaptions {

QString OK() { return rsOK; }

QString Yes() { return rsYes; }

QString No() { return rsNo; }

QString Cancel() { return rsCancel; }

QString Advanced() { return rsAdvanced; }

QString Confirm() { return rsConfirm; }

QString Save() { return rsSave; }

QString DontSave() { return rsDontSave; }

QString ConfirmDelete() { return rsConfirmDelete; }

QString Delete() { return rsDelete; }

} // namespace WDialogCaptions

namespace {

// The fixed margins in ConfirmClientWidth contain this gap: 21 is one gap plus 16, 26 is two gaps
// plus 16. Changing the value here means changing those sums too.
constexpr int ButtonGap = 5;

// Places the buttons in the bottom row, ButtonGap apart, from (client width − their widths −
// spread) / 2.
void PlaceRow(const TWDialogForm& form, std::initializer_list<QPushButton*> buttons, int spread)
{
  // For the row to be centred, spread must be the sum of the gaps, one fewer than the buttons. Two
  // buttons of 75 in a form 300 wide with spread 5 start at (300 - 150 - 5) / 2 = 72; with spread
  // 10 they start at 70, since the excess shifts the row left by half.
  int widths = 0;
  for (const QPushButton* button : buttons)
    widths += button->width();
  int left = (form.width() - widths - spread) / 2;
  for (QPushButton* button : buttons) {
    button->move(left, form.BottomRowTop());
    left += button->width() + ButtonGap;
  }
}

// Caption, icon, message and size of a question box, which is at least 300 wide; OK hidden.
void SetupQuestion(TWDialogForm& form, const QString& caption, const QString& message, int iconId)
{
  form.setWindowTitle(caption);
  form.LoadStockIcon(iconId);
  form.SetMessage(message);
  // MessageRight and the label height are valid only after SetMessage has wrapped the text. A
  // message that ends at 350 makes the form 366 wide; one that ends at 200 leaves it at the
  // minimum of 300.
  form.SetClientSize(std::max(300, form.MessageRight() + 16),
                     std::max(100, form.laMessage->height() + form.btOK->height() + 40));
  form.btOK->hide();
}

// Yes, No and Cancel in the bottom row of a form wide enough for the three; Yes is the default.
void SetupYesNoCancel(TWDialogForm& form, const QString& yesCaption, const QString& noCaption)
{
  form.FitButton(form.btNo, noCaption);
  form.FitButton(form.btYes, yesCaption);
  // FitButton has put the other two in the bottom row; Cancel keeps its caption and width, so only
  // its top is set here. The callers then give all three their final horizontal places.
  form.btCancel->move(form.btCancel->x(), form.BottomRowTop());
  form.btCancel->show();
  // Measured after FitButton, which may have widened Yes and No. Three buttons of 75 need 25 + 75
  // + 5 + 75 + 5 + 75 + 25 = 285, so a form of 300 keeps its width; longer captions can only widen
  // it.
  const int rowWidth =
    25 + form.btYes->width() + ButtonGap + form.btNo->width() + ButtonGap + form.btCancel->width() + 25;
  form.SetClientSize(std::max(form.width(), rowWidth), form.height());
  form.btYes->setDefault(true);
}

// Without an icon the message starts at the left; a one-line message is centred on the icon.
void PlaceConfirmMessage(TWDialogForm& form, const QString& message, int iconId)
{
  if (iconId != 0) {
    form.LoadStockIcon(iconId);
  } else {
    form.Image1->hide();
    form.laMessage->move(16, form.laMessage->y());
  }
  form.SetMessage(message);
  // The icon is taken as 32 high from a top of 8, so its middle is at 24. A label 16 high goes to
  // 8 + 8 = 16, and one 32 high to 8. One 64 high would come to -8, and the lower bound holds it
  // at 0.
  form.laMessage->move(form.laMessage->x(), std::max(0, 8 + (32 - form.laMessage->height()) / 2));
}

int ConfirmClientWidth(const TWDialogForm& form, bool showAdvanced)
{
  // The width is the largest of the minimum, the message and the button row. The row sums leave 8
  // at each side: buttons of 120, 120 and 100 need 340 + 26 = 366, and PlaceRow then starts them
  // at (366 - 340 - 10) / 2 = 8.
  const int messageWidth = form.MessageRight() + 16;
  const int buttons = form.btOK->width() + form.btCancel->width();
  if (showAdvanced)
    return std::max(buttons + form.btAdvanced->width() + 26, std::max(300, messageWidth));
  return std::max(buttons + 21, std::max(200, messageWidth));
}

void PlaceConfirmButtons(TWDialogForm& form, bool showAdvanced)
{
  // The form must have its final size by now, because PlaceRow reads both its width and its bottom
  // row.
  form.btYes->hide();
  form.btNo->hide();
  if (showAdvanced) {
    PlaceRow(form, {form.btOK, form.btCancel, form.btAdvanced}, 2 * ButtonGap);
    form.btAdvanced->show();
  } else {
    PlaceRow(form, {form.btOK, form.btCancel}, ButtonGap);
  }
  // Sits 8 above the button row. It reads the top of OK, so it has to come after PlaceRow; it is
  // done even when the check box stays hidden.
  form.ckMessage->move(form.ckMessage->x(), form.btOK->y() - form.ckMessage->height() - 8);
}

} // namespace

void InstallMessageBoxes() { SetMessageBox(WShowMessage); }

void WMessageBox(const QString& message, bool detectLinks, int iconId)
{
  // Once the program is ending, what a worker still reports has no window to stand in.
  if (ApplicationTerminating())
    return;
  // The presenter receives the text and the icon but not detectLinks, and no modal loop is started
  // here.
  if (const TMessagePresenter& presenter = MessagePresenter()) {
    presenter(message, iconId);
    return;
  }
  TWDialogForm form;
  form.LoadStockIcon(iconId);
  form.SetMessage(message);
  if (detectLinks)
    form.AddMessageLinks();
  form.AddMessageCopyButton();
  form.SetClientSize(std::max(200, form.MessageRight() + 16),
                     std::max(100, form.laMessage->height() + form.btOK->height() + 40));
  // Comes after SetClientSize because the button is centred in the bottom row of the form as it
  // then stands.
  form.ShowLoneOKButton();
  form.exec();
}

void WShowMessage(const QString& message, int iconId) { WMessageBox(message, false, iconId); }

void WShowError(const QString& message) { WShowMessage(message, StockIconError); }

void WShowWarning(const QString& message) { WShowMessage(message, StockIconWarning); }

void WShowMessageWithCaption(const QString& caption, const QString& message, int iconId)
{
  // The presenter takes no caption, so with one installed only the text and the icon are passed
  // on.
  if (const TMessagePresenter& presenter = MessagePresenter()) {
    presenter(message, iconId);
    return;
  }
  TWDialogForm form;
  form.setWindowTitle(caption);
  form.LoadStockIcon(iconId);
  form.SetMessage(message);
  form.AddMessageCopyButton();
  form.SetClientSize(std::max(200, form.MessageRight() + 16),
                     std::max(100, form.laMessage->height() + form.btOK->height() + 40));
  form.ShowLoneOKButton();
  form.exec();
}

void WMessageBoxWithLink(const QString& caption, const QString& message, const QString& linkCaption, const QString& url,
                         int iconId)
{
  TWDialogForm form;
  form.setWindowTitle(caption);
  form.LoadStockIcon(iconId);
  form.SetMessage(message);
  const QLabel* link = form.AddURLLabel(linkCaption, url);
  form.Image1->move(form.Image1->x(), form.laMessage->y());
  // The link line lies under the message, so its height is added to the usual sum of message,
  // button and 40.
  form.SetClientSize(std::max(200, form.MessageRight() + 16),
                     std::max(105, form.laMessage->height() + link->height() + form.btOK->height() + 40));
  form.ShowLoneOKButton();
  form.exec();
}

void WShowMessageWithLink(const QString& caption, const QString& message, const QString& linkCaption,
                          const QString& url, int iconId)
{
  WMessageBoxWithLink(caption, message, linkCaption, url, iconId);
}

// Yes, No, Cancel from left to right, No in the middle.
int WAskYesNoCancel(const QString& message, const QString& yesCaption, const QString& noCaption)
{
  TWDialogForm form;
  SetupQuestion(form, WDialogCaptions::Confirm(), message, StockIconQuestion);
  SetupYesNoCancel(form, yesCaption, noCaption);
  // No itself is centred, and the other two are set off from it. In a form 300 wide with buttons
  // of 75, No starts at 112, Yes at 112 - 75 - 5 = 32 and Cancel at 112 + 75 + 5 = 192.
  // WAskCustomEx centres the three as a group instead.
  const int noLeft = (form.width() - form.btNo->width()) / 2;
  form.btNo->move(noLeft, form.btNo->y());
  form.btYes->move(noLeft - form.btYes->width() - ButtonGap, form.btYes->y());
  form.btCancel->move(noLeft + form.btNo->width() + ButtonGap, form.btCancel->y());
  return form.exec();
}

int WAskSaveChanges(const QString& message)
{
  return WAskYesNoCancel(message, WDialogCaptions::Save(), WDialogCaptions::DontSave());
}

// Yes, No, Cancel centred as one group.
int WAskCustomEx(const QString& caption, const QString& message, const QString& yesCaption, const QString& noCaption,
                 bool yesEnabled, bool noEnabled, bool focusCancel)
{
  TWDialogForm form;
  SetupQuestion(form, caption, message, StockIconQuestion);
  SetupYesNoCancel(form, yesCaption, noCaption);
  // The enabled states are set before the focus, since Qt gives no focus to a disabled widget.
  // With focusCancel, Enter answers Cancel although SetupYesNoCancel made Yes the default, because
  // the focused button goes before the default one.
  form.btNo->setEnabled(noEnabled);
  form.btYes->setEnabled(yesEnabled);
  (focusCancel ? form.btCancel : form.btYes)->setFocus();
  PlaceRow(form, {form.btYes, form.btNo, form.btCancel}, 2 * ButtonGap);
  return form.exec();
}

int WAskCustom(const QString& message, const QString& yesCaption, const QString& noCaption, bool yesEnabled,
               bool noEnabled)
{
  return WAskCustomEx(WDialogCaptions::Confirm(), message, yesCaption, noCaption, yesEnabled, noEnabled, false);
}

int WAskYesNo(const QString& caption, const QString& message, const QString& yesCaption, const QString& noCaption,
              bool escapeAnswersYes, bool yesIsDefault, int iconId)
{
  TWDialogForm form;
  SetupQuestion(form, caption, message, iconId);
  // Escape goes to the first visible button that carries the cancel flag, so hiding Cancel leaves
  // it to Yes or No.
  form.btCancel->hide();
  form.FitButton(form.btNo, noCaption);
  // Escape and Enter are assigned independently, each to exactly one of the two buttons. With
  // escapeAnswersYes false and yesIsDefault true, Enter answers Yes and Escape answers No.
  form.SetCancel(form.btNo, !escapeAnswersYes);
  form.btNo->setDefault(!yesIsDefault);
  form.FitButton(form.btYes, yesCaption);
  form.SetCancel(form.btYes, escapeAnswersYes);
  form.btYes->setDefault(yesIsDefault);
  (yesIsDefault ? form.btYes : form.btNo)->setFocus();
  // A Yes button of 200 and a No button of 75 need 25 + 200 + 5 + 75 + 25 = 330, which widens a
  // form of 300. PlaceRow must follow, as it starts the row from the new width: (330 - 275 - 5) /
  // 2 = 25.
  const int rowWidth = 25 + form.btYes->width() + ButtonGap + form.btNo->width() + 25;
  form.SetClientSize(std::max(form.width(), rowWidth), form.height());
  PlaceRow(form, {form.btYes, form.btNo}, ButtonGap);
  return form.exec();
}

int WConfirm(const QString& message, TWDialogAdvOptions* options, const QString& caption, const QString& okCaption,
             bool showAdvanced, int iconId, bool cancelIsDefault)
{
  TWDialogForm form;
  form.setWindowTitle(caption);
  PlaceConfirmMessage(form, message, iconId);
  form.btOK->setText(okCaption.isEmpty() ? WDialogCaptions::OK() : okCaption);
  // OK only grows, to its caption plus 16. This has to precede ConfirmClientWidth, which counts
  // the button's width.
  form.btOK->resize(std::max(form.btOK->width(), form.CaptionWidth(form.btOK->text()) + 16), form.btOK->height());
  form.SetClientSize(ConfirmClientWidth(form, showAdvanced), form.height());
  if (options && !options->ConfirmCaption().isEmpty())
    form.ShowConfirmCheckBox(options->ConfirmCaption());
  else
    form.SetClientSize(form.width(), std::max(100, form.laMessage->height() + form.btOK->height() + 40));
  PlaceConfirmButtons(form, showAdvanced);
  // With no Advanced button to open them, the options must be open from the start, hence the
  // negated flag. An empty option list builds nothing.
  if (options && options->Count() > 0)
    form.SetupAdvancedOptions(*options, !showAdvanced);
  if (cancelIsDefault)
    form.MakeCancelDefault();
  // The result is kept in a variable because the option states have to be read from the controls
  // while the form still exists. They are written after Cancel too, so a caller must check the
  // answer before acting on them.
  const int result = form.exec();
  if (options)
    form.WriteOptionResults();
  return result;
}

int WConfirmQuestion(const QString& message)
{
  return WConfirm(message, nullptr, QString(), WDialogCaptions::OK(), false, StockIconQuestion, false);
}

int WConfirmDelete(const QString& message)
{
  return WConfirm(message, nullptr, WDialogCaptions::ConfirmDelete(), WDialogCaptions::Delete(), false,
                  StockIconWarning, true);
}

int WConfirmWarning(const QString& caption, const QString& okCaption, const QString& message, bool cancelIsDefault)
{
  return WConfirm(message, nullptr, caption, okCaption, false, StockIconWarning, cancelIsDefault);
}

int WConfirmQuestionEx(const QString& caption, const QString& okCaption, const QString& message, bool cancelIsDefault)
{
  return WConfirm(message, nullptr, caption, okCaption, false, StockIconQuestion, cancelIsDefault);
}

// The check box does not gate OK here; it is as wide as the message, under it.
int WConfirmWithCheckBoxEx(const QString& caption, int iconId, const QString& message, const QString& okCaption,
                           const QString& checkCaption, bool& ticked, bool cancelIsDefault)
{
  TWDialogForm form;
  form.LoadStockIcon(iconId);
  form.SetMessage(message);
  const QLabel* label = form.laMessage;
  // Uses the label's wrapped size, so it must follow SetMessage. The check box starts 8 below the
  // message, and the height formula below allows 56 instead of 40 to make room around it.
  form.ckMessage->setGeometry(label->x(), label->y() + label->height() + 8, label->width(), form.ckMessage->height());
  form.ckMessage->setText(checkCaption);
  form.ckMessage->setChecked(ticked);
  form.ckMessage->show();
  form.SetClientSize(std::max(300, form.MessageRight() + 16),
                     std::max(100, label->height() + form.ckMessage->height() + form.btOK->height() + 56));
  form.setWindowTitle(caption);
  form.btYes->hide();
  form.btNo->hide();
  // The caption is taken as given; the replacement of an empty one by "OK" belongs to WConfirm.
  form.btOK->setText(okCaption);
  PlaceRow(form, {form.btOK, form.btCancel}, 2 * ButtonGap);
  if (cancelIsDefault)
    form.MakeCancelDefault();
  // As in WConfirm, the control is read between exec and the end of the form; until then ticked
  // keeps the value the caller passed in.
  const int result = form.exec();
  ticked = form.ckMessage->isChecked();
  return result;
}

int WConfirmWithCheckBox(const QString& message, const QString& okCaption, const QString& checkCaption, bool& ticked,
                         bool cancelIsDefault)
{
  return WConfirmWithCheckBoxEx(WDialogCaptions::Confirm(), StockIconQuestion, message, okCaption, checkCaption, ticked,
                                cancelIsDefault);
}
