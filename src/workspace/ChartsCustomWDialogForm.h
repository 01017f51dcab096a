// The dialog in which the workspace window shows a question or a message of the core library
// (a UI response) with the buttons the core library gives: one button per action of the
// response, an optional check box, and no way to close it other than one of its buttons. A
// button answers the core library on a worker with its action and the check box's state,
// through the owner window's form service.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"
#include "forms/WDialogForm.h"

#include <QList>
#include <functional>

class QPushButton;

// One button of the dialog.
struct TCustomWDialogButtonOption {
  QString Caption;
  bool Default = false;
};

class TCustomWDialogForm : public TWDialogForm {
  Q_OBJECT
public:
  // serviceOfOwner answers the owner window's form service when a button is pressed.
  TCustomWDialogForm(QWidget* owner, std::function<TDeverirHandle()> serviceOfOwner);

  // May run again on the same dialog: the buttons of the earlier call go.
  void SetupControls(const QString& title, const QString& msg, const QString& checkBoxMsg, bool checkBoxDefault,
                     int iconName, const QList<TCustomWDialogButtonOption>& options);

  // The core library's action of each button, in button order; the caller fills it.
  QList<TDeverirHandle> FButtonActionPointers;

  QList<QPushButton*> Buttons() const { return FButtons; }
  QPushButton* DefaultButton() const { return FDefaultButton; }
  bool CanClose() const { return FCanClose; }

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void ButtonClick(int index);

  std::function<TDeverirHandle()> FServiceOfOwner;
  QList<QPushButton*> FButtons;
  QPushButton* FDefaultButton = nullptr;
  bool FCanClose = false;
};
