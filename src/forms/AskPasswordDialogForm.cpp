/*
 * Collects secrets for the core library and puts the answers back into its records.
 * AskPasswordCallback builds the dialog on the main thread, hands it both handles and calls
 * PrepareShow before exec, because PrepareShow reads the handles to create the panels. Each panel
 * reports edits to UpdateOKButton, which enables OK while every panel validates. btOKClick then
 * copies the check box and the panels into the records before it accepts, whereas Cancel goes
 * straight to reject.
 */
#include "forms/AskPasswordDialogForm.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/MainThread.h"
#include "engine/CCDeverir.h"
#include "forms/AskPasswordPanel.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

using namespace Qt::StringLiterals;

TAskPasswordDialogForm::TAskPasswordDialogForm(QWidget* owner) : TBaseForm(owner)
{
  // The height is provisional: PrepareShow keeps this width, measures everything from it and fixes
  // the height to fit the rows.
  resize(GetScaledValue(520), GetScaledValue(520));
  SetFitsScreenOnShow(true);
  laDescription = new TLabel(this);
  laDescription->setObjectName(u"laDescription"_s);
  laDescription->setTextFormat(Qt::PlainText);
  ckSavePassword = new TCheckBox(Translate(u"Save password"_s), this);
  ckSavePassword->setObjectName(u"ckSavePassword"_s);
  laRemark = new TLabel(this);
  laRemark->setObjectName(u"laRemark"_s);
  laRemark->setTextFormat(Qt::PlainText);
  btOK = new TButton(this);
  btOK->setObjectName(u"btOK"_s);
  btOK->setText(Translate(u"OK"_s));
  btOK->setDefault(true);
  btCancel = new TButton(this);
  btCancel->setObjectName(u"btCancel"_s);
  btCancel->setText(Translate(u"Cancel"_s));
  connect(btOK, &QPushButton::clicked, this, &TAskPasswordDialogForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAskPasswordDialogForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  if (DeverirOptions.DeverirTheme == themeDark) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(0x303030));
    setPalette(palette);
  }
}

