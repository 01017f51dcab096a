// The URI share dialog "Share via Deverir URI": one object with its picture, name and kind, and
// the URI the core library builds for it, which the user copies. The two check boxes choose
// whether the URI carries the connection's hosts and ports and a password template; the URI is
// asked for again whenever one changes. Main thread only.
#pragma once

#include "forms/BaseForm.h"

class QLabel;
class QPushButton;
class QTimer;
class TCMBase;
class TCheckBox;
class TDeverirHint;
class TTextHintMemo;

class TURIShareDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TURIShareDialogForm(QWidget* owner = nullptr);

  TCMBase* CMBase() const { return FCMBase; }
  void SetCMBase(TCMBase* object) { FCMBase = object; }
  void PrepareShow();
  void ApplyTheme() override;

  QLabel* imgObject;
  QLabel* laObjectName;
  QLabel* laObjectType;
  QLabel* laDescription;
  QWidget* plURIMemo;
  TCheckBox* ckIncludeHostsAndPorts;
  TCheckBox* ckIncludePasswordTemplate;
  QLabel* imgIncludePasswordTemplate;
  QPushButton* btCopyToClipboard;
  QTimer* tiCopy;
  TTextHintMemo* FURIMemo;
  // Explains the password template while the mouse is on its info picture.
  TDeverirHint* hiShowPasswordTemplate;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayoutBottomRow();
  void BuildURI();
  void btCopyToClipboardClick();
  void tiCopyTimer();

  TCMBase* FCMBase = nullptr;
};

// With a nil object nothing happens; otherwise the dialog is shown modally over owner and freed.
void ShowURIShareDialog(QWidget* owner, TCMBase* object);
