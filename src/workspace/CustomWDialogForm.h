// The dialog in which the workspace window presents a question of the core library with the
// buttons the core library names: each button answers the core library's action of the same
// index (with the state of the optional check box) on a worker, and the dialog cannot be closed
// in any other way. Shown modally it closes with the pressed button's result (its index + 1);
// shown modelessly it stays until its owner closes it.
//
// Main thread only; the answer goes to the core library from a worker.
#pragma once

#include "forms/WDialogForm.h"

#include "DeverirAbi.h"

#include <QList>
#include <QPointer>

class QPushButton;
class TWDialogAdvOptions;

class TCustomWDialogForm : public TWDialogForm {
  Q_OBJECT
public:
  // owner: the workspace window whose form service the answers go to.
  explicit TCustomWDialogForm(QWidget* owner);

  // Builds the dialog; may run again on the same dialog (its earlier buttons go). Each option
  // gives a button its caption and whether it is the default one.
  void SetupControls(const QString& title, const QString& msg, const QString& checkBoxMsg, bool checkBoxDefault,
                     int iconId, const TWDialogAdvOptions& buttonOptions);

  // The core library's action of each button, in button order; the caller fills it.
  QList<TDeverirHandle> FButtonActionPointers;
  const QList<QPushButton*>& Buttons() const { return FButtons; }
  QPushButton* DefaultButton() const;
  bool CanClose() const { return FCanClose; }

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void ButtonClick(QPushButton* button, int modalResult);

  bool FCanClose = false;
  QList<QPushButton*> FButtons;
  QPointer<QPushButton> FDefaultButton;
  QPointer<QPushButton> FCancelButton;
};
