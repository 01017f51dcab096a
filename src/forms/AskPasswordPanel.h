// One login of the ask-password dialog: the rows its record asks for (host, user name,
// password, key, passphrase, new password with its confirmation, one plain input), titles
// left and values in a column at 180. Secret edits mask their text and reveal it only after
// the user has typed; on OK the shown edits are written into the record's buffers.
//
// Main thread only. The panel keeps no copy of a secret beyond its edits.
#pragma once

#include "forms/AskPasswordRecords.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class TLabel;

class TAskPasswordPanel : public QWidget {
  Q_OBJECT
public:
  explicit TAskPasswordPanel(QWidget* owner);

  TLabel* laHostTitle;
  TLabel* laHostValue;
  TLabel* laUsernameTitle;
  TLabel* laUsernameValue;
  QLineEdit* edUsernameValue;
  TLabel* laPasswordTitle;
  QLineEdit* edPasswordValue;
  TLabel* laKeyTitle;
  TLabel* laKeyValue;
  QLineEdit* edKeyValue;
  TLabel* laPassphraseTitle;
  QLineEdit* edPassphraseValue;
  TLabel* laNewPasswordTitle;
  QLineEdit* edNewPasswordValue;
  TLabel* laConfirmPasswordTitle;
  QLineEdit* edConfirmPasswordValue;
  TLabel* laNormalInputTitle;
  QLineEdit* edNormalInputValue;

  PSTAskPasswordDialogPasswordInfo PasswordInfoHandle() const { return FPasswordInfoHandle; }
  void SetPasswordInfoHandle(PSTAskPasswordDialogPasswordInfo value) { FPasswordInfoHandle = value; }
  void SetOnPasswordChanged(std::function<void(TAskPasswordPanel*)> handler)
  {
    FOnPasswordChanged = std::move(handler);
  }
  void SetAllowUsernameInput(bool value) { FAllowUsernameInput = value; }

  // Lays the rows out and sets the panel's height; nothing without a record.
  void PrepareShow();
  // Writes the shown edits into the record's buffers.
  void ControlToObject();
  QLineEdit* ObtainDefaultActiveControl() const;
  bool ValidatePasswords() const;

private:
  void PasswordValueChange();

  PSTAskPasswordDialogPasswordInfo FPasswordInfoHandle = nullptr;
  std::function<void(TAskPasswordPanel*)> FOnPasswordChanged;
  bool FAllowUsernameInput = false;
};
