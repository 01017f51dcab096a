// The dialog through which the core library asks for passwords, keys and similar secrets:
// a description, one panel per login record, an optional "Save password(s)" check box and a
// remark. OK writes the typed values into the core library's buffers; Cancel writes nothing.
//
// Main thread only; AskPasswordCallback is the way to it from any thread.
#pragma once

#include "forms/AskPasswordRecords.h"
#include "forms/BaseForm.h"

#include <QList>

class TAskPasswordPanel;
class TButton;
class TCheckBox;
class TLabel;

class TAskPasswordDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TAskPasswordDialogForm(QWidget* owner = nullptr);

  TButton* btOK;
  TButton* btCancel;
  TLabel* laDescription;
  TCheckBox* ckSavePassword;
  TLabel* laRemark;

  PSTAskPasswordDialogGeneralInfo GeneralInfoHandle() const { return FGeneralInfoHandle; }
  void SetGeneralInfoHandle(PSTAskPasswordDialogGeneralInfo value) { FGeneralInfoHandle = value; }
  TDeverirHandle PasswordInfoVectorHandle() const { return FPasswordInfoVectorHandle; }
  void SetPasswordInfoVectorHandle(TDeverirHandle value) { FPasswordInfoVectorHandle = value; }
  const QList<TAskPasswordPanel*>& AskPasswordPanelList() const { return FAskPasswordPanelList; }

  // Builds and lays the dialog out; nothing unless both handles are set.
  void PrepareShow();
  void ApplyTheme() override;

private:
  void btOKClick();
  void UpdateOKButton();

  PSTAskPasswordDialogGeneralInfo FGeneralInfoHandle = nullptr;
  TDeverirHandle FPasswordInfoVectorHandle = 0;
  QList<TAskPasswordPanel*> FAskPasswordPanelList;
};

// The core library's ask-password callback: false at once for a nil record or vector, else
// the dialog, shown modally on the main thread while the calling thread waits; true on OK.
bool AskPasswordCallback(PSTAskPasswordDialogGeneralInfo generalInfo, TDeverirHandle passwordInfos);
