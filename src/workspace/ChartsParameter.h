// The dialog that edits a workspace parameter on a dirty copy from the core library: the core
// library describes the editing panel, which a control frame shows; OK sends the held edit and
// commits the copy on a worker (the dialog closes when the core library takes it), anything else
// discards it. The dialog grows with its panel and never shrinks; the first size it takes is
// centred on its screen.
//
// Main thread only; the commit runs on a worker and comes back after the form-identity check.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"

#include <QPointer>

class QPushButton;
class TControlFrame;

class TChartsParameterForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsParameterForm(QWidget* owner = nullptr);
  ~TChartsParameterForm() override;

  void PrepareShow(TDeverirHandle CSFormHandle, TDeverirHandle ParameterHandle, bool forPresentation);
  void btOKClick();

  TControlFrame* ControlFrame() const;
  // The dirty copy the panel edits; nil once committed.
  TDeverirHandle NewParameterHandle() const { return FNewParameterHandle; }
  // The frame's content asks for this size: the dialog grows to hold it.
  void ScrollSizeChanged(QSize size);
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void SetControlsEnabled(bool enabled);

  QWidget* plClient = nullptr;
  QWidget* plBottom = nullptr;
  QPointer<TControlFrame> FControlFrame;
  TDeverirHandle FCSFormHandle = 0;
  TDeverirHandle FSrcParameterHandle = 0;
  TDeverirHandle FNewParameterHandle = 0;
  bool FForPresentation = false;
  bool FFirstResizeWindow = true;
};