// Stacks the blocks downwards, with top holding the y of the next one. Call it once per dialog,
// since it appends panels without clearing earlier ones.
void TAskPasswordDialogForm::PrepareShow()
{
  if (!FGeneralInfoHandle || !FPasswordInfoVectorHandle)
    return;
  const auto S = [this](int v) { return GetScaledValue(v); };
  const int leftMargin = S(24), rightMargin = S(24), gap = S(32);
  const int innerWidth = width() - leftMargin - rightMargin;
  int top = S(24), bottomGap = S(48);
  const STAskPasswordDialogGeneralInfo& general = *FGeneralInfoHandle;

  setWindowTitle(QString::fromUtf8(general.dialogTitle ? general.dialogTitle : ""));
  // Null or empty text hides the label, leaves top alone and answers false, so an absent message
  // takes no space.
  const auto placeMessage = [&](TLabel* label, const char* text) {
    const QString message = QString::fromUtf8(text ? text : "");
    label->setText(message);
    label->setVisible(!message.isEmpty());
    if (message.isEmpty())
      return false;
    // Unscaled, with a width of 520, text wider than 464 wraps: 32 + 465 exceeds 520 - 24.
    if (S(32) + label->fontMetrics().horizontalAdvance(message) > width() - rightMargin) {
      label->setWordWrap(true);
      label->setGeometry(leftMargin, top, innerWidth, S(32));
    } else {
      label->adjustSize();
      label->move(leftMargin, top);
    }
    top = label->geometry().bottom() + 1 + gap;
    return true;
  };
  placeMessage(laDescription, general.dialogTopMessage);

  const int64_t count = TCCDeverir::ptrVectorCount(FPasswordInfoVectorHandle);
  for (int64_t i = 0; i < count; ++i) {
    auto* panel = new TAskPasswordPanel(this);
    // The panel needs its width before its PrepareShow and sets its own height there, so its
    // bottom edge can be read only afterwards.
    panel->setGeometry(leftMargin, top, innerWidth, 0);
    panel->SetPasswordInfoHandle(
      reinterpret_cast<PSTAskPasswordDialogPasswordInfo>(TCCDeverir::ptrVectorItem(FPasswordInfoVectorHandle, i)));
    // Filling the edits can already fire this handler while the panel is not yet in the list; the
    // UpdateOKButton call at the end settles the state.
    panel->SetOnPasswordChanged([this](TAskPasswordPanel*) { UpdateOKButton(); });
    panel->SetAllowUsernameInput(general.allowUsernameInput != 0);
    panel->PrepareShow();
    panel->show();
    FAskPasswordPanelList.append(panel);
    top = panel->geometry().bottom() + 1 + gap;
  }
  if (!FAskPasswordPanelList.isEmpty())
    if (QLineEdit* first = FAskPasswordPanelList.first()->ObtainDefaultActiveControl())
      first->setFocus();

  ckSavePassword->setVisible(general.savePasswords != nullptr);
  if (general.savePasswords) {
    ckSavePassword->setChecked(*general.savePasswords != 0);
    int left = leftMargin;
    // With several panels the box stands at the left margin after a full gap. Otherwise it lines
    // up with the panel's value column at 180 and takes the gap back, to sit right below the last
    // row.
    if (FAskPasswordPanelList.size() >= 2) {
      ckSavePassword->setText(Translate(u"Save passwords"_s));
      bottomGap = S(16);
    } else {
      ckSavePassword->setText(Translate(u"Save password"_s));
      left = leftMargin + S(180);
      top -= gap;
    }
    ckSavePassword->setGeometry(left, top, width() - rightMargin - left, ckSavePassword->sizeHint().height());
    top = ckSavePassword->geometry().bottom() + 1 + gap;
  }
  if (placeMessage(laRemark, general.dialogBottomMessage))
    bottomGap = S(16);

  // top is one gap past the last block. Unscaled, if that block ends at 200 and bottomGap is 16,
  // the height is 200 + 16 + 25 + 8 = 249 and the buttons start at 216.
  const int lastBottom = top - gap;
  const int buttonHeight = S(25);
  const int clientHeight = lastBottom + bottomGap + buttonHeight + S(8);
  setFixedSize(width(), clientHeight);
  btCancel->setGeometry(width() - rightMargin - S(75), clientHeight - S(8) - buttonHeight, S(75), buttonHeight);
  btOK->setGeometry(btCancel->x() - S(8) - S(75), btCancel->y(), S(75), buttonHeight);
  UpdateOKButton();
}

// One invalid panel is enough to disable OK; with no panels it stays enabled.
void TAskPasswordDialogForm::UpdateOKButton()
{
  bool valid = true;
  for (const TAskPasswordPanel* panel : FAskPasswordPanelList)
    valid = valid && panel->ValidatePasswords();
  btOK->setEnabled(valid);
}

void TAskPasswordDialogForm::btOKClick()
{
  if (FGeneralInfoHandle && FGeneralInfoHandle->savePasswords && !ckSavePassword->isHidden())
    *FGeneralInfoHandle->savePasswords = ckSavePassword->isChecked() ? 1 : 0;
  for (TAskPasswordPanel* panel : FAskPasswordPanelList)
    panel->ControlToObject();
  accept();
}

bool AskPasswordCallback(PSTAskPasswordDialogGeneralInfo generalInfo, TDeverirHandle passwordInfos)
{
  if (!generalInfo || !passwordInfos)
    return false;
  bool confirmed = false;
  // Capturing locals by reference relies on Synchronize returning only after ask has run. Without
  // a thread center nothing is asked and the answer stays false.
  const auto ask = [&] {
    TAskPasswordDialogForm dialog;
    dialog.SetGeneralInfoHandle(generalInfo);
    dialog.SetPasswordInfoVectorHandle(passwordInfos);
    dialog.PrepareShow();
    confirmed = dialog.exec() == QDialog::Accepted;
  };
  if (IsMainThread())
    ask();
  else if (DeverirThreadCenter)
    DeverirThreadCenter->Synchronize(ask);
  return confirmed;
}
