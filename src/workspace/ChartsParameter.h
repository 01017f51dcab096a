// The dialog that edits a workspace parameter's current value on a dirty copy from the core
// library: OK commits the copy on a worker (the dialog closes when the core library takes it),
// anything else discards it. The control panel a control service would describe is not in this
// build: the dialog shows the current value in an editor of its own.
//
// Main thread only; the commit runs on a worker and comes back after the form-identity check.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

class QLineEdit;
class QPushButton;

class TChartsParameterForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsParameterForm(QWidget* owner = nullptr);
  ~TChartsParameterForm() override;

  void PrepareShow(TDeverirHandle CSFormHandle, TDeverirHandle ParameterHandle, bool forPresentation);
  void btOKClick();

  QLineEdit* ValueEdit() const { return FValueEdit; }
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

private:
  void SetControlsEnabled(bool enabled);

  QWidget* plClient = nullptr;
  QLineEdit* FValueEdit = nullptr;
  TDeverirHandle FCSFormHandle = 0;
  TDeverirHandle FSrcParameterHandle = 0;
  TDeverirHandle FNewParameterHandle = 0;
  bool FForPresentation = false;
};
