// The base of the drop-down windows opened next to a control: a borderless tool window placed at a
// screen point, kept on the desktop, that closes and frees itself as soon as it loses the
// activation (unless it was shown modally, or a bubble of one of its own controls took it). Its
// background drags it; its frame resizes it only when Resizable.
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include <QList>
#include <QPointer>

class QKeyEvent;

#include <functional>
#include <optional>

class TPopupForm : public TBaseForm {
  Q_OBJECT
public:
  // owner: the control the popup drops from; its top-level window is the popup's parent form.
  explicit TPopupForm(QWidget* owner);

  bool Resizable() const { return FResizable; }
  // A resizable popup gets a sizing frame: strips along its sides that show the sizing cursor and
  // resize it when dragged.
  void SetResizable(bool value);
  bool IsShowModal() const { return FIsShowModal; }
  QWidget* ParentForm() const { return FParentForm; }

  // Raised with the popup when it closes.
  std::function<void(TPopupForm* sender)> FormCloseEvent;

  // Kept on the desktop at that screen point, then shown without modality or modally.
  virtual void Popup(int PosLeft, int PosTop);
  virtual void PopupModal(int PosLeft, int PosTop);
  // The top-left corner kept on the virtual desktop, with a free band of 50 pixels (scaled) at
  // its bottom.
  void ClampToDesktop(int PosLeft, int PosTop);

  void Show();
  int ShowModal();

protected:
  // Key preview: a key pressed on any control of the popup comes here first; true takes it.
  virtual bool FormKeyDown(QKeyEvent* event);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // While true a loss of the activation does not close the popup (a dialog it opened has it).
  bool FDisableWMActivate = false;

private:
  void TakeParentForm();
  // A window of one of the popup's controls that does not accept the focus (a hint bubble).
  bool IsOwnedBubble(const QWidget* window) const;
  void TakeBackActivation();

  class TFrameGrip;
  void PlaceFrameGrips();

  QPointer<QWidget> FParentForm;
  // Where the mouse held the background, from the popup's corner, while it drags the popup.
  std::optional<QPoint> FBackgroundDragOffset;
  QList<TFrameGrip*> FFrameGrips;
  bool FIsShowModal = false;
  bool FResizable = false;
};
